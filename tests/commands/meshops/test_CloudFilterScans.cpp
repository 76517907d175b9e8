// The cloud and mesh filter commands on real scans: the intraoral arch (its mesh and its
// vertex cloud), the kitten cloud and the bunny scan, each through the document with the
// dialogs' start values, checked against what the command promises.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/commands/geometry/MeshCommandFixture.h"

namespace {

// Runs the filter commands on large scans, where exact results are not known, and checks bounds
// instead: how far points may move, how many must survive and which outline must enclose them. The
// helpers read a scan into the document as a mesh, an indexed cloud or a point list, and the tests
// then answer the dialog and run the command. Where a source may be replaced or has to be
// searched, a copy is taken before the command and the result is measured against that copy.
class CloudFilterScans : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the fixture's tear-down runs even when the test is
        // skipped below.
        MeshCommandFixture::SetUp();
        if (!SharedDataAvailable())
            GTEST_SKIP() << "shared scan folder ../shared/data is absent";
    }
    CObjTriMesh* AddPly(const std::string& file, std::string name)
    {
        auto* mesh = new CObjTriMesh;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer. After a failed read the test goes on with whatever the mesh
        // holds.
        EXPECT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath(file), mesh), 0) << file;
        mesh->SetName(std::move(name));
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // The vertices of a mesh as a point list of the document.
    CObjPtCloud* AddVertices(CObjTriMesh* mesh, std::string name)
    {
        auto* cloud = new CObjPtCloud;
        // The points are copied, so the list and its mesh can be passed to the same command as
        // separate objects.
        CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh, cloud);
        cloud->SetName(std::move(name));
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    CObjPointCloud* AddKitten()
    {
        auto* cloud = new CObjPointCloud(0, true);
        EXPECT_EQ(CQNLImportData(1).ReadASCIIPoints(SharedDataPath("general/kitten_normals.xyz"), cloud), 0);
        cloud->CalcBoundingBox();
        cloud->SetName("Kitten");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    CObjPtCloud* AddKittenList()
    {
        // The reader fills an indexed cloud, but several commands here need a point list. This one
        // is a local stepping stone that stays out of the document and is gone on return.
        CObjPointCloud indexed(0, true);
        EXPECT_EQ(CQNLImportData(1).ReadASCIIPoints(SharedDataPath("general/kitten_normals.xyz"), &indexed), 0);
        indexed.CalcBoundingBox();
        auto* cloud = new CObjPtCloud;
        CQNLEditFunc().CopyPointCloudToPtCloud(&indexed, cloud);
        cloud->SetName("Kitten");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    template <class T = CQNLObject>
    std::vector<T*> Results(const std::string& group)
    {
        std::vector<T*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(dynamic_cast<T*>(o));
        return out;
    }
    // Every point of the result lies within reach of a point of the source.
    static void ExpectNear(CObjPtCloud& source, const CObjPtCloud& result, float reach)
    {
        source.CalcBoundingBox();
        // The grid has to be built before GetGrid is searched. Building it changes the source
        // object, which is one reason for the tests to pass their own copies.
        source.UpdateGrid(3.0f * source.GetAvgPointDistance());
        int far = 0;
        // A null result means no source point within reach. Misses are summed up so that a bad
        // result gives one failure with a count and not thousands of lines.
        for (const CQNLPt& p : result.m_Points)
            far += source.GetGrid()->FindNearestPoint(p.x, p.y, p.z, reach) ? 0 : 1;
        EXPECT_EQ(far, 0) << "points farther than " << reach << " from the source";
    }
};

} // namespace

TEST_F(CloudFilterScans, LaplacianSmoothingOfTheArchKittenAndBunnyClouds)
{
    CObjTriMesh* arch = AddPly("dental/upper_ios_100k.ply", "Arch");
    CObjTriMesh* bunny = AddPly("general/bunny_lowres.ply", "Bunny");
    std::vector<CObjPtCloud*> clouds = {AddVertices(arch, "Arch points"), AddKittenList(), AddVertices(bunny, "Bunny points")};
    std::vector<CObjPtCloud> sources;
    // The copies are made before the command runs, in the same order as the clouds, so index i
    // means the same scan in all three lists.
    for (CObjPtCloud* c : clouds)
        sources.emplace_back(*c);
    AnswerOK(1);
    RunOn(33278, {clouds.begin(), clouds.end()});
    const std::vector<CObjPtCloud*> smoothed = Results<CObjPtCloud>("Smoothed");
    ASSERT_EQ(smoothed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(clouds[i]->GetName());
        // Smoothing may drop points, so up to 5 percent may be missing. The reach on the next line
        // is the dialog's starting limit of 0.1 plus rounding.
        EXPECT_GT(smoothed[i]->GetNumPoints(), 0.95 * sources[i].GetNumPoints());
        ExpectNear(sources[i], *smoothed[i], 0.1f + 1e-4f);
    }
    EXPECT_EQ(UndoText(), "Undo Smooth Cloud\tCtrl+Z");
}

TEST_F(CloudFilterScans, SmoothGeneralOnTheArchMeshAndItsCloud)
{
    CObjTriMesh* arch = AddPly("dental/upper_ios_100k.ply", "Arch");
    CObjPtCloud* points = AddVertices(arch, "Arch points");
    const CObjTriMesh source(*arch);
    CObjPtCloud sourcePoints(*points);
    AnswerOK(0);
    RunOn(33452, {arch, points});
    EXPECT_TRUE(m_pLog->Has("Iteration: 10\n"));
    ASSERT_EQ(Results("Smoothed").size(), 2u);
    auto* mesh = Results<CObjTriMesh>("Smoothed")[0];
    ASSERT_NE(mesh, nullptr);
    // Equal counts are needed before vertices are compared by index below.
    ASSERT_EQ(mesh->GetNumPoints(), source.GetNumPoints());
    ASSERT_EQ(mesh->GetNumTriangles(), source.GetNumTriangles());
    float moved = 0.0f;
    for (size_t i = 0; i < mesh->m_Points.size(); ++i) {
        const CQNLPt &o = source.m_Points[i], &p = mesh->m_Points[i];
        // The full distance in space is measured, because the normals of a scan point in all
        // directions. It has to stay within the starting limit of 0.05.
        const float d = std::sqrt((p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y) + (p.z - o.z) * (p.z - o.z));
        ASSERT_LE(d, 0.05f + 1e-5f) << i;
        moved = std::max(moved, d);
    }
    // At least one vertex has to move noticeably, or an untouched copy would pass.
    EXPECT_GT(moved, 0.01f);
    ExpectNear(sourcePoints, *Results<CObjPtCloud>("Smoothed")[1], 0.05f + 1e-5f);
    Doc().OnUndo();
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{arch, points}));
}

TEST_F(CloudFilterScans, LaplaceAndGaussianOnTheArchMeshAndTheKittenCloud)
{
    CObjTriMesh* arch = AddPly("dental/upper_ios_100k.ply", "Arch");
    CObjPointCloud* kitten = AddKitten();
    AnswerOK(1);
    // One run takes a mesh and an indexed cloud together. Both must keep their size, since
    // smoothing moves points without adding or removing them.
    RunOn(32914, {arch, kitten});
    const std::vector<CQNLObject*> laplace = Results("Smoothed");
    ASSERT_EQ(laplace.size(), 2u);
    EXPECT_EQ(static_cast<CObjTriMesh*>(laplace[0])->GetNumTriangles(), arch->GetNumTriangles());
    EXPECT_EQ(static_cast<CObjPointCloud*>(laplace[1])->GetNumPoints(), kitten->GetNumPoints());
    AnswerOK(1);
    RunOn(32915, {kitten, arch});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Smooth Object Arch"});
    // Two results are left from the first command. The second adds the kitten's and refuses the
    // mesh by name, which makes three.
    EXPECT_EQ(Results("Smoothed").size(), 3u);
}

TEST_F(CloudFilterScans, LopFilterOnTheArchAndKittenClouds)
{
    CObjTriMesh* arch = AddPly("dental/upper_ios_100k.ply", "Arch");
    CObjPtCloud* points = AddVertices(arch, "Arch points");
    CObjPtCloud* kitten = AddKittenList();
    CObjPtCloud archSource(*points), kittenSource(*kitten);
    AnswerOK(1);
    RunOn(33456, {points});
    // The kitten has its own scale: samples 2 and search 6 average point distances apart.
    const float a = kittenSource.GetAvgPointDistance();
    // This answer is queued after the first run, so that run takes the plain OK above and this one
    // the scaled radii. The spacing is captured by value; with a spacing of 0.5 the fields would
    // read 1.000000 and 3.000000.
    HeadlessDialogs().m_ModalScript.push_back([a](CQNLDialog& d) {
        d.SetDlgItemText(1591, std::to_string(2.0f * a));
        d.SetDlgItemText(1567, std::to_string(6.0f * a));
        d.UserClick(IDOK);
    });
    RunOn(33456, {kitten});
    const std::vector<CObjPtCloud*> filtered = Results<CObjPtCloud>("Filtered");
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_TRUE(m_pLog->Has(" threads\n"));
    EXPECT_GT(filtered[0]->GetNumPoints(), 1000);
    EXPECT_LE(filtered[0]->GetNumPoints(), points->GetNumPoints());
    // The reach is the search radius the dialog starts with. The kitten below is held to the
    // radius typed in for it.
    ExpectNear(archSource, *filtered[0], 0.4f);
    EXPECT_GT(filtered[1]->GetNumPoints(), 100);
    ExpectNear(kittenSource, *filtered[1], 6.0f * a);
}

TEST_F(CloudFilterScans, ConvexHullOfTheArchMeshAndTheKittenEnclosesThemInTheViewPlane)
{
    CObjTriMesh* arch = AddPly("dental/upper_ios_100k.ply", "Arch");
    CObjPtCloud* kitten = AddKittenList();
    AnswerOK(1);
    RunOn(33547, {arch, kitten});
    const std::vector<CObjPtCloud*> hulls = Results<CObjPtCloud>("Convex Hull");
    ASSERT_EQ(hulls.size(), 2u);
    // Without a view the outline is taken along z: every point lies inside, left of each edge.
    auto expectInside = [](const std::vector<CQNLPt>& points, const CObjPtCloud& hull) {
        ASSERT_GE(hull.GetNumPoints(), 3);
        const size_t n = hull.m_Points.size();
        int outside = 0;
        for (const CQNLPt& p : points)
            for (size_t k = 0; k < n; ++k) {
                // The modulo closes the ring, so the edge from the last corner back to the first
                // is tested as well.
                const CQNLPt &a = hull.m_Points[k], &b = hull.m_Points[(k + 1) % n];
                // The cross product is negative for a point right of the edge. For the edge (0, 0)
                // to (2, 0) and the point (1, -1) it is 2 * -1 - 0 * 1 = -2, below the tolerance
                // of -0.003, so the point is outside. The tolerance grows with the edge because
                // the rounding error does too.
                if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-3f * (1.0f + std::fabs(b.x - a.x) + std::fabs(b.y - a.y))) {
                    ++outside;
                    // One edge is enough to call a point outside; stopping here counts it once.
                    break;
                }
            }
        EXPECT_EQ(outside, 0);
    };
    expectInside(arch->m_Points, *hulls[0]);
    expectInside(kitten->m_Points, *hulls[1]);
}

TEST_F(CloudFilterScans, CurvatureSamplingOfTheBunnyBorders)
{
    CObjTriMesh* bunny = AddPly("general/bunny_lowres.ply", "Bunny");
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(bunny, borders);
    // A mesh without borders would leave the loops below empty and the test would pass without
    // checking anything.
    ASSERT_FALSE(borders.empty());
    std::vector<CQNLObject*> lines;
    for (size_t i = 0; i < borders.size(); ++i) {
        borders[i]->SetName("Border " + std::to_string(i));
        borders[i]->SetDisplayMode(CQNLObject::kPolyline);
        Doc().AddObject(nullptr, borders[i], 0);
        lines.push_back(borders[i]);
    }
    AnswerOK(1);
    RunOn(33401, lines);
    const std::vector<CObjPtCloud*> sampled = Results<CObjPtCloud>("Sampled");
    ASSERT_EQ(sampled.size(), borders.size());
    for (size_t i = 0; i < borders.size(); ++i) {
        const CObjPtCloud &in = *borders[i], &out = *sampled[i];
        ASSERT_EQ(out.GetNumPoints(), in.GetNumPoints());
        // Such a line has no inner points to space out, and with a single point the division by
        // the count minus one below would be by zero.
        if (in.GetNumPoints() < 3)
            continue;
        // Equal steps along the old polyline: no chord is longer than the step.
        float length = 0.0f;
        for (int k = 0; k + 1 < in.GetNumPoints(); ++k) {
            const CQNLPt &a = in.m_Points[k], &b = in.m_Points[k + 1];
            length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        }
        // The count is unchanged, so n points share n - 1 steps: five points on a length of 8 give
        // a step of 2. A chord between two samples can be shorter where the line bends, hence an
        // upper bound and no equality.
        const float step = length / static_cast<float>(in.GetNumPoints() - 1);
        for (int k = 0; k + 1 < out.GetNumPoints(); ++k) {
            const CQNLPt &a = out.m_Points[k], &b = out.m_Points[k + 1];
            EXPECT_LE(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)),
                      step * 1.001f + 1e-5f);
        }
        // The ends are compared exactly, because resampling has to keep them in place.
        EXPECT_EQ(out.m_Points.front().x, in.m_Points.front().x);
        EXPECT_EQ(out.m_Points.back().x, in.m_Points.back().x);
    }
}

TEST_F(CloudFilterScans, ProjectingLiftedArchPointsBackOntoTheArch)
{
    CObjTriMesh* arch = AddPly("dental/upper_ios_100k.ply", "Arch");
    // The lift below follows the vertex normals, so they have to be computed first.
    arch->CalcNormals();
    auto* lifted = new CObjPtCloud;
    for (size_t i = 0; i < arch->m_Points.size(); i += 25) {
        CQNLPt p = arch->m_Points[i];
        // A lift of 0.3 is well within the search radius of 5 that this dialog starts with.
        p.x += 0.3f * p.nx, p.y += 0.3f * p.ny, p.z += 0.3f * p.nz;
        lifted->AddPoint(p);
    }
    lifted->SetName("Lifted");
    Doc().AddObject(nullptr, lifted, 0);
    // The command replaces the list, so its size is kept in a copy for the comparison below.
    const CObjPtCloud source(*lifted);
    App().m_nForceObjSel = 1;
    AnswerOK(0);
    Doc().SetupCommandByTypes("Select Points", {1}, 33601, -1);
    Choose("Select Points", {lifted});
    Choose("Select Mesh", {arch});
    const std::vector<CObjPtCloud*> projected = Results<CObjPtCloud>("Projected");
    ASSERT_EQ(projected.size(), 1u);
    const CObjPtCloud& feet = *projected[0];
    EXPECT_GT(feet.GetNumPoints(), 0.9 * source.GetNumPoints()) << "only feet on the border are dropped";
    for (const CQNLPt& p : feet.m_Points) {
        float foot[3];
        const float q[3] = {p.x, p.y, p.z};
        // Each foot is projected a second time with a tiny radius. It must find the mesh again,
        // which also ensures that foot[] has been filled before it is read, and it must stay where
        // it is to within 0.001.
        ASSERT_NE(arch->ProjectPoint(q, 0.01f, foot), nullptr);
        EXPECT_LT(std::sqrt((foot[0] - q[0]) * (foot[0] - q[0]) + (foot[1] - q[1]) * (foot[1] - q[1]) + (foot[2] - q[2]) * (foot[2] - q[2])),
                  1e-3f);
        ASSERT_GE(p.state, 0);
    }
    EXPECT_EQ(Objects().size(), 2u) << "the list was replaced";
}
