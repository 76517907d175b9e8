// Templates of the detection commands' parameter dialogs: line detection (409), the
// automated cylinder detection (276), the preparation line of a stump (203) and the sharp-edge
// tool (281).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// Describes six detection dialogs as constant data, in two styles: plain parameter forms (409,
// 276, 203) and tool windows (285, 286, 281). Many lengths are entered as factors of the cloud's
// average point distance, so one setting suits dense and coarse clouds alike: a factor of 3 means
// 0.3 at a spacing of 0.1 and 0.6 at 0.2. The code that reads a field must do that multiplication,
// since the template only shows the hint as text.
extern const CQNLDialogTemplate kDetectLineTemplate{
    // Three fields are factors; "Min Number Points" is a plain count and therefore has no hint
    // beside it. The field numbers do not follow the screen order, which runs 1461, 1458, 1459,
    // 1460, so values must be matched by number and not by position.
    409,
    "Detect Line",
    174,
    113,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Ini Search Radius:", 7, 9, 65, 10},
        {1461, CQNLControlKind::kEdit, "", 74, 7, 25, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. pointdistance", 103, 9, 68, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Grow Radius:", 7, 25, 65, 10},
        {1458, CQNLControlKind::kEdit, "", 74, 23, 25, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. pointdistance", 103, 25, 68, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Max Deviation:", 7, 41, 65, 10},
        {1459, CQNLControlKind::kEdit, "", 74, 39, 25, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. pointdistance", 103, 41, 68, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Min Number Points:", 7, 57, 65, 10},
        {1460, CQNLControlKind::kEdit, "", 74, 55, 25, 12},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 54, 75, 62, 11},
        {IDOK, CQNLControlKind::kPushButton, "OK", 23, 92, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 97, 92, 50, 14},
    },
};

extern const CQNLDialogTemplate kDetectCylinderTemplate{
    // The search radius is the only parameter, again a factor of the average point distance.
    276,
    "Automated Cylinder Detection",
    169,
    45,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Search Radius:", 7, 9, 55, 10},
        {1259, CQNLControlKind::kEdit, "", 63, 7, 22, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "* average pointdistance", 87, 9, 80, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 27, 24, 40, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 102, 24, 40, 14},
    },
};

// 285: the picked-point detection tool (cylinder, plane or sphere; the tool sets its caption).
extern const CQNLDialogTemplate kDetectCylPickTemplate{
    // Unlike in dialog 409, every label and unit text has its own number, so each row can be
    // reworded, disabled or hidden as a whole when the shape changes. The first row, for example,
    // consists of 1246, 1245 and 1242. The angular deviation is an absolute value in degrees and
    // must not be scaled by the point distance as the three rows above it are.
    285,
    "Detect Cylinder Using Picked Point",
    174,
    95,
    kDialogToolWindow,
    {
        {1246, CQNLControlKind::kStatic, "Ini Search Radius:", 7, 9, 65, 10},
        {1245, CQNLControlKind::kEdit, "", 74, 7, 25, 12},
        {1242, CQNLControlKind::kStatic, "* avg. pointdistance", 102, 9, 68, 10},
        {1247, CQNLControlKind::kStatic, "Grow Radius:", 7, 25, 65, 10},
        {1248, CQNLControlKind::kEdit, "", 74, 23, 25, 12},
        {1243, CQNLControlKind::kStatic, "* avg. pointdistance", 102, 25, 68, 10},
        {1249, CQNLControlKind::kStatic, "Max Deviation:", 7, 41, 65, 10},
        {1250, CQNLControlKind::kEdit, "", 74, 39, 25, 12},
        {1244, CQNLControlKind::kStatic, "* avg. pointdistance", 102, 41, 68, 10},
        {1252, CQNLControlKind::kStatic, "Max Ang Deviation:", 7, 57, 65, 10},
        {1253, CQNLControlKind::kEdit, "", 74, 55, 25, 12},
        {1251, CQNLControlKind::kStatic, "Degrees", 102, 57, 68, 10},
        {1301, CQNLControlKind::kPushButton, "Undo", 7, 74, 40, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 67, 74, 40, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 127, 74, 40, 14},
    },
};

// 286: the detection tool around nominal cylinders.
extern const CQNLDialogTemplate kDetectCylNominalTemplate{
    // The region range is offered both as slider 1067 and as field 1239, which code has to keep in
    // step. The hint about the average point distance stands below the search radius and applies
    // to that field, not to the range. 1242 is this hint's number, and in dialog 285 it is the
    // unit text of the first row.
    286,
    "Detect Cylinder Using Nominal Cylinder",
    136,
    119,
    kDialogToolWindow,
    {
        {1240, CQNLControlKind::kGroupBox, "Region Range", 7, 12, 122, 35},
        {1067, CQNLControlKind::kSlider, "", 9, 28, 91, 11},
        {1239, CQNLControlKind::kEdit, "", 102, 27, 20, 12},
        {1241, CQNLControlKind::kStatic, "Search Radius:", 10, 56, 50, 8},
        {1214, CQNLControlKind::kEdit, "", 63, 54, 42, 12},
        {1242, CQNLControlKind::kStatic, "(* average pointdistance)", 23, 73, 90, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 98, 42, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 87, 98, 42, 14},
    },
};

// 203: the parameters of the preparation-line detection of a stump cloud, multiples of the
// cloud's average point distance except the sections and the z cut.
extern const CQNLDialogTemplate kDetectPreplineTemplate{
    // The rows show no units, so the user cannot see on screen which values are factors. The two
    // grid box sizes are independent settings, 1089 for the average and 1092 for the
    // approximation. The field numbers run 1089, 1086, 1090, 1091, 1092, 1088 from top to bottom,
    // so they cannot be read in a counting loop that expects screen order. Rows are 16 units apart
    // and a seventh at 103 would run into the check box at 106.
    203,
    "Detect Prepline",
    236,
    146,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Gridsample Boxsize (for Average):", 7, 9, 130, 10},
        {1089, CQNLControlKind::kEdit, "", 140, 7, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Neighborhood Size (all cuts):", 7, 25, 130, 10},
        {1086, CQNLControlKind::kEdit, "", 140, 23, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Number of Sections:", 7, 41, 130, 10},
        {1090, CQNLControlKind::kEdit, "", 140, 39, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Min. Separation Distance:", 7, 57, 130, 10},
        {1091, CQNLControlKind::kEdit, "", 140, 55, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Gridsample Boxsize (for Approx):", 7, 73, 130, 10},
        {1092, CQNLControlKind::kEdit, "", 140, 71, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Height of Z-Cut:", 7, 89, 130, 10},
        {1088, CQNLControlKind::kEdit, "", 140, 87, 40, 12},
        {1131, CQNLControlKind::kCheckBox, "Use all original points", 7, 106, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 50, 124, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 136, 124, 50, 14},
    },
};

// 281: the sharp-edge tool, its steps top down (radii are multiples of the average point
// distance).
extern const CQNLDialogTemplate kSharpEdgeDetectionTemplate{
    // Much of the upper half uses the same numbers as dialog 279, but not all keep their role:
    // 1056 is the track radius here and the minimum there, 1051 tracks edges here and plots there,
    // and 1222 is a label here and a group box there. Handlers can therefore not be exchanged
    // unchecked. Enter runs "Calculate Curvatures", as that button and not OK is the default. Only
    // the plane radius starts with a text, "4.5". The four boxes are stacked with gaps of 4 units,
    // for example 4 + 44 = 48 and then 52, so a taller step moves everything below it.
    281,
    "Detect Sharp Edges",
    200,
    222,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Calculation:", 4, 4, 192, 44},
        {IDC_STATIC, CQNLControlKind::kStatic, "Plane Radius:", 10, 17, 60, 10},
        {1055, CQNLControlKind::kEdit, "4.5", 72, 15, 30, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "* average Pointdistance", 106, 17, 86, 10},
        {1050, CQNLControlKind::kPushButton, "C&alculate Curvatures", 10, 30, 100, 14, kStyleDefault},
        {1221, CQNLControlKind::kGroupBox, "Segmentation:", 4, 52, 192, 52},
        {1219, CQNLControlKind::kStatic, "Pre-Segmentation (% of Points):", 10, 63, 130, 10},
        {1220, CQNLControlKind::kSlider, "", 10, 73, 140, 12},
        {1007, CQNLControlKind::kEdit, "", 154, 73, 30, 12},
        {1217, CQNLControlKind::kStatic, "Fine Segmentation (% of Points):", 10, 86, 130, 10},
        {1218, CQNLControlKind::kSlider, "", 10, 90, 140, 12},
        {1057, CQNLControlKind::kEdit, "", 154, 90, 30, 12},
        {1231, CQNLControlKind::kGroupBox, "Tracking:", 4, 108, 192, 58},
        {1230, CQNLControlKind::kStatic, "Track Radius:", 10, 121, 60, 10},
        {1056, CQNLControlKind::kEdit, "", 72, 119, 30, 12},
        {1233, CQNLControlKind::kStatic, "* average Pointdistance", 106, 121, 86, 10},
        {1229, CQNLControlKind::kStatic, "Corr. Radius:", 10, 136, 60, 10},
        {1059, CQNLControlKind::kEdit, "", 72, 134, 30, 12},
        {1234, CQNLControlKind::kStatic, "* average Pointdistance", 106, 136, 86, 10},
        {1051, CQNLControlKind::kPushButton, "&Track Edges", 10, 149, 100, 14},
        {1232, CQNLControlKind::kGroupBox, "Filter:", 4, 170, 192, 30},
        {1222, CQNLControlKind::kStatic, "Minimal Edgelength:", 10, 182, 70, 10},
        {1223, CQNLControlKind::kSlider, "", 80, 180, 70, 12},
        {1008, CQNLControlKind::kEdit, "", 154, 180, 30, 12},
        {IDOK, CQNLControlKind::kPushButton, "OK", 40, 204, 50, 14},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 110, 204, 50, 14},
    },
};
