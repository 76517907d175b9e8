// The marching-cube case table derived from the 15 base cases by quarter turns.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "meshing/tesk/CTesk_TriangleList.h"

namespace {

using Edge = CTesk_BaseTriangle;

// The edge whose midpoint the vertex is, or -1.
int EdgeOf(const float* v)
{
    for (int e = 0; e < 12; ++e) {
        const float* a = Edge::kCorners[Edge::kEdgeCorners[e][0]];
        const float* b = Edge::kCorners[Edge::kEdgeCorners[e][1]];
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && std::fabs(v[k] - 0.5f * (a[k] + b[k])) < 1e-6f;
        if (same)
            return e;
    }
    return -1;
}

struct Table {
    Table() { list.Build(); }
    std::vector<CTesk_BaseTriangle> Triangles(int configuration) const
    {
        std::vector<CTesk_BaseTriangle> out(static_cast<size_t>(list.GetNumTriangles(configuration)));
        for (size_t k = 0; k < out.size(); ++k)
            list.GetTriangle(out[k], configuration, static_cast<int>(k));
        return out;
    }
    CTesk_TriangleList list;
};

}  // namespace

TEST(TeskCaseTable, EmptyAndFullCubesGiveNothing)
{
    Table table;
    EXPECT_EQ(table.list.GetNumTriangles(0), 0);
    EXPECT_EQ(table.list.GetNumTriangles(255), 0);
}

TEST(TeskCaseTable, AllButCornerZeroIsCaseOneInverted)
{
    Table table;
    const auto tris = table.Triangles(254);
    ASSERT_EQ(tris.size(), 1u);
    // Case 1 is (3, 8, 0); inverted, vertices 1 and 2 swap.
    EXPECT_EQ(EdgeOf(tris[0].GetVertex(0)), 3);
    EXPECT_EQ(EdgeOf(tris[0].GetVertex(1)), 0);
    EXPECT_EQ(EdgeOf(tris[0].GetVertex(2)), 8);
    const float* n = tris[0].GetNormal();  // towards corner 0 = (-1, -1, -1) / sqrt 3
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(n[k], -0.57735f, 1e-5f);
}

TEST(TeskCaseTable, Configuration74IsCaseSevenCuttingOffEachCorner)
{
    Table table;
    const auto tris = table.Triangles(74);
    ASSERT_EQ(tris.size(), 3u);
    const int expected[3][3] = {{10, 3, 2}, {1, 0, 9}, {6, 11, 5}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(EdgeOf(tris[static_cast<size_t>(t)].GetVertex(k)), expected[t][k]) << t << " " << k;
}

TEST(TeskCaseTable, BottomHalfInsideIsCaseEightTurnedAboutX)
{
    std::vector<int> path;
    ASSERT_TRUE(CTesk_TriangleList::FindRotation(15, 51, path));
    EXPECT_EQ(path, std::vector<int>{0});
    Table table;
    const auto tris = table.Triangles(15);
    ASSERT_EQ(tris.size(), 2u);
    for (const auto& t : tris)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(t.GetVertex(k)[2], 0.5f);  // a quad at mid-height
            EXPECT_NEAR(t.GetNormal()[2], 1.0f, 1e-6f);  // pointing up, away from the inside
        }
}

// Every configuration: a base case within four turns, triangles only on crossing edges, each
// triangle facing away from the inside (its winding normal, and the stored one, summed over its
// three edges' inside-to-outside directions is positive; a single edge can disagree on the
// saddle-shaped cases 11 and 14) and neighbouring triangles running their shared edge in
// opposite directions.
TEST(TeskCaseTable, EveryConfigurationIsConsistent)
{
    static constexpr int kBaseCodes[15] = {0, 1, 3, 5, 65, 50, 67, 74, 51, 177, 105, 113, 58, 165, 178};
    Table table;
    std::vector<int> path;
    for (int i = 0; i < 256; ++i) {
        const int a = std::popcount(static_cast<unsigned>(i)) >= 5 ? (i ^ 255) : i;
        bool found = false;
        for (int code : kBaseCodes)
            found = found || (std::popcount(static_cast<unsigned>(code)) == std::popcount(static_cast<unsigned>(a)) &&
                              CTesk_TriangleList::FindRotation(a, code, path));
        EXPECT_TRUE(found) << i;
        EXPECT_EQ(table.list.GetNumTriangles(i) > 0, i != 0 && i != 255) << i;
        std::vector<std::array<int, 3>> edges;
        for (const CTesk_BaseTriangle& t : table.Triangles(i)) {
            float u[3], v[3];
            for (int k = 0; k < 3; ++k) {
                u[k] = t.GetVertex(1)[k] - t.GetVertex(0)[k];
                v[k] = t.GetVertex(2)[k] - t.GetVertex(0)[k];
            }
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            float outward = 0.0f, stored = 0.0f;
            std::array<int, 3> triple{};
            for (int k = 0; k < 3; ++k) {
                const int e = EdgeOf(t.GetVertex(k));
                ASSERT_GE(e, 0) << i;
                triple[static_cast<size_t>(k)] = e;
                const int c0 = Edge::kEdgeCorners[e][0], c1 = Edge::kEdgeCorners[e][1];
                const bool in0 = (i >> c0) & 1, in1 = (i >> c1) & 1;
                ASSERT_NE(in0, in1) << "configuration " << i << " edge " << e;
                const float* inside = Edge::kCorners[in0 ? c0 : c1];
                const float* outside = Edge::kCorners[in0 ? c1 : c0];
                for (int c = 0; c < 3; ++c) {
                    outward += n[c] * (outside[c] - inside[c]);
                    stored += t.GetNormal()[c] * (outside[c] - inside[c]);
                }
            }
            EXPECT_GT(outward, 0.0f) << "configuration " << i;
            EXPECT_GT(stored, 0.0f) << "configuration " << i;
            edges.push_back(triple);
        }
        // A directed edge between two cut points is used at most once.
        for (size_t s = 0; s < edges.size(); ++s)
            for (size_t r = 0; r < edges.size(); ++r)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        if (s != r)
                            EXPECT_FALSE(edges[s][k] == edges[r][l] && edges[s][(k + 1) % 3] == edges[r][(l + 1) % 3])
                                << "configuration " << i;
    }
}
