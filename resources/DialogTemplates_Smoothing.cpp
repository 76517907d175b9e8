// Dialog templates of the cloud and mesh smoothing commands: "Smooth Cloud" (356), the
// Gaussian smoothing (300) and the general smoothing "Smoothing" (439).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

extern const CQNLDialogTemplate kVeltSmoothingTemplate{
    356,
    "Smooth Cloud",
    154,
    95,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Search Radius:", 7, 10, 56, 10},
        {1359, CQNLControlKind::kEdit, "", 64, 8, 36, 14},
        {1321, CQNLControlKind::kStatic, "* avg. ptdistance", 102, 10, 50, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "# Iterations:", 7, 28, 56, 10},
        {1362, CQNLControlKind::kEdit, "", 64, 26, 36, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Limit:", 7, 46, 56, 10},
        {1357, CQNLControlKind::kEdit, "", 64, 44, 36, 14},
        {1326, CQNLControlKind::kStatic, "mm", 102, 46, 30, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 62, 90, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 40, 76, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 97, 76, 50, 14},
    },
};

extern const CQNLDialogTemplate kSmoothGaussTemplate{
    300,
    "Dialog",
    230,
    114,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Search radius:", 7, 10, 80, 10},
        {1182, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avgptdist", 144, 10, 82, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Positive scale:", 7, 28, 80, 10},
        {1183, CQNLControlKind::kEdit, "", 90, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Negative scale:", 7, 46, 80, 10},
        {1184, CQNLControlKind::kEdit, "", 90, 44, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Iterations:", 7, 64, 80, 10},
        {1185, CQNLControlKind::kEdit, "", 90, 62, 50, 14},
        {1087, CQNLControlKind::kCheckBox, "Keep Old Data", 7, 80, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 60, 96, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 120, 96, 50, 14},
    },
};

extern const CQNLDialogTemplate kSmoothMetaTemplate{
    439,
    "Smoothing",
    240,
    172,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Search Radius:", 7, 10, 80, 10},
        {1567, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avgptdist", 144, 10, 90, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "# Iterations:", 7, 28, 80, 10},
        {1568, CQNLControlKind::kEdit, "", 90, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Limit:", 7, 46, 80, 10},
        {1570, CQNLControlKind::kEdit, "", 90, 44, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 46, 90, 10},
        {1573, CQNLControlKind::kGroupBox, "Algorithm", 7, 62, 110, 40},
        {1574, CQNLControlKind::kRadio, "Average", 14, 74, 90, 10, kStyleGroup},
        {1575, CQNLControlKind::kRadio, "Median", 14, 86, 90, 10},
        {1581, CQNLControlKind::kGroupBox, "Neighbors", 123, 62, 110, 40},
        {1579, CQNLControlKind::kRadio, "Radius", 130, 74, 90, 10, kStyleGroup},
        {1580, CQNLControlKind::kRadio, "Edge", 130, 86, 90, 10},
        {1576, CQNLControlKind::kCheckBox, "Non-Shrinking", 7, 108, 110, 10},
        {1577, CQNLControlKind::kCheckBox, "Along Normals", 123, 108, 110, 10},
        {1578, CQNLControlKind::kCheckBox, "Topology Check", 7, 122, 110, 10},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 123, 122, 110, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 65, 148, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 125, 148, 50, 14},
    },
};
