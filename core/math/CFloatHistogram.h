#pragma once
// Histogram of float values in n equal-width bins over [min, max): percentiles, moving-average
// smoothing, two-class thresholds (Otsu, centre of the well-filled range) and peak search.
// Values outside the range count in the end bins.

#include <vector>

#include "core/model/CQNLBase.h"

class CFloatHistogram : public CQNLBase {
public:
    // An uninitialised histogram: no bins, total 0.
    CFloatHistogram();
    ~CFloatHistogram() override;
    CFloatHistogram(const CFloatHistogram&) = delete;
    CFloatHistogram& operator=(const CFloatHistogram&) = delete;

    // Starts over with n zeroed bins of width (max - min) / n; total becomes 0. An n below 1
    // leaves the histogram uninitialised.
    void Init(float min, float max, int n);
    // Counts v in bin (v - min) / width, truncated and clamped to 0 .. n - 1 (bin 0 for NaN and
    // for every value when the width is 0). On an
    // uninitialised histogram the value is ignored and "Histogram not initialized" is shown,
    // once per histogram rather than once per value.
    void Add(float v);
    // The lower end of the bin where p percent of the values are reached: min for p = 0, max
    // for p = 100. An uninitialised histogram answers min.
    float GetPercentile(int p) const;
    void GetRange(float& min, float& max) const;
    // Replaces every bin by the rounded mean of the bins within w of it (windows cut at the
    // ends); total stays unchanged.
    void Smooth(int w);
    // Offset above min of the middle of the bins whose counts exceed p percent of the total,
    // or 0.5 when those bins span no more than a quarter of the range.
    float CalcPlateauCenter(int p) const;
    // Two-class threshold by Otsu's method as an offset above min (bin index times width),
    // refined halfway between the class means when the application's refinement flag is set.
    float CalcOtsuThreshold() const;
    // As above with the refinement chosen explicitly.
    float CalcOtsuThreshold(bool refine) const;
    // Centres of the bins that are the first of a local maximum within w bins on each side
    // and rise at least 0.5 % of the largest count above the window's minimum.
    void FindLocalMaxima(std::vector<float>& positions, int w) const;
    // Local maxima with a window of window / width bins, each with a range of five bins on
    // either side clipped to [min, max].
    void FindPeaks(std::vector<float>& peaks, std::vector<float>& lower, std::vector<float>& upper, float window) const;
    // As FindPeaks with the window given in bins.
    void FindPeaksBins(std::vector<float>& peaks, std::vector<float>& lower, std::vector<float>& upper, int w) const;

    int GetBinCount() const { return m_nBins; }
    int GetTotal() const { return m_nTotal; }
    // Count of bin i (0 on an uninitialised histogram).
    int GetCount(int i) const { return m_Bins.empty() ? 0 : m_Bins[static_cast<size_t>(i)]; }

private:
    void PeaksFromMaxima(std::vector<float>& peaks, std::vector<float>& lower, std::vector<float>& upper, int w) const;

    std::vector<int> m_Bins;  // empty until initialised
    int m_nBins = 0;
    float m_fWidth = 0.0f;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    int m_nTotal = 0;
    bool m_bUninitReported = false;
};
