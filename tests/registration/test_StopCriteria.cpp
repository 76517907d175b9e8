// Stop criteria of the iterative fits: answers call by call for feeds of values.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/CConvCheck.h"
#include "core/math/CMultiDiffCheck.h"

namespace {

// One row feeds values[i] as call i + 1 and expects answers[i], so both lists need the same
// length. An answer of -1 means go on, 0 means stop.
struct CConvCase {
    const char* name;
    int minCalls, maxCalls, needed;
    float limit;
    bool absolute;
    std::vector<float> values;
    std::vector<int> answers;
};

std::vector<float> Constant(int n, float v)
{
    return std::vector<float>(static_cast<size_t>(n), v);
}

// call counts from 1 and must lie in 1..n, because it indexes the list as call - 1. StopAt(4, 4)
// gives {-1, -1, -1, 0}.
std::vector<int> StopAt(int call, int n)
{
    std::vector<int> a(static_cast<size_t>(n), -1);
    a[static_cast<size_t>(call - 1)] = 0;
    return a;
}

} // namespace

TEST(ConvCheck, AnswersCallByCall)
{
    // The first call only supplies the reference, so five stable comparisons end at call 6. In the
    // drift row 0.99 is stable against 1.0, but 0.975 lies 0.025 below it and becomes the new
    // reference. 0.97, 0.965 and 0.96 then stay within the limit, giving the stop at call 6.
    // Comparing with the preceding value instead would stop at call 4.
    const std::vector<CConvCase> cases = {
        {"constructor values, constant", 0, 10, 5, 0.02f, false, Constant(6, 3.0f), StopAt(6, 6)},
        {"min calls 5: stable five times and call 6 > 5", 5, 100, 5, 0.02f, false, Constant(6, 1.0f), StopAt(6, 6)},
        {"min calls 8 holds the stop back", 8, 100, 5, 0.02f, false, Constant(9, 1.0f), StopAt(9, 9)},
        {"max calls 20 whatever the values", 0, 20, 5, 0.02f, false,
         {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, StopAt(20, 20)},
        {"signed: a rising value is stable", 0, 100, 3, 0.001f, false, {1.0f, 1.1f, 1.2f, 1.3f}, StopAt(4, 4)},
        {"absolute: a rising value improves", 0, 6, 3, 0.001f, true, {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f},
         StopAt(6, 6)},
        {"drift past the limit against the kept reference restarts the count", 0, 100, 3, 0.02f, false,
         {1.0f, 0.99f, 0.975f, 0.97f, 0.965f, 0.96f}, {-1, -1, -1, -1, -1, 0}},
    };
    for (const CConvCase& c : cases) {
        SCOPED_TRACE(c.name);
        CConvCheck check;
        check.Init(c.minCalls, c.maxCalls, c.needed, c.limit, false, c.absolute);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(check.Update(c.values[i]), c.answers[i]) << "call " << i + 1;
    }
}

TEST(ConvCheck, ConstructorValuesAndRestartAfterStop)
{
    // Init is left out on purpose, so the constructor's own settings are tested. The second round
    // also needs six calls, which shows that the stop drops the reference too: with the old one
    // kept, the next stop would come one call earlier.
    CConvCheck check;
    for (int call = 1; call <= 5; ++call)
        EXPECT_EQ(check.Update(2.0f), -1) << call;
    EXPECT_EQ(check.Update(2.0f), 0);
    // After the stop it starts afresh: five more calls go on.
    for (int call = 1; call <= 5; ++call)
        EXPECT_EQ(check.Update(2.0f), -1) << call;
    EXPECT_EQ(check.Update(2.0f), 0);
}

TEST(MultiDiffCheck, AnswersCallByCall)
{
    struct CCase {
        const char* name;
        int n;
        float limit;
        std::vector<float> values;
        std::vector<int> answers;
    };
    // The quotient is the drop divided by the new value: (10 - 9) / 9 = 0.111 and (9 - 8.99) /
    // 8.99 = 0.0011. It keeps its sign, so a rise from 1 to 2 gives -0.5 and counts as small.
    const std::vector<CCase> cases = {
        {"n 2 on a constant", 2, 0.0001f, {1.0f, 1.0f, 1.0f}, {-1, -1, 0}},
        {"tiny value stops at once, and again", 2, 0.0001f, {0.0000005f, -0.0000005f}, {0, 0}},
        {"n 5: quotients 0.111, 0.0011, 0, 0, 0 then a fifth small one", 5, 0.01f,
         {10.0f, 9.0f, 8.99f, 8.99f, 8.99f, 8.99f, 8.99f}, {-1, -1, -1, -1, -1, -1, 0}},
        {"a large improvement resets the count", 2, 0.01f, {1.0f, 1.0f, 0.5f, 0.5f, 0.5f}, {-1, -1, -1, -1, 0}},
        {"a rising value counts as small", 2, 0.01f, {1.0f, 2.0f, 3.0f}, {-1, -1, 0}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMultiDiffCheck check;
        check.Init(c.n, c.limit, false);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(check.Update(c.values[i]), c.answers[i]) << "value " << i + 1;
    }
}

TEST(MultiDiffCheck, WithoutInitGoesOnForEver)
{
    // Zero is the telling input here: after Init even 0.0000005 stops at the first call.
    CMultiDiffCheck check;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(check.Update(0.0f), -1);
}
