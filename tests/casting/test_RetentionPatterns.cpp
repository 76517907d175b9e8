// Hole and bead patterns and stops of the retention area.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "casting/construction/CCastRetentionArea.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CastingMeshes.h"

namespace {

// Checks CCastRetentionArea on small synthetic meshes whose results can be worked out by hand:
// boxes, flat or tilted sheets and 50-sided stops. The pattern tests follow the path from rows of
// rays, through the hits on a sheet, to hole or bead meshes; where a whole pattern is laid,
// AlignMeanNormalToZ runs first on the same area object. The stop tests start from bare point
// loops and follow them through remeshing, shrinking, fitting and joining. Results are judged by
// point counts and layout, bounding boxes, enclosed volumes and CheckCastingMesh, so the fixed
// point order of discs and stops matters throughout.
constexpr float kU[2] = {1, 0};
constexpr float kV[2] = {0, 1};

// One downward ray from (x, 0, 10).
void AddRay(CObjPtCloud& cloud, float x = 0.0f)
{
    CQNLPt ray;
    ray.x = x;
    ray.z = 10;
    // The direction travels in the normal: nz = -1 makes the ray point down, from z = 10 onto
    // sheets lying lower.
    ray.nz = -1;
    cloud.AddPoint(ray);
}

// A stop as the dialog builds it: top loop (centre + rim of 50) at z = top, bottom loop 2.5 mm
// lower, rim of the radius about (cx, cy).
void MakeStop(CObjTriMesh& stop, float cx, float cy, float top, float radius, float depth = 2.5f)
{
    // Clearing first lets a test refill the same mesh. Only points are added here, no triangles.
    stop.Clear();
    for (float z : {top, top - depth}) {
        CQNLPt c;
        c.x = cx;
        c.y = cy;
        c.z = z;
        // The order gives fixed indices: 0 is the top centre, 1 to 50 the top rim, 51 the bottom
        // centre and 52 to 101 the bottom rim. FitStopReachesIntoTheGridAndTheModel reads points 0
        // and 51 by this layout.
        stop.AddPoint(c);
        for (int i = 0; i < 50; ++i) {
            const float phi = 2.0f * std::numbers::pi_v<float> * i / 50;
            CQNLPt p = c;
            p.x += radius * std::cos(phi);
            p.y += radius * std::sin(phi);
            stop.AddPoint(p);
        }
    }
}

// The centres (point 0) of the open discs of a hole mesh.
std::vector<CQNLPt> DiscCentres(const CObjTriMesh& holes)
{
    std::vector<CQNLPt> centres;
    // An open disc is one centre and 50 rim points, hence the step of 51. This holds for open
    // circular holes only; a closed body has 102 points and would be counted twice.
    for (int i = 0; i < holes.GetNumPoints(); i += 51)
        centres.push_back(holes.m_Points[i]);
    return centres;
}

} // namespace

// Works on the rays alone, with no sheet. With the start at (0.3, 0.2) and spacing 2, even rows
// have x = 0.3 + 2n and odd rows x = 1.3 + 2n. In row 0 the end points are -9.7 and 10.3, in row 1
// they are -10.7 and 9.3, so one point lies beyond each side of the box.
TEST(RetentionPatterns, RowsAreStaggeredAndEndOnePointBeyondTheBox)
{
    CCastRetentionArea area;
    CObjPtCloud cloud;
    const float P[2] = {0.3f, 0.2f};
    const float s = 2.0f;
    area.AddPatternRows(P, kU, kV, s, -9, 9, -9, 9, 4.0f, &cloud);
    std::map<int, std::vector<float>> rows;
    for (const CQNLPt& p : cloud.m_Points) {
        EXPECT_FLOAT_EQ(p.z, 14.0f);
        EXPECT_FLOAT_EQ(p.nz, -1.0f);
        // Rounding recovers the whole row number from float coordinates, for example (8.2 - 0.2) /
        // 2 = 4.
        rows[static_cast<int>(std::lround((p.y - P[1]) / s))].push_back(p.x);
    }
    for (auto& [k, xs] : rows) {
        const float shift = (std::abs(k) % 2 == 1) ? 0.5f * s : 0.0f;
        for (float x : xs) {
            // Adding 100 spacings keeps the fmod argument positive for points left of the start. A
            // point on the raster may then give a phase just above 0 or just below s, so both ends
            // are accepted.
            const float phase = std::fmod(x - P[0] - shift + 100 * s, s);
            EXPECT_TRUE(phase < 1e-3f || phase > s - 1e-3f) << "row " << k << " x " << x;
        }
        if (std::abs(P[1] + k * s) > 9)
            continue; // a row starting outside the box ends after one step each way
        int below = 0, above = 0;
        for (float x : xs) {
            below += x < -9;
            above += x > 9;
        }
        EXPECT_EQ(below, 1) << "row " << k;
        EXPECT_EQ(above, 1) << "row " << k;
    }
    // Rows run both ways until one starts outside the box: y from -9 - s up to 9 + s.
    EXPECT_EQ(rows.begin()->first, -5);
    // Row 4 lies at y = 8.2, inside the box, and row 5 at 10.2 is the first one outside; downwards
    // row -5 lies at -9.8.
    EXPECT_EQ(rows.rbegin()->first, 5);
}

TEST(RetentionPatterns, CircularHoleBodiesOpenAndClosed)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f, 0.0f, -5, -5);
    CObjPtCloud centres;
    AddRay(centres);
    // The sheet covers -5 to 5 in x and y, so this second ray must add neither points nor an
    // error; the counts below are those of a single hole.
    AddRay(centres, 30.0f); // misses the sheet: no hole
    CCastRetentionArea area;
    CObjTriMesh open, closed;
    ASSERT_EQ(area.PlaceHoles(&sheet, &centres, kU, kV, 1.0f, 0, 0, &open), 0);
    EXPECT_EQ(open.GetNumPoints(), 51);
    EXPECT_EQ(open.GetNumTriangles(), 50);
    for (const CQNLPt& p : open.m_Points)
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    ASSERT_EQ(area.PlaceHoles(&sheet, &centres, kU, kV, 1.0f, 0, 1, &closed), 0);
    EXPECT_EQ(closed.GetNumPoints(), 102);
    EXPECT_TRUE(CheckCastingMesh(&closed).Passes());
    // Height 10 times the area of a regular 50-gon of radius 0.5, that is 50 triangles of 0.5 *
    // 0.25 * sin(2 pi / 50). This gives about 7.833; a true cylinder would give 7.854 and miss the
    // tolerance.
    EXPECT_NEAR(EnclosedVolume(closed), 10.0 * 50 * 0.5 * 0.25 * std::sin(2 * std::numbers::pi / 50), 1e-3);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    closed.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_NEAR(zmin, -5.0f, 1e-4f);
    EXPECT_NEAR(zmax, 5.0f, 1e-4f);

    CObjTriMesh none;
    // Shape 2 is neither circular (0) nor rectangular (1): the call still returns 0 but places
    // nothing.
    EXPECT_EQ(area.PlaceHoles(&sheet, &centres, kU, kV, 1.0f, 2, 1, &none), 0);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(RetentionPatterns, RectangularHolesTurnWithThePattern)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f, 0.0f, -5, -5);
    CObjPtCloud centres;
    AddRay(centres);
    // The pattern is turned by 0.5 rad; u and v stay perpendicular unit vectors, so the side
    // length is unchanged.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    const float u[2] = {c, s}, v[2] = {-s, c};
    CCastRetentionArea area;
    CObjTriMesh square;
    ASSERT_EQ(area.PlaceHoles(&sheet, &centres, u, v, 2.0f, 1, 1, &square), 0);
    ASSERT_EQ(square.GetNumPoints(), 8);
    EXPECT_TRUE(CheckCastingMesh(&square).Passes());
    // Edge 0-1 of the top square runs along -u with the full side 2.
    const CQNLPt& a = square.m_Points[0];
    const CQNLPt& b = square.m_Points[1];
    // Point 0 lies one full side along +u from point 1: 2 cos 0.5 is about 1.755 in x and 2 sin
    // 0.5 about 0.959 in y.
    EXPECT_NEAR(a.x - b.x, 2 * c, 1e-4f);
    EXPECT_NEAR(a.y - b.y, 2 * s, 1e-4f);
}

TEST(RetentionPatterns, HeavyDefaultsKeepHolesOffTheBorder)
{
    CObjTriMesh sheet, aligned;
    MakeSheet(sheet, 40, 40, 0.5f, 0.0f, -10, -10);
    const float start[2] = {0, 0};
    // The same sheet and pattern run with both settings, so the flag alone accounts for the
    // different distance to the border. Each pass has its own area object, so no state carries
    // over.
    for (int peek : {0, 1}) {
        CCastRetentionArea area;
        area.m_nPeekDefaults = peek;
        area.AlignMeanNormalToZ(&sheet, &aligned);
        CObjTriMesh holes;
        ASSERT_EQ(area.CreateHolePattern(&aligned, start, 0.0f, kU, kV, 2.0f, 2.5f, 0, 0, &holes), 0);
        float nearest = 1e9f;
        // The sheet spans -10 to 10, so 10 - |x| and 10 - |y| are a centre's distances to the
        // nearest sides.
        for (const CQNLPt& p : DiscCentres(holes))
            nearest = std::min({nearest, 10 - std::abs(p.x), 10 - std::abs(p.y)});
        // Needed for peek = 1: without holes, nearest would still be 1e9 and the distance check
        // would pass on an empty pattern.
        ASSERT_GT(holes.GetNumPoints(), 0);
        if (peek == 1)
            EXPECT_GE(nearest, 2.0f - 1e-3f);
        else
            EXPECT_LT(nearest, 2.0f);
    }
}

TEST(RetentionPatterns, TiltedPatchGetsHolesBackOnItsSurface)
{
    // A sheet tilted 40 degrees about x: the pattern is laid in the aligned frame and its holes
    // and centres come back onto the tilted plane.
    CObjTriMesh sheet, aligned;
    MakeSheet(sheet, 20, 20, 0.5f, 0.0f, -5, -5);
    const float a = 40.0f * std::numbers::pi_v<float> / 180.0f;
    // Turning (y, 0) by the angle gives (y cos a, y sin a); the extra 3 in z shows that the shift
    // is undone as well as the rotation.
    for (CQNLPt& p : sheet.m_Points) {
        const float y = p.y;
        p.y = y * std::cos(a);
        p.z = y * std::sin(a) + 3.0f;
    }
    // The points were moved by hand, so the box and the normals must be brought up to date before
    // the alignment uses the sheet.
    sheet.CalcBoundingBox();
    sheet.CalcNormals();
    CCastRetentionArea area;
    area.AlignMeanNormalToZ(&sheet, &aligned);
    float zmin, zmax, x0, x1, y0, y1;
    aligned.GetBoundingBox(x0, x1, y0, y1, zmin, zmax);
    for (const CQNLPt& p : aligned.m_Points)
        EXPECT_NEAR(p.z, aligned.m_Points[0].z, 1e-4f);
    // The start is taken from the aligned sheet's box, because the pattern is laid in that frame
    // and not in the tilted one.
    const float start[2] = {0.5f * (x0 + x1), 0.5f * (y0 + y1)};
    CObjTriMesh holes;
    ASSERT_EQ(area.CreateHolePattern(&aligned, start, 0.8f, kU, kV, 1.0f, 2.0f, 0, 0, &holes), 0);
    const auto centres = DiscCentres(holes);
    ASSERT_GT(centres.size(), 10u);
    // The normal (0, 0, 1) of the flat sheet after the same 40 degree turn, about (0, -0.643,
    // 0.766).
    const float n[3] = {0, -std::sin(a), std::cos(a)};
    for (const CQNLPt& p : centres) {
        // Lifted 0.8 mm off the plane through (0, 0, 3) with normal n.
        EXPECT_NEAR(p.y * n[1] + (p.z - 3.0f) * n[2], 0.8f, 1e-3f);
        EXPECT_LE(std::abs(p.x), 5.0f);
    }
    // The centres include rays from the points beyond the box, which miss the sheet and leave no
    // disc, so there must be more rays than holes.
    ASSERT_GT(area.m_HoleCentres.GetNumPoints(), static_cast<int>(centres.size()));
    const CQNLPt& ray = area.m_HoleCentres.m_Points[0];
    // Rays run against the surface normal, so both components are those of n with the sign
    // changed.
    EXPECT_NEAR(ray.ny, -n[1], 1e-4f);
    EXPECT_NEAR(ray.nz, -n[2], 1e-4f);
}

TEST(RetentionPatterns, WalksThatCannotEndAreRefused)
{
    CObjTriMesh sheet, aligned, out;
    MakeSheet(sheet, 4, 4);
    CCastRetentionArea area;
    area.AlignMeanNormalToZ(&sheet, &aligned);
    const float start[2] = {2, 2};
    const float zero[2] = {0, 0};
    struct Case {
        float spacing;
        const float* u;
    } cases[] = {{0.0f, kU}, {-1.0f, kU}, {NAN, kU}, {1.0f, zero}};
    // With spacing 0 or a zero direction a step moves nowhere, and with NaN every ordering
    // comparison is false, so a walk could not count on ever leaving the box. Both patterns must
    // return -1 and leave the output empty.
    for (const Case& c : cases) {
        EXPECT_EQ(area.CreateHolePattern(&aligned, start, 0.8f, c.u, kV, 1.0f, c.spacing, 0, 0, &out), -1);
        EXPECT_EQ(area.CreateBeadPattern(&aligned, start, c.u, kV, 1.0f, c.spacing, &out), -1);
    }
    EXPECT_EQ(out.GetNumPoints(), 0);
}

TEST(RetentionPatterns, BeadsSitHalfARadiusAboveTheSurface)
{
    CObjTriMesh sheet, aligned, beads;
    MakeSheet(sheet, 10, 10, 1.0f, 2.0f, -5, -5);
    CCastRetentionArea area;
    // The template must be filled before CreateBeadPattern; it is a sphere of radius 1, which is
    // scaled to each bead.
    MakeIcosphere(area.m_BeadTemplate, 2, 1.0f);
    area.AlignMeanNormalToZ(&sheet, &aligned);
    const float start[2] = {0, 0};
    ASSERT_EQ(area.CreateBeadPattern(&aligned, start, kU, kV, 0.8f, 2.0f, &beads), 0);
    const int perBead = area.m_BeadTemplate.GetNumPoints();
    ASSERT_EQ(beads.GetNumPoints() % perBead, 0);
    // 6 rows of 6 (the shifted rows) or 5 beads inside [-5, 5].
    EXPECT_GE(beads.GetNumPoints() / perBead, 25);
    float x0, x1, y0, y1, z0, z1;
    beads.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    // Diameter 0.8 means radius 0.4, and the centre sits 0.2 above the sheet at z = 2. Beads
    // therefore reach from 2.2 - 0.4 = 1.8 to 2.2 + 0.4 = 2.6.
    EXPECT_NEAR(z0, 2.0f - 0.2f, 1e-3f);
    EXPECT_NEAR(z1, 2.0f + 0.6f, 1e-3f);
    EXPECT_LE(x1, 5.0f + 0.4f + 1e-3f);
}

TEST(RetentionStops, RemeshStopBuildsAClosedPrismOfRimSpacedLayers)
{
    // Rim spacing 0.25 mm (a hair less, so that rounding does not drop the last layer) and
    // centres 3 mm apart: 14 layers down to 13 spacings.
    const float r = 0.2499f / (2.0f * std::sin(std::numbers::pi_v<float> / 50));
    CObjTriMesh stop;
    MakeStop(stop, 1, 2, 0.0f, r, 3.0f);
    CCastRetentionArea area;
    ASSERT_EQ(area.RemeshStop(&stop), 0);
    EXPECT_TRUE(CheckCastingMesh(&stop).Passes());
    std::set<long> levels;
    for (const CQNLPt& p : stop.m_Points) {
        const float rho = std::hypot(p.x - 1, p.y - 2);
        // Takes only points on the rim, so inner points of the end faces do not count. Thousandths
        // of a millimetre as whole numbers merge float noise within a layer.
        if (std::abs(rho - r) < 1e-3f)
            levels.insert(std::lround(p.z * 1000));
    }
    EXPECT_EQ(levels.size(), 14u);
    // 13 spacings of 0.2499 reach 3.2487 down, a little below the 3 mm of the input loops.
    EXPECT_EQ(*levels.begin(), -3249);
    EXPECT_EQ(*levels.rbegin(), 0);

    CObjTriMesh thin;
    MakeStop(stop, 0, 0, 0.0f, 1.0f);
    ASSERT_EQ(area.ShrinkStop(&stop, &thin), 0);
    float x0, x1, y0, y1, z0, z1;
    thin.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    // The first rim point lies exactly in the +x direction, so the box's largest x is the radius
    // itself.
    EXPECT_NEAR(x1, 1.0f - CCastRetentionArea::kStopShrink, 1e-4f);

    CObjTriMesh degenerate;
    // Radius 0 puts all rim points on the centre, so there is no rim spacing to derive layers
    // from.
    MakeStop(degenerate, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(area.RemeshStop(&degenerate), -1);
    degenerate.Clear();
    EXPECT_EQ(area.RemeshStop(&degenerate), -1);
}

TEST(RetentionStops, FitStopReachesIntoTheGridAndTheModel)
{
    CObjTriMesh offsetBody, far, stop;
    MakeBox(offsetBody, -5, -5, -0.1f, 5, 5, 0.5f);
    MakeBox(far, 20, 20, -0.1f, 30, 30, 0.5f);
    MakeStop(stop, 0, 0, 0.0f, 1.0f);
    CCastRetentionArea area;
    struct Case {
        CObjTriMesh* body;
        float top;
    } cases[] = {{&offsetBody, 0.5f + 0.25f}, {&far, 0.25f}};
    for (const Case& c : cases) {
        CObjTriMesh fitted, prism;
        area.FitStop(&stop, c.body, 0.5f, 0.5f, &fitted, &prism);
        // Over the body the top rises to its upper face at 0.5 plus 0.25. The far body is not met,
        // so the stop's own top at 0 plus 0.25 remains.
        EXPECT_NEAR(fitted.m_Points[0].z, c.top, 1e-4f);
        EXPECT_NEAR(fitted.m_Points[51].z, -2.5f - 3.5f, 1e-4f);
        EXPECT_TRUE(CheckCastingMesh(&prism).Passes());
    }
}

TEST(RetentionStops, AddStopsJoinsGridAndHollowsTheOffsetBody)
{
    CObjTriMesh model, offsetBody, element, stop;
    MakeBox(model, -10, -10, -10, 10, 10, 0);
    MakeBox(offsetBody, -5, -5, -0.1f, 5, 5, 0.5f);
    MakeBox(element, -5, -5, 0.5f, 5, 5, 1.0f);
    MakeStop(stop, 0.3f, 0.2f, 0.0f, 1.0f);
    // AddStops changes both meshes in place, so their volumes are taken beforehand.
    const double elementBefore = EnclosedVolume(element);
    const double offsetBefore = EnclosedVolume(offsetBody);
    CCastRetentionArea area;
    ASSERT_EQ(area.AddStops(&model, &element, &offsetBody, 0.5f, 0.5f, {&stop}), 0);
    EXPECT_TRUE(CheckCastingMesh(&element).Passes());
    EXPECT_TRUE(CheckCastingMesh(&offsetBody).Passes());
    const double disc = 50 * 0.5 * std::sin(2 * std::numbers::pi / 50);
    // The column fills the gap between model and grid (0 to 0.5); the offset body loses a
    // column 0.03 mm thinner over its whole height. The union may jitter the column by up to
    // 0.01 mm.
    EXPECT_NEAR(EnclosedVolume(element) - elementBefore, disc * 0.5, 0.04);
    // The body spans -0.1 to 0.5, hence the height 0.6; with a disc of about 3.133 the loss is
    // about 1.77, against a gain of about 1.57 for the element.
    EXPECT_NEAR(offsetBefore - EnclosedVolume(offsetBody), disc * 0.97 * 0.97 * 0.6, 0.02);
}
