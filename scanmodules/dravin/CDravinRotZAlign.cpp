/*
 * Estimates one displacement h for a whole scan set. Align hands the scans to a
 * CDravinRotZAlignData object, which must prepare the clouds before it collects one h value per
 * point pair and groups the scans into parts. The values are then reduced to a trimmed mean, and h
 * is written only when every step succeeds.
 */
#include "scanmodules/dravin/CDravinRotZAlign.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "scanmodules/dravin/CDravinRotZAlignData.h"

int CDravinRotZAlign::CalcFilteredDeltaH(CDravinRotZAlignData& data, std::vector<float>& values)
{
    const int n = static_cast<int>(values.size());
    if (n < 3)
        return -1;
    std::sort(values.begin(), values.end());
    // Dropping the outer thirds keeps outlying pairs out of the mean. With n = 10 the bounds are 3
    // and 6, so the sorted values 3, 4 and 5 are averaged.
    const int from = static_cast<int>(static_cast<float>(n) * 0.33f);
    const int to = static_cast<int>(static_cast<float>(n) * 0.66f);
    float sum = 0.0f;
    for (int k = from; k < to; ++k)
        sum += values[static_cast<size_t>(k)];
    data.SetDeltaH(sum / static_cast<float>(to - from));
    return 0;
}

int CDravinRotZAlign::Align(const std::vector<CObjPtCloud*>& scans, int pairsPerPair, float radiusFactor,
                            const float* direction, float& h)
{
    CDravinRotZAlignData data;
    data.m_bVerbose = m_bVerbose;
    m_pMonitor->Log("\n*******  Rot-Z-Alignment\n\n");
    m_pMonitor->Log("*** Preparing clouds\n");
    QnlProgress().SetStatusText("Preparing clouds...", 0);
    data.PrepareClouds(scans, pairsPerPair, radiusFactor, direction);
    QnlProgress().SetStatusText("Aligning...", 0);
    std::vector<float> values;
    data.FindProjections(values);
    if (m_bVerbose)
        data.LogProjections();
    const int parts = data.BuildParts();
    if (m_bVerbose)
        data.LogParts();
    if (parts == 0) {
        m_pMonitor->Log("JUST SINGLE OBJECTS, NO MATCHING!!!!\n");
        return -1;
    }
    if (CalcFilteredDeltaH(data, values) != 0)
        return -1;
    h = data.GetDeltaH();
    return 0;
}
