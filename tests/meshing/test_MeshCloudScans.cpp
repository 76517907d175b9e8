// Meshing real scan clouds: every vertex is an input point, and the result's borders are the
// scan's own (a closed scan gives a closed mesh).

#include <gtest/gtest.h>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshing/CQNLMeshing.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/KittenCloud.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"

namespace {
constexpr float kMaxAngle = 2.0943952f;

// The border vertices of a mesh (ends of edges without a neighbour) as a cloud.
void BorderVertices(CObjTriMesh& mesh, CObjPtCloud& out)
{
    mesh.UpdateEdges();
    std::vector<char> taken(mesh.m_Points.size(), 0);
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.GetEdges()->GetNeighbourIndex(t, k) < 0)
                for (int c : {k, (k + 1) % 3}) {
                    const int v = mesh.m_Triangles[t].v[c];
                    if (!taken[v]++)
                        out.AddPoint(mesh.m_Points[v]);
                }
    out.CalcBoundingBox();
}

// Meshes the cloud with postprocessing and checks the ties to the input: each vertex sits on
// an input point (a vertex split off a single vertex connection within the split's offset of
// it), no edge is used more than twice, and the border vertices of the result lie within reach
// of a border vertex of the scan (none for a closed scan) but for the few of sliver holes at
// folds of a noisy scan, which the border closing rightly refuses to cover with overlapping
// triangles.
void CheckMeshedScan(CObjPtCloud& cloud, CObjPtCloud& scanBorder, float reach)
{
    const CObjPtCloud input(cloud);
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    mesher.m_bUseNormals = cloud.m_bHasNormals;
    ASSERT_EQ(mesher.MeshCloud(&cloud, 4.0f * cloud.GetAvgPointDistance(), kMaxAngle, -1.0f, 0, &mesh, 1, 0), 0);
    EXPECT_GT(mesh.GetNumPoints(), input.GetNumPoints() * 9 / 10);
    CObjPtCloud positions(input);
    positions.CalcBoundingBox();
    positions.BuildGrid(3.0f * positions.GetAvgPointDistance());
    int off = 0, split = 0;
    for (const CQNLPt& v : mesh.m_Points) {
        const CQNLPt* p = positions.GetGrid()->FindNearestPoint(v.x, v.y, v.z, 0.002f);
        off += p == nullptr;
        split += p && (p->x != v.x || p->y != v.y || p->z != v.z);
    }
    EXPECT_EQ(off, 0);
    EXPECT_LE(split, mesh.GetNumPoints() / 1000);
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.nonManifold, 0);
    CObjPtCloud border;
    BorderVertices(mesh, border);
    if (scanBorder.GetNumPoints() == 0) {
        EXPECT_EQ(border.GetNumPoints(), 0);
        return;
    }
    scanBorder.BuildGrid(reach);
    int stray = 0;
    for (const CQNLPt& b : border.m_Points)
        stray += scanBorder.GetGrid()->FindNearestPoint(b.x, b.y, b.z, reach) == nullptr;
    EXPECT_LE(stray, scanBorder.GetNumPoints() / 30) << "of " << border.GetNumPoints() << " border vertices";
}
} // namespace

TEST(MeshCloudScans, KittenBecomesAClosedMeshOnItsPoints)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "the shared scans are not available";
    CObjPtCloud cloud;
    ASSERT_TRUE(LoadKittenCloud(cloud));
    ASSERT_EQ(cloud.GetNumPoints(), 5210);
    CObjPtCloud none;
    CheckMeshedScan(cloud, none, 0.0f);
}

TEST(MeshCloudScans, UpperArchVerticesBecomeAMeshWithTheScansBorders)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "the shared scans are not available";
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    CObjPtCloud cloud;
    for (const CQNLPt& v : scan.m_Points)
        cloud.AddPoint(v);
    cloud.CalcBoundingBox();
    CObjPtCloud scanBorder;
    BorderVertices(scan, scanBorder);
    CheckMeshedScan(cloud, scanBorder, 3.0f * scan.GetAverageEdgeLength());
}
