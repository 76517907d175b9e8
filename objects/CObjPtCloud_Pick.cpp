// Picking of a point list: as points, and as a polyline; brute-force nearest point.
#include <algorithm>
#include <cmath>
#include <limits>
#include <omp.h>

#include "core/services/QnlThreads.h"
#include <vector>

#include "objects/CObjPtCloud.h"

namespace {

// Foot of P on the ray and the two measures of the pick rule: squared distance of P from the
// ray and distance of the foot from the origin (points behind the origin count too).
void RayMeasures(const CQNLPt& p, const float* O, const float* D, float& ray2, float& along)
{
    const float t = D[0] * (p.x - O[0]) + D[1] * (p.y - O[1]) + D[2] * (p.z - O[2]);
    const float F[3] = {O[0] + t * D[0], O[1] + t * D[1], O[2] + t * D[2]};
    const float a[3] = {p.x - F[0], p.y - F[1], p.z - F[2]};
    const float b[3] = {O[0] - F[0], O[1] - F[1], O[2] - F[2]};
    ray2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    along = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
}

int ThreadsFor(size_t count)
{
    return QnlThreads::For(count);
}

} // namespace

// Among the points within the tolerance of the ray, those no farther along the ray than the
// nearest one plus the tolerance radius compete; the one nearest to the ray wins (the first
// on ties). Two passes, each reduced per thread and joined in thread order, so the answer does
// not depend on the number of threads.
float CObjPtCloud::PickDistance(const float* origin, const float* dir, float tol2, int& element,
                                int& second, float* hit)
{
    const long long n = static_cast<long long>(m_Points.size());
    const int threads = ThreadsFor(m_Points.size());
    const float inf = std::numeric_limits<float>::infinity();

    // Pass 1: the smallest distance along the ray among the candidates.
    std::vector<float> nearest(threads, inf);
#pragma omp parallel num_threads(threads)
    {
        float& mine = nearest[omp_get_thread_num()];
#pragma omp for schedule(static)
        for (long long i = 0; i < n; ++i) {
            float ray2, along;
            RayMeasures(m_Points[i], origin, dir, ray2, along);
            if (ray2 <= tol2 && along < mine)
                mine = along;
        }
    }
    float m = inf;
    for (float v : nearest)
        m = std::min(m, v);
    if (m == inf)
        return -1.0f;

    // Pass 2: within m + sqrt(tol2) along the ray, the smallest distance to the ray.
    const float limit = m + std::sqrt(tol2);
    struct Best {
        float ray2;
        float along;
        long long index;
    };
    std::vector<Best> best(threads, Best{inf, 0.0f, -1});
#pragma omp parallel num_threads(threads)
    {
        Best& mine = best[omp_get_thread_num()];
#pragma omp for schedule(static)
        for (long long i = 0; i < n; ++i) {
            float ray2, along;
            RayMeasures(m_Points[i], origin, dir, ray2, along);
            if (ray2 <= tol2 && along < limit && (mine.index < 0 || ray2 < mine.ray2))
                mine = Best{ray2, along, i};
        }
    }
    Best winner{inf, 0.0f, -1};
    for (const Best& b : best)
        if (b.index >= 0 && (winner.index < 0 || b.ray2 < winner.ray2 ||
                             (b.ray2 == winner.ray2 && b.index < winner.index)))
            winner = b;
    const CQNLPt& p = m_Points[winner.index];
    element = static_cast<int>(winner.index);
    second = -1;
    hit[0] = p.x;
    hit[1] = p.y;
    hit[2] = p.z;
    return winner.along;
}

float CObjPtCloud::PickPolylineDistance(const float* origin, const float* dir, float tol2, int& segment,
                                        int& second, float* hit)
{
    segment = -1;
    const int n = GetNumPoints();
    const int segments = (n >= 2 && (m_DisplayFlags & kFlagLineClosed)) ? n : n - 1;
    const float radius = std::sqrt(tol2);
    const float B[3] = {origin[0] + dir[0], origin[1] + dir[1], origin[2] + dir[2]};
    float best = tol2;
    float bestPoint[3] = {0, 0, 0};
    for (int i = 0; i < segments; ++i) {
        const CQNLPt& a = m_Points[i];
        const CQNLPt& b = m_Points[(i + 1) % n];
        const float P[3] = {a.x, a.y, a.z};
        const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        float first[3], other[3];
        if (len2 == 0.0f || m_pMath->IntersectLineCylinder(P, d, origin, B, radius, first, other) != 2)
            continue;
        // Keep the crossings that lie on the segment.
        float on[2][3];
        int kept = 0;
        for (const float* X : {first, other}) {
            const float t = ((X[0] - P[0]) * d[0] + (X[1] - P[1]) * d[1] + (X[2] - P[2]) * d[2]) / len2;
            if (t >= 0.0f && t <= 1.0f) {
                on[kept][0] = X[0], on[kept][1] = X[1], on[kept][2] = X[2];
                ++kept;
            }
        }
        float candidate[3];
        if (kept == 2) {
            for (int k = 0; k < 3; ++k)
                candidate[k] = (on[0][k] + on[1][k]) * 0.5f;
        } else if (kept == 1) {
            const float endB[3] = {b.x, b.y, b.z};
            const bool aNearer = m_pMath->PointLineDistanceSq(P, origin, dir) <=
                                 m_pMath->PointLineDistanceSq(endB, origin, dir);
            const float* end = aNearer ? P : endB;
            candidate[0] = end[0], candidate[1] = end[1], candidate[2] = end[2];
        } else {
            continue;
        }
        const float d2 = m_pMath->PointLineDistanceSq(candidate, origin, dir);
        if (d2 < best) {
            best = d2;
            segment = i;
            bestPoint[0] = candidate[0], bestPoint[1] = candidate[1], bestPoint[2] = candidate[2];
        }
    }
    if (segment < 0)
        return -1.0f;
    second = -1;
    hit[0] = bestPoint[0], hit[1] = bestPoint[1], hit[2] = bestPoint[2];
    return std::sqrt(m_pMath->SquaredDistance(bestPoint, origin));
}

CQNLPt* CObjPtCloud::FindNearestPoint(float x, float y, float z)
{
    CQNLPt* best = nullptr;
    float bestD = 0.0f;
    for (CQNLPt& p : m_Points) {
        const float dx = p.x - x, dy = p.y - y, dz = p.z - z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (!best || d < bestD) {
            best = &p;
            bestD = d;
        }
    }
    return best;
}
