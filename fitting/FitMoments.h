#pragma once
// Shared core of the least-squares line and plane: the second-moment sums of the points about
// a centre and the singular vector of the smallest singular value of a symmetric 3 x 3 matrix.
// Single precision, one pass over the points, no allocation.

#include <vector>

#include "core/model/CQNLPt.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"

namespace QnlFit {

// The moment sums of the points p about c: S = sum (p - c)(p - c)^T, column by column (the
// matrix is symmetric). With inertia set it becomes trace(S) I - S, whose smallest singular
// vector is the direction of largest spread (the line direction).
template <class Coords>
void MomentMatrix(int count, Coords coords, const float* c, bool inertia, float* a)
{
    float sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < count; ++i) {
        float p[3];
        coords(i, p);
        const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
        sxx += dx * dx;
        syy += dy * dy;
        szz += dz * dz;
        sxy += dx * dy;
        sxz += dx * dz;
        syz += dy * dz;
    }
    if (inertia) {
        const float m[9] = {syy + szz, -sxy, -sxz, -sxy, sxx + szz, -syz, -sxz, -syz, sxx + syy};
        for (int k = 0; k < 9; ++k)
            a[k] = m[k];
    } else {
        const float m[9] = {sxx, sxy, sxz, sxy, syy, syz, sxz, syz, szz};
        for (int k = 0; k < 9; ++k)
            a[k] = m[k];
    }
}

// SGESVD's decomposition (JOBU 'A', JOBVT 'N'; computed by QnlSvd3 with the same bits) of the
// 3 x 3 matrix a (destroyed): all left singular vectors into u, column by column, in the order
// of decreasing singular values, so the third column belongs to the smallest. Returns LAPACK's INFO (0 on success).
int SingularVectors(float* a, float* u);

// The direction of a line (inertia) or the normal of a plane through the points about c: the
// third left singular vector of the moment matrix. Returns 0, or -1 with dir unwritten when
// the decomposition fails. With all, the whole 3 x 3 U goes to dir (9 floats).
template <class Coords>
int FitDirection(int count, Coords coords, const float* c, bool inertia, float* dir, bool all = false)
{
    float a[9], u[9];
    MomentMatrix(count, coords, c, inertia, a);
    if (SingularVectors(a, u) != 0)
        return -1;
    for (int k = 0; k < (all ? 9 : 3); ++k)
        dir[k] = u[all ? k : 6 + k];
    return 0;
}

// The mean of count points, summed relative to the centre of their bounding box so that the
// sums stay small far from the origin; (0, 0, 0) for no points.
template <class Coords>
void BoxCentredMean(int count, Coords coords, float* centre)
{
    centre[0] = centre[1] = centre[2] = 0.0f;
    if (count <= 0)
        return;
    float lo[3], hi[3];
    coords(0, lo);
    coords(0, hi);
    for (int i = 1; i < count; ++i) {
        float p[3];
        coords(i, p);
        for (int k = 0; k < 3; ++k) {
            if (p[k] < lo[k])
                lo[k] = p[k];
            if (p[k] > hi[k])
                hi[k] = p[k];
        }
    }
    const float b[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    float sum[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        float p[3];
        coords(i, p);
        for (int k = 0; k < 3; ++k)
            sum[k] += p[k] - b[k];
    }
    for (int k = 0; k < 3; ++k)
        centre[k] = sum[k] / static_cast<float>(count) + b[k];
}

// The plain mean of the referenced points of a point-reference cloud: coordinates summed and
// divided by the count (the cloud must hold at least one point).
void ReferenceMean(const CObjPointCloud* cloud, float* centre);

// Coordinate readers for the input forms of the fits.
inline auto ListCoords(const CObjPtCloud* cloud)
{
    return [cloud](int i, float* p) {
        const CQNLPt& q = cloud->m_Points[static_cast<std::size_t>(i)];
        p[0] = q.x, p[1] = q.y, p[2] = q.z;
    };
}
inline auto PtrCoords(const std::vector<CQNLPt*>& points)
{
    return [&points](int i, float* p) {
        const CQNLPt* q = points[static_cast<std::size_t>(i)];
        p[0] = q->x, p[1] = q->y, p[2] = q->z;
    };
}
inline auto RefCoords(const CObjPointCloud* cloud)
{
    return [cloud](int i, float* p) { cloud->m_Points[static_cast<std::size_t>(i)]->GetCoords(p[0], p[1], p[2]); };
}
inline auto ArrayCoords(const float* xyz)
{
    return [xyz](int i, float* p) {
        const float* q = xyz + 3 * static_cast<std::size_t>(i);
        p[0] = q[0], p[1] = q[1], p[2] = q[2];
    };
}

} // namespace QnlFit
