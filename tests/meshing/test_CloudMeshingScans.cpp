// The cloud meshers and the noise reduction on the vertex cloud of a real intra-oral scan.

#include <gtest/gtest.h>

#include <string>

#include "meshing/CQNLMeshPoints.h"
#include "meshing/CQNLMeshingDelaunay.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TestSupport.h"

namespace {

// The scan's vertices with their vertex normals and a confidence of 100; false when unreadable.
bool LoadScanCloud(CObjPtCloud& cloud)
{
    CObjTriMesh scan;
    if (CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan) != 0)
        return false;
    scan.CalcNormals();
    for (CQNLPt p : scan.m_Points) {
        p.state = 100;
        cloud.AddPoint(p);
    }
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    return cloud.GetNumPoints() > 1000;
}

class CloudMeshingScans : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SharedDataAvailable())
            GTEST_SKIP() << "the shared scans are not available";
        ASSERT_TRUE(LoadScanCloud(m_Cloud));
    }
    CObjPtCloud m_Cloud;
};

// The iso-surface of every dental scan's vertex cloud, meshed with the "Mesh" command's
// defaults, is a surface: no edge is shared by more than two triangles. (The cubes on both sides
// of a face used to be able to fan their polygons with the same diagonal in that face, up to
// one edge in a thousand.)
class IsoSurfaceScans : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(IsoSurfaceScans, NoEdgeHasMoreThanTwoTriangles)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan(GetParam());
    ASSERT_NE(scan, nullptr) << GetParam();
    CObjPtCloud cloud;
    for (const CQNLPt& p : scan->m_Points)
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    const float d = cloud.GetAvgPointDistance();
    CObjTriMesh mesh;
    CQNLMeshPoints().CalcIsoSurface(&cloud, &mesh, 2.8f * d, 3.5f * d, 3.0f * d, 1.2f * d, 0.5f);
    ASSERT_GT(mesh.GetNumTriangles(), cloud.GetNumPoints() / 2);
    EXPECT_EQ(CountEdges(mesh).nonManifold, 0) << "of " << mesh.GetNumTriangles() << " triangles";
}

INSTANTIATE_TEST_SUITE_P(Dental, IsoSurfaceScans, ::testing::ValuesIn(sections::kDentalScans), sections::ScanTestName);

TEST_F(CloudMeshingScans, LocalDelaunayMeshesTheScanCloud)
{
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMeshingDelaunay().Mesh(&m_Cloud, 4 * m_Cloud.GetAvgPointDistance(), &mesh), 0);
    // An open scan: most points used, about two triangles each.
    EXPECT_GT(mesh.GetNumPoints(), 9 * m_Cloud.GetNumPoints() / 10);
    EXPECT_GT(mesh.GetNumTriangles(), 17 * m_Cloud.GetNumPoints() / 10);
}

TEST_F(CloudMeshingScans, IsoSurfaceMeshesTheScanCloud)
{
    const float d = m_Cloud.GetAvgPointDistance();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMeshPoints().CalcIsoSurface(&m_Cloud, &mesh, 2.8f * d, 3.5f * d, 3.0f * d, 1.2f * d, 0.5f), 0);
    EXPECT_GT(mesh.GetNumTriangles(), m_Cloud.GetNumPoints() / 2);
    // The surface stays within the scan's box widened by two cubes.
    float box[6];
    m_Cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (const CQNLPt& p : mesh.m_Points) {
        ASSERT_GE(p.x, box[0] - 2.4f * d);
        ASSERT_LE(p.z, box[5] + 2.4f * d);
    }
}

TEST_F(CloudMeshingScans, ReduceNoiseWithTheDialogDefaults)
{
    CObjPtCloud dest;
    ASSERT_EQ(CQNLSmoother().ReduceNoise(&m_Cloud, 0.2f, 0.08f, 0, 0, 0.05f, 0.15f, 1.0f, 3.0f, 10, 0.05f, 0.5f, &dest),
              0);
    EXPECT_GT(dest.GetNumPoints(), m_Cloud.GetNumPoints() / 10);
    EXPECT_LE(dest.GetNumPoints(), m_Cloud.GetNumPoints());
    for (const CQNLPt& p : dest.m_Points)
        ASSERT_EQ(p.state, 1000); // Keep Confidence off
}
