// Dialog templates of the curvature commands: the section parameters and the modeless
// curvature display of a mesh, and the curvature plot of a point cloud.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// Describes three curvature dialogs as constant data, from a simple entry form to a tool with
// several stages. The first is closed by OK or Cancel, whereas the other two are tool windows
// without either button. Control numbers hold only within one dialog: 1437 is the section length
// in the first and the "Average" radio button in the second.
extern const CQNLDialogTemplate kSpiderCurvatureTemplate{
    // The number of sections is a bare count; the length alone is in mm.
    400,
    "Spider Curvature",
    180,
    70,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Number of Sections:", 7, 10, 80, 10},
        {1436, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Length of Section:", 7, 28, 80, 10},
        {1437, CQNLControlKind::kEdit, "", 90, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 28, 30, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 30, 48, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 100, 48, 50, 14},
    },
};

extern const CQNLDialogTemplate kCurvaturePlotTemplate{
    // The radio numbers 1437 to 1439 are consecutive and form one group, so they can be handled as
    // a range. The limits 1441 to 1444 run +Max, +Min, -Max, -Min, with separate pairs for
    // positive and negative values.
    401,
    "Curvatures",
    130,
    72,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Show", 7, 4, 116, 24},
        {1437, CQNLControlKind::kRadio, "Average", 12, 14, 36, 10, kStyleGroup},
        {1438, CQNLControlKind::kRadio, "MaxVals", 50, 14, 36, 10},
        {1439, CQNLControlKind::kRadio, "MinVals", 88, 14, 34, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "+Max:", 7, 36, 24, 10},
        {1441, CQNLControlKind::kEdit, "", 32, 34, 30, 13},
        {IDC_STATIC, CQNLControlKind::kStatic, "+Min:", 68, 36, 24, 10},
        {1442, CQNLControlKind::kEdit, "", 93, 34, 30, 13},
        {IDC_STATIC, CQNLControlKind::kStatic, "-Max:", 7, 54, 24, 10},
        {1443, CQNLControlKind::kEdit, "", 32, 52, 30, 13},
        {IDC_STATIC, CQNLControlKind::kStatic, "-Min:", 68, 54, 24, 10},
        {1444, CQNLControlKind::kEdit, "", 93, 52, 30, 13},
    },
};

// 279: the curvature plot of a point cloud: the calculation, the pre-segmentation by a
// threshold and the fine segmentation by a band, with the colour bar and its values.
extern const CQNLDialogTemplate kCurvPlotTemplate{
    // Enter triggers "Calculate Curvatures", the default button, and the & marks give Alt+A and
    // Alt+P. For the kBitmap entry the text "227" names the picture and is not a caption. The five
    // values under it are 1200, 1201, 1202, 1204 and 1205, so a loop over consecutive numbers
    // would meet a gap at 1203. The last is right-aligned and ends at 140 + 33 = 173, level with
    // the bar's end at 10 + 163.
    279,
    "Curvature Plot I",
    180,
    190,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Calculation:", 4, 4, 172, 44},
        {IDC_STATIC, CQNLControlKind::kStatic, "Plane Radius:", 10, 17, 50, 10},
        {1055, CQNLControlKind::kEdit, "", 62, 15, 30, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "* average Pointdistance", 95, 17, 78, 10},
        {1050, CQNLControlKind::kPushButton, "C&alculate Curvatures", 10, 30, 100, 14, kStyleDefault},
        {1221, CQNLControlKind::kGroupBox, "Pre-Segmentation:", 4, 52, 172, 48},
        {1219, CQNLControlKind::kStatic, "Threshold (% of Points):", 10, 63, 130, 10},
        {1220, CQNLControlKind::kSlider, "", 10, 73, 124, 12},
        {1007, CQNLControlKind::kEdit, "", 138, 73, 30, 12},
        {1051, CQNLControlKind::kPushButton, "&Plot Curvatures", 10, 86, 100, 12},
        {1222, CQNLControlKind::kGroupBox, "Fine-Segmentation:", 4, 104, 172, 82},
        {1215, CQNLControlKind::kStatic, "Minimum (% of Points):", 10, 115, 130, 10},
        {1216, CQNLControlKind::kSlider, "", 10, 125, 124, 12},
        {1056, CQNLControlKind::kEdit, "", 138, 125, 30, 12},
        {1217, CQNLControlKind::kStatic, "Maximum (% of Points):", 10, 139, 130, 10},
        {1218, CQNLControlKind::kSlider, "", 10, 149, 124, 12},
        {1057, CQNLControlKind::kEdit, "", 138, 149, 30, 12},
        {IDC_STATIC, CQNLControlKind::kBitmap, "227", 10, 164, 163, 13},
        {1200, CQNLControlKind::kStatic, "0.0", 8, 177, 30, 8},
        {1201, CQNLControlKind::kStatic, "0.0", 44, 177, 30, 8},
        {1202, CQNLControlKind::kStatic, "0.0", 78, 177, 30, 8},
        {1204, CQNLControlKind::kStatic, "0.0", 112, 177, 30, 8},
        {1205, CQNLControlKind::kStatic, "0.0", 140, 177, 33, 8, kStyleRight},
    },
};
