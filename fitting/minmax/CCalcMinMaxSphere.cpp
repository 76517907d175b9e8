/*
 * Fits a sphere directly on its centre and radius: m_Params holds the current values themselves in
 * working units, not increments to a frame. CalcInitialValues fills them from an algebraic sphere
 * fit or from given values, and the distance, gradient, compensation and sector methods read them
 * there. StoreResult scales them back into the element values that CreateResultObject uses. The
 * sector measurement runs a complete plane fit of its own and borrows the fit frame for a moment.
 */
#include "fitting/minmax/CCalcMinMaxSphere.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "objects/primitives/CObjSphere.h"

namespace {
enum { kR = 3 };
// Pi at float precision, matching the 3.1415927f used for the sector angle, so a fully covered
// sphere is logged as 180 degrees.
constexpr double kPiF = 3.1415927410125732;
} // namespace

CCalcMinMaxSphere::CCalcMinMaxSphere()
{
    m_ElementValues = {0, 0, 0, 1.0};
    m_ElementModes = {0, 0, 0, 3};
    m_Params = m_ElementValues;
    m_ParamFlags = m_ElementModes;
    m_nDialogShapeKind = 6;
}

int CCalcMinMaxSphere::SetupParameters(const float* position, const float*, const float*, float radius, float,
                                       const int* modes, int type)
{
    m_pMonitor->LogText("Sphere parameters: cX, cY, cZ, r\n");
    if ((IsEnclosing(type) && modes[kRadius] == kModeFixed) || type == kTangential)
        return evWrongParameters;
    TakePoint(0, modes[kPosition], position);
    m_ElementModes[kR] = modes[kRadius];
    if (IsGiven(modes[kRadius]))
        m_ElementValues[kR] = radius;
    return evOk;
}

int CCalcMinMaxSphere::CheckPoints(CObjPtCloud* cloud)
{
    return CheckSpatial(cloud, 4);
}

int CCalcMinMaxSphere::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags = m_ElementModes;
    float centre[3], radius = 0.0f;
    if (m_FitSphere.FitSphereAlgebraic(cloud, centre, radius) != 0)
        return evDegeneratePtPos;
    if (IsGiven(m_ParamFlags[0]))
        ToWorkingUnits(&m_ElementValues[0], centre);
    for (int k = 0; k < 3; ++k)
        m_Params[static_cast<std::size_t>(k)] = centre[k];
    m_Params[kR] = IsGiven(m_ParamFlags[kR]) ? m_fScale * m_ElementValues[kR] : radius;
    // The centre has to be in m_Params already, because compensation pushes the points away from
    // it. The second fit then replaces only free values; given start values stay as they are.
    if (!m_ProbeRadii.empty()) {
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        if (m_FitSphere.FitSphereAlgebraic(&compensated, centre, radius) != 0)
            return evCalculationFailed;
        if (m_ParamFlags[0] == kFree)
            for (int k = 0; k < 3; ++k)
                m_Params[static_cast<std::size_t>(k)] = centre[k];
        if (m_ParamFlags[kR] == kFree)
            m_Params[kR] = radius;
    }
    if (m_ParamFlags[0] == kStart)
        m_ParamFlags[0] = m_ParamFlags[1] = m_ParamFlags[2] = kFree;
    if (m_ParamFlags[kR] == kFree || m_ParamFlags[kR] == kStart)
        m_ParamFlags[kR] = kNonNegative;
    m_pMonitor->LogFormat("Initial values: C = %f  %f  %f, R = %f\n", m_Params[0], m_Params[1], m_Params[2],
                          m_Params[kR]);
    return evOk;
}

void CCalcMinMaxSphere::CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination)
{
    if (source != destination)
        *destination = *source;
    const float c[3] = {static_cast<float>(m_Params[0]), static_cast<float>(m_Params[1]),
                        static_cast<float>(m_Params[2])};
    for (CQNLPt& p : destination->m_Points) {
        const float e = ProbeRadius(p);
        const float v[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
        const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // A point exactly on the centre has no outward direction and is moved along +x instead.
        // Otherwise, with the centre at the origin and e = 1, (3, 4, 0) becomes (3.6, 4.8, 0).
        if (q > 0.0f) {
            const float l = std::sqrt(q);
            p.x += e * v[0] / l, p.y += e * v[1] / l, p.z += e * v[2] / l;
        } else {
            p.x += e;
        }
    }
    destination->CalcBoundingBox();
}

float CCalcMinMaxSphere::DegenerateLimit()
{
    // One thousandth of the radius, squared so that it compares with a squared distance before any
    // root is taken: r = 50 gives 0.05 squared, 0.0025.
    const float r = 0.001f * static_cast<float>(m_Params[kR]);
    return r * r;
}

int CCalcMinMaxSphere::DistanceGradient(const float* point, std::vector<float>& row)
{
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = point[k] - static_cast<float>(m_Params[static_cast<std::size_t>(k)]);
    const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // This close to the centre the direction is ill-defined and the division by rho could fail, so
    // no row is written.
    if (m_fDegenerateLimit > q)
        return -1;
    const float rho = std::sqrt(q);
    for (int k = 0; k < 3; ++k)
        row[static_cast<std::size_t>(k)] = -v[k] / rho;
    if (row.size() > 3)
        row[3] = -1.0f;
    return 0;
}

float CCalcMinMaxSphere::SignedDistance(const float* point, float* foot)
{
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = point[k] - m_Params[static_cast<std::size_t>(k)];
        s += d * d;
    }
    const double rho = std::sqrt(std::fabs(s)), r = m_Params[kR];
    if (foot != nullptr) {
        // foot receives the vector from the sphere to the point. With the centre at the origin, r
        // = 5 and the point (6, 8, 0), it is (3, 4, 0) and the result is 5, positive outside. For
        // a point on the centre, the surface point on +x is used.
        if (rho > 0.0) {
            for (int k = 0; k < 3; ++k) {
                const double c = m_Params[static_cast<std::size_t>(k)];
                foot[k] = static_cast<float>(point[k] - (c + (point[k] - c) * r / rho));
            }
        } else {
            foot[0] = static_cast<float>(-r), foot[1] = foot[2] = 0.0f;
        }
    }
    return static_cast<float>(rho - r);
}

int CCalcMinMaxSphere::CalcSectorAngles(CObjPtCloud* cloud, double& first, double& second)
{
    const float c[3] = {static_cast<float>(m_Params[0]), static_cast<float>(m_Params[1]),
                        static_cast<float>(m_Params[2])};
    const float r = static_cast<float>(m_Params[kR]);
    const float limit = (0.001f * r) * (0.001f * r);
    CObjPtCloud projected;
    for (const CQNLPt& p : cloud->m_Points) {
        const float v[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
        float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        if (q < 0.0f)
            q = 0.0f;
        // Points almost on the centre are left out, as scaling them onto the sphere would magnify
        // rounding errors.
        if (q < limit)
            continue;
        const float s = r / std::sqrt(q);
        CQNLPt o = p;
        o.x = c[0] + v[0] * s, o.y = c[1] + v[1] * s, o.z = c[2] + v[2] * s;
        projected.AddPoint(o);
    }
    projected.CalcBoundingBox();

    CCalcMinMaxPlane plane;
    CQNLMinMaxOutput output;
    float position[3] = {0, 0, 0}, position2[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, direction2[3] = {0, 0, 0};
    float radius = 0.0f, halfAngle = 0.0f, extra = 0.0f;
    const int modes[5] = {0, 0, 0, 0, 0};
    if (plane.RunFit(&projected, position, position2, normal, direction2, &radius, &halfAngle, &extra, modes, {},
                     output, kChebyshev) != 0)
        return -1;

    const float g = static_cast<float>(output.m_dRange / 2.0);
    float lowFace[3], highFace[3], foot[3];
    for (int k = 0; k < 3; ++k)
        lowFace[k] = position[k] - g * normal[k], highFace[k] = position[k] + g * normal[k];
    const float h = m_pMath->ProjectPointOnPlane(c, lowFace, normal, foot);
    const float l = m_pMath->ProjectPointOnPlane(c, highFace, normal, foot);
    const float m = std::fmin(std::fabs(l), std::fabs(h));
    // Opposite signs mean the centre lies inside the slab and the cap exceeds a hemisphere. With r
    // = 10 and the nearer face 5 away, x is 5 and the angle 120 degrees; with the centre outside
    // the slab, x is -5 and the angle 60 degrees.
    const float x = l * h < 0.0f ? m : -m;
    const float angle = 3.1415927f - std::acos(x / r);
    first = angle;
    m_pMonitor->LogFormat("sector angle = %f\xC2\xB0 (rad: = %f)\n", angle * 180.0 / kPiF, static_cast<double>(angle));

    // The frame is put on the cap's axis for this measurement only and then reset, since the
    // sphere's own parameters do not refer to it.
    SetFrameFromDirection(c, normal);
    CalcSectorAngle(&projected, 0.0f, 0.0f, second);
    m_FitFrame = CQNLQTrafo();
    return 0;
}

int CCalcMinMaxSphere::CheckSectorAngle(double angle)
{
    // The angle is in radians: a cap of 120 degrees (2.09) passes and one of 60 degrees (1.05) is
    // refused.
    return angle < 100.0 * kPiF / 180.0 ? evDegeneratePtPos : 0;
}

void CCalcMinMaxSphere::StoreResult(CObjPtCloud*, int, float* position, float*, float*, float*, float* radius,
                                    float*, float*)
{
    if (m_ParamFlags[0] != kFixed) {
        const float c[3] = {static_cast<float>(m_Params[0]), static_cast<float>(m_Params[1]),
                            static_cast<float>(m_Params[2])};
        ToWorldUnits(c, position);
        SetElement3(0, position);
    }
    // Undoes the scaling done in CalcInitialValues; a fixed radius leaves both the element value
    // and the caller's radius unchanged.
    if (m_ParamFlags[kR] != kFixed) {
        m_ElementValues[kR] = m_Params[kR] / m_fScale;
        *radius = static_cast<float>(m_ElementValues[kR]);
    }
    const std::vector<double>& e = m_ElementValues;
    m_pMonitor->LogFormat("C = %f  %f  %f, R = %f\n", e[0], e[1], e[2], e[3]);
}

int CCalcMinMaxSphere::CreateResultObject(CQNLObject* source, int type)
{
    static const char* const kGroups[] = {"Chebyshev sphere", "Circumscribing sphere", "Inscribing sphere"};
    auto* sphere = new CObjSphere(-1);
    // kGroups is indexed by type, so its order has to follow the type values 0 to 2.
    if (AddResultObject(source, sphere, type >= 0 && type <= 2 ? kGroups[type] : nullptr) != 0)
        return -1;
    const std::vector<double>& e = m_ElementValues;
    sphere->SetCenterPoint(static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2]));
    sphere->SetRadius(static_cast<float>(e[3]));
    sphere->CalcBoundingBox();
    return 0;
}
