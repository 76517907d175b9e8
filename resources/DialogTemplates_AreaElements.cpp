// Dialog templates of the area elements: the upper base, the retention offset and the lower-jaw
// retention area.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 496: "Upper Base": texture, thickness, the skeleton and the enhancement lines.
extern const CQNLDialogTemplate kUpperBaseTemplate{
    496,
    "Upper Base",
    130,
    160,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Texture:", 7, 9, 40, 8},
        {1373, CQNLControlKind::kDropList, "", 50, 7, 73, 60},
        {IDC_STATIC, CQNLControlKind::kStatic, "Thickness:", 7, 27, 40, 8},
        {1631, CQNLControlKind::kEdit, "", 50, 25, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 27, 15, 8},
        {1626, CQNLControlKind::kPushButton, "Skeletonize", 7, 43, 70, 14},
        {1768, CQNLControlKind::kPushButton, "Clear", 80, 43, 43, 14},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Enhancement", 4, 62, 122, 70},
        {IDC_STATIC, CQNLControlKind::kStatic, "Thickness:", 10, 76, 40, 8},
        {1633, CQNLControlKind::kEdit, "", 53, 74, 42, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 76, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Width:", 10, 94, 40, 8},
        {1634, CQNLControlKind::kEdit, "", 53, 92, 42, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 94, 15, 8},
        {1627, CQNLControlKind::kPushButton, "Start", 10, 111, 55, 14},
        {1769, CQNLControlKind::kPushButton, "Clear", 68, 111, 52, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 139, 55, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 68, 139, 55, 14},
    },
};

// 505: "Retention Offset": the offset.
extern const CQNLDialogTemplate kRetentionOffsetTemplate{
    505,
    "Retention Offset",
    110,
    48,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Offset:", 7, 9, 35, 8},
        {1630, CQNLControlKind::kEdit, "", 45, 7, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 88, 9, 15, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 27, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 27, 45, 14},
    },
};

// 506: "Retention Area" (lower jaw): the three diameters, "Define", "Add Stops"; "Finish" takes
// Cancel's place in stop mode.
extern const CQNLDialogTemplate kRetentionAreaLJTemplate{
    506,
    "Retention Area",
    130,
    120,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "X-Diameter:", 7, 9, 50, 8},
        {1632, CQNLControlKind::kEdit, "", 60, 7, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 108, 9, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Y-Diameter:", 7, 27, 50, 8},
        {1633, CQNLControlKind::kEdit, "", 60, 25, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 108, 27, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Hole Diameter:", 7, 45, 50, 8},
        {1641, CQNLControlKind::kEdit, "", 60, 43, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 108, 45, 15, 8},
        {1626, CQNLControlKind::kPushButton, "Define", 7, 63, 116, 14},
        {1627, CQNLControlKind::kPushButton, "Add Stops", 7, 81, 116, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 101, 55, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 68, 101, 55, 14},
        {3, CQNLControlKind::kPushButton, "Finish", 68, 101, 55, 14},
    },
};
