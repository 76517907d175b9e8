// Dialog templates of the construction element dialogs that sweep bars and add stabilizers.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 497: "Clasp" (also lower bases and connectors): profile, type and adjust combos, width,
// height and offset fields, "Define".
extern const CQNLDialogTemplate kClaspTemplate{
    // Only the "Adjust:" label has a number of its own (1633), so it can be addressed together
    // with its list 1375, while the other labels share IDC_STATIC. Here 1632 is the width and 1634
    // the height; in dialog 499 the two numbers stand for the opposite dimensions, so a number
    // alone does not tell which value it holds. The lists are given a height of 60 although the
    // rows are 18 apart, so that figure covers more than the closed box.
    497,
    "Clasp",
    120,
    158,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Profile:", 7, 9, 40, 8},
        {1373, CQNLControlKind::kDropList, "", 50, 7, 63, 60},
        {IDC_STATIC, CQNLControlKind::kStatic, "Type:", 7, 27, 40, 8},
        {1374, CQNLControlKind::kDropList, "", 50, 25, 63, 60},
        {IDC_STATIC, CQNLControlKind::kStatic, "Width:", 7, 45, 40, 8},
        {1632, CQNLControlKind::kEdit, "", 50, 43, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 45, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Height:", 7, 61, 40, 8},
        {1634, CQNLControlKind::kEdit, "", 50, 59, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 61, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Offset:", 7, 77, 40, 8},
        {1630, CQNLControlKind::kEdit, "", 50, 75, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 77, 15, 8},
        {1633, CQNLControlKind::kStatic, "Adjust:", 7, 95, 40, 8},
        {1375, CQNLControlKind::kDropList, "", 50, 93, 63, 60},
        {1626, CQNLControlKind::kPushButton, "Define", 7, 113, 106, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 137, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 63, 137, 50, 14},
    },
};

// 499: "Finish Line": width, height and offset fields, the angle trackbar, adjust, "Define".
extern const CQNLDialogTemplate kFinishLineTemplate{
    // Size and the block from "Adjust:" downwards match dialog 497, with the same numbers 1633,
    // 1375 and 1626 at the same places. The angle has only the trackbar 1067, with no field or
    // unit beside it, and an entry has no room for a range, so limits and position must be set
    // once the control exists.
    499,
    "Finish Line",
    120,
    158,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Width:", 7, 9, 40, 8},
        {1634, CQNLControlKind::kEdit, "", 50, 7, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 9, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Height:", 7, 25, 40, 8},
        {1632, CQNLControlKind::kEdit, "", 50, 23, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 25, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Offset:", 7, 41, 40, 8},
        {1630, CQNLControlKind::kEdit, "", 50, 39, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 41, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Angle:", 7, 57, 40, 8},
        {1067, CQNLControlKind::kSlider, "", 7, 67, 106, 16},
        {1633, CQNLControlKind::kStatic, "Adjust:", 7, 95, 40, 8},
        {1375, CQNLControlKind::kDropList, "", 50, 93, 63, 60},
        {1626, CQNLControlKind::kPushButton, "Define", 7, 113, 106, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 137, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 63, 137, 50, 14},
    },
};

// 504: "Add Stabilizer" (110 x 48): the diameter.
extern const CQNLDialogTemplate kAddStabilizerTemplate{
    // One value and no "Define" button. The margins are 7 units all round: the buttons end at 58 +
    // 45 = 103 of 110 across and at 27 + 14 = 41 of 48 down, so another row needs a taller dialog.
    504,
    "Add Stabilizer",
    110,
    48,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Diameter:", 7, 9, 35, 8},
        {1635, CQNLControlKind::kEdit, "", 45, 7, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 88, 9, 15, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 27, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 27, 45, 14},
    },
};
