// The triangle cloud of the meshing library: welding a soup into shared vertices, compaction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "meshing/tesk/CTesk_Queue.h"
#include "meshing/tesk/CTesk_TriangCloud.h"

namespace {

// Appends a soup triangle with three points of its own that name it as their creator.
CTesk_Triangle* AddSoupTriangle(CTesk_TriangCloud& cloud, const float (&v)[3][3])
{
    CTesk_Point* p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = new CTesk_Point(v[k][0], v[k][1], v[k][2]);
    auto* t = new CTesk_Triangle(p[0], p[1], p[2]);
    cloud.AddTriangle(t);
    for (CTesk_Point* q : p) {
        q->SetCreator(t);
        cloud.AddPoint(q);
    }
    return t;
}

const CTesk_Point* PointAt(const CTesk_TriangCloud& cloud, float x, float y)
{
    for (const CTesk_Point* p : cloud.GetPoints())
        if (std::fabs(p->x - x) < 1e-6f && std::fabs(p->y - y) < 1e-6f)
            return p;
    return nullptr;
}

}  // namespace

TEST(TeskTriangCloud, WeldingJoinsTheSharedEdgeOfTwoSoupTriangles)
{
    CTesk_TriangCloud cloud(true);
    CTesk_Triangle* t1 = AddSoupTriangle(cloud, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    CTesk_Triangle* t2 = AddSoupTriangle(cloud, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    cloud.SetResolution(1.0f);
    cloud.WeldPoints();
    ASSERT_EQ(cloud.GetNumPoints(), 4);
    EXPECT_EQ(t1->GetVertex(0), t2->GetVertex(0));
    EXPECT_EQ(t1->GetVertex(2), t2->GetVertex(1));
    for (const CTesk_Point* p : cloud.GetPoints()) {
        EXPECT_EQ(p->state, 2);
        EXPECT_EQ(p->GetCreator(), nullptr);
        for (const CTesk_Triangle* t : p->GetTriangles())
            EXPECT_GE(t->SlotOf(p), 0);
    }
    EXPECT_EQ(PointAt(cloud, 0, 0)->GetTriangles().size(), 2u);
    EXPECT_EQ(PointAt(cloud, 1, 1)->GetTriangles().size(), 2u);
    EXPECT_EQ(PointAt(cloud, 1, 0)->GetTriangles().size(), 1u);
}

// Soup points at x = 0, 0.5 and 1 with a merge radius of 0.54: the seed at 0 takes 0.5 but
// not 1, although 1 lies within the radius of 0.5.
TEST(TeskTriangCloud, WeldingClustersAreNotTransitive)
{
    CTesk_TriangCloud cloud(true);
    CTesk_Triangle* a = AddSoupTriangle(cloud, {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    CTesk_Triangle* b = AddSoupTriangle(cloud, {{0.5f, 0, 0}, {5, 5, 0}, {5, 10, 0}});
    CTesk_Triangle* c = AddSoupTriangle(cloud, {{1, 0, 0}, {10, 5, 0}, {10, 10, 0}});
    cloud.SetResolution(0.6f);
    cloud.WeldPoints();
    EXPECT_EQ(cloud.GetNumPoints(), 8);
    const CTesk_Point* merged = PointAt(cloud, 0.25f, 0);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(a->GetVertex(0), merged);
    EXPECT_EQ(b->GetVertex(0), merged);
    EXPECT_EQ(c->GetVertex(0), PointAt(cloud, 1, 0));
}

// A soup triangle that collapsed to a point (resolution 0) still welds: each point alone.
TEST(TeskTriangCloud, WeldingWithZeroResolutionKeepsEveryPoint)
{
    CTesk_TriangCloud cloud(true);
    CTesk_Triangle* t = AddSoupTriangle(cloud, {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}});
    cloud.SetResolution(t->GetMinSide());
    cloud.WeldPoints();
    ASSERT_EQ(cloud.GetNumPoints(), 3);
    for (const CTesk_Point* p : cloud.GetPoints())
        EXPECT_EQ(p->GetTriangles().size(), 1u);
}

TEST(TeskTriangCloud, CompactionDropsStateOneTrianglesAndTheirLonePoints)
{
    CTesk_TriangCloud cloud(true);
    AddSoupTriangle(cloud, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    AddSoupTriangle(cloud, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    AddSoupTriangle(cloud, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    cloud.SetResolution(1.0f);
    cloud.WeldPoints();
    cloud.GetTriangle(0)->state = 2;
    cloud.GetTriangle(1)->state = 1;  // (0, 1) is used by this one alone
    cloud.GetTriangle(2)->SetNormal(0, 0, 1);
    cloud.Compact();
    ASSERT_EQ(cloud.GetNumTriangles(), 2);
    EXPECT_EQ(cloud.GetNumPoints(), 4);
    EXPECT_EQ(PointAt(cloud, 0, 1), nullptr);
    EXPECT_EQ(cloud.GetTriangle(0)->state, 2);
    EXPECT_EQ(cloud.GetTriangle(1)->index, 1);
    EXPECT_EQ(cloud.GetTriangle(1)->GetNormal()[2], 1.0f);
    for (const CTesk_Point* p : cloud.GetPoints()) {
        EXPECT_EQ(p->state, 0);
        for (const CTesk_Triangle* t : p->GetTriangles())
            EXPECT_GE(t->SlotOf(p), 0);
    }
    for (const CTesk_Triangle* t : cloud.GetTriangles())
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(std::find(cloud.GetPoints().begin(), cloud.GetPoints().end(), t->GetVertex(k)),
                      cloud.GetPoints().end());
}

TEST(TeskTriangCloud, FlatBoxIsWidened)
{
    CTesk_TriangCloud cloud(true);
    const float flat[6] = {0, 1, 0, 1, 2, 2};
    cloud.SetBox(flat);
    float box[6];
    cloud.GetBox(box);
    EXPECT_FLOAT_EQ(box[4], 2 - 1e-4f);
    EXPECT_FLOAT_EQ(box[5], 2 + 1e-4f);
    EXPECT_EQ(box[1], 1.0f);
}

// First in, first out; a queue destroyed with items still in it frees their nodes (the sanitizer
// build reports a leak otherwise), never the items.
TEST(TeskTriQueue, FirstInFirstOutAndUndrainedNodesFreed)
{
    CTesk_Triangle a, b, c;
    {
        CTesk_TriQueue queue;
        EXPECT_EQ(queue.Pop(), nullptr);
        queue.Push(&a);
        queue.Push(&b);
        EXPECT_EQ(queue.Pop(), &a);
        queue.Push(&c);
        EXPECT_EQ(queue.Pop(), &b);
        EXPECT_EQ(queue.Pop(), &c);
        EXPECT_TRUE(queue.IsEmpty());
        queue.Push(&a);
        queue.Push(&b);
    }  // the items are on the stack: the queue must not delete them
}
