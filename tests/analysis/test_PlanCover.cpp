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

// A ray beside a triangle, through it, on its edge and corner (not surely beside), and
// beside by less than the tolerance a high rise gives.
TEST(PlanCover, RayBesideATriangle)
{
    const float C[6] = {0, 0, 2, 0, 0, 2};
    struct CRow {
        float P[2], rise;
        bool beside;
    } rows[] = {
        {{3, 3}, 0.01f, true}, {{0.5f, 0.5f}, 0.01f, false}, {{1, 0}, 0.01f, false},
        {{0, 0}, 0.01f, false}, {{1.0f, -1e-3f}, 0.01f, true}, {{1.0f, -1e-3f}, 100.0f, false},
    };
    for (const CRow& r : rows)
        EXPECT_EQ(QnlPlanCover::Beside(C, r.P, r.rise, 1e-6f), r.beside) << r.P[0] << " " << r.P[1];
}

// Random and lattice triangles (rays through corners and along edges), rays off an edge by
// about the tolerance, collapsed ones and NaN corners, rises from none to large, every lane count: the four-lane answer is the one-triangle
// answer lane by lane.
TEST(PlanCover, FourLanesBesideAsOneTriangle)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f), up(0.0f, 30.0f);
    std::uniform_int_distribution<int> lattice(-3, 3), kind(0, 9);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int beside = 0, total = 0;
    for (int q = 0; q < 20000; ++q) {
        const bool grid = kind(rng) < 5;
        float P[2] = {grid ? 0.5f * static_cast<float>(lattice(rng)) : u(rng),
                      grid ? 0.5f * static_cast<float>(lattice(rng)) : u(rng)};
        float corners[4][6], rise[4];
        const float* batch[4];
        for (int i = 0; i < 4; ++i) {
            const int k = kind(rng);
            for (int j = 0; j < 6; ++j)
                corners[i][j] = grid ? 0.5f * static_cast<float>(lattice(rng)) : P[j % 2] + (k == 0 ? 1e-5f : 1.0f) * u(rng);
            if (k == 2)
                corners[i][4] = corners[i][0], corners[i][5] = corners[i][1];
            if (k == 3)
                corners[i][q % 6] = nan;
            rise[i] = k == 4 ? 0.0f : up(rng);
            batch[i] = corners[i];
            if (k == 5 && i == 0) {
                // P off a point of the first edge by about the tolerance.
                const float t = std::fabs(u(rng)) * 0.5f, off = std::pow(10.0f, -1.0f - 3.0f * std::fabs(u(rng)));
                const float* A = corners[0];
                const float e[2] = {A[2] - A[0], A[3] - A[1]};
                P[0] = A[0] + t * e[0] - off * e[1], P[1] = A[1] + t * e[1] + off * e[0];
            }
        }
        const int lanes = 1 + q % 4;
        const float rounding = q % 3 == 0 ? 0.0f : 1e-5f;
        const unsigned mask = QnlPlanCover::Beside4(batch, lanes, P, rise, rounding);
        for (int i = 0; i < 4; ++i) {
            const bool one = i < lanes && QnlPlanCover::Beside(batch[i], P, rise[i], rounding);
            ASSERT_EQ(((mask >> i) & 1u) != 0, one) << "case " << q << " lane " << i;
            beside += one;
            total += i < lanes;
        }
    }
    EXPECT_GT(beside, total / 20);
    EXPECT_LT(beside, total - total / 20);
}
