#include "scanmodules/plenk/CPlenk_Matching.h"

#include "core/math/CConvCheck.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/plenk/CPlenk_MatchingData.h"
#include "scanmodules/velt/CVeltMatching.h"

namespace {

void Status(const std::string& text)
{
    QnlUI().SetStatusText(text, 0);
}

} // namespace

CPlenk_Precision CPlenk_Matching::GetPrecision(int preset)
{
    CPlenk_Precision p;
    auto set = [&p](int level, int minimum, int maximum, int stable, float limit) {
        p.minimum[level] = minimum;
        p.maximum[level] = maximum;
        p.stable[level] = stable;
        p.limit[level] = limit;
    };
    switch (preset) {
    case 1: set(0, 5, 100, 5, 0.001f); set(1, 40, 100, 40, 0.001f); p.total = 200; break;
    case 2: set(0, 20, 250, 10, 0.0005f); set(1, 20, 250, 10, 0.0002f); p.total = 500; break;
    case 3: set(0, 20, 500, 20, 0.00001f); set(1, 20, 500, 20, 0.00001f); p.total = 1000; break;
    case 4: set(0, 20, 250, 10, 0.0005f); set(1, 30, 250, 20, 0.0001f); p.total = 500; break;
    default: break; // 20, 20, 20, 0.01 on both levels, 20 iterations
    }
    return p;
}

int CPlenk_Matching::QualityOf(float distance, int groups)
{
    // The Velt module grades a matching the same way.
    return CVeltMatching::QualityOf(distance, groups);
}

int CPlenk_Matching::Match(const std::vector<CQNLObject*>& scans, float radiusFactor, int sampleSize, int preset,
                           int overlapMinimum, bool verbose, float* transforms, int& quality)
{
    m_fSearchRadiusFactor = radiusFactor;
    m_bVerbose = verbose;
    m_Solver.m_bVerbose = verbose;
    const CPlenk_Precision p = GetPrecision(preset);
    CConvCheck criterion;
    criterion.Init(p.minimum[0], p.maximum[0], p.stable[0], p.limit[0], verbose, false);
    if (m_bVerbose)
        m_pMonitor->Log("\n*******  Matching\n\n*** Preparing clouds\n");
    Status("Preparing clouds...");
    CPlenk_MatchingData data;
    data.PrepareClouds(scans, sampleSize, overlapMinimum, verbose);

    Status("Matching...");
    std::vector<float> history;
    history.reserve(static_cast<size_t>(p.total) + 1);
    m_nLevel = 1;
    if (m_bVerbose)
        m_pMonitor->Log("\n--- Level 1 ---\n");
    data.SetSearchRadii(radiusFactor);
    int parts = 0;
    float distance = 0.0f;
    m_nIterations = 0;
    for (int i = 0; i < p.total; ++i) {
        m_nIterations = i + 1;
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n*** Iteration %d:\n", i);
        const int averagePairs = data.FindProjections(i % 10 != 0);
        if (i == 0 && m_bVerbose)
            data.LogProjections();
        parts = data.BuildParts();
        if (i == 0 && m_bVerbose)
            data.LogParts();
        if (parts == 0) {
            m_pMonitor->Log("JUST SINGLE OBJECTS, NO MATCHING!!!!\n");
            Status("Ready");
            return -3;
        }
        if (m_bVerbose)
            m_pMonitor->LogFormat("Average number of corresponding pairs: %d\n", averagePairs);
        float sum = 0.0f;
        for (int part = 0; part < parts; ++part) {
            const int m = static_cast<int>(data.m_Parts[static_cast<size_t>(part)].cloudIndices.size());
            CMathFloatVector parameters(6 * (m - 1));
            sum += m_Solver.SolveTransforms(data.GetPartMatrix(part), parameters, nullptr);
            data.ApplySolution(part, parameters);
        }
        distance = sum / static_cast<float>(parts);
        if (m_bVerbose)
            m_pMonitor->LogFormat("Resulting average point distance: %f\n", distance);
        Status(StrFormat("Average point distance: %f\n", distance));
        history.push_back(distance);
        if (criterion.Update(distance) != 0)
            continue;
        ++m_nLevel;
        if (m_nLevel != 2)
            break;
        if (m_bVerbose)
            m_pMonitor->Log("\n--- Level 2 ---\n");
        criterion.Init(p.minimum[1], p.maximum[1], p.stable[1], p.limit[1], verbose, false);
        data.SetSearchRadii(1.0f);
    }
    data.GetTransforms(transforms);
    // A scan left out of every part is a group of its own: the result is then not one piece.
    quality = QualityOf(distance, parts + data.UnmatchedClouds());
    if (m_bVerbose)
        m_pMonitor->LogFormat("Quality of matching: %d\n", quality);
    Status("Ready");
    return 0;
}
