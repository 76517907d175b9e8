// Dialog templates of the CT image stack's dialogs.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 376: the slice number (counted from 1) and the caller's "out of <count>" behind it.
extern const CQNLDialogTemplate kGoSliceTemplate{
    376,
    "Goto Slice",
    150,
    58,
    0,
    {
        {1136, CQNLControlKind::kStatic, "Number:", 7, 10, 30, 8},
        {1137, CQNLControlKind::kEdit, "", 40, 8, 40, 14},
        {1381, CQNLControlKind::kStatic, "", 86, 10, 58, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 14, 34, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 86, 34, 50, 14},
    },
};
