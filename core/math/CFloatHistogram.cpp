/*
 * Sorts values into equal bins and derives percentiles, thresholds and peaks from the counts. Init
 * has to run before Add, and the evaluations read whatever counts Add and Smooth have left. Smooth
 * does not touch the total, so afterwards it can differ from the sum of the bins. Percentiles and
 * peaks are positions on the value axis, while the plateau centre and the Otsu threshold are
 * measured from min.
 */
#include "core/math/CFloatHistogram.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLProgramSettings.h"
#include "platform/CQNLUserInterface.h"

namespace {

// The program's refine switch; on where no application runs.
bool HistogramRefineEnabled()
{
    return QnlProgramSettings().histogramRefine;
}

} // namespace

CFloatHistogram::CFloatHistogram() = default;

CFloatHistogram::~CFloatHistogram()
{
    m_nTotal = 0;
}

void CFloatHistogram::Init(float min, float max, int n)
{
    m_Bins.clear();
    m_nTotal = 0;
    m_fMin = min;
    m_fMax = max;
    m_nBins = std::max(n, 0);
    m_fWidth = n > 0 ? (max - min) / static_cast<float>(n) : 0.0f;
    if (n > 0)
        m_Bins.assign(static_cast<size_t>(n), 0);
}

void CFloatHistogram::Add(float v)
{
    if (m_Bins.empty()) {
        if (!m_bUninitReported) {
            m_bUninitReported = true;
            AfxMessageBox("Histogram not initialized", MB_OK);
        }
        return;
    }
    // Values below the range and NaN land in bin 0; a histogram of zero width (all values
    // equal) has every value in bin 0.
    int bin = 0;
    // The range tests run on the float because converting an out-of-range float to int is
    // undefined. For 5 bins over 0 to 10, v = 7 gives f = 3.5 and bin 3, while v = 10 gives f = 5
    // and is put in bin 4.
    const float f = m_fWidth > 0.0f ? (v - m_fMin) / m_fWidth : 0.0f;
    if (f >= static_cast<float>(m_nBins))
        bin = m_nBins - 1;
    else if (f > 0.0f)
        bin = static_cast<int>(f);
    m_Bins[static_cast<size_t>(bin)]++;
    m_nTotal++;
}

float CFloatHistogram::GetPercentile(int p) const
{
    if (p == 0 || m_Bins.empty())
        return m_fMin;
    if (p == 100)
        return m_fMax;
    // The product is formed in 64 bits, as p times a large total would overflow an int.
    const long long target = static_cast<long long>(p) * m_nTotal / 100;
    long long sum = 0;
    int i = 0;
    // The bound on i matters after Smooth, when the bins may add up to less than the target.
    // Counts 2, 3, 5 with p = 50 give target 5, and the loop ends with i = 2.
    while (i < m_nBins && sum < target)
        sum += m_Bins[static_cast<size_t>(i++)];
    if (i == m_nBins)
        i = m_nBins - 1;
    return m_fMin + static_cast<float>(i) * m_fWidth;
}

void CFloatHistogram::GetRange(float& min, float& max) const
{
    min = m_fMin;
    max = m_fMax;
}

void CFloatHistogram::Smooth(int w)
{
    if (m_Bins.empty())
        return;
    // The means go to a separate buffer so that each window still reads unsmoothed counts.
    std::vector<int> smoothed(m_Bins.size());
    for (int i = 0; i < m_nBins; i++) {
        int first = std::max(0, i - w), last = std::min(i + w, m_nBins - 1);
        double sum = 0.0;
        for (int j = first; j <= last; j++)
            sum += m_Bins[static_cast<size_t>(j)];
        double mean = sum / (last - first + 1);
        double whole = std::floor(mean);
        // An exact half rounds down: a mean of 2.5 becomes 2, while 2.67 becomes 3.
        smoothed[static_cast<size_t>(i)] = static_cast<int>(whole) + (mean - whole > 0.5 ? 1 : 0);
    }
    m_Bins.swap(smoothed);
}

float CFloatHistogram::CalcPlateauCenter(int p) const
{
    if (m_Bins.empty())
        return 0.5f;
    const int c = static_cast<int>(static_cast<float>(p) / 100.0f * static_cast<float>(m_nTotal));
    int d = -1, f = -1;
    for (int i = 0; i < m_nBins; i++) {
        if (m_Bins[static_cast<size_t>(i)] > c) {
            if (d < 0)
                d = i;
            f = i;
        }
    }
    // With no bin above the count, equal ends fail the span test below, so the result is 0.5.
    if (d < 0)
        d = f = 1;
    // With 100 bins, ends 20 and 60 pass (20 < 35) and give bin 40, whereas ends 20 and 45 do not.
    if (d < f - m_nBins / 4)
        return static_cast<float>((d + f) / 2) * m_fWidth;
    return 0.5f;
}

float CFloatHistogram::CalcOtsuThreshold() const
{
    return CalcOtsuThreshold(HistogramRefineEnabled());
}

float CFloatHistogram::CalcOtsuThreshold(bool refine) const
{
    if (m_Bins.empty())
        return 0.0f;
    double total = 0.0, moment = 0.0;
    for (int i = 0; i < m_nBins; i++) {
        total += m_Bins[static_cast<size_t>(i)];
        moment += static_cast<double>(i) * m_Bins[static_cast<size_t>(i)];
    }
    if (total <= 0.0)
        return 0.0f;
    const double mean = moment / total;
    // The between-class variance is truncated to a whole number before it is compared; kept
    // in double so that a large histogram cannot overflow an int.
    double k0 = 0.0, s0 = 0.0, best = 0.0;
    int a = 0;
    for (int i = 0; i < m_nBins && k0 < total; i++) {
        int count = m_Bins[static_cast<size_t>(i)];
        if (count == 0)
            continue;
        k0 += count;
        s0 += static_cast<double>(i) * count;
        double sigma = 0.0;
        // With all values on the lower side there is no second class, and the division would be by
        // zero. The formula needs only the lower class mean and the overall mean. Ten values each
        // in bins 1 and 5 give mean 3 and, at bin 1, 4 * 10 / 10 = 4.
        if (k0 > 0.0 && total > k0) {
            double diff = s0 / k0 - mean;
            sigma = std::trunc(diff * diff * k0 / (total - k0));
        }
        // The strict comparison keeps the lowest of several equally good bins.
        if (sigma > best) {
            best = sigma;
            a = i;
        }
    }
    int t = a + 1;
    if (refine) {
        auto classMean = [this](int first, int last, double empty) {
            double n = 0.0, s = 0.0;
            for (int i = first; i <= last; i++) {
                n += m_Bins[static_cast<size_t>(i)];
                s += static_cast<double>(i) * m_Bins[static_cast<size_t>(i)];
            }
            return n > 0.0 ? s / n : empty;
        };
        // The lower class takes in bin a + 1, and an upper class without values counts as the last
        // bin. In the example of bins 1 and 5, the class means 1 and 5 move t from 2 to 3.
        double mu1 = classMean(0, std::min(a + 1, m_nBins - 1), 0.0);
        double mu2 = classMean(a + 2, m_nBins - 1, m_nBins - 1);
        t = static_cast<int>(std::floor((mu1 + mu2) * 0.5));
    }
    return static_cast<float>(t) * m_fWidth;
}

void CFloatHistogram::FindLocalMaxima(std::vector<float>& positions, int w) const
{
    positions.clear();
    if (m_Bins.empty())
        return;
    const int largest = *std::max_element(m_Bins.begin(), m_Bins.end());
    for (int j = 0; j < m_nBins; j++) {
        const int e = m_Bins[static_cast<size_t>(j)];
        // Skipping a bin equal to its left neighbour reports a flat top once, at its first bin.
        if (e <= 1 || (j > 0 && m_Bins[static_cast<size_t>(j - 1)] == e))
            continue;
        const int first = std::max(0, j - w), last = std::min(j + w, m_nBins - 1);
        bool higherNear = false;
        int lowest = e;
        for (int i = first; i <= last; i++) {
            higherNear = higherNear || (w >= 1 && m_Bins[static_cast<size_t>(i)] > e);
            lowest = std::min(lowest, m_Bins[static_cast<size_t>(i)]);
        }
        if (higherNear)
            continue;
        // If the largest count is 1000, a maximum must rise by at least 5. A flat window rises by
        // 0 and is rejected.
        if (static_cast<float>(e - lowest) >= 0.005f * static_cast<float>(largest))
            positions.push_back(m_fMin + static_cast<float>(j) * m_fWidth + m_fWidth * 0.5f);
    }
}

void CFloatHistogram::FindPeaks(std::vector<float>& peaks, std::vector<float>& lower, std::vector<float>& upper, float window) const
{
    int w = 0;
    // The cap at the bin count keeps the conversion to int in range. A window narrower than one
    // bin gives w = 0, for which no maximum is found, since the bin is then its own minimum.
    if (m_fWidth > 0.0f && window > 0.0f)
        w = static_cast<int>(std::min(window / m_fWidth, static_cast<float>(m_nBins)));
    PeaksFromMaxima(peaks, lower, upper, w);
}

void CFloatHistogram::FindPeaksBins(std::vector<float>& peaks, std::vector<float>& lower, std::vector<float>& upper, int w) const
{
    PeaksFromMaxima(peaks, lower, upper, w);
}

void CFloatHistogram::PeaksFromMaxima(std::vector<float>& peaks, std::vector<float>& lower, std::vector<float>& upper, int w) const
{
    lower.clear();
    upper.clear();
    FindLocalMaxima(peaks, w);
    for (float p : peaks) {
        lower.push_back(std::max(m_fMin, p - 5.0f * m_fWidth));
        upper.push_back(std::min(m_fMax, p + 5.0f * m_fWidth));
    }
}
