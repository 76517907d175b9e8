#pragma once
// The two-level iteration the Velt and the Plenk simultaneous matchings share. Per iteration the
// data finds its pairs, groups the scans into parts and each part is solved (the first scan of
// a part stays); the plain mean of the parts' distances feeds the level's stop criterion. Level
// 1 searches within the given factor of each scan's average point distance, level 2 within one
// average point distance; the run ends when level 2 has converged or the budget is spent.
//
// The data offers SetSearchRadii(float), FindProjections(arg), LogProjections(), BuildParts(),
// LogParts(), m_Parts (with cloudIndices), GetPartMatrix(int) and ApplySolution(int, vector).
#include <string>
#include <vector>

#include "core/math/CConvCheck.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "registration/CQNLMatchingFunc.h"

// The stop settings of both levels and the iteration budget of a precision preset.
struct CScanMatchingPrecision {
    int total = 0;
    int minimum[2] = {0, 0};
    int maximum[2] = {0, 0};
    int stable[2] = {0, 0};
    float limit[2] = {0, 0};

    // The stop settings of one level (0 or 1).
    void SetLevel(int level, int levelMinimum, int levelMaximum, int levelStable, float levelLimit)
    {
        minimum[level] = levelMinimum;
        maximum[level] = levelMaximum;
        stable[level] = levelStable;
        limit[level] = levelLimit;
    }
};

// What one run leaves: the distance of every iteration, the last iteration of level 1 (-1 when
// level 2 was never reached), the level in force at the end and whether level 2 converged, the
// parts and the distance of the last iteration.
struct CScanMatchingRun {
    std::vector<float> curve;
    int lastLevel1 = -1;
    int level = 1;
    bool converged = false;
    int parts = 0;
    float distance = 0.0f;
};

// Status text in pane 0 of the status bar.
inline void QnlScanMatchingStatus(const std::string& text)
{
    QnlUI().SetStatusText(text, 0);
}

// Runs the iterations on prepared data. projectionArg(i) is the argument of the data's
// FindProjections in iteration i; statusFormat the status text of an iteration's distance.
// 0, or -3 (logged "JUST SINGLE OBJECTS, NO MATCHING!!!!") at an iteration without a part.
template <class Data, class ProjectionArg>
int QnlRunScanMatching(Data& data, CQNLMatchingFunc& solver, CQNLMonitor& monitor, const CScanMatchingPrecision& p,
                       float radiusFactor, bool verbose, ProjectionArg projectionArg, const char* statusFormat,
                       CScanMatchingRun& run)
{
    CConvCheck criterion;
    criterion.Init(p.minimum[0], p.maximum[0], p.stable[0], p.limit[0], verbose, false);
    QnlScanMatchingStatus("Matching...");
    run = CScanMatchingRun{};
    run.curve.reserve(static_cast<size_t>(p.total) + 1);
    if (verbose)
        monitor.Log("\n--- Level 1 ---\n");
    data.SetSearchRadii(radiusFactor);
    for (int i = 0; i < p.total; ++i) {
        if (verbose)
            monitor.LogFormat("\n*** Iteration %d:\n", i);
        const int averagePairs = data.FindProjections(projectionArg(i));
        if (i == 0 && verbose)
            data.LogProjections();
        run.parts = data.BuildParts();
        if (i == 0 && verbose)
            data.LogParts();
        if (run.parts == 0) {
            monitor.Log("JUST SINGLE OBJECTS, NO MATCHING!!!!\n");
            QnlScanMatchingStatus("Ready");
            return -3;
        }
        if (verbose)
            monitor.LogFormat("Average number of corresponding pairs: %d\n", averagePairs);
        float sum = 0.0f;
        for (int part = 0; part < run.parts; ++part) {
            const int m = static_cast<int>(data.m_Parts[static_cast<size_t>(part)].cloudIndices.size());
            CMathFloatVector parameters(6 * (m - 1));
            parameters.SetZero();
            sum += solver.SolveTransforms(data.GetPartMatrix(part), parameters, nullptr);
            data.ApplySolution(part, parameters);
        }
        run.distance = sum / static_cast<float>(run.parts);
        if (verbose)
            monitor.LogFormat("Resulting average point distance: %f\n", run.distance);
        QnlScanMatchingStatus(StrFormat(statusFormat, run.distance));
        run.curve.push_back(run.distance);
        if (criterion.Update(run.distance) != 0)
            continue;
        if (run.level == 2) {
            run.converged = true;
            break;
        }
        run.level = 2;
        if (verbose)
            monitor.Log("\n--- Level 2 ---\n");
        criterion.Init(p.minimum[1], p.maximum[1], p.stable[1], p.limit[1], verbose, false);
        data.SetSearchRadii(1.0f);
        run.lastLevel1 = i;
    }
    return 0;
}
