// Dialog templates of the crown tools.
#include "resources/CrownDialogIds.h"
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 264: "Inner Spacing" of Import Crown (created hidden: the user first picks in the view): the
// four spacings, the occlusal and lateral area limits as slider and field, OK and "Skip".
extern const CQNLDialogTemplate kImportCrownTemplate{
    264,
    "Inner Spacing",
    140,
    174,
    kDialogToolWindow | kDialogHidden,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Spacing", 5, 4, 130, 72},
        {IDC_STATIC, CQNLControlKind::kStatic, "Occlusal Surface:", 10, 17, 70, 8},
        {IDC_CROWN_SPACING_OCCLUSAL, CQNLControlKind::kEdit, "", 82, 15, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 119, 17, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Transitional Area:", 10, 31, 70, 8},
        {IDC_CROWN_SPACING_TRANSITIONAL, CQNLControlKind::kEdit, "", 82, 29, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 119, 31, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Lateral Surface:", 10, 45, 70, 8},
        {IDC_CROWN_SPACING_LATERAL, CQNLControlKind::kEdit, "", 82, 43, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 119, 45, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Additional Spacing:", 10, 59, 70, 8},
        {IDC_CROWN_SPACING_ADDITIONAL, CQNLControlKind::kEdit, "", 82, 57, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 119, 59, 12, 8},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Area Limits", 5, 80, 130, 70},
        {IDC_STATIC, CQNLControlKind::kStatic, "Occlusal:", 10, 93, 40, 8},
        {IDC_CROWN_OCCLUSAL_LIMIT, CQNLControlKind::kEdit, "", 82, 91, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 119, 93, 12, 8},
        {IDC_CROWN_OCCLUSAL_SLIDER, CQNLControlKind::kSlider, "", 10, 104, 120, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Lateral:", 10, 121, 40, 8},
        {IDC_CROWN_LATERAL_LIMIT, CQNLControlKind::kEdit, "", 82, 119, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 119, 121, 12, 8},
        {IDC_CROWN_LATERAL_SLIDER, CQNLControlKind::kSlider, "", 10, 132, 120, 12},
        {IDOK, CQNLControlKind::kPushButton, "OK", 5, 155, 62, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Skip", 73, 155, 62, 14},
    },
};
