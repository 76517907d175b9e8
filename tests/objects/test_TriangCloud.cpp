// The triangulated cloud: its object record (round trip, every broken form), picking, the
// one-ring walk, the coincident-point grid, copying, deleting and ownership.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "objects/CObjTriangCloud.h"
#include "objects/CQNLObjectFactory.h"
#include "objects/io/CSTLDuplexGrid.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "platform/CFile.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Adds a triangle over three point positions of the cloud with both sides of the links.
CSTLDuplexTriangle* Link(CObjTriangCloud& cloud, int a, int b, int c)
{
    auto* t = new CSTLDuplexTriangle(cloud.GetPoint(a), cloud.GetPoint(b), cloud.GetPoint(c));
    t->CalcNormal();
    for (int k = 0; k < 3; ++k)
        t->GetPoint(k)->triangles.push_back(t);
    cloud.AddTriangle(t);
    return t;
}

// A square of side 2 in z = 0 split into two triangles (0 1 2) (0 2 3), plus a lone point.
void MakeSquare(CObjTriangCloud& cloud)
{
    MeshTestApp();
    const float xy[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {5, 5}};
    for (const auto& p : xy)
        cloud.AddNewPoint(p[0], p[1], 0);
    Link(cloud, 0, 1, 2);
    Link(cloud, 0, 2, 3);
}

// The record bytes of a cloud written to memory.
std::vector<unsigned char> Record(CObjTriangCloud& cloud)
{
    CMemFile file;
    EXPECT_TRUE(cloud.Write(file));
    return file.GetBytes();
}

void PutInt(std::vector<unsigned char>& bytes, size_t at, int32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

} // namespace

TEST(TriangCloud, RecordRoundTripKeepsStructureAndNormals)
{
    CObjTriangCloud cloud(0, true);
    MakeSquare(cloud);
    cloud.GetTriangle(1)->SetNormal(0, 0, 0); // a stored zero normal is recomputed on reading
    std::vector<unsigned char> bytes = Record(cloud);
    ASSERT_EQ(bytes.size(), 4u + 5 * 12 + 4 + 2 * 24);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cloud.GetPoint(i)->flag, i); // writing numbers the points

    // A stored normal of length 2 is read as a unit normal.
    float twice[3] = {0, 0, 2};
    std::memcpy(&bytes[4 + 60 + 4 + 12], twice, 12);
    std::unique_ptr<CQNLObject> object(CreateObjectOfType(CQNLObject::kTriangCloud));
    auto* read = dynamic_cast<CObjTriangCloud*>(object.get());
    ASSERT_NE(read, nullptr);
    CMemFile in(bytes);
    ASSERT_TRUE(read->Read(in));
    ASSERT_EQ(read->GetNumVertices(), 5);
    ASSERT_EQ(read->GetNumTriangles(), 2);
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(read->GetTriangle(t)->GetPoint(k), read->GetPoint(corners[t][k]));
        float n[3];
        read->GetTriangle(t)->GetNormal(n[0], n[1], n[2]);
        EXPECT_FLOAT_EQ(n[2], 1.0f) << t;
    }
    // Both sides of the links are there: point 0 and 2 in both triangles, the lone point in none.
    EXPECT_EQ(read->GetPoint(0)->triangles.size(), 2u);
    EXPECT_EQ(read->GetPoint(2)->triangles.size(), 2u);
    EXPECT_EQ(read->GetPoint(1)->triangles.size(), 1u);
    EXPECT_TRUE(read->GetPoint(4)->triangles.empty());
    EXPECT_EQ(read->GetPoint(4)->x, 5.0f);
    EXPECT_FLOAT_EQ(read->GetMinSideLength(), 2.0f);

    // An empty cloud is eight bytes of two zero counts and reads back empty (length unset).
    CObjTriangCloud empty(0, true);
    const std::vector<unsigned char> zero = Record(empty);
    EXPECT_EQ(zero, std::vector<unsigned char>(8, 0));
    CObjTriangCloud back(0, true);
    CMemFile zeroFile(zero);
    ASSERT_TRUE(back.Read(zeroFile));
    EXPECT_EQ(back.GetNumVertices() + back.GetNumTriangles(), 0);
    EXPECT_EQ(back.GetMinSideLength(), -1.0f);
}

TEST(TriangCloud, DegenerateAndTinyTrianglesOnReading)
{
    CObjTriangCloud cloud(0, true);
    MeshTestApp();
    cloud.AddNewPoint(0, 0, 0);
    cloud.AddNewPoint(1e-5f, 0, 0);
    cloud.AddNewPoint(0, 1, 0);
    cloud.AddNewPoint(3, 0, 0);
    Link(cloud, 0, 1, 2);
    Link(cloud, 0, 0, 3)->SetNormal(0, 0, 0); // degenerate: the computed normal stays zero
    CMemFile file(Record(cloud));
    CObjTriangCloud read(0, true);
    ASSERT_TRUE(read.Read(file));
    float n[3];
    read.GetTriangle(1)->GetNormal(n[0], n[1], n[2]);
    EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0f);
    // The shortest edge (zero, from the repeated corner) gives the floor 0.0001.
    EXPECT_FLOAT_EQ(read.GetMinSideLength(), 0.0001f);
    read.CalcMinSideLength();
    EXPECT_EQ(read.GetMinSideLength(), 0.0f);
    CObjTriangCloud none(0, true);
    none.CalcMinSideLength();
    EXPECT_EQ(none.GetMinSideLength(), -1.0f);
    none.SetMinSideLength(-3.0f);
    EXPECT_FLOAT_EQ(none.GetMinSideLength(), 0.0001f);
}

TEST(TriangCloud, BrokenRecordsFailAndLeaveTheCloudUnchanged)
{
    CObjTriangCloud source(0, true);
    MakeSquare(source);
    const std::vector<unsigned char> good = Record(source);
    std::vector<std::vector<unsigned char>> broken;
    for (size_t length = 0; length < good.size(); ++length)
        broken.emplace_back(good.begin(), good.begin() + length);
    auto changed = [&](size_t at, int32_t value) {
        std::vector<unsigned char> bytes = good;
        PutInt(bytes, at, value);
        broken.push_back(bytes);
    };
    changed(0, -1);                 // negative point count
    changed(0, 0x7FFFFFFF);         // point count far beyond the file
    changed(64, -2);                // negative triangle count
    changed(64, 3);                 // one triangle more than stored
    changed(68 + 4, 5);             // corner index past the last point
    changed(68 + 24 + 8, -1);       // negative corner index
    for (size_t k = 0; k < broken.size(); ++k) {
        CObjTriangCloud cloud(0, true);
        cloud.AddNewPoint(9, 9, 9);
        CMemFile file(broken[k]);
        ASSERT_FALSE(cloud.Read(file)) << k;
        ASSERT_EQ(cloud.GetNumVertices(), 1) << k;
        ASSERT_EQ(cloud.GetNumTriangles(), 0) << k;
    }
}

TEST(TriangCloud, InfoBoxAndAveragePointDistance)
{
    CObjTriangCloud cloud(0, true);
    MakeSquare(cloud);
    std::string info = "old";
    cloud.GetInfo(info);
    EXPECT_EQ(info, "Points: 5\nTriangles: 2\n");
    cloud.CalcBoundingBox();
    float b[6];
    cloud.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(b[1], 5.0f);
    EXPECT_EQ(b[3], 5.0f);
    EXPECT_LT(b[4], 0.0f); // a flat axis is widened
    EXPECT_GT(cloud.CalcAvgPointDistance(), 0.0f);
    EXPECT_EQ(cloud.GetDisplayMode(), CQNLObject::kFlat);
    CObjTriangCloud empty(0, true);
    empty.CalcBoundingBox();
    empty.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_LT(b[0], 0.0f);
    EXPECT_GT(b[1], 0.0f);
}

TEST(TriangCloud, PickTakesTheNearestHitAlongTheWholeLine)
{
    CObjTriangCloud cloud(0, true);
    MakeSquare(cloud);
    // A copy of the square 3 above (points 5 to 8) and one at z = -1 with a zero normal.
    for (float z : {3.0f, -1.0f}) {
        const int first = cloud.GetNumVertices();
        for (int i = 0; i < 4; ++i)
            cloud.AddNewPoint(cloud.GetPoint(i)->x, cloud.GetPoint(i)->y, z);
        Link(cloud, first, first + 1, first + 2);
        Link(cloud, first, first + 2, first + 3);
    }
    cloud.GetTriangle(4)->SetNormal(0, 0, 0);
    cloud.GetTriangle(5)->SetNormal(0, 0, 0);
    const float dir[3] = {0, 0, 1};
    int vertex = -5, triangle = -5;
    float hit[3];
    // From z = 2.5 looking up: the square at 3 lies 0.5 ahead, the one at 0 lies 2.5 behind.
    const float origin[3] = {1.6f, 0.5f, 2.5f};
    EXPECT_FLOAT_EQ(cloud.PickDistance(origin, dir, 0.0f, vertex, triangle, hit), 0.5f);
    EXPECT_EQ(triangle, 2);
    EXPECT_EQ(vertex, 6); // corner (2, 0) is the nearest to the hit
    EXPECT_FLOAT_EQ(hit[2], 3.0f);
    // From z = 0.9 the square at 0, behind the origin, is nearer; the zero-normal square at -1 is
    // never hit.
    const float low[3] = {0.4f, 1.5f, 0.9f};
    EXPECT_FLOAT_EQ(cloud.PickDistance(low, dir, 0.0f, vertex, triangle, hit), 0.9f);
    EXPECT_EQ(triangle, 1);
    EXPECT_EQ(vertex, 3);
    const float beside[3] = {10, 10, 0};
    EXPECT_EQ(cloud.PickDistance(beside, dir, 0.0f, vertex, triangle, hit), -1.0f);
    CObjTriangCloud empty(0, true);
    EXPECT_EQ(empty.PickDistance(origin, dir, 0.0f, vertex, triangle, hit), -1.0f);
}

TEST(TriangCloud, OneRingListsEachNeighbourOnceAndRestoresFlags)
{
    CObjTriangCloud cloud(0, true);
    MakeSquare(cloud);
    const int flags[5] = {7, -1, 2, 3, 11};
    for (int i = 0; i < 5; ++i)
        cloud.GetPoint(i)->flag = flags[i];
    std::vector<CSTLDuplexPoint*> ring = {cloud.GetPoint(4)};
    cloud.GetPoint(0)->CollectTrianglePoints(ring);
    EXPECT_EQ(ring, (std::vector<CSTLDuplexPoint*>{cloud.GetPoint(1), cloud.GetPoint(2), cloud.GetPoint(3)}));
    cloud.GetPoint(4)->CollectTrianglePoints(ring);
    EXPECT_TRUE(ring.empty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cloud.GetPoint(i)->flag, flags[i]) << i;
}

TEST(TriangCloud, GridFindsVisiblePointsWithinTheRadius)
{
    CObjTriangCloud cloud(0, true);
    MakeSquare(cloud);
    cloud.AddNewPoint(2, 0, 0); // duplicate of point 1
    cloud.CalcBoundingBox();
    CSTLDuplexGrid grid;
    grid.Build(&cloud, 0.5f);
    for (int i = 0; i < cloud.GetNumVertices(); ++i)
        EXPECT_EQ(cloud.GetPoint(i)->flag, 1);
    // Exactly at the radius counts; cells x-major, then y, then z, points in cell order.
    EXPECT_EQ(grid.GetPointsInRadius(0, 0, 0, 2.0f),
              (std::vector<CSTLDuplexPoint*>{cloud.GetPoint(0), cloud.GetPoint(3), cloud.GetPoint(1),
                                             cloud.GetPoint(5)}));
    cloud.GetPoint(5)->flag = 2;
    cloud.GetPoint(0)->flag = -1;
    EXPECT_EQ(grid.GetPointsInRadius(2, 0, 0, 0.001f), (std::vector<CSTLDuplexPoint*>{cloud.GetPoint(1)}));
    EXPECT_TRUE(grid.GetPointsInRadius(0, 0, 0, 0.001f).empty());
    EXPECT_TRUE(grid.GetPointsInRadius(100, 100, 100, 1.0f).empty());

    // A box that would need 10^9 cells of the requested size gets cells 27 times larger (3, 9
    // still give more than 10^6 cells).
    CObjTriangCloud wide(0, true);
    wide.AddNewPoint(0, 0, 0);
    wide.AddNewPoint(1000, 1000, 1000);
    wide.CalcBoundingBox();
    CSTLDuplexGrid coarse;
    coarse.Build(&wide, 1.0f);
    EXPECT_NEAR(coarse.GetCellEdge(), 1.01f * 27.0f, 1e-3f);
    EXPECT_LE(static_cast<double>(coarse.GetCellCount(0)) * coarse.GetCellCount(1) * coarse.GetCellCount(2), 1e6);
    EXPECT_EQ(coarse.GetPointsInRadius(1000, 1000, 1000, 0.5f).size(), 1u);
    // A cell size of 0 or below does not loop forever.
    CSTLDuplexGrid zero;
    zero.Build(&wide, 0.0f);
    EXPECT_EQ(zero.GetPointsInRadius(0, 0, 0, 1.0f).size(), 1u);
}

TEST(TriangCloud, CopyDeleteAndOwnership)
{
    CObjTriangCloud cloud(0, true);
    MakeSquare(cloud);
    cloud.SetMinSideLength(0.5f);
    cloud.GetPoint(2)->flag = 9;
    CObjTriangCloud copy(0, true);
    cloud.CopyTo(&copy);
    EXPECT_EQ(copy.GetMinSideLength(), 0.5f);
    ASSERT_EQ(copy.GetNumVertices(), 5);
    ASSERT_EQ(copy.GetNumTriangles(), 2);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(cloud.GetTriangle(t)->GetFlag(), t);
        EXPECT_EQ(copy.GetTriangle(t)->GetFlag(), 1);
        for (int k = 0; k < 3; ++k) {
            const CSTLDuplexPoint* p = copy.GetTriangle(t)->GetPoint(k);
            EXPECT_NE(p, cloud.GetTriangle(t)->GetPoint(k));
            EXPECT_EQ(p->x, cloud.GetTriangle(t)->GetPoint(k)->x);
        }
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(copy.GetPoint(i)->flag, 1);
        ASSERT_EQ(copy.GetPoint(i)->triangles.size(), cloud.GetPoint(i)->triangles.size());
    }
    EXPECT_EQ(copy.GetPoint(2)->triangles[1], copy.GetTriangle(1));

    // Deleting by flag keeps the others in order.
    copy.GetTriangle(0)->SetFlag(-1);
    copy.DeleteTrianglesWithFlag(-1);
    ASSERT_EQ(copy.GetNumTriangles(), 1);
    EXPECT_EQ(copy.GetTriangle(0)->GetPoint(2)->x, 0.0f);
    copy.GetPoint(1)->flag = -1;
    copy.GetPoint(4)->flag = -1;
    CSTLDuplexPoint* kept = copy.GetPoint(2);
    copy.DeletePointsWithFlag(-1);
    ASSERT_EQ(copy.GetNumVertices(), 3);
    EXPECT_EQ(copy.GetPoint(1), kept);

    // A cloud without full ownership deletes only its points of flag -1; the rest now belongs
    // to the receiving cloud (the sanitizer build checks that nothing leaks or is freed twice).
    auto* giver = new CObjTriangCloud(0, true);
    MakeSquare(*giver);
    CObjTriangCloud receiver(0, true);
    for (int i = 0; i < 4; ++i)
        receiver.AddPoint(giver->GetPoint(i));
    for (int t = 0; t < 2; ++t)
        receiver.AddTriangle(giver->GetTriangle(t));
    giver->GetPoint(4)->flag = -1;
    giver->m_bFullOwnership = 0;
    delete giver;
    EXPECT_EQ(receiver.GetPoint(3)->triangles.size(), 1u);
}
