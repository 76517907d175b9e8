// Registration of scan parts onto each other and of whole scans onto a reference, by the
// best fits of the registration engine.

#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "registration/CQNLRegiMatching.h"
#include "registration/RegistrationSupport.h"
#include "registration/jawalign/CQNLJawAlignTools.h"

namespace {

constexpr int kMinPairs = 15;
constexpr int kPartSamples = 200;
constexpr int kScanSamples = 500;
constexpr int kEnoughPairs = 50;

} // namespace

bool CQNLJawAlignTools::ReplacesBest(bool haveBest, int bestCount, float bestDistance, int count, float distance)
{
    if (count < kEnoughPairs)
        return false;
    const float share = 0.95f;
    return !haveBest || static_cast<float>(bestCount) < share * static_cast<float>(count) ||
           (share * static_cast<float>(bestCount) < static_cast<float>(count) && bestDistance > distance);
}

int CQNLJawAlignTools::RegisterPart(CObjPtCloud* moving, CObjPtCloud* reference, float* R, float* t, int& pairs,
                                    float& distance)
{
    const int timer = m_pMonitor->StartTimer();
    // The best fit marks the reference's points; their states hold the pixel indices.
    m_Scratch.resize(reference->m_Points.size());
    for (size_t i = 0; i < reference->m_Points.size(); ++i)
        m_Scratch[i] = reference->m_Points[i].state;
    auto restore = [&] {
        for (size_t i = 0; i < reference->m_Points.size(); ++i)
            reference->m_Points[i].state = m_Scratch[i];
    };
    CQNLRegiMatching matching;
    float record[12];
    int result = matching.BestFitLevel1(reference, {moving}, 15.0f, kPartSamples, 20, kMinPairs, false, false, record,
                                        distance, pairs);
    restore();
    if (result != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Best-Fit-Regi");
    QnlUnpackTransform(record, R, t);

    CObjPtCloud moved;
    CQNLPtCloudFunc().TransformCloud(moving, &moved, R, t);
    result = matching.BestFitTwoLevels(reference, {&moved}, 5.0f, kPartSamples, 200, kMinPairs, false, false, record,
                                       distance, pairs);
    restore();
    if (result != 0)
        return -1;
    float R2[9], t2[3];
    QnlUnpackTransform(record, R2, t2);
    m_pMath->AppendTransform(R, t, R2, t2);
    return 0;
}

void CQNLJawAlignTools::BestFitRegistration(CObjPtCloud* moving, CQNLObject* reference, int maxIterations,
                                            float factor, float* R, float* t)
{
    CObjPtCloud moved;
    CQNLPtCloudFunc().TransformCloud(moving, &moved, R, t);
    const int timer = m_pMonitor->StartTimer();
    CQNLRegiMatching matching;
    float record[12], distance = 0.0f;
    int pairs = 0;
    if (matching.BestFitLevel1(reference, {&moved}, factor, kScanSamples, maxIterations, kMinPairs, false, false,
                               record, distance, pairs) != 0)
        return;
    m_pMonitor->LogElapsed(timer, StrFormat("****** Final BF-Regi: cor pts = %d, avgDist = %f, duration", pairs,
                                            static_cast<double>(distance)));
    float R2[9], t2[3];
    QnlUnpackTransform(record, R2, t2);
    m_pMath->AppendTransform(R, t, R2, t2);
}

int CQNLJawAlignTools::AlignPartPair(CObjPtCloud* moving, float step, CObjPtCloud* fixed, CObjPtCloud* out)
{
    float C[3];
    moving->GetCenter(C);
    m_pMonitor->LogFormat("C = %f  %f  %f\n", C[0], C[1], C[2]);
    // Without tangent axes no start can be pre-aligned (the pre-alignment builds the same frame).
    float A1[3], n[3], A2[3];
    if (TangentAxes(moving, A1, n) != 0)
        return -1;
    A2[0] = A1[1] * n[2] - A1[2] * n[1];
    A2[1] = A1[2] * n[0] - A1[0] * n[2];
    A2[2] = A1[0] * n[1] - A1[1] * n[0];

    const int offsets[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
    bool haveBest = false;
    int bestCount = 0;
    float bestDistance = 0.0f, bestR[9], bestT[3];
    for (const auto& [a, b] : offsets) {
        float S[3];
        for (int k = 0; k < 3; ++k)
            S[k] = C[k] + static_cast<float>(a) * step * A2[k] + static_cast<float>(b) * step * A1[k];
        float R0[9], t0[3];
        if (PreAlignParts(moving, S, fixed, R0, t0) != 0)
            continue;
        CObjPtCloud start;
        CQNLPtCloudFunc().TransformCloud(moving, &start, R0, t0);
        float R1[9], t1[3], distance = 0.0f;
        int count = 0;
        const int result = RegisterPart(&start, fixed, R1, t1, count, distance);
        m_pMonitor->LogFormat("(%d,%d): #corresponding = %d, avgDist = %f\n", a, b, count, distance);
        if (result != 0 || !ReplacesBest(haveBest, bestCount, bestDistance, count, distance))
            continue;
        m_pMath->CombineTransforms(R0, t0, R1, t1, bestR, bestT);
        haveBest = true;
        bestCount = count;
        bestDistance = distance;
    }
    if (!haveBest)
        return -1;
    CQNLPtCloudFunc().TransformCloud(moving, out, bestR, bestT);
    out->SetRotation(bestR);
    out->SetTranslation(bestT);
    out->m_nScanId = moving->m_nScanId;
    out->m_bCenterValid = false;
    return 0;
}
