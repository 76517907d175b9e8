// Dialog templates of the curvature commands: the section parameters and the modeless
// window that lists the curvature values.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

extern const CQNLDialogTemplate kSpiderCurvatureTemplate{
    400,
    "Spider Curvature",
    180,
    70,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Number of Sections:", 7, 10, 80, 10},
        {1436, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Length of Section:", 7, 28, 80, 10},
        {1437, CQNLControlKind::kEdit, "", 90, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 28, 30, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 30, 48, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 100, 48, 50, 14},
    },
};

extern const CQNLDialogTemplate kCurvaturePlotTemplate{
    401,
    "Curvatures",
    260,
    220,
    0,
    {
        {1711, CQNLControlKind::kStatic, "", 7, 7, 246, 10},
        {1712, CQNLControlKind::kListBox, "", 7, 20, 246, 172},
        {IDCANCEL, CQNLControlKind::kPushButton, "Close", 203, 199, 50, 14},
    },
};
