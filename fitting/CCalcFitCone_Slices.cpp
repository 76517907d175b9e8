// Start of the six-parameter cone fit: ellipses in two horizontal slices of the cloud, whose
// major-axis ends pair up into two generators of the cone.
#include "fitting/CCalcFitCone.h"

#include <cmath>
#include <vector>

#include "objects/CObjPointCloud.h"

namespace {

// An ellipse needs five points.
constexpr int kMinSlicePoints = 5;

struct SliceEllipse {
    double centre[3], angle, a;
};

// The ellipse of the points whose height lies strictly within a of d.
int FitSlice(CObjPointCloud* points, double d, double a, const CRegMathCore& math, SliceEllipse& out)
{
    std::vector<float> xyz;
    for (const CQNLPoint* p : points->m_Points)
        if (p->z > d - a && p->z < d + a)
            xyz.insert(xyz.end(), {p->x, p->y, p->z});
    const int n = static_cast<int>(xyz.size() / 3);
    double normal[3], b = 0.0;
    if (n < kMinSlicePoints || math.FitEllipse3D(xyz.data(), n, normal, out.angle, out.centre, out.a, b) != 0)
        return -1;
    return 0;
}

void Unit(double* v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k)
        v[k] /= l;
}

} // namespace

int CCalcFitCone::CalcStartFromSlices(CObjPointCloud* points, float* apex, float* axisPoint, float& sigma)
{
    float box[6];
    points->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const double zmin = box[4], zmax = box[5], a = points->GetAvgPointDistance();
    CRegMathCore math;
    SliceEllipse upper, lower;
    if (FitSlice(points, 2.0 / 3.0 * zmax + 1.0 / 3.0 * zmin, a, math, upper) != 0 ||
        FitSlice(points, 2.0 / 3.0 * zmin + 1.0 / 3.0 * zmax, a, math, lower) != 0)
        return -1;
    // Major-axis ends A1, B1 (upper) and their partners below, paired by the axis angles.
    const double e1[3] = {std::cos(upper.angle), std::sin(upper.angle), 0}, e2[3] = {std::cos(lower.angle), std::sin(lower.angle), 0};
    const bool same = std::fabs(upper.angle - lower.angle) < 1.5707963705062866;
    double A1[3], B1[3], u1[3], u2[3];
    for (int k = 0; k < 3; ++k) {
        A1[k] = upper.centre[k] + upper.a * e1[k];
        B1[k] = upper.centre[k] - upper.a * e1[k];
        const double plus = lower.centre[k] + lower.a * e2[k], minus = lower.centre[k] - lower.a * e2[k];
        u1[k] = (same ? plus : minus) - A1[k];
        u2[k] = (same ? minus : plus) - B1[k];
    }
    Unit(u1);
    Unit(u2);
    double P[3];
    if (math.LineLineMidpoint(A1, u1, B1, u2, P) != 0)
        return -1;
    double spread = 0.0;
    for (int k = 0; k < 3; ++k)
        spread += (u1[k] - u2[k]) * (u1[k] - u2[k]);
    sigma = static_cast<float>(std::sqrt(spread) / 2.0);
    // The axis point lies on the wide side of the apex.
    const double side = upper.a > lower.a ? -0.5 : 0.5;
    for (int k = 0; k < 3; ++k) {
        apex[k] = static_cast<float>(P[k]);
        axisPoint[k] = static_cast<float>(P[k] + side * (u1[k] + u2[k]));
    }
    return 0;
}
