/*
 * Fits the five coefficients of a height patch in two ways and samples a stored patch for display.
 * Both fits turn the points into local coordinates, sum them in a CHeightSystem and solve it;
 * FitPtrs finds the origin and axis itself, while FitPtrVector takes them from the caller. The
 * display methods read the caller's floats through four pointers that the default constructor
 * leaves null, so they need the other constructor.
 */
#include "fitting/CCalcFitQuadric.h"

#include <algorithm>
#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/CFitMath.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudHashGrid.h"
#include "objects/primitives/PrimitiveSupport.h"

namespace {

constexpr int kMinPoints = 6;
// The neighbourhood that gives the axis, in average point distances.
constexpr double kNeighbourhood = 3.5;

// Local coordinates R (p - o) of p.
void Local(const float* R, const float* o, float x, float y, float z, float* out)
{
    const float d[3] = {x - o[0], y - o[1], z - o[2]};
    for (int r = 0; r < 3; ++r)
        out[r] = R[3 * r] * d[0] + R[3 * r + 1] * d[1] + R[3 * r + 2] * d[2];
}

} // namespace

CCalcFitQuadric::CCalcFitQuadric() = default;

CCalcFitQuadric::CCalcFitQuadric(float* origin, float* axis, float* extents, float* coefficients)
    : m_pOrigin(origin), m_pAxis(axis), m_pExtents(extents), m_pCoefficients(coefficients)
{
}

float CCalcFitQuadric::EvaluateHeight(float u, float v) const
{
    const float* c = m_pCoefficients;
    return c[0] * u * u + c[1] * u * v + c[2] * v * v + c[3] * u + c[4] * v;
}

void CCalcFitQuadric::MakeDisplayPoints(int nu, int nv, CObjPointCloud* cloud) const
{
    cloud->RemoveAll();
    float e1[3], e2[3], e3[3];
    QnlPrimitive::FrameOfDirection(m_pAxis, e1, e2);
    e3[0] = e1[1] * e2[2] - e1[2] * e2[1];
    e3[1] = e1[2] * e2[0] - e1[0] * e2[2];
    e3[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const float eu = m_pExtents[0], ev = m_pExtents[1];
    // For n = 5 and e = 4 the step is 1 and the positions run -2, -1, 0, 1, 2. The test on n
    // avoids a division by n - 1 = 0.
    auto sample = [](int i, int n, float e) { return n < 2 ? 0.0f : e / (n - 1) * i - e / 2; };
    for (int i = 0; i < nu; ++i) {
        const float u = sample(i, nu, eu);
        for (int j = 0; j < nv; ++j) {
            const float v = sample(j, nv, ev);
            const float h = EvaluateHeight(u, v);
            cloud->AddPoint(m_pOrigin[0] + u * e1[0] + v * e2[0] + h * e3[0],
                            m_pOrigin[1] + u * e1[1] + v * e2[1] + h * e3[1],
                            m_pOrigin[2] + u * e1[2] + v * e2[2] + h * e3[2]);
        }
    }
}

// Adds weight phi phi^T to A and weight w phi to b, the normal equations for the least sum of
// weight (phi . c - w)^2. The sums start at zero with the object, so each fit needs its own
// system.
void CCalcFitQuadric::CHeightSystem::Add(float u, float v, float w, float weight)
{
    const float phi[5] = {u * u, u * v, v * v, u, v};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c)
            A[r + 5 * c] += weight * phi[r] * phi[c];
        b[r] += weight * phi[r] * w;
    }
}

int CCalcFitQuadric::CHeightSystem::Solve(float* coefficients) const
{
    CMathFloatMatrix M(5, 5);
    CMathFloatVector rhs(5), x(5);
    std::copy_n(A, 25, M.GetData());
    std::copy_n(b, 5, rhs.GetData());
    if (x.SolveLinear(M, rhs) != 0)
        return -1;
    std::copy_n(x.GetData(), 5, coefficients);
    return 0;
}

int CCalcFitQuadric::FitPtrs(CObjPointCloud* cloud, float* origin, float* axis, float* extents, float* coefficients)
{
    const int n = cloud->GetNumPoints();
    // Leaves before the division by n; for an empty cloud not even the origin is written.
    if (n == 0)
        return 1;
    double mean[3] = {0, 0, 0};
    for (const CQNLPoint* p : cloud->m_Points)
        mean[0] += p->x, mean[1] += p->y, mean[2] += p->z;
    const float m[3] = {static_cast<float>(mean[0] / n), static_cast<float>(mean[1] / n), static_cast<float>(mean[2] / n)};
    // The height has no constant term, so the patch passes through its origin. The mean of a
    // curved patch generally lies off the surface, hence a cloud point is taken; of equally near
    // ones the first wins.
    const CQNLPoint* nearest = nullptr;
    float best = 0.0f;
    for (const CQNLPoint* p : cloud->m_Points) {
        const float d2 = (p->x - m[0]) * (p->x - m[0]) + (p->y - m[1]) * (p->y - m[1]) + (p->z - m[2]) * (p->z - m[2]);
        if (nearest == nullptr || d2 < best)
            nearest = p, best = d2;
    }
    origin[0] = nearest->x, origin[1] = nearest->y, origin[2] = nearest->z;
    if (n < kMinPoints)
        return 1;
    const float radius = static_cast<float>(cloud->GetAvgPointDistance() * kNeighbourhood);
    CObjPointCloud neighbours(0, false);
    cloud->GetHashGrid(radius)->GetPointsInRadiusXYZ(origin[0], origin[1], origin[2], &neighbours, radius);
    if (neighbours.GetNumPoints() < kMinPoints)
        return 1;
    float centre[3];
    // The normal goes straight into the caller's axis, so a later failure of the solve returns -1
    // with origin and axis already changed.
    if (CCalcFitPlane().FitPlanePtrArray(&neighbours, centre, axis) != 0)
        return -1;
    float R[9];
    CFitMath().RotationToDirection(axis, R);
    CHeightSystem system;
    // Only the axis comes from the neighbourhood; every point of the cloud enters the height
    // system, with equal weight.
    for (const CQNLPoint* p : cloud->m_Points) {
        float l[3];
        Local(R, origin, p->x, p->y, p->z, l);
        system.Add(l[0], l[1], l[2], 1.0f);
    }
    if (system.Solve(coefficients) != 0)
        return -1;
    float box[6];
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The box follows the world axes, not u and v, so its largest side serves both: sides 4, 2 and
    // 1 give a 4 x 4 patch.
    extents[0] = extents[1] = std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
    return 0;
}

int CCalcFitQuadric::FitPtrVector(const std::vector<CQNLPt*>* points, const float* origin, const float* axis,
                                  float* extents, float* coefficients)
{
    if (points == nullptr || static_cast<int>(points->size()) < kMinPoints)
        return -1;
    float R[9];
    CFitMath().RotationToDirection(axis, R);
    float total = 0.0f;
    for (const CQNLPt* p : *points)
        total += static_cast<float>(p->state);
    if (!(total > 0.0f))
        return -1;
    CHeightSystem system;
    float low[3] = {points->front()->x, points->front()->y, points->front()->z};
    float high[3] = {low[0], low[1], low[2]};
    for (const CQNLPt* p : *points) {
        float l[3];
        Local(R, origin, p->x, p->y, p->z, l);
        // Six records with states 1, 1, 1, 1, 2, 2 sum to 8 and get the weights 0.125 and 0.25. A
        // record with state 0 adds nothing here but still counts towards the minimum and can widen
        // the box.
        system.Add(l[0], l[1], l[2], static_cast<float>(p->state) / total);
        const float xyz[3] = {p->x, p->y, p->z};
        for (int k = 0; k < 3; ++k)
            low[k] = std::min(low[k], xyz[k]), high[k] = std::max(high[k], xyz[k]);
    }
    float solved[5];
    if (system.Solve(solved) != 0)
        return -1;
    std::copy_n(solved, 5, coefficients);
    extents[0] = extents[1] = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    return 0;
}
