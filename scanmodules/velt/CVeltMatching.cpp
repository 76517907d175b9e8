/*
 * Matches a set of scans simultaneously and grades how well they fit. Match turns a preset and the
 * scan count into iteration limits, prepares sampled clouds, lets the shared run work on them with
 * the member solver, and then hands out transforms and a quality grade. The level and convergence
 * curve of the run are kept in members for the display at the end. The sample size is chosen by
 * the caller beforehand, with a helper that needs no object.
 */
#include "scanmodules/velt/CVeltMatching.h"

#include <algorithm>

#include "core/math/CConvCheck.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltMatchingData.h"

// SetLevel takes the level, minimum, maximum, stable count and difference limit. For presets 1 to
// 6 total is the sum of both maxima, for instance 80 + 100 = 180 for preset 4; an unknown preset
// gets a short run of 20.
CVeltPrecision CVeltMatching::GetPrecision(int preset, int scanCount)
{
    CVeltPrecision p;
    switch (preset) {
    case 1: p.SetLevel(0, 5, 100, 5, 0.001f); p.SetLevel(1, 40, 100, 40, 0.001f); p.total = 200; break;
    case 2: p.SetLevel(0, 20, 250, 10, 0.0005f); p.SetLevel(1, 20, 250, 10, 0.0002f); p.total = 500; break;
    case 3: p.SetLevel(0, 20, 500, 20, 0.00001f); p.SetLevel(1, 20, 500, 20, 0.00001f); p.total = 1000; break;
    case 4: p.SetLevel(0, 20, 80, 10, 0.0005f); p.SetLevel(1, 50, 100, 10, 0.00001f); p.total = 180; break;
    case 5: p.SetLevel(0, 50, 250, 10, 0.0005f); p.SetLevel(1, 70, 250, 10, 0.0002f); p.total = 500; break;
    case 6: {
        // Between 10 and 30 scans the settings move linearly from the slow to the fast end.
        const int n = std::clamp(scanCount, 10, 30);
        // t is 1 at 10 scans or fewer and 0 at 30 or more. For 20 scans it is 0.5, which gives a
        // maximum of 125, a stable count of 25, minimums of 40 and 50, and a total of 250.
        const float t = static_cast<float>(30 - n) / 20.0f, f = 1.0f - t;
        const int maximum = static_cast<int>(100 * f + 150 * t), stable = static_cast<int>(20 * f + 30 * t);
        p.SetLevel(0, static_cast<int>(30 * f + 50 * t), maximum, stable, 0.0005f * f + 0.0002f * t);
        p.SetLevel(1, static_cast<int>(40 * f + 60 * t), maximum, stable, 0.0002f * f + 0.0001f * t);
        p.total = 2 * maximum;
        break;
    }
    default: p.SetLevel(0, 20, 20, 20, 0.01f); p.SetLevel(1, 20, 20, 20, 0.01f); p.total = 20; break;
    }
    return p;
}

void CVeltMatching::SetPrecision(int preset, int scanCount, int& total, int* minimum, int* maximum, int* stable,
                                 float* limit)
{
    // The four arrays must have room for two entries, one per level.
    const CVeltPrecision p = GetPrecision(preset, scanCount);
    total = p.total;
    for (int level = 0; level < 2; ++level) {
        minimum[level] = p.minimum[level];
        maximum[level] = p.maximum[level];
        stable[level] = p.stable[level];
        limit[level] = p.limit[level];
    }
    m_pMonitor->Log("Precision:\n");
    m_pMonitor->LogFormat("Level1: %d (%d - %d) having less difference than %f\n", stable[0], minimum[0], maximum[0],
                          limit[0]);
    m_pMonitor->LogFormat("Level2: %d (%d - %d) having less difference than %f\n\n", stable[1], minimum[1],
                          maximum[1], limit[1]);
}

int CVeltMatching::GetSampleSize(int scanCount)
{
    if (scanCount <= 10)
        return 300;
    if (scanCount >= 30)
        return 100;
    // Joins both ends without a jump: 20 scans give 200. More scans mean fewer samples from each.
    const float t = static_cast<float>(30 - scanCount) / 20.0f;
    return static_cast<int>((1.0f - t) * 100.0f + t * 300.0f);
}

int CVeltMatching::QualityOf(float distance, int parts)
{
    // Scans that did not end up in exactly one connected part get 0, however small the distance.
    if (parts != 1)
        return 0;
    if (distance > 0.1f)
        return 1;
    if (distance > 0.05f) {
        // The grade falls as the distance grows, and fractions are cut off: 0.075 gives 4.5 and so
        // 4.
        const float scaled = (0.12f - distance) * 100.0f;
        return static_cast<int>(scaled);
    }
    if (distance > 0.04f) {
        // The finer band continues from 7 upwards: 0.043 gives a step of 0.7, then 8.4 and so 8.
        const float step = static_cast<float>(static_cast<double>(0.05f - distance) / 0.01);
        return static_cast<int>(static_cast<double>(step) * 2.0 + 7.0);
    }
    return 10;
}

int CVeltMatching::Match(const std::vector<CQNLObject*>& scans, float searchRadiusFactor, int sampleSize, int preset,
                         int overlapMinimum, bool verbose, float* transforms, int& quality)
{
    m_fSearchRadiusFactor = searchRadiusFactor;
    m_bVerbose = verbose;
    m_Solver.m_bVerbose = verbose;
    CVeltPrecision p;
    SetPrecision(preset, static_cast<int>(scans.size()), p.total, p.minimum, p.maximum, p.stable, p.limit);

    if (m_bVerbose)
        m_pMonitor->Log("\n*******  Matching\n\n*** Preparing clouds\n");
    QnlScanMatchingStatus("Preparing clouds...");
    CVeltMatchingData data;
    data.PrepareClouds(scans, sampleSize, overlapMinimum, verbose);

    CScanMatchingRun run;
    const int result = QnlRunScanMatching(
        data, m_Solver, *m_pMonitor, p, searchRadiusFactor, verbose, [](int i) { return i == 0; },
        "Average point distance: %f", run);
    // Copied before the result is checked, so level and curve are also available after a failed
    // run, while transforms and quality then stay unchanged.
    m_nLevel = run.level;
    m_Curve = run.curve;
    m_nLastLevel1 = run.lastLevel1;
    if (result != 0)
        return result;
    const int parts = run.parts;
    const float distance = run.distance;
    // A run that never left level 1 shows all of its curve there.
    if (m_nLastLevel1 < 0)
        m_nLastLevel1 = static_cast<int>(m_Curve.size()) - 1;
    // The caller provides the array, with room for the transforms of all scans.
    data.GetTransforms(transforms);
    quality = QualityOf(distance, parts);
    if (m_bVerbose)
        m_pMonitor->LogFormat("Quality of matching: %d\n", quality);
    QnlScanMatchingStatus("Ready");
    // Comes last because it needs the curve and the final end index of level 1; a curve of 40
    // values that never left that level ends at index 39.
    ShowConvergence();
    return 0;
}
