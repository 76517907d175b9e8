// Dialog templates of the cutting commands.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 136: "Cut", the cut mode of the fence and cylinder cuts and "Keep old data".
extern const CQNLDialogTemplate kCutObjectsTemplate{
    136,
    "Cut",
    150,
    90,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Cut", 7, 7, 80, 58},
        {1017, CQNLControlKind::kRadio, "&Inside", 14, 20, 60, 10, kStyleGroup},
        {1018, CQNLControlKind::kRadio, "&Outside", 14, 33, 60, 10},
        {1019, CQNLControlKind::kRadio, "&Split", 14, 46, 60, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 72, 70, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 95, 7, 48, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 95, 25, 48, 14},
    },
};
