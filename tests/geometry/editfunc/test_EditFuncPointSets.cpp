// The point-set utilities of the editing toolbox: copying between the object kinds, merging,
// thinning, random sampling and mirroring.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "objects/primitives/CObjLine.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/EditFuncScans.h"
#include "tests/support/TriMeshFixtures.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// n records along x; each carries its index in its state and a normal, so a sample shows
// which records it took.
void MakeLine(CObjPtCloud& cloud, int n, bool normals = true)
{
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i), p.y = 0.5f * i, p.z = -1.0f;
        p.nz = 1.0f;
        p.colour = 0x102030 + i;
        p.state = i;
        cloud.AddPoint(p);
    }
    cloud.m_bHasNormals = normals;
    cloud.CalcBoundingBox();
}

void MakeIndexedLine(CObjPointCloud& cloud, int n)
{
    for (int i = 0; i < n; ++i)
        cloud.AddPoint(static_cast<float>(i), 2.0f * i, 0.0f);
    cloud.CalcBoundingBox();
}

std::vector<int> States(const CObjPtCloud& cloud)
{
    std::vector<int> s;
    for (const CQNLPt& p : cloud.m_Points)
        s.push_back(p.state);
    return s;
}

std::vector<float> Xs(const CObjPointCloud& cloud)
{
    std::vector<float> x;
    for (const CQNLPoint* p : cloud.m_Points)
        x.push_back(p->x);
    return x;
}

std::vector<float> Box(const CQNLObject& o)
{
    std::vector<float> b(6);
    o.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b;
}

} // namespace

TEST(EditFuncPointSets, ThinKeepsEveryStepthPointAndTheirExtent)
{
    struct Case {
        int step;
        std::vector<float> xs;
    };
    const Case cases[] = {{3, {0, 3, 6, 9}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {20, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        CObjPointCloud source(0, true), thinned(0, true);
        MakeIndexedLine(source, 10);
        CQNLEditFunc().ThinPointCloud(&source, &thinned, c.step);
        EXPECT_EQ(Xs(thinned), c.xs);
        // A single point's box is widened by 0.01 on each side of its thin axes.
        const std::vector<float> box = Box(thinned);
        EXPECT_NEAR(box[1], c.xs.back(), 0.011f);
        EXPECT_NEAR(box[3], 2.0f * c.xs.back(), 0.011f);
    }
    // An empty source leaves the points as they were and a zero box.
    CObjPointCloud empty(0, true), output(0, true);
    output.AddPoint(5, 5, 5);
    CQNLEditFunc().ThinPointCloud(&empty, &output, 2);
    EXPECT_EQ(output.GetNumPoints(), 1);
    EXPECT_NEAR(Box(output)[1], 0.0f, 0.011f);
}

TEST(EditFuncPointSets, MergeAppendsInOrderAndKeepsNormalsOnlyWhenAllHaveThem)
{
    CObjPtCloud withNormals, without, output;
    MakeLine(withNormals, 3, true);
    MakeLine(without, 2, false);
    CQNLEditFunc edit;
    edit.MergePtClouds({&withNormals, &without}, &output);
    EXPECT_EQ(States(output), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_FALSE(output.m_bHasNormals);
    EXPECT_EQ(Box(output)[1], 2.0f);

    // An empty list changes no point and marks the output as having normals.
    edit.MergePtClouds({}, &output);
    EXPECT_EQ(output.GetNumPoints(), 5);
    EXPECT_TRUE(output.m_bHasNormals);

    // Indexed clouds: points in list order, box the union of the inputs' stored boxes.
    CObjPointCloud a(0, true), b(0, true), merged(0, true);
    MakeIndexedLine(a, 3);
    b.AddPoint(-4, 1, 7);
    b.CalcBoundingBox();
    edit.MergePointClouds(&merged, {&a, &b});
    EXPECT_EQ(Xs(merged), (std::vector<float>{0, 1, 2, -4}));
    // b's stored box is its single point widened by 0.01.
    const std::vector<float> box = Box(merged);
    EXPECT_NEAR(box[0], -4.01f, 1e-5f);
    EXPECT_EQ(box[1], 2.0f);
    EXPECT_EQ(box[3], 4.0f);
    EXPECT_NEAR(box[5], 7.01f, 1e-5f);
}

TEST(EditFuncPointSets, RandomSampleDrawsDistinctRecordsReproducibly)
{
    CQNLEditFunc edit;
    CObjPtCloud source, other;
    MakeLine(source, 50);
    MakeLine(other, 50);
    for (CQNLPt& p : other.m_Points)
        p.x += 100.0f;

    // A huge count copies everything in order, normals flag included.
    CObjPtCloud all;
    edit.RandomSample(&source, &all, 1 << 30);
    EXPECT_EQ(States(all), States(source));
    EXPECT_TRUE(all.m_bHasNormals);

    // Two clouds of the same size draw the same index sequence, also on one function object.
    CObjPtCloud s1, s2;
    edit.RandomSample(&source, &s1, 20);
    edit.RandomSample(&other, &s2, 20);
    ASSERT_EQ(s1.GetNumPoints(), 20);
    const std::vector<int> drawn = States(s1), inOrder = States(all);
    EXPECT_EQ(drawn, States(s2));
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), 20u);
    EXPECT_NE(drawn, std::vector<int>(inOrder.begin(), inOrder.begin() + 20));

    // A count above the size but below 2^30 gives every record once, in a random order.
    CObjPtCloud perm;
    edit.RandomSample(&source, &perm, 1000);
    std::vector<int> sorted = States(perm);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, States(source));
    EXPECT_NE(States(perm), States(source));

    // Count 0 gives nothing; the record variant leaves the normals flag alone.
    CObjPtCloud none, records;
    edit.RandomSample(&source, &none, 0);
    EXPECT_EQ(none.GetNumPoints(), 0);
    edit.RandomSamplePoints(source.m_Points, &records, 20);
    EXPECT_EQ(States(records), drawn);
    EXPECT_FALSE(records.m_bHasNormals);
}

TEST(EditFuncPointSets, RandomSamplePointCloudWithAndWithoutRepeat)
{
    CQNLEditFunc edit;
    CObjPointCloud source(0, true);
    MakeIndexedLine(source, 40);
    CObjPointCloud all(0, true), distinct(0, true), repeated(0, true), again(0, true);
    edit.RandomSamplePointCloud(&source, &all, 40, false);
    EXPECT_EQ(Xs(all), Xs(source));
    // n - 1 distinct points: the search for an unused one ends.
    edit.RandomSamplePointCloud(&source, &distinct, 39, false);
    std::vector<float> xs = Xs(distinct);
    EXPECT_EQ(std::set<float>(xs.begin(), xs.end()).size(), 39u);
    edit.RandomSamplePointCloud(&source, &repeated, 30, true);
    edit.RandomSamplePointCloud(&source, &again, 30, true);
    EXPECT_EQ(repeated.GetNumPoints(), 30);
    EXPECT_EQ(Xs(repeated), Xs(again));
}

TEST(EditFuncPointSets, FlipMirrorsPositionsButNotNormals)
{
    CQNLEditFunc edit;
    CObjPtCloud source;
    MakeLine(source, 5);
    const std::vector<CQNLPt> original = source.m_Points;

    CObjPtCloud copy;
    edit.FlipPtCloud(&source, &copy, 0, 0, 0);
    ASSERT_EQ(copy.GetNumPoints(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy.m_Points[i].x, original[i].x);

    edit.FlipPtCloud(&source, &source, 1, 0, 1);
    EXPECT_EQ(source.GetNumPoints(), 5);
    EXPECT_EQ(source.m_Points[3].x, -3.0f);
    EXPECT_EQ(source.m_Points[3].y, 1.5f);
    EXPECT_EQ(source.m_Points[3].z, 1.0f);
    EXPECT_EQ(source.m_Points[3].nz, 1.0f); // normals are not mirrored
    EXPECT_EQ(Box(source)[0], -4.0f);
    edit.FlipPtCloud(&source, &source, 1, 0, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(source.m_Points[i].x, original[i].x);
        EXPECT_EQ(source.m_Points[i].z, original[i].z);
        EXPECT_EQ(source.m_Points[i].colour, original[i].colour);
        EXPECT_EQ(source.m_Points[i].state, original[i].state);
    }

    CObjLine line(1), flipped(2);
    line.SetStartPoint(1, 2, 3);
    line.SetEndPoint(4, 5, 6);
    edit.FlipLine(&line, &flipped, 0, 1, 0);
    float p[3];
    flipped.GetEndPoint(p[0], p[1], p[2]);
    EXPECT_EQ(p[0], 4.0f);
    EXPECT_EQ(p[1], -5.0f);
    EXPECT_EQ(p[2], 6.0f);
}

TEST(EditFuncPointSets, CopiesBetweenTheObjectKinds)
{
    CQNLEditFunc edit;
    CObjPointCloud indexed(0, true);
    MakeIndexedLine(indexed, 4);
    CObjPtCloud list;
    const float avg = edit.CopyPointCloudToPtCloud(&indexed, &list);
    ASSERT_EQ(list.GetNumPoints(), 4);
    EXPECT_NEAR(avg, std::sqrt(5.0f), 1e-4f);
    EXPECT_EQ(list.m_fAvgPointDistance, avg);
    EXPECT_EQ(list.m_Points[2].y, 4.0f);
    EXPECT_EQ(list.m_Points[2].colour, 0xC0C0C0);
    EXPECT_EQ(Box(list), Box(indexed));

    CObjPointCloud back(0, true);
    edit.CopyPtCloudToPointCloud(&list, &back);
    EXPECT_EQ(Xs(back), Xs(indexed));
    EXPECT_EQ(Box(back), Box(list));

    CObjTriMesh cube;
    MakeCube(cube, 2.0f);
    CObjTriangCloud triang(0, true);
    edit.CopyTriMeshToTriangCloud(&cube, &triang);
    ASSERT_EQ(triang.GetNumVertices(), cube.GetNumPoints());
    ASSERT_EQ(triang.GetNumTriangles(), cube.GetNumTriangles());
    for (int t = 0; t < cube.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            CSTLDuplexPoint* corner = triang.GetTriangle(t)->GetPoint(k);
            EXPECT_EQ(corner, triang.GetPoint(cube.m_Triangles[t].v[k]));
            EXPECT_NE(std::find(corner->triangles.begin(), corner->triangles.end(), triang.GetTriangle(t)),
                      corner->triangles.end());
        }
    EXPECT_EQ(triang.GetTriangle(5)->GetNormal()[2], cube.m_Triangles[5].nz);

    CObjPtCloud vertices;
    edit.CopyTriangCloudVerticesToPtCloud(&triang, &vertices);
    ASSERT_EQ(vertices.GetNumPoints(), cube.GetNumPoints());
    EXPECT_EQ(vertices.m_Points[7].x, cube.m_Points[7].x);
    EXPECT_EQ(vertices.m_Points[7].nz, 0.0f);
}

// The utilities on real scans: a sample of a 50k-point jaw is distinct and reproducible, and
// copying to the indexed kind and back keeps every position.
TEST(EditFuncPointSets, RealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : kEditFuncScans) {
        SCOPED_TRACE(file);
        CObjTriMesh mesh;
        ASSERT_EQ(ReadEditFuncScan(file, mesh), 0);
        CQNLEditFunc edit;
        CObjPtCloud cloud;
        edit.CopyMeshVerticesToPtCloud(&mesh, &cloud);
        for (int i = 0; i < cloud.GetNumPoints(); ++i)
            cloud.m_Points[i].state = i;
        CObjPtCloud sample, sample2;
        edit.RandomSample(&cloud, &sample, 5000);
        edit.RandomSample(&cloud, &sample2, 5000);
        const std::vector<int> s = States(sample);
        EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 5000u);
        EXPECT_EQ(s, States(sample2));

        CObjPointCloud indexed(0, true);
        edit.CopyPtCloudToPointCloud(&cloud, &indexed);
        CObjPtCloud back;
        edit.CopyPointCloudToPtCloud(&indexed, &back);
        ASSERT_EQ(back.GetNumPoints(), cloud.GetNumPoints());
        for (int i = 0; i < cloud.GetNumPoints(); i += 97)
            EXPECT_EQ(back.m_Points[i].z, cloud.m_Points[i].z);
        EXPECT_GT(back.m_fAvgPointDistance, 0.0f);
    }
}
