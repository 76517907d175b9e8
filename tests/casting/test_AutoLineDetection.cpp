// Colour markings: the colour distance, the colour at a pick, the colour cloud and its masking,
// the tracing of painted markings on a real scan, the control-point numbers and the fitting of a
// curve onto a two-layer offset surface.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const unsigned char kBlack[3] = {0, 0, 0};

TEST(MarkingColours, DistanceTable)
{
    struct Case {
        unsigned char target[3];
        int colour;
        float expected;
    } const cases[] = {
        {{0, 0, 0}, 0xFFFFFF, 764.8f},   {{255, 0, 0}, 0x000000, 402.9f}, {{0, 255, 0}, 0x000000, 510.0f},
        {{0, 0, 255}, 0x000000, 441.4f}, {{254, 249, 227}, 0xFFFFFF, 41.4f}, {{10, 20, 30}, 0x0A141E, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CCastAutoLineDetection::ColourDistance(c.target, c.colour), c.expected, 0.05f)
            << int(c.target[0]) << "," << int(c.target[1]) << "," << int(c.target[2]);
    // The finish-line default lies beyond its tolerance of 25 from plain white.
    const CCastMarkingKind finishLine = CCastAutoConstructSettings().finishLine;
    EXPECT_GT(CCastAutoLineDetection::ColourDistance(finishLine.Triple().data(), 0xFFFFFF), 25.0f);
}

// One triangle with red, green and blue corners.
void MakeRgbTriangle(CObjTriMesh& mesh)
{
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 4, 0, 0);
    AddTestPoint(mesh, 0, 4, 0);
    mesh.m_Points[0].colour = 0xFF0000;
    mesh.m_Points[1].colour = 0x00FF00;
    mesh.m_Points[2].colour = 0x0000FF;
    AddTestTriangle(mesh, 0, 1, 2);
}

TEST(MarkingColours, ColourAtAPickBlendsTheNearestPointOfTheTriangle)
{
    CObjTriMesh mesh;
    MakeRgbTriangle(mesh);
    CCastAutoLineDetection detection;
    struct Case {
        float point[3];
        unsigned char rgb[3];
    } const cases[] = {
        {{0, 0, 0}, {255, 0, 0}},     // on a corner
        {{4, 0, 2}, {0, 255, 0}},     // above a corner
        {{2, -3, 0}, {128, 128, 0}},  // off the triangle beside the middle of an edge (halves round up)
        {{-5, -5, 0}, {255, 0, 0}},   // beyond a corner
        {{1, 1, 0}, {128, 64, 64}},   // inside: weights 0.5, 0.25, 0.25
    };
    for (const Case& c : cases) {
        unsigned char rgb[3];
        detection.GetColorAtPoint(&mesh, 0, c.point, rgb);
        EXPECT_EQ(rgb[0], c.rgb[0]) << c.point[0] << " " << c.point[1];
        EXPECT_EQ(rgb[1], c.rgb[1]) << c.point[0] << " " << c.point[1];
        EXPECT_EQ(rgb[2], c.rgb[2]) << c.point[0] << " " << c.point[1];
    }
}

TEST(MarkingColours, ColourCloudMirrorsTheVerticesAndTheirTriangles)
{
    CObjTriMesh mesh;
    MakeSheet(mesh, 3, 3);
    AddTestPoint(mesh, 10, 10, 0); // used by no triangle
    CCastAutoLineDetection detection;
    CObjPtCloud cloud;
    EXPECT_EQ(detection.PrepareColorCloud(&mesh, &cloud), 0);
    ASSERT_EQ(cloud.GetNumPoints(), mesh.GetNumPoints());
    ASSERT_NE(cloud.GetGrid(), nullptr);
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        const CQNLPt& p = cloud.m_Points[static_cast<size_t>(i)];
        EXPECT_EQ(p.state, -1);
        EXPECT_EQ(p.x, mesh.m_Points[static_cast<size_t>(i)].x);
        EXPECT_EQ(p.ny, 0.0f);
        if (i == cloud.GetNumPoints() - 1) {
            EXPECT_EQ(p.nx, -1.0f);
            continue;
        }
        const int triangle = static_cast<int>(p.nx);
        ASSERT_GE(triangle, 0);
        const CQNLMeshTri& t = mesh.m_Triangles[static_cast<size_t>(triangle)];
        EXPECT_TRUE(t.v[0] == i || t.v[1] == i || t.v[2] == i) << "vertex " << i;
    }
}

TEST(MarkingColours, MaskingKeepsOrExcludesThePointsNearASurface)
{
    CObjTriMesh mesh, near, far;
    MakeSheet(mesh, 10, 2);
    MakeSheet(near, 4, 2, 1.0f, 0.2f); // over x 0..4 at 0.2 mm
    MakeSheet(far, 10, 2, 1.0f, 1.0f);
    CCastAutoLineDetection detection;
    CObjPtCloud cloud;
    detection.PrepareColorCloud(&mesh, &cloud);
    cloud.m_Points[0].state = 3; // a curve mark is overwritten too
    EXPECT_EQ(detection.MaskBySurface(&cloud, &far, 1), 0);
    for (const CQNLPt& p : cloud.m_Points)
        EXPECT_EQ(p.state, -2);
    detection.MaskBySurface(&cloud, &near, 1);
    for (const CQNLPt& p : cloud.m_Points)
        EXPECT_EQ(p.state, p.x <= 4.0f ? -1 : -2) << p.x;
    detection.MaskBySurface(&cloud, &near, 0);
    for (const CQNLPt& p : cloud.m_Points)
        EXPECT_EQ(p.state, p.x <= 4.0f ? -2 : -1) << p.x;
}

CObjPtCloud StraightLine(float length, float step)
{
    CObjPtCloud line;
    for (int k = 0; k * step <= length + 1e-4f; ++k) {
        CQNLPt p;
        p.x = k * step;
        line.AddPoint(p);
    }
    return line;
}

TEST(MarkingCurves, ControlPointsAreNumberedAboutEveryFiveMillimetres)
{
    CObjPtCloud line = StraightLine(12.0f, 0.5f);
    CCastAutoLineDetection::NumberControlPoints(&line, 1);
    std::vector<std::pair<int, int>> numbered;
    for (size_t i = 0; i < line.m_Points.size(); ++i)
        if (line.m_Points[i].state >= 0)
            numbered.emplace_back(static_cast<int>(i), line.m_Points[i].state);
    // n = 2, spacing 4 mm: the first points past 0, 4 and 8 mm, then the last point gets 3.
    EXPECT_EQ(numbered, (std::vector<std::pair<int, int>>{{1, 0}, {9, 1}, {17, 2}, {24, 3}}));
    CCastAutoLineDetection::NumberControlPoints(&line, 0);
    EXPECT_EQ(line.m_Points.back().state, -1) << "a closed outline gets nothing for its last point";
    EXPECT_EQ(line.m_Points.front().state, -1);
}

TEST(MarkingCurves, CandidatesTakeTheStraightestAndTheFarthestEnd)
{
    CObjPtCloud cloud;
    const float places[][3] = {{3, 0, 0}, {0, 3, 0}, {-3, 0, 0}, {4.5f, 0.5f, 0}, {0.1f, 0.1f, 0}};
    for (const auto& q : places) {
        CQNLPt p;
        p.x = q[0];
        p.y = q[1];
        p.colour = 0;
        p.state = -1;
        cloud.AddPoint(p);
    }
    std::vector<CQNLPt*> candidates;
    for (CQNLPt& p : cloud.m_Points)
        candidates.push_back(&p);
    const float origin[3] = {0, 0, 0}, alongX[3] = {1, 0, 0};
    using D = CCastAutoLineDetection;
    // Without a direction the first of equal colours wins; with one the straightest.
    EXPECT_EQ(D::SelectNextCandidate(candidates, origin, kBlack, 10, nullptr, 3.0f), &cloud.m_Points[0]);
    const float alongY[3] = {0, 1, 0};
    EXPECT_EQ(D::SelectNextCandidate(candidates, origin, kBlack, 10, alongY, 2.1f), &cloud.m_Points[1]);
    cloud.m_Points[1].state = 0; // taken by a curve
    EXPECT_NE(D::SelectNextCandidate(candidates, origin, kBlack, 10, alongY, 2.1f), &cloud.m_Points[1]);
    // A negative tolerance matches nothing.
    EXPECT_EQ(D::SelectNextCandidate(candidates, origin, kBlack, -1, nullptr, 3.0f), nullptr);
    // The end extension takes the farthest within 45 degrees, marked or not, but never excluded.
    EXPECT_EQ(D::SelectEndCandidate(candidates, origin, kBlack, 10, alongX), &cloud.m_Points[3]);
    cloud.m_Points[3].state = -2;
    EXPECT_EQ(D::SelectEndCandidate(candidates, origin, kBlack, 10, alongX), &cloud.m_Points[0]);
    // Too near (squared distance below 0.1) is no end.
    const float diagonal[3] = {0.7071f, 0.7071f, 0};
    EXPECT_EQ(D::SelectEndCandidate({&cloud.m_Points[4]}, origin, kBlack, 10, diagonal), nullptr);
}

// A 2 x 2 mm two-layer surface: an outer sheet at z = 1 (its triangles first, counted in the scan
// id) over an inner sheet at z = 0.
void MakeTwoLayers(CObjTriMesh& surface, int scanId)
{
    MakeSheet(surface, 20, 20, 1.0f, 1.0f);
    CObjTriMesh inner;
    MakeSheet(inner, 20, 20, 1.0f, 0.0f);
    const int outer = surface.GetNumTriangles();
    surface.Append(&inner);
    surface.m_nScanId = scanId == 0 ? outer : scanId;
    surface.CalcBoundingBox();
}

CObjPtCloud* CurveFrom(float x, float y, float z, float length, int points)
{
    auto* curve = new CObjPtCloud;
    for (int k = 0; k < points; ++k) {
        CQNLPt p;
        p.x = x + length * k / (points - 1);
        p.y = y;
        p.z = z;
        curve->AddPoint(p);
    }
    return curve;
}

TEST(MarkingCurves, FittingTakesTheCurveStartingNearestOnTheOuterLayer)
{
    CObjTriMesh surface;
    MakeTwoLayers(surface, 0);
    std::vector<std::unique_ptr<CObjPtCloud>> owned;
    owned.emplace_back(CurveFrom(-3, 5, 1.5f, 15, 30));  // starts off the surface, ends on it
    owned.emplace_back(CurveFrom(2, 5, 1.6f, 12, 60));   // 0.6 mm above
    owned.emplace_back(CurveFrom(2, 8, 1.3f, 12, 200));  // 0.3 mm above: the nearest
    owned.emplace_back(CurveFrom(2, 11, 1.3f, 12, 7));   // as near, but later
    std::vector<CObjPtCloud*> curves;
    for (auto& c : owned)
        curves.push_back(c.get());
    CCastAutoLineDetection detection;
    CObjPtCloud out;
    CObjTriMesh outer;
    ASSERT_EQ(detection.FitCurveToOffsetSurface(&surface, curves, &out, &outer), 0);
    EXPECT_EQ(outer.GetNumTriangles(), surface.m_nScanId);
    for (const CQNLPt& p : outer.m_Points)
        EXPECT_EQ(p.z, 1.0f);
    ASSERT_GT(out.GetNumPoints(), 100);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.y, 8.0f, 1e-3f);
        EXPECT_NEAR(p.z, 1.0f, 1e-3f) << "projected onto the outer layer";
        EXPECT_NEAR(p.nz, 1.0f, 1e-4f);
    }
    int highest = -1;
    for (const CQNLPt& p : out.m_Points)
        highest = std::max(highest, p.state);
    EXPECT_EQ(out.m_Points.back().state, highest);
    EXPECT_EQ(highest, 3) << "12 mm: numbers 0 to 2, the last point 3";
    // The same curve traced with 7 points gives the same line: only 20 resampled points count.
    owned[2]->m_Points = owned[3]->m_Points;
    for (CQNLPt& p : owned[2]->m_Points)
        p.y = 8;
    CObjPtCloud again;
    detection.FitCurveToOffsetSurface(&surface, curves, &again, &outer);
    ASSERT_EQ(again.GetNumPoints(), out.GetNumPoints());
    for (size_t i = 0; i < out.m_Points.size(); ++i)
        EXPECT_NEAR(again.m_Points[i].x, out.m_Points[i].x, 1e-3f);

    // No curve starts on the surface: outputs untouched.
    CObjPtCloud untouched;
    std::unique_ptr<CObjPtCloud> away(CurveFrom(2, 5, 4.0f, 12, 20));
    EXPECT_EQ(detection.FitCurveToOffsetSurface(&surface, {away.get()}, &untouched, &outer), -1);
    EXPECT_EQ(untouched.GetNumPoints(), 0);
    EXPECT_EQ(outer.GetNumTriangles(), surface.m_nScanId);
    EXPECT_EQ(detection.FitCurveToOffsetSurface(&surface, {}, &untouched, &outer), -1);

    // A surface without an outer layer: empty mesh, points where they were, normals up.
    CObjTriMesh noOuter;
    MakeTwoLayers(noOuter, -1);
    ASSERT_EQ(detection.FitCurveToOffsetSurface(&noOuter, curves, &out, &outer), 0);
    EXPECT_EQ(outer.GetNumTriangles(), 0);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.z, 1.3f, 1e-3f);
        EXPECT_EQ(p.nz, 1.0f);
    }
}

// ---- Debug markers of a trace -----------------------------------------------------------------

// Records what a trace shows in the view: how often the markers were cleared and every marker
// point with its size and colour.
class TraceMarkerRecorder : public CQNLViewMarkers {
public:
    void ClearMarkers() override
    {
        ++m_nClears;
        m_Points.clear();
    }
    void AddMarkerPointRGB(const float* point, float size, int r, int g, int b) override
    {
        m_Points.push_back({point[0], point[1], point[2], size, r, g, b});
    }
    struct Mark {
        float x, y, z, size;
        int r, g, b;
    };
    int m_nClears = 0;
    std::vector<Mark> m_Points;
};

TEST(MarkingCurves, DebugMarkersShowExactlyTheMatchingVerticesAndChangeNoCurve)
{
    // A 20 x 15 mm sheet (0.5 mm grid), grey, with a red stripe three vertex rows wide along x
    // at y 5; one stripe vertex is excluded by its state, and one grey vertex far from the
    // stripe is a shade off the red, so it matches too.
    CObjTriMesh sheet;
    MakeSheet(sheet, 40, 30, 0.5f);
    std::set<std::tuple<float, float>> matching;
    for (size_t i = 0; i < sheet.m_Points.size(); ++i) {
        CQNLPt& p = sheet.m_Points[i];
        p.colour = kStoneGrey;
        if (std::fabs(p.y - 5.0f) <= 0.51f)
            p.colour = 0xFF0000;
    }
    CQNLPt& excluded = sheet.m_Points[10 * 41 + 30];
    ASSERT_EQ(excluded.colour, 0xFF0000);
    excluded.state = -1;
    CQNLPt& shade = sheet.m_Points[28 * 41 + 36];
    shade.colour = 0xF00808;
    for (const CQNLPt& p : sheet.m_Points)
        if (p.colour != kStoneGrey && p.state >= 0)
            matching.emplace(p.x, p.y);
    ASSERT_EQ(matching.size(), 3u * 41 - 1 + 1);
    sheet.m_bVertexColors = true;
    const unsigned char red[3] = {255, 0, 0};
    const float pick[3] = {10.2f, 5.1f, 0.0f};
    const int triangle = 2 * (10 * 40 + 20);

    TraceMarkerRecorder recorder;
    SetQnlViewMarkers(&recorder);
    std::vector<CObjPtCloud> curves(3);
    const unsigned char flags[3] = {0, 1, 2};
    std::vector<int> clears, marks;
    for (int k = 0; k < 3; ++k) {
        CCastAutoLineDetection detection;
        EXPECT_EQ(detection.DetectMarkedCurve(&sheet, triangle, pick, red, 1, flags[k], &curves[k]), 0) << k;
        clears.push_back(recorder.m_nClears);
        marks.push_back(static_cast<int>(recorder.m_Points.size()));
        if (flags[k] == 1) {
            std::set<std::tuple<float, float>> marked;
            for (const TraceMarkerRecorder::Mark& m : recorder.m_Points) {
                EXPECT_EQ(m.size, 3.0f);
                EXPECT_EQ(std::tie(m.r, m.g, m.b), std::make_tuple(64, 64, 64));
                marked.emplace(m.x, m.y);
            }
            EXPECT_EQ(marked, matching);
            EXPECT_EQ(marks.back(), static_cast<int>(matching.size())) << "each vertex once";
        }
    }
    SetQnlViewMarkers(nullptr);
    EXPECT_EQ(clears, (std::vector<int>{0, 1, 1})) << "only flag 1 clears the markers";
    EXPECT_EQ(marks[0], 0);
    EXPECT_EQ(marks[2], marks[1]) << "flag 2 adds nothing";
    // The trace itself is the same whatever the flag, and without any view service.
    CObjPtCloud silent;
    EXPECT_EQ(CCastAutoLineDetection().DetectMarkedCurve(&sheet, triangle, pick, red, 1, 1, &silent), 0);
    ASSERT_GT(curves[0].GetNumPoints(), 10);
    EXPECT_GT(std::fabs(curves[0].m_Points.back().x - curves[0].m_Points.front().x), 15.0f) << "the stripe's length";
    for (const CObjPtCloud* other : {&curves[1], &curves[2], &silent}) {
        ASSERT_EQ(other->GetNumPoints(), curves[0].GetNumPoints());
        for (size_t i = 0; i < curves[0].m_Points.size(); ++i)
            ASSERT_EQ(std::tie(other->m_Points[i].x, other->m_Points[i].y, other->m_Points[i].z),
                      std::tie(curves[0].m_Points[i].x, curves[0].m_Points[i].y, curves[0].m_Points[i].z));
    }
}

// ---- Tracing painted markings on the real scan ----------------------------------------------

class PaintedScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        ASSERT_TRUE(LoadGreyScan("upper_gap_16k.ply", m_Scan));
    }
    // The painted vertex nearest to the curve point, as a pick: its triangle and position.
    void PickAt(const CQNLPt& at, int& triangle, float* point)
    {
        m_Scan.UpdateMeshGrid(3 * m_Scan.GetAverageEdgeLength());
        triangle = -1;
        float hit[3];
        const float down[3] = {0, 0, -1};
        const float from[3] = {at.x, at.y, at.z + 1};
        m_Scan.ProjectPoint(from, down, triangle, hit);
        std::copy(hit, hit + 3, point);
    }
    CObjTriMesh m_Scan;
};

TEST_F(PaintedScan, AClosedOutlineIsTracedAroundFromAPick)
{
    const auto [cx, cy] = BoxPlace(m_Scan, 0.5f, 0.45f); // the palate
    const CObjPtCloud circle = CircleOnScan(m_Scan, cx, cy, 5.0f);
    PaintMarking(m_Scan, circle, CCastAutoConstructSettings().retentionArea.colour, true);
    int triangle;
    float point[3];
    PickAt(circle.m_Points[10], triangle, point);
    unsigned char colour[3];
    CCastAutoLineDetection detection;
    detection.GetColorAtPoint(&m_Scan, triangle, point, colour);
    CObjPtCloud traced;
    ASSERT_EQ(detection.DetectMarkedCurve(&m_Scan, triangle, point, colour, 0, 0, &traced), 0);
    CQNLPtCloudFunc cloudFunc;
    const float length = cloudFunc.PolylineLength(&traced, 1);
    EXPECT_NEAR(length, cloudFunc.PolylineLength(const_cast<CObjPtCloud*>(&circle), 1), 3.0f);
    EXPECT_LT(FarthestFrom(traced, circle, true), 1.0f);
    // The same marking as an open line is traced too; a closed outline expected on a cut
    // marking is not.
    CObjPtCloud open;
    EXPECT_EQ(detection.DetectMarkedCurve(&m_Scan, triangle, point, colour, 1, 0, &open), 0);
    CObjPtCloud arc;
    arc.m_Points.assign(circle.m_Points.begin(), circle.m_Points.begin() + circle.GetNumPoints() / 2);
    for (CQNLPt& p : m_Scan.m_Points)
        p.colour = kStoneGrey;
    PaintMarking(m_Scan, arc, CCastAutoConstructSettings().retentionArea.colour, false);
    CObjPtCloud failed;
    EXPECT_EQ(detection.DetectMarkedCurve(&m_Scan, triangle, point, colour, 0, 0, &failed), -1);
    EXPECT_EQ(failed.GetNumPoints(), 0) << "a failed trace leaves the curve untouched";
}

TEST_F(PaintedScan, ExtractionFindsEveryMarkingOfAColourOnce)
{
    const CCastAutoConstructSettings settings;
    const auto [lx, ly] = BoxPlace(m_Scan, 0.38f, 0.45f);
    const auto [rx, ry] = BoxPlace(m_Scan, 0.62f, 0.45f);
    const CObjPtCloud left = CircleOnScan(m_Scan, lx, ly, 4.0f, true); // painted clockwise
    const CObjPtCloud right = CircleOnScan(m_Scan, rx, ry, 4.0f);
    const CObjPtCloud small = CircleOnScan(m_Scan, 0.5f * (lx + rx), ly + 8, 1.5f); // too short
    const CObjPtCloud line = LineOnScan(m_Scan, lx + 1, ly - 6, rx - 1, ry - 6); // another colour
    for (const CObjPtCloud* c : {&left, &right, &small})
        PaintMarking(m_Scan, *c, settings.retentionArea.colour, true);
    PaintMarking(m_Scan, line, settings.clasp.colour, false);

    CCastAutoLineDetection detection;
    CObjPtCloud cloud;
    detection.PrepareColorCloud(&m_Scan, &cloud);
    std::vector<CObjPtCloud*> found;
    detection.ExtractMarkedCurves(&m_Scan, &cloud, settings.retentionArea.colour, settings.retentionArea.tolerance,
                                  2.0f, 5.0f, 2.0943952f, 2.792527f, 0, 15, found, 0);
    std::vector<std::unique_ptr<CObjPtCloud>> owned(found.begin(), found.end());
    ASSERT_EQ(found.size(), 2u);
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* c : found) {
        EXPECT_TRUE(cloudFunc.HasPositiveAreaXY(c)) << "closed outlines run counter-clockwise seen from +z";
        const CObjPtCloud& painted = std::abs(c->m_Points[0].x - lx) < std::abs(c->m_Points[0].x - rx) ? left : right;
        EXPECT_LT(FarthestFrom(*c, painted, true), 1.0f);
        int numbers = 0;
        for (const CQNLPt& p : c->m_Points)
            numbers += p.state >= 0;
        EXPECT_EQ(numbers, static_cast<int>(cloudFunc.PolylineLength(c, 1) / 5) + 1);
    }
    // The clasp line is found by its own colour as an open line from end to end.
    std::vector<CObjPtCloud*> lines;
    detection.ExtractMarkedCurves(&m_Scan, &cloud, settings.clasp.colour, settings.clasp.tolerance, 2.0f, 5.0f,
                                  2.0943952f, 2.0943952f, 1, 8, lines, 0);
    std::vector<std::unique_ptr<CObjPtCloud>> ownedLines(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(cloudFunc.PolylineLength(lines[0], 0), cloudFunc.PolylineLength(const_cast<CObjPtCloud*>(&line), 0),
                2.5f);
    EXPECT_LT(FarthestFrom(*lines[0], line, false), 1.0f);
    // A switched-off kind (negative tolerance) finds nothing.
    std::vector<CObjPtCloud*> none;
    detection.ExtractMarkedCurves(&m_Scan, &cloud, settings.clasp.colour, -1, 2.0f, 5.0f, 2.0943952f, 2.0943952f, 1,
                                  8, none, 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(PaintedScan, AMaskedPointIsNeverTakenAgain)
{
    const CCastAutoConstructSettings settings;
    const auto [x, y] = BoxPlace(m_Scan, 0.5f, 0.45f);
    // Short dabs give failed seeds: each failure marks the seed's surroundings, never the
    // excluded points, and a hundred failures end the extraction.
    const CObjPtCloud dab = CircleOnScan(m_Scan, x, y, 0.8f);
    PaintMarking(m_Scan, dab, settings.clasp.colour, true, 1.5f);
    CCastAutoLineDetection detection;
    CObjPtCloud cloud;
    detection.PrepareColorCloud(&m_Scan, &cloud);
    int excluded = 0;
    for (CQNLPt& p : cloud.m_Points)
        if (p.x > x) {
            p.state = -2;
            ++excluded;
        }
    std::vector<CObjPtCloud*> found;
    detection.ExtractMarkedCurves(&m_Scan, &cloud, settings.clasp.colour, settings.clasp.tolerance, 2.0f, 5.0f,
                                  2.0943952f, 2.0943952f, 1, 8, found, 1);
    EXPECT_TRUE(found.empty());
    int stillExcluded = 0;
    for (const CQNLPt& p : cloud.m_Points)
        stillExcluded += p.state == -2;
    EXPECT_EQ(stillExcluded, excluded);
}

} // namespace
