/*
 * Fits a line in space by moving a working frame whose z axis is the line, so a point's deviation
 * is its distance from that axis. CalcInitialValues places the frame on a least-squares line or on
 * given values, DistanceGradient and SignedDistance measure points in it, and UpdateObjective
 * folds each step back into it. StoreResult turns the frame into element values, which
 * CreateResultObject reads, so the object has to be created after the result is stored.
 */
#include "fitting/minmax/CCalcMinMaxLine3D.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "objects/primitives/CObjLine.h"

namespace {
enum { kDirection = 0, kPoint = 3 };
enum { kPhiX = 0, kPhiY = 1, kCx = 2, kCy = 3 };
} // namespace

CCalcMinMaxLine3D::CCalcMinMaxLine3D()
{
    m_ElementValues = {0, 0, 1, 0, 0, 0};
    m_ElementModes.assign(6, 0);
    m_Params.assign(4, 0.0);
    m_ParamFlags.assign(4, 0);
    m_nDialogShapeKind = 2;
}

int CCalcMinMaxLine3D::SetupParameters(const float* position, const float* direction1, const float*, float, float,
                                       const int* modes, int type)
{
    m_pMonitor->LogText("3D line parameters: phiX, phiY, cX, cY\n");
    if (type != kChebyshev)
        return evWrongParameters;
    if (TakeUnitDirection(kDirection, modes[kDirection1], direction1) != 0)
        return evWrongParameters;
    TakePoint(kPoint, modes[kPosition], position);
    return evOk;
}

int CCalcMinMaxLine3D::CheckPoints(CObjPtCloud* cloud)
{
    if (cloud->GetNumPoints() < 2) {
        m_pMonitor->LogText("Too less points!\n");
        return evInsufficientPts;
    }
    return CheckIdentical(cloud) || CheckCoplanar(cloud) ? evDegeneratePtPos : evOk;
}

int CCalcMinMaxLine3D::StartFrame(CObjPtCloud* cloud, float* C, float* D)
{
    if (m_FitLine.FitLine(cloud, C, D) != 0)
        return evDegeneratePtPos;
    // Given values replace the fitted ones only after the fit, so C and D hand back what the frame
    // was really built from.
    if (IsGiven(m_ParamFlags[kPhiX]))
        GetElement3(kDirection, D);
    if (IsGiven(m_ParamFlags[kCx]))
        ToWorkingUnits(&m_ElementValues[kPoint], C);
    SetAxisFrame(C, D);
    return evOk;
}

int CCalcMinMaxLine3D::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags[kPhiX] = m_ParamFlags[kPhiY] = m_ElementModes[kDirection];
    m_ParamFlags[kCx] = m_ParamFlags[kCy] = m_ElementModes[kPoint];
    float C[3], D[3];
    int rc = StartFrame(cloud, C, D);
    // Probe compensation needs an axis to push the points away from, so the first frame comes from
    // the raw points and the second from the moved ones.
    if (rc == evOk && !m_ProbeRadii.empty()) {
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        rc = StartFrame(&compensated, C, D);
    }
    if (rc != evOk)
        return rc;
    // The parameters are increments relative to the frame, which already holds the start position.
    for (double& p : m_Params)
        p = 0.0;
    for (int& flag : m_ParamFlags)
        if (flag == kStart)
            flag = kFree;
    m_pMonitor->LogFormat("Initial values: C = %f  %f  %f, D = %f  %f  %f\n", C[0], C[1], C[2], D[0], D[1], D[2]);
    return evOk;
}

float CCalcMinMaxLine3D::SignedDistance(const float* point, float* foot)
{
    float q[3];
    const float rho = AxisDistance(point, q);
    if (foot != nullptr) {
        // foot receives the vector from the axis to the point, turned into world directions, not a
        // position on the axis; dropping q[2] keeps it perpendicular to the line.
        const float v[3] = {q[0], q[1], 0.0f};
        ToWorldOrientation(v, foot);
    }
    return rho;
}

int CCalcMinMaxLine3D::DistanceGradient(const float* point, std::vector<float>& row)
{
    return AxisGradient(point, row);
}

int CCalcMinMaxLine3D::UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution,
                                       int type)
{
    const double s = StepLength();
    FoldIncrement(s * solution[1], s * solution[2], s * solution[3], s * solution[4], 0.0);
    objective = MaxDeviation(cloud, type);
    return 0;
}

void CCalcMinMaxLine3D::StoreResult(CObjPtCloud* cloud, int, float* position, float*, float* direction1,
                                    float* direction2, float*, float*, float* extra)
{
    if (m_ParamFlags[kPhiX] != kFixed) {
        FrameAxis(direction1);
        SetElement3(kDirection, direction1);
    }
    float d[3];
    GetElement3(kDirection, d);
    // A unit vector has at least one component of size 0.577 or more, so the last branch is
    // reached only with |d[2]| above 0.5 and the result cannot vanish. It is not normalised: (0.6,
    // 0, 0.8) gives (0, -0.6, 0).
    if (std::fabs(d[0]) > 0.5f)
        direction2[0] = d[1], direction2[1] = -d[0], direction2[2] = 0.0f;
    else if (std::fabs(d[1]) > 0.5f)
        direction2[0] = 0.0f, direction2[1] = d[2], direction2[2] = -d[1];
    else
        direction2[0] = -d[2], direction2[1] = 0.0f, direction2[2] = d[0];

    float A[3];
    FrameOrigin(A);
    float tMin = 0.0f, tMax = 0.0f, start[3];
    CoveredSegment(cloud, A, d, tMin, tMax, start);
    if (m_ParamFlags[kCx] != kFixed) {
        ToWorldUnits(start, position);
        SetElement3(kPoint, position);
    }
    *extra = (tMax - tMin) / m_fScale;
    const std::vector<double>& e = m_ElementValues;
    m_pMonitor->LogFormat("B = %f  %f  %f, D = %f  %f  %f\n", e[3], e[4], e[5], e[0], e[1], e[2]);
}

int CCalcMinMaxLine3D::CreateResultObject(CQNLObject* source, int type)
{
    float B[3], D[3];
    GetElement3(kPoint, B);
    GetElement3(kDirection, D);
    // tMax starts at 0, so points behind B do not count and the line runs from B along +D. Without
    // a point ahead of B, or without a cloud, it gets length 1 instead of collapsing to a point.
    float tMax = 0.0f;
    if (auto* points = dynamic_cast<CObjPtCloud*>(source))
        for (const CQNLPt& p : points->m_Points)
            tMax = std::fmax(tMax, (p.x - B[0]) * D[0] + (p.y - B[1]) * D[1] + (p.z - B[2]) * D[2]);
    if (tMax == 0.0f)
        tMax = 1.0f;
    auto* line = new CObjLine(-1);
    if (AddResultObject(source, line, type == kChebyshev ? "Chebyshev line" : nullptr) != 0)
        return -1;
    line->SetStartPoint(B[0], B[1], B[2]);
    line->SetEndPoint(B[0] + tMax * D[0], B[1] + tMax * D[1], B[2] + tMax * D[2]);
    line->CalcBoundingBox();
    return 0;
}
