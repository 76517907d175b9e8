// The visiting order of point queries: a permutation that keeps neighbours together.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/grids/QnlSpatialOrder.h"

TEST(SpatialOrder, PermutationThatKeepsNeighboursTogether)
{
    // A 40 x 40 lattice listed in a shuffled order, one point that is not finite among them.
    std::vector<CQNLPt> points;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i);
            p.y = static_cast<float>(j);
            points.push_back(p);
        }
    std::mt19937 rng(5);
    std::shuffle(points.begin(), points.end(), rng);
    points[17].x = std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint32_t> order = QnlSpatialOrder::Of(points);
    ASSERT_EQ(order.size(), points.size());
    std::vector<uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i], i);
    EXPECT_EQ(order.back(), 17u);
    // Along the curve, steps are short: on average far below the shuffled order's.
    auto meanStep = [&](auto index) {
        double sum = 0.0;
        for (size_t k = 1; k + 1 < points.size(); ++k) {
            const CQNLPt& a = points[index(k - 1)];
            const CQNLPt& b = points[index(k)];
            sum += std::hypot(a.x - b.x, a.y - b.y);
        }
        return sum / (points.size() - 2);
    };
    const double curve = meanStep([&](size_t k) { return order[k]; });
    const double listed = meanStep([&](size_t k) { return k == 17 ? 16 : k; });
    EXPECT_LT(curve, 2.0);
    EXPECT_GT(listed, 10.0);
    EXPECT_TRUE(QnlSpatialOrder::Of({}).empty());
}
