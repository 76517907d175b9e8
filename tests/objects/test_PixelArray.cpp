// The pixel-array table of grid scans: building, neighbour access, normals and smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLPixelArray.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

CQNLPt GridPt(int row, int column, float spacing, float z = 0.0f)
{
    CQNLPt p;
    p.x = column * spacing;
    p.y = row * spacing;
    p.z = z;
    p.state = (row << 16) | column;
    return p;
}

// A raster of rows x columns with columns along +x and rows along +y, minus the listed holes
// (row, column); the scan id holds the size.
void MakeRaster(CObjPtCloud& cloud, int rows, int columns, float spacing,
                std::vector<std::pair<int, int>> holes = {})
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (std::find(holes.begin(), holes.end(), std::make_pair(r, c)) == holes.end())
                cloud.AddPoint(GridPt(r, c, spacing, 0.1f * std::sin(0.7f * c) * std::cos(0.4f * r)));
    cloud.m_nScanId = (rows << 16) | columns;
    cloud.CalcBoundingBox();
}

} // namespace

TEST(PixelArray, BuildAndNeighbourAccess)
{
    CObjPtCloud cloud;
    MakeRaster(cloud, 3, 4, 0.5f, {{1, 1}});
    CQNLPt stray = GridPt(2, 3, 0.5f);
    stray.state = -1; // left out
    cloud.AddPoint(stray);
    CQNLPt outside = GridPt(0, 0, 0.5f);
    outside.state = (7 << 16) | 1; // row beyond the table: left out
    cloud.AddPoint(outside);

    CQNLPixelArray table;
    ASSERT_TRUE(table.BuildFromCloud(&cloud, true));
    EXPECT_EQ(table.GetWidth(), 4);
    EXPECT_EQ(table.GetHeight(), 3);
    EXPECT_EQ(table.GetNumPoints(), 13);
    EXPECT_FLOAT_EQ(table.GetSpacing(), cloud.GetAvgPointDistance());
    EXPECT_EQ(table.GetCell(1, 1), nullptr);
    EXPECT_EQ(table.GetCell(3, 2), &cloud.m_Points[10]);
    EXPECT_EQ(table.GetCell(4, 0), nullptr);

    std::vector<CQNLPt*> row(4, nullptr);
    table.GetRow(row, 1);
    EXPECT_EQ(row, (std::vector<CQNLPt*>{&cloud.m_Points[4], nullptr, &cloud.m_Points[5], &cloud.m_Points[6]}));

    std::vector<CQNLPt*> near{nullptr};
    table.GetNeighbours(near, 0, 0, 1);
    EXPECT_EQ(near, (std::vector<CQNLPt*>{nullptr, &cloud.m_Points[0], &cloud.m_Points[1], &cloud.m_Points[4]}));

    // A radius below the spacing still searches one cell around; a neighbour at exactly the
    // radius is left out.
    near.clear();
    EXPECT_EQ(table.GetNeighboursInRadius(2, 0, near, 0.3f), 1);
    near.clear();
    table.GetNeighboursInRadius(2, 2, near, 0.75f);
    for (const CQNLPt* p : near)
        EXPECT_LT((p->x - 1.0f) * (p->x - 1.0f) + (p->y - 1.0f) * (p->y - 1.0f) + p->z * p->z, 0.5625f);
    EXPECT_GE(near.size(), 3u);
    near.clear();
    EXPECT_EQ(table.GetNeighboursInRadius(1, 1, near, 5.0f), 0); // empty centre cell

    // A size of zero columns gives no cells; a size the points could never fill (65535 x 65535
    // from a scan id of -1) is refused.
    cloud.m_nScanId = 3 << 16;
    ASSERT_TRUE(table.BuildFromCloud(&cloud, true));
    EXPECT_EQ(table.GetCell(0, 0), nullptr);
    cloud.m_nScanId = -1;
    EXPECT_FALSE(table.BuildFromCloud(&cloud, true));
    EXPECT_EQ(table.GetWidth(), 0);
    EXPECT_EQ(table.GetCell(0, 0), nullptr);
}

TEST(PixelArray, PointNormals)
{
    CQNLPixelArray table;
    const CQNLPt p = GridPt(1, 1, 1), left = GridPt(1, 0, 1), right = GridPt(1, 2, 1);
    const CQNLPt next = GridPt(2, 1, 1), previous = GridPt(0, 1, 1);
    float n[3];
    // Rows along +y, columns along +x: v x u = y x x = -z.
    ASSERT_EQ(table.CalcPointNormal(&p, &left, &right, &next, &previous, n), 0);
    EXPECT_EQ(std::vector<float>(n, n + 3), (std::vector<float>{0, 0, -1}));
    // One-sided tangents: right - p at the left border, p - previous in the last row.
    CQNLPt raised = GridPt(1, 2, 1, 1.0f);
    ASSERT_EQ(table.CalcPointNormal(&p, nullptr, &raised, nullptr, &previous, n), 0);
    // u = (1, 0, 1), v = (0, 1, 0): v x u = (1, 0, -1) / sqrt 2.
    EXPECT_NEAR(n[0], 0.70710678f, 1e-6f);
    EXPECT_NEAR(n[2], -0.70710678f, 1e-6f);
    EXPECT_EQ(table.CalcPointNormal(&p, &left, &right, nullptr, nullptr, n), -1);
    EXPECT_EQ(table.CalcPointNormal(&p, nullptr, nullptr, &next, nullptr, n), -1);
    // Parallel tangents give (0, 0, 0) and still 0.
    const CQNLPt along = GridPt(1, 2, 1);
    CQNLPt below = GridPt(1, 0, 1);
    ASSERT_EQ(table.CalcPointNormal(&p, nullptr, &along, nullptr, &below, n), 0);
    EXPECT_EQ(std::vector<float>(n, n + 3), (std::vector<float>{0, 0, 0}));
}

TEST(PixelArray, NormalsAndSmoothing)
{
    CObjPtCloud cloud;
    // With the hole at row 2, column 0, the point at row 3, column 0 has no row neighbour (row 4
    // is empty), and neither has the lonely point in row 5; both keep their column neighbours.
    MakeRaster(cloud, 4, 5, 0.5f, {{2, 0}});
    cloud.AddPoint(GridPt(5, 0, 0.5f));
    cloud.AddPoint(GridPt(5, 1, 0.5f));
    cloud.m_nScanId = (6 << 16) | 5;
    cloud.CalcBoundingBox();
    CQNLPixelArray table;
    ASSERT_TRUE(table.BuildFromCloud(&cloud, true));
    const int normals = table.CalcNormals();
    const size_t n = cloud.m_Points.size();
    EXPECT_EQ(normals, static_cast<int>(n) - 3);
    EXPECT_EQ(table.GetNumNormals(), normals);
    for (size_t i = 0; i < n; ++i) {
        const bool without = i == 14 || i + 2 >= n;
        EXPECT_EQ(cloud.m_Points[i].state, without ? -1 : 0) << i;
    }

    // The smoothing sums the old normals only: recompute by brute force first.
    const float radius = 0.8f;
    std::vector<CQNLPt> before = cloud.m_Points;
    std::vector<std::array<float, 3>> expected;
    for (const CQNLPt& p : before) {
        std::array<float, 3> s{0, 0, 0};
        if (p.state >= 0)
            for (const CQNLPt& q : before)
                if (q.state >= 0 && (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z) <
                                        radius * radius)
                    s[0] += q.nx, s[1] += q.ny, s[2] += q.nz;
        const float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        if (len > 0)
            s = {s[0] / len, s[1] / len, s[2] / len};
        else
            s = {p.nx, p.ny, p.nz};
        expected.push_back(s);
    }
    table.SmoothNormals(radius);
    for (size_t i = 0; i < cloud.m_Points.size(); ++i) {
        EXPECT_NEAR(cloud.m_Points[i].nx, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(cloud.m_Points[i].nz, expected[i][2], 1e-5f) << i;
    }
}

TEST(PixelArray, BuildFromMesh)
{
    CObjTriMesh mesh;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            mesh.AddPoint(GridPt(r, c, 2.0f));
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 3;
    mesh.AddTriangle(t);
    mesh.m_nScanId = (2 << 16) | 3;
    CQNLPixelArray table;
    ASSERT_TRUE(table.BuildFromMesh(&mesh));
    EXPECT_EQ(table.GetCell(2, 1), &mesh.m_Points[5]);
    EXPECT_FLOAT_EQ(table.GetSpacing(), mesh.GetAverageEdgeLength());
}
