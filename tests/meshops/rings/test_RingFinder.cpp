#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "meshops/rings/CHalvex_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void Finish(CObjTriMesh& m)
{
    m.CalcBoundingBox();
    m.BuildEdges();
    m.CalcNormals();
}

// A grid of n x rows unit cells in x-y; z = height(y) per grid row.
template <class Height> void MakeGrid(CObjTriMesh& m, int n, int y0, int y1, Height&& height)
{
    const int cols = n + 1;
    for (int j = y0; j <= y1; ++j)
        for (int i = 0; i <= n; ++i)
            AddTestPoint(m, static_cast<float>(i), static_cast<float>(j), height(j));
    for (int j = 0; j < y1 - y0; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * cols + i, b = a + 1, c = a + cols + 1, d = a + cols;
            AddTestTriangle(m, a, b, c);
            AddTestTriangle(m, a, c, d);
        }
    Finish(m);
}

// A strip n cells long folded by 45 degrees along y = 0: two rows on each side of the crease.
void MakeCrease(CObjTriMesh& m, int n)
{
    MakeGrid(m, n, -2, 2, [](int j) { return j > 0 ? static_cast<float>(j) : 0.0f; });
}

// A crown-like closed body: a flat disk (radius 5, four rings) with a smooth dome on it. The
// only sharp edges run round the rim, where dome and disk meet at 90 degrees.
void MakeCrown(CObjTriMesh& m, int segments = 64)
{
    const int M = segments, K = 4, J = 16;
    const float R = 5.0f;
    AddTestPoint(m, 0, 0, 0);
    // Rings from the disk's centre outward (k = 1..K, ring K the rim), then up the dome.
    std::vector<int> ringStart;
    for (int k = 1; k <= K; ++k) {
        ringStart.push_back(m.GetNumPoints());
        for (int i = 0; i < M; ++i) {
            const float a = 2.0f * kPi * i / M;
            AddTestPoint(m, R * k / K * std::cos(a), R * k / K * std::sin(a), 0.0f);
        }
    }
    for (int j = 1; j < J; ++j) {
        ringStart.push_back(m.GetNumPoints());
        const float t = 0.5f * kPi * j / J;
        for (int i = 0; i < M; ++i) {
            const float a = 2.0f * kPi * i / M;
            AddTestPoint(m, R * std::cos(t) * std::cos(a), R * std::cos(t) * std::sin(a), R * std::sin(t));
        }
    }
    const int apex = m.GetNumPoints();
    AddTestPoint(m, 0, 0, R);
    auto at = [&](int ring, int i) { return ringStart[ring] + (i % M); };
    for (int i = 0; i < M; ++i)
        AddTestTriangle(m, 0, at(0, i + 1), at(0, i));
    for (int k = 0; k + 1 < K; ++k)
        for (int i = 0; i < M; ++i) {
            AddTestTriangle(m, at(k, i), at(k + 1, i + 1), at(k + 1, i));
            AddTestTriangle(m, at(k, i), at(k, i + 1), at(k + 1, i + 1));
        }
    for (int r = K - 1; r + 1 < static_cast<int>(ringStart.size()); ++r)
        for (int i = 0; i < M; ++i) {
            AddTestTriangle(m, at(r, i), at(r, i + 1), at(r + 1, i + 1));
            AddTestTriangle(m, at(r, i), at(r + 1, i + 1), at(r + 1, i));
        }
    const int top = static_cast<int>(ringStart.size()) - 1;
    for (int i = 0; i < M; ++i)
        AddTestTriangle(m, at(top, i), at(top, i + 1), apex);
    Finish(m);
}

// The steps of FindRings up to the curves.
int CurvesOf(CHalvex_Main& finder, CObjTriMesh& mesh, CHalvex_Main::CurveList& curves)
{
    EXPECT_EQ(finder.BuildStructure(&mesh), 0);
    std::vector<CHalfEdge*> sharp;
    finder.FindSharpEdges(sharp);
    finder.CreateDoubleEdges(sharp);
    return finder.BuildCurves(curves);
}

} // namespace

TEST(RingFinder, SmoothMeshHasNoSharpEdgeAndNoRing)
{
    CObjTriMesh flat;
    MakeGrid(flat, 20, 0, 20, [](int j) { return 0.02f * j * j; });
    CHalvex_Main finder;
    std::vector<CObjPtCloud*> rings;
    EXPECT_EQ(finder.FindRings(&flat, rings), 0);
    EXPECT_TRUE(rings.empty());
    std::vector<CHalfEdge*> sharp;
    EXPECT_EQ(finder.FindSharpEdges(sharp), 0);
    EXPECT_TRUE(finder.m_DoubleEdges.empty());
}

TEST(RingFinder, CurvesShorterThanFiftyProperDoubleEdgesAreDropped)
{
    for (int n : {49, 50}) {
        SCOPED_TRACE(n);
        CObjTriMesh crease;
        MakeCrease(crease, n);
        CHalvex_Main finder;
        CHalvex_Main::CurveList curves;
        const int kept = CurvesOf(finder, crease, curves);
        if (n == 50) {
            // One curve on each side of the crease, every cell a proper double edge.
            ASSERT_EQ(kept, 2);
            for (const auto& c : curves) {
                EXPECT_EQ(c->CountProper(), 50);
                EXPECT_FALSE(c->IsClosed());
            }
            continue;
        }
        EXPECT_EQ(kept, 0);
        EXPECT_TRUE(curves.empty());
        // The crease's half-edges are free to pair again.
        int freed = 0;
        for (CHalfEdge& h : finder.m_Structure.m_HalfEdges) {
            const int s = finder.Start(&h), e = finder.End(&h);
            if (finder.Pos(s)[1] == 0.0f && finder.Pos(e)[1] == 0.0f && h.m_pTwin) {
                EXPECT_EQ(finder.Mark(&h), CHalvex_Main::kSmooth);
                EXPECT_EQ(finder.m_EdgeMap[finder.m_Structure.Index(&h)], -1);
                ++freed;
            }
        }
        EXPECT_EQ(freed, 2 * n);
    }
}

TEST(RingFinder, DoubleEdgeCandidatesAndTies)
{
    CObjTriMesh crease;
    MakeCrease(crease, 4);
    CHalvex_Main finder;
    ASSERT_EQ(finder.BuildStructure(&crease), 0);
    std::vector<CHalfEdge*> sharp;
    ASSERT_EQ(finder.FindSharpEdges(sharp), 8);
    finder.CreateDoubleEdges(sharp);
    ASSERT_EQ(finder.m_DoubleEdges.size(), 8u);
    for (const auto& d : finder.m_DoubleEdges) {
        // First side on the crease, second side on the next row, running the same way.
        EXPECT_EQ(finder.Pos(d.F0)[1], 0.0f);
        EXPECT_EQ(finder.Pos(d.F1)[1], 0.0f);
        EXPECT_EQ(std::fabs(finder.Pos(d.S0)[1]), 1.0f);
        EXPECT_EQ(finder.Pos(d.F1)[0] - finder.Pos(d.F0)[0], finder.Pos(d.S1)[0] - finder.Pos(d.S0)[0]);
        EXPECT_TRUE(d.IsProper());
    }
    // Every candidate is taken now: a sharp half-edge makes no second double edge.
    EXPECT_EQ(finder.CreateDoubleEdge(sharp[0], 0.5235988f), -1);

    // A right-angled fan where both candidates end equally far away: the one through the
    // triangle's previous half-edge wins.
    CObjTriMesh fan;
    AddTestPoint(fan, 0, 0, 0);  // A
    AddTestPoint(fan, 1, 0, 0);  // B
    AddTestPoint(fan, 0.5f, 1, 0); // C
    AddTestPoint(fan, 1.5f, 1, 0); // beyond B-C
    AddTestPoint(fan, -0.5f, 1, 0); // beyond C-A
    AddTestTriangle(fan, 0, 1, 2);
    AddTestTriangle(fan, 1, 3, 2);
    AddTestTriangle(fan, 0, 2, 4);
    Finish(fan);
    CHalvex_Main tie;
    ASSERT_EQ(tie.BuildStructure(&fan), 0);
    std::vector<CHalfEdge*> none;
    tie.FindSharpEdges(none);
    tie.CreateDoubleEdges(none);
    CHalfEdge* h = &tie.m_Structure.m_HalfEdges[0]; // A -> B
    // Both candidates (D -> C beyond B-C, C -> E beyond C-A) lie on the border.
    EXPECT_EQ(tie.CreateDoubleEdge(h, 0.0f), -1);
    tie.Mark(&tie.m_Structure.m_HalfEdges[4]) = CHalvex_Main::kSmooth;
    tie.Mark(&tie.m_Structure.m_HalfEdges[7]) = CHalvex_Main::kSmooth;
    const int d = tie.CreateDoubleEdge(h, 0.0f);
    ASSERT_EQ(d, 0);
    EXPECT_EQ(tie.MeshVertex(tie.m_DoubleEdges[0].S1), 2) << "c starts at C";
    EXPECT_EQ(tie.MeshVertex(tie.m_DoubleEdges[0].S0), 4);
}

TEST(RingFinder, FanWalkThatComesBackFailsAndLeavesTheListAsItWas)
{
    CObjTriMesh flat;
    MakeGrid(flat, 4, 0, 4, [](int) { return 0.0f; });
    CHalvex_Main finder;
    ASSERT_EQ(finder.BuildStructure(&flat), 0);
    std::vector<CHalfEdge*> none;
    finder.FindSharpEdges(none);
    finder.CreateDoubleEdges(none);
    finder.m_DoubleEdges.emplace_back(0, 1, 6, 5);
    CHalvex_Main::CDoubleCurve curve(&finder.m_DoubleEdges);
    std::vector<CHalfEdge*> recorded;
    // Vertex 12 is the grid's centre; 0 is not one of its neighbours.
    const int centre = 12, b = 13;
    EXPECT_EQ(finder.WalkFan(centre, b, 0, false, curve, recorded), -1);
    EXPECT_EQ(finder.m_DoubleEdges.size(), 1u);
    EXPECT_EQ(curve.Size(), 0);
    // To a neighbour it succeeds: fan double edges about the centre, each mapped.
    ASSERT_EQ(finder.WalkFan(centre, b, 11, false, curve, recorded), 0);
    ASSERT_GT(curve.Size(), 0);
    for (int i = 0; i < curve.Size(); ++i) {
        EXPECT_EQ(curve.Edge(i).F0, centre);
        EXPECT_EQ(curve.Edge(i).F1, centre);
        EXPECT_FALSE(curve.Edge(i).IsProper());
    }
    EXPECT_EQ(curve.Edge(curve.Size() - 1).S1, 11);
    EXPECT_EQ(static_cast<int>(recorded.size()), curve.Size());
    for (CHalfEdge* r : recorded)
        EXPECT_GE(finder.m_EdgeMap[finder.m_Structure.Index(r)], 1);
}

TEST(RingFinder, CrownRimIsOneClosedRingAndItsRegionIsFound)
{
    CObjTriMesh crown;
    MakeCrown(crown);
    {
        CHalvex_Main finder;
        CHalvex_Main::CurveList curves;
        const int kept = CurvesOf(finder, crown, curves);
        ASSERT_EQ(kept, 2) << "one band on the dome, one on the disk";
        for (const auto& c : curves) {
            EXPECT_TRUE(c->IsClosed());
            EXPECT_EQ(c->CountProper(), 64);
        }
    }

    CMonitorLogCapture log;
    CHalvex_Main finder;
    CObjTriMesh region;
    ASSERT_EQ(finder.DetectBorderRing(&crown, &region), 0) << log.Text();
    EXPECT_TRUE(log.Has("1 potential rings found\n")) << log.Text();
    EXPECT_TRUE(log.Has("0 potential border rings found\n"));
    EXPECT_TRUE(log.Has("Cloud 0: closed\n"));
    EXPECT_TRUE(log.Has("Angle of plane nrv to XY = 90.0\xC2\xB0, min = 30.0\xC2\xB0\n")) << log.Text();
    // The disk inside the innermost ring of the band, turned over to face up.
    ASSERT_GT(region.GetNumTriangles(), 0);
    for (const CQNLPt& p : region.m_Points) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LT(std::hypot(p.x, p.y), 3.76f);
    }
    for (const CQNLMeshTri& t : region.m_Triangles)
        EXPECT_GT(t.nz, 0.99f);
}

TEST(RingFinder, SteepRingPlaneIsRefusedBeforeAnyRay)
{
    CObjTriMesh crown;
    MakeCrown(crown);
    // Tilt by 70 degrees about x: the ring's plane normal makes 20 degrees with x-y.
    const float c = std::cos(70.0f * kPi / 180.0f), s = std::sin(70.0f * kPi / 180.0f);
    for (CQNLPt& p : crown.m_Points) {
        const float y = c * p.y - s * p.z, z = s * p.y + c * p.z;
        p.y = y;
        p.z = z;
    }
    crown.DropDerivedData();
    Finish(crown);
    CMonitorLogCapture log;
    CHalvex_Main finder;
    CObjTriMesh region;
    EXPECT_EQ(finder.DetectBorderRing(&crown, &region), -1);
    EXPECT_TRUE(log.Has("Angle of plane nrv to XY = 20.0\xC2\xB0, min = 30.0\xC2\xB0\n")) << log.Text();
    EXPECT_EQ(region.GetNumTriangles(), 0);
}

// A strip of ten unit cells; the ring's two vertices at x = cut stop the growing there.
TEST(RingFinder, RegionOfAtMostSixtyPercentOfTheAreaIsAccepted)
{
    for (int cut : {6, 7}) {
        SCOPED_TRACE(cut);
        CObjTriMesh strip;
        MakeGrid(strip, 10, 0, 1, [](int) { return 0.0f; });
        strip.UpdateMeshGrid(1.0f);
        for (CQNLMeshTri& t : strip.m_Triangles)
            t.flag = -1;
        for (CQNLPt& p : strip.m_Points)
            p.state = 0;
        CObjPtCloud ring;
        for (int v : {cut, cut + 11, 0}) {
            CQNLPt p = strip.m_Points[v];
            p.state = v;
            ring.AddPoint(p);
            strip.m_Points[v].state = 1;
        }
        ring.CalcBoundingBox();
        CMonitorLogCapture log;
        CHalvex_Main finder;
        CObjTriMesh region;
        const int result = finder.GrowPlanarRegion(&strip, &ring, &region);
        EXPECT_EQ(region.GetNumTriangles(), 2 * cut);
        EXPECT_EQ(result, cut == 6 ? 0 : -1);
        EXPECT_TRUE(log.Has(cut == 6 ? "= 60.0%, max = 60.0%\n" : "= 70.0%, max = 60.0%\n")) << log.Text();
    }
}

TEST(RingFinder, NonManifoldMeshIsRefusedUnchanged)
{
    CObjTriMesh fin;
    AddTestPoint(fin, 0, 0, 0);
    AddTestPoint(fin, 1, 0, 0);
    AddTestPoint(fin, 0, 1, 0);
    AddTestPoint(fin, 0, -1, 0);
    AddTestPoint(fin, 0, 0, 1);
    AddTestTriangle(fin, 0, 1, 2);
    AddTestTriangle(fin, 1, 0, 3);
    AddTestTriangle(fin, 0, 1, 4);
    Finish(fin);
    for (int i = 0; i < fin.GetNumPoints(); ++i)
        fin.m_Points[i].state = 7 * i + 3;
    const std::vector<CQNLPt> points = fin.m_Points;
    const std::vector<CQNLMeshTri> tris = fin.m_Triangles;
    CHalvex_Main finder;
    CObjTriMesh region;
    EXPECT_EQ(finder.DetectBorderRing(&fin, &region), -1);
    EXPECT_EQ(region.GetNumTriangles(), 0);
    ASSERT_EQ(fin.m_Points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(fin.m_Points[i].state, points[i].state);
        EXPECT_EQ(fin.m_Points[i].x, points[i].x);
    }
    ASSERT_EQ(fin.m_Triangles.size(), tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        EXPECT_EQ(fin.m_Triangles[i].v[1], tris[i].v[1]);
        EXPECT_EQ(fin.m_Triangles[i].flag, tris[i].flag);
    }
}

// A tooth-sized piece of a real intra-oral scan: whatever it finds, the answer is clean.
TEST(RingFinder, PieceOfARealScanAnswersCleanly)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData().ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    scan.CalcBoundingBox();
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The vertex highest up near the middle of the arch's left half, and all within 5 mm.
    const float cx = box[0] + 0.25f * (box[1] - box[0]), cy = 0.5f * (box[2] + box[3]);
    int seed = 0;
    float best = 1e30f;
    for (int i = 0; i < scan.GetNumPoints(); ++i) {
        const CQNLPt& p = scan.m_Points[i];
        const float d = std::hypot(p.x - cx, p.y - cy);
        if (d < best) {
            best = d;
            seed = i;
        }
    }
    const CQNLPt c = scan.m_Points[seed];
    CObjTriMesh tooth;
    std::vector<int> map(scan.GetNumPoints(), -1);
    for (const CQNLMeshTri& t : scan.m_Triangles) {
        bool inside = true;
        for (int v : t.v) {
            const CQNLPt& p = scan.m_Points[v];
            inside = inside && std::hypot(p.x - c.x, p.y - c.y, p.z - c.z) < 5.0f;
        }
        if (!inside)
            continue;
        CQNLMeshTri copy;
        for (int k = 0; k < 3; ++k) {
            if (map[t.v[k]] < 0) {
                map[t.v[k]] = tooth.GetNumPoints();
                tooth.AddPoint(scan.m_Points[t.v[k]]);
            }
            copy.v[k] = map[t.v[k]];
        }
        tooth.AddTriangle(copy);
    }
    Finish(tooth);
    ASSERT_GT(tooth.GetNumTriangles(), 1000);
    const int triangles = tooth.GetNumTriangles();

    CMonitorLogCapture log;
    CHalvex_Main finder;
    CObjTriMesh region;
    const int result = finder.DetectBorderRing(&tooth, &region);
    EXPECT_TRUE(result == 0 || result == -1);
    EXPECT_TRUE(log.Has("potential border rings found\n")) << log.Text();
    EXPECT_EQ(tooth.GetNumTriangles(), triangles);
    if (result == 0) {
        EXPECT_GT(region.GetNumTriangles(), 0);
        for (const CQNLMeshTri& t : region.m_Triangles)
            ASSERT_LT(t.flag, triangles);
    }
}

// Closing a curve whose second sides meet while its first sides leave a gap: the gap is
// filled by a fan walk about the shared vertex, and where that walk cannot be made (a border
// vertex turned the wrong way) the curve is not reported closed.
TEST(RingFinder, ClosingTestReportsClosedOnlyWhenTheGapIsFilled)
{
    struct Case {
        int shared, lastF1, firstF0;
    };
    // Grid of 4 x 4 cells: 12 is inner; 2 lies on the border y = 0, its fan runs 7, 8, 3 from
    // the inner edge to 7 and stops at the border before it comes round to 1.
    const Case cases[] = {{12, 13, 11}, {12, 11, 13}, {2, 3, 7}, {2, 1, 7}};
    int closed = 0, open = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared * 100 + c.lastF1 * 10 + c.firstF0);
        CObjTriMesh flat;
        MakeGrid(flat, 4, 0, 4, [](int) { return 0.0f; });
        CHalvex_Main finder;
        ASSERT_EQ(finder.BuildStructure(&flat), 0);
        std::vector<CHalfEdge*> none;
        finder.FindSharpEdges(none);
        finder.CreateDoubleEdges(none);
        // First double edge starts at (firstF0, shared); the last ends at (lastF1, shared).
        finder.m_DoubleEdges.emplace_back(c.firstF0, 24, 23, c.shared);
        finder.m_DoubleEdges.emplace_back(20, c.lastF1, c.shared, 21);
        CHalvex_Main::CDoubleCurve curve(&finder.m_DoubleEdges);
        curve.m_Edges = {0, 1};
        const bool reported = finder.ExtendCurve(curve);
        EXPECT_EQ(reported, curve.IsClosed());
        (reported ? closed : open)++;
        if (!reported)
            EXPECT_EQ(finder.m_DoubleEdges.size(), 2u) << "a failed walk leaves nothing behind";
    }
    EXPECT_EQ(closed, 3) << "both ways round the inner vertex, to 3 round the border vertex";
    EXPECT_EQ(open, 1);
}
