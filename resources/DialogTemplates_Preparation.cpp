// Dialog templates of the model preparation: the "Improve Model" tool beside the view, its
// modal "Crown Extensions" settings, the "Block Out" draft angle and the block-out brushes.
#include "platform/CQNLDialogTemplate.h"
#include "resources/MeshModellingIds.h"
#include "platform/CQNLUserInterface.h"

// 543: five buttons, one per improvement step.
extern const CQNLDialogTemplate kImproveModelTemplate{
    543,
    "Improve Model",
    105,
    110,
    kDialogToolWindow,
    {
        {1629, CQNLControlKind::kPushButton, "Pick Complete Crown", 7, 7, 91, 16},
        {1627, CQNLControlKind::kPushButton, "Complete Primary Crown", 7, 27, 91, 16},
        {1628, CQNLControlKind::kPushButton, "Complete Adjacent Teeth", 7, 47, 91, 16},
        {1626, CQNLControlKind::kPushButton, "Add Gingiva Mask", 7, 67, 91, 16},
        {1630, CQNLControlKind::kPushButton, "Set Crown Extensions", 7, 87, 91, 16},
    },
};

// 604: the crown cylinder's diameter and the crown growth angle.
extern const CQNLDialogTemplate kCrownExtensionsTemplate{
    604,
    "Crown Extensions",
    150,
    70,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Diameter:", 7, 10, 50, 10},
        {1632, CQNLControlKind::kEdit, "", 60, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 114, 10, 30, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Angle:", 7, 28, 50, 10},
        {1766, CQNLControlKind::kEdit, "", 60, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "\xC2\xB0", 114, 28, 30, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 20, 48, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 80, 48, 50, 14},
    },
};

// 507: the draft angle asked before the block-out.
extern const CQNLDialogTemplate kBlockOutTemplate{
    507,
    "Block Out",
    150,
    52,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Draft Angle:", 7, 10, 50, 10},
        {1631, CQNLControlKind::kEdit, "", 60, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "\xC2\xB0", 114, 10, 30, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 20, 30, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 80, 30, 50, 14},
    },
};

// 503: the eraser of Expose Undercuts beside the view: its radius and depth.
extern const CQNLDialogTemplate kExposeUndercutsTemplate{
    503,
    "Expose Undercuts",
    110,
    70,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Radius:", 7, 9, 40, 8},
        {IDC_MM_RADIUS, CQNLControlKind::kEdit, "", 50, 7, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 89, 9, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Depth:", 7, 27, 40, 8},
        {IDC_MM_DEPTH, CQNLControlKind::kEdit, "", 50, 25, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 89, 27, 15, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 48, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 48, 45, 14},
    },
};

// 502: the brush of Block Out Manual beside the view: its radius.
extern const CQNLDialogTemplate kBlockOutManualTemplate{
    502,
    "Block Out",
    110,
    52,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Radius:", 7, 9, 40, 8},
        {IDC_MM_RADIUS, CQNLControlKind::kEdit, "", 50, 7, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 89, 9, 15, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 30, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 30, 45, 14},
    },
};
