// A smoothing that has come into a cycle of one or two iterations ends where running every
// iteration ends: a map with a fixed point after a few steps and one whose last point flips
// between two values for ever, run for even and odd counts of iterations.
#include <gtest/gtest.h>

#include <vector>

#include "meshops/smoothing/CQNLSmoothingCycle.h"

namespace {

// One iteration: the first value walks towards 0 and stops there, the second flips its sign
// (with flip), the third counts down to 5.
void Step(std::vector<float>& x, bool flip)
{
    x[0] = x[0] > 0.0f ? x[0] - 1.0f : 0.0f;
    if (flip)
        x[1] = -x[1];
    x[2] = x[2] > 5.0f ? x[2] - 1.0f : 5.0f;
}

std::vector<float> RunAll(int iterations, bool flip)
{
    std::vector<float> x = {3.0f, 0.5f, 9.0f};
    for (int it = 0; it < iterations; ++it)
        Step(x, flip);
    return x;
}

} // namespace

TEST(SmoothingCycle, EndsWhereEveryIterationRunEnds)
{
    for (bool flip : {false, true})
        for (int iterations : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 1000000, 1000001}) {
            SCOPED_TRACE(::testing::Message() << iterations << " iterations" << (flip ? ", flipping" : ""));
            std::vector<float> x = {3.0f, 0.5f, 9.0f};
            CQNLSmoothingCycle cycle;
            int ran = 0;
            for (int it = 0; it < iterations; ++it) {
                cycle.Before(it, x);
                Step(x, flip);
                ++ran;
                if (cycle.Repeats(it, iterations, x))
                    break;
            }
            EXPECT_EQ(x, RunAll(iterations, flip));
            EXPECT_LE(ran, 7) << "the cycle was found once the values repeated";
        }
}
