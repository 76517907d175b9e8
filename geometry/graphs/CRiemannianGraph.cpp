/*
 * Turns a cloud, or its precomputed neighbourhood lists, into nodes and weighted edges. Both
 * constructors go the same way: number the nodes in an index map, reserve the edge list from a
 * sample, append nodes and edges in ascending point order, then let FinishEdges fill in the
 * weights. The weights come last because an edge may name a node that is appended after it. The
 * map links the steps: nodes must be appended in exactly the order in which it numbered them, or
 * the edges would refer to the wrong points.
 */
#include "geometry/graphs/CRiemannianGraph.h"

#include <cmath>

#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLNbCloud.h"
#include "geometry/CQNLRandom.h"
#include "geometry/grids/QnlNeighbourhoods.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kSamples = 100;

float DistanceSq(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// With states 0, -1, 2 the map is 0, -1, 1 when onlyMarked is set and 0, 1, 2 when it is not.
std::vector<int> CRiemannianGraph::MakeIndexMap(const std::vector<CQNLPt>& points, bool onlyMarked)
{
    std::vector<int> map(points.size());
    int next = 0;
    for (size_t i = 0; i < points.size(); ++i)
        map[i] = (!onlyMarked || points[i].state >= 0) ? next++ : -1;
    return map;
}

template <class Count> void CRiemannianGraph::ReserveEdges(int n, Count&& count)
{
    // An empty cloud has no index to sample, and progress is later divided by n only inside loops
    // that then never run.
    if (n <= 0)
        return;
    // Seeding with the point count makes the estimate the same on every run.
    CQNLRandom random(n - 1, n);
    float sum = 0.0f;
    for (int k = 0; k < kSamples; ++k)
        sum += static_cast<float>(count(random.NextUnused()));
    // For n = 5000 and 1200 neighbours over the 100 samples this gives 50 * 1200 = 60000, and room
    // for 120000 edges is reserved. The counts are taken before the point itself and unmarked
    // points are dropped. Only capacity depends on the estimate: a low one costs reallocations,
    // not edges.
    const float estimate = static_cast<float>(n) / static_cast<float>(kSamples) * sum;
    m_Edges.reserve(2 * static_cast<size_t>(estimate));
}

CRiemannianGraph::CRiemannianGraph(CObjPtCloud* cloud, float radius, bool onlyMarked, bool silent)
{
    std::vector<CQNLPt>& points = cloud->m_Points;
    const int n = cloud->GetNumPoints();
    const std::vector<int> map = MakeIndexMap(points, onlyMarked);
    if (m_pMonitor)
        m_pMonitor->Log("\n ****   Riemannian graph statistics\n");
    // A negative average means that no distance is known; a value already present is used as it
    // is.
    if (cloud->m_fAvgPointDistance < 0.0f)
        cloud->CalcAvgPointDistance();
    // CalcAvgPointDistance may itself replace the grid by one of another cube size, so the grid is
    // settled, and its pointer fetched, only after that call.
    cloud->UpdateGrid(3.0f * cloud->m_fAvgPointDistance);
    const CQNLCloudGrid* grid = cloud->GetGrid();

    std::vector<CQNLPt*> scratch;
    ReserveEdges(n, [&](int i) {
        scratch.clear();
        return grid->GetPointsInRadius(points[i].x, points[i].y, points[i].z, scratch, radius);
    });

    m_Nodes.reserve(static_cast<size_t>(n));
    const CQNLPt* base = points.data();
    // The first callback writes only to the list it is handed. The second appends to the shared
    // node and edge lists without a lock and relies on being called for one point at a time, in
    // ascending order.
    QnlNeighbourhoods::ForEachInOrder(
        n,
        [&](int i, std::vector<CQNLPt*>& list) {
            if (map[i] >= 0)
                grid->GetPointsInRadius(points[i].x, points[i].y, points[i].z, list, radius);
        },
        [&](int i, const std::vector<CQNLPt*>& list) {
            if (map[i] < 0)
                return;
            m_Nodes.push_back(&points[i]);
            for (const CQNLPt* q : list) {
                // The neighbours point into the cloud's own array, so the offset from its start is
                // the point index.
                const int j = static_cast<int>(q - base);
                if (j == i || map[j] < 0)
                    continue;
                m_Edges.push_back({map[i], map[j], 0.0f});
            }
        },
        [&](int i) {
            // The product is formed in 64 bits: at i = 3000000 of n = 4000000 it is 3000000000,
            // too large for an int, and the result is 750.
            if (!silent && m_pApp)
                QnlProgress().SetProgress(static_cast<int>(static_cast<int64_t>(i) * 1000 / n));
        });
    FinishEdges(silent);
}

// Neither grid nor average distance is needed here. The radius can only narrow the given lists: a
// neighbour missing from a point's list gets no edge, however close it is.
CRiemannianGraph::CRiemannianGraph(CQNLNbCloud* lists, float radius, bool onlyMarked, bool silent)
{
    std::vector<CQNLPt>& points = lists->m_pCloud->m_Points;
    const int n = lists->GetNumPoints();
    const std::vector<int> map = MakeIndexMap(points, onlyMarked);
    if (m_pMonitor)
        m_pMonitor->Log("\n ****   Riemannian graph statistics\n");
    const float r2 = radius * radius;
    // The candidates of point i: the entries of its own list strictly closer than the radius.
    auto forEachNeighbour = [&](int i, auto&& visit) {
        for (int64_t e = lists->GetBegin(i); e < lists->GetEnd(i); ++e)
            if (DistanceSq(points[i], *lists->m_Neighbours[e]) < r2)
                visit(lists->m_Neighbours[e]);
    };
    ReserveEdges(n, [&](int i) {
        int count = 0;
        forEachNeighbour(i, [&](const CQNLPt*) { ++count; });
        return count;
    });

    const CQNLPt* base = points.data();
    for (int i = 0; i < n; ++i) {
        if (!silent && m_pApp)
            QnlProgress().SetProgress(static_cast<int>(static_cast<int64_t>(i) * 1000 / n));
        if (map[i] < 0)
            continue;
        m_Nodes.push_back(&points[i]);
        forEachNeighbour(i, [&](const CQNLPt* q) {
            const int j = static_cast<int>(q - base);
            if (j != i && map[j] >= 0)
                m_Edges.push_back({map[i], map[j], 0.0f});
        });
    }
    FinishEdges(silent);
}

CRiemannianGraph::~CRiemannianGraph()
{
    FreeStorage();
}

void CRiemannianGraph::FinishEdges(bool silent)
{
    const int64_t m = static_cast<int64_t>(m_Edges.size());
#pragma omp parallel for schedule(static) if (m >= 1000)
    for (int64_t e = 0; e < m; ++e) {
        CRiemannianGraphEdge& edge = m_Edges[e];
        const CQNLPt& a = *m_Nodes[edge.first];
        const CQNLPt& b = *m_Nodes[edge.second];
        // The absolute value makes the weight independent of the normals' signs, which are not yet
        // consistent. Normals (1, 0, 0) and (0.6, 0.8, 0) give 0.4, and so does either one
        // negated. The range 0 to 1 holds for unit normals only.
        edge.weight = 1.0f - std::fabs(a.nx * b.nx + a.ny * b.ny + a.nz * b.nz);
    }
    if (!silent && m_pApp)
        QnlProgress().SetProgress(0);
}

void CRiemannianGraph::FreeStorage()
{
    // Swapping with an empty temporary gives up the capacity, which clear() would keep.
    std::vector<CQNLPt*>().swap(m_Nodes);
    std::vector<CRiemannianGraphEdge>().swap(m_Edges);
}
