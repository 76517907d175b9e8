// Slice-wise CT meshing of synthetic volumes: closed surfaces of the right topology close to
// the analytic shape, one vertex per cube edge (the same triangles as merging through a voxel
// grid), closing of sides and ends, and a failed slice read reported as a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "ct/CQNLCTImageStack.h"
#include "meshing/ct/CQNLMeshCT.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/ScriptedEsc.h"

namespace fs = std::filesystem;
using namespace ct_volume;

namespace {

// Records every status text, not only the last.
class CStatusRecorder : public CHeadlessUserInterface {
public:
    void SetStatusText(const std::string& text, int pane) override
    {
        CHeadlessUserInterface::SetStatusText(text, pane);
        m_Texts.push_back(text);
    }
    std::vector<std::string> m_Texts;
};

class StackFile {
public:
    StackFile(const Volume& v, const std::string& name)
        : m_Path(fs::temp_directory_path() / ("qnl_meshct_" + std::to_string(::getpid()) + "_" + name + ".rek"))
    {
        WriteBytes(m_Path, RekBytes(v, 1000, 1000));  // 1 mm voxels: voxel units are mm
        EXPECT_EQ(stack.OpenVoxelFile(m_Path), 0);
        stack.SetIsoLevel(0.5f);
    }
    ~StackFile() { fs::remove(m_Path); }
    const fs::path& Path() const { return m_Path; }
    CQNLCTImageStack stack;

private:
    fs::path m_Path;
};

// Meshes the whole stack with the grid origin at 0 and 1 mm cells.
int Mesh(CQNLCTImageStack& stack, CObjTriMesh& mesh, int closeSides = 0, int closeEnds = 0)
{
    int c, r, n;
    stack.GetSize(c, r, n);
    CQNLMeshCT mesher;
    mesher.Init(&stack, &mesh, 0, n - 1, 0, 0, 0, 1, 1, 1, closeSides, closeEnds);
    return mesher.BuildMesh();
}

// Plain marching cubes over the whole volume, merging vertices through a voxel grid.
void GridReference(CQNLCTImageStack& stack, const Volume& v, CObjTriMesh& mesh)
{
    const float origin[3] = {0, 0, 0};
    CMCGrid grid(origin, v.width, v.height, v.slices, 1.0f);
    for (int k = 0; k < v.slices; ++k)
        for (int r = 0; r < v.height; ++r)
            for (int c = 0; c < v.width; ++c)
                grid.AddCell(c, r, k);
    CMarchingCubes33 mc;
    mc.SetGrid(1, 1, 1, origin);
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    CQNLCTImage a, b;
    for (int k = 0; k + 1 < v.slices; ++k) {
        stack.CopySliceImage(a, k, 1);
        stack.CopySliceImage(b, k + 1, 1);
        for (int r = 0; r + 1 < v.height; ++r)
            for (int c = 0; c + 1 < v.width; ++c) {
                float values[8];
                stack.GetCellCorners(a, b, c, r, values);
                points.clear();
                triangles.clear();
                mc.PolygoniseGridCell(c, r, k, values, points, triangles);
                std::vector<int> map;
                for (const CQNLPt& p : points) {
                    const int index = grid.EdgeVertex(c, r, k, p.state, mesh.GetNumPoints());
                    if (index == mesh.GetNumPoints())
                        mesh.AddPoint(p);
                    map.push_back(index);
                }
                for (CQNLMeshTri t : triangles) {
                    for (int& i : t.v)
                        i = map[i];
                    mesh.AddTriangle(t);
                }
            }
    }
}

// Triangles as sorted corner-position triples, to compare meshes whatever their numbering.
std::vector<std::array<float, 9>> TriangleSet(const CObjTriMesh& mesh)
{
    std::vector<std::array<float, 9>> set;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        std::array<std::array<float, 3>, 3> c;
        for (int i = 0; i < 3; ++i)
            c[i] = {mesh.m_Points[t.v[i]].x, mesh.m_Points[t.v[i]].y, mesh.m_Points[t.v[i]].z};
        std::sort(c.begin(), c.end());
        set.push_back({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]});
    }
    std::sort(set.begin(), set.end());
    return set;
}

} // namespace

TEST(MeshCT, SphereAndTorusGiveClosedSurfacesOfTheirTopology)
{
    const int n = 24;
    const float centre = (n - 1) / 2.0f;
    struct Case { const char* name; int bits; bool torus; int euler; };
    for (Case c : {Case{"sphere8", 8, false, 2}, Case{"sphere16", 16, false, 2}, Case{"torus8", 8, true, 0},
                   Case{"torus16", 16, true, 0}}) {
        const Volume v = c.torus ? MakeTorus(n, c.bits, 6.5f, 3.0f) : MakeSphere(n, c.bits, 8.0f);
        StackFile f(v, c.name);
        CObjTriMesh mesh;
        ASSERT_EQ(Mesh(f.stack, mesh), 0) << c.name;
        const SurfaceReport report = InspectSurface(mesh);
        EXPECT_GT(mesh.GetNumTriangles(), 500) << c.name;
        EXPECT_EQ(report.edges.open, 0) << c.name;
        EXPECT_EQ(report.edges.nonManifold, 0) << c.name;
        EXPECT_EQ(report.edges.inconsistent, 0) << c.name;
        EXPECT_EQ(report.duplicates, 0) << c.name;
        EXPECT_EQ(report.euler, c.euler) << c.name;
        float worst = 0;
        for (const CQNLPt& p : mesh.m_Points) {
            const float d = c.torus ? TorusDistance(p.x, p.y, p.z, centre, centre, centre, 6.5f, 3.0f)
                                    : SphereDistance(p.x, p.y, p.z, centre, centre, centre, 8.0f);
            worst = std::max(worst, std::fabs(d));
        }
        EXPECT_LT(worst, 0.5f) << c.name;
    }
}

TEST(MeshCT, CachesShareEveryEdgeVertexLikeAVoxelGrid)
{
    const Volume v = MakeTorus(20, 8, 5.0f, 2.5f);
    StackFile f(v, "grid");
    CObjTriMesh cached, reference;
    ASSERT_EQ(Mesh(f.stack, cached), 0);
    GridReference(f.stack, v, reference);
    EXPECT_EQ(cached.GetNumPoints(), reference.GetNumPoints());
    EXPECT_EQ(TriangleSet(cached), TriangleSet(reference));
    // The cloud form holds the same vertices once each.
    CQNLMeshCT mesher;
    CObjPtCloud cloud;
    mesher.Init(&f.stack, &cloud, 0, 19, 0, 0, 0, 1, 1, 1, 0, 0);
    ASSERT_EQ(mesher.BuildPointCloud(), 0);
    EXPECT_EQ(cloud.GetNumPoints(), cached.GetNumPoints());
}

TEST(MeshCT, MaterialTouchingTheBorderIsClosedOnlyWithClosedSidesAndEnds)
{
    // Every voxel bright: without closing nothing crosses the level; closed, a box.
    const Volume v = MakeVolume(4, 3, 5, 8, [](int, int, int) { return 1.0f; });
    StackFile f(v, "full");
    CObjTriMesh open, closed;
    ASSERT_EQ(Mesh(f.stack, open), 0);
    EXPECT_EQ(open.GetNumTriangles(), 0);
    ASSERT_EQ(Mesh(f.stack, closed, 1, 1), 0);
    const SurfaceReport report = InspectSurface(closed);
    EXPECT_EQ(report.edges.open, 0);
    EXPECT_EQ(report.duplicates, 0);
    EXPECT_EQ(report.euler, 2);
    float zmin = 1e9f, zmax = -1e9f;
    for (const CQNLPt& p : closed.m_Points) {
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    EXPECT_GT(zmin, -1.0f);  // capped within one slice spacing below slice 0 ...
    EXPECT_LT(zmax, 5.0f);   // ... and above slice 4
    // Closed ends only: the open sides along the border stay open.
    CObjTriMesh ends;
    ASSERT_EQ(Mesh(f.stack, ends, 0, 1), 0);
    EXPECT_GT(InspectSurface(ends).edges.open, 0);
}

TEST(MeshCT, AValueAtTheLevelCountsAsBelow)
{
    // Grey exactly 0.5 everywhere but one voxel at 1: only that voxel is inside.
    const Volume v = MakeVolume(3, 3, 3, 16, [](int c, int r, int k) { return c == 1 && r == 1 && k == 1 ? 1.0f : 0.5f; });
    StackFile f(v, "level");
    f.stack.SetIsoLevel(float(v.At(0, 0, 0)) / 65535.0f);
    CObjTriMesh mesh;
    ASSERT_EQ(Mesh(f.stack, mesh), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 6);  // the six edges around voxel (1, 1, 1)
    EXPECT_EQ(InspectSurface(mesh).euler, 2);
}

TEST(MeshCT, StatusTextsOfARunAndAFailedSliceReadFailsTheRun)
{
    const Volume v = MakeSphere(12, 8, 4.0f);
    StackFile f(v, "whole");
    CStatusRecorder ui;
    CInstalledUI installed(ui);
    CObjTriMesh whole;
    ASSERT_EQ(Mesh(f.stack, whole), 0);
    const std::vector<std::string> expected = {"Meshing slice 2 of 12", "Meshing slice 11 of 12",
                                               "Calculating normals...", "Ready"};
    ASSERT_EQ(ui.m_Texts.size(), 12u);  // slices 2 .. 11 (the closing pair has none), then two
    EXPECT_EQ(ui.m_Texts.front(), expected[0]);
    EXPECT_EQ(ui.m_Texts[9], expected[1]);
    EXPECT_EQ(ui.m_Texts[10], expected[2]);
    EXPECT_EQ(ui.m_Texts[11], expected[3]);
    ui.m_Texts.clear();
    StackFile cut(v, "cut");
    fs::resize_file(cut.Path(), 2048 + 12 * 12 * 8);  // slices 8 .. 11 are gone
    CObjTriMesh mesh;
    EXPECT_EQ(Mesh(cut.stack, mesh), -1);
    EXPECT_TRUE(std::find(ui.m_Texts.begin(), ui.m_Texts.end(), "Ready") == ui.m_Texts.end());
}

TEST(MeshCT, TheBarFollowsTheSlicePairsAndEscStopsTheWalkThere)
{
    const Volume v = MakeSphere(12, 8, 4.0f);
    StackFile f(v, "progress");
    {
        CScriptedEsc none(-1);
        CObjTriMesh mesh;
        ASSERT_EQ(Mesh(f.stack, mesh), 0);
        const std::vector<int>& shown = none.m_UI.m_Progress;
        ASSERT_EQ(shown.size(), 12u) << "eleven pairs, then the emptied bar";
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end() - 1));
        EXPECT_GT(shown.front(), 0);
        EXPECT_EQ(shown.back(), 0);
    }
    // ESC at the fourth pair: the walk ends there with the bar emptied, for the mesh and the
    // cloud alike.
    for (bool cloud : {false, true}) {
        SCOPED_TRACE(cloud);
        CScriptedEsc esc(4);
        CObjTriMesh mesh;
        CObjPtCloud points;
        CQNLMeshCT mesher;
        if (cloud)
            mesher.Init(&f.stack, &points, 0, 11, 0, 0, 0, 1, 1, 1, 0, 0);
        else
            mesher.Init(&f.stack, &mesh, 0, 11, 0, 0, 0, 1, 1, 1, 0, 0);
        EXPECT_EQ(cloud ? mesher.BuildPointCloud() : mesher.BuildMesh(), kQnlStopped);
        const std::vector<int>& shown = esc.m_UI.m_Progress;
        ASSERT_EQ(shown.size(), 5u) << "four pairs, then the emptied bar";
        EXPECT_EQ(shown.back(), 0);
        EXPECT_NE(esc.m_UI.m_StatusText[0], "Ready");
    }
}
