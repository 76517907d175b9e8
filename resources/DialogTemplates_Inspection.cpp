// Dialog templates of the cross-section analysis: its parameters and its slice window.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 338: "Slice Objects", the slice distance and the neighbourhood of the cloud sections.
extern const CQNLDialogTemplate kSliceObjectsTemplate{
    338,
    "Slice Objects",
    170,
    66,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Slice distance:", 7, 9, 56, 8},
        {1087, CQNLControlKind::kEdit, "", 66, 7, 36, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 106, 9, 56, 8},
        {1088, CQNLControlKind::kStatic, "Neighborhood:", 7, 27, 56, 8},
        {1086, CQNLControlKind::kEdit, "", 66, 25, 36, 12},
        {1089, CQNLControlKind::kStatic, "* avg Pointdistance", 106, 27, 62, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 28, 45, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 92, 45, 50, 14},
    },
};

// 339: "Slicing", a modeless tool window: the plane chosen with the slider.
extern const CQNLDialogTemplate kSlicingTemplate{
    339,
    "Slicing",
    150,
    62,
    kDialogToolWindow,
    {
        {1091, CQNLControlKind::kStatic, "", 7, 7, 136, 8},
        {1090, CQNLControlKind::kSlider, "", 7, 19, 136, 14},
        {IDCANCEL, CQNLControlKind::kPushButton, "Close", 50, 41, 50, 14},
    },
};
