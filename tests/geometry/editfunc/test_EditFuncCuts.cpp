// Fence and cylinder cuts of the four object kinds and the part visibility test, with a fixed
// camera looking down the z axis.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <tuple>

#include "core/model/CCancelException.h"
#include "core/services/QnlGuardedParallel.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "tests/support/FixedCamera.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

CQNLPt Pt(float x, float y, float z = 0)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

// The square fence [x0, x1] x [y0, y1], open (the cuts close it).
CObjPtCloud Fence(float x0, float y0, float x1, float y1)
{
    CObjPtCloud fence;
    for (const CQNLPt& p : {Pt(x0, y0, 5), Pt(x1, y0, 5), Pt(x1, y1, 5), Pt(x0, y1, 5)})
        fence.AddPoint(p);
    return fence;
}

// Points on the integer grid 0..9 x 0..9 (z = -x, so depth never matters).
std::vector<CQNLPt> GridPoints()
{
    std::vector<CQNLPt> points;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            points.push_back(Pt(static_cast<float>(i), static_cast<float>(j), -static_cast<float>(i)));
    return points;
}

class EditFuncCuts : public ::testing::Test {
protected:
    void SetUp() override { m_Edit.SetCamera(&m_Camera); }
    CFixedCamera m_Camera;
    CQNLEditFunc m_Edit;
};

struct FenceCase {
    int mode;
    CObjPtCloud fence;
    size_t first, second;
    int code;
};

// Fence [1.5, 4.5] x [1.5, 4.5] holds 9 grid points (2..4 x 2..4).
std::vector<FenceCase> FenceCases()
{
    return {
        {0, Fence(1.5f, 1.5f, 4.5f, 4.5f), 91, 0, 2},
        {1, Fence(1.5f, 1.5f, 4.5f, 4.5f), 9, 0, 2},
        {2, Fence(1.5f, 1.5f, 4.5f, 4.5f), 9, 91, 0},
        {2, Fence(-1, -1, 10, 10), 100, 0, 2},      // wholly inside
        {2, Fence(20, 20, 30, 30), 0, 100, 1},      // wholly outside
        {1, Fence(20, 20, 30, 30), 0, 0, 3},        // Outside keeps nothing
        {1, [] {                                    // two points have no inside
             CObjPtCloud f;
             f.AddPoint(Pt(-1, -1));
             f.AddPoint(Pt(10, 10));
             return f;
         }(),
         0, 0, 3},
    };
}

} // namespace

TEST_F(EditFuncCuts, PointListsAndIndexedCloudsSplitByTheModeAndReportEmptyOutputs)
{
    for (const FenceCase& c : FenceCases()) {
        CObjPtCloud list, first, second;
        CObjPointCloud cloud(0, true), cloudFirst(0, true), cloudSecond(0, true);
        for (CQNLPt p : GridPoints()) {
            p.colour = 7, p.state = 3, p.nz = 1;
            list.AddPoint(p);
            cloud.AddPoint(p.x, p.y, p.z);
        }
        list.m_bHasNormals = true;
        EXPECT_EQ(m_Edit.CutPtCloudByFence(&list, &first, &second, c.mode, &c.fence), c.code) << c.mode;
        EXPECT_EQ(first.m_Points.size(), c.first);
        EXPECT_EQ(second.m_Points.size(), c.second);
        EXPECT_TRUE(first.m_bHasNormals && second.m_bHasNormals);
        for (const CQNLPt& p : first.m_Points)
            ASSERT_TRUE(p.colour == 7 && p.state == 3 && p.nz == 1) << "whole records are copied";
        // The screen-space variant of the indexed cloud gives the same split.
        EXPECT_EQ(m_Edit.CutPointCloudByFence(&cloud, &cloudFirst, &cloudSecond, c.mode, &c.fence), c.code);
        EXPECT_EQ(cloudFirst.m_Points.size(), c.first);
        EXPECT_EQ(cloudSecond.m_Points.size(), c.second);
    }
    CObjPtCloud empty, a, b;
    const CObjPtCloud fence = Fence(0, 0, 1, 1);
    EXPECT_EQ(m_Edit.CutPtCloudByFence(&empty, &a, &b, 2, &fence), 3);
}

TEST_F(EditFuncCuts, TriangleCloudsKeepWholeTrianglesAndShareCornersAgain)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 1); // squares x 0..4, y 0..1
    CObjTriangCloud source(0, true);
    m_Edit.CopyTriMeshToTriangCloud(&sheet, &source);
    // The fence holds the corners with x <= 2: the two left squares lie wholly inside, the
    // third square straddles the fence line.
    const CObjPtCloud fence = Fence(-0.5f, -0.5f, 2.5f, 1.5f);
    struct Case {
        int mode;
        int firstTriangles, firstPoints, secondTriangles, code;
    };
    const Case cases[] = {
        {0, 2, 4, 0, 2}, // only the right square has no inside corner
        {1, 4, 6, 0, 2},
        {2, 4, 6, 4, 0}, // the straddling triangles go to the second part
    };
    for (const Case& c : cases) {
        CObjTriangCloud first(0, true), second(0, true);
        EXPECT_EQ(m_Edit.CutTriangCloudByFence(&source, &first, &second, c.mode, &fence), c.code) << c.mode;
        EXPECT_EQ(first.GetNumTriangles(), c.firstTriangles) << c.mode;
        EXPECT_EQ(first.GetNumVertices(), c.firstPoints) << "coincident corners are one node";
        EXPECT_EQ(second.GetNumTriangles(), c.secondTriangles) << c.mode;
        for (int i = 0; i < first.GetNumVertices(); ++i)
            EXPECT_GE(first.GetPoint(i)->triangles.size(), 1u);
    }
}

TEST_F(EditFuncCuts, CylinderCutsCountTheSurfaceAsInsideAndKeepTheMeshStates)
{
    const float axisPoint[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    CObjPtCloud cloud, first, second;
    for (const CQNLPt& p : {Pt(0, 0), Pt(2, 0), Pt(0, -2, 7), Pt(2.01f, 0), Pt(5, 5)})
        cloud.AddPoint(p);
    EXPECT_EQ(m_Edit.CutPtCloudByCylinder(&cloud, &first, &second, 2, axisPoint, axis, 2.0f), 0);
    EXPECT_EQ(first.m_Points.size(), 3u) << "the two points at distance 2 are inside";
    EXPECT_EQ(second.m_Points.size(), 2u);

    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f, 0.0f, -5.0f, -5.0f);
    for (size_t i = 0; i < sheet.m_Points.size(); ++i)
        sheet.m_Points[i].state = static_cast<int>(100 + i);
    struct Case {
        int mode, code;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 0}}) {
        CObjTriMesh inside, rest;
        EXPECT_EQ(m_Edit.CutTriMeshByCylinder(&sheet, &inside, &rest, c.mode, axisPoint, axis, 2.5f), c.code);
        for (size_t i = 0; i < sheet.m_Points.size(); ++i)
            ASSERT_EQ(sheet.m_Points[i].state, static_cast<int>(100 + i)) << "mode " << c.mode;
        // The outputs carry the states the vertices had.
        for (const CQNLPt& p : inside.m_Points)
            ASSERT_GE(p.state, 100);
        if (c.mode == 2)
            EXPECT_EQ(inside.GetNumTriangles() + rest.GetNumTriangles(), sheet.GetNumTriangles());
        if (c.mode == 1)
            for (const CQNLPt& p : inside.m_Points)
                EXPECT_LE(p.x * p.x + p.y * p.y, 2.5f * 2.5f);
    }
}

namespace {

// A 9 x 9 sheet (100 vertices, 64 off the border) at z = 0 plus, 1 above it, a small
// blocking triangle over every inner vertex but the first `free` ones.
void MakeBlockedSheet(CObjTriMesh& mesh, CObjTriMesh& part, int free)
{
    MakeSheet(part, 9, 9);
    mesh.Append(&part);
    int inner = 0;
    for (const CQNLPt& p : part.m_Points) {
        if (p.x == 0 || p.y == 0 || p.x == 9 || p.y == 9 || inner++ < free)
            continue;
        const int a = AddTestPoint(mesh, p.x - 0.2f, p.y - 0.2f, 1);
        const int b = AddTestPoint(mesh, p.x + 0.3f, p.y - 0.2f, 1);
        const int c = AddTestPoint(mesh, p.x - 0.2f, p.y + 0.3f, 1);
        AddTestTriangle(mesh, a, b, c);
    }
    mesh.CalcBoundingBox();
}

} // namespace

TEST_F(EditFuncCuts, APartIsVisibleWhenMoreThanATenthOfAllItsVerticesSeeNothing)
{
    const float up[3] = {0, 0, 1};
    struct Case {
        int free;
        bool visible;
    };
    for (const Case& c : {Case{11, true}, Case{10, false}, Case{0, false}}) {
        CObjTriMesh mesh, part;
        MakeBlockedSheet(mesh, part, c.free);
        ASSERT_EQ(part.GetNumPoints(), 100);
        EXPECT_EQ(m_Edit.IsPartVisible(&mesh, &part, up), c.visible) << c.free << " free vertices";
    }
    // Border vertices never count, and a part without vertices is not visible either.
    CObjTriMesh triangle, empty;
    MakeSheet(triangle, 1, 1);
    EXPECT_FALSE(m_Edit.IsPartVisible(&triangle, &triangle, up));
    EXPECT_FALSE(m_Edit.IsPartVisible(&triangle, &empty, up));
}

TEST(GuardedParallel, TheFirstErrorComesBackAsItWasAndStopsTheLoop)
{
    auto run = [](auto thrower) {
        return QnlGuardedParallelFor(100000, [&](size_t i) {
            if (i == 5000)
                thrower();
        });
    };
    const std::exception_ptr cancel = run([] { throw CCancelException(); });
    EXPECT_THROW(std::rethrow_exception(cancel), CCancelException);
    const std::exception_ptr failure = run([] { throw std::runtime_error("bad"); });
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    EXPECT_EQ(run([] {}), nullptr);
}

TEST_F(EditFuncCuts, TheMeshFenceCutRemovesOnlyWhatTheViewerSees)
{
    // Two sheets of 8 x 8 squares of 0.5, one 1 below the other, both 0..4 x 0..4; the fence
    // holds the vertices with x, y in 1..2.5 (4 x 4, four of them off the region's border).
    CObjTriMesh mesh, lower;
    MakeSheet(mesh, 8, 8, 0.5f);
    MakeSheet(lower, 8, 8, 0.5f, -1.0f);
    mesh.Append(&lower);
    mesh.CalcBoundingBox();
    for (CQNLPt& p : mesh.m_Points)
        p.state = 42;
    const CObjPtCloud fence = Fence(0.6f, 0.6f, 2.9f, 2.9f);
    const int all = mesh.GetNumTriangles();
    auto lowerTriangles = [](const CObjTriMesh& m) {
        int n = 0;
        for (const CQNLMeshTri& t : m.m_Triangles)
            n += m.m_Points[t.v[0]].z < -0.5f ? 1 : 0;
        return n;
    };

    // Inside: the 18 triangles of the square 1..2.5 x 1..2.5 lie wholly inside; the upper ones
    // are cut, the lower ones are hidden behind them and stay.
    CObjTriMesh first, second;
    EXPECT_EQ(m_Edit.CutTriMeshByFence(&mesh, &first, &second, 0, &fence), 2);
    EXPECT_EQ(first.GetNumTriangles(), all - 18);
    EXPECT_EQ(lowerTriangles(first), 128);
    EXPECT_EQ(second.GetNumPoints(), 0);
    for (const CQNLPt& p : first.m_Points)
        ASSERT_EQ(p.state, 42) << "the results carry the vertex states";
    for (const CQNLPt& p : mesh.m_Points)
        ASSERT_EQ(p.state, 42) << "the source states are restored";

    // Split: the seen outside region (upper sheet without the straddling ring) is the second
    // result; the lower sheet is hidden, so it stays in the first with the rest.
    CObjTriMesh keep, seen;
    EXPECT_EQ(m_Edit.CutTriMeshByFence(&mesh, &keep, &seen, 2, &fence), 0);
    EXPECT_EQ(keep.GetNumTriangles() + seen.GetNumTriangles(), all);
    EXPECT_EQ(lowerTriangles(keep), 128);
    EXPECT_EQ(lowerTriangles(seen), 0);
    EXPECT_GT(seen.GetNumTriangles(), 64);

    // Fewer than three fence points mark nothing: Inside returns the whole mesh.
    CObjPtCloud line;
    line.AddPoint(Pt(0, 0));
    line.AddPoint(Pt(4, 4));
    CObjTriMesh whole, none;
    EXPECT_EQ(m_Edit.CutTriMeshByFence(&mesh, &whole, &none, 0, &line), 2);
    EXPECT_EQ(whole.GetNumTriangles(), all);
}
