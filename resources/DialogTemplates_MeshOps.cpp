// Dialog templates of the mesh edge-collapse command.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

extern const CQNLDialogTemplate kCollapseEdgesTemplate{
    404,
    "Collapse Mesh Edges",
    230,
    80,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Edge Length:", 7, 10, 80, 10},
        {1452, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 144, 10, 82, 10},
        {1453, CQNLControlKind::kCheckBox, "Only boundaries", 7, 28, 120, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 44, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 60, 60, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 120, 60, 50, 14},
    },
};
