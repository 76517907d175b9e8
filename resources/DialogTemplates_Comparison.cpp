// Dialog templates of the comparison tools: the checking distance, the comparison with nominal,
// the per-point value display and the inspection workflow.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

extern const CQNLDialogTemplate kCompareSRadTemplate{
    326,
    "Compare With Nominal",
    170,
    50,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Checking Distance:", 7, 10, 85, 10},
        {1017, CQNLControlKind::kEdit, "", 95, 8, 45, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 145, 10, 18, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 20, 30, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 100, 30, 50, 14},
    },
};

extern const CQNLDialogTemplate kCompareNewTemplate{
    438,
    "Compare With Nominal",
    180,
    150,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Min./Max. Display Range:", 7, 9, 95, 10},
        {1563, CQNLControlKind::kEdit, "", 105, 7, 48, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 157, 9, 16, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Min./Max. Tolerance Range:", 7, 27, 95, 10},
        {1564, CQNLControlKind::kEdit, "", 105, 25, 48, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 157, 27, 16, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Color Segments:", 7, 45, 95, 10},
        {1320, CQNLControlKind::kEdit, "", 105, 43, 48, 14},
        {1308, CQNLControlKind::kPushButton, "Report", 7, 63, 60, 14},
        {1309, CQNLControlKind::kPushButton, "More >>", 113, 63, 60, 14},
        {1310, CQNLControlKind::kGroupBox, "Advanced", 7, 82, 166, 64},
        {IDC_STATIC, CQNLControlKind::kStatic, "Color Plot Resolution:", 13, 96, 80, 10},
        {1373, CQNLControlKind::kDropList, "", 95, 94, 40, 80},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 139, 96, 25, 10},
        {1375, CQNLControlKind::kCheckBox, "Shading", 13, 112, 70, 10},
        {1313, CQNLControlKind::kCheckBox, "Show out of range", 90, 112, 78, 10},
        {1311, CQNLControlKind::kCheckBox, "Hide Nominal", 13, 128, 70, 10},
        {1312, CQNLControlKind::kCheckBox, "Hidden Line", 90, 128, 78, 10},
    },
};

extern const CQNLDialogTemplate kDisplayConfValTemplate{
    367,
    "",
    178,
    105,
    kDialogToolWindow | kDialogHidden,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Color Plot Resolution", 7, 7, 164, 36},
        {1068, CQNLControlKind::kSlider, "Slider1", 13, 20, 100, 15},
        {1140, CQNLControlKind::kEdit, "", 117, 20, 25, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 146, 22, 22, 10},
        {1310, CQNLControlKind::kGroupBox, "Advanced", 7, 47, 164, 30},
        {1312, CQNLControlKind::kCheckBox, "Hidden Line", 13, 60, 70, 10},
        {1375, CQNLControlKind::kCheckBox, "Shading", 90, 60, 70, 10},
        {IDOK, CQNLControlKind::kPushButton, "Close", 64, 84, 50, 14},
    },
};

extern const CQNLDialogTemplate kInspectionMetaTemplate{
    379,
    "Inspection",
    94,
    70,
    kDialogToolWindow,
    {
        {1388, CQNLControlKind::kPushButton, "Pre-Registration", 7, 7, 80, 16},
        {1389, CQNLControlKind::kPushButton, "Best-Fit Registration", 7, 27, 80, 16},
        {1390, CQNLControlKind::kPushButton, "Compare with Nominal", 7, 47, 80, 16},
    },
};

// The two registration dialogs share their frame: main edits, the "More >>" fold with the
// advanced parameters, and the object list with its filter.
extern const CQNLDialogTemplate kBestFitTemplate{
    182,
    "Best-Fit Registration",
    168,
    265,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Initial searchradius:", 7, 9, 70, 10},
        {1093, CQNLControlKind::kEdit, "", 80, 7, 30, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 113, 9, 52, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 26, 46, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 60, 26, 46, 14},
        {1316, CQNLControlKind::kPushButton, "More >>", 113, 26, 48, 14},
        {1317, CQNLControlKind::kGroupBox, "Advanced Parameters", 7, 46, 154, 72},
        {1318, CQNLControlKind::kStatic, "Gridsample Pts:", 13, 60, 64, 10},
        {1089, CQNLControlKind::kEdit, "", 80, 58, 36, 14},
        {1319, CQNLControlKind::kStatic, "Points", 120, 60, 36, 10},
        {1322, CQNLControlKind::kStatic, "Overlap Minimum:", 13, 78, 64, 10},
        {1094, CQNLControlKind::kEdit, "", 80, 76, 36, 14},
        {1323, CQNLControlKind::kStatic, "Points", 120, 78, 36, 10},
        {1324, CQNLControlKind::kStatic, "Max Iterations:", 13, 96, 64, 10},
        {1190, CQNLControlKind::kEdit, "", 80, 94, 36, 14},
        {1328, CQNLControlKind::kStatic, "Fixed Radius:", 13, 106, 64, 10},
        {1005, CQNLControlKind::kCheckBox, "", 80, 106, 12, 10},
        {1325, CQNLControlKind::kGroupBox, "Cloud(s) to Transform", 7, 122, 154, 136},
        {1138, CQNLControlKind::kListBox, "", 13, 134, 142, 70, kStyleMultiSel},
        {1326, CQNLControlKind::kGroupBox, "Filter", 13, 208, 142, 44},
        {1019, CQNLControlKind::kCheckBox, "Ignore Hidden Objects", 19, 220, 120, 10},
        {1327, CQNLControlKind::kStatic, "Show:", 19, 236, 24, 10},
        {1306, CQNLControlKind::kDropList, "", 46, 234, 100, 80},
    },
};

extern const CQNLDialogTemplate kUniMatchTemplate{
    204,
    "Match Pointclouds",
    168,
    281,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Initial searchradius:", 7, 9, 70, 10},
        {1093, CQNLControlKind::kEdit, "", 80, 7, 30, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 113, 9, 52, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 26, 46, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 60, 26, 46, 14},
        {1316, CQNLControlKind::kPushButton, "More >>", 113, 26, 48, 14},
        {1317, CQNLControlKind::kGroupBox, "Advanced Parameters", 7, 46, 154, 90},
        {1318, CQNLControlKind::kStatic, "Gridsample Pts:", 13, 60, 64, 10},
        {1089, CQNLControlKind::kEdit, "", 80, 58, 36, 14},
        {1319, CQNLControlKind::kStatic, "Points", 120, 60, 36, 10},
        {1322, CQNLControlKind::kStatic, "Overlap Minimum:", 13, 78, 64, 10},
        {1094, CQNLControlKind::kEdit, "", 80, 76, 36, 14},
        {1323, CQNLControlKind::kStatic, "Points", 120, 78, 36, 10},
        {1324, CQNLControlKind::kStatic, "Precision:", 13, 96, 64, 10},
        {1190, CQNLControlKind::kEdit, "", 80, 94, 36, 14},
        {1320, CQNLControlKind::kStatic, "Hoppe-Radius:", 13, 114, 64, 10},
        {1090, CQNLControlKind::kEdit, "", 80, 112, 36, 14},
        {1321, CQNLControlKind::kStatic, "* avg. ptdistance", 120, 114, 40, 10},
        {1328, CQNLControlKind::kStatic, "Fix Rotations:", 13, 124, 64, 10},
        {1364, CQNLControlKind::kCheckBox, "", 80, 124, 12, 10},
        {1325, CQNLControlKind::kGroupBox, "Select Fixed Cloud", 7, 140, 154, 134},
        {1138, CQNLControlKind::kListBox, "", 13, 152, 142, 70},
        {1326, CQNLControlKind::kGroupBox, "Filter", 13, 226, 142, 44},
        {1019, CQNLControlKind::kCheckBox, "Ignore Hidden Objects", 19, 238, 120, 10},
        {1327, CQNLControlKind::kStatic, "Show:", 19, 254, 24, 10},
        {1306, CQNLControlKind::kDropList, "", 46, 252, 100, 80},
    },
};
