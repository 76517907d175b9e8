// The number fields of the framework's parameter dialogs: template id, control id, range and
// whether whole numbers only. A range a command's description states is taken as it stands;
// the others are the values with which the operation means something, wide enough for every
// default and preset its openers use:
//  - a length in millimetres above 0 up to kLengthMax (a quarter of a jaw), a multiple of the
//    average point distance or edge length above 0 up to kFactorMax (a neighbourhood of about
//    1250 points on a surface): wider neighbourhoods turn a search near each point into one
//    over a large share of the cloud ("1e9" as a search radius ran for minutes or did not end);
//  - an iteration count from 1 (0 leaves the data as it was) up to kIterationsMax;
//  - a count of points or triangles from 1 up to kCountMax, more than any scan holds;
//  - an angle in degrees within the interval its meaning allows, a fraction within 0 and 1, a
//    percentage within 0 and 100;
//  - a coordinate or a translation within kCoordinateMax millimetres of the origin.
#include <vector>

#include "platform/CQNLNumberFields.h"

namespace {

constexpr double kTiny = 0.001;
constexpr double kLengthMax = 20.0;
constexpr double kFactorMax = 20.0;
constexpr double kIterationsMax = 1000.0;
constexpr double kCountMax = 100000000.0;
constexpr double kCoordinateMax = 10000.0;
// Points a registration samples on each object: a full scan holds about as many (the dialogs
// start at 500), and a mesh is sampled at random points of its surface, as many as asked for
// whatever its size (1e8 asked for more than a gigabyte).
constexpr double kSamplesMax = 100000.0;
// The inner crown's spacing at a vertex is its zone's spacing plus the additional one, and the
// offset that builds the crown cuts its rim 1 mm from the stump's: from about 0.9 mm in all the
// inner crown cannot be built ("Error generating inner crown!"), so each of the two ends at
// 0.3 mm (0.6 mm in all), far above the cement gap of a telescopic crown (hundredths of a mm).
constexpr double kSpacingMax = 0.3;
// The dialogs' own messages: string 300 "Please enter a number between %.3f and %.3f", and
// the colour plots' resolution.
constexpr int kNumberBetween = 300;
constexpr const char* kOneToTen = "Please enter a number between 1 and 10";

CQNLNumberField Length(int templateId, int id, double hi = kLengthMax)
{
    return {templateId, id, kTiny, hi};
}
CQNLNumberField Factor(int templateId, int id, double hi = kFactorMax)
{
    return {templateId, id, kTiny, hi};
}
CQNLNumberField Iterations(int templateId, int id, double hi = kIterationsMax)
{
    return {templateId, id, 1.0, hi, true};
}
CQNLNumberField Count(int templateId, int id, double lo = 1.0)
{
    return {templateId, id, lo, kCountMax, true};
}
CQNLNumberField Range(int templateId, int id, double lo, double hi)
{
    return {templateId, id, lo, hi};
}
CQNLNumberField Whole(int templateId, int id, double lo, double hi)
{
    return {templateId, id, lo, hi, true};
}
CQNLNumberField Coordinate(int templateId, int id)
{
    return {templateId, id, -kCoordinateMax, kCoordinateMax};
}
// A field of the two-value dialog (template 235) of one command, told apart by its caption.
CQNLNumberField TwoValues(const char* caption, int id, double lo, double hi)
{
    return {235, id, lo, hi, false, 0, nullptr, caption};
}
// The one-value dialog (template 221) of one command, told apart by its caption. It holds a
// float; a command that counts takes its whole part.
CQNLNumberField OneValue(const char* caption, double lo, double hi)
{
    return {221, 1137, lo, hi, false, 0, nullptr, caption};
}

} // namespace

const std::vector<CQNLNumberField>& QnlFrameworkNumberFields()
{
    static const std::vector<CQNLNumberField> fields = {
        // 370 Add Noise: the noise distance.
        Length(370, 1137),
        // 190 Cross Section: the neighbourhood, 0 to 1000 average point distances.
        Range(190, 1086, 0.0, 1000.0),
        // 335 UZR Rotate: the rotation centre's x and z, the angle between two clouds.
        Coordinate(335, 1224), Coordinate(335, 1226), Range(335, 1263, -360.0, 360.0),
        // 350 Space Sampling: the sample radius.
        Factor(350, 1330),
        // 337 Remove Outliers: the grow radius, the smallest part kept (negative: the largest
        // part only, as the operation reads it).
        Factor(337, 1330), Count(337, 1331, -1.0),
        // 437 Reduce Noise: artifact filter, cylinder sampling (0 leaves it out), smooth
        // sampling, smoothing and the normal difference in degrees.
        Length(437, 1557), Length(437, 1558), Range(437, 1559, 0.0, kLengthMax), Range(437, 1560, 0.0, kLengthMax),
        Factor(437, 1563), Factor(437, 1565), Iterations(437, 1566), Length(437, 1567), Range(437, 1568, 0.0, 180.0),
        // 441 Sharpen mesh: angle, iterations, search radius, smallest part.
        Range(441, 1586, 0.0, 180.0), Iterations(441, 1587), Factor(441, 1585), Count(441, 1588),
        // 442 Filter Meshes: angle and the two iteration counts.
        Range(442, 1586, 0.0, 180.0), Iterations(442, 1589), Iterations(442, 1590),
        // 443 LOP Filter: sample and search radius, the repulsion 0 to 0.5, iterations.
        Length(443, 1591), Length(443, 1567), Range(443, 1592, 0.0, 0.5), Iterations(443, 1587),
        // 393 Mesh Cloud: sample radius, smoothing 0 to 3, split limit (below 0 the largest
        // part), tolerance (below 0 no reduction), largest hole in mm².
        Factor(393, 1330), Whole(393, 1284, 0.0, 3.0), Whole(393, 1288, -1.0, kCountMax), Range(393, 1424, -1.0, kLengthMax),
        Range(393, 1425, 0.0, 10000.0),
        // 371 Mesh Cloud / Find Border / Patch Mesh: the search radius from one average point
        // distance (a shorter one reaches no neighbour: no triangle and no border), the largest
        // angle of a new triangle at its base edge from 90 degrees (the right triangles of a
        // regular sampling need 90 at the base; below it the front stops at its first edges),
        // relative radius (below 0 off).
        Range(371, 1359, 1.0, kFactorMax), Range(371, 1380, 90.0, 180.0), Range(371, 1360, -1.0, kFactorMax),
        // 436 Mesh Subtraction: difference, normal difference, smallest part.
        Length(436, 1462), Range(436, 1464, 0.0, 180.0), Count(436, 1466),
        // 471 Trevo Offset: the percentage of the offset, the transition, the wall.
        Range(471, 1601, 0.0, 1000.0), Range(471, 1602, 0.0, kLengthMax), Length(471, 1133),
        // 402 Smooth Laplace: search radius and iterations.
        Factor(402, 1443), Iterations(402, 1442),
        // 356 Smooth Cloud (search radius 0 to 1000 and iterations 1 to 1000000 as its own
        // check has them), 300 Gaussian smoothing, 439 Smoothing: search radius, iterations
        // and the limit of a point's move (below 0 none); the scales of the Gaussian steps.
        Range(356, 1359, 0.0, 1000.0), Whole(356, 1362, 1.0, 1000000.0), Range(356, 1357, -1.0, kLengthMax),
        Factor(300, 1182), Range(300, 1183, 0.0, 1.0), Range(300, 1184, -1.0, 0.0), Iterations(300, 1185),
        Factor(439, 1567), Iterations(439, 1568), Range(439, 1570, -1.0, kLengthMax),
        // 351 Smooth Polyline: mask, iterations 0 to 100000.
        Whole(351, 1358, 1.0, 1000.0), Whole(351, 1359, 0.0, 100000.0),
        // 404 Collapse Mesh Edges: the longest edge collapsed.
        Factor(404, 1452),
        // 430 Reduce Mesh: the triangles left.
        Count(430, 1529),
        // 174 Reduce Mesh: tolerance, triangle quality 0 to 1, longest side (below 0 none).
        Range(174, 1017, 0.0, kLengthMax), Range(174, 1184, 0.0, 1.0), Range(174, 1185, -1.0, 1000.0),
        // 475 Stitch Patch: overlap, sample and filter radius (below 0 none), meshing radius.
        Length(475, 1606), Range(475, 1591, -1.0, kLengthMax), Range(475, 1592, -1.0, kLengthMax),
        Factor(475, 1607),
        // 410 Stitch Meshes: the reinforcement.
        Range(410, 1280, 0.0, 5.0),
        // 472 Repair Mesh: smallest component in mm², smallest hole, spike angle, rings added.
        Range(472, 1612, 0.0, 10000.0), Range(472, 1613, 0.0, 1000.0), Range(472, 1620, 0.0, 180.0),
        Whole(472, 1614, 0.0, 100.0),
        // 432 Refinement: the factor 0 to 100.
        Range(432, 1542, 0.0, 100.0),
        // 361 Re-Sample Voxelmodel: resolutions 2 to 10000.
        Whole(361, 1010, 2.0, 10000.0), Whole(361, 1011, 2.0, 10000.0), Whole(361, 1012, 2.0, 10000.0),
        // 134 Thin: the factor 1 to 1000000.
        Whole(134, 1017, 1.0, 1000000.0),
        // 183 Mesh Points Using Normals: cube, distance and plane radius in mm.
        Range(183, 1080, 0.01, kLengthMax), Length(183, 1081), Length(183, 1079),
        // 230 Mesh Unstructured Points: Riemann, plane, cube and projection radius (cube and
        // projection up to 1000 average point distances), the smoothing; 355 Mesh Points: cube
        // and projection radius. A cube from half an average point distance (finer cubes only
        // split the space between the points, and a cube of 0.001 of it asked for gigabytes on a
        // patch of a scan), a projection radius from one (a shorter one reaches no neighbour).
        Factor(230, 1082), Factor(230, 1079), Range(230, 1080, 0.5, 1000.0), Range(230, 1081, 1.0, 1000.0),
        Range(230, 1083, 0.0, 1.0),
        Range(355, 1080, 0.5, 1000.0), Range(355, 1081, 1.0, 1000.0),
        // 363 Quadric Filter: search radius and largest distance.
        Factor(363, 1182), Factor(363, 1183),
        // 386 Clip Mesh: the plane's centre and normal.
        Coordinate(386, 1224), Coordinate(386, 1225), Coordinate(386, 1226),
        Coordinate(386, 1154), Coordinate(386, 1155), Coordinate(386, 1156),
        // 235 two-value dialog, per command: Generate Match Data (largest shift in point
        // distances, largest rotation), Pyramid Filter (height in edge lengths, points),
        // Remove Degenerate Tris (side ratio, angle), Buccal Curves (positions, angle), Segment
        // Buccal View (points, parts), Filter Parts (points, columns).
        TwoValues("Generate Match Data", 1182, 0.0, kFactorMax), TwoValues("Generate Match Data", 1183, 0.0, 180.0),
        TwoValues("Pyramid Filter", 1182, kTiny, kFactorMax), TwoValues("Pyramid Filter", 1183, 1.0, 1000.0),
        TwoValues("Remove Degenerate Tris", 1182, 0.0, 1.0), TwoValues("Remove Degenerate Tris", 1183, 0.0, 180.0),
        // "Angle Diff:" is a count of scan-line positions (a line holds at most 65,535), with the
        // command's own message; "Max Angle:" is in degrees.
        {235, 1182, 1.0, 65535.0, true, 0, "Angle Diff: must be between 1 and 65535", "Buccal Curves"},
        TwoValues("Buccal Curves", 1183, 0.0, 180.0),
        TwoValues("Segment Buccal View", 1182, 0.0, 10000.0), TwoValues("Segment Buccal View", 1183, 1.0, 1000.0),
        TwoValues("Filter Parts", 1182, 0.0, kCountMax), TwoValues("Filter Parts", 1183, 0.0, 10000.0),
        // 182 Best-Fit Registration, 204 Match Pointclouds, 354 Match Scans: search radius,
        // sample points (up to kSamplesMax), overlap, iterations or precision, the Hoppe radius.
        Factor(182, 1093), Whole(182, 1089, 1.0, kSamplesMax), Count(182, 1094), Iterations(182, 1190, 100000.0),
        Factor(204, 1093), Whole(204, 1089, 1.0, kSamplesMax), Count(204, 1094), Range(204, 1190, kTiny, 100.0),
        Factor(204, 1090),
        Factor(354, 1093), Whole(354, 1089, 1.0, kSamplesMax), Whole(354, 1094, 1.0, 1000000.0),
        Range(354, 1190, kTiny, 100.0),
        // 326 Compare With Nominal: the largest distance checked.
        Length(326, 1017, 100.0),
        // 338 Slice Objects: the neighbourhood.
        Factor(338, 1086),
        // 409 Detect Line: initial and grow radius, deviation, fewest points.
        Factor(409, 1461), Factor(409, 1458), Factor(409, 1459), Count(409, 1460),
        // 276 Automated Cylinder Detection: the search radius in average point distances, above
        // 0 (a radius of 0 finds no neighbours and so no cylinder).
        Factor(276, 1259),
        // 285 Detect Cylinder Using Picked Point: radii, deviation, angle.
        Factor(285, 1245), Factor(285, 1248), Factor(285, 1250), Range(285, 1253, 0.0, 180.0),
        // 286 Detect Cylinder Using Nominal Cylinder: the search radius, and the region its
        // slider sets (0 to 100).
        Factor(286, 1214), Whole(286, 1239, 0.0, 100.0),
        // 203 Detect Prepline: grid boxes from one point distance (a smaller box holds a point
        // at most and samples nothing, while the sampling grid over the cloud's box grows with
        // the cube of its inverse: 0.001 asked for more than a gigabyte on 64 points),
        // neighbourhood, sections, separation, the cut's height as a fraction of the box.
        Range(203, 1089, 1.0, kFactorMax), Factor(203, 1086), Whole(203, 1090, 3.0, 3600.0), Factor(203, 1091),
        Range(203, 1092, 1.0, kFactorMax),
        Range(203, 1088, 0.0, 1.0),
        // 281 Detect Sharp Edges, 279 Curvature Plot I: plane radius, percentages, track and
        // correction radius, shortest edge.
        Factor(281, 1055), Range(281, 1007, 0.0, 100.0), Range(281, 1057, 0.0, 100.0), Factor(281, 1056),
        Factor(281, 1059), Range(281, 1008, 0.0, 100.0),
        Factor(279, 1055), Range(279, 1007, 0.0, 100.0), Range(279, 1056, 0.0, 100.0), Range(279, 1057, 0.0, 100.0),
        // 400 Spider Curvature: sections and their length.
        Whole(400, 1436, 1.0, 360.0), Length(400, 1437),
        // 291 Principal Curvatures: the search radius.
        Factor(291, 1245),
        // 147, 188, 187, 177 spline fits: degrees 1 to 10, control points (0: as the fit
        // needs); 171 Fit Polyline: points; 149 and 177: tolerance and smoothing. The curve's
        // least-squares fit grows with the cloud times the square of its control points (1000
        // of them took 9 s on a scan of 8,000 points, 100 a tenth of a second), and the
        // polyline's Gauss-Newton steps solve a dense system of three rows a point by three
        // columns a vertex (100 vertices took 12 s and 60 MB on that scan, 20 under a second):
        // the curve takes up to 100 control points, the polyline up to 20 vertices.
        Whole(147, 1017, 1.0, 10.0), Whole(147, 1018, 0.0, 100.0),
        Whole(188, 1017, 1.0, 10.0), Whole(188, 1018, 1.0, 10.0),
        Whole(187, 1017, 1.0, 10.0), Whole(187, 1018, 1.0, 10.0), Whole(187, 1019, 0.0, 10000.0),
        Whole(187, 1020, 0.0, 10000.0),
        Whole(171, 1017, 0.0, 20.0),
        Range(149, 1017, 0.0, kLengthMax),
        Whole(177, 1017, 1.0, 10.0), Range(177, 1018, 0.0, 1.0),
        // 384 Fit Object: the constraint directions and points, the probe radius (its sign
        // moves the points in or out).
        Coordinate(384, 1403), Coordinate(384, 1404), Coordinate(384, 1405), Coordinate(384, 1406),
        Coordinate(384, 1408), Coordinate(384, 1411), Coordinate(384, 1420), Coordinate(384, 1421),
        Coordinate(384, 1422), Coordinate(384, 1412), Coordinate(384, 1415), Range(384, 1418, -kLengthMax, kLengthMax),
        // 426 Filter Scans: smoothing mask, skip, meshing factor, smallest part split off.
        Whole(426, 1525, 0.0, 100.0), Whole(426, 1526, 0.0, 100.0), Factor(426, 1133), Count(426, 1134, 0.0),
        // 416, 445 Create Model: root length (10 to start with; 20 mm is longer than a tooth's
        // root, and a 50 mm root left a hole whose filling ran for many seconds on a small
        // stump) and angle, distance and enlargement of the root, the hollow cap's wall
        // thickness (0.5 to start with, up to 5 mm as the crown thicknesses: a 20 mm wall on a
        // stump a few millimetres wide ran as long) and the hole radius.
        Length(416, 1479), Range(416, 1132, 0.0, 45.0),
        Length(445, 1479), Range(445, 1132, 0.0, 45.0), Length(445, 1480), Range(445, 1133, 0.0, 5.0),
        Length(445, 1481, 5.0), Length(445, 1565),
        // 425, 108 Unify Z-Level: the level below the line, the thickness.
        Length(425, 1520, 50.0), Length(108, 1482),
        // 346 Modeling: the largest radius and material (they start at 100 edge lengths and
        // bound the modelling tools' sliders).
        Length(346, 1351, 1000.0), Length(346, 1352, 1000.0),
        // 131 Options: the point size offset and the reflection.
        Whole(131, 1213, -10.0, 10.0), Range(131, 1216, 0.0, 128.0),
        // 376 Goto Slice: the slice number.
        Whole(376, 1137, 1.0, kCountMax),
        // 381 CT-Options: threshold in %, neighbourhood 0 to 100 cubes, calibration.
        Range(381, 1394, 0.0, 100.0), Whole(381, 1392, 0.0, 100.0), Range(381, 1393, 0.0, 100.0),
        // 289 Build 2D Pointcloud, 380 Build 3D Mesh: threshold in %; skipping (0:
        // automatic), reduction, block and buffer sizes.
        Range(289, 1017, -100.0, 200.0),
        Range(380, 1017, -100.0, 200.0), Whole(380, 1394, 0.0, 1000.0), Whole(380, 1396, 0.0, 1000.0),
        Range(380, 1424, 0.0, kLengthMax), Range(380, 1425, -1.0, 1000.0), Range(380, 1184, 0.0, 1.0),
        Count(380, 1185), Count(380, 1189),
        // 407 Optimize Contour: radii and distances in pixel sizes, thresholds, the
        // calibration (0 < f < 2), the buffer in MB. The dialog shows two decimals: the
        // factors start at 0.01 and the calibration ends at 1.99 (0.001 showed as "0.00" and
        // 1.999 as "2.00", which the fields refused).
        Range(407, 1460, 0.01, kFactorMax), Range(407, 1454, 0.01, kFactorMax), Range(407, 1455, 0.01, kFactorMax),
        Range(407, 1462, 0.0, 1.0), Range(407, 1463, 0.0, 1.0), Range(407, 1464, 0.0, 1.0),
        Range(407, 1456, 0.01, 1.99),
        Whole(407, 1457, 1.0, 4096.0),
        // 418 Fully Reduced Coping: the six reductions; 420 Find Reduction Area: the angles;
        // 419 Partly Reduced Coping: the distance.
        Range(418, 1470, 0.0, 5.0), Range(418, 1021, 0.0, 5.0), Range(418, 1472, 0.0, 5.0), Range(418, 1471, 0.0, 5.0),
        Range(418, 1473, 0.0, 5.0), Range(418, 1474, 0.0, 5.0),
        Range(420, 1487, 0.0, 180.0), Range(420, 1488, 0.0, 180.0),
        Range(419, 1087, 0.0, 5.0),
        // 342 Preprocess Pixelarray: the smoothing mask and the pixels skipped.
        Whole(342, 1345, 0.0, 100.0), Whole(342, 1094, 0.0, 100.0),
        // 411 Wax-Up Difference: the largest difference.
        Length(411, 1462),
        // 478 Filter Cloud: grow radius, fewest points, sample radii, cylinder lengths,
        // search radius, iterations, deviation.
        Length(478, 1612), Count(478, 1613), Length(478, 1610), Length(478, 1620), Length(478, 1614),
        Length(478, 1615), Iterations(478, 1616), Length(478, 1617), Length(478, 1611),
        // 479 Filter Mesh: iterations, deviation, angle, smallest part.
        Iterations(479, 1614), Length(479, 1615), Range(479, 1616, 0.0, 180.0), Count(479, 1617),
        // 477 Merge Scans: merge radius, cylinder length.
        Length(477, 1608), Length(477, 1609),
        // 481 Add Scan Normals: the sample radius.
        Factor(481, 1443),
        // 401 Curvatures: the colour ranges of the plot, curvatures in 1/mm.
        Range(401, 1441, -1000.0, 1000.0), Range(401, 1442, -1000.0, 1000.0), Range(401, 1443, -1000.0, 1000.0),
        Range(401, 1444, -1000.0, 1000.0),
        // 367 the colour plot's resolution 1 to 10 (the dialogs' own message), 352 the same;
        // 353 Display Confidence Values: the point size 1 to 10 (its own message, as the
        // colour plots') and the states shown.
        {367, 1140, 1.0, 10.0, true, 0, kOneToTen},
        {352, 1140, 1.0, 10.0, true, 0, kOneToTen},
        {353, 1140, 1.0, 10.0, true, 0, kOneToTen}, Whole(353, 1374, -2147483648.0, 2147483647.0),
        Whole(353, 1375, -2147483648.0, 2147483647.0),
        // 429 Move PL, 484 Gingiva Pressure: the offset and the pressure, -0.5 to 0.5 mm.
        {429, 1017, -0.5, 0.5, false, kNumberBetween}, {484, 1017, -0.5, 0.5, false, kNumberBetween},
        // 422 Rotation: the angle 0 to 360 degrees (its own message) and the custom centre;
        // 421 Scale: the factors from 0 (0 flattens onto the pivot plane) up to 100 (a jaw
        // scaled further leaves the coordinates' range) and the custom centre; 417 Translate
        // Objects: the offset.
        {422, 1510, 0.0, 360.0, false, 0, "Please enter a value between 0 and 360!"},
        Coordinate(422, 1511), Coordinate(422, 1512), Coordinate(422, 1513),
        Range(421, 1499, 0.0, 100.0), Range(421, 1500, 0.0, 100.0), Range(421, 1501, 0.0, 100.0),
        Coordinate(421, 1498), Coordinate(421, 1489), Coordinate(421, 1490),
        Coordinate(417, 1484), Coordinate(417, 1485), Coordinate(417, 1486),
        // 438 Compare With Nominal: the colour segments, an odd count 5 to 29 (the tool refuses
        // an even one); 222 the same comparison of a point list: the colour plot's resolution
        // as the other colour plots', the tolerance 0 up to the largest distance checked.
        {438, 1320, 5.0, 29.0, true, 0, "Please enter an odd number between 5 and 29"},
        {222, 1140, 1.0, 10.0, true, 0, kOneToTen}, Range(222, 1317, 0.0, 100.0),
        // The comparisons' display range (438 1563, 222 1314) runs from 0 to the largest
        // distance checked (at most 100 mm), their tolerance or colour range (438 1564, 222
        // 1139) from 0 to the display range: the tools narrow these ranges as they go.
        Range(438, 1563, 0.0, 100.0), Range(438, 1564, 0.0, 100.0), Range(222, 1314, 0.0, 100.0),
        Range(222, 1139, 0.0, 100.0),
        // 444 Create IO Curve: the line length from 0 (no legs) and the circle radius above 0,
        // up to a metre (a curve that would still get too many points is refused by the tool),
        // the half line angle 0 to 180 degrees (90 and more: no arc, the legs only).
        Range(444, 1597, 0.0, 1000.0), Range(444, 1598, 0.0, 180.0), Length(444, 1599, 1000.0),
        // 480 Scan Simulation: field, image resolution, frustum, hit angle, depth.
        Range(480, 1619, 0.1, 100.0), Range(480, 1482, 0.1, 100.0), Whole(480, 1483, 1.0, 4096.0),
        Whole(480, 1484, 1.0, 4096.0), Range(480, 1485, 0.0, 89.0), Range(480, 1383, 0.0, 180.0),
        Range(480, 1487, 0.1, 200.0),
        // 482 IO Scan Simulation: field, ray and line spacing (a field of at most 5000 by 5000
        // rays), hit angle, noise.
        Range(482, 1619, 0.1, 50.0), Range(482, 1482, 0.1, 50.0), Range(482, 1621, 0.01, 10.0),
        Range(482, 1622, 0.01, 10.0), Range(482, 1383, 0.0, 180.0), Range(482, 1623, 0.0, 1.0),
        Range(482, 1624, 0.0, 1.0), Range(482, 1625, 0.0, 1.0),
        // 264 Inner Spacing, 546 the telescopic crown wizard: the spacings 0 to kSpacingMax,
        // thicknesses and reduction depths 0 to 5 mm, the band's angle -30 to 30 degrees; 596
        // Reduction: the depths of the complete reduction, and the partial one's, where a negative
        // depth (the opening -1) reduces the area as deep as the minimum wall lets.
        Range(264, 1676, 0.0, kSpacingMax), Range(264, 1675, 0.0, kSpacingMax), Range(264, 1674, 0.0, kSpacingMax),
        Range(264, 1677, 0.0, kSpacingMax),
        Range(546, 1676, 0.0, kSpacingMax), Range(546, 1675, 0.0, kSpacingMax), Range(546, 1674, 0.0, kSpacingMax),
        Range(546, 1677, 0.0, kSpacingMax),
        Range(546, 1682, 0.0, 5.0), Range(546, 1683, 0.0, 5.0), Range(546, 1702, 0.0, 5.0), Range(546, 1704, 0.0, 5.0),
        Range(546, 1715, -30.0, 30.0), Range(546, 1758, 0.0, 5.0), Range(546, 1762, 0.0, 5.0),
        Range(546, 1765, 0.0, 5.0), Range(546, 1767, 0.0, 5.0), Range(546, 1770, 0.0, 5.0), Range(546, 1773, 0.0, 5.0),
        Range(596, 1018, 0.0, 5.0), Range(596, 1019, 0.0, 5.0), Range(596, 1023, 0.0, 5.0), Range(596, 1024, 0.0, 5.0),
        Range(596, 1025, 0.0, 5.0), Range(596, 1017, -1.0, 5.0),
        // 221 one-value dialog: the value of each command that asks for one (a count that
        // starts from the selection's points from 0, which an empty selection shows).
        OneValue("Sample Polyline", 0.0, 1000000.0),
        OneValue("Sample Mesh", kTiny, kLengthMax),
        OneValue("Make Dense Pointcloud", 1.0, 2000000.0),
        OneValue("Grid Sampling", kTiny, kFactorMax),
        OneValue("Random Sampling", 0.0, kCountMax),
        OneValue("Curvature Sampling", 0.0, kCountMax),
        OneValue("Split Clouds", kTiny, kFactorMax),
        OneValue("Split Polylines", kTiny, kFactorMax),
        OneValue("Remeshing", 0.01, kLengthMax),
        OneValue("Refine Mesh", -1.0, kFactorMax), // 0 or below relaxes the edges only
        OneValue("Fill Holes Automated", kTiny, 10000.0),
        OneValue("Offset Polyline", -kLengthMax, kLengthMax),
        OneValue("Offset Polyline On Mesh", -kLengthMax, kLengthMax),
        OneValue("Correct Fold-Overs", 0.0, 180.0),
        OneValue("Remove Small Parts", 1.0, kCountMax),
        OneValue("Segmentation Using Patches", kTiny, kFactorMax),
        OneValue("Project Points Onto Mesh", kTiny, kLengthMax),
        OneValue("Reduce Mesh", kTiny, kLengthMax),
        OneValue("Merge Scans", kTiny, kLengthMax),
        OneValue("Sample Cloud", kTiny, kFactorMax),
        OneValue("Filter Border Of Cloud", 0.0, 10000.0),
        OneValue("Build Shapes", 0.0, kLengthMax),
        OneValue("Uncover PL", -kLengthMax, kLengthMax),
        OneValue("Re-Fill Connector", kTiny, 10000.0),
        OneValue("Mesh Slices (Vusk)", 4.0, 3600.0),
        OneValue("Interpolate Cloud", kTiny, 5.0),
        // Meshing's search radius: below one average point distance a point finds no
        // neighbours, far above twenty the tangent plane no longer fits the surface.
        OneValue("Meshing", 1.0, kFactorMax),
    };
    return fields;
}

const std::vector<CQNLOtherEdit>& QnlFrameworkOtherEdits()
{
    static const std::vector<CQNLOtherEdit> edits = {
        {365, 1017, "Rename Object: the description, a text", true},
        {365, 1018, "Rename Object: the attribute, a text", true},
        {131, 1637, "Options: the order folder, a path", true},
        {131, 1638, "Options: the new order folder, a path", true},
        {380, 1427, "Build 3D Mesh: the output file, a path", true},
        {396, 1436, "Options: the data directory, a path", true},
        {492, 1017, "Create Order: the job id, a text", true},
        {492, 1018, "Create Order: the patient, a text", true},
        {492, 1019, "Create Order: the technician, a text", true},
        {492, 1020, "Create Order: the date, a text", true},
        {492, 1021, "Create Order: the dentist, a text", true},
        {493, 1637, "Open Order: the job id searched for, a text", true},
        {493, 1274, "Open Order: the patient searched for, a text", true},
        {493, 1023, "Open Order: the dentist searched for, a text", true},
        {493, 1022, "Open Order: the technician searched for, a text", true},
        {493, 1021, "Open Order: the date searched for, a text", true},
        {493, 1024, "Open Order: the comment, a text", true},
        {359, 1288, "Options: the reference file, a path", true},
        {338, 1087, "Slice Objects: the slice distance, above 0 and giving at most 10000 slices of the objects"},
        {351, 1357, "Smooth Polyline: the limit, empty (off) or a distance the dialog reads as it changes"},
        {336, 1329, "Fit Cylinder: the fixed radius, empty while not fixed; OK needs a value when fixed"},
        {328, 1017, "Set Pixelsize: the size, within its slider's range"},
        {339, 1017, "Slicing: the position, 1 to the number of slices"},
        {349, 1017, "PL-Debug: the slice, 1 to the number of slices"},
        {435, 1556, "Prepline: the position, within its slider's range"},
        {347, 1268, "3-D modelling: the radius, within its track bar's range"},
        {347, 1270, "3-D modelling: the material, within its track bar's range"},
        {347, 1272, "3-D modelling: the transition, within its track bar's range"},
        {348, 1268, "2-D modelling: the first radius, within its track bar's range"},
        {348, 1292, "2-D modelling: the second radius, within its track bar's range"},
        {348, 1272, "2-D modelling: the transition, within its track bar's range"},
        {264, 1693, "Inner Spacing: the occlusal limit, -1.5 to 1.5 mm, checked by the dialog"},
        {264, 1692, "Inner Spacing: the lateral limit, 0 to the crown's maximum"},
        {546, 1693, "Inner Surface: the occlusal limit, -1.5 to 1.5 mm, checked by the dialog"},
        {546, 1692, "Inner Surface: the lateral limit, 0 to the crown's maximum"},
        {546, 1684, "Minimum Wallthickness: the area's height, 0 to twice the crown's half height"},
        {546, 1708, "Offset Crown: the area's height, 0 to twice the crown's half height"},
        {546, 1718, "Lingual Band: the height, 0 to twice the crown's half height"},
        {546, 1712, "Lingual Band: the width, 0 to three times the band's width"},
    };
    return edits;
}
