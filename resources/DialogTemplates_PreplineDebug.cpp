// Dialog templates of the preparation-line detection's viewers.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 352: "Display Undercuts", a modeless tool window: the plot's resolution, the colour scale with
// its labels, "Ignore Below Prepline" and Close.
extern const CQNLDialogTemplate kDisplayUndercutsTemplate{
    352,
    "Display Undercuts",
    178,
    103,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Color Plot Resolution", 7, 7, 164, 29},
        {1068, CQNLControlKind::kSlider, "", 10, 18, 110, 12},
        {1140, CQNLControlKind::kEdit, "", 121, 18, 28, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 151, 20, 16, 9},
        {IDC_STATIC, CQNLControlKind::kBitmap, "227", 7, 42, 163, 13},
        {1203, CQNLControlKind::kStatic, "0.0", 7, 55, 20, 9},
        {1206, CQNLControlKind::kStatic, "0.0", 41, 55, 20, 9},
        {1207, CQNLControlKind::kStatic, "0.0", 81, 55, 20, 9},
        {1208, CQNLControlKind::kStatic, "0.0", 122, 55, 20, 9},
        {1209, CQNLControlKind::kStatic, "0.0", 151, 55, 20, 9, kStyleRight},
        {1005, CQNLControlKind::kCheckBox, "Ignore Below Prepline", 48, 68, 82, 8},
        {IDOK, CQNLControlKind::kPushButton, "Close", 64, 84, 50, 14, kStyleDefault},
    },
};
