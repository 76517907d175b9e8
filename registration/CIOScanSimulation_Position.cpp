// Random positioning error: a rigid motion about the cloud's centre of gravity, drawn from the
// 15-bit generator seeded with the cloud's point count.

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLRandom.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "registration/CIOScanSimulation.h"

namespace {

// Draws a repeatable rigid motion from a generator seeded once per call, taking eight values in
// fixed order (axis 3, angle 1, shift direction 3, length 1), so an added or reordered draw
// changes the motion a given point count yields.
float Unit()
{
    return static_cast<float>(QnlRand()) / static_cast<float>(QNL_RAND_MAX);
}

// A random direction: three draws minus 0.5, normalised.
void RandomDirection(const CQNLMathCore& math, float* d)
{
    // Subtracting 0.5 lets components be negative: draws 1, 0, 1 give (0.5, -0.5, 0.5), normalised
    // to about (0.577, -0.577, 0.577).
    d[0] = Unit() - 0.5f;
    d[1] = Unit() - 0.5f;
    d[2] = Unit() - 0.5f;
    math.Normalize(d[0], d[1], d[2]);
}

} // namespace

int CIOScanSimulation::ApplyPositioningError(CObjPtCloud* P, float maxAngle, float maxShift, CObjPtCloud* Q)
{
    QnlSrand(static_cast<unsigned int>(P->GetNumPoints()));
    float axis[3];
    RandomDirection(*m_pMath, axis);
    m_pMonitor->LogFormat("Rotation axis = %f, %f, %f\n", axis[0], axis[1], axis[2]);
    // Stays in radians for the rotation; only the log converts to degrees.
    const float angle = Unit() * maxAngle;
    m_pMonitor->LogFormat("Rotation angle = %f\u00b0\n", angle * 57.295776f);
    float dir[3];
    RandomDirection(*m_pMath, dir);
    m_pMonitor->LogFormat("Shift dir = %f, %f, %f\n", dir[0], dir[1], dir[2]);
    const float length = Unit() * maxShift;
    m_pMonitor->LogFormat("Shift len = %f\n", length);

    float c[3], R[9], t[3];
    P->GetCenter(c);
    m_pMath->RotationAboutAxis(c, axis, angle, R, t);
    // Added to the finished translation, so the shift acts after the rotation and is not itself
    // rotated.
    for (int i = 0; i < 3; ++i)
        t[i] += dir[i] * length;
    CQNLPtCloudFunc().TransformCloud(P, Q, R, t);
    Q->m_bHasNormals = P->m_bHasNormals;
    Q->CalcBoundingBox();

    float placeR[9], placeT[3];
    P->GetRotation(placeR);
    P->GetTranslation(placeT);
    // Updates placeR and placeT in place, starting from P's placement, so Q's placement records
    // the same motion its points received.
    m_pMath->AppendTransform(placeR, placeT, R, t);
    Q->SetRotation(placeR);
    Q->SetTranslation(placeT);
    return 0;
}
