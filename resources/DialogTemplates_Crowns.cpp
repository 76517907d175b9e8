// Dialog templates of the crown tools.
#include "resources/CrownDialogIds.h"
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 264: "Inner Spacing" of Import Crown (created hidden: the user first picks in the view): the
// four spacings, the occlusal and lateral area limits as slider and field, OK and "Skip".
extern const CQNLDialogTemplate kImportCrownTemplate{
    // "Skip" carries IDCANCEL, so a handler sees it as the ordinary cancel command, and the Escape
    // key of a Windows dialog leads to the same place. Each area limit has separate ids for field
    // and slider, and nothing in the template ties the two together, so a change in one has to be
    // carried over to the other by code. The spacing rows are 14 units apart, from 15 to 57; a
    // fifth at 71 would end at 83, beyond the group box, which ends at 4 + 72 = 76.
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

// 596: "Reduction", the anatomic reduction test dialog: "Select" and the depth of a partial
// reduction, the five face depths of a complete one, OK.
extern const CQNLDialogTemplate kAnatomicReductionTemplate{
    // OK is the sole closing button, with no Cancel beside it. "Partial" and "Complete" are only
    // frames: no radio button chooses between them, so both sets of fields are on view at once.
    // The face rows are 16 units apart, from 55 to 119, and the last ends at 131 inside a box that
    // ends at 136. A sixth row therefore means enlarging the box and the dialog and moving OK down
    // by 16.
    596,
    "Reduction",
    120,
    160,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Partial", 5, 4, 110, 36},
        {IDC_REDUCTION_SELECT, CQNLControlKind::kPushButton, "Select", 10, 16, 45, 14},
        {IDC_REDUCTION_PARTIAL_DEPTH, CQNLControlKind::kEdit, "", 60, 17, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 19, 12, 8},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Complete", 5, 44, 110, 92},
        {IDC_STATIC, CQNLControlKind::kStatic, "Occlusal:", 10, 57, 45, 8},
        {IDC_REDUCTION_OCCLUSAL, CQNLControlKind::kEdit, "", 60, 55, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 57, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Labial:", 10, 73, 45, 8},
        {IDC_REDUCTION_LABIAL, CQNLControlKind::kEdit, "", 60, 71, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 73, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Lingual:", 10, 89, 45, 8},
        {IDC_REDUCTION_LINGUAL, CQNLControlKind::kEdit, "", 60, 87, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 89, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Mesial:", 10, 105, 45, 8},
        {IDC_REDUCTION_MESIAL, CQNLControlKind::kEdit, "", 60, 103, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 105, 12, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Distal:", 10, 121, 45, 8},
        {IDC_REDUCTION_DISTAL, CQNLControlKind::kEdit, "", 60, 119, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 121, 12, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 35, 141, 50, 14, kStyleDefault},
    },
};

// 595: "Freeforming", the anatomic freeform test dialog: what follows the mouse (one group of
// radio buttons), the history steps and OK.
extern const CQNLDialogTemplate kAnatomicFreeformTemplate{
    // kStyleGroup on "Cusps" opens the radio group, and the next two buttons join it because they
    // lack the style. A further choice belongs directly after "Parts" and without kStyleGroup,
    // otherwise it would start a group of its own and could be selected alongside another. No
    // entry marks a button as checked, so the initial choice has to be set at run time. The two
    // history buttons fill 10 to 52 and 58 to 100, in line with the radio buttons' right edge.
    595,
    "Freeforming",
    110,
    92,
    kDialogToolWindow,
    {
        {IDC_FREEFORM_CUSPS, CQNLControlKind::kRadio, "Cusps", 10, 8, 90, 10, kStyleGroup},
        {IDC_FREEFORM_COMPLETE, CQNLControlKind::kRadio, "Complete", 10, 22, 90, 10},
        {IDC_FREEFORM_PARTS, CQNLControlKind::kRadio, "Parts", 10, 36, 90, 10},
        {IDC_FREEFORM_BACK, CQNLControlKind::kPushButton, "<--", 10, 52, 42, 14},
        {IDC_FREEFORM_FORWARD, CQNLControlKind::kPushButton, "-->", 58, 52, 42, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 30, 72, 50, 14, kStyleDefault},
    },
};
