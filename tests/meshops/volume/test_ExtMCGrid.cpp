// The sparse voxel volume: storage and lookups, scan conversion, Booleans and the dual
// marching cubes meshing, on fixtures built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>

#include "meshops/volume/CQNLExtMCGrid.h"
#include "meshops/volume/CQNLVoxelColumns.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/meshops/volume/VolumeChecks.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanClosing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

using volumetest::ExpectSoundMesh;

namespace {

// Every crossing of the volume lies on a crossed grid edge: its voxel and the neighbour one
// step along its axis exist and have opposite states.
void ExpectCrossingsBracketed(const CQNLExtMCGrid& v)
{
    int checked = 0;
    for (int p = 0; p < v.m_Crossings.GetNumPoints(); ++p) {
        const int state = v.m_Crossings.m_Points[p].state;
        if (v.m_CrossingMap[state] != p)
            continue; // superseded by a later crossing of the same edge
        const CQNLVoxel& a = v.m_Voxels[state / 3];
        const int axis = state % 3;
        const CQNLVoxel* b = v.FindVoxel(a.i + (axis == 0), a.j + (axis == 1), a.k + (axis == 2));
        ASSERT_NE(b, nullptr) << "crossing " << p;
        EXPECT_NE(a.dx > 0, b->dx > 0) << "crossing " << p << " voxel " << a.i << "," << a.j << "," << a.k << " axis " << axis << " at " << v.m_Crossings.m_Points[p].x << "," << v.m_Crossings.m_Points[p].y << "," << v.m_Crossings.m_Points[p].z << " d " << a.dx << " " << a.dy << " " << a.dz << " / " << b->dx << " " << b->dy << " " << b->dz;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// All three distances of every voxel share one sign, and every magnitude lies in (0, res].
void ExpectConsistentVoxels(const CQNLExtMCGrid& v)
{
    for (const CQNLVoxel& x : v.m_Voxels) {
        EXPECT_TRUE((x.dx > 0) == (x.dy > 0) && (x.dx > 0) == (x.dz > 0)) << x.i << " " << x.j << " " << x.k;
        for (float d : {x.dx, x.dy, x.dz}) {
            EXPECT_GT(std::fabs(d), 0.0f);
            EXPECT_LE(std::fabs(d), v.m_fResolution * 1.0001f);
        }
    }
}

// The sorted chain visits every voxel once in lexicographic order from the first voxel.
void ExpectSortedChain(const CQNLExtMCGrid& v)
{
    int idx = v.FindVoxelIndex(v.m_FirstVoxel[0], v.m_FirstVoxel[1], v.m_FirstVoxel[2]);
    ASSERT_GE(idx, 0);
    int count = 0;
    const CQNLVoxel* prev = nullptr;
    for (; idx >= 0; idx = v.m_Voxels[idx].sortedNext, ++count) {
        const CQNLVoxel& x = v.m_Voxels[idx];
        if (prev)
            ASSERT_TRUE(std::tie(prev->i, prev->j, prev->k) < std::tie(x.i, x.j, x.k)) << count << ": " << prev->i << "," << prev->j << "," << prev->k << " then " << x.i << "," << x.j << "," << x.k;
        prev = &x;
        ASSERT_LE(count, v.GetNumVoxels());
    }
    EXPECT_EQ(count, v.GetNumVoxels());
    EXPECT_EQ(v.m_CrossingMap.size(), 3u * v.GetNumVoxels());
}

// A volume storing every grid point of the box [0, n) (resolution 1) with the state the test
// gives it, and a crossing at the middle of every crossed grid edge, its normal along the
// edge towards the outside end.
template <class Inside>
void FillVolumeFromStates(CQNLExtMCGrid& v, const int n[3], Inside inside)
{
    v.Init(1.0f, 0, 0, 0, n[0], n[1], n[2]);
    bool created;
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j)
            for (int k = 0; k < n[2]; ++k) {
                CQNLVoxel* x = v.FindOrAddVoxel(i, j, k, created);
                x->dx = x->dy = x->dz = inside(i, j, k) ? -0.5f : 0.5f;
            }
    v.m_CrossingMap.assign(3 * v.GetNumVoxels(), -1);
    for (int index = 0; index < v.GetNumVoxels(); ++index) {
        const CQNLVoxel x = v.m_Voxels[index];
        for (int axis = 0; axis < 3; ++axis) {
            const CQNLVoxel* up = v.FindVoxel(x.i + (axis == 0), x.j + (axis == 1), x.k + (axis == 2));
            if (!up || (up->dx > 0) == (x.dx > 0))
                continue;
            CQNLPt p;
            p.x = x.i + 0.5f * (axis == 0), p.y = x.j + 0.5f * (axis == 1), p.z = x.k + 0.5f * (axis == 2);
            const float toOutside = x.dx > 0 ? -1.0f : 1.0f;
            p.nx = axis == 0 ? toOutside : 0, p.ny = axis == 1 ? toOutside : 0, p.nz = axis == 2 ? toOutside : 0;
            p.state = 3 * index + axis;
            v.m_CrossingMap[p.state] = v.m_Crossings.GetNumPoints();
            v.m_Crossings.AddPoint(p);
        }
    }
}

} // namespace

TEST(ExtMCGrid, NewVolumeLookupsAndRounding)
{
    MeshTestDocument();
    CQNLExtMCGrid v;
    EXPECT_EQ(v.GetNumVoxels(), 0);
    EXPECT_EQ(v.m_FirstVoxel[0], -1);
    EXPECT_EQ(v.m_FirstVoxel[1], -1);
    EXPECT_EQ(v.m_FirstVoxel[2], -1);
    ASSERT_EQ(v.m_BucketHeads.size(), 262144u);
    EXPECT_EQ(std::count(v.m_BucketHeads.begin(), v.m_BucketHeads.end(), -1), 262144);
    EXPECT_EQ(v.m_fResolution, 1.0f);
    EXPECT_FLOAT_EQ(v.m_fMargin, 0.01f);
    EXPECT_EQ(sizeof(CQNLVoxel), 36u);

    // Voxels 64 apart and of opposite sign share a bucket; all are found.
    EXPECT_EQ(v.BucketOf(1, 2, 3), v.BucketOf(65, 2, 3));
    EXPECT_EQ(v.BucketOf(1, 2, 3), v.BucketOf(-1, 2, 3));
    bool created = false;
    for (int i : {1, 65, -1}) {
        CQNLVoxel* x = v.FindOrAddVoxel(i, 2, 3, created);
        EXPECT_TRUE(created);
        EXPECT_EQ(x->bucketNext, -1);
        EXPECT_EQ(x->sortedNext, -1);
        EXPECT_EQ(x->vertexSlot, 0);
        EXPECT_EQ(x->dx, 0.0f);
    }
    EXPECT_EQ(v.GetNumVoxels(), 3);
    EXPECT_TRUE(v.m_CrossingMap.empty());
    for (int i : {1, 65, -1})
        ASSERT_NE(v.FindVoxel(i, 2, 3), nullptr);
    EXPECT_EQ(v.FindVoxel(1, 2, 3)->i, 1);
    EXPECT_EQ(v.FindVoxel(65, 2, 3)->i, 65);
    EXPECT_EQ(v.FindVoxel(-1, 2, 3)->i, -1);
    EXPECT_EQ(v.FindOrAddVoxel(65, 2, 3, created), v.FindVoxel(65, 2, 3));
    EXPECT_FALSE(created);
    EXPECT_EQ(v.GetNumVoxels(), 3);
    EXPECT_EQ(v.FindVoxel(2, 2, 3), nullptr);

    const struct {
        float x;
        int rounded;
    } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-0.5f, -1}, {0.0f, 0}, {-0.49f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;
}

TEST(ExtMCGrid, PreviousVoxelBoundsAndCopies)
{
    MeshTestDocument();
    CQNLExtMCGrid v;
    v.Init(0.5f, 0, 0, 0, 4, 4, 4);
    EXPECT_FLOAT_EQ(v.m_fMargin, 0.005f);
    bool created;
    v.FindOrAddVoxel(1, 1, 1, created);
    v.FindOrAddVoxel(2, 0, 3, created);
    EXPECT_EQ(v.FindPreviousVoxel(0, 0, 0), nullptr);
    EXPECT_EQ(v.FindPreviousVoxel(1, 1, 1), nullptr); // never the voxel itself
    EXPECT_EQ(v.FindPreviousVoxel(1, 1, 2), v.FindVoxel(1, 1, 1));
    EXPECT_EQ(v.FindPreviousVoxel(9, 9, 9), v.FindVoxel(2, 0, 3)); // clamped to the box
    EXPECT_EQ(v.FindPreviousVoxel(2, 0, 3), v.FindVoxel(1, 1, 1));

    v.m_FirstVoxel[0] = 1, v.m_FirstVoxel[1] = 1, v.m_FirstVoxel[2] = 1;
    v.ExtendBounds(-2, 1, 6);
    EXPECT_EQ(v.m_MinIdx[0], -2);
    EXPECT_EQ(v.m_Extent[0], 6); // the old maximum 3 stays inside
    EXPECT_EQ(v.m_Extent[2], 7);
    EXPECT_EQ(v.m_FirstVoxel[0], -2);

    CObjTriMesh reference;
    CQNLExtMCGrid w;
    w.m_pReferenceMesh = &reference;
    w = v;
    EXPECT_EQ(w.m_pReferenceMesh, &reference);
    EXPECT_EQ(w.GetNumVoxels(), 2);
    EXPECT_NE(w.FindVoxel(2, 0, 3), nullptr);
    CQNLExtMCGrid copy(v);
    EXPECT_EQ(copy.m_pReferenceMesh, nullptr);
    EXPECT_EQ(copy.m_fResolution, 0.5f);
    EXPECT_NE(copy.m_UnitCube.GetMeshGrid(), nullptr);
}

TEST(ExtMCGrid, ScanConvertsTheUnitCube)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CObjTriMesh cube;
    MakeCube(cube, 1.0f);
    CQNLExtMCGrid v;
    ASSERT_EQ(v.ScanConvert(&cube, 0.25f), 0);
    EXPECT_TRUE(log.Has("Scan conversion: 9 x 9 x 9, max 729 voxels, minIdx = -2, -2, -2, res = 0.250\n"));
    EXPECT_TRUE(log.Has("Removed 0 SIs using nrv idx\n"));
    ExpectCrossingsBracketed(v);
    ExpectConsistentVoxels(v);
    ExpectSortedChain(v);
    // The cube's faces lie on grid planes: the entry face is stored 1 % past the plane, so the
    // grid point on the plane x = 0 is outside and the one on x = 1 inside.
    const CQNLVoxel* onEntry = v.FindVoxel(0, 2, 2);
    const CQNLVoxel* onExit = v.FindVoxel(4, 2, 2);
    ASSERT_TRUE(onEntry && onExit);
    EXPECT_GT(onEntry->dx, 0);
    EXPECT_LT(onExit->dx, 0);
    EXPECT_NEAR(onEntry->dx, 0.0025f, 1e-6);

    // Refusals: another object type, and extents beyond 32767 voxels.
    CObjPtCloud cloud;
    EXPECT_EQ(v.ScanConvert(&cloud, 0.25f), -1);
    EXPECT_EQ(v.GetNumVoxels(), 0);
    CObjTriMesh big;
    MakeCube(big, 400.0f);
    EXPECT_EQ(v.ScanConvert(&big, 0.01f), -1);
    EXPECT_EQ(v.GetNumVoxels(), 0);
}

TEST(ExtMCGrid, SphereAndCapsuleRays)
{
    MeshTestDocument();
    CQNLExtMCGrid v;
    CObjPtCloud hits;
    const float centre[3] = {0, 0, 0}, down[3] = {0, 0, 1};
    const float tangent[3] = {1, 0, -5};
    v.IntersectRaySphere(tangent, down, centre, 1.0f, &hits);
    EXPECT_EQ(hits.GetNumPoints(), 0);
    const float through[3] = {0.5f, 0, -5};
    v.IntersectRaySphere(through, down, centre, 1.0f, &hits);
    ASSERT_EQ(hits.GetNumPoints(), 2);
    EXPECT_LT(hits.m_Points[0].z, hits.m_Points[1].z);
    EXPECT_LT(hits.m_Points[0].nz, 0); // entering normal faces the ray

    // A capsule along x from (0,0,0) to (2,0,0), radius 1: a ray through its cap adds exactly
    // two hits, the entry on the cap sphere and the exit on it.
    hits.Clear();
    const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    const float capRay[3] = {-0.5f, 0, -5};
    v.IntersectRayCapsule(capRay, down, a, b, 1.0f, &hits);
    ASSERT_EQ(hits.GetNumPoints(), 2);
    EXPECT_NEAR(hits.m_Points[0].z, -std::sqrt(0.75f), 1e-5);
    EXPECT_NEAR(hits.m_Points[1].z, std::sqrt(0.75f), 1e-5);
    hits.Clear();
    const float miss[3] = {-1.5f, 0, -5};
    v.IntersectRayCapsule(miss, down, a, b, 1.0f, &hits);
    EXPECT_EQ(hits.GetNumPoints(), 0);
}

TEST(ExtMCGrid, NestedShellsKeepTheOuterEnvelope)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CObjTriMesh shells, inner;
    MakeIcosphere(shells, 3, 2.0f);
    MakeIcosphere(inner, 3, 1.0f, {0.3f, 0, 0});
    shells.Append(&inner);
    shells.CalcBoundingBox();
    shells.CalcNormals();
    CQNLExtMCGrid v, single;
    ASSERT_EQ(v.ScanConvert(&shells, 0.2f), 0);
    EXPECT_FALSE(log.Has("Removed 0 SIs"));
    CObjTriMesh outer;
    MakeIcosphere(outer, 3, 2.0f);
    ASSERT_EQ(single.ScanConvert(&outer, 0.2f), 0);
    // Same voxels as the outer shell alone.
    ASSERT_EQ(v.GetNumVoxels(), single.GetNumVoxels());
    for (const CQNLVoxel& x : single.m_Voxels) {
        const CQNLVoxel* y = v.FindVoxel(x.i, x.j, x.k);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(x.dx > 0, y->dx > 0);
    }
}

TEST(ExtMCGrid, EmptyVolumeAndCellConfigurations)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CQNLExtMCGrid v;
    CObjTriMesh mesh;
    EXPECT_EQ(v.MeshDualMC(&mesh, false), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    EXPECT_TRUE(v.m_VertexVoxels.empty());
    EXPECT_TRUE(log.Has("  Subdivision = off\n"));

    auto edges = [](std::initializer_list<int> list) {
        int mask = 0;
        for (int e : list)
            mask |= 1 << e;
        return mask;
    };
    // Corners 0 and 6 negative: one tube through the cell; positive: two separate corners.
    const int negative06 = 255 - 1 - 64;
    ASSERT_EQ(CQNLExtMCGrid::ComponentMasks(negative06).size(), 1u);
    EXPECT_EQ(CQNLExtMCGrid::ComponentMasks(negative06)[0], edges({0, 3, 5, 6, 8, 10}));
    const auto& two = CQNLExtMCGrid::ComponentMasks(1 + 64);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], edges({0, 3, 8}));
    EXPECT_EQ(two[1], edges({5, 6, 10}));
    for (int tube : {125, 190, 215, 235})
        EXPECT_EQ(CQNLExtMCGrid::ComponentMasks(tube).size(), 1u) << tube;
    EXPECT_TRUE(CQNLExtMCGrid::ComponentMasks(0).empty());
    EXPECT_TRUE(CQNLExtMCGrid::ComponentMasks(255).empty());
    // Every crossed edge of every configuration belongs to exactly one component.
    for (int config = 0; config < 256; ++config) {
        int all = 0;
        for (int mask : CQNLExtMCGrid::ComponentMasks(config)) {
            EXPECT_EQ(all & mask, 0) << config;
            all |= mask;
        }
        EXPECT_LE(CQNLExtMCGrid::ComponentMasks(config).size(), 4u);
    }

    // Only corners 1 and 3 stored: the cycle 0, 4, 5, 1, 2, 6, 7, 3 copies forward.
    CQNLVoxel c1{1, 0, 0, -1, 0, 1.0f, 1.0f, 1.0f, -1}, c3{0, 1, 0, -1, 0, -1.0f, -1.0f, -1.0f, -1};
    const CQNLVoxel* corners[8] = {nullptr, &c1, nullptr, &c3, nullptr, nullptr, nullptr, nullptr};
    float signs[8];
    CQNLExtMCGrid::CalcCornerSigns(corners, signs);
    const float expected[8] = {-1, 1, 1, -1, -1, -1, 1, 1};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(signs[c], expected[c]) << "corner " << c;
}

TEST(ExtMCGrid, FacesJoinedInBothCellsAreSplit)
{
    auto edges = [](std::initializer_list<int> list) {
        int mask = 0;
        for (int e : list)
            mask |= 1 << e;
        return mask;
    };
    // Corners 0, 2, 4, 5 and 6 outside: the bottom face's four crossed edges lie on one chain
    // through the cell; split, that chain becomes two, one around each inside side.
    const int config = 1 + 4 + 16 + 32 + 64;
    ASSERT_EQ(CQNLExtMCGrid::ComponentMasks(config).size(), 1u);
    EXPECT_EQ(CQNLExtMCGrid::ComponentMasks(config)[0], edges({0, 1, 2, 3, 6, 7, 9}));
    EXPECT_EQ(CQNLExtMCGrid::JoinedFaces(CQNLExtMCGrid::ComponentMasks(config)), 1);
    const std::vector<int> split = CQNLExtMCGrid::ComponentMasks(config, 1);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], edges({0, 1, 9}));
    EXPECT_EQ(split[1], edges({2, 3, 6, 7}));
    EXPECT_EQ(CQNLExtMCGrid::JoinedFaces(split), 0);

    // In every configuration splitting a joined face cuts one chain into two and leaves that
    // face joined no more; the crossed edges stay the same.
    int joinedFaces = 0;
    for (int c = 0; c < 256; ++c) {
        const std::vector<int>& base = CQNLExtMCGrid::ComponentMasks(c);
        const int joined = CQNLExtMCGrid::JoinedFaces(base);
        int crossed = 0;
        for (int mask : base)
            crossed |= mask;
        for (int f = 0; f < 6; ++f) {
            if (!(joined & (1 << f)))
                continue;
            ++joinedFaces;
            const std::vector<int> cut = CQNLExtMCGrid::ComponentMasks(c, 1 << f);
            EXPECT_EQ(cut.size(), base.size() + 1) << c << " face " << f;
            EXPECT_EQ(CQNLExtMCGrid::JoinedFaces(cut) & (1 << f), 0) << c << " face " << f;
            int all = 0;
            for (int mask : cut) {
                EXPECT_EQ(all & mask, 0) << c;
                all |= mask;
            }
            EXPECT_EQ(all, crossed) << c << " face " << f;
        }
    }
    EXPECT_GT(joinedFaces, 0);

    // Two cells stacked in z whose common face has its inside corners on a diagonal, each cell
    // joining the face's outside corners through its own interior: the inside column (1, 2, *)
    // and the inside point (2, 1, 2) meet across that face in both cells.
    MeshTestDocument();
    CMonitorLogCapture log;
    CQNLExtMCGrid v;
    const int box[3] = {4, 4, 5};
    FillVolumeFromStates(v, box, [](int i, int j, int k) {
        return (i == 1 && j == 2 && k >= 1 && k <= 3) || (i == 2 && j == 1 && k == 2);
    });
    CObjTriMesh mesh;
    ASSERT_EQ(v.MeshDualMC(&mesh, true), 0);
    EXPECT_TRUE(log.Has("  Split 1 faces joined in both cells\n"));
    ExpectSoundMesh(mesh, "two cells joining their common face");
    EXPECT_GT(EnclosedVolume(mesh), 0);
}

TEST(ExtMCGrid, VertexVoxelsKeepEveryAxisDistance)
{
    // One inside grid point: the cell above it holds one vertex for its three crossed edges
    // along x, y and z, and the extracted voxel keeps the distance of each of those axes.
    MeshTestDocument();
    CMonitorLogCapture log;
    CQNLExtMCGrid source;
    const int box[3] = {4, 4, 4};
    FillVolumeFromStates(source, box, [](int i, int j, int k) { return i == 1 && j == 1 && k == 1; });
    CQNLVoxel* inside = source.FindVoxel(1, 1, 1);
    ASSERT_NE(inside, nullptr);
    inside->dx = -0.3f, inside->dy = -0.4f, inside->dz = -0.6f;
    source.FindVoxel(2, 1, 1)->dx = 0.7f;
    source.FindVoxel(1, 2, 1)->dy = 0.6f;
    source.FindVoxel(1, 1, 2)->dz = 0.4f;
    CObjTriMesh mesh;
    ASSERT_EQ(source.MeshDualMC(&mesh, false), 0);
    CObjTriMesh listed;
    for (int v = 0; v < mesh.GetNumPoints(); ++v)
        if (source.m_VertexVoxels[3 * v] == 1 && source.m_VertexVoxels[3 * v + 1] == 1 &&
            source.m_VertexVoxels[3 * v + 2] == 1) {
            CQNLPt p;
            p.state = v;
            listed.AddPoint(p);
        }
    ASSERT_EQ(listed.GetNumPoints(), 1);
    CQNLExtMCGrid extracted;
    extracted.ExtractVertexVoxels(&source, &mesh, &listed);
    const CQNLVoxel* w = extracted.FindVoxel(1, 1, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dx, -0.3f);
    EXPECT_EQ(w->dy, -0.4f);
    EXPECT_EQ(w->dz, -0.6f);
    const struct {
        int i, j, k, axis;
        float d;
    } ends[] = {{2, 1, 1, 0, 0.7f}, {1, 2, 1, 1, 0.6f}, {1, 1, 2, 2, 0.4f}};
    for (const auto& e : ends) {
        const CQNLVoxel* o = extracted.FindVoxel(e.i, e.j, e.k);
        ASSERT_NE(o, nullptr) << e.axis;
        EXPECT_EQ((&o->dx)[e.axis], e.d) << e.axis;
    }
    EXPECT_EQ(extracted.m_Crossings.GetNumPoints(), 3);
}

TEST(ExtMCGrid, DualVertexPlacement)
{
    MeshTestDocument();
    CQNLExtMCGrid v;
    v.Init(1.0f, 0, 0, 0, 4, 4, 4);
    const float c0[3] = {0, 0, 0};
    std::vector<double> work;
    float p[3];
    CObjPtCloud comp;
    // No point: the origin clamped into the inner box.
    EXPECT_EQ(v.CalcDualVertex(comp, c0, p, work), 0);
    EXPECT_FLOAT_EQ(p[0], 0.01f);
    // A flat piece: the mean.
    auto add = [&](float x, float y, float z, float nx, float ny, float nz) {
        CQNLPt q;
        q.x = x, q.y = y, q.z = z, q.nx = nx, q.ny = ny, q.nz = nz;
        comp.AddPoint(q);
    };
    add(0.2f, 0.5f, 0.5f, 1, 0, 0);
    add(0.4f, 0.5f, 0.5f, 1, 0, 0);
    EXPECT_EQ(v.CalcDualVertex(comp, c0, p, work), 0);
    EXPECT_FLOAT_EQ(p[0], 0.3f);
    EXPECT_FALSE(CQNLExtMCGrid::IsFeatureVertex(comp));
    // Three faces of a box corner at (0.6, 0.7, 0.8): the corner itself, a feature.
    comp.Clear();
    add(0.6f, 0.2f, 0.3f, 1, 0, 0);
    add(0.1f, 0.7f, 0.4f, 0, 1, 0);
    add(0.2f, 0.3f, 0.8f, 0, 0, 1);
    EXPECT_EQ(v.CalcDualVertex(comp, c0, p, work), 0);
    EXPECT_NEAR(p[0], 0.6f, 1e-5);
    EXPECT_NEAR(p[1], 0.7f, 1e-5);
    EXPECT_NEAR(p[2], 0.8f, 1e-5);
    EXPECT_TRUE(CQNLExtMCGrid::IsFeatureVertex(comp));
    // An edge whose tangent planes meet outside the cell: moved onto the feature line inside.
    comp.Clear();
    add(1.5f, 0.2f, 0.5f, 1, 0, 0);
    add(0.5f, 0.2f, 0.5f, 0, 1, 0);
    add(0.5f, 0.4f, 0.3f, 0, 1, 0);
    const int code = v.CalcDualVertex(comp, c0, p, work);
    EXPECT_TRUE(code == 1 || code == 2 || code == 3);
}

TEST(ExtMCGrid, QuadSplitting)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CQNLExtMCGrid v;
    v.Init(1.0f, 0, 0, 0, 3, 3, 3);
    bool created;
    v.FindOrAddVoxel(1, 1, 1, created)->dx = 1;
    v.FindOrAddVoxel(1, 1, 2, created)->dx = -1;
    v.m_CrossingMap.assign(6, -1);
    CObjTriMesh mesh;
    // A square around the z grid edge through (1, 1): split either way; an incomplete quad
    // gives nothing.
    for (auto xy : {std::pair{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}})
        AddTestPoint(mesh, xy.first, xy.second, 1.5f);
    std::vector<CQNLExtMCGrid::CQuad> quads = {{{0, 1, 2, 3}, {1, 1, 1}, 2, true, -1, 0},
                                               {{0, 1, -1, 3}, {1, 1, 1}, 2, true, -1, 0}};
    int centres = -1;
    v.CalcTriangles(quads, false, &mesh, centres);
    EXPECT_EQ(mesh.GetNumTriangles(), 2);
    EXPECT_EQ(centres, 0);
    // A tie in quality takes q1-q3.
    EXPECT_EQ(mesh.m_Triangles[0].v[2], 3);
    EXPECT_TRUE(log.Has("  Subdivision = off\n"));

    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {1, 1, 0}, p3[3] = {0, 1, 0};
    // The quad faces +z, so its positive voxel lies above it.
    const float vp[3] = {0.5f, 0.5f, 1}, vn[3] = {0.5f, 0.5f, -1};
    EXPECT_EQ(CQNLExtMCGrid::FindReflexQuadVertex(p0, p1, p2, p3, vp, vn), 0);
    const float dent[3] = {0.3f, 0.3f, 0};
    EXPECT_EQ(CQNLExtMCGrid::FindReflexQuadVertex(p0, p1, dent, p3, vp, vn), 3);
}

TEST(ExtMCGrid, RemeshesClosedSolidsSoundly)
{
    MeshTestDocument();
    struct {
        const char* name;
        float size;
        float res;
    } cases[] = {{"sphere", 0, 0.13f}, {"cube", 2.0f, 0.17f}, {"cube on grid", 1.0f, 0.25f}};
    for (const auto& c : cases) {
        CObjTriMesh input;
        if (c.size == 0)
            MakeIcosphere(input, 4, 1.5f, {0.05f, -0.1f, 0.02f});
        else
            MakeCube(input, c.size);
        if (c.size == 2.0f) {
            // Off the grid planes.
            for (CQNLPt& p : input.m_Points)
                p.x += 0.031f, p.y += 0.052f, p.z += 0.073f;
            input.CalcBoundingBox();
            input.DropDerivedData();
        }
        CQNLExtMCGrid v;
        ASSERT_EQ(v.ScanConvert(&input, c.res), 0) << c.name;
        CObjTriMesh mesh;
        ASSERT_EQ(v.MeshDualMC(&mesh, true), 0) << c.name;
        ExpectSoundMesh(mesh, c.name);
        EXPECT_GT(EnclosedVolume(mesh), 0) << c.name;
        EXPECT_NEAR(EnclosedVolume(mesh), EnclosedVolume(input),
                    0.03 * EnclosedVolume(input))
            << c.name;
        EXPECT_EQ(volumetest::CountFartherThan(input, mesh, c.res), 0) << c.name;
        EXPECT_EQ(v.m_VertexVoxels.size(), 3u * mesh.GetNumPoints());
    }
}

TEST(ExtMCGrid, RaysThatDoNotLeaveStillGiveAClosedSurface)
{
    // A sphere with a loose, tilted triangle beside it: rays through the triangle cross the
    // surface once, so their families disagree about the grid points behind it and a z ray's
    // column ends inside. The volume still gives every grid point one state with both ends of
    // every crossed edge stored, and the meshed surface is closed and two-manifold.
    MeshTestDocument();
    CMonitorLogCapture log;
    CObjTriMesh input;
    MakeIcosphere(input, 3, 1.0f, {0.01f, 0.02f, 0.03f});
    const int a = AddTestPoint(input, 1.3f, -0.6f, -0.4f);
    const int b = AddTestPoint(input, 2.1f, 0.1f, -0.1f);
    const int c = AddTestPoint(input, 1.5f, 0.7f, 0.5f);
    AddTestTriangle(input, a, b, c);
    input.CalcBoundingBox();
    input.CalcNormals();
    CQNLExtMCGrid v;
    ASSERT_EQ(v.ScanConvert(&input, 0.1f), 0);
    EXPECT_TRUE(log.Has("  Column states: "));
    ExpectConsistentVoxels(v);
    ExpectSortedChain(v);
    ExpectCrossingsBracketed(v);
    // Every grid edge between two grid points of different state has a stored end.
    const CQNLVoxelColumns field(v);
    int unstored = 0;
    for (int i = v.m_MinIdx[0]; i < v.m_MinIdx[0] + v.m_Extent[0] - 1; ++i)
        for (int j = v.m_MinIdx[1]; j < v.m_MinIdx[1] + v.m_Extent[1] - 1; ++j)
            for (int k = v.m_MinIdx[2]; k < v.m_MinIdx[2] + v.m_Extent[2] - 1; ++k)
                for (int axis = 0; axis < 3; ++axis) {
                    const int n[3] = {i + (axis == 0), j + (axis == 1), k + (axis == 2)};
                    if (field.State(i, j, k) != field.State(n[0], n[1], n[2]) && !v.FindVoxel(i, j, k) &&
                        !v.FindVoxel(n[0], n[1], n[2]))
                        ++unstored;
                }
    EXPECT_EQ(unstored, 0);
    CObjTriMesh mesh;
    ASSERT_EQ(v.MeshDualMC(&mesh, true), 0);
    ExpectSoundMesh(mesh, "sphere and loose triangle");
    EXPECT_NEAR(EnclosedVolume(mesh), 4.0 / 3.0 * M_PI, 0.15);
}

TEST(ExtMCGrid, SameVolumeAndMeshOnAnyThreadCount)
{
    MeshTestDocument();
    CObjTriMesh input;
    MakeIcosphere(input, 4, 1.0f, {0.01f, 0.02f, 0.03f});
    const int saved = omp_get_max_threads();
    CQNLExtMCGrid volumes[2];
    CObjTriMesh meshes[2];
    const int threadCounts[2] = {1, std::max(3, saved)};
    for (int r = 0; r < 2; ++r) {
        omp_set_num_threads(threadCounts[r]);
        ASSERT_EQ(volumes[r].ScanConvert(&input, 0.07f), 0);
        ASSERT_EQ(volumes[r].MeshDualMC(&meshes[r], true), 0);
    }
    omp_set_num_threads(saved);
    ASSERT_EQ(volumes[0].GetNumVoxels(), volumes[1].GetNumVoxels());
    for (int x = 0; x < volumes[0].GetNumVoxels(); ++x) {
        const CQNLVoxel &a = volumes[0].m_Voxels[x], &b = volumes[1].m_Voxels[x];
        ASSERT_TRUE(a.i == b.i && a.j == b.j && a.k == b.k && a.dx == b.dx && a.dy == b.dy && a.dz == b.dz &&
                    a.sortedNext == b.sortedNext);
    }
    ASSERT_EQ(meshes[0].GetNumPoints(), meshes[1].GetNumPoints());
    ASSERT_EQ(meshes[0].GetNumTriangles(), meshes[1].GetNumTriangles());
    for (int p = 0; p < meshes[0].GetNumPoints(); ++p)
        ASSERT_TRUE(meshes[0].m_Points[p].x == meshes[1].m_Points[p].x &&
                    meshes[0].m_Points[p].y == meshes[1].m_Points[p].y &&
                    meshes[0].m_Points[p].z == meshes[1].m_Points[p].z);
    for (int t = 0; t < meshes[0].GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(meshes[0].m_Triangles[t].v[k], meshes[1].m_Triangles[t].v[k]);
    // Meshing the same volume again: same vertices in the same order.
    CObjTriMesh again;
    ASSERT_EQ(volumes[0].MeshDualMC(&again, true), 0);
    ASSERT_EQ(again.GetNumPoints(), meshes[0].GetNumPoints());
    for (int p = 0; p < again.GetNumPoints(); ++p)
        ASSERT_EQ(again.m_Points[p].x, meshes[0].m_Points[p].x);
}

TEST(ExtMCGrid, UnionAndDifference)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    const float res = 0.1f;
    auto volumeOf = [&](CObjTriMesh& mesh, CQNLExtMCGrid& v) { ASSERT_EQ(v.ScanConvert(&mesh, res), 0); };
    CObjTriMesh big, small;
    MakeCube(big, 2.0f);
    MakeIcosphere(small, 3, 0.6f, {2.0f, 1.0f, 1.0f}); // sticks out of the face x = 2

    // Empty operands: 0 at once, no log line.
    CQNLExtMCGrid empty, a;
    volumeOf(big, a);
    const int before = a.GetNumVoxels();
    log.Text();
    EXPECT_EQ(a.Union(0, 0, 0, &empty), 0);
    EXPECT_EQ(a.Difference(0, 0, 0, &empty), 0);
    EXPECT_FALSE(log.Has("Changed: "));
    EXPECT_EQ(a.GetNumVoxels(), before);

    // Difference: the dent is meshed closed, the volume shrinks by the cap inside the cube.
    CQNLExtMCGrid b;
    volumeOf(small, b);
    ASSERT_EQ(a.Difference(0, 0, 0, &b), 0);
    EXPECT_TRUE(log.Has("Changed: "));
    EXPECT_TRUE(log.Has(", added: "));
    ExpectSortedChain(a);
    ExpectConsistentVoxels(a);
    CObjTriMesh dented;
    ASSERT_EQ(a.MeshDualMC(&dented, true), 0);
    ExpectSoundMesh(dented, "difference");
    const double cap = 0.5 * 4.0 / 3.0 * M_PI * 0.6 * 0.6 * 0.6;
    EXPECT_NEAR(EnclosedVolume(dented), 8.0 - cap, 0.08);

    // Union into an empty volume takes the other's voxels; a disjoint union adds them all.
    CQNLExtMCGrid u;
    ASSERT_EQ(u.Union(0, 0, 0, &b), 0);
    EXPECT_EQ(u.GetNumVoxels(), b.GetNumVoxels());
    ExpectSortedChain(u);
    CObjTriMesh far;
    MakeIcosphere(far, 3, 0.5f, {5.0f, 1.0f, 1.0f});
    CQNLExtMCGrid c;
    volumeOf(far, c);
    const int ub = u.GetNumVoxels();
    ASSERT_EQ(u.Union(0, 0, 0, &c), 0);
    EXPECT_EQ(u.GetNumVoxels(), ub + c.GetNumVoxels());
    ExpectSortedChain(u);
    CObjTriMesh both;
    ASSERT_EQ(u.MeshDualMC(&both, true), 0);
    ExpectSoundMesh(both, "disjoint union");

    // Overlapping union: cube and the sphere sticking out.
    CQNLExtMCGrid d;
    volumeOf(big, d);
    ASSERT_EQ(d.Union(0, 0, 0, &b), 0);
    ExpectSortedChain(d);
    CObjTriMesh united;
    ASSERT_EQ(d.MeshDualMC(&united, true), 0);
    ExpectSoundMesh(united, "union");
    EXPECT_NEAR(EnclosedVolume(united), 8.0 + cap, 0.08);

    // Different resolutions are refused.
    CQNLExtMCGrid coarse;
    ASSERT_EQ(coarse.ScanConvert(&far, 0.3f), 0);
    EXPECT_EQ(d.Union(0, 0, 0, &coarse), -1);
    EXPECT_EQ(d.Difference(0, 0, 0, &coarse), -1);
}

TEST(ExtMCGrid, RealScansClosedByTheirBase)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    const struct {
        const char* file;
        float res;
    } scans[] = {{"dental/lower_full_16k.stl", 0.15f}, {"dental/upper_gap_16k.ply", 0.2f}};
    for (const auto& s : scans) {
        CObjTriMesh scan;
        const std::string path = SharedDataPath(s.file);
        const int read = path.ends_with(".ply") ? CQNLImportData(1).ReadPLY(path, &scan)
                                                : CQNLImportData(1).ReadSTL(path, &scan);
        ASSERT_EQ(read, 0) << s.file;
        ASSERT_GT(CloseScanWithCaps(scan), 0) << s.file;
        CQNLExtMCGrid v;
        ASSERT_EQ(v.ScanConvert(&scan, s.res), 0) << s.file;
        ExpectConsistentVoxels(v);
        ExpectSortedChain(v);
        CObjTriMesh mesh;
        ASSERT_EQ(v.MeshDualMC(&mesh, true), 0) << s.file;
        ExpectSoundMesh(mesh, s.file);
        EXPECT_GT(EnclosedVolume(mesh), 0) << s.file;
    }
}
