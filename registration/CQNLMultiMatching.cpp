/*
 * Runs the matching as a loop of search, grouping and solve. CQNLMultiMatchingData carries the
 * clouds, their pairs and their motions for one call, while the solver hands back only increments
 * that are applied to that data. A round's solve therefore changes what the next round's search
 * finds. The first level uses the caller's search radius factor and the second a factor of 1, and
 * the caller's transforms are written only when the loop has ended without an early return.
 */
#include "registration/CQNLMultiMatching.h"

#include <algorithm>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "core/math/CConvCheck.h"
#include "registration/CQNLMultiMatchingData.h"

namespace {

// Iteration limit and the Init values (min calls, max calls, needed stable calls, limit) of the
// criterion at both levels, per preset.
struct CMatchingPreset {
    int maxIterations;
    int level1[3];
    float limit1;
    int level2[3];
    float limit2;
};

// The iteration limit covers both levels together: preset 1 has 200, the sum of its two maximum
// call counts of 100. With the default of 20, the rounds spent on level 1 are taken from level 2.
CMatchingPreset PresetOf(int preset)
{
    switch (preset) {
    case 1:
        return {200, {5, 100, 5}, 0.001f, {40, 100, 40}, 0.001f};
    case 2:
        return {500, {20, 250, 10}, 0.0002f, {20, 250, 10}, 0.00002f};
    case 3:
        return {1000, {20, 500, 20}, 0.00001f, {20, 500, 20}, 0.00001f};
    default:
        return {20, {20, 20, 20}, 0.01f, {20, 20, 20}, 0.01f};
    }
}

} // namespace

void CQNLMultiMatching::ShowStatus(const std::string& text)
{
    QnlUI().SetStatusText(text, 0);
}

int CQNLMultiMatching::UniversalMatching(const std::vector<CQNLObject*>& objects, float searchRadiusFactor,
                                         float toleranceFactor, int sampleSize, int preset, int minPairs,
                                         bool showSamples, bool verbose, float* transforms, float& averageDistance,
                                         int& averagePairs)
{
    m_fSearchRadiusFactor = searchRadiusFactor;
    m_bVerbose = verbose;
    m_MatchingFunc.m_bVerbose = verbose;
    if (m_bVerbose) {
        m_pMonitor->Log("\n*******  Universal Matching\n\n");
        m_pMonitor->Log(toleranceFactor < 0.0f ? "*** Preparing clouds with normals\n" : "*** Preparing clouds\n");
    }
    ShowStatus("Preparing clouds...");
    CQNLMultiMatchingData data;
    data.PrepareClouds(objects, toleranceFactor, sampleSize, minPairs, verbose);

    ShowStatus("Matching...");
    m_nLevel = 1;
    if (m_bVerbose)
        m_pMonitor->Log("\n--- Level 1 ---\n");
    data.SetSearchRadii(searchRadiusFactor);
    if (showSamples)
        data.ShowSamples();
    const CMatchingPreset p = PresetOf(preset);
    CConvCheck criterion;
    criterion.Init(p.level1[0], p.level1[1], p.level1[2], p.limit1, verbose, false);
    for (int i = 0; i < p.maxIterations; ++i) {
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n*** Iteration %d:\n", i);
        // Pairs and parts are rebuilt each round because the last solve moved the clouds. The
        // order is fixed: parts come from the pairs, and solves from the parts.
        averagePairs = data.FindProjections(m_bSingleProjections);
        if (i == 0 && m_bVerbose)
            data.LogProjections();
        const int parts = data.BuildParts();
        if (i == 0 && m_bVerbose)
            data.LogParts();
        // This can also happen in a later round, and transforms then stays unwritten although
        // earlier solves succeeded.
        if (parts == 0) {
            m_pMonitor->Log("JUST SINGLE OBJECTS, NO MATCHING!!!!\n");
            ShowStatus("Ready");
            return -3;
        }
        if (m_bVerbose)
            m_pMonitor->LogFormat("Average number of corresponding pairs: %d\n", averagePairs);
        SolveParts(data, averageDistance, parts);
        // Progress and the ESC test exist only with showSamples. With 200 iterations the first
        // round reports 1 * 1000 / 200 = 5 and the last 1000.
        if (showSamples) {
            data.ShowSamples();
            // The iterations as progress; ESC stops the matching with nothing moved.
            if (QnlProgress().SetProgress(std::max(1, (i + 1) * 1000 / p.maxIterations))) {
                m_pMonitor->Log("Matching stopped with ESC\n");
                ShowStatus("Ready");
                return kStoppedByEsc;
            }
        }
        // A 0 ends the level, not always the loop: level 1 passes its moved clouds on to level 2,
        // whose criterion starts afresh.
        if (criterion.Update(averageDistance) == 0) {
            if (m_nLevel == 2)
                break;
            m_nLevel = 2;
            if (m_bVerbose)
                m_pMonitor->Log("\n--- Level 2 ---\n");
            criterion.Init(p.level2[0], p.level2[1], p.level2[2], p.limit2, verbose, false);
            data.SetSearchRadii(1.0f);
        }
    }
    // Reached by the break or by using up the iterations, even within level 1; both count as
    // success.
    data.GetTransforms(transforms);
    ShowStatus("Ready");
    return 0;
}

int CQNLMultiMatching::SolveParts(CQNLMultiMatchingData& data, float& averageDistance, int partCount)
{
    float sum = 0.0f;
    for (int p = 0; p < partCount; ++p) {
        const int clouds = static_cast<int>(data.m_Parts.at(static_cast<size_t>(p)).cloudIndices.size());
        // Cloud 0 of the part is fixed and has no entries, so three clouds need 12 parameters.
        CMathFloatVector parameters(6 * (clouds - 1));
        sum += m_MatchingFunc.SolveTransforms(data.GetPartMatrix(p), parameters, data.GetPartMasks(p));
        data.ApplySolution(p, parameters);
    }
    // Parts weigh the same whatever their pair counts: distances 0.1 and 0.3 give 0.2.
    averageDistance = partCount > 0 ? sum / static_cast<float>(partCount) : 0.0f;
    if (m_bVerbose) {
        m_pMonitor->LogFormat("Resulting average point distance: %f\n", averageDistance);
        ShowStatus(StrFormat("Average point distance: %f\n", averageDistance));
    }
    return 0;
}
