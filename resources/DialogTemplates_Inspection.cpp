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

// 339: "Slicing", a modeless tool window: the slice chosen with the vertical slider or typed
// as its position, the sources shown faintly, the slice's polylines stored.
extern const CQNLDialogTemplate kSlicingTemplate{
    339,
    "Slicing",
    120,
    110,
    kDialogToolWindow,
    {
        {1334, CQNLControlKind::kSlider, "Slider1", 7, 7, 20, 96, kStyleVertical},
        {IDC_STATIC, CQNLControlKind::kStatic, "Position:", 34, 9, 40, 8},
        {1017, CQNLControlKind::kEdit, "", 34, 20, 40, 12},
        {1005, CQNLControlKind::kCheckBox, "Show Objects", 34, 40, 80, 10},
        {1333, CQNLControlKind::kPushButton, "Store", 34, 55, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 34, 73, 50, 14},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 34, 89, 50, 14},
    },
};
