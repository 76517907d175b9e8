/*
 * Checks the least-squares style contract of CCalcFitPlane from the outside: status code, centre
 * and normal for a noisy far-off plane, for too few points, and for an exact triangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fitting/CCalcFitPlane.h"

namespace {

// The pointers refer into points, so they hold only until that vector reallocates or dies.
std::vector<CQNLPt*> Ptrs(std::vector<CQNLPt>& points)
{
    std::vector<CQNLPt*> out;
    for (CQNLPt& p : points)
        out.push_back(&p);
    return out;
}

} // namespace

// Noisy samples of a tilted plane far from the origin give back its normal and the mean of
// the samples.
TEST(FitPlane, RecoversATiltedPlaneFarFromTheOrigin)
{
    const float n[3] = {0.48f, -0.6f, 0.64f}; // unit
    const float u[3] = {0.8f, 0.64f, 0.0f};    // perpendicular to n
    // n x u, so s and t move a sample within the plane and only h moves it off.
    const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> a(-3.0f, 3.0f), noise(-0.001f, 0.001f);
    std::vector<CQNLPt> points(400);
    // Summed in double: 400 x values near 1000 reach about 400000, where floats are 0.03 apart.
    double mean[3] = {0, 0, 0};
    for (CQNLPt& p : points) {
        const float s = a(rng), t = a(rng), h = noise(rng);
        p.x = 1000.0f + s * u[0] + t * v[0] + h * n[0];
        p.y = -500.0f + s * u[1] + t * v[1] + h * n[1];
        p.z = 20.0f + s * u[2] + t * v[2] + h * n[2];
        mean[0] += p.x, mean[1] += p.y, mean[2] += p.z;
    }
    CCalcFitPlane fit;
    float centre[3], normal[3];
    ASSERT_EQ(fit.FitPlanePtrs(Ptrs(points), centre, normal), 0);
    const float dot = normal[0] * n[0] + normal[1] * n[1] + normal[2] * n[2];
    // Either sign of the normal is accepted.
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1.0f, 1e-5f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(centre[k], mean[k] / points.size(), 1e-3);
}

TEST(FitPlane, NeedsThreePoints)
{
    std::vector<CQNLPt> two(2);
    two[1].x = 1.0f;
    CCalcFitPlane fit;
    // The 7s are markers that show the refused fit leaves its outputs unwritten.
    float centre[3] = {7, 7, 7}, normal[3] = {7, 7, 7};
    EXPECT_EQ(fit.FitPlanePtrs(Ptrs(two), centre, normal), -1);
    EXPECT_EQ(centre[0], 7.0f);
    EXPECT_EQ(normal[0], 7.0f);

    // Three points: the plane through them.
    std::vector<CQNLPt> three(3);
    three[1].x = 2.0f;
    three[2].y = 2.0f;
    // (0,0,0), (2,0,0) and (0,2,0) average to 2/3 in x and y, with the normal along z.
    ASSERT_EQ(fit.FitPlanePtrs(Ptrs(three), centre, normal), 0);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(centre[0], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(centre[1], 2.0f / 3.0f, 1e-6f);

    std::vector<CQNLPt*> none;
    // centre still holds 2/3 from the fit above, so a zero here must come from this call.
    fit.CalcPtrsCentroid(none, centre);
    EXPECT_EQ(centre[0], 0.0f);
}
