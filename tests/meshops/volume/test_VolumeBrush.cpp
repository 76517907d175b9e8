// Brush steps on a volume and its mesh, the split union and its piece selection, triangle
// removal and the transfer of vertex attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "meshops/volume/CQNLExtMCGrid.h"
#include "tests/meshops/volume/VolumeChecks.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The states of the voxels (the meshing reads only these and the crossings).
std::vector<bool> States(const CQNLExtMCGrid& v)
{
    std::vector<bool> d;
    for (const CQNLVoxel& x : v.m_Voxels)
        d.push_back(x.dx > 0);
    return d;
}

float MinZ(const CObjTriMesh& m)
{
    float z = 1e9f;
    for (const CQNLMeshTri& t : m.m_Triangles)
        for (int v : t.v)
            z = std::min(z, m.m_Points[v].z);
    return z;
}

float MaxZ(const CObjTriMesh& m)
{
    float z = -1e9f;
    for (const CQNLMeshTri& t : m.m_Triangles)
        for (int v : t.v)
            z = std::max(z, m.m_Points[v].z);
    return z;
}

} // namespace

TEST(VolumeBrush, CapsuleRemovalReMeshesOnlyItsBox)
{
    MeshTestDocument();
    const float res = 0.1f;
    CObjTriMesh box;
    MakeBox(box, 0.03f, 0.04f, 0.05f, 3.03f, 3.04f, 2.05f);
    CQNLExtMCGrid v, work, none;
    ASSERT_EQ(v.ScanConvert(&box, res), 0);
    CObjTriMesh mesh;
    ASSERT_EQ(v.MeshDualMC(&mesh, false), 0);
    const int points = mesh.GetNumPoints(), tris = mesh.GetNumTriangles();
    const double fullVolume = EnclosedVolume(mesh);

    // A capsule dug into the top face.
    const float a[3] = {1.0f, 1.5f, 2.05f}, b[3] = {2.0f, 1.5f, 2.05f};
    int first = -1;
    ASSERT_EQ(v.DifferenceAndUpdateMesh(&none, a, b, 0.4f, &work, &mesh, &first), 0);
    EXPECT_LT(first, tris);
    EXPECT_GT(mesh.GetNumPoints(), points); // earlier vertices all kept, new ones appended
    EXPECT_EQ(v.m_VertexVoxels.size(), 3u * mesh.GetNumPoints());
    EXPECT_LT(MinZ(mesh), 1.7f);
    // The patched mesh encloses what a full meshing of the changed volume encloses.
    CObjTriMesh full;
    ASSERT_EQ(v.MeshDualMC(&full, false), 0);
    EXPECT_NEAR(EnclosedVolume(mesh), EnclosedVolume(full), 1e-3);
    EXPECT_LT(EnclosedVolume(full), fullVolume - 0.2);

    // A protected volume that covers the capsule leaves the volume unchanged.
    CQNLExtMCGrid guard;
    CObjTriMesh guardBox;
    MakeBox(guardBox, 0.4f, 0.9f, 1.4f, 2.6f, 2.1f, 2.6f);
    ASSERT_EQ(guard.ScanConvert(&guardBox, res), 0);
    ASSERT_EQ(v.ScanConvert(&box, res), 0);
    mesh.Clear();
    ASSERT_EQ(v.MeshDualMC(&mesh, false), 0);
    CObjTriMesh meshedBefore, meshedAfter;
    ASSERT_EQ(v.MeshDualMC(&meshedBefore, false), 0);
    ASSERT_EQ(v.DifferenceAndUpdateMesh(&guard, a, b, 0.4f, &work, &mesh, &first), 0);
    ASSERT_EQ(v.MeshDualMC(&meshedAfter, false), 0);
    ASSERT_EQ(meshedAfter.GetNumPoints(), meshedBefore.GetNumPoints());
    for (int p = 0; p < meshedAfter.GetNumPoints(); ++p)
        ASSERT_EQ(meshedAfter.m_Points[p].z, meshedBefore.m_Points[p].z);
    const std::vector<bool> before = States(v);

    // A protected volume of another resolution is refused; volume and mesh stay as they were.
    CQNLExtMCGrid coarse;
    ASSERT_EQ(coarse.ScanConvert(&guardBox, 0.3f), 0);
    const int trisBefore = mesh.GetNumTriangles();
    EXPECT_EQ(v.DifferenceAndUpdateMesh(&coarse, a, b, 0.4f, &work, &mesh, &first), -1);
    EXPECT_EQ(States(v), before);
    EXPECT_EQ(mesh.GetNumTriangles(), trisBefore);
}

TEST(VolumeBrush, SplitUnionAddsTheHighestLargePiece)
{
    MeshTestDocument();
    const float res = 0.1f;
    const float up[3] = {0, 0, 1};
    CObjTriMesh slab;
    MakeBox(slab, 0.03f, 0.04f, 0.05f, 3.03f, 3.04f, 1.05f);
    CQNLExtMCGrid base;
    ASSERT_EQ(base.ScanConvert(&slab, res), 0);

    // A tool inside the base: nothing is added.
    CObjTriMesh inside;
    MakeIcosphere(inside, 3, 0.3f, {1.5f, 1.5f, 0.55f});
    CQNLExtMCGrid tool, v(base);
    ASSERT_EQ(tool.ScanConvert(&inside, res), 0);
    const std::vector<bool> before = States(v);
    EXPECT_EQ(v.SplitUnion(0, 0, 0, &base, &tool, up), 0);
    EXPECT_EQ(States(v), before);

    // A rod through the slab sticks out above and below: only the upper piece is added.
    CObjTriMesh rod;
    MakeBox(rod, 1.23f, 1.24f, -0.95f, 1.83f, 1.84f, 2.05f);
    ASSERT_EQ(tool.ScanConvert(&rod, res), 0);
    ASSERT_EQ(v.SplitUnion(0, 0, 0, &base, &tool, up), 0);
    CObjTriMesh result;
    ASSERT_EQ(v.MeshDualMC(&result, true), 0);
    volumetest::ExpectSoundMesh(result, "split union");
    EXPECT_GT(MaxZ(result), 1.9f);
    EXPECT_GT(MinZ(result), -0.05f);
    // Downward, the lower piece wins.
    const float down[3] = {0, 0, -1};
    CQNLExtMCGrid w(base);
    ASSERT_EQ(w.SplitUnion(0, 0, 0, &base, &tool, down), 0);
    result.Clear();
    ASSERT_EQ(w.MeshDualMC(&result, true), 0);
    EXPECT_LT(MaxZ(result), 1.2f);
    EXPECT_LT(MinZ(result), -0.8f);
}

TEST(VolumeBrush, PieceSelectionIgnoresSmallPieces)
{
    MeshTestDocument();
    CObjTriMesh mesh, low, high, tiny, part;
    MakeIcosphere(low, 2, 1.0f, {0, 0, 0});     // 320 triangles
    MakeIcosphere(high, 2, 1.0f, {5, 0, 0.5f});  // higher by 0.5
    MakeIcosphere(tiny, 1, 0.2f, {0, 0, 9});     // 80 triangles, 42 vertices: ignored
    mesh.Append(&low);
    mesh.Append(&tiny);
    mesh.Append(&high);
    for (CQNLPt& p : mesh.m_Points)
        p.state = 7;
    CQNLExtMCGrid v;
    const float up[3] = {0, 0, 1};
    EXPECT_EQ(v.SelectSplitPart(&mesh, up, &part), 2);
    ASSERT_EQ(part.GetNumTriangles(), 320);
    float box[6];
    part.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 4.0f, 1e-4);
    // Piece vertices carry their index in the mesh; the mesh's own states are restored.
    for (const CQNLPt& p : part.m_Points)
        EXPECT_FLOAT_EQ(mesh.m_Points[p.state].x, p.x);
    EXPECT_TRUE(std::all_of(mesh.m_Points.begin(), mesh.m_Points.end(), [](const CQNLPt& p) { return p.state == 7; }));

    // One large piece among small ones: its count of pieces comes back.
    CObjTriMesh single, onlySmall;
    single.Append(&low);
    single.Append(&tiny);
    EXPECT_EQ(v.SelectSplitPart(&single, up, &part), 2);
    EXPECT_EQ(part.GetNumTriangles(), 320);
    onlySmall.Append(&tiny);
    part.Clear();
    EXPECT_EQ(v.SelectSplitPart(&onlySmall, up, &part), 0);
    EXPECT_EQ(part.GetNumTriangles(), 0);
}

TEST(VolumeBrush, DeleteTrianglesAndTransferAttributes)
{
    MeshTestDocument();
    CObjTriMesh mesh;
    MakeSheet(mesh, 3, 2, 1.0f); // 12 triangles
    std::multiset<std::array<int, 3>> expected;
    const std::vector<int> drop = {0, 5, 10, 11};
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        if (std::find(drop.begin(), drop.end(), t) == drop.end())
            expected.insert({mesh.m_Triangles[t].v[0], mesh.m_Triangles[t].v[1], mesh.m_Triangles[t].v[2]});
    const int points = mesh.GetNumPoints();
    CQNLExtMCGrid::DeleteTriangles(&mesh, drop);
    std::multiset<std::array<int, 3>> left;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        left.insert({t.v[0], t.v[1], t.v[2]});
    EXPECT_EQ(left, expected);
    EXPECT_EQ(mesh.GetNumPoints(), points);

    // Attributes from a reference sheet: states and colours blended, -1 beyond the distance.
    CObjTriMesh reference;
    MakeSheet(reference, 1, 1, 2.0f);
    for (CQNLPt& p : reference.m_Points) {
        p.state = p.x > 1 ? 100 : 0;
        p.colour = p.x > 1 ? 0x00FF0000 : 0x000000FF; // red at x = 2, blue at x = 0
    }
    reference.m_bVertexColors = true;
    CQNLExtMCGrid v;
    v.m_pReferenceMesh = &reference;
    CObjTriMesh probe;
    AddTestPoint(probe, 0.5f, 1.0f, 0.001f); // a quarter of the way
    AddTestPoint(probe, 0.5f, 1.0f, 0.5f);   // too far
    v.TransferVertexAttributes(&probe, 0.002f);
    EXPECT_EQ(probe.m_Points[0].state, 25);
    EXPECT_EQ((probe.m_Points[0].colour >> 16) & 0xFF, 63);   // red channel 0.25 x 255
    EXPECT_EQ(probe.m_Points[0].colour & 0xFF, 191);          // blue channel 0.75 x 255
    EXPECT_EQ((probe.m_Points[0].colour >> 8) & 0xFF, 0);
    EXPECT_EQ(probe.m_Points[1].state, -1);
}
