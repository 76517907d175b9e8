#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/CFloatHistogram.h"
#include "platform/headless/CHeadlessUserInterface.h"

namespace {

// A histogram over [min, max) whose bins hold the given counts (each value at its bin centre).
void Fill(CFloatHistogram& h, float min, float max, const std::vector<int>& counts)
{
    const int n = static_cast<int>(counts.size());
    h.Init(min, max, n);
    const float width = (max - min) / n;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < counts[i]; k++)
            h.Add(min + (i + 0.5f) * width);
}

std::vector<int> Counts(const CFloatHistogram& h)
{
    std::vector<int> c;
    for (int i = 0; i < h.GetBinCount(); i++)
        c.push_back(h.GetCount(i));
    return c;
}

} // namespace

TEST(CFloatHistogram, ValuesOutsideTheRangeLandInTheEndBins)
{
    CFloatHistogram h;
    h.Init(0.0f, 1.0f, 10);
    for (float v : {-0.5f, 0.05f, 1.0f, 7.0f})
        h.Add(v);
    EXPECT_EQ(Counts(h), (std::vector<int>{2, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(h.GetTotal(), 4);
    h.Add(std::nanf(""));
    EXPECT_EQ(h.GetCount(0), 3);
    // No width: every value, also one above the range, in bin 0.
    h.Init(2.0f, 2.0f, 4);
    for (float v : {2.0f, 3.0f, 1.0f})
        h.Add(v);
    EXPECT_EQ(Counts(h), (std::vector<int>{3, 0, 0, 0}));
    // A new Init starts over.
    h.Init(0.0f, 2.0f, 2);
    EXPECT_EQ(h.GetTotal(), 0);
    EXPECT_EQ(Counts(h), (std::vector<int>{0, 0}));
}

TEST(CFloatHistogram, AddBeforeInitReportsOnceAndCountsNothing)
{
    auto& ui = HeadlessUI();
    const size_t before = ui.m_Messages.size();
    CFloatHistogram h;
    for (int i = 0; i < 5; i++)
        h.Add(0.5f);
    ASSERT_EQ(ui.m_Messages.size(), before + 1);
    EXPECT_EQ(ui.m_Messages.back(), "Histogram not initialized");
    EXPECT_EQ(h.GetTotal(), 0);
    // Queries on the empty histogram answer without touching missing bins.
    std::vector<float> peaks{1.0f};
    h.FindLocalMaxima(peaks, 2);
    EXPECT_TRUE(peaks.empty());
    EXPECT_EQ(h.GetPercentile(50), 0.0f);
}

TEST(CFloatHistogram, Percentiles)
{
    CFloatHistogram h;
    Fill(h, 0.0f, 2.0f, {2, 2});
    EXPECT_FLOAT_EQ(h.GetPercentile(0), 0.0f);
    EXPECT_FLOAT_EQ(h.GetPercentile(100), 2.0f);
    EXPECT_FLOAT_EQ(h.GetPercentile(50), 1.0f);
    EXPECT_FLOAT_EQ(h.GetPercentile(30), 1.0f);  // target 1 is reached in bin 0
    EXPECT_FLOAT_EQ(h.GetPercentile(20), 0.0f);  // target 4 * 20 / 100 truncates to 0
    Fill(h, 0.0f, 10.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
    EXPECT_FLOAT_EQ(h.GetPercentile(99), 9.0f);  // every bin walked: the last bin's lower end
    EXPECT_FLOAT_EQ(h.GetPercentile(10), 0.0f);  // target 0 returns min
}

TEST(CFloatHistogram, SmoothingRoundsHalfDownAndKeepsTotal)
{
    CFloatHistogram h;
    Fill(h, 0.0f, 3.0f, {0, 3, 0});
    h.Smooth(1);
    EXPECT_EQ(Counts(h), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(h.GetTotal(), 3);
    Fill(h, 0.0f, 5.0f, {0, 0, 5, 0, 1});
    h.Smooth(1);  // means 0, 5/3, 5/3, 2, 1/2
    EXPECT_EQ(Counts(h), (std::vector<int>{0, 2, 2, 2, 0}));
}

TEST(CFloatHistogram, PlateauCenter)
{
    CFloatHistogram h;
    Fill(h, 0.0f, 1.0f, {0, 0, 0, 0, 5, 5, 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(h.CalcPlateauCenter(10), 0.5f);  // filled bins span less than a quarter
    Fill(h, 0.0f, 1.0f, {0, 5, 5, 5, 5, 5, 5, 5, 1, 0});
    EXPECT_FLOAT_EQ(h.CalcPlateauCenter(5), 0.4f);   // bins 1..7 exceed 2: centre bin 4
}

TEST(CFloatHistogram, OtsuThresholdWithAndWithoutRefinement)
{
    CFloatHistogram h;
    Fill(h, 0.0f, 1.0f, {0, 0, 5, 0, 0, 0, 0, 5, 0, 0});
    EXPECT_FLOAT_EQ(h.CalcOtsuThreshold(true), 0.4f);
    EXPECT_FLOAT_EQ(h.CalcOtsuThreshold(false), 0.3f);
    EXPECT_FLOAT_EQ(h.CalcOtsuThreshold(), 0.4f);  // the application refines
    // Two unequal clusters: the split lies between them.
    Fill(h, 0.0f, 20.0f, {0, 3, 9, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 6, 2, 0, 0, 0, 0});
    const float t = h.CalcOtsuThreshold(true);
    EXPECT_GT(t, 3.0f);
    EXPECT_LT(t, 13.0f);
}

TEST(CFloatHistogram, LocalMaximaAndPeaks)
{
    CFloatHistogram h;
    Fill(h, 0.0f, 10.0f, {1, 0, 4, 4, 0, 0, 1, 0, 7, 2});
    std::vector<float> pos;
    h.FindLocalMaxima(pos, 1);
    EXPECT_EQ(pos, (std::vector<float>{2.5f, 8.5f}));  // flat top reported at its first bin
    h.FindLocalMaxima(pos, 0);
    EXPECT_TRUE(pos.empty());                          // a zero window never rises above itself
    h.FindLocalMaxima(pos, 6);
    EXPECT_EQ(pos, (std::vector<float>{8.5f}));        // bin 2 sees the higher bin 8

    std::vector<float> peaks, lower, upper;
    h.FindPeaks(peaks, lower, upper, 1.0f);
    ASSERT_EQ(peaks, (std::vector<float>{2.5f, 8.5f}));
    EXPECT_EQ(lower, (std::vector<float>{0.0f, 3.5f}));   // clipped at min
    EXPECT_EQ(upper, (std::vector<float>{7.5f, 10.0f}));  // clipped at max
    std::vector<float> peaksBins, lowerBins, upperBins;
    h.FindPeaksBins(peaksBins, lowerBins, upperBins, 1);
    EXPECT_EQ(peaksBins, peaks);
    EXPECT_EQ(lowerBins, lower);
    EXPECT_EQ(upperBins, upper);
}
