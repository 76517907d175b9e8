// Dialog templates of the jaw alignment on grid scans: the scan filter (426) and the part
// alignment (427).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// The units differ by row: the mask and the skip are in pixels, the smallest split size counts
// triangles, and the meshing factor has no unit. 1087 is a check box here but an edit in dialog
// 338, so code must not be carried over by id. The last edit ends at 76, and the check box and the
// buttons follow at 80 and 94.
extern const CQNLDialogTemplate kJawAlignFilterTemplate{
    426,
    "Filter Scans",
    147,
    114,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Smoothing Mask:", 7, 10, 60, 10},
        {1525, CQNLControlKind::kEdit, "", 70, 8, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 114, 10, 30, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Skip:", 7, 28, 60, 10},
        {1526, CQNLControlKind::kEdit, "", 70, 26, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 114, 28, 30, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Meshing Factor:", 7, 46, 60, 10},
        {1133, CQNLControlKind::kEdit, "", 70, 44, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Min Size Split:", 7, 64, 60, 10},
        {1134, CQNLControlKind::kEdit, "", 70, 62, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Triangles", 114, 64, 32, 10},
        {1087, CQNLControlKind::kCheckBox, "Keep Old Data", 7, 80, 100, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 14, 94, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 82, 94, 50, 14},
    },
};

// The two registrations are check boxes, not radios, so the user can run either, both or neither,
// and code has to handle the case with none ticked. Their captions are separate statics, which
// leaves the boxes themselves without text.
extern const CQNLDialogTemplate kJawAlignPartRegiTemplate{
    427,
    "Align Part",
    108,
    86,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Pre-Registration:", 7, 10, 75, 10},
        {1005, CQNLControlKind::kCheckBox, "", 86, 10, 12, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Best-Fit-Registration:", 7, 26, 75, 10},
        {1006, CQNLControlKind::kCheckBox, "", 86, 26, 12, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 44, 90, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 4, 64, 46, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 64, 46, 14},
    },
};
