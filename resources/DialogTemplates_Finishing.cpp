// Dialog templates of the casting finishing.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 603: the depth of a partial reduction, "Depth:" 1487 "mm".
extern const CQNLDialogTemplate kPartialReductionTemplate{
    603,
    "Reduction",
    110,
    47,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Depth:", 7, 9, 40, 8},
        {1487, CQNLControlKind::kEdit, "", 50, 7, 30, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 84, 9, 20, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 26, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 26, 45, 14},
    },
};
