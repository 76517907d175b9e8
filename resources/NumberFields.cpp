// The number fields of the program's casting dialogs: template id, control id, range, whether
// whole numbers only, and the range message where the dialog has its own (string 307 "Please
// enter a value between %.3f and %.3f"; 0 the standard one). The ranges are those the dialogs
// take: a value outside them was put back before; now the user is told.
#include <vector>

#include "platform/CQNLNumberFields.h"
#include "resources/MeshModellingIds.h"

namespace {
constexpr int kValueBetween = 307;
// The offset of the swept elements (clasp, lower base, connector, finish line).
constexpr const char* kOffsetRange = "Offset must be between 0 and 5 mm!";
}

const std::vector<CQNLNumberField>& QnlCastingNumberFields()
{
    static const std::vector<CQNLNumberField> fields = {
        // 497 Clasp, Lower Base, Connector: width (twice the half width 0.1 .. 10), height,
        // offset.
        {497, 1632, 0.2, 20.0},
        {497, 1634, 0.1, 10.0},
        {497, 1630, 0.0, 5.0, false, 0, kOffsetRange},
        // 499 Finish Line: width, height, offset.
        {499, 1634, 0.1, 10.0},
        {499, 1632, 0.1, 10.0},
        {499, 1630, 0.0, 5.0, false, 0, kOffsetRange},
        // 504 Stabilizer: diameter (twice the radius 0.5 .. 5).
        {504, 1635, 1.0, 10.0},
        // 496 Upper Base: thickness, thickness and width of the enhancement.
        {496, 1631, 0.01, 5.0},
        {496, 1633, 0.0, 5.0},
        {496, 1634, 0.0, 20.0},
        // 505 Retention Offset: the offset above the ridge.
        {505, 1630, 0.01, 5.0},
        // 506 Retention Area (lower jaw): x and y diameter, hole diameter (halves 0.1 .. 10).
        {506, 1632, 0.2, 20.0},
        {506, 1633, 0.2, 20.0},
        {506, 1641, 0.2, 20.0},
        // 112 Retention Area: hole diameter, offset, thickness.
        {112, 1632, 1.0, 5.0, false, kValueBetween},
        {112, 1630, 0.01, 5.0, false, kValueBetween},
        {112, 1631, 0.1, 5.0, false, kValueBetween},
        // 498 Occlusal Rest: thickness, offset.
        {498, 1631, 0.1, 5.0, false, kValueBetween},
        {498, 1630, 0.0, 5.0, false, kValueBetween},
        // 643 Import Geometry, 500 Library Tooth: the wall thickness of a hollow part.
        {643, 1631, 0.1, 5.0},
        {500, 1631, 0.1, 5.0},
        // 603 Partial Reduction: the depth.
        {603, 1487, 0.1, 50.0},
        // 601 Retention Beads: the bead diameter.
        {601, 1632, 0.15, 1.0, false, kValueBetween},
        // 645 Marking Colors: the colour tolerance of each row.
        {645, 1774, 0, 765, true},
        {645, 1776, 0, 765, true},
        {645, 1781, 0, 765, true},
        {645, 1786, 0, 765, true},
        {645, 1791, 0, 765, true},
        // 604 Crown Extensions: the crown cylinder's diameter and growth angle.
        {604, 1632, 1.0, 20.0},
        {604, 1766, 0.0, 45.0},
        // 507 Block Out: the draft angle in degrees.
        {507, 1631, 0.0, 45.0},
        // 359 Velt Options: the four checked fields, then the fields that take any number.
        {359, 1372, 0.0, 100.0},
        {359, 1283, 0.0, 10.0},
        {359, 1284, 0.0, 10.0, true},
        {359, 1374, 0.0, 20.0},
        {359, 1282, -2147483648.0, 2147483647.0, true},
        {359, 1285, -3.4e38, 3.4e38},
        {359, 1329, -3.4e38, 3.4e38},
        {359, 1281, -2147483648.0, 2147483647.0, true},
        {359, 1280, -2147483648.0, 2147483647.0, true},
        {359, 1375, -3.4e38, 3.4e38},
        {359, 1379, -2147483648.0, 2147483647.0, true},
        {359, 1380, -2147483648.0, 2147483647.0, true},
        {359, 1381, -2147483648.0, 2147483647.0, true},
        {359, 1382, -2147483648.0, 2147483647.0, true},
        {359, 1383, -2147483648.0, 2147483647.0, true},
        {359, 1384, -3.4e38, 3.4e38},
        {359, 1385, -3.4e38, 3.4e38},
        {359, 1287, -3.4e38, 3.4e38},
        {359, 1330, -3.4e38, 3.4e38},
        {359, 1286, -3.4e38, 3.4e38},
        // 377 Plenk Options: the border filter 0 .. 10000, the others any number.
        {377, 1282, 0.0, 10000.0, true},
        {377, 1286, -3.4e38, 3.4e38},
        {377, 1285, -3.4e38, 3.4e38},
        {377, 1329, -3.4e38, 3.4e38},
        {377, 1283, -3.4e38, 3.4e38},
        {377, 1284, -2147483648.0, 2147483647.0, true},
        {377, 1287, -3.4e38, 3.4e38},
        {377, 1288, -2147483648.0, 2147483647.0, true},
        {377, 1350, -2147483648.0, 2147483647.0, true},
        {377, 1290, -3.4e38, 3.4e38},
        // 413 coping Options: maximum distance, iterations and neighbourhood take any number
        // (the iterations a whole one); only text without a number is refused.
        {413, 1129, -3.4e38, 3.4e38},
        {413, 1359, -2147483648.0, 2147483647.0, true},
        {413, 1084, -3.4e38, 3.4e38},
        // 396 intraoral Options: maximum side length (mm), smoothing iterations (whole) and the
        // search radius (a factor of the average point distance). Nothing negative is a length
        // or a count; each range holds the program's start value 0 and the defaults 0.4, 5, 15.
        {396, 1434, 0.0, 100.0},
        {396, 1437, 0, 1000, true},
        {396, 1435, 0.0, 1000.0},
        // 483 Add Positioning Error: rotation and shift. Any number, only text without one is
        // refused.
        {483, 1624, -3.4e38, 3.4e38},
        {483, 1625, -3.4e38, 3.4e38},
        // 345 Dravin Einstellungen: any number, the pixel counts whole ones; only text without
        // a number is refused.
        {345, 1279, -3.4e38, 3.4e38},
        {345, 1280, -2147483648.0, 2147483647.0, true},
        {345, 1281, -2147483648.0, 2147483647.0, true},
        {345, 1282, -2147483648.0, 2147483647.0, true},
        {345, 1283, -2147483648.0, 2147483647.0, true},
        {345, 1284, -3.4e38, 3.4e38},
        {345, 1285, -3.4e38, 3.4e38},
        {345, 1286, -3.4e38, 3.4e38},
        {345, 1287, -3.4e38, 3.4e38},
    };
    return fields;
}

const std::vector<CQNLOtherEdit>& QnlCastingOtherEdits()
{
    static const std::vector<CQNLOtherEdit> edits = {
        {602, 1765, "Connector (crowns): the area's range follows the section's shape"},
        {IDD_MESH_MODELLING, IDC_MM_RADIUS, "Finalize Casting: the radius within the brush's limits"},
        {IDD_MESH_MODELLING, IDC_MM_DEPTH, "Finalize Casting: depth or smoothing intensity by the operation"},
        {IDD_MESH_MODELLING, IDC_MM_PENETRATION, "Finalize Casting: the penetration by the operation"},
        {502, IDC_MM_RADIUS, "Block Out Manual: the brush radius within the brush's limits"},
        {503, IDC_MM_RADIUS, "Expose Undercuts: the brush radius within the brush's limits"},
        {503, IDC_MM_DEPTH, "Expose Undercuts: the depth by the operation"},
    };
    return edits;
}
