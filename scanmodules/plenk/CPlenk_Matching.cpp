/*
 * Runs the simultaneous matching from start to end. A preset selects the limits of the two levels,
 * a data object local to the call holds samples, point pairs and transforms, and a shared loop
 * iterates on it with the solver. Only after a successful loop are the transforms copied out and
 * the result graded by its distance and its number of separate groups.
 */
#include "scanmodules/plenk/CPlenk_Matching.h"

#include "core/math/CConvCheck.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/plenk/CPlenk_MatchingData.h"
#include "scanmodules/velt/CVeltMatching.h"

CPlenk_Precision CPlenk_Matching::GetPrecision(int preset)
{
    CPlenk_Precision p;
    switch (preset) {
    case 1: p.SetLevel(0, 5, 100, 5, 0.001f); p.SetLevel(1, 40, 100, 40, 0.001f); p.total = 200; break;
    case 2: p.SetLevel(0, 20, 250, 10, 0.0005f); p.SetLevel(1, 20, 250, 10, 0.0002f); p.total = 500; break;
    case 3: p.SetLevel(0, 20, 500, 20, 0.00001f); p.SetLevel(1, 20, 500, 20, 0.00001f); p.total = 1000; break;
    case 4: p.SetLevel(0, 20, 250, 10, 0.0005f); p.SetLevel(1, 30, 250, 20, 0.0001f); p.total = 500; break;
    // Any preset outside 1 to 4 ends here.
    default: p.SetLevel(0, 20, 20, 20, 0.01f); p.SetLevel(1, 20, 20, 20, 0.01f); p.total = 20; break;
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
    if (m_bVerbose)
        m_pMonitor->Log("\n*******  Matching\n\n*** Preparing clouds\n");
    QnlScanMatchingStatus("Preparing clouds...");
    CPlenk_MatchingData data;
    data.PrepareClouds(scans, sampleSize, overlapMinimum, verbose);

    CScanMatchingRun run;
    // A full search of all pairs every tenth iteration, the active pairs in between.
    const int result = QnlRunScanMatching(
        data, m_Solver, *m_pMonitor, p, radiusFactor, verbose, [](int i) { return i % 10 != 0; },
        "Average point distance: %f\n", run);
    // Set before the failure return, so that the counters describe a failed run too; such a run
    // counts one iteration more than its curve has entries. Level 3 stands for a converged run.
    m_nIterations = static_cast<int>(run.curve.size()) + (result != 0 ? 1 : 0);
    m_nLevel = run.converged ? 3 : run.level;
    // On failure the caller's transforms and quality stay as they were.
    if (result != 0)
        return result;
    data.GetTransforms(transforms);
    // A scan left out of every part is a group of its own: the result is then not one piece.
    quality = QualityOf(run.distance, run.parts + data.UnmatchedClouds());
    if (m_bVerbose)
        m_pMonitor->LogFormat("Quality of matching: %d\n", quality);
    QnlScanMatchingStatus("Ready");
    return 0;
}
