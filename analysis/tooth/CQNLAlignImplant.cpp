/*
 * Derives a coordinate frame for an implant from one of its open borders and the transform that
 * carries it to a fixed reference frame. FindConnectionBorder picks the border loop by its radius,
 * CalcImplantFrame turns that loop into centre, axis and direction, and ReferenceTransform takes
 * these three. The first two both rest on FitSmallestCircle, which reports failure through a
 * radius of -1.
 */
#include "analysis/tooth/CQNLAlignImplant.h"

#include <algorithm>
#include <cmath>

#include "fitting/CCalcFitCircle.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kRadiusTolerance = 0.05f;
constexpr float kMinAngle = 1.553343f;  // 89 degrees
constexpr float kMaxAngle = 1.5882497f; // 91 degrees

} // namespace

void CQNLAlignImplant::FitSmallestCircle(CObjPtCloud* polyline, float* centre, float* normal, float& radius)
{
    const int n = polyline->GetNumPoints();
    // Points a third of the loop apart spread each triple around the circle. With 10 points m is 3
    // and the triples are 0-3-6, 1-4-7 and 2-5-8; point 9 is left out. Fewer than 3 points give no
    // triple, and then centre and normal stay unwritten.
    const int m = n / 3;
    bool found = false;
    CCalcFitCircle fit;
    for (int k = 0; k < m; ++k) {
        CObjPtCloud three;
        for (int i : {k, k + m, k + 2 * m})
            three.AddPoint(polyline->m_Points[static_cast<size_t>(i)]);
        float c[3], nrm[3], r = 0.0f;
        if (fit.Fit(&three, c, r, nrm) != 0)
            continue;
        if (!found || r < radius) {
            std::copy(c, c + 3, centre);
            std::copy(nrm, nrm + 3, normal);
            radius = r;
            found = true;
        }
    }
    if (!found)
        radius = -1.0f;
}

int CQNLAlignImplant::FindConnectionBorder(CObjTriMesh* mesh, CObjPtCloud* border, float radius)
{
    mesh->BuildEdges();
    std::vector<CObjPtCloud*> loops;
    CQNLMeshFunc func;
    func.GetBorders(mesh, loops);
    int result = -1;
    for (CObjPtCloud* loop : loops) {
        float c[3], n[3], r = -1.0f;
        FitSmallestCircle(loop, c, n, r);
        if (r > radius - kRadiusTolerance && r < radius + kRadiusTolerance) {
            *border = *loop;
            // The loop is copied out before the break, because all loops are deleted below whether
            // or not one matched.
            result = 0;
            break;
        }
    }
    for (CObjPtCloud* loop : loops)
        delete loop;
    return result;
}

int CQNLAlignImplant::CalcImplantFrame(CObjPtCloud* border, float* centre, float* axis, float* direction)
{
    float radius = -1.0f;
    FitSmallestCircle(border, centre, axis, radius);
    const int n = border->GetNumPoints();
    if (radius < 0.0f || n == 0)
        return -1;
    // The sum is not divided by the count, as only the sign of its product with the axis is used.
    float mean[3] = {0, 0, 0};
    for (const CQNLPt& p : border->m_Points)
        mean[0] += p.nx, mean[1] += p.ny, mean[2] += p.nz;
    if (axis[0] * mean[0] + axis[1] * mean[1] + axis[2] * mean[2] > 0.0f)
        for (int k = 0; k < 3; ++k)
            axis[k] = -axis[k];
    std::vector<char> inside(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = border->m_Points[static_cast<size_t>(i)];
        inside[static_cast<size_t>(i)] =
            std::sqrt((p.x - centre[0]) * (p.x - centre[0]) + (p.y - centre[1]) * (p.y - centre[1]) +
                      (p.z - centre[2]) * (p.z - centre[2])) < radius + 0.01f;
    }
    // e1 is the last point on the circle before the border leaves it, e2 the first one after it
    // returns. The indices wrap, so the stretch may span the start of the loop: on-circle flags 0
    // 1 1 1 0 give e1 = 3 and e2 = 1. A border that stays on its circle has neither.
    int e1 = -1, e2 = -1;
    for (int i = 0; i < n && e1 < 0; ++i)
        if (inside[static_cast<size_t>(i)] && !inside[static_cast<size_t>((i + 1) % n)])
            e1 = i;
    for (int j = 0; j < n && e2 < 0; ++j)
        if (!inside[static_cast<size_t>(j)] && inside[static_cast<size_t>((j + 1) % n)])
            e2 = (j + 1) % n;
    if (e1 < 0 || e2 < 0)
        return -1;
    const CQNLPt& A = border->m_Points[static_cast<size_t>(e1)];
    const CQNLPt& B = border->m_Points[static_cast<size_t>(e2)];
    float d[3] = {0.5f * (A.x + B.x) - centre[0], 0.5f * (A.y + B.y) - centre[1], 0.5f * (A.z + B.z) - centre[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0.0f))
        return -1;
    for (int k = 0; k < 3; ++k)
        direction[k] = d[k] / length;
    const float angle = m_pMath->AngleBetween(axis, direction);
    return angle >= kMinAngle && angle <= kMaxAngle ? 0 : -1;
}

void CQNLAlignImplant::ReferenceTransform(const float* centre, const float* axis, const float* direction, float* R,
                                          float* t) const
{
    // The target axis and side are perpendicular, so a rigid transform can match both pairs only
    // if axis and direction are nearly so too, which CalcImplantFrame checks.
    const float point[3] = {0.0f, 0.001f, 0.0f}, up[3] = {0, 1, 0}, side[3] = {-1, 0, 0};
    m_pMath->TransformFromAxisPairs(centre, point, axis, up, direction, side, R, t);
}
