// Dialog templates of the toolbox commands' parameter dialogs: "Keep old data" alone, one value,
// two values, and the clipping plane.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 137: the "Keep old data" check; the caption is the command's name, "Merge Objects" when the
// command gives none.
extern const CQNLDialogTemplate kKeepOldDataTemplate{
    137,
    "Merge Objects",
    140,
    55,
    0,
    {
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 40, 15, 60, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 25, 33, 32, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 83, 33, 32, 14},
    },
};

// 221: one value between its label and its unit, and the "Keep old data" check. The dialog
// lays the row out to its texts when it opens; 1247 marks the client origin.
extern const CQNLDialogTemplate kSingleParamInputTemplate{
    221,
    "",
    260,
    66,
    0,
    {
        {1247, CQNLControlKind::kStatic, "", 0, 0, 5, 5, kStyleHidden | kStyleDisabled},
        {1136, CQNLControlKind::kStatic, "", 7, 10, 104, 10},
        {1137, CQNLControlKind::kEdit, "", 114, 8, 50, 14},
        {1248, CQNLControlKind::kStatic, "", 168, 10, 86, 10},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 7, 28, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 74, 45, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 136, 45, 50, 14},
    },
};

// 235: two values, each between its label and its unit, and the "Keep Old Data" check. The
// dialog replaces every text but the check's by the command's own.
extern const CQNLDialogTemplate kDoubleParamTemplate{
    235,
    "Generate Match Data",
    125,
    86,
    0,
    {
        {1003, CQNLControlKind::kStatic, "Translation:", 7, 8, 48, 8},
        {1182, CQNLControlKind::kEdit, "", 61, 7, 22, 12},
        {1004, CQNLControlKind::kStatic, "* avgptdist", 85, 8, 33, 8},
        {1523, CQNLControlKind::kStatic, "Rotation angle:", 7, 25, 48, 8},
        {1183, CQNLControlKind::kEdit, "", 61, 24, 22, 12},
        {1524, CQNLControlKind::kStatic, "degrees", 85, 25, 26, 8},
        {1087, CQNLControlKind::kCheckBox, "Keep Old Data", 31, 44, 62, 12},
        {IDOK, CQNLControlKind::kPushButton, "OK", 9, 65, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 66, 65, 50, 14},
    },
};

// 386: the clipping plane as a point and a normal.
extern const CQNLDialogTemplate kClipMeshTemplate{
    386,
    "Clip Mesh",
    190,
    104,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Center", 7, 7, 86, 70},
        {IDC_STATIC, CQNLControlKind::kStatic, "X", 14, 22, 10, 10},
        {1224, CQNLControlKind::kEdit, "", 28, 20, 58, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Y", 14, 40, 10, 10},
        {1225, CQNLControlKind::kEdit, "", 28, 38, 58, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Z", 14, 58, 10, 10},
        {1226, CQNLControlKind::kEdit, "", 28, 56, 58, 14},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Normal", 97, 7, 86, 70},
        {IDC_STATIC, CQNLControlKind::kStatic, "X", 104, 22, 10, 10},
        {1154, CQNLControlKind::kEdit, "", 118, 20, 58, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Y", 104, 40, 10, 10},
        {1155, CQNLControlKind::kEdit, "", 118, 38, 58, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Z", 104, 58, 10, 10},
        {1156, CQNLControlKind::kEdit, "", 118, 56, 58, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 39, 84, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 101, 84, 50, 14},
    },
};
