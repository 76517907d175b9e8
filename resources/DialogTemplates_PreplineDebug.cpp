// Dialog templates of the preparation-line detection's viewers.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 349: "PL-Debug", the modeless window of the three viewers: slice selection and the display
// switches, which look like toggle buttons.
extern const CQNLDialogTemplate kPLDebugTemplate{
    349,
    "PL-Debug",
    54,
    311,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Slice No:", 7, 7, 31, 8},
        {1334, CQNLControlKind::kSlider, "", 21, 14, 13, 120, kStyleVertical},
        {1017, CQNLControlKind::kEdit, "", 15, 135, 25, 12},
        {1036, CQNLControlKind::kRadio, "None", 7, 152, 40, 8, kStyleGroup},
        {1033, CQNLControlKind::kRadio, "Raw", 7, 162, 40, 8},
        {1034, CQNLControlKind::kRadio, "Sorted", 7, 172, 40, 8},
        {1355, CQNLControlKind::kCheckBox, "Class1", 7, 187, 40, 8, kStylePushLike | kStyleGroup},
        {1356, CQNLControlKind::kCheckBox, "Class2", 7, 197, 40, 8, kStylePushLike},
        {1357, CQNLControlKind::kCheckBox, "Class3", 7, 207, 40, 8, kStylePushLike},
        {1362, CQNLControlKind::kCheckBox, "Correct", 7, 217, 40, 8, kStylePushLike},
        {1358, CQNLControlKind::kCheckBox, "PL", 7, 232, 40, 8, kStylePushLike},
        {1359, CQNLControlKind::kCheckBox, "PL fin.", 7, 242, 40, 8, kStylePushLike},
        {1364, CQNLControlKind::kCheckBox, "U-Cut", 7, 257, 40, 8, kStylePushLike},
        {1360, CQNLControlKind::kCheckBox, "Object", 7, 272, 40, 8, kStylePushLike},
        {1363, CQNLControlKind::kCheckBox, "Axis", 7, 282, 40, 8, kStylePushLike},
        {1361, CQNLControlKind::kCheckBox, "Show all", 7, 297, 40, 8, kStylePushLike},
    },
};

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
