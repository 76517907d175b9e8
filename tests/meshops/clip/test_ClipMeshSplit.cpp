// Inserting projected curves into meshes and splitting meshes along them: side marks, one
// vertex per crossing, no triangle or area lost, orientation, leaks through gaps, real scans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/meshops/CurveOnMeshChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"


namespace {

double Area(const CObjTriMesh& m)
{
    double sum = 0;
    for (const CQNLMeshTri& t : m.m_Triangles) {
        const CQNLPt &a = m.m_Points[t.v[0]], &b = m.m_Points[t.v[1]], &c = m.m_Points[t.v[2]];
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        sum += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    return sum;
}

void AddCurvePoint(CObjPtCloud& c, double x, double y, double z, float nx = 0, float ny = 0, float nz = -1)
{
    CQNLPt p{};
    p.x = float(x), p.y = float(y), p.z = float(z);
    p.nx = nx, p.ny = ny, p.nz = nz;
    p.colour = 0xC0C0C0;
    c.m_Points.push_back(p);
}

// The square [x0, x1] x [y0, y1] at height z, counter-clockwise seen from +z (or clockwise),
// sampled every 0.5.
CObjPtCloud Square(double x0, double y0, double x1, double y1, double z, bool ccw)
{
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    CObjPtCloud c;
    for (int s = 0; s < 4; ++s) {
        const int a = ccw ? s : 3 - s, b = ccw ? (s + 1) % 4 : (6 - s) % 4;
        const double dx = corners[b][0] - corners[a][0], dy = corners[b][1] - corners[a][1];
        const int steps = int(std::ceil(std::hypot(dx, dy) / 0.5));
        for (int i = 0; i < steps; ++i)
            AddCurvePoint(c, corners[a][0] + dx * i / steps, corners[a][1] + dy * i / steps, z);
    }
    return c;
}

// Even-odd test of (x, y) against the closed polyline in x-y.
bool InsideXY(const CObjPtCloud& c, double x, double y)
{
    bool in = false;
    const int n = c.GetNumPoints();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const CQNLPt &a = c.m_Points[i], &b = c.m_Points[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (double(b.y) - a.y) + a.x)
            in = !in;
    }
    return in;
}

int CountFlag(const CObjTriMesh& m, int flag)
{
    int n = 0;
    for (const CQNLMeshTri& t : m.m_Triangles)
        n += t.flag == flag;
    return n;
}

class ClipMeshSplit : public testing::Test {
protected:
    void SetUp() override
    {
        MeshTestApp();
        MakeSheet(sheet, 20, 20);
    }
    CObjTriMesh sheet;
};

} // namespace

TEST_F(ClipMeshSplit, InsertionCutsEveryCrossedTriangleInThreeWithOneVertexPerCrossing)
{
    CObjPtCloud square = Square(5.3, 5.3, 14.7, 14.7, 1.0, true), projected;
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&square, true, &sheet, &projected, 2.0f), 0);
    const int n = projected.GetNumPoints();
    CObjPtCloud copy = projected;
    CObjTriMesh work, again;
    EXPECT_EQ(clip.InsertCurveIntoMesh(&sheet, &projected, true, &work), 0);
    // A closed curve crosses n triangles: each replaced by three, one new vertex per crossing.
    EXPECT_EQ(work.GetNumTriangles(), sheet.GetNumTriangles() + 2 * n);
    EXPECT_EQ(work.GetNumPoints(), sheet.GetNumPoints() + n);
    EXPECT_EQ(CountFlag(work, 1) + CountFlag(work, 2), 3 * n);
    for (int i = 0; i < n; ++i) {
        const CQNLPt& v = work.m_Points[projected.m_Points[i].state];
        EXPECT_EQ(v.x, copy.m_Points[i].x);
        EXPECT_EQ(v.y, copy.m_Points[i].y);
    }
    // Left marks lie inside the projected curve, right marks outside.
    for (const CQNLMeshTri& t : work.m_Triangles) {
        if (t.flag != 1 && t.flag != 2)
            continue;
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k)
            cx += work.m_Points[t.v[k]].x / 3.0, cy += work.m_Points[t.v[k]].y / 3.0;
        const bool inside = InsideXY(copy, cx, cy);
        EXPECT_EQ(inside, t.flag == 1) << cx << " " << cy;
    }
    // The input keeps its geometry: a second insertion gives the same mesh.
    EXPECT_EQ(clip.InsertCurveIntoMesh(&sheet, &copy, true, &again), 0);
    ASSERT_EQ(again.GetNumTriangles(), work.GetNumTriangles());
    for (int t = 0; t < work.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(again.m_Triangles[t].v[k], work.m_Triangles[t].v[k]);
}

TEST_F(ClipMeshSplit, ClosedBorderCounterClockwiseGivesTheEnclosedPatchClockwiseSwapsTheRoles)
{
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw ? "counter-clockwise" : "clockwise");
        CObjPtCloud square = Square(5.3, 5.3, 14.7, 14.7, 1.0, ccw), projected;
        CObjTriMesh inner, outer;
        CQNLClipMesh clip;
        ASSERT_EQ(clip.SplitMesh(&sheet, &square, true, &inner, &outer, &projected, -1, -1, 2.0f), 0);
        const double enclosed = ccw ? Area(inner) : Area(outer);
        const double rest = ccw ? Area(outer) : Area(inner);
        EXPECT_NEAR(Area(inner) + Area(outer), 400.0, 1e-3);
        EXPECT_NEAR(enclosed, 9.4 * 9.4, 3.0);
        EXPECT_NEAR(rest, 400.0 - 9.4 * 9.4, 3.0);
        const CObjTriMesh& patch = ccw ? inner : outer;
        for (const CQNLPt& p : patch.m_Points) {
            EXPECT_GT(p.x, 4.0);
            EXPECT_LT(p.x, 16.0);
        }
        for (const CQNLMeshTri& t : inner.m_Triangles)
            EXPECT_EQ(t.flag, 0);
    }
}

// Several threads may split one mesh at once (the element builders share the model): the
// projection and the insertion read the mesh's marks and never write them, and marks the mesh
// carries do not leak into the side marks of the split.
TEST_F(ClipMeshSplit, SplittingLeavesTheMeshMarksAsTheyWere)
{
    for (size_t t = 0; t < sheet.m_Triangles.size(); ++t)
        sheet.m_Triangles[t].flag = static_cast<int>(t % 3) + 1;
    for (size_t v = 0; v < sheet.m_Points.size(); ++v)
        sheet.m_Points[v].state = static_cast<int>(v % 2) + 1;
    const CObjTriMesh before = sheet;
    CObjPtCloud square = Square(5.3, 5.3, 14.7, 14.7, 1.0, true), projected;
    CObjTriMesh inner, outer;
    ASSERT_EQ(CQNLClipMesh().SplitMesh(&sheet, &square, true, &inner, &outer, &projected, -1, -1, 2.0f), 0);
    EXPECT_NEAR(Area(inner), 9.4 * 9.4, 3.0);
    EXPECT_NEAR(Area(outer), 400.0 - 9.4 * 9.4, 3.0);
    for (size_t t = 0; t < sheet.m_Triangles.size(); ++t)
        ASSERT_EQ(sheet.m_Triangles[t].flag, before.m_Triangles[t].flag) << "triangle " << t;
    for (size_t v = 0; v < sheet.m_Points.size(); ++v)
        ASSERT_EQ(sheet.m_Points[v].state, before.m_Points[v].state) << "point " << v;
}

TEST_F(ClipMeshSplit, OpenLineFromBorderToBorderSplitsAStrip)
{
    CObjTriMesh strip, inner, outer;
    MakeSheet(strip, 20, 4);
    CObjPtCloud line, projected;
    for (int i = 0; i <= 10; ++i)
        AddCurvePoint(line, 10.3, -0.2 + 0.44 * i, 0.5);
    CQNLClipMesh clip;
    ASSERT_EQ(clip.SplitMesh(&strip, &line, false, &inner, &outer, &projected, -1, -1, 2.0f), 0);
    // Going up in +y, the left side is the one towards -x.
    EXPECT_NEAR(Area(inner), 10.3 * 4, 0.3);
    EXPECT_NEAR(Area(outer), 9.7 * 4, 0.3);
    for (const CQNLPt& p : inner.m_Points) // a halved end triangle may reach the next column
        EXPECT_LE(p.x, 11.0f);
}

TEST_F(ClipMeshSplit, FailuresLeaveTheOutputsUnchanged)
{
    CObjTriMesh inner, outer, work;
    MakeSheet(inner, 1, 1);
    const int innerBefore = inner.GetNumTriangles();
    CQNLClipMesh clip;
    {
        // An open line that ends inside the mesh: no border edge to move its ends to.
        CObjPtCloud line, projected;
        for (int i = 0; i <= 10; ++i)
            AddCurvePoint(line, 10.3, 5 + 0.5 * i, 0.5);
        EXPECT_EQ(clip.SplitMesh(&sheet, &line, false, &inner, &outer, &projected, -1, -1, 2.0f), -1);
    }
    {
        // Nothing marked right of a curve: no outer neighbour, so nothing is separated.
        CMonitorLogCapture log;
        MakeSheet(work, 3, 3);
        for (CQNLMeshTri& t : work.m_Triangles)
            t.flag = 1;
        EXPECT_EQ(clip.SplitByRegionGrowing(&work, &inner, &outer), -1);
        EXPECT_TRUE(log.Has("Splitting failed, penetration!\n"));
    }
    EXPECT_EQ(inner.GetNumTriangles(), innerBefore);
    EXPECT_EQ(outer.GetNumTriangles(), 0);
}

namespace {

// A scan, the axis its occlusal side faces (index and sign) and whether it needs the topology
// clean-up (multiple edges, single-vertex connections, flipped triangles) before a split.
struct ScanCase {
    const char* file;
    int axis;
    float sign;
    bool cleanUp;
};

const ScanCase kScans[] = {
    {"dental/lower_full_16k.ply", 1, 1.0f, false},
    {"dental/upper_ios_100k.stl", 2, -1.0f, true},
};

class ClipMeshSplitScan : public testing::TestWithParam<ScanCase> {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        MeshTestApp();
        const ScanCase& c = GetParam();
        CQNLImportData importer(1);
        const std::string path = SharedDataPath(c.file);
        ASSERT_EQ(path.ends_with(".ply") ? importer.ReadPLY(path, &scan) : importer.ReadSTL(path, &scan), 0);
        if (c.cleanUp) {
            CQNLMeshFunc f;
            f.RemoveMultiEdges(&scan, &scan);
            f.ClearSingleVertexConnections(&scan, &scan, 0);
            f.AlignNormals(&scan, &scan);
        }
        scan.CalcNormals();
    }
    // A circle of the radius around the cusp tip farthest towards the occlusal side, 5 mm above
    // it, counter-clockwise seen from there, normals pointing down onto the scan.
    CObjPtCloud Circle(double radius)
    {
        return curve_checks::CircleAboveCusp(scan, GetParam().axis, GetParam().sign, radius, 120, tip, up);
    }
    // Distance of the point from the tip across the occlusal direction.
    double FromTipAcross(const CQNLPt& p) const
    {
        const double d[3] = {p.x - tip[0], p.y - tip[1], p.z - tip[2]};
        const double along = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
        return std::sqrt(std::max(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - along * along));
    }
    CObjTriMesh scan;
    float tip[3] = {0, 0, 0};
    float up[3] = {0, 0, 0};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Scans, ClipMeshSplitScan, testing::ValuesIn(kScans),
                         [](const testing::TestParamInfo<ScanCase>& info) { return info.param.cleanUp ? "Upper" : "Lower"; });

TEST_P(ClipMeshSplitScan, CircleAroundAToothSplitsItOffWithoutLosingArea)
{
    CObjPtCloud circle = Circle(3.0), projected;
    CObjTriMesh inner, outer;
    const double total = Area(scan);
    CQNLClipMesh clip;
    CMonitorLogCapture log;
    ASSERT_EQ(clip.SplitMesh(&scan, &circle, true, &inner, &outer, &projected, -1, -1, -1.0f), 0) << log.Text();
    EXPECT_TRUE(log.Has("Check polyline: 0 holes, returned 0\n"));
    EXPECT_FALSE(log.Has("not inserted"));
    EXPECT_NEAR(Area(inner) + Area(outer), total, 1e-4 * total);
    EXPECT_GT(Area(inner), 10.0);
    EXPECT_LT(Area(inner), 0.1 * total);
    for (const CQNLPt& p : inner.m_Points)
        EXPECT_LT(FromTipAcross(p), 3.0 + 1.0);
    // Some segments on the lower scan are not traced by any plane; the edge-node path closes them.
    if (!GetParam().cleanUp)
        EXPECT_TRUE(log.Has("Init: "));
}

TEST_P(ClipMeshSplitScan, BorderWithAGapLeaksAndFails)
{
    CObjPtCloud circle = Circle(3.0), projected;
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&circle, true, &scan, &projected, -1.0f), 0);
    const int n = projected.GetNumPoints();
    ASSERT_GT(n, 20);
    projected.m_Points.erase(projected.m_Points.begin() + n / 2, projected.m_Points.begin() + n / 2 + 6);
    CObjTriMesh work, inner, outer;
    EXPECT_GT(clip.InsertCurveIntoMesh(&scan, &projected, true, &work), 0);
    CMonitorLogCapture log;
    EXPECT_EQ(clip.SplitByRegionGrowing(&work, &inner, &outer), -1);
    EXPECT_TRUE(log.Has("Splitting failed, penetration!\n"));
    EXPECT_EQ(inner.GetNumTriangles(), 0);
}
