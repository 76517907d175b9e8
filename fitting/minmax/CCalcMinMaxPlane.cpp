/*
 * Fits a plane as the z = 0 plane of a working frame, so a point's signed distance is its working
 * z. CalcInitialValues sets that frame from a least-squares plane and any given values,
 * UpdateObjective moves it with each step, and StoreResult turns it into element values, adding
 * two faces for the tangential type. CreateResultObject reads those values, m_C2 and the frame, so
 * it has to follow StoreResult.
 */
#include "fitting/minmax/CCalcMinMaxPlane.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "objects/primitives/CObjPlane.h"

namespace {
enum { kNormal = 0, kPoint = 3 };
enum { kPhiX = 0, kPhiY = 1, kCz = 2 };
} // namespace

CCalcMinMaxPlane::CCalcMinMaxPlane()
{
    m_ElementValues = {0, 0, 1, 0, 0, 0};
    m_ElementModes.assign(6, 0);
    m_Params.assign(3, 0.0);
    m_ParamFlags.assign(3, 0);
    m_nDialogShapeKind = 3;
}

int CCalcMinMaxPlane::SetupParameters(const float* position, const float* direction1, const float*, float, float,
                                      const int* modes, int type)
{
    m_pMonitor->LogText("Plane parameters: phiX, phiY, cZ\n");
    // The tangential type moves the stored point onto a face, which a fixed point would not allow.
    if (IsEnclosing(type) || (type == kTangential && modes[kPosition] == kModeFixed))
        return evWrongParameters;
    if (TakeUnitDirection(kNormal, modes[kDirection1], direction1) != 0)
        return evWrongParameters;
    TakePoint(kPoint, modes[kPosition], position);
    return evOk;
}

void CCalcMinMaxPlane::SetStartFrame(float* P0, float* n)
{
    if (IsGiven(m_ParamFlags[kPhiX]))
        GetElement3(kNormal, n);
    if (IsGiven(m_ParamFlags[kCz]))
        ToWorkingUnits(&m_ElementValues[kPoint], P0);
    SetFrameFromDirection(P0, n);
}

int CCalcMinMaxPlane::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags[kPhiX] = m_ParamFlags[kPhiY] = m_ElementModes[kNormal];
    m_ParamFlags[kCz] = m_ElementModes[kPoint];
    float P0[3], n[3];
    if (m_FitPlane.FitPlane(cloud, P0, n) != 0)
        return evDegeneratePtPos;
    SetStartFrame(P0, n);
    // Compensation moves the points along the frame's normal, so the first frame must exist before
    // it runs; the plane refitted to the moved points then replaces it.
    if (!m_ProbeRadii.empty()) {
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        if (m_FitPlane.FitPlane(&compensated, P0, n) != 0)
            return evDegeneratePtPos;
        SetStartFrame(P0, n);
    }
    std::fill(m_Params.begin(), m_Params.end(), 0.0);
    if (m_ParamFlags[kPhiX] == kStart)
        m_ParamFlags[kPhiX] = m_ParamFlags[kPhiY] = kFree;
    if (m_ParamFlags[kCz] == kStart)
        m_ParamFlags[kCz] = kFree;
    m_pMonitor->LogFormat("Initial values: C = %f  %f  %f, D = %f  %f  %f\n", P0[0], P0[1], P0[2], n[0], n[1], n[2]);
    return evOk;
}

float CCalcMinMaxPlane::SignedDistance(const float* point, float* foot)
{
    // m[2], m[5] and m[8] form the frame's z axis in world directions, so d is positive on the
    // side the normal points to. foot receives the vector from the plane to the point rather than
    // a position on the plane.
    const double* m = m_FitFrame.m;
    const float s = static_cast<float>(m[2] * point[0] + m[5] * point[1] + m[8] * point[2]);
    const float d = static_cast<float>(s + m_FitFrame.tz);
    if (foot != nullptr) {
        foot[0] = static_cast<float>(d * m[2]);
        foot[1] = static_cast<float>(d * m[5]);
        foot[2] = static_cast<float>(d * m[8]);
    }
    return d;
}

int CCalcMinMaxPlane::DistanceGradient(const float* point, std::vector<float>& row)
{
    float q[3];
    ToWorking(point, q);
    // Change of the working z for a small motion of the plane. For a point at (3, 2, 0.1) the row
    // is (-2, 3, -1): shifting the plane up by 0.01 lowers the distance by 0.01, and turning it by
    // 0.01 about x lowers it by 0.02.
    row[0] = -q[1];
    row[1] = q[0];
    row[2] = -1.0f;
    return 0;
}

int CCalcMinMaxPlane::UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution,
                                      int type)
{
    const double s = StepLength();
    FoldIncrement(s * solution[1], s * solution[2], 0.0, 0.0, s * solution[3]);
    objective = MaxDeviation(cloud, type);
    return 0;
}

void CCalcMinMaxPlane::CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination)
{
    // Clearing comes first, so source and destination have to be different clouds. With the normal
    // along +z and a radius of 2, a point at z = 10 moves to z = 8.
    destination->Clear();
    float N[3];
    FrameAxis(N);
    for (const CQNLPt& p : source->m_Points) {
        CQNLPt o = p;
        const float r = ProbeRadius(p);
        o.x = p.x - r * N[0], o.y = p.y - r * N[1], o.z = p.z - r * N[2];
        destination->AddPoint(o);
    }
    destination->CalcBoundingBox();
}

void CCalcMinMaxPlane::StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2,
                                   float* direction1, float*, float*, float*, float*)
{
    float N[3];
    if (m_ParamFlags[kPhiX] != kFixed) {
        FrameAxis(N);
        SetElement3(kNormal, N);
        direction1[0] = N[0], direction1[1] = N[1], direction1[2] = N[2];
    }
    // The unit normal (a fixed one as SetupParameters normalised it).
    GetElement3(kNormal, N);
    float C[3];
    GetElement3(kPoint, C);
    // Any point of the plane would describe it; projecting the cloud's centre keeps the stored one
    // near the data. A fixed point skips this step.
    if (m_ParamFlags[kCz] != kFixed) {
        float O[3], centre[3], foot[3];
        FrameOrigin(O);
        cloud->GetCenter(centre);
        m_pMath->ProjectPointOnPlane(centre, O, N, foot);
        ToWorldUnits(foot, C);
        SetElement3(kPoint, C);
        position[0] = C[0], position[1] = C[1], position[2] = C[2];
    }
    if (type == kTangential) {
        CObjPtCloud compensated;
        CObjPtCloud* faces = Compensated(cloud, compensated);
        // The extremes start at 0, so emin is never positive and emax never negative, and neither
        // face can end up on the wrong side of C.
        float emin = 0.0f, emax = 0.0f;
        for (const CQNLPt& p : faces->m_Points) {
            float w[3];
            ToWorldUnits(&p.x, w);
            const float e = (w[0] - C[0]) * N[0] + (w[1] - C[1]) * N[1] + (w[2] - C[2]) * N[2];
            emin = std::min(emin, e);
            emax = std::max(emax, e);
        }
        // m_C2 has to be computed before C is overwritten. With N along +z, C at z = 5, emin =
        // -0.02 and emax = 0.03, the first face is at z = 5.03 and the second at z = 4.98.
        for (int k = 0; k < 3; ++k) {
            m_C2[k] = C[k] + emin * N[k];
            position2[k] = m_C2[k];
            C[k] += emax * N[k];
            position[k] = C[k];
        }
        SetElement3(kPoint, C);
        m_pMonitor->LogFormat("C1 = %f  %f  %f, C2 = %f  %f  %f, D = %f  %f  %f\n", C[0], C[1], C[2], m_C2[0],
                              m_C2[1], m_C2[2], N[0], N[1], N[2]);
    } else {
        m_pMonitor->LogFormat("C = %f  %f  %f, D = %f  %f  %f\n", C[0], C[1], C[2], N[0], N[1], N[2]);
    }
}

int CCalcMinMaxPlane::CreateResultObject(CQNLObject* source, int type)
{
    // ax and ay are half sizes in working units along the frame's x and y axes; doubling them and
    // dividing by m_fScale gives the world extents.
    float ax = 0.0f, ay = 0.0f;
    if (auto* points = dynamic_cast<CObjPtCloud*>(source))
        for (const CQNLPt& p : points->m_Points) {
            const double pw[3] = {p.x, p.y, p.z};
            float s[3], q[3];
            ToWorkingUnits(pw, s);
            ToWorking(s, q);
            ax = std::max(ax, std::fabs(q[0]));
            ay = std::max(ay, std::fabs(q[1]));
        }
    const float* centres[2] = {nullptr, m_C2};
    float C[3], N[3];
    GetElement3(kPoint, C);
    GetElement3(kNormal, N);
    centres[0] = C;
    const bool two = type != kChebyshev;
    for (int i = 0; i < (two ? 2 : 1); ++i) {
        auto* plane = new CObjPlane(-1);
        const char* group = !two ? "Chebyshev plane" : i == 0 ? "Tangential plane 1" : "Tangential plane 2";
        if (AddResultObject(source, plane, group) != 0)
            return -1;
        plane->SetNormal(N[0], N[1], N[2]);
        plane->SetCenterPoint(centres[i][0], centres[i][1], centres[i][2]);
        plane->SetAngle(0.0f);
        plane->SetExtents(2.0f * ax / m_fScale, 2.0f * ay / m_fScale);
        plane->CalcBoundingBox();
    }
    return 0;
}
