// Dialog templates of the Plenk scan module: its "Options" (377) and the wax-up parameter
// dialog (411).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/PlenkWaxUpIds.h"

namespace {
using K = CQNLControlKind;

CQNLControlTemplate Label(const char* text, int x, int y)
{
    return {IDC_STATIC, K::kStatic, text, x, y + 2, 82, 10};
}
CQNLControlTemplate Edit(int id, int x, int y)
{
    return {id, K::kEdit, "", x + 86, y, 44, 14};
}
CQNLControlTemplate Unit(const char* text, int x, int y)
{
    return {IDC_STATIC, K::kStatic, text, x + 134, y + 2, 40, 10};
}
CQNLControlTemplate Check(int id, const char* text, int x, int y)
{
    return {id, K::kCheckBox, text, x + 176, y + 2, 60, 10};
}
} // namespace

extern const CQNLDialogTemplate kPlenkOptionsTemplate{
    377,
    "Options",
    260,
    250,
    0,
    {
        {IDC_STATIC, K::kGroupBox, "Scan Preprocessing", 7, 7, 246, 90},
        Label("Confidence-Filter:", 14, 19), Edit(1286, 14, 19), Unit("(0...1)", 14, 19),
        Label("Radius Scancylinder:", 14, 35), Edit(1329, 14, 35), Unit("mm", 14, 35),
        Check(1396, "Ignored", 14, 35),
        Label("Bottom Scancylinder:", 14, 51), Edit(1285, 14, 51), Unit("mm", 14, 51),
        Check(1397, "Ignored", 14, 51),
        Label("Top Scancylinder:", 14, 67), Edit(1287, 14, 67), Unit("mm", 14, 67),
        Check(1398, "Ignored", 14, 67),
        Label("Skip Value:", 14, 81), Edit(1350, 14, 81), Unit("Pixel", 14, 81),
        {IDC_STATIC, K::kGroupBox, "Cloud Generation", 7, 101, 246, 78},
        Label("Merge Radius:", 14, 113), Edit(1283, 14, 113), Unit("mm", 14, 113),
        Label("Borderfilter:", 14, 129), Edit(1282, 14, 129), Unit("Pixel", 14, 129),
        Check(1399, "Use Quadrics", 14, 129),
        Label("Split Limit:", 14, 145), Edit(1288, 14, 145), Unit("Points", 14, 145),
        Check(1400, "Keep Largest", 14, 145),
        Label("Smoothing:", 14, 161), Edit(1284, 14, 161),
        {IDC_STATIC, K::kStatic, "0: none ... 10: max", 148, 163, 80, 10},
        {IDC_STATIC, K::kGroupBox, "Hole Filling", 7, 183, 246, 34},
        Label("Max. Holesize:", 14, 197), Edit(1290, 14, 197), Unit("mm\xc2\xb2", 14, 197),
        {IDOK, K::kPushButton, "OK", 7, 226, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 61, 226, 50, 14},
        {3, K::kPushButton, "Defaults", 203, 226, 50, 14},
    },
};

extern const CQNLDialogTemplate kPlenkWaxUpDiffTemplate{
    IDD_PLENK_WAXUP_DIFF,
    "Wax-Up Difference",
    186,
    62,
    0,
    {
        {IDC_WAXUP_LABEL, K::kStatic, "Max. Difference:", 7, 10, 80, 10},
        {IDC_WAXUP_VALUE, K::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, K::kStatic, "mm", 144, 10, 30, 10},
        {IDC_WAXUP_KEEP_OLD_DATA, K::kCheckBox, "Keep old data", 7, 28, 120, 10},
        {IDOK, K::kPushButton, "OK", 38, 42, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 98, 42, 50, 14},
    },
};
