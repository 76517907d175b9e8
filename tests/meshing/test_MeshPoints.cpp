// The raster search of grid scans and the row meshing of range images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/math/CQNLQTrafo.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CQNLPixelArray.h"

namespace {

// A range image of rows x columns, steps sx along the columns and sy along the rows, heights
// of a smooth surface (or 0), some cells missing, moved by the transformation.
void MakeScan(CObjPtCloud& cloud, int rows, int columns, float sx, float sy, float height,
              const CQNLQTrafo& trafo, std::vector<std::pair<int, int>>& kept)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if ((r * 7 + c * 3) % 11 == 0)
                continue;
            CQNLPt p;
            p.x = c * sx;
            p.y = r * sy;
            p.z = height * std::sin(0.3f * c) * std::cos(0.2f * r) + 0.02f * height * c;
            trafo.TransformPoint(p.x, p.y, p.z);
            p.state = 12345;
            cloud.AddPoint(p);
            kept.push_back({r, c});
        }
}

// Whether the found raster is the true one up to the symmetries of the lattice: every pair of
// points that are neighbours in a true row or column is one step apart in the found raster,
// along a fixed found axis.
void ExpectSameRaster(const CObjPtCloud& cloud, const std::vector<std::pair<int, int>>& kept, int rows, int columns)
{
    std::map<std::pair<int, int>, int> index;
    for (size_t i = 0; i < kept.size(); ++i)
        index[kept[i]] = static_cast<int>(i);
    auto found = [&](int i) {
        const int s = cloud.m_Points[i].state;
        return std::make_pair((s >> 16) & 0xFFFF, s & 0xFFFF);
    };
    for (int axis = 0; axis < 2; ++axis) {
        std::pair<int, int> step{0, 0};
        bool first = true;
        for (const auto& [rc, i] : index) {
            const std::pair<int, int> next = axis ? std::make_pair(rc.first, rc.second + 1)
                                                  : std::make_pair(rc.first + 1, rc.second);
            const auto it = index.find(next);
            if (it == index.end())
                continue;
            const auto a = found(i), b = found(it->second);
            const std::pair<int, int> d{b.first - a.first, b.second - a.second};
            ASSERT_EQ(std::abs(d.first) + std::abs(d.second), 1);
            if (first)
                step = d;
            first = false;
            ASSERT_EQ(d, step);
        }
    }
    const int found_rows = (cloud.m_nScanId >> 16) & 0xFFFF, found_cols = cloud.m_nScanId & 0xFFFF;
    EXPECT_TRUE((found_rows == rows && found_cols == columns) || (found_rows == columns && found_cols == rows))
        << found_rows << " x " << found_cols;
}

} // namespace

TEST(MeshPoints, FindsTheRasterOfTurnedScans)
{
    struct Case {
        float sx, sy, height;
        double a, b, c;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.0f, 0.3, -0.2, 0.9},   // flat, tilted
        {0.5f, 0.8f, 3.0f, 0.0, 0.0, 0.0},    // curved, seen along z, unequal steps
        {0.25f, 0.25f, 2.0f, 1.1, 0.4, -0.6}, // curved and turned
    };
    for (const Case& k : cases) {
        CQNLQTrafo t;
        t.MakeTrafoFromAngles(k.a, k.b, k.c, 10, -5, 3);
        CObjPtCloud cloud;
        std::vector<std::pair<int, int>> kept;
        MakeScan(cloud, 30, 40, k.sx, k.sy, k.height, t, kept);
        CQNLMeshPoints meshing;
        float spacing = 0;
        ASSERT_EQ(meshing.CalcPixelIndices(&cloud, spacing), 0) << k.sx << " " << k.height;
        EXPECT_NEAR(spacing, cloud.GetAvgPointDistance(), 1e-6f);
        ExpectSameRaster(cloud, kept, 30, 40);

        // The table built without indices finds the same raster.
        for (CQNLPt& p : cloud.m_Points)
            p.state = 0;
        CQNLPixelArray table;
        ASSERT_TRUE(table.BuildFromCloud(&cloud, false));
        EXPECT_EQ(table.GetWidth() * table.GetHeight(), 1200);
    }
}

TEST(MeshPoints, RefusesCloudsWithoutRaster)
{
    CObjPtCloud cloud;
    std::srand(5);
    for (int i = 0; i < 500; ++i) {
        CQNLPt p;
        p.x = std::rand() % 10000 / 1000.0f;
        p.y = std::rand() % 10000 / 1000.0f;
        p.z = std::rand() % 10000 / 1000.0f;
        p.state = 9;
        cloud.AddPoint(p);
    }
    cloud.m_nScanId = 77;
    CQNLMeshPoints meshing;
    float spacing = -3;
    EXPECT_EQ(meshing.CalcPixelIndices(&cloud, spacing), -1);
    EXPECT_EQ(spacing, -3);
    EXPECT_EQ(cloud.m_nScanId, 77);
    for (const CQNLPt& p : cloud.m_Points)
        ASSERT_EQ(p.state, 0);
    CObjPtCloud three;
    three.AddPoint(CQNLPt{});
    EXPECT_EQ(meshing.CalcPixelIndices(&three, spacing), -1);
    CQNLPixelArray table;
    EXPECT_FALSE(table.BuildFromCloud(&cloud, false));
}

namespace {

// A 3 x 3 range image with unit steps; heights by cell, a missing cell as NaN.
void MakeGrid(CObjPtCloud& cloud, const float (&z)[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (std::isnan(z[r][c]))
                continue;
            CQNLPt p{};
            p.x = float(c), p.y = float(r), p.z = z[r][c];
            p.state = (r << 16) | c;
            cloud.AddPoint(p);
        }
    cloud.m_nScanId = (3 << 16) | 3;
    cloud.CalcBoundingBox();
}

struct RowCase {
    const char* name;
    float z[3][3];
    float limit;
    unsigned char slopeTest;
    int vertices, triangles;
};

} // namespace

TEST(MeshPoints, PixelRowsBecomeTrianglesOverPresentCorners)
{
    const float n = NAN;
    const RowCase cases[] = {
        {"full grid", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, -1, 1, 9, 8},
        {"one corner missing: one triangle in that quad", {{0, 0, 0}, {0, n, 0}, {0, 0, 0}}, -1, 1, 8, 4},
        {"two corners of each quad missing", {{0, n, 0}, {n, 0, n}, {0, n, 0}}, -1, 1, 0, 0},
        // A rise of 2 over 1 (squared slope 4) is over the limit 1 (45 degrees): the four
        // triangles at the raised pixel go, their vertices stay.
        {"slope test", {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, 1, 1, 9, 4},
        {"length test", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1.5f, 0, 9, 8},
        {"length test rejects the long diagonal only", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1.2f, 0, 9, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CObjPtCloud cloud;
        MakeGrid(cloud, c.z);
        CQNLPixelArray pixels;
        ASSERT_TRUE(pixels.BuildFromCloud(&cloud, true));
        CObjTriMesh mesh;
        CQNLMeshPoints mesher;
        mesher.m_bShowProgress = 0;
        mesher.m_bSlopeTest = c.slopeTest;
        ASSERT_EQ(mesher.MeshPixelArray(&pixels, &mesh, c.limit), 0);
        EXPECT_EQ(mesh.GetNumPoints(), c.vertices);
        EXPECT_EQ(mesh.GetNumTriangles(), c.triangles);
    }
    // Equal diagonals: every quad is cut from the previous row's left point to the current
    // row's right point, and the first triangle runs (A0, B0, B1).
    CObjPtCloud cloud;
    MakeGrid(cloud, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    CQNLPixelArray pixels;
    ASSERT_TRUE(pixels.BuildFromCloud(&cloud, true));
    CObjTriMesh mesh;
    CQNLMeshPoints().MeshPixelArray(&pixels, &mesh, -1);
    const CQNLMeshTri& first = mesh.m_Triangles[0];
    const CQNLPt &a0 = mesh.m_Points[first.v[0]], &b0 = mesh.m_Points[first.v[1]], &b1 = mesh.m_Points[first.v[2]];
    EXPECT_EQ(a0.x, 0.0f);
    EXPECT_EQ(a0.y, 0.0f);
    EXPECT_EQ(b0.x, 0.0f);
    EXPECT_EQ(b0.y, 1.0f);
    EXPECT_EQ(b1.x, 1.0f);
    EXPECT_EQ(b1.y, 1.0f);
}

// Meshing the occupied cells alone gives the table's mesh: the same vertices in the same order
// and the same triangles, on sparse rasters with clusters, lone pixels, the edges of the
// raster, a cell filed twice (the last point kept), negative and outside states, with every
// triangle accepted and with a length limit; a raster the table refuses is refused.
TEST(MeshPoints, OccupiedCellsMeshAsTheWholeTable)
{
    std::srand(7);
    long all = 0, limited = 0;
    for (int round = 0; round < 12; ++round) {
        const int width = 5 + round * 7, height = 3 + round * 5;
        CObjPtCloud cloud;
        auto add = [&](int row, int column, float z) {
            CQNLPt p{};
            p.x = static_cast<float>(column), p.y = static_cast<float>(row), p.z = z;
            p.state = (row << 16) | column;
            cloud.AddPoint(p);
        };
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                // Blobs around a few centres, lone pixels elsewhere.
                const bool blob = (row / 4 + column / 5 + round) % 3 == 0;
                if (std::rand() % 100 < (blob ? 80 : 4))
                    add(row, column, static_cast<float>(std::rand() % 1000) * 0.003f);
            }
        add(0, width - 1, 0.5f);
        add(height - 1, 0, 0.25f);
        add(height / 2, width / 2, 1.0f);
        add(height / 2, width / 2, 2.0f); // filed twice: the table keeps this one
        CQNLPt stray{};
        stray.state = -1;
        cloud.AddPoint(stray);
        stray.state = (height << 16) | 1; // below the last row
        cloud.AddPoint(stray);
        cloud.m_nScanId = (height << 16) | width;
        for (float limit : {-1.0f, 1.2f}) {
            for (unsigned char slope : {1, 0}) {
                CQNLMeshPoints tableMesher, cellMesher;
                tableMesher.m_bShowProgress = cellMesher.m_bShowProgress = 0;
                tableMesher.m_bSlopeTest = cellMesher.m_bSlopeTest = slope;
                CQNLPixelArray table;
                ASSERT_TRUE(table.BuildFromCloud(&cloud, true));
                CObjTriMesh fromTable, fromCells;
                tableMesher.MeshPixelArray(&table, &fromTable, limit);
                ASSERT_EQ(cellMesher.MeshPixelCloud(&cloud, &fromCells, limit), 0);
                (limit < 0.0f ? all : limited) += fromTable.GetNumTriangles();
                ASSERT_EQ(fromCells.GetNumPoints(), fromTable.GetNumPoints()) << round;
                for (int v = 0; v < fromTable.GetNumPoints(); ++v) {
                    const CQNLPt &a = fromTable.m_Points[static_cast<size_t>(v)], &b = fromCells.m_Points[static_cast<size_t>(v)];
                    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << round << " vertex " << v;
                }
                ASSERT_EQ(fromCells.GetNumTriangles(), fromTable.GetNumTriangles()) << round << " " << limit << " " << int(slope);
                for (int t = 0; t < fromTable.GetNumTriangles(); ++t)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(fromCells.m_Triangles[static_cast<size_t>(t)].v[k], fromTable.m_Triangles[static_cast<size_t>(t)].v[k])
                            << round << " triangle " << t;
            }
        }
    }
    // Meshes of some size, and the limit rejects some of their triangles.
    EXPECT_GT(all, 5000);
    EXPECT_LT(limited, all);
    // 2^26 cells and more than 64 a point: refused.
    CObjPtCloud few;
    CQNLPt p{};
    few.AddPoint(p);
    few.m_nScanId = static_cast<int>((0x2000u << 16) | 0x2001u);
    CObjTriMesh none;
    EXPECT_EQ(CQNLMeshPoints().MeshPixelCloud(&few, &none, -1.0f), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}
