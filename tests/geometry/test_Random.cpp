#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "geometry/CQNLRandom.h"

TEST(Random, GeneratorIsTheClassic15BitSequence)
{
    // First values of the 15-bit LCG (state * 214013 + 2531011, bits 16..30) after seeding
    // with 1, as published for that generator.
    QnlSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected)
        EXPECT_EQ(QnlRand(), e);
    // Every value stays in 0 .. 32767.
    for (int i = 0; i < 100000; ++i) {
        const int v = QnlRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, QNL_RAND_MAX);
    }
}

TEST(Random, SeedRestartsSequenceNegativeSeedIsOne)
{
    std::vector<int> a, b, c;
    {
        CQNLRandom r(1000, 77);
        for (int i = 0; i < 50; ++i)
            a.push_back(r.Next());
    }
    {
        CQNLRandom r(1000, 77);
        for (int i = 0; i < 50; ++i)
            b.push_back(r.Next());
    }
    EXPECT_EQ(a, b);
    std::vector<int> one, negative;
    {
        CQNLRandom r(500, 1);
        for (int i = 0; i < 20; ++i)
            one.push_back(r.Next());
    }
    {
        CQNLRandom r(500, -5);
        for (int i = 0; i < 20; ++i)
            negative.push_back(r.Next());
    }
    EXPECT_EQ(one, negative);
    // Next is rand() x n / 32768: seed 1 starts with rand() = 41, 18467.
    CQNLRandom r(1000, 1);
    EXPECT_EQ(r.Next(), 41 * 1000 / 32768);
    EXPECT_EQ(r.Next(), 18467 * 1000 / 32768);
}

TEST(Random, RangeOneOrLessAlwaysGivesZero)
{
    for (int range : {1, 0, -3}) {
        CQNLRandom r(range, 9);
        EXPECT_EQ(r.GetRange(), 1);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(r.Next(), 0);
            ASSERT_EQ(r.NextUnused(), 0);
        }
    }
}

TEST(Random, NextUnusedDrawsEachValueOnceThenStartsOver)
{
    CQNLRandom r(5, 3);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(r.NextUnused());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4}));
    // The sixth call begins a new series: again five distinct values.
    std::set<int> second;
    for (int i = 0; i < 5; ++i)
        second.insert(r.NextUnused());
    EXPECT_EQ(second.size(), 5u);

    // SetRange clears the record and keeps the sequence going without reseeding.
    r.SetRange(3);
    std::set<int> third;
    for (int i = 0; i < 3; ++i)
        third.insert(r.NextUnused());
    EXPECT_EQ(third, (std::set<int>{0, 1, 2}));
}

TEST(Random, LargeRangesReachBeyond15Bits)
{
    CQNLRandom r(100000, 11);
    int maxSeen = 0;
    std::set<int> seen;
    for (int i = 0; i < 200000; ++i) {
        const int v = r.Next();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 100000);
        maxSeen = std::max(maxSeen, v);
        seen.insert(v);
    }
    EXPECT_GT(maxSeen, 99000);
    EXPECT_GT(seen.size(), 80000u); // spread over the range, not only multiples of a step
}
