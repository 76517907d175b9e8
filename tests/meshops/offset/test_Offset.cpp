// Offset surfaces: node values kept off zero, shells at the offset distance (single-threaded
// and parallel, the same surface bit for bit on any thread count), every shell of a source of
// several parts, bad input, cancel, and the clipping stage (closed source, small offsets, the
// clipped offset of a real scan lying over its border at the offset distance).
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "core/model/CCancelException.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/mc/CMCGrid.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

struct Stats {
    int triangles = 0, points = 0;
    double mean = 0, worst = 0, p99 = 0;
};

// Counts and the mean / maximum of | distance to the source - offset | over the vertices.
Stats Measure(CObjTriMesh& source, const CObjTriMesh& result, float offset)
{
    source.UpdateMeshGrid(3.0f * source.GetAverageEdgeLength());
    Stats st;
    std::vector<double> errors;
    st.triangles = result.GetNumTriangles();
    st.points = result.GetNumPoints();
    for (const CQNLPt& p : result.m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float s, t, d;
        int code;
        if (!source.GetMeshGrid()->FindClosestTriangle(P, 10.0f, s, t, d, code, 0))
            d = 10.0f;
        const double e = std::fabs(std::fabs(d) - std::fabs(offset));
        st.mean += e;
        st.worst = std::max(st.worst, e);
        errors.push_back(e);
    }
    st.mean /= std::max(1, st.points);
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        st.p99 = errors[errors.size() * 99 / 100];
    }
    return st;
}

int BorderEdges(CObjTriMesh& mesh)
{
    mesh.BuildEdges();
    int n = 0;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            n += mesh.GetEdges()->GetNeighbourIndex(t, k) < 0;
    return n;
}

TEST(Offset, NodeValuesStayOffZero)
{
    // A sheet at z = 0 with offset 0.5: nodes at z = 0.5 have the value 0, nodes just below
    // a tiny negative value.
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    sheet.UpdateMeshGrid(3.0f);
    sheet.UpdateEdges();
    const std::vector<float> offsets(sheet.m_Points.size(), 0.5f);
    struct Case {
        float z;
        float expected;
    } cases[] = {{0.5f, 0.00125f}, {0.4995f, -0.00125f}, {0.75f, 0.25f}};
    for (const Case& c : cases) {
        CQNLOffset o;
        o.m_pSource = &sheet;
        o.m_pOffsets = &offsets;
        o.m_fMaxAbsOffset = 0.5f;
        o.m_fResolution = 0.25f;
        const float origin[3] = {0.0f, 0.0f, c.z};
        o.m_pGrid = new CMCGrid(origin, 10, 10, 10, 0.25f);
        const int cell = o.GetOrCreateCell(4, 4, 0);
        ASSERT_GE(cell, 0);
        EXPECT_NEAR(o.m_pGrid->m_Cells[cell].value, c.expected, 1e-6f) << c.z;
        EXPECT_EQ(o.GetOrCreateCell(4, 4, 0), cell) << "each node is sampled once";
        EXPECT_EQ(o.GetOrCreateCell(10, 4, 0), -1) << "outside the grid";
    }
}

TEST(Offset, SphereShellAtTheOffsetDistanceBothWays)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    for (float offset : {0.5f, -0.5f}) {
        SCOPED_TRACE(offset);
        const std::vector<float> offsets(sphere.m_Points.size(), offset);
        CObjTriMesh single, parallel;
        ASSERT_EQ(CQNLOffset().Offset(&sphere, &single, 0.2f, &offsets, 0.0f, 1.0f, 0), 0);
        ASSERT_EQ(CQNLOffsetParallel().Offset(&sphere, &parallel, 0.2f, &offsets, 0.0f, 1.0f, 1, 0), 0);
        for (CObjTriMesh* r : {&single, &parallel}) {
            const Stats st = Measure(sphere, *r, offset);
            EXPECT_GT(st.triangles, 1000);
            EXPECT_LT(st.mean, 0.01);
            EXPECT_LT(st.worst, 0.05);
            EXPECT_EQ(BorderEdges(*r), 0) << "a closed shell";
            // Normals face the side the source's normals point to (outwards), both ways.
            const CQNLPt& p = r->m_Points[0];
            EXPECT_GT(p.x * p.nx + p.y * p.ny + p.z * p.nz, 0.0f);
        }
        EXPECT_EQ(single.GetNumTriangles(), parallel.GetNumTriangles());
    }
}

TEST(Offset, EveryShellOfASourceOfSeveralParts)
{
    CObjTriMesh a, b;
    MakeIcosphere(a, 2, 2.0f);
    MakeIcosphere(b, 2, 1.5f, {12.0f, 3.0f, 0.0f});
    a.Append(&b);
    a.CalcNormals();
    a.CalcBoundingBox();
    const std::vector<float> offsets(a.m_Points.size(), 0.3f);
    CObjTriMesh single, parallel;
    ASSERT_EQ(CQNLOffset().Offset(&a, &single, 0.15f, &offsets, 0.0f, 1.0f, 0), 0);
    ASSERT_EQ(CQNLOffsetParallel().Offset(&a, &parallel, 0.15f, &offsets, 0.0f, 1.0f, 1, 0), 0);
    for (CObjTriMesh* r : {&single, &parallel}) {
        std::vector<CObjTriMesh*> parts;
        CQNLMeshFunc().SplitIntoMeshes(r, parts, false);
        EXPECT_EQ(parts.size(), 2u) << "one shell around each sphere";
        for (CObjTriMesh* p : parts)
            delete p;
        EXPECT_LT(Measure(a, *r, 0.3f).worst, 0.05);
    }
    EXPECT_EQ(single.GetNumTriangles(), parallel.GetNumTriangles());
}

TEST(Offset, OffsetSamplesOfAFlatSheet)
{
    // Every triangle of a dense sheet carries 15 samples at its centroid, pointing up, with
    // offset 0.5: F is the distance to the nearest sample line's point minus 0.5 on the upper
    // side, so the surface runs about 0.5 above the sheet's middle.
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20, 0.2f);
    std::vector<float> samples;
    for (const CQNLMeshTri& t : sheet.m_Triangles) {
        float c[3] = {0, 0, 0};
        for (int v : t.v) {
            c[0] += sheet.m_Points[v].x / 3;
            c[1] += sheet.m_Points[v].y / 3;
            c[2] += sheet.m_Points[v].z / 3;
        }
        for (int r = 0; r < 15; ++r)
            samples.insert(samples.end(), {c[0], c[1], c[2], 0.0f, 0.0f, 1.0f, 0.5f});
    }
    CObjTriMesh result;
    ASSERT_EQ(CQNLOffset().Offset(&sheet, &result, 0.1f, &samples, 0.0f, 1.0f, 0), 0);
    ASSERT_GT(result.GetNumTriangles(), 100);
    int middle = 0;
    for (const CQNLPt& p : result.m_Points)
        if (p.x > 1.0f && p.x < 3.0f && p.y > 1.0f && p.y < 3.0f && p.z > 0.0f) {
            ++middle;
            EXPECT_GT(p.z, 0.4f);
            EXPECT_LT(p.z, 0.51f);
        }
    EXPECT_GT(middle, 100);
}

TEST(Offset, BadInputLeavesEverythingUnchanged)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3);
    const std::vector<float> good(sheet.m_Points.size(), 0.5f);
    std::vector<float> nan = good, zero(good.size(), 0.0f), shortVector(good.begin(), good.end() - 1);
    nan[2] = std::numeric_limits<float>::infinity();
    CObjTriMesh empty, nanPoint = sheet;
    nanPoint.m_Points[5].z = std::nanf("");
    struct Case {
        CObjTriMesh* source;
        const std::vector<float>* offsets;
        float resolution;
    } cases[] = {{&empty, &good, 0.2f},  {&nanPoint, &good, 0.2f}, {&sheet, &nan, 0.2f},
                 {&sheet, &zero, 0.2f},  {&sheet, &shortVector, 0.2f}, {&sheet, &good, 0.0f},
                 {&sheet, &good, std::nanf("")}};
    for (const Case& c : cases) {
        const std::vector<CQNLPt> before = c.source->m_Points;
        CObjTriMesh r1, r2;
        EXPECT_EQ(CQNLOffset().Offset(c.source, &r1, c.resolution, c.offsets, 0.0f, 1.0f, 1), -1);
        EXPECT_EQ(CQNLOffsetParallel().Offset(c.source, &r2, c.resolution, c.offsets, 0.0f, 1.0f, 1, 1), -1);
        EXPECT_EQ(r1.GetNumTriangles() + r2.GetNumTriangles(), 0);
        ASSERT_EQ(c.source->m_Points.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(c.source->m_Points[i].state, before[i].state);
    }
}

TEST(Offset, CancelInTheParallelOffsetGivesMinusTwoAndNoTriangles)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    const std::vector<float> offsets(sphere.m_Points.size(), 0.5f);
    HeadlessUI().Reset();
    HeadlessUI().m_CancelAfterPumps = 1;
    CObjTriMesh result;
    const int r = CQNLOffsetParallel().Offset(&sphere, &result, 0.1f, &offsets, 0.0f, 1.0f, 1, 1);
    HeadlessUI().Reset();
    EXPECT_EQ(r, -2);
    EXPECT_EQ(result.GetNumTriangles(), 0);
}

TEST(Offset, CancelAtAProgressStepThrowsAndTheWatchAroundTheOffsetLearnsOfIt)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    const std::vector<float> offsets(sphere.m_Points.size(), 0.5f);
    CScriptedEsc esc(1);
    CObjTriMesh result;
    const CQNLEscWatch watch;
    EXPECT_THROW(CQNLOffset().Offset(&sphere, &result, 0.1f, &offsets, 0.0f, 1.0f, 0), CCancelException);
    EXPECT_TRUE(watch.Pressed()) << "the offset drives the bar itself; its ESC still reaches the command";
}

// The slabs fall at other places for every team size; the surface, its vertex order and its
// triangles must not move by a bit.
TEST(Offset, SameSurfaceBitForBitOnAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    scan.CalcNormals();
    const std::vector<float> offsets(scan.m_Points.size(), 0.5f);
    const int threads = omp_get_max_threads();
    CObjTriMesh single;
    for (int team : {1, 2, 3, 5}) {
        omp_set_num_threads(team);
        CObjTriMesh result;
        ASSERT_EQ(CQNLOffsetParallel().Offset(&scan, &result, 0.3f, &offsets, 0.0f, 1.0f, 1, 0), 0) << team;
        if (team == 1) {
            single = result;
            EXPECT_LT(Measure(scan, result, 0.5f).mean, 0.02);
        } else {
            EXPECT_TRUE(SameMesh(result, single)) << team << " threads: " << result.GetNumPoints() << " points, "
                                                  << result.GetNumTriangles() << " triangles, 1 thread: "
                                                  << single.GetNumPoints() << ", " << single.GetNumTriangles();
        }
    }
    omp_set_num_threads(threads);
}

TEST(OffsetClip, ClosedSourceGivesTheCollapsedSmoothedShell)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    const std::vector<float> offsets(sphere.m_Points.size(), 0.5f);
    CObjTriMesh raw, clipped;
    ASSERT_EQ(CQNLOffsetParallel().Offset(&sphere, &raw, 0.2f, &offsets, 0.0f, 1.0f, 1, 0), 0);
    ASSERT_EQ(CQNLOffsetParallel().Offset(&sphere, &clipped, 0.2f, &offsets, 0.0f, 0.5f, 1, 1), 0);
    EXPECT_LT(clipped.GetNumTriangles(), raw.GetNumTriangles()) << "slivers collapsed";
    EXPECT_EQ(BorderEdges(clipped), 0);
    EXPECT_LT(Measure(sphere, clipped, 0.5f).worst, 0.05);
}

TEST(OffsetClip, SmallOffsetsPutTheFootCurveOnTheSourceBorder)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 6, 6);
    sheet.UpdateEdges();
    const std::vector<float> offsets(sheet.m_Points.size(), 0.1f);
    CObjPtCloud border;
    ASSERT_EQ(CQNLMeshBoundaries().GetLongestBoundary(&sheet, &border), 0);
    for (CQNLPt& p : border.m_Points)
        p.state = sheet.m_Triangles[p.state / 3].v[p.state % 3];
    CQNLOffset o;
    o.m_pSource = &sheet;
    o.m_pOffsets = &offsets;
    o.m_fResolution = 1.0f;
    CObjTriMesh surface = sheet;
    CObjPtCloud feet;
    ASSERT_EQ(o.ProjectBorderOntoOffset(&border, &surface, &feet), 0);
    ASSERT_EQ(feet.GetNumPoints(), border.GetNumPoints());
    for (int i = 0; i < feet.GetNumPoints(); ++i) {
        EXPECT_EQ(feet.m_Points[i].x, border.m_Points[i].x);
        EXPECT_EQ(feet.m_Points[i].y, border.m_Points[i].y);
        EXPECT_EQ(feet.m_Points[i].state, 0);
    }
}

TEST(OffsetClip, TheSkirtBeyondTheBorderIsCutOffByItsNearestSourcePoints)
{
    // A 4 x 4 mm sheet offset 0.3 mm, 0 on its border (as a wall table is at a coping's
    // margin): the offset surface runs on beyond the border, along the border's tangents.
    CObjTriMesh sheet;
    MakeSheet(sheet, 8, 8, 0.5f);
    std::vector<float> offsets(sheet.m_Points.size(), 0.3f);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const CQNLPt& p = sheet.m_Points[i];
        if (p.x == 0.0f || p.y == 0.0f || p.x == 4.0f || p.y == 4.0f)
            offsets[i] = 0.0f;
    }
    CQNLOffset o;
    CObjTriMesh surface;
    ASSERT_EQ(o.Offset(&sheet, &surface, 0.12f, &offsets, -1.0f, 1.0f, 0), 0);
    // How far the mesh reaches beyond the sheet's square.
    const auto beyond = [](const CObjTriMesh& mesh) {
        float most = 0.0f;
        for (const CQNLPt& p : mesh.m_Points)
            most = std::max({most, -p.x, p.x - 4.0f, -p.y, p.y - 4.0f});
        return most;
    };
    ASSERT_GT(beyond(surface), 0.25f) << "the skirt";
    CObjPtCloud border;
    ASSERT_EQ(o.GetLongestBorder(&sheet, &border), 0);
    for (CQNLPt& p : border.m_Points)
        p.state = sheet.m_Triangles[p.state / 3].v[p.state % 3];
    CObjTriMesh inner;
    ASSERT_EQ(o.CutOffBeyondBorder(&sheet, &surface, border, &inner), 0);
    EXPECT_LT(beyond(inner), 0.12f) << "within a cell of the border";
    // The shell over the sheet stays, in one part.
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoMeshes(&inner, parts, false);
    EXPECT_EQ(parts.size(), 1u);
    for (CObjTriMesh* part : parts)
        delete part;
    int over = 0;
    for (const CQNLPt& p : inner.m_Points)
        over += p.x > 1.0f && p.x < 3.0f && p.y > 1.0f && p.y < 3.0f && std::fabs(p.z - 0.3f) < 0.02f;
    EXPECT_GT(over, 100) << "the shell 0.3 mm over the sheet's middle";
}

TEST(OffsetClip, ClippedOffsetOfTheIntraoralScanLiesOverItsBorder)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    scan.CalcNormals();
    const std::vector<float> offsets(scan.m_Points.size(), 0.5f);
    CObjTriMesh result;
    ASSERT_EQ(CQNLOffsetParallel().Offset(&scan, &result, 0.2f, &offsets, 0.0f, 0.5f, 1, 1), 0);
    // One open mesh.
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoMeshes(&result, parts, false);
    size_t biggest = 0;
    for (CObjTriMesh* p : parts) {
        biggest = std::max(biggest, p->m_Triangles.size());
        delete p;
    }
    EXPECT_GT(biggest, 0.99 * result.m_Triangles.size()) << parts.size() << " parts";
    // Its vertices lie 0.5 mm from the scan: mean within 0.01 mm, 99 % within 0.05 mm, all
    // within 0.3 mm (the worst ones where the cut runs through the scan's folded border spot).
    const Stats st = Measure(scan, result, 0.5f);
    EXPECT_LT(st.mean, 0.01);
    EXPECT_LT(st.p99, 0.05);
    EXPECT_LT(st.worst, 0.3);
    // Its border lies over the scan's border: half of its vertices within 0.5 mm plus a cell of
    // the scan's border, 95 % within 0.5 mm plus two cells, all within 2.5 mm (where rays along
    // the border normals miss the surface the cut runs straight), and the border runs all the
    // way round (about as long).
    CObjPtCloud scanBorder, border;
    ASSERT_EQ(CQNLMeshBoundaries().GetLongestBoundary(&scan, &scanBorder), 0);
    std::vector<CObjPtCloud*> loops;
    CQNLMeshBoundaries().GetBoundaries(&result, loops, true);
    ASSERT_FALSE(loops.empty());
    size_t longest = 0;
    for (size_t i = 0; i < loops.size(); ++i)
        if (loops[i]->m_Points.size() > loops[longest]->m_Points.size())
            longest = i;
    border = *loops[longest];
    for (CObjPtCloud* l : loops)
        delete l;
    // The scan's own longest loop without recovery may be short: measure against all of its
    // border points.
    CObjPtCloud scanBorderPoints;
    CQNLMeshBoundaries().CollectBorderPoints(&scan, &scanBorderPoints);
    std::vector<double> gaps;
    for (const CQNLPt& p : border.m_Points) {
        double best = 1e9;
        for (const CQNLPt& q : scanBorderPoints.m_Points)
            best = std::min(best, static_cast<double>(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z)));
        gaps.push_back(best);
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 0.5 + 0.2);
    EXPECT_LT(gaps[gaps.size() * 95 / 100], 0.5 + 2 * 0.2);
    EXPECT_LT(gaps.back(), 2.5);
    auto length = [](const CObjPtCloud& c) {
        double l = 0;
        for (size_t i = 0; i < c.m_Points.size(); ++i) {
            const CQNLPt &a = c.m_Points[i], &b = c.m_Points[(i + 1) % c.m_Points.size()];
            l += static_cast<double>(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
        }
        return l;
    };
    CObjPtCloud recovered;
    {
        std::vector<CObjPtCloud*> scanLoops;
        CQNLMeshBoundaries().GetBoundaries(&scan, scanLoops, true);
        size_t best = 0;
        for (size_t i = 0; i < scanLoops.size(); ++i)
            if (scanLoops[i]->m_Points.size() > scanLoops[best]->m_Points.size())
                best = i;
        recovered = *scanLoops[best];
        for (CObjPtCloud* l : scanLoops)
            delete l;
    }
    EXPECT_NEAR(length(border), length(recovered), 0.25 * length(recovered));
}

} // namespace
