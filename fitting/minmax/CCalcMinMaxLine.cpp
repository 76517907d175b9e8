/*
 * Fits a line in a plane, either one Chebyshev line or a pair of parallel tangential lines. The
 * cloud is first turned into a plane frame with the normal along z, where the line is x cos(beta)
 * + y sin(beta) = p. Start values, signed distances and gradients work on these two parameters,
 * and storing the result maps the line back through the plane frame and the unit scale. The plane
 * rotation and translation set while preparing the cloud are shared by the later steps, so that
 * preparation must come first.
 */
#include "fitting/minmax/CCalcMinMaxLine.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "objects/primitives/CObjLine.h"

namespace {
enum { kNormal = 0, kDirection = 3, kPoint = 6 };
enum { kBeta = 0, kP = 1 };
const float kZero[3] = {0, 0, 0};
} // namespace

CCalcMinMaxLine::CCalcMinMaxLine()
{
    m_ElementValues = {0, 0, 1, 1, 0, 0, 0, 0, 0};
    m_ElementModes.assign(9, 0);
    m_Params.assign(2, 0.0);
    m_ParamFlags.assign(2, 0);
    m_nDialogShapeKind = 1;
}

int CCalcMinMaxLine::SetupParameters(const float* position, const float* direction1, const float* direction2,
                                     float, float, const int* modes, int type)
{
    m_pMonitor->LogText("2D line parameters: beta, p\n");
    // Enclosing types are refused for a line. Tangential lines are pushed out to the extreme
    // points, which a fixed position would forbid.
    if (IsEnclosing(type) || (type == kTangential && modes[kPosition] == kModeFixed))
        return evWrongParameters;
    TakePoint(kPoint, modes[kPosition], position);
    // Given directions are normalised: the plane frame and the segment end assume unit vectors.
    if (TakeUnitDirection(kDirection, modes[kDirection1], direction1) != 0 ||
        TakeUnitDirection(kNormal, modes[kDirection2], direction2) != 0)
        return evWrongParameters;
    return evOk;
}

// Uses a fixed normal as given; with any other mode the normal is determined from the points and
// stored. The plane's origin becomes the origin of the frame. Returns null when no plane can be
// found.
CObjPtCloud* CCalcMinMaxLine::PrepareCloud(CObjPtCloud* copy, CObjPtCloud* scratch)
{
    float O[3], n[3];
    if (m_ElementModes[kNormal] == kModeFixed) {
        copy->GetCenter(O);
        GetElement3(kNormal, n);
    } else {
        const int count = copy->GetNumPoints();
        if (count < 2)
            return nullptr;
        // Two points leave the plane open, so their midpoint and some normal perpendicular to
        // their connection are taken.
        if (count == 2) {
            const CQNLPt& a = copy->m_Points[0];
            const CQNLPt& b = copy->m_Points[1];
            O[0] = (a.x + b.x) / 2, O[1] = (a.y + b.y) / 2, O[2] = (a.z + b.z) / 2;
            const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            if (PerpendicularVector(d, n) != 0)
                return nullptr;
        } else if (m_FitPlane.FitPlane(copy, O, n) != 0) {
            return nullptr;
        }
        SetElement3(kNormal, n);
    }
    const float zAxis[3] = {0, 0, 1};
    m_pMath->TransformFromDirections(O, kZero, n, zAxis, m_PlaneRotation, m_PlaneTranslation, false);
    m_CloudFunc.TransformCloud(copy, scratch, m_PlaneRotation, m_PlaneTranslation);
    scratch->CalcBoundingBox();
    return scratch;
}

int CCalcMinMaxLine::CheckPoints(CObjPtCloud* cloud)
{
    if (cloud->GetNumPoints() > 1)
        return CheckIdentical(cloud) ? evDegeneratePtPos : evOk;
    m_pMonitor->LogText("Too less points!\n");
    return evInsufficientPts;
}

// Inverts direction = (sin(beta), -cos(beta)). The arcsine covers just the half with dy <= 0; for
// dy > 0 the angle is mirrored to pi - beta. Direction (0.6, 0.8) gives 0.6435, then 2.4981, whose
// sine is 0.6 and cosine -0.8. The clamp keeps a dx rounded beyond 1 from producing NaN.
void CCalcMinMaxLine::SetBeta(float dx, float dy)
{
    double beta = std::asin(std::clamp(dx, -1.0f, 1.0f));
    if (dy > 0.0f)
        beta = 3.1415927410125732 - beta;
    m_Params[kBeta] = beta;
}

int CCalcMinMaxLine::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags[kBeta] = m_ElementModes[kDirection];
    m_ParamFlags[kP] = m_ElementModes[kPoint];
    float C[3], d[3];
    if (m_FitLine.FitLine(cloud, C, d) != 0)
        return evDegeneratePtPos;
    if (IsGiven(m_ParamFlags[kBeta])) {
        float D[3];
        GetElement3(kDirection, D);
        // Zero translation, because a direction may be rotated but not shifted.
        m_pMath->TransformPoint(D, d, m_PlaneRotation, kZero);
        const float s = std::fabs(d[0] * d[0] + d[1] * d[1]);
        // The direction has no part in the plane, being parallel to the normal, and cannot define
        // a line there.
        if (s == 0.0f)
            return evWrongParameters;
        d[0] /= std::sqrt(s), d[1] /= std::sqrt(s);
    }
    SetBeta(d[0], d[1]);
    const float* last = C;
    float P[3];
    if (IsGiven(m_ParamFlags[kP])) {
        float given[3];
        ToWorkingUnits(&m_ElementValues[kPoint], given);
        m_pMath->TransformPoint(given, P, m_PlaneRotation, m_PlaneTranslation);
        last = P;
    }
    auto lineOffset = [this](const float* q) {
        return static_cast<float>(q[0] * static_cast<float>(std::cos(m_Params[kBeta])) +
                                  q[1] * static_cast<float>(std::sin(m_Params[kBeta])));
    };
    // Depends on beta, so it has to follow SetBeta. With beta = 0 the point (3, 4) gives p = 3.
    m_Params[kP] = lineOffset(last);
    if (!m_ProbeRadii.empty()) {
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        if (m_FitLine.FitLine(&compensated, C, d) != 0)
            return evDegeneratePtPos;
        // Only estimated values are replaced by the second fit. This test relies on start values
        // still carrying their own flag, which is why they are set free after this block.
        if (m_ParamFlags[kBeta] == kFree) {
            const float s = std::sqrt(d[0] * d[0] + d[1] * d[1]);
            if (s == 0.0f)
                return evWrongParameters;
            SetBeta(d[0] / s, d[1] / s);
        }
        if (m_ParamFlags[kP] == kFree) {
            m_Params[kP] = lineOffset(C);
            last = C;
        }
    }
    for (int& flag : m_ParamFlags)
        if (flag == kStart)
            flag = kFree;
    const std::vector<double>& e = m_ElementValues;
    m_pMonitor->LogFormat("Initial values: N = %f  %f  %f, B = %f  %f, D = %f  %f\n", e[0], e[1], e[2], last[0],
                          last[1], d[0], d[1]);
    return evOk;
}

// The distance ignores the height above the plane, but the deviation vector written to foot keeps
// it in its z part. That vector is turned back by the rotation alone, as it is not a position.
float CCalcMinMaxLine::SignedDistance(const float* point, float* foot)
{
    const float c = static_cast<float>(std::cos(m_Params[kBeta])), s = static_cast<float>(std::sin(m_Params[kBeta]));
    const float d = point[0] * c + point[1] * s - static_cast<float>(m_Params[kP]);
    if (foot != nullptr) {
        const float f[3] = {d * c, d * s, point[2]};
        m_pMath->InverseTransformPoint(f, foot, m_PlaneRotation, kZero);
    }
    return d;
}

int CCalcMinMaxLine::DistanceGradient(const float* point, std::vector<float>& row)
{
    const float c = static_cast<float>(std::cos(m_Params[kBeta])), s = static_cast<float>(std::sin(m_Params[kBeta]));
    row[0] = point[1] * c - point[0] * s;
    row[1] = -1.0f;
    return 0;
}

void CCalcMinMaxLine::CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination)
{
    if (source != destination)
        *destination = *source;
    const float c = static_cast<float>(std::cos(m_Params[kBeta])), s = static_cast<float>(std::sin(m_Params[kBeta]));
    for (CQNLPt& p : destination->m_Points) {
        const float r = ProbeRadius(p);
        p.x += r * c, p.y += r * s;
    }
    destination->CalcBoundingBox();
}

// Undoes the plane frame before the unit scale, the reverse of the order in which they were
// applied.
void CCalcMinMaxLine::ToWorld(const float* q, float* out) const
{
    float w[3];
    m_pMath->InverseTransformPoint(q, w, m_PlaneRotation, m_PlaneTranslation);
    ToWorldUnits(w, out);
}

void CCalcMinMaxLine::StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2,
                                  float* direction1, float* direction2, float*, float*, float* extra)
{
    const float c = std::cos(static_cast<float>(m_Params[kBeta])), s = std::sin(static_cast<float>(m_Params[kBeta]));
    const float p = static_cast<float>(m_Params[kP]);
    // w is the unit direction along the line, and F0 is the point of the line nearest to the
    // plane's origin.
    const float w[3] = {s, -c, 0.0f}, F0[3] = {p * c, p * s, 0.0f}, zAxis[3] = {0, 0, 1};
    if (m_ElementModes[kNormal] != kModeFixed) {
        m_pMath->InverseTransformPoint(zAxis, direction2, m_PlaneRotation, kZero);
        SetElement3(kNormal, direction2);
    }
    if (m_ParamFlags[kBeta] != kFixed) {
        m_pMath->InverseTransformPoint(w, direction1, m_PlaneRotation, kZero);
        SetElement3(kDirection, direction1);
    }
    float tMin = 0.0f, tMax = 0.0f, S[3];
    CoveredSegment(cloud, F0, w, tMin, tMax, S);
    if (type == kTangential) {
        CObjPtCloud compensated;
        CObjPtCloud* faces = Compensated(cloud, compensated);
        float emin = 0.0f, emax = 0.0f;
        for (const CQNLPt& pt : faces->m_Points) {
            const float e = pt.x * c + pt.y * s - p;
            emin = std::min(emin, e);
            emax = std::max(emax, e);
        }
        // Must be taken from S before the next statement moves S to the other side.
        const float S2[3] = {S[0] + emin * c, S[1] + emin * s, S[2]};
        S[0] += emax * c, S[1] += emax * s;
        ToWorld(S2, m_B2);
        position2[0] = m_B2[0], position2[1] = m_B2[1], position2[2] = m_B2[2];
    }
    if (m_ParamFlags[kP] != kFixed) {
        ToWorld(S, position);
        SetElement3(kPoint, position);
    }
    float B[3], D[3], N[3];
    GetElement3(kPoint, B);
    GetElement3(kDirection, D);
    GetElement3(kNormal, N);
    const float L = (tMax - tMin) / m_fScale;
    *extra = L;
    // The end point is measured from the stored base point, which is the caller's own if the
    // position was fixed. D has to be a unit vector for L to be a length.
    for (int k = 0; k < 3; ++k)
        m_T[k] = B[k] + L * D[k];
    if (type == kTangential)
        m_pMonitor->LogFormat("N = %f  %f  %f, B1 = %f  %f  %f, B2 = %f  %f  %f, D = %f  %f  %f\n", N[0], N[1], N[2],
                              B[0], B[1], B[2], m_B2[0], m_B2[1], m_B2[2], D[0], D[1], D[2]);
    else
        m_pMonitor->LogFormat("N = %f  %f  %f, B = %f  %f  %f, D = %f  %f  %f\n", N[0], N[1], N[2], B[0], B[1], B[2],
                              D[0], D[1], D[2]);
    m_pMonitor->LogFormat("T = %f  %f  %f, L = %f\n", m_T[0], m_T[1], m_T[2], L);
    if (type == kChebyshev) {
        float npl[3];
        ToWorld(F0, npl);
        m_pMonitor->LogFormat("line point closest to center (NPL): C = %f  %f  %f\n", npl[0], npl[1], npl[2]);
    }
}

int CCalcMinMaxLine::CreateResultObject(CQNLObject* source, int type)
{
    float B[3];
    GetElement3(kPoint, B);
    const bool two = type != kChebyshev;
    for (int i = 0; i < (two ? 2 : 1); ++i) {
        auto* line = new CObjLine(-1);
        const char* group = !two ? "Chebyshev line" : i == 0 ? "Tangential line 1" : "Tangential line 2";
        if (AddResultObject(source, line, group) != 0)
            return -1;
        const float* start = i == 0 ? B : m_B2;
        line->SetStartPoint(start[0], start[1], start[2]);
        // Both lines share the vector from B to m_T, so the second is a parallel copy starting at
        // m_B2.
        line->SetEndPoint(start[0] + m_T[0] - B[0], start[1] + m_T[1] - B[1], start[2] + m_T[2] - B[2]);
        line->CalcBoundingBox();
    }
    return 0;
}
