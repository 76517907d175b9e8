// Dialog template of the curve-definition dialog: the drawing buttons, the line-version
// arrows, the offset slider with its edit, the "Colored" check and Accept / Cancel.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 435: "Prepline", a modeless tool window.
extern const CQNLDialogTemplate kPreplineTemplate{
    435,
    "Prepline",
    92,
    150,
    kDialogToolWindow,
    {
        {1364, CQNLControlKind::kPushButton, "Freehand", 7, 7, 50, 14},
        {1363, CQNLControlKind::kPushButton, "Correct", 7, 25, 50, 14},
        {1554, CQNLControlKind::kCheckBox, "Colored", 7, 44, 50, 10},
        {1301, CQNLControlKind::kPushButton, "<--", 7, 60, 24, 14},
        {1302, CQNLControlKind::kPushButton, "-->", 33, 60, 24, 14},
        {1555, CQNLControlKind::kSlider, "", 64, 7, 20, 90, kStyleVertical},
        {1556, CQNLControlKind::kEdit, "", 7, 82, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "Accept", 7, 108, 78, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 7, 127, 78, 14},
    },
};
