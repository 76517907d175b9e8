/*
 * Runs the six-parameter cone fit from start to clipped result and makes the rim points for
 * display. Between the steps a cone is described by two circles on its axis, whose radii change
 * linearly along it; the point where the radius reaches 0 is the apex. FitPointCloud takes such a
 * pair from the slices, lets Iterate refine it and has ClipToPoints cut the cone to the extent of
 * the points.
 */
#include "fitting/CCalcFitCone.h"

#include <cmath>

#include "core/math/CTesk_Vector.h"
#include "fitting/CylinderModel.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/PrimitiveSupport.h"

namespace {

double Distance(const float* a, const float* b)
{
    const double d[3] = {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Where the radius of the cone through two circles on its axis falls to 0; the circles are
// ordered by radius (big, small). Equal radii have no apex.
void ApexOfCircles(const float* c1, float r1, const float* c2, float r2, const float*& big, float& rBig,
                   const float*& small, float& rSmall, float* apex)
{
    // big and small point into the caller's arrays rather than to copies. The order is by signed
    // radius, so a negative radius is the small one.
    big = r1 < r2 ? c2 : c1, rBig = r1 < r2 ? r2 : r1;
    small = r1 < r2 ? c1 : c2, rSmall = r1 < r2 ? r1 : r2;
    // Linear extrapolation to radius 0: radius 2 at height 0 and radius 1 at height 1 give (2 * 1
    // - 1 * 0) / (2 - 1) = 2.
    for (int k = 0; k < 3; ++k)
        apex[k] = (rBig * small[k] - rSmall * big[k]) / (rBig - rSmall);
}

} // namespace

void CCalcFitCone::MakeDisplayPoints(int count, const float* base, const float* top, float baseRadius,
                                     float topRadius, CObjPointCloud* cloud) const
{
    const float axis[3] = {top[0] - base[0], top[1] - base[1], top[2] - base[2]};
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(axis, u, v);
    // Both rings share u, v and the angle, so each base point is followed by the top point on the
    // same generator. The first point is not repeated at the end.
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * 2.0f * QnlPrimitive::kPi / static_cast<float>(count);
        float p[3];
        QnlPrimitive::CirclePoint(base, u, v, baseRadius, t, p);
        cloud->AddPoint(p[0], p[1], p[2]);
        QnlPrimitive::CirclePoint(top, u, v, topRadius, t, p);
        cloud->AddPoint(p[0], p[1], p[2]);
    }
}

int CCalcFitCone::FitPointCloud(CObjPointCloud* points, float* baseCentre, float& baseRadius, float* topCentre,
                                float& topRadius)
{
    float apex[3], axisPoint[3], sigma = 0.0f;
    if (CalcStartFromSlices(points, apex, axisPoint, sigma) != 0)
        return -1;
    // Afterwards the apex has radius 0 and axisPoint radius sigma. A negative sigma would make the
    // apex the big circle in ClipToPoints and its slope 0 / 0.
    Iterate(points, apex, axisPoint, sigma);
    // A negative half-angle describes the same double cone as its magnitude.
    ClipToPoints(points, apex, 0.0f, axisPoint, std::fabs(sigma), baseCentre, baseRadius, topCentre, topRadius);
    return 0;
}

void CCalcFitCone::StartParametersFromCircles(const float* c1, float r1, const float* c2, float r2,
                                              CTesk_Vector& params) const
{
    const float *big, *small;
    float rBig, rSmall, apex[3];
    ApexOfCircles(c1, r1, c2, r2, big, rBig, small, rSmall, apex);
    // The farther circle is never the apex itself, so the direction and the division below stay
    // defined. With radii 1 and -3 the apex lies between the circles, the small one is farther,
    // and the half-angle comes out negative.
    const bool smallFarther = Distance(small, apex) > Distance(big, apex);
    const float* c = smallFarther ? small : big;
    const float radius = smallFarther ? rSmall : rBig;
    const float D[3] = {c[0] - apex[0], c[1] - apex[1], c[2] - apex[2]};
    float phi, theta;
    QnlCylinder::AnglesOfDirection(D, 1e-4f, phi, theta);
    float* p = params.m_pData;
    p[0] = apex[0], p[1] = apex[1], p[2] = apex[2];
    p[3] = phi;
    p[4] = theta;
    p[5] = std::atan(radius / static_cast<float>(Distance(c, apex)));
}

void CCalcFitCone::ClipToPoints(CObjPointCloud* points, const float* c1, float r1, const float* c2, float r2,
                                float* base, float& baseRadius, float* top, float& topRadius)
{
    const int n = points->GetNumPoints();
    float low = 0.0f, high = 0.0f;
    // The first point sets both ends, since the line parameters may all be negative or all
    // positive.
    for (int i = 0; i < n; ++i) {
        float p[3], t, foot[3], dist2;
        points->GetPoint(i)->GetCoords(p[0], p[1], p[2]);
        m_RegMath.ProjectPointOnLine(p, c1, c2, t, foot, dist2);
        if (i == 0 || t < low)
            low = t, base[0] = foot[0], base[1] = foot[1], base[2] = foot[2];
        if (i == 0 || t > high)
            high = t, top[0] = foot[0], top[1] = foot[1], top[2] = foot[2];
    }
    // Must come before ApexOfCircles, which divides by the difference of the radii.
    if (r1 == r2) { // no apex: a cylinder
        baseRadius = topRadius = r1;
        return;
    }
    const float *big, *small;
    float rBig, rSmall, apex[3];
    ApexOfCircles(c1, r1, c2, r2, big, rBig, small, rSmall, apex);
    // The tangent of the half-angle, taken from the big circle because the small one may be the
    // apex at distance 0. Radius 2 at distance 4 gives 0.5, so a foot at distance 3 gets radius
    // 1.5.
    const float k = rBig / static_cast<float>(Distance(big, apex));
    baseRadius = static_cast<float>(Distance(base, apex)) * k;
    topRadius = static_cast<float>(Distance(top, apex)) * k;
}
