// Dialog templates of the Velt scan module: "Match Scans" (354), "Mesh Points" (355), "Quadric
// Filter" (363) and the module's "Options" (359).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

namespace {
using K = CQNLControlKind;
} // namespace

// The advanced part below the buttons is cut off while the dialog is folded.
extern const CQNLDialogTemplate kVeltMatchingTemplate{
    354,
    "Match Scans",
    200,
    120,
    0,
    {
        {IDC_STATIC, K::kStatic, "Initial searchradius:", 7, 10, 80, 10},
        {1093, K::kEdit, "", 90, 8, 40, 14},
        {IDC_STATIC, K::kStatic, "* avg. ptdistance", 134, 10, 62, 10},
        {1316, K::kPushButton, "More >>", 7, 28, 50, 14},
        {IDOK, K::kPushButton, "OK", 90, 28, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 144, 28, 50, 14},
        {1317, K::kGroupBox, "Advanced Parameters", 7, 48, 187, 66},
        {1318, K::kStatic, "Size Of Sample:", 14, 62, 72, 10},
        {1089, K::kEdit, "", 90, 60, 50, 14},
        {1319, K::kStatic, "Points", 144, 62, 40, 10},
        {1322, K::kStatic, "Overlap Minimum:", 14, 80, 72, 10},
        {1094, K::kEdit, "", 90, 78, 50, 14},
        {1323, K::kStatic, "Points", 144, 80, 40, 10},
        {1324, K::kStatic, "Precision:", 14, 98, 72, 10},
        {1190, K::kEdit, "", 90, 96, 50, 14},
    },
};

extern const CQNLDialogTemplate kVeltMeshingTemplate{
    355,
    "Mesh Points",
    210,
    80,
    0,
    {
        {IDC_STATIC, K::kStatic, "Cubesize:", 7, 10, 76, 10},
        {1080, K::kEdit, "", 86, 8, 50, 14},
        {IDC_STATIC, K::kStatic, "* avg. ptdistance", 140, 10, 66, 10},
        {IDC_STATIC, K::kStatic, "Projection Radius:", 7, 28, 76, 10},
        {1081, K::kEdit, "", 86, 26, 50, 14},
        {IDC_STATIC, K::kStatic, "* avg. ptdistance", 140, 28, 66, 10},
        {1015, K::kCheckBox, "Keep old data", 7, 46, 120, 10},
        {IDOK, K::kPushButton, "OK", 96, 62, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 152, 62, 50, 14},
    },
};

extern const CQNLDialogTemplate kVeltQuadFilterTemplate{
    363,
    "Quadric Filter",
    200,
    80,
    0,
    {
        {IDC_STATIC, K::kStatic, "Searchradius:", 7, 10, 70, 10},
        {1182, K::kEdit, "", 80, 8, 50, 14},
        {IDC_STATIC, K::kStatic, "* avgptdist", 134, 10, 60, 10},
        {IDC_STATIC, K::kStatic, "Max.distance:", 7, 28, 70, 10},
        {1183, K::kEdit, "", 80, 26, 50, 14},
        {IDC_STATIC, K::kStatic, "* avgptdist", 134, 28, 60, 10},
        {1087, K::kCheckBox, "Keep Old Data", 7, 46, 120, 10},
        {IDOK, K::kPushButton, "OK", 86, 62, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 142, 62, 50, 14},
    },
};

namespace {
// One labelled edit with its unit in a column of the options dialog.
CQNLControlTemplate Label(const char* text, int x, int y)
{
    return {IDC_STATIC, K::kStatic, text, x, y + 2, 82, 10};
}
CQNLControlTemplate Edit(int id, int x, int y)
{
    return {id, K::kEdit, "", x + 84, y, 44, 12};
}
CQNLControlTemplate Unit(const char* text, int x, int y)
{
    return {IDC_STATIC, K::kStatic, text, x + 132, y + 2, 60, 10};
}
} // namespace

extern const CQNLDialogTemplate kVeltOptionsTemplate{
    359,
    "Options",
    420,
    262,
    0,
    {
        {IDC_STATIC, K::kGroupBox, "Scan Resolution", 7, 7, 200, 44},
        Label("Height:", 14, 19), Edit(1281, 14, 19), Unit("Pixel", 14, 19),
        Label("Width:", 14, 33), Edit(1280, 14, 33), Unit("Pixel", 14, 33),
        {IDC_STATIC, K::kGroupBox, "Scan Preprocessing", 7, 55, 200, 58},
        Label("Borderfilter:", 14, 67), Edit(1282, 14, 67), Unit("Pixel", 14, 67),
        Label("Radius Scancylinder:", 14, 81), Edit(1329, 14, 81), Unit("mm", 14, 81),
        Label("Bottom Scancylinder:", 14, 95), Edit(1285, 14, 95), Unit("mm", 14, 95),
        {IDC_STATIC, K::kGroupBox, "Cloud Generation", 7, 117, 200, 58},
        Label("Fast Matching:", 14, 129), {1397, K::kCheckBox, "", 98, 131, 20, 10},
        Label("Merge Radius:", 14, 143), Edit(1283, 14, 143), Unit("mm", 14, 143),
        Label("Smoothing:", 14, 157), Edit(1284, 14, 157), Unit("0: none ... 10: max", 14, 157),
        {IDC_STATIC, K::kGroupBox, "Mesh Generation", 7, 179, 200, 78},
        Label("Interpolation:", 14, 191), {1398, K::kCheckBox, "", 98, 193, 20, 10},
        Label("Mesh Resolution:", 14, 205), {1373, K::kDropList, "", 98, 205, 60, 60},
        Label("Enlarge Holes:", 14, 219), Edit(1374, 14, 219), Unit("mm", 14, 219),
        Label("Fill Hole Limit:", 14, 233), Edit(1372, 14, 233), Unit("mm^2", 14, 233),
        Label("Cloud Export Resolution:", 14, 247), Edit(1375, 14, 247), Unit("mm", 14, 247),
        {IDC_STATIC, K::kGroupBox, "Re-Scan", 213, 7, 200, 114},
        Label("Min. Tilt:", 220, 19), Edit(1379, 220, 19), Unit("degrees", 220, 19),
        Label("Max. Tilt:", 220, 33), Edit(1380, 220, 33), Unit("degrees", 220, 33),
        Label("Delta Tilt:", 220, 47), Edit(1381, 220, 47), Unit("degrees", 220, 47),
        Label("Delta Rot:", 220, 61), Edit(1382, 220, 61), Unit("degrees", 220, 61),
        Label("Hit Angle:", 220, 75), Edit(1383, 220, 75), Unit("degrees", 220, 75),
        Label("Hole Size:", 220, 89), Edit(1384, 220, 89), Unit("mm", 220, 89),
        Label("Hole Height:", 220, 103), Edit(1385, 220, 103), Unit("mm", 220, 103),
        {IDC_STATIC, K::kGroupBox, "Evaluation", 213, 125, 200, 72},
        Label("Z-Segmentation:", 220, 137), Edit(1287, 220, 137), Unit("mm", 220, 137),
        Label("Tolerance:", 220, 151), Edit(1330, 220, 151), Unit("mm", 220, 151),
        Label("Search Distance:", 220, 165), Edit(1286, 220, 165), Unit("mm", 220, 165),
        Label("Reference File:", 220, 179), {1288, K::kEdit, "", 304, 179, 104, 12},
        {1386, K::kPushButton, "Defaults", 213, 243, 60, 14},
        {IDOK, K::kPushButton, "OK", 293, 243, 56, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 357, 243, 56, 14},
    },
};
