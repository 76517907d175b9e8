/*
 * Fits moving objects to a fixed target by repeating two steps: pair sample points with the
 * target, then solve for the motions that bring the pairs together and apply them.
 * CRegiMatchingData keeps the samples, radii and accumulated transforms between the steps. The
 * one-level and two-level fits share one loop, while the pre-registration starts a short fit from
 * each turn about an axis and keeps the best. The data has to be prepared before the radii are
 * set, and the radii before the first search.
 */
#include "registration/CQNLRegiMatching.h"

#include <cmath>
#include <numbers>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "core/math/CMultiDiffCheck.h"
#include "registration/CRegiMatchingData.h"
#include "registration/RegistrationSupport.h"

CQNLRegiMatching::CQNLRegiMatching()
{
    m_bShowProgress = false;
    // Holds only until a fit runs: the fits overwrite the flag and leave their own value behind.
    m_bVerbose = true;
}

float CQNLRegiMatching::SolveAndApply(CRegiMatchingData& data, bool showSamples)
{
    CQNLMatchMatrix* matrix = data.GetMatchMatrix();
    // Row 0 of the matrix is the fixed target and has no parameters, so two moving objects give
    // three rows and 12 values, six per object in record order.
    CMathFloatVector parameters(6 * (matrix->GetRows() - 1));
    const float distance = m_MatchingFunc.SolveTransforms(matrix, parameters, nullptr);
    // This moves the samples, so the pairs in the matrix are outdated afterwards and
    // FindProjections has to run before the next solve.
    data.ApplySolution(parameters);
    if (m_bVerbose) {
        m_pMonitor->LogFormat("Resulting average point distance: %f\n", distance);
        ShowStatus(StrFormat("Average point distance: %f\n", distance));
    }
    if (showSamples)
        data.ShowSamples();
    return distance;
}

// The transforms are written only after the loop; the -3 and ESC returns leave that buffer as it
// was. With maxIterations 0 nothing is searched and the transforms are identities.
int CQNLRegiMatching::BestFit(CQNLObject* target, const std::vector<CQNLObject*>& moving, float searchRadiusFactor,
                              int sampleSize, int maxIterations, int minPairs, bool showSamples, bool verbose,
                              float* transforms, float& averageDistance, int& pairs, bool twoLevels)
{
    m_fSearchRadiusFactor = searchRadiusFactor;
    m_bVerbose = verbose;
    m_MatchingFunc.m_bVerbose = verbose;
    CMultiDiffCheck criterion;
    criterion.Init(twoLevels ? 5 : 50, 0.01f, verbose);
    if (m_bVerbose)
        m_pMonitor->Log("\n*******  Best Fit Registration\n\n*** Preparing clouds\n");
    ShowStatus("Preparing clouds...");
    CRegiMatchingData data;
    data.PrepareClouds(target, moving, sampleSize, minPairs, verbose);

    ShowStatus("Matching...");
    m_nLevel = 1;
    if (m_bVerbose)
        m_pMonitor->Log("\n--- Level 1 ---\n");
    data.SetSearchRadii(searchRadiusFactor);
    CQNLProgressSteps steps(showSamples);
    for (int i = 0; i < maxIterations; ++i) {
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n*** Iteration %d:\n", i);
        // The sum over all moving objects, or -1 when none reached the minimum; one object without
        // overlap does not end the fit while another still has pairs.
        pairs = data.FindProjections();
        if (pairs < 0) {
            m_pMonitor->Log("NO OVERLAPPING, NO REGISTRATION!!!!\n");
            ShowStatus("Ready");
            return -3;
        }
        if (m_bVerbose)
            m_pMonitor->LogFormat("Average number of corresponding pairs: %d\n", pairs);
        averageDistance = SolveAndApply(data, showSamples);
        // With the samples shown the iterations show as progress, and ESC stops the fit with
        // nothing moved. It is looked for after every iteration, also where a thousandth of
        // the typed count does not move the bar (a fit over many samples runs for a minute).
        if (steps.Stopped(i + 1, maxIterations)) {
            m_pMonitor->Log("Registration stopped with ESC\n");
            ShowStatus("Ready");
            return kStoppedByEsc;
        }
        // Non-zero means that the distance has not settled yet; zero ends the level.
        if (criterion.Update(averageDistance) != 0)
            continue;
        if (!twoLevels || m_nLevel == 2)
            break;
        m_nLevel = 2;
        if (m_bVerbose)
            m_pMonitor->Log("\n--- Level 2 ---\n");
        // Level 2 goes on from the motions accumulated so far. The loop counter keeps running too:
        // with maxIterations 100 and level 1 ending after 30 iterations, 70 remain.
        criterion.Init(40, 0.01f, verbose);
        data.SetSearchRadii(1.0f);
    }
    data.GetTransforms(transforms);
    ShowStatus("Ready");
    return 0;
}

int CQNLRegiMatching::BestFitLevel1(CQNLObject* target, const std::vector<CQNLObject*>& moving,
                                    float searchRadiusFactor, int sampleSize, int maxIterations, int minPairs,
                                    bool showSamples, bool verbose, float* transforms, float& averageDistance,
                                    int& pairs)
{
    return BestFit(target, moving, searchRadiusFactor, sampleSize, maxIterations, minPairs, showSamples, verbose,
                   transforms, averageDistance, pairs, false);
}

int CQNLRegiMatching::BestFitTwoLevels(CQNLObject* target, const std::vector<CQNLObject*>& moving,
                                       float searchRadiusFactor, int sampleSize, int maxIterations, int minPairs,
                                       bool showSamples, bool verbose, float* transforms, float& averageDistance,
                                       int& pairs)
{
    return BestFit(target, moving, searchRadiusFactor, sampleSize, maxIterations, minPairs, showSamples, verbose,
                   transforms, averageDistance, pairs, true);
}

int CQNLRegiMatching::PreRegisterByRotation(CQNLObject* nominal, CQNLObject* measured, const float* nominalPoint,
                                            const float* measuredPoint, const float* nominalAxis,
                                            const float* measuredAxis, int angleCount, float searchRadiusFactor,
                                            int sampleSize, int iterationsPerAngle, int minPairs, bool showSamples,
                                            bool verbose, float* rotation, float* translation)
{
    m_fSearchRadiusFactor = searchRadiusFactor;
    m_bVerbose = verbose;
    m_MatchingFunc.m_bVerbose = verbose;
    m_pMonitor->Log("\n*******  Pre-Registration\n\n*** Preparing clouds\n");
    ShowStatus("Preparing clouds...");
    m_pMath->TransformFromDirections(measuredPoint, nominalPoint, measuredAxis, nominalAxis, rotation, translation,
                                     false);

    CObjPtCloud sample;
    QnlRandomSample(measured, &sample, sampleSize);
    // Taken from the full object, not from the thinned sample, whose points lie further apart; the
    // search radius is a multiple of it.
    const float avg = QnlAvgPointDistance(measured);
    // Transforms in place through &p.x, which needs x, y and z to be adjacent in CQNLPt.
    for (CQNLPt& p : sample.m_Points)
        m_pMath->TransformPoint(&p.x, &p.x, rotation, translation);

    CRegiMatchingData data;
    // Has to precede SetSearchRadii, because it creates the record with its point distance and
    // sets the radii back to zero.
    data.PrepareTarget(nominal, avg, minPairs, verbose);
    ShowStatus("Pre-Registratrion...");
    data.SetSearchRadii(searchRadiusFactor);

    // The angles cover the circle without repeating the start: 36 angles give steps of 10 degrees,
    // from 0 to 350.
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(angleCount);
    float S[9], St[3];
    m_pMath->RotationAboutAxis(nominalPoint, nominalAxis, step, S, St);
    int best = -1, bestPairs = -1;
    float bestTransform[12];
    for (int j = 0; j < angleCount; ++j) {
        // One angle shows the end of the bar at once (no division by zero).
        const int perMille = angleCount > 1 ? static_cast<int>(std::lround(1000.0 * j / (angleCount - 1))) : 1000;
        QnlUI().ShowProgress(perMille);
        QnlUI().PumpEventsCheckCancel();
        if (m_bVerbose)
            m_pMonitor->LogFormat("Testing angle: %i\n", 360 * j / angleCount);
        // Copies the turned sample and resets the transform to the identity, so the fit of one
        // angle neither moves the local sample nor carries over into the next.
        data.SetSample(sample);
        int pairs = -1;
        bool completed = true;
        for (int it = 0; it < iterationsPerAngle; ++it) {
            pairs = data.FindProjections();
            if (pairs < 0) {
                completed = false;
                break;
            }
            SolveAndApply(data, showSamples);
        }
        // An angle that lost its overlap part way is dropped. With iterationsPerAngle 0 pairs
        // stays -1 and no angle can win.
        if (completed && pairs > bestPairs) {
            best = j;
            bestPairs = pairs;
            data.GetTransforms(bestTransform);
        }
        // The turns add up, so at angle j the sample has been turned j times. This has to run for
        // angles without overlap too, or the later ones would no longer stand for j * step.
        for (CQNLPt& p : sample.m_Points)
            m_pMath->TransformPoint(&p.x, &p.x, S, St);
    }
    if (best < 0) {
        ShowStatus("Ready");
        return -3;
    }
    if (m_bVerbose)
        m_pMonitor->LogFormat("Best angle: %i, ncpt: %d\n", 360 * best / angleCount, bestPairs);
    float turn[9], turnT[3];
    m_pMath->RotationAboutAxis(nominalPoint, nominalAxis, static_cast<float>(best) * step, turn, turnT);
    // The order follows the path of the winning sample: start alignment, turn, then the fit, which
    // was measured from the turned position.
    m_pMath->AppendTransform(rotation, translation, turn, turnT);
    // The best angle's fit, its rotation turned from column to row order.
    float M[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            M[3 * r + c] = bestTransform[3 * c + r];
    m_pMath->AppendTransform(rotation, translation, M, bestTransform + 9);
    ShowStatus("Ready");
    return 0;
}

int CQNLRegiMatching::BestFitTransform(CQNLObject* target, const std::vector<CQNLObject*>& moving,
                                       float searchRadiusFactor, int sampleSize, int maxIterations, int minPairs,
                                       int levels, float& averageDistance, int& pairs, float* rotation,
                                       float* translation)
{
    m_bVerbose = false;
    QnlUI().BeginWaitCursor();
    // The same flag is passed on as showSamples, so the moving objects are hidden while their
    // samples are drawn; they are restored below after a failed fit as well.
    if (m_bShowProgress)
        HideObjects(moving);
    const int timer = m_pMonitor->StartTimer();
    std::vector<float> transforms(12 * moving.size());
    const int result = levels == 1
        ? BestFitLevel1(target, moving, searchRadiusFactor, sampleSize, maxIterations, minPairs, m_bShowProgress,
                        false, transforms.data(), averageDistance, pairs)
        : BestFitTwoLevels(target, moving, searchRadiusFactor, sampleSize, maxIterations, minPairs,
                           m_bShowProgress, false, transforms.data(), averageDistance, pairs);
    // On a negative result rotation and translation keep the caller's values.
    if (result >= 0) {
        m_pMonitor->LogElapsed(timer, "\n*** Total Time");
        // With three moving objects the last block starts at float 24. Its rotation is stored by
        // columns, so last[3] becomes rotation[1].
        const float* last = transforms.data() + 12 * (moving.size() - 1);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rotation[3 * r + c] = last[3 * c + r];
        for (int i = 0; i < 3; ++i)
            translation[i] = last[9 + i];
    }
    if (m_bShowProgress)
        RestoreObjects(moving);
    QnlUI().EndWaitCursor();
    return result < 0 ? result : 0;
}
