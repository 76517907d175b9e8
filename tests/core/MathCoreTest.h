/*
 * Compares float vectors component by component against an absolute tolerance and returns a gtest
 * AssertionResult, so callers wrap the call in EXPECT_TRUE or ASSERT_TRUE.
 */
#pragma once
// Small helpers for the geometry math core tests: three-float points and a tolerance check
// that names both vectors when it fails.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/math/CQNLMathCore.h"

using Vec3 = std::array<float, 3>;

inline ::testing::AssertionResult VecNear(const float* actual, const Vec3& expected,
                                          float tol = 1e-6f)
{
    // The negated <= makes a NaN component fail, because comparisons with NaN are false; a plain >
    // would let it pass. The pointer must lead to three readable floats.
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(actual[k] - expected[k]) <= tol))
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") != ("
                   << expected[0] << ", " << expected[1] << ", " << expected[2] << ") within "
                   << tol;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Vec2Near(const float* actual, float x, float y,
                                           float tol = 1e-6f)
{
    // Stated positively, so NaN falls through to the failure.
    if (std::fabs(actual[0] - x) <= tol && std::fabs(actual[1] - y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ") != ("
                                         << x << ", " << y << ") within " << tol;
}
