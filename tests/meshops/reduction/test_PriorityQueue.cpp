// The indexed priority queue: order of removal, positions kept in the records after any
// sequence of pushes and removes (checked against a plain model), equal keys, removal of
// records that are not queued, the sentinel, and the three record types.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "geometry/halfedge/CHalfEdge.h"
#include "meshops/reduction/CQNLPriorityQueue.h"

namespace {

// Heap order and every queued record's position naming its own entry.
template <class T> void ExpectConsistent(const CQNLPriorityQueue<T>& q)
{
    const auto& e = q.Entries();
    ASSERT_GE(e.size(), 1u);
    EXPECT_EQ(e[0].second, -1.0);
    for (size_t i = 1; i < e.size(); ++i) {
        EXPECT_EQ(CQNLQueuePosition<T>::Of(*e[i].first), static_cast<int>(i));
        if (i >= 2)
            EXPECT_GE(e[i].second, e[i / 2].second) << "entry " << i;
    }
}

TEST(PriorityQueue, FreshQueueIsEmptyAndTheSentinelIsNeverTop)
{
    CQNLPriorityQueue<CQNLPt> q;
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Entries().size(), 1u);
    EXPECT_EQ(q.Top(), nullptr);
    EXPECT_EQ(q.Pop(), nullptr);
    // A key of -1.0 equals the sentinel's and still ends at entry 1.
    CQNLPt a, b;
    a.state = b.state = -1;
    q.Push(&a, 0.5);
    q.Push(&b, -1.0);
    EXPECT_EQ(q.Top(), &b);
    EXPECT_EQ(b.state, 1);
    ExpectConsistent(q);
}

TEST(PriorityQueue, SmallestFirstAndRemovalFromAnywhere)
{
    CQNLPt p[3];
    for (CQNLPt& x : p)
        x.state = -1;
    CQNLPriorityQueue<CQNLPt> q;
    q.Push(&p[0], 0.3);
    q.Push(&p[1], 0.1);
    q.Push(&p[2], 0.2);
    EXPECT_EQ(q.Top(), &p[1]);
    ExpectConsistent(q);
    q.Remove(&p[1]);
    EXPECT_EQ(p[1].state, -1);
    EXPECT_EQ(q.Top(), &p[2]);
    ExpectConsistent(q);
    // Removing a record that is not queued changes nothing.
    const auto before = q.Entries();
    q.Remove(&p[1]);
    EXPECT_EQ(q.Entries(), before);
    // The record in the last entry goes without any move.
    CQNLPt* last = q.Entries().back().first;
    CQNLPt* first = q.Entries()[1].first;
    q.Remove(last);
    EXPECT_EQ(q.Size(), 1);
    EXPECT_EQ(q.Entries()[1].first, first);
    EXPECT_EQ(first->state, 1);
}

TEST(PriorityQueue, EqualKeysNeverOvertakeAnEarlierParent)
{
    std::vector<CQNLMeshTri> t(7);
    for (CQNLMeshTri& x : t)
        x.flag = -1;
    CQNLPriorityQueue<CQNLMeshTri> q;
    for (CQNLMeshTri& x : t)
        q.Push(&x, 1.0);
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(t[i].flag, static_cast<int>(i + 1)) << "equal keys stay where they arrived";
    // Popping equal keys: the first pushed comes first.
    EXPECT_EQ(q.Pop(), &t[0]);
    ExpectConsistent(q);
}

TEST(PriorityQueue, PositionsStayRightAfterRandomOperations)
{
    // Half-edges as records; a plain list of (key, record) is the model of what is queued.
    std::vector<CHalfEdge> h(300);
    std::vector<double> key(h.size());
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(h.size()) - 1);
    std::uniform_int_distribution<int> coarse(0, 20); // many equal keys
    CQNLPriorityQueue<CHalfEdge> q;
    for (CHalfEdge& x : h)
        x.m_nQueueSlot = -1;
    int queued = 0;
    for (int step = 0; step < 5000; ++step) {
        CHalfEdge& x = h[pick(rng)];
        const int op = step % 4;
        if (op < 2 && x.m_nQueueSlot < 0) {
            key[&x - h.data()] = coarse(rng) * 0.25;
            q.Push(&x, key[&x - h.data()]);
            ++queued;
        } else if (op == 2) {
            queued -= x.m_nQueueSlot >= 0;
            q.Remove(&x);
            EXPECT_EQ(x.m_nQueueSlot, -1);
        } else if (!q.IsEmpty()) {
            // The top has the smallest key of all queued records.
            double smallest = 1e9;
            for (const CHalfEdge& y : h)
                if (y.m_nQueueSlot >= 0)
                    smallest = std::min(smallest, key[&y - h.data()]);
            EXPECT_EQ(q.TopKey(), smallest);
            CHalfEdge* top = q.Pop();
            EXPECT_EQ(top->m_nQueueSlot, -1);
            --queued;
        }
        ASSERT_EQ(q.Size(), queued);
    }
    ExpectConsistent(q);
    for (const CHalfEdge& x : h)
        if (x.m_nQueueSlot >= 0)
            EXPECT_EQ(q.Entries()[x.m_nQueueSlot].first, &x);
}

} // namespace
