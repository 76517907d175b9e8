// Dialog templates of the comparison tools: the checking distance, the comparison with nominal,
// the per-point value display and the inspection workflow.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// Holds four dialogs as plain constant data; nothing is executed apart from initialisation. Each
// entry lists dialog number, caption, width, height, window flags and then the controls, each with
// id, kind, text, left, top, width, height and an optional style. Texts that need no handle of
// their own share IDC_STATIC, while every input has a number that is unique only within its
// dialog. The word extern matters, since a const at namespace scope otherwise has internal linkage
// and could not be linked from another source.
extern const CQNLDialogTemplate kCompareSRadTemplate{
    // The caption is the same as that of dialog 438, so only the number tells the two apart.
    326,
    "Compare With Nominal",
    170,
    50,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Checking Distance:", 7, 10, 85, 10},
        {1017, CQNLControlKind::kEdit, "", 95, 8, 45, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 145, 10, 18, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 20, 30, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 100, 30, 50, 14},
    },
};

extern const CQNLDialogTemplate kCompareNewTemplate{
    // There is no OK or Cancel here. The controls above "Advanced" end at 63 + 14 = 77 and the box
    // starts at 82, so the lower block is separate from the basic settings.
    438,
    "Compare With Nominal",
    180,
    150,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Min./Max. Display Range:", 7, 9, 95, 10},
        {1563, CQNLControlKind::kEdit, "", 105, 7, 48, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 157, 9, 16, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Min./Max. Tolerance Range:", 7, 27, 95, 10},
        {1564, CQNLControlKind::kEdit, "", 105, 25, 48, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 157, 27, 16, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Color Segments:", 7, 45, 95, 10},
        {1320, CQNLControlKind::kEdit, "", 105, 43, 48, 14},
        {1308, CQNLControlKind::kPushButton, "Report", 7, 63, 60, 14},
        {1309, CQNLControlKind::kPushButton, "More >>", 113, 63, 60, 14},
        {1310, CQNLControlKind::kGroupBox, "Advanced", 7, 82, 166, 64},
        {IDC_STATIC, CQNLControlKind::kStatic, "Color Plot Resolution:", 13, 96, 80, 10},
        {1373, CQNLControlKind::kDropList, "", 95, 94, 40, 80},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 139, 96, 25, 10},
        {1375, CQNLControlKind::kCheckBox, "Shading", 13, 112, 70, 10},
        {1313, CQNLControlKind::kCheckBox, "Show out of range", 90, 112, 78, 10},
        {1311, CQNLControlKind::kCheckBox, "Hide Nominal", 13, 128, 70, 10},
        {1312, CQNLControlKind::kCheckBox, "Hidden Line", 90, 128, 78, 10},
    },
};

extern const CQNLDialogTemplate kDisplayConfValTemplate{
    // Created invisible and without a caption, so both have to be supplied at run time. 1310, 1312
    // and 1375 carry the same captions as in dialog 438.
    367,
    "",
    178,
    105,
    kDialogToolWindow | kDialogHidden,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Color Plot Resolution", 7, 7, 164, 36},
        {1068, CQNLControlKind::kSlider, "Slider1", 13, 20, 100, 15},
        {1140, CQNLControlKind::kEdit, "", 117, 20, 25, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 146, 22, 22, 10},
        {1310, CQNLControlKind::kGroupBox, "Advanced", 7, 47, 164, 30},
        {1312, CQNLControlKind::kCheckBox, "Hidden Line", 13, 60, 70, 10},
        {1375, CQNLControlKind::kCheckBox, "Shading", 90, 60, 70, 10},
        {IDOK, CQNLControlKind::kPushButton, "Close", 64, 84, 50, 14},
    },
};

extern const CQNLDialogTemplate kInspectionMetaTemplate{
    // Buttons follow the working order, 20 units apart; a fourth at 67 would need a height of 90.
    379,
    "Inspection",
    94,
    70,
    kDialogToolWindow,
    {
        {1388, CQNLControlKind::kPushButton, "Pre-Registration", 7, 7, 80, 16},
        {1389, CQNLControlKind::kPushButton, "Best-Fit Registration", 7, 27, 80, 16},
        {1390, CQNLControlKind::kPushButton, "Compare with Nominal", 7, 47, 80, 16},
    },
};
