// The plan cover of the wall straightening: a triangle's stretch over a plan segment, and the
// four-lane version against the one-triangle version bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis/undercuts/CQNLPlanCover.h"

namespace {

struct CCase {
    float corners[9];
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

} // namespace

// Known stretches: a triangle crossed through its middle, one standing too low, an upright one,
// one the segment passes beside and one it ends in.
TEST(PlanCover, StretchOfOneTriangle)
{
    struct CRow {
        float corners[9];
        float P[2], m[2], length, floor;
        bool covers;
        float from, to;
    } rows[] = {
        {{0, 0, 2, 0, 0, 2, 1, 1, 1}, {-1, 0.5f}, {1, 0}, 5, 0, true, 1.0f, 2.5f},
        {{0, 0, 2, 0, 0, 2, 1, 1, 1}, {-1, 0.5f}, {1, 0}, 5, 2, false, 0, 0},
        {{0, 0, 1, 1, 2, 2, 1, 2, 3}, {-1, 0.5f}, {1, 0}, 5, 0, false, 0, 0},
        {{0, 0, 2, 0, 0, 2, 1, 1, 1}, {-1, 3.0f}, {1, 0}, 5, 0, false, 0, 0},
        {{0, 0, 2, 0, 0, 2, 1, 1, 1}, {-1, 0.5f}, {1, 0}, 1.5f, 0, true, 1.0f, 1.5f},
        // Rising from 0 at x = 0 to 2 at x = 2: above a floor of 1 from x = 1 on.
        {{0, 0, 2, 0, 0, 2, 0, 2, 0}, {-1, 0.5f}, {1, 0}, 5, 1, true, 2.0f, 2.5f},
    };
    for (const CRow& r : rows) {
        float from = -1, to = -1;
        ASSERT_EQ(QnlPlanCover::Cover(r.corners, r.P, r.m, r.length, r.floor, &from, &to), r.covers);
        if (r.covers) {
            EXPECT_NEAR(from, r.from, 1e-6f);
            EXPECT_NEAR(to, r.to, 1e-6f);
        }
    }
}

// Random triangles near random segments, with corners on a coarse lattice among them (edges
// along the segment, corners on it, upright and collapsed triangles), level, huge and tiny ones
// and NaN corners; every lane count: the same covered lanes and stretches, bit for bit.
TEST(PlanCover, FourLanesAsOneTriangleBitForBit)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::uniform_int_distribution<int> lattice(-4, 4), kind(0, 9);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int covered = 0, total = 0;
    for (int q = 0; q < 20000; ++q) {
        const bool grid = kind(rng) < 5;
        const float P[2] = {grid ? 0.5f * static_cast<float>(lattice(rng)) : u(rng),
                            grid ? 0.5f * static_cast<float>(lattice(rng)) : u(rng)};
        float m[2] = {1.0f, 0.0f};
        if (!grid) {
            m[0] = u(rng), m[1] = u(rng);
            const float l = std::sqrt(m[0] * m[0] + m[1] * m[1]);
            m[0] /= l, m[1] /= l;
        } else if (kind(rng) < 5) {
            m[0] = 0.0f, m[1] = -1.0f;
        }
        const float length = q % 7 == 0 ? 0.0f : std::fabs(u(rng)) * 1.5f;
        const float floor = u(rng);
        CCase cases[4];
        for (CCase& c : cases) {
            const int k = kind(rng);
            const float scale = k == 0 ? 1e-4f : (k == 1 ? 1e4f : 1.0f);
            for (int i = 0; i < 6; ++i)
                c.corners[i] = grid ? 0.5f * static_cast<float>(lattice(rng)) : P[i % 2] + scale * u(rng);
            for (int i = 6; i < 9; ++i)
                c.corners[i] = u(rng);
            if (k == 2) // upright: the third corner on the first edge
                c.corners[4] = 0.5f * (c.corners[0] + c.corners[2]), c.corners[5] = 0.5f * (c.corners[1] + c.corners[3]);
            if (k == 3)
                c.corners[2 + q % 7] = nan;
            if (k == 4) // level: its height along the segment does not change
                c.corners[7] = c.corners[8] = c.corners[6];
        }
        const float* corners[4] = {cases[0].corners, cases[1].corners, cases[2].corners, cases[3].corners};
        const int lanes = 1 + q % 4;
        float from[4], to[4];
        const unsigned mask = QnlPlanCover::Cover4(corners, lanes, P, m, length, floor, from, to);
        for (int i = 0; i < 4; ++i) {
            float f = 0, t = 0;
            const bool one = i < lanes && QnlPlanCover::Cover(corners[i], P, m, length, floor, &f, &t);
            ASSERT_EQ(((mask >> i) & 1u) != 0, one) << "case " << q << " lane " << i;
            if (one) {
                ASSERT_TRUE(SameBits(from[i], f) && SameBits(to[i], t)) << "case " << q << " lane " << i;
                ++covered;
            }
            total += i < lanes;
        }
    }
    // Both answers come up often.
    EXPECT_GT(covered, total / 20);
    EXPECT_LT(covered, total - total / 20);
}
