// Range images: the scan-line axes, the preprocessing (depth smoothing and raster thinning) and
// the meshing of a whole range image, on small rasters and on a range image of a real scan.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/CQNLQTrafo.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/RangeImage.h"
#include "tests/support/TestSupport.h"

namespace {

// A range image of columns x rows pixels, unit steps, heights z(c, r), stored row by row.
template <class Height>
CObjPtCloud Raster(int columns, int rows, Height z, float step = 1.0f)
{
    CObjPtCloud cloud;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CQNLPt p;
            p.x = step * c, p.y = step * r, p.z = z(c, r);
            p.nx = 0.3f, p.ny = 0.4f, p.nz = 0.5f;
            p.colour = 0x123456;
            p.state = (r << 16) | c;
            cloud.AddPoint(p);
        }
    cloud.m_nScanId = (rows << 16) | columns;
    cloud.CalcBoundingBox();
    return cloud;
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

TEST(PixelRegion, GridAxesFollowTheScanLinesOfATurnedBentScan)
{
    // Rows of 0.5 mm steps along x, bent in z, 0.5 mm apart in y, then turned and moved.
    CObjPtCloud cloud = Raster(40, 30, [](int c, int r) { return 2.0f * std::sin(0.3f * c) + 0.1f * r; }, 0.5f);
    CQNLQTrafo t;
    t.MakeTrafoFromAngles(0.7, -0.4, 1.2, 3, 4, 5);
    for (CQNLPt& p : cloud.m_Points)
        t.TransformPoint(p.x, p.y, p.z);
    float across[3] = {0, 1, 0}, along[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
    t.TransformPoint(across[0], across[1], across[2]);
    t.TransformPoint(along[0], along[1], along[2]);
    t.TransformPoint(zero[0], zero[1], zero[2]);
    for (int k = 0; k < 3; ++k)
        across[k] -= zero[k], along[k] -= zero[k];

    CQNLMeshPoints meshing;
    float first[3], second[3];
    ASSERT_EQ(meshing.FindGridAxes(&cloud, first, second), 0);
    // Each axis counts pixels: a step of 0.5 mm along it is one unit.
    EXPECT_NEAR(std::fabs(Dot(first, across)) * 0.5f, 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(Dot(second, along)) * 0.5f, 1.0f, 1e-3f);
    EXPECT_NEAR(Dot(first, along), 0.0f, 1e-3f);

    // The raster found from them is the true one, the smallest row and column 0.
    float spacing = 0;
    ASSERT_EQ(meshing.CalcPixelIndices(&cloud, spacing), 0);
    const int width = cloud.m_nScanId & 0xFFFF, height = (cloud.m_nScanId >> 16) & 0xFFFF;
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 40);
    int minRow = 1 << 20, minCol = 1 << 20;
    for (const CQNLPt& p : cloud.m_Points)
        minRow = std::min(minRow, p.state >> 16), minCol = std::min(minCol, p.state & 0xFFFF);
    EXPECT_EQ(minRow, 0);
    EXPECT_EQ(minCol, 0);
    // Neighbours in a true row differ by one along the found rows.
    const int a = cloud.m_Points[5].state, b = cloud.m_Points[6].state;
    EXPECT_EQ(std::abs((a >> 16) - (b >> 16)) + std::abs((a & 0xFFFF) - (b & 0xFFFF)), 1);
}

TEST(PixelRegion, TwelvePointsHaveNoAxes)
{
    CObjPtCloud cloud = Raster(4, 3, [](int c, int) { return std::sin(1.0f * c); });
    CQNLMeshPoints meshing;
    float first[3], second[3], spacing = -5;
    EXPECT_EQ(meshing.FindGridAxes(&cloud, first, second), -1);
    EXPECT_EQ(meshing.CalcPixelIndices(&cloud, spacing), -1);
    EXPECT_EQ(spacing, -5);
    for (const CQNLPt& p : cloud.m_Points)
        ASSERT_EQ(p.state, 0);
}

TEST(PixelRegion, PreprocessingSmoothsDepthAndThinsTheRaster)
{
    // z = 10 c + r: the mean over a square is the value at its centre where the square fits.
    CObjPtCloud source = Raster(5, 4, [](int c, int r) { return 10.0f * c + r; });
    CObjPtCloud thinned;
    CQNLMeshPoints meshing;
    ASSERT_EQ(meshing.PreprocessPixelArray(&source, &thinned, 1, 2, 1), 0);
    // Columns 0, 2, 4 of rows 0 and 2, in source order, at their thinned positions.
    ASSERT_EQ(thinned.GetNumPoints(), 6);
    const int expected[6][2] = {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}};
    for (int i = 0; i < 6; ++i) {
        const CQNLPt& p = thinned.m_Points[i];
        EXPECT_EQ(p.x, expected[i][0]);
        EXPECT_EQ(p.y, expected[i][1]);
        EXPECT_EQ(p.state, ((expected[i][1] / 2) << 16) | (expected[i][0] / 2));
        EXPECT_EQ(p.colour, 0xC0C0C0);
        EXPECT_EQ(p.nx, 0.0f);
        EXPECT_EQ(p.nz, 0.0f);
    }
    EXPECT_EQ(thinned.m_nScanId, (2 << 16) | 3);
    // Pixel (2, 2) has its whole 3 x 3 square; corner (0, 0) only its 2 x 2 part.
    EXPECT_FLOAT_EQ(thinned.m_Points[4].z, 22.0f);
    EXPECT_FLOAT_EQ(thinned.m_Points[0].z, (0 + 1 + 10 + 11) / 4.0f);
    EXPECT_FLOAT_EQ(thinned.m_fAvgPointDistance, 2.0f * source.GetAvgPointDistance());
    // Mask 0 keeps the depth.
    CObjPtCloud copy;
    ASSERT_EQ(meshing.PreprocessPixelArray(&source, &copy, 0, 1, 1), 0);
    ASSERT_EQ(copy.GetNumPoints(), source.GetNumPoints());
    EXPECT_EQ(copy.m_Points[7].z, source.m_Points[7].z);
}

TEST(PixelRegion, UnsafeRasterInputIsRefused)
{
    CQNLMeshPoints meshing;
    CObjPtCloud source = Raster(5, 4, [](int, int) { return 0.0f; });
    CObjPtCloud out;
    CObjTriMesh mesh;
    EXPECT_EQ(meshing.PreprocessPixelArray(&source, &out, 1, 0, 1), -1);
    EXPECT_EQ(meshing.PreprocessPixelArray(&source, &out, -1, 2, 1), -1);
    // A stored position beyond the raster size.
    source.m_Points[3].state = (1 << 16) | 9;
    EXPECT_FALSE(CQNLMeshPoints::PixelIndicesInRaster(source));
    EXPECT_EQ(meshing.PreprocessPixelArray(&source, &out, 1, 2, 1), -1);
    EXPECT_EQ(meshing.MeshPixelArrayRegion(&source, &mesh, 1, -1.0f, 0), -1);
    EXPECT_EQ(out.GetNumPoints(), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
    // A raster that cannot be found.
    CObjPtCloud twelve = Raster(4, 3, [](int, int) { return 0.0f; });
    EXPECT_EQ(meshing.PreprocessPixelArray(&twelve, &out, 1, 2, 0), -1);
    EXPECT_EQ(meshing.MeshPixelArrayRegion(&twelve, &mesh, 0, -1.0f, 0), -1);
}

TEST(PixelRegion, RegionMeshIsFinishedAndFlipTurnsItsTriangles)
{
    CObjPtCloud cloud = Raster(3, 3, [](int, int) { return 0.0f; });
    CQNLMeshPoints meshing;
    meshing.m_bShowProgress = 0;
    CObjTriMesh mesh, flipped;
    ASSERT_EQ(meshing.MeshPixelArrayRegion(&cloud, &mesh, 1, -1.0f, 0), 0);
    ASSERT_EQ(meshing.MeshPixelArrayRegion(&cloud, &flipped, 1, -1.0f, 1), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 9);
    ASSERT_EQ(mesh.GetNumTriangles(), 8);
    ASSERT_NE(mesh.GetEdges(), nullptr);
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(flipped.m_Triangles[t].v[0], mesh.m_Triangles[t].v[0]);
        EXPECT_EQ(flipped.m_Triangles[t].v[1], mesh.m_Triangles[t].v[2]);
    }
    // The normals follow the orientation.
    EXPECT_NEAR(mesh.m_Points[4].nz, -flipped.m_Points[4].nz, 1e-6f);
    EXPECT_NEAR(std::fabs(mesh.m_Points[4].nz), 1.0f, 1e-5f);
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[1], 2.0f);
}

TEST(PixelRegion, RangeImageOfARealScanIsPreprocessedAndMeshed)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud image;
    CRangeView view;
    ASSERT_TRUE(UpperMolarImage(0.1f, image, view));
    const int hits = image.GetNumPoints();
    ASSERT_GT(hits, view.columns * view.rows / 2);

    // The raster found from the geometry alone is the cast one (the rows may come out as
    // columns), so thinning by 2 halves both sizes.
    CObjPtCloud found(image);
    CObjPtCloud thinned;
    CQNLMeshPoints meshing;
    meshing.m_bShowProgress = 0;
    ASSERT_EQ(meshing.PreprocessPixelArray(&found, &thinned, 3, 2, 0), 0);
    const int w = found.m_nScanId & 0xFFFF, h = (found.m_nScanId >> 16) & 0xFFFF;
    EXPECT_TRUE((w == view.columns && h == view.rows) || (w == view.rows && h == view.columns)) << w << " x " << h;
    EXPECT_EQ(thinned.m_nScanId & 0xFFFF, (w + 1) / 2);
    EXPECT_NEAR(thinned.GetNumPoints(), hits / 4.0, hits / 40.0);

    // Meshed on the cast raster: every quad of four hits gives two triangles, no vertex twice.
    CObjTriMesh mesh;
    ASSERT_EQ(meshing.MeshPixelArrayRegion(&image, &mesh, 1, -1.0f, 0), 0);
    EXPECT_LE(mesh.GetNumPoints(), hits);
    EXPECT_GT(mesh.GetNumPoints(), hits * 95 / 100);
    EXPECT_GT(mesh.GetNumTriangles(), 2 * hits * 9 / 10);
    // Columns along x, rows along -y: every triangle faces +z, along the rays.
    double nz = 0;
    for (const CQNLPt& p : mesh.m_Points)
        nz += p.nz;
    EXPECT_GT(nz / mesh.GetNumPoints(), 0.5);
    // The thinned image meshes with the slope limit of the grid-scan filter.
    CObjTriMesh coarse;
    ASSERT_EQ(meshing.MeshPixelArrayRegion(&thinned, &coarse, 1, 6.0f, 0), 0);
    EXPECT_GT(coarse.GetNumTriangles(), thinned.GetNumPoints());
}
