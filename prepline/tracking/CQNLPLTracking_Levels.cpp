// Rating of the complete paths of a pass: height levels and the spread of the paths across.
#include "prepline/tracking/CQNLPLTracking.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"

namespace {
constexpr float kHeightLevelGap = 1.0f;
constexpr double kTopCutOff = 0.85;
constexpr double kXSignificance = 0.1;
} // namespace

double CQNLPLTracking::PLTrackPath::MeanX() const
{
    double sum = 0.0;
    for (const CQNLPt& p : m_Points)
        sum += p.x;
    return m_Points.empty() ? 0.0 : sum / static_cast<double>(m_Points.size());
}

// Keeps the paths whose mean x does not exceed the average or the median. The smallest mean
// passes, so a non-empty list stays non-empty. For means 0, 4 and 5 the average 3 keeps one path,
// the median 4 keeps two.
void CQNLPLTracking::FilterXExtension(std::vector<PLTrackPath*>& paths, bool median)
{
    const size_t count = paths.size();
    if (count < 3)
        return;
    std::vector<double> means;
    for (const PLTrackPath* p : paths)
        means.push_back(p->MeanX());
    const auto [lo, hi] = std::minmax_element(means.begin(), means.end());
    const double spread = *hi - *lo;
    if (spread < kXSignificance) {
        m_pMonitor->LogFormat("X-Extension: %.6f, not significant\n", spread);
        return;
    }
    double threshold = 0.0;
    if (median) {
        // Sorting works on a copy because means must stay parallel to paths for the filter below.
        std::vector<double> sorted = means;
        std::sort(sorted.begin(), sorted.end());
        threshold = sorted[count / 2];
    } else {
        for (const double m : means)
            threshold += m;
        threshold /= static_cast<double>(count);
    }
    std::vector<PLTrackPath*> kept;
    for (size_t i = 0; i < count; ++i)
        if (means[i] <= threshold)
            kept.push_back(paths[i]);
    m_pMonitor->LogFormat("X-Extension: %.6f, filtered %d/%d lines\n", spread, static_cast<int>(count - kept.size()),
                          static_cast<int>(count));
    paths = std::move(kept);
}

// Splits at drops of more than 1 between neighbours in the sorted order, not by total span:
// heights 12.0, 11.4, 10.7 and 9.2 give one level from 12.0 to 10.7 and a second at 9.2. Each
// level adds one winner.
void CQNLPLTracking::GroupByHeight(std::vector<PLTrackPath*>& paths, std::vector<PLTrackPath*>& winners)
{
    if (paths.empty())
        return;
    std::stable_sort(paths.begin(), paths.end(),
                     [](const PLTrackPath* a, const PLTrackPath* b) { return a->m_fMeanHeight > b->m_fMeanHeight; });
    int index = 0;
    std::vector<PLTrackPath*> members{paths[0]};
    float top = paths[0]->m_fMeanHeight;
    for (size_t i = 1; i < paths.size(); ++i) {
        const float previous = paths[i - 1]->m_fMeanHeight;
        if (paths[i]->m_fMeanHeight < previous - kHeightLevelGap) {
            RateHeightLevel(index++, members, winners, top, previous);
            members.clear();
            top = paths[i]->m_fMeanHeight;
        }
        members.push_back(paths[i]);
    }
    // The loop rates a level when the next one begins, so the last level is rated here.
    RateHeightLevel(index, members, winners, top, paths.back()->m_fMeanHeight);
}

void CQNLPLTracking::RateHeightLevel(int index, std::vector<PLTrackPath*>& members, std::vector<PLTrackPath*>& winners,
                                     float top, float bottom)
{
    if (m_bPlanarDistance)
        FilterXExtension(members, false);
    PLTrackPath* winner = nullptr;
    // The choice still uses the level weight stored earlier, which is overwritten below. members
    // holds at least one path, so winner is set.
    for (PLTrackPath* p : members)
        if (!winner || p->m_fWeight + p->m_fLevelWeight > winner->m_fWeight + winner->m_fLevelWeight)
            winner = p;
    // The level's middle height relative to the band; lines at the very top are not preferred.
    float r = ((top + bottom) / 2.0f - m_fLowerHeight) / (m_fUpperHeight - m_fLowerHeight);
    if (static_cast<double>(r) > kTopCutOff)
        r = 0.0f;
    winner->m_fLevelWeight = r * static_cast<float>(SliceCount());
    winners.push_back(winner);
    m_pMonitor->LogFormat("Level: %d, Lines: %d, Weight: %.3f, LevelWeight: %.3f, AllWeight: %.3f\n", index,
                          static_cast<int>(members.size()), winner->m_fWeight, winner->m_fLevelWeight,
                          winner->m_fWeight + winner->m_fLevelWeight);
}
