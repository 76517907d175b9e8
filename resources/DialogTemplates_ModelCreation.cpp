// Dialog templates of the model creation: the parameters of the two Create Model commands and of
// Unify Z-Level, and the visible form of the model base tool.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/ModelCreationIds.h"

namespace {
using K = CQNLControlKind;
} // namespace

// 416: root length and angle of the model with insertable stumps.
extern const CQNLDialogTemplate kCreateModelTemplate{
    // The ids of root length, root angle and "Keep Old Data" are also used by the other Create
    // Model dialog, so code can read these fields the same way in both, and renumbering one
    // affects both. The length is in millimetres and the angle in degrees; the escaped bytes are
    // the UTF-8 degree sign.
    IDD_CREATE_MODEL,
    "Create Model",
    150,
    80,
    0,
    {
        {IDC_STATIC, K::kStatic, "Root Length :", 7, 9, 60, 8},
        {IDC_CM_ROOT_LENGTH, K::kEdit, "", 70, 7, 44, 12},
        {IDC_STATIC, K::kStatic, "mm", 118, 9, 20, 8},
        {IDC_STATIC, K::kStatic, "Root Angle", 7, 27, 60, 8},
        {IDC_CM_ROOT_ANGLE, K::kEdit, "", 70, 25, 44, 12},
        {IDC_STATIC, K::kStatic, "\xC2\xB0", 118, 27, 20, 8},
        {IDC_CM_KEEP_OLD_DATA, K::kCheckBox, "Keep Old Data", 7, 44, 80, 10},
        {IDOK, K::kPushButton, "OK", 7, 60, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 64, 60, 50, 14},
    },
};

// 445: cone root, root enlargement and manufacturing of the stump caps.
extern const CQNLDialogTemplate kCreateModelNewTemplate{
    // There are two separate radio choices, cone axis and manufacturing type, and each starts with
    // its own kStyleGroup. Without the one on "Milling", all four buttons would form a single
    // group, and choosing "RP" would clear the cone axis. The group boxes are only frames and come
    // before their contents; they don't separate the radio buttons. Apart from the angle in
    // degrees, every entry is in millimetres. The boxes stack with gaps of 4 (4 + 64 = 68, the
    // next starts at 72), so making one taller means moving everything below it and raising the
    // dialog height of 220.
    IDD_CREATE_MODEL_NEW,
    "Create Model",
    170,
    220,
    0,
    {
        {IDC_STATIC, K::kGroupBox, "Cone Root", 4, 4, 162, 64},
        {IDC_STATIC, K::kStatic, "Cone Axis:", 10, 16, 54, 8},
        {IDC_CM_AXIS_STUMP, K::kRadio, "Stump", 68, 15, 40, 10, kStyleGroup},
        {IDC_CM_AXIS_Z, K::kRadio, "Z", 112, 15, 40, 10},
        {IDC_STATIC, K::kStatic, "Root Length:", 10, 32, 54, 8},
        {IDC_CM_ROOT_LENGTH, K::kEdit, "", 68, 30, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 122, 32, 20, 8},
        {IDC_STATIC, K::kStatic, "Root Angle:", 10, 50, 54, 8},
        {IDC_CM_ROOT_ANGLE, K::kEdit, "", 68, 48, 50, 12},
        {IDC_STATIC, K::kStatic, "\xC2\xB0", 122, 50, 20, 8},
        {IDC_STATIC, K::kGroupBox, "Root Enlargement", 4, 72, 162, 46},
        {IDC_STATIC, K::kStatic, "Distance:", 10, 84, 54, 8},
        {IDC_CM_DISTANCE, K::kEdit, "", 68, 82, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 122, 84, 20, 8},
        {IDC_STATIC, K::kStatic, "Enlargement:", 10, 102, 54, 8},
        {IDC_CM_ENLARGEMENT, K::kEdit, "", 68, 100, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 122, 102, 20, 8},
        {IDC_STATIC, K::kGroupBox, "Manufacturing", 4, 122, 162, 64},
        {IDC_STATIC, K::kStatic, "Type:", 10, 134, 54, 8},
        {IDC_CM_MILLING, K::kRadio, "Milling", 68, 133, 40, 10, kStyleGroup},
        {IDC_CM_RP, K::kRadio, "RP", 112, 133, 40, 10},
        {IDC_STATIC, K::kStatic, "Thickness:", 10, 150, 54, 8},
        {IDC_CM_THICKNESS, K::kEdit, "", 68, 148, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 122, 150, 20, 8},
        {IDC_STATIC, K::kStatic, "Hole Radius:", 10, 168, 54, 8},
        {IDC_CM_HOLE_RADIUS, K::kEdit, "", 68, 166, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 122, 168, 20, 8},
        {IDC_CM_KEEP_OLD_DATA, K::kCheckBox, "Keep Old Data", 7, 190, 80, 10},
        {IDOK, K::kPushButton, "OK", 7, 202, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 64, 202, 50, 14},
    },
};

// 425: the distance of the common level below the preparation lines.
extern const CQNLDialogTemplate kUnifyZLevelTemplate{
    // The fields have their own IDC_UZ ids, including "Keep old data", so a handler written for
    // the Create Model dialogs doesn't find them. "Just Clipping" is a check box independent of
    // the distance, and nothing in the template disables the distance while it is set.
    IDD_UNIFY_Z_LEVEL,
    "Unify Z-Level",
    150,
    80,
    0,
    {
        {IDC_STATIC, K::kStatic, "Distance from PL:", 7, 9, 64, 8},
        {IDC_UZ_DISTANCE, K::kEdit, "", 74, 7, 44, 12},
        {IDC_STATIC, K::kStatic, "mm", 122, 9, 20, 8},
        {IDC_UZ_JUST_CLIPPING, K::kCheckBox, "Just Clipping", 7, 26, 80, 10},
        {IDC_UZ_KEEP_OLD_DATA, K::kCheckBox, "Keep old data", 7, 40, 80, 10},
        {IDOK, K::kPushButton, "OK", 7, 58, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 64, 58, 50, 14},
    },
};

// 108: the model base tool's visible form (the model parts path).
extern const CQNLDialogTemplate kCreateModelBaseTemplate{
    // "None" makes this a choice of three, where the Create Model dialog offers only "Milling" and
    // "RP", so code that treats everything but milling as RP doesn't fit here. The thickness, in
    // millimetres, stays enabled for every choice as far as the template goes. The label of "Apply
    // Base:" is a separate static, which leaves the box itself only 12 wide.
    IDD_CREATE_MODEL_BASE,
    "Unify Z-Level",
    140,
    106,
    kDialogToolWindow,
    {
        {IDC_STATIC, K::kGroupBox, "Manufacturing", 4, 4, 132, 60},
        {IDC_MB_NONE, K::kRadio, "None", 10, 15, 36, 10, kStyleGroup},
        {IDC_MB_MILLING, K::kRadio, "Milling", 48, 15, 40, 10},
        {IDC_MB_RP, K::kRadio, "RP", 92, 15, 36, 10},
        {IDC_STATIC, K::kStatic, "Thickness:", 10, 32, 46, 8},
        {IDC_MB_THICKNESS, K::kEdit, "", 58, 30, 44, 12},
        {IDC_STATIC, K::kStatic, "mm", 106, 32, 20, 8},
        {IDC_STATIC, K::kStatic, "Apply Base:", 10, 48, 46, 8},
        {IDC_MB_APPLY_BASE, K::kCheckBox, "", 58, 47, 12, 10},
        {IDC_MB_KEEP_OLD_DATA, K::kCheckBox, "Keep Old Data", 7, 68, 80, 10},
        {IDOK, K::kPushButton, "OK", 7, 86, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 64, 86, 50, 14},
    },
};
