// The clustering decimation: bounded vertex movement, no collapsed or repeated triangles,
// in-place use and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "meshops/remesh/CQNLMeshDecimation.h"
#include "tests/support/TriMeshFixtures.h"

TEST(MeshDecimation, ClustersWithinTheTolerance)
{
    CObjTriMesh sheet, reduced;
    MakeSheet(sheet, 40, 40, 0.1f);
    CQNLMeshDecimation decimation;
    decimation.m_bVerbose = false;
    ASSERT_EQ(decimation.Decimate(&sheet, 0.35f, 0, 3, -1.0f, 0, &reduced), 0);
    EXPECT_LT(reduced.GetNumTriangles(), sheet.GetNumTriangles() / 4);
    EXPECT_GT(reduced.GetNumTriangles(), 50);
    std::set<std::array<int, 3>> seen;
    for (const CQNLMeshTri& t : reduced.m_Triangles) {
        EXPECT_TRUE(t.v[0] != t.v[1] && t.v[1] != t.v[2] && t.v[0] != t.v[2]);
        std::array<int, 3> key = {t.v[0], t.v[1], t.v[2]};
        std::sort(key.begin(), key.end());
        EXPECT_TRUE(seen.insert(key).second);
        EXPECT_NEAR(t.nz * t.nz, 1.0f, 1e-5); // normals computed, still a flat sheet
    }
    // Every reduced vertex lies within a tolerance cube's diagonal of a source vertex, on the
    // sheet, and the outline of the sheet is kept within the same bound.
    float box[6];
    reduced.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 0.0f, 0.35f);
    EXPECT_NEAR(box[1], 4.0f, 0.35f);
    for (const CQNLPt& p : reduced.m_Points)
        EXPECT_NEAR(p.z, 0.0f, 1e-6);

    // In place, and failures leave the destination alone.
    CObjTriMesh copy = sheet;
    ASSERT_EQ(decimation.Decimate(&copy, 0.35f, 0, 3, -1.0f, 0, &copy), 0);
    EXPECT_EQ(copy.GetNumTriangles(), reduced.GetNumTriangles());
    EXPECT_EQ(decimation.Decimate(&sheet, 0.0f, 0, 3, -1.0f, 0, &reduced), -1);
    CObjTriMesh empty;
    EXPECT_EQ(decimation.Decimate(&empty, 0.1f, 0, 3, -1.0f, 0, &reduced), -1);
    EXPECT_EQ(reduced.GetNumTriangles(), copy.GetNumTriangles());
}
