// Dialog templates of small parameter dialogs: thinning (134), hole-patch refinement (432),
// voxel-model resolution (361), partly reduced coping distance (419), meshing with normals
// (183), polyline smoothing (351), the object point size (328) and range-image preprocessing
// (342).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// The thinning asks for one factor and whether the source object stays. Like the other templates
// here it only lays out controls: ranges, defaults and the check of what was typed belong to the
// dialog code.
extern const CQNLDialogTemplate kThinObjTemplate{
    // The entry is a bare number without a unit text. Id 1017 also serves as an edit in the point
    // size dialog below, so it identifies the field only together with the dialog.
    134,
    "Thin",
    170,
    62,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Thinfactor:", 7, 10, 60, 10},
        {1017, CQNLControlKind::kEdit, "", 70, 8, 50, 14},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 28, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 25, 44, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 95, 44, 50, 14},
    },
};

// Only an OK button: ESC and the close box cancel.
extern const CQNLDialogTemplate kRefineFactorTemplate{
    // Edit 1542 has the same number as the "Save / Load Patch" button of the manual hole filling,
    // so the commands of the two dialogs must not go through one shared handler.
    432,
    "Refinement",
    140,
    50,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Factor:", 7, 10, 40, 10},
        {1542, CQNLControlKind::kEdit, "", 50, 8, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 45, 30, 50, 14, kStyleDefault},
    },
};

// The new resolution of a voxel model, entered separately for each axis.
extern const CQNLDialogTemplate kResizeVoxelModelTemplate{
    // The ids follow the axes, 1010 + axis: X is 1010, Y 1011 and Z 1010 + 2 = 1012. The rows
    // follow the same pattern at 18 units each, so the Z label is at 10 + 2 * 18 = 46. The values
    // are counts of pixels and not lengths, and nothing here ties the axes together: one can be
    // halved while the other two stay as they are.
    361,
    "Re-Sample Voxelmodel",
    170,
    84,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "X-Resolution:", 7, 10, 60, 10},
        {1010, CQNLControlKind::kEdit, "", 70, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "pixel", 124, 10, 40, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Y-Resolution:", 7, 28, 60, 10},
        {1011, CQNLControlKind::kEdit, "", 70, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "pixel", 124, 28, 40, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Z-Resolution:", 7, 46, 60, 10},
        {1012, CQNLControlKind::kEdit, "", 70, 44, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "pixel", 124, 46, 40, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 25, 64, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 95, 64, 50, 14},
    },
};

// A single distance in millimetres, confirmed or cancelled.
extern const CQNLDialogTemplate kPartlyRedCopingTemplate{
    // Id 1087 is an edit here, while the mesh dialogs use the same number for their "Keep old
    // data" check box. Code that looks for that option by number would hit the distance field.
    419,
    "Partly Reduced Coping",
    180,
    50,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Reduction Distance:", 7, 10, 80, 10},
        {1087, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 10, 30, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 30, 30, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 100, 30, 50, 14},
    },
};

// The caption is the template's until the dialog sets its title member.
extern const CQNLDialogTemplate kSurfRecTemplate{
    // The three lengths have no unit text, unlike the similar fields of the unstructured meshing
    // below, which are factors. Ids 1079, 1080, 1081 and 1015 occur in both dialogs, but 1081 is
    // the "CalcDist Radius" here and the "Projection Radius" there, so a value must not be carried
    // from one to the other by id.
    183,
    "Check Normals Using Nrv File",
    190,
    96,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "CubeSize:", 7, 10, 80, 10},
        {1080, CQNLControlKind::kEdit, "", 90, 8, 60, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "CalcDist Radius:", 7, 28, 80, 10},
        {1081, CQNLControlKind::kEdit, "", 90, 26, 60, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "FitPlane Radius:", 7, 46, 80, 10},
        {1079, CQNLControlKind::kEdit, "", 90, 44, 60, 14},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 62, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 35, 78, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 105, 78, 50, 14},
    },
};

// Parameters for meshing points that have no given structure, scaled to the density of the points.
extern const CQNLDialogTemplate kTriangulationMSTTemplate{
    // The first four entries are factors on the average point distance, so the same settings fit
    // dense and sparse scans: a factor of 4 means 0.2 mm at a spacing of 0.05 mm and 2 mm at 0.5
    // mm. The smoothing factor is not scaled. Its "(0...1)" is only a text, and the edit itself
    // accepts other numbers, so the range has to be checked in code.
    230,
    "Mesh Unstructured Points",
    230,
    132,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Riemann Radius:", 7, 10, 80, 10},
        {1082, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 144, 10, 80, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Plane Radius:", 7, 28, 80, 10},
        {1079, CQNLControlKind::kEdit, "", 90, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 144, 28, 80, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Cubesize:", 7, 46, 80, 10},
        {1080, CQNLControlKind::kEdit, "", 90, 44, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 144, 46, 80, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Projection Radius:", 7, 64, 80, 10},
        {1081, CQNLControlKind::kEdit, "", 90, 62, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 144, 64, 80, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Smoothing Factor:", 7, 82, 80, 10},
        {1083, CQNLControlKind::kEdit, "", 90, 80, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "(0...1)", 144, 82, 80, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 98, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 50, 114, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 130, 114, 50, 14},
    },
};

// Smoothing of a polyline by median or arithmetic mean, with an optional limit.
extern const CQNLDialogTemplate kSmoothPolylineTemplate{
    // kStyleGroup on "Median" joins the two types into one choice; their ids are 1035 and 1033, so
    // the button on the left has the higher number. The mask size counts points, so the length it
    // covers depends on their spacing: 5 points at 0.1 mm span four gaps, or 0.4 mm. The limit is
    // in millimetres and has its own switch, 1356, so read the value in 1357 together with that
    // box.
    351,
    "Smooth Polyline",
    200,
    132,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Type:", 7, 6, 186, 26},
        {1035, CQNLControlKind::kRadio, "Median", 14, 16, 70, 10, kStyleGroup},
        {1033, CQNLControlKind::kRadio, "Arithmetic", 90, 16, 70, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Mask size:", 7, 40, 60, 10},
        {1358, CQNLControlKind::kEdit, "", 70, 38, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "points", 124, 40, 40, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Iterations:", 7, 58, 60, 10},
        {1359, CQNLControlKind::kEdit, "", 70, 56, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Limit", 7, 76, 30, 10},
        {1356, CQNLControlKind::kCheckBox, "On", 40, 76, 26, 10},
        {1357, CQNLControlKind::kEdit, "", 70, 74, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 124, 76, 40, 10},
        {1005, CQNLControlKind::kCheckBox, "Closed", 7, 94, 80, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 90, 94, 100, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 40, 112, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 110, 112, 50, 14},
    },
};

// A slider and an edit side by side for the one point size.
extern const CQNLDialogTemplate kPixelSizeTemplate{
    // Both controls stand for the same value, so the dialog code has to update one when the other
    // changes. The template gives the slider no range, which must therefore be set before a
    // position is. Without kStyleVertical the slider lies flat, 110 wide and 15 high.
    328,
    "Set Pixelsize",
    160,
    60,
    0,
    {
        {1067, CQNLControlKind::kSlider, "", 7, 8, 110, 15},
        {1017, CQNLControlKind::kEdit, "", 122, 8, 30, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 20, 38, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 90, 38, 50, 14},
    },
};

// Smoothing and thinning out of a range image before further use.
extern const CQNLDialogTemplate kPreProcessPixelArrayTemplate{
    // Both entries refer to pixels of the image and not to millimetres, so their effect on the
    // object depends on the scan resolution. "Keep old data" has id 1015, as in the thinning, the
    // two meshing dialogs and the polyline smoothing above.
    342,
    "Preprocess Pixelarray",
    170,
    80,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Smoothing mask:", 7, 10, 70, 10},
        {1345, CQNLControlKind::kEdit, "", 80, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Skip pixels:", 7, 28, 70, 10},
        {1094, CQNLControlKind::kEdit, "", 80, 26, 50, 14},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 46, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 25, 62, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 95, 62, 50, 14},
    },
};
