// Welding a triangle soup by merging coincident corner points, and the normals file name made
// from an object name.

#include <gtest/gtest.h>

#include "meshing/CQNLSTLStuff.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "platform/headless/CHeadlessUserInterface.h"

namespace {

// Appends a triangle with three points of its own.
void AddSoupTriangle(CObjTriangCloud& cloud, const float (&c)[3][3])
{
    CSTLDuplexPoint* p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = cloud.AddNewPoint(c[k][0], c[k][1], c[k][2]);
    auto* t = new CSTLDuplexTriangle(p[0], p[1], p[2]);
    cloud.AddTriangle(t);
    for (CSTLDuplexPoint* q : p)
        q->triangles.push_back(t);
}

// Two unit triangles over the edge (1, 0, 0)-(0, 1, 0), the second one's copies of the edge's
// points off by 0.05 and 0.02 (0.1 L = 0.1 with L = 1), and a third triangle 0.2 away.
void MakeSoup(CObjTriangCloud& soup)
{
    AddSoupTriangle(soup, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    AddSoupTriangle(soup, {{1.05f, 0, 0}, {1, 1, 0}, {0, 1.02f, 0}});
    AddSoupTriangle(soup, {{0, 0, 0.2f}, {1, 0, 0.2f}, {0, 1, 0.2f}});
    soup.SetMinSideLength(1.0f);
    soup.CalcBoundingBox();
}

} // namespace

TEST(STLStuff, MergeDuplicatePointsJoinsCloseCornersAtTheirMeanAndLeavesTheSourceAlone)
{
    HeadlessUI().Reset();
    CObjTriangCloud soup(0, true);
    MakeSoup(soup);
    CObjTriangCloud welded(0, true);
    ASSERT_EQ(CQNLSTLStuff().MergeDuplicatePoints(&soup, &welded), 0);

    // 9 corners: the two pairs along the shared edge merge, the raised triangle stays apart.
    ASSERT_EQ(welded.GetNumVertices(), 7);
    ASSERT_EQ(welded.GetNumTriangles(), 3);
    CSTLDuplexTriangle* first = welded.GetTriangle(0);
    CSTLDuplexTriangle* second = welded.GetTriangle(1);
    EXPECT_EQ(second->GetPoint0(), first->GetPoint1());
    EXPECT_EQ(second->GetPoint2(), first->GetPoint2());
    EXPECT_FLOAT_EQ(first->GetPoint1()->x, 1.025f);
    EXPECT_FLOAT_EQ(first->GetPoint2()->y, 1.01f);
    EXPECT_EQ(first->GetPoint1()->triangles.size(), 2u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(welded.GetTriangle(2)->GetPoint(k)->triangles.size(), 1u);
    for (int i = 0; i < welded.GetNumVertices(); ++i)
        EXPECT_EQ(welded.GetPoint(i)->flag, 3);
    EXPECT_FLOAT_EQ(welded.GetMinSideLength(), 1.0f);

    // The source still has its nine points and its own triangles.
    ASSERT_EQ(soup.GetNumVertices(), 9);
    EXPECT_FLOAT_EQ(soup.GetPoint(3)->x, 1.05f);
    EXPECT_EQ(soup.GetTriangle(1)->GetPoint0(), soup.GetPoint(3));
    EXPECT_NE(soup.GetTriangle(0), welded.GetTriangle(0));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

TEST(STLStuff, MergeDuplicatePointsRefusesASourceWithoutSideLength)
{
    HeadlessUI().Reset();
    CObjTriangCloud soup(0, true);
    AddSoupTriangle(soup, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_LT(soup.GetMinSideLength(), 0.0f); // a new cloud has -1
    CObjTriangCloud welded(0, true);
    EXPECT_EQ(CQNLSTLStuff().MergeDuplicatePoints(&soup, &welded), -1);
    EXPECT_EQ(welded.GetNumVertices(), 0);
    EXPECT_EQ(welded.GetNumTriangles(), 0);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Invalid MinsideLen!");
}

TEST(STLStuff, NormalsFileNameStaysInTheDataFolder)
{
    EXPECT_EQ(CQNLSTLStuff::NormalsFilePath("/data", "Kitten 2"), "/data/Kitten 2.nrv");
    for (const char* name : {"", ".", "..", "../etc/passwd", "a/b", "a\\b", "x..y"})
        EXPECT_EQ(CQNLSTLStuff::NormalsFilePath("/data", name), "") << name;
    EXPECT_EQ(CQNLSTLStuff::NormalsFilePath("", "Kitten"), "");
}
