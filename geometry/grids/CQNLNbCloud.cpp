#include "geometry/grids/CQNLNbCloud.h"

#include <algorithm>
#include <cmath>

#include "fitting/CCalcFitPlane.h"
#include "geometry/graphs/CMinSpanningTree.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/graphs/CRiemannianGraph.h"
#include "geometry/grids/QnlNeighbourhoods.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kMaxReserveSamples = 100;
constexpr float kOrientationRadiusFactor = 2.8f;

} // namespace

CQNLNbCloud::CQNLNbCloud(CObjPtCloud* cloud, float radius, float gridFactor) : m_fRadius(radius), m_pCloud(cloud)
{
    if (gridFactor < 0.0f)
        gridFactor = 3.0f;
    if (cloud->m_fAvgPointDistance < 0.0f)
        cloud->CalcAvgPointDistance();
    cloud->UpdateGrid(cloud->m_fAvgPointDistance * gridFactor);
    const CQNLCloudGrid* grid = cloud->GetGrid();
    const std::vector<CQNLPt>& points = cloud->m_Points;
    const int n = cloud->GetNumPoints();
    m_Offsets.assign(static_cast<size_t>(n) + 1, 0);

    // Capacity from the neighbourhoods of the first few points (1.2 x their average size).
    const int s = std::min(n / 10, kMaxReserveSamples);
    std::vector<CQNLPt*> scratch;
    for (int i = 0; i < s; ++i)
        grid->GetPointsInRadius(points[i].x, points[i].y, points[i].z, scratch, radius);
    if (s > 0)
        m_Neighbours.reserve(static_cast<size_t>(static_cast<double>(n) * 1.2 / s * scratch.size()));

    QnlNeighbourhoods::ForEachInOrder(
        n,
        [&](int i, std::vector<CQNLPt*>& list) {
            grid->GetPointsInRadius(points[i].x, points[i].y, points[i].z, list, radius);
        },
        [&](int i, const std::vector<CQNLPt*>& list) {
            m_Offsets[i] = static_cast<int64_t>(m_Neighbours.size());
            m_Neighbours.insert(m_Neighbours.end(), list.begin(), list.end());
        },
        [](int) {});
    m_Offsets[n] = static_cast<int64_t>(m_Neighbours.size());
}

void CQNLNbCloud::EstimateNormals(float factor)
{
    CObjPtCloud* cloud = m_pCloud;
    const int n = GetNumPoints();
    if (n == 0)
        return;
    const float a = cloud->GetAvgPointDistance();
    const int64_t minimum = static_cast<int64_t>(static_cast<float>(m_Neighbours.size()) / n * factor);
    std::vector<CQNLPt>& points = cloud->m_Points;

#pragma omp parallel if (n >= 1000)
    {
        CCalcFitPlane fitter;
        std::vector<CQNLPt*> neighbourhood;
        float centre[3], normal[3];
#pragma omp for schedule(dynamic, 256)
        for (int i = 0; i < n; ++i) {
            CQNLPt& p = points[i];
            if (GetEnd(i) - GetBegin(i) < minimum) {
                p.state = -1;
                continue;
            }
            neighbourhood.assign(m_Neighbours.begin() + GetBegin(i), m_Neighbours.begin() + GetEnd(i));
            // A neighbourhood without a plane keeps the point's old normal.
            if (fitter.FitPlanePtrs(neighbourhood, centre, normal) == 0) {
                p.nx = normal[0];
                p.ny = normal[1];
                p.nz = normal[2];
            }
            p.state = 0;
        }
    }

    CRiemannianGraph graph(this, kOrientationRadiusFactor * a, true, true);
    CMinSpanningTree tree;
    tree.Build(graph, true);
    graph.FreeStorage();
    tree.OrientNormals();
    tree.FreeStorage();
    CQNLPtCloudFunc func;
    func.CheckCloudOrientation(cloud);
}

void CQNLNbCloud::SignedNormalVariation(std::vector<float>& out)
{
    const int n = GetNumPoints();
    out.assign(static_cast<size_t>(n), 0.0f);
    std::vector<CQNLPt>& points = m_pCloud->m_Points;
    const CQNLPt* base = points.data();
    const float limit2 = 0.01f * m_fRadius * m_fRadius;

    // The points are taken in order, and a point without a usable neighbour gets state -2,
    // which hides it from the points after it. Which points those are follows from the states
    // on entry alone (a point of state >= 0 turns -2 only when no neighbour of state >= 0 lies
    // in its band, so no later point of state >= 0 lies in its band either), so the first
    // pass finds them in parallel and the second pass sees exactly what the ordered walk sees.
    std::vector<int> entry(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        entry[i] = points[i].state;
    std::vector<char> turned(static_cast<size_t>(n), 0);
    // Calls take(C, d2) for every neighbour of point i that counts; visible(j) says whether a
    // neighbour's state counts as 0 or more.
    auto forEachCounted = [&](int i, auto&& visible, auto&& take) {
        const CQNLPt& p = points[i];
        for (int64_t e = GetBegin(i); e < GetEnd(i); ++e) {
            const CQNLPt* C = m_Neighbours[e];
            const int j = static_cast<int>(C - base);
            if (j == i || !visible(j))
                continue;
            float d2 = (p.x - C->x) * (p.x - C->x) + (p.y - C->y) * (p.y - C->y) + (p.z - C->z) * (p.z - C->z);
            if (d2 < 0.0f)
                d2 = 0.0f;
            if (d2 >= limit2)
                take(C, d2);
        }
    };

#pragma omp parallel for schedule(dynamic, 256) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        if (entry[i] < 0)
            continue;
        bool any = false;
        forEachCounted(i, [&](int j) { return entry[j] >= 0; }, [&](const CQNLPt*, float) { any = true; });
        turned[i] = any ? 0 : 1;
    }

#pragma omp parallel for schedule(dynamic, 256) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        if (entry[i] == -1)
            continue;
        CQNLPt& p = points[i];
        float S = 0.0f, T = 0.0f, bestRatio = 0.0f;
        int j = 0;
        const CQNLPt* marked = nullptr;
        forEachCounted(
            i, [&](int k) { return entry[k] >= 0 && !(turned[k] && k < i); },
            [&](const CQNLPt* C, float d2) {
                const float ex = p.nx - C->nx, ey = p.ny - C->ny, ez = p.nz - C->nz;
                float s2 = ex * ex + ey * ey + ez * ez;
                if (s2 < 0.0f)
                    s2 = 0.0f;
                S += s2;
                T += d2;
                ++j;
                const float ratio = T > 0.0f ? S / T : 0.0f;
                if (!marked || ratio > bestRatio) {
                    marked = C;
                    bestRatio = std::max(bestRatio, ratio);
                }
            });
        if (j == 0) {
            p.state = -2;
            continue;
        }
        const float position[3] = {marked->x, marked->y, marked->z};
        const float origin[3] = {p.x, p.y, p.z};
        const float direction[3] = {p.nx, p.ny, p.nz};
        float t = 0.0f, foot[3];
        m_pMath->ProjectPointOnLine(position, origin, direction, &t, foot);
        const float value = std::sqrt(T > 0.0f ? S / T : 0.0f) / static_cast<float>(j);
        out[i] = t > 0.0f ? value : -value;
    }
}
