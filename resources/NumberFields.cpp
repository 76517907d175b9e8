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
        // 604 Crown Extensions: the crown cylinder's diameter and growth angle (the largest
        // angle between a grown triangle's normal and +Z: 0 to 180 degrees; 60 to start with).
        {604, 1632, 1.0, 20.0},
        {604, 1766, 0.0, 180.0},
        // 507 Block Out: the draft angle in degrees.
        {507, 1631, 0.0, 45.0},
        // The scan modules' options (359 Velt, 377 Plenk, 413 coping, 345 Dravin) start at 0
        // until the user confirms them, so every range holds 0 and the values of the Defaults
        // buttons: pixel counts of the camera 0 to 65535, border filters 0 to 10000 pixels (as
        // Plenk's stated one), lengths of the scanner (cylinder radii, hole sizes, calibration
        // radii) 0 to 1000 mm, heights and distances along an axis -10000 to 10000 mm (as the
        // coordinates), spacings, tolerances and search distances 0 to 20 mm (as the framework's
        // lengths), tilts -90 to 90 degrees, angle steps 0 to 360, the hit angle 0 to 180.
        // 359 Velt Options: the four fields its description checks, then the others.
        {359, 1372, 0.0, 100.0},
        {359, 1283, 0.0, 10.0},
        {359, 1284, 0.0, 10.0, true},
        {359, 1374, 0.0, 20.0},
        {359, 1282, 0.0, 10000.0, true},
        {359, 1285, -10000.0, 10000.0},
        {359, 1329, 0.0, 1000.0},
        {359, 1281, 0.0, 65535.0, true},
        {359, 1280, 0.0, 65535.0, true},
        {359, 1375, 0.0, 20.0},
        {359, 1379, -90.0, 90.0, true},
        {359, 1380, -90.0, 90.0, true},
        {359, 1381, 0.0, 360.0, true},
        {359, 1382, 0.0, 360.0, true},
        {359, 1383, 0.0, 180.0, true},
        {359, 1384, 0.0, 1000.0},
        {359, 1385, 0.0, 1000.0},
        {359, 1287, -10000.0, 10000.0},
        {359, 1330, 0.0, 20.0},
        {359, 1286, 0.0, 20.0},
        // 377 Plenk Options: the border filter 0 .. 10000 as its description has it; the
        // confidence filter 0 to 1 and the smoothing 0 to 10 as the dialog's units say; the
        // cylinder's radius from -1 (ignored, the Defaults' value) and the split limit from -1
        // (the largest part kept); the merge radius 0 to 10 mm as Velt's; the largest hole
        // 0 to 100 mm^2 as Velt's fill-hole limit; the skip value 0 to 1000 pixels.
        {377, 1282, 0.0, 10000.0, true},
        {377, 1286, 0.0, 1.0},
        {377, 1285, -10000.0, 10000.0},
        {377, 1329, -1.0, 1000.0},
        {377, 1283, 0.0, 10.0},
        {377, 1284, 0.0, 10.0, true},
        {377, 1287, -10000.0, 10000.0},
        {377, 1288, -1.0, 100000000.0, true},
        {377, 1350, 0.0, 1000.0, true},
        {377, 1290, 0.0, 100.0},
        // 413 coping Options: the largest distance and the neighbourhood 0 to 20 mm, the
        // iterations 0 to 1000 (0 the start value: no smoothing).
        {413, 1129, 0.0, 20.0},
        {413, 1359, 0.0, 1000.0, true},
        {413, 1084, 0.0, 20.0},
        // 396 intraoral Options: maximum side length (mm), smoothing iterations (whole) and the
        // search radius (a factor of the average point distance). Nothing negative is a length
        // or a count; each range holds the program's start value 0 and the defaults 0.4, 5, 15.
        {396, 1434, 0.0, 100.0},
        {396, 1437, 0, 1000, true},
        {396, 1435, 0.0, 1000.0},
        // 483 Add Positioning Error: the largest rotation 0 to 180 degrees and shift 0 to 100 mm
        // (its presets 20 and 10; a random move within the limits either way, so no sign).
        {483, 1624, 0.0, 180.0},
        {483, 1625, 0.0, 100.0},
        // 345 Dravin Einstellungen: the resolution 0 to 10 mm per pixel, the camera's width,
        // height and overlap 0 to 65535 pixels, the border filter 0 to 10000 pixels, the
        // calibration radii 0 to 1000 mm, the guide lines' distances -10000 to 10000 mm.
        {345, 1279, 0.0, 10.0},
        {345, 1280, 0.0, 65535.0, true},
        {345, 1281, 0.0, 65535.0, true},
        {345, 1282, 0.0, 10000.0, true},
        {345, 1283, 0.0, 65535.0, true},
        {345, 1284, 0.0, 1000.0},
        {345, 1285, 0.0, 1000.0},
        {345, 1286, -10000.0, 10000.0},
        {345, 1287, -10000.0, 10000.0},
    };
    return fields;
}

const std::vector<CQNLOtherEdit>& QnlCastingOtherEdits()
{
    static const std::vector<CQNLOtherEdit> edits = {
        {602, 1765, "Connector (crowns): the area's range follows the section's shape"},
        {IDD_MESH_MODELLING, IDC_MM_RADIUS, "Finalize Casting: the radius within the brush's limits"},
        {IDD_MESH_MODELLING, IDC_MM_DEPTH, "Finalize Casting: depth 0.01 to 10 mm or smoothing intensity 0 to 100 by the operation"},
        {IDD_MESH_MODELLING, IDC_MM_PENETRATION, "Finalize Casting: the penetration by the operation"},
        {502, IDC_MM_RADIUS, "Block Out Manual: the brush radius within the brush's limits"},
        {503, IDC_MM_RADIUS, "Expose Undercuts: the brush radius within the brush's limits"},
        {503, IDC_MM_DEPTH, "Expose Undercuts: the depth 0.01 to 10 mm, set with the radius by the wheel"},
    };
    return edits;
}
