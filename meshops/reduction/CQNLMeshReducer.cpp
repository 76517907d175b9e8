// Quadric edge-collapse reduction: initialisation, the collapse loop and the whole reduction.
#include "meshops/reduction/CQNLMeshReducer.h"

#include <omp.h>

#include <cstdio>
#include <stdexcept>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// Progress and ESC are looked at every this many half-edges or triangles.
constexpr int kProgressStep = 1999;
// Half-edges costed per parallel block between two progress checks of the initial pass.
constexpr int kCostBlock = 64 * kProgressStep;

} // namespace

CQNLMeshReducer::CQNLMeshReducer() : m_nThreads(std::max(1, omp_get_num_procs())) {}

CQNLMeshReducer::~CQNLMeshReducer() = default;

void CQNLMeshReducer::Init(CObjTriMesh* mesh, int reduceBorder, int sizeWeighted)
{
    QnlProgress().SetStatusText("Initialization...", 0);
    m_vQuadrics.assign(static_cast<size_t>(mesh->GetNumPoints()), CQuadric{});
    // The half-edges the old entries point to are rebuilt (heap position -2) right after.
    m_Queue.Clear();
    if (m_HalfEdges.BuildFromMesh(mesh) != CQNLHalfEdgeStructure::kBuildOk) {
        // Scans often hold a few triangles turned against their neighbours or fans meeting at a
        // single vertex: the orientation is made consistent and such vertices are split, then
        // the structure is built once more.
        m_pMonitor->Log("Mesh is not a consistently oriented manifold: aligning normals, clearing single vertex connections\n");
        CQNLMeshFunc func;
        func.AlignNormals(mesh, mesh);
        func.ClearSingleVertexConnections(mesh, mesh, 0);
        func.RemoveMultiEdges(mesh, mesh);
        m_vQuadrics.assign(static_cast<size_t>(mesh->GetNumPoints()), CQuadric{});
        if (m_HalfEdges.BuildFromMesh(mesh) != CQNLHalfEdgeStructure::kBuildOk)
            throw std::runtime_error("mesh is not a consistently oriented two-manifold");
    }
    mesh->GetCenter(m_vShift);

    // Face quadrics on all threads, summed per vertex in triangle order. Corner k of triangle t
    // is the target of half-edge 3t + (k + 2) mod 3.
    int timer = m_pMonitor->StartTimer();
    const int triangles = mesh->GetNumTriangles();
    std::vector<CQuadric> faces(static_cast<size_t>(triangles));
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(triangles))
    for (int t = 0; t < triangles; ++t)
        CalcFaceQuadric(mesh, t, &mesh->m_Points[mesh->m_Triangles[t].v[0]].x, sizeWeighted, faces[t]);
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            m_vQuadrics[VertexIndex(m_HalfEdges.m_HalfEdges[3 * t + (k + 2) % 3].m_pTarget)] += faces[t];
    std::vector<CQuadric>().swap(faces);
    m_pMonitor->LogElapsed(timer, "Calculating quadrics");

    timer = m_pMonitor->StartTimer();
    QnlProgress().SetStatusText("Calculating initial costs...", 0);
    const int H = 3 * triangles;
    m_Queue.Reserve(static_cast<size_t>(H / 2 + 2));
    // Admission and cost of every half-edge in blocks on all threads (a cost below 0 marks a
    // half-edge not admitted); the pushes follow in half-edge order. The optimal positions
    // solve through the LAPACK library, whose calls take a process-wide lock for their work
    // buffers: on several threads they queue on it and the block takes longer than on one, so
    // that placement costs its edges on the calling thread.
    const bool solves = m_nPlacement == 1;
    std::vector<double> costs(static_cast<size_t>(std::min(H, kCostBlock)));
    bool first = true;
    for (int begin = 0; begin < H; begin += kCostBlock) {
        const int end = std::min(H, begin + kCostBlock);
#pragma omp parallel for schedule(static) num_threads(solves ? 1 : CObjTriMesh::ThreadCount(end - begin))
        for (int i = begin; i < end; ++i) {
            CHalfEdge* h = &m_HalfEdges.m_HalfEdges[i];
            double& cost = costs[i - begin];
            cost = -1.0;
            int s, e;
            m_HalfEdges.GetHalfEdgeVertexIndices(h, s, e);
            if (s > e)
                continue;
            const int K = m_HalfEdges.CountBorderEnds(h);
            if (K == 2 && !(reduceBorder && IsCollapsibleBorderEdge(h)))
                continue;
            float position[3];
            CollapsePosition(h, position);
            cost = CalcCollapseCost(position, s, e, false);
        }
        for (int i = begin; i < end; ++i) {
            if ((i + 1) % kProgressStep == 0 &&
                QnlProgress().SetProgress(static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(H) * 1000.0f)))
                throw CCancelException();
            const double cost = costs[i - begin];
            if (cost < 0.0)
                continue;
            CHalfEdge* h = &m_HalfEdges.m_HalfEdges[i];
            if (first) {
                // The first costed edge is logged in full, for checking the quadrics by hand.
                int s, e;
                m_HalfEdges.GetHalfEdgeVertexIndices(h, s, e);
                float position[3];
                CollapsePosition(h, position);
                CalcCollapseCost(position, s, e, true);
                first = false;
            }
            m_Queue.Push(h, cost);
        }
    }
    m_pMonitor->LogElapsed(timer, "Calculating costs");
}

void CQNLMeshReducer::Iterate(int target, int reduceBorder)
{
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Reducing...", 0);
    const int N0 = m_HalfEdges.m_nTriangles;
    if (target >= N0)
        return;
    m_Removals.assign(static_cast<size_t>(m_nThreads), {});
    m_Recosts.assign(static_cast<size_t>(m_nThreads), {});
    std::vector<CHalfEdge*> ring, predict;
    std::vector<float> normals;
    for (;;) {
        const int N = m_HalfEdges.m_nTriangles;
        if (N % kProgressStep == 0) {
            const float share = static_cast<float>(N0 - N) / static_cast<float>(N0 - target);
            if (QnlProgress().SetProgress(static_cast<int>(share * 1000.0f)))
                throw CCancelException();
            char text[64];
            std::snprintf(text, sizeof text, "Reducing: %d/%d triangles", N, target);
            QnlProgress().SetStatusText(text, 0);
        }
        if (m_Queue.IsEmpty()) {
            m_pMonitor->Log("no more edges to collapse...");
            break;
        }
        CHalfEdge* h = m_Queue.Top();
        m_Queue.Remove(h);

        ring.clear();
        if (m_HalfEdges.GetCollapseRingVertices(h, ring) < 0)
            continue;
        const int K = m_HalfEdges.CountBorderEnds(h);
        if (m_HalfEdges.CanCollapse(h, K == 2) == -1)
            continue;
        // A border-to-border edge that has a twin is not a border edge: it cannot collapse.
        if (K == 2 && h->m_pTwin)
            continue;
        CHalfEdgeVertex *s, *e;
        GetHalfEdgeEnds(m_HalfEdges, h, s, e);
        CHalfEdgeVertex* kept = K == 1 && e->m_nState == 4 ? e : s;
        CHalfEdgeVertex* removed = kept == s ? e : s;
        float position[3];
        CollapsePosition(h, position);
        predict = ring;
        normals.clear();
        if (m_HalfEdges.PredictRingNormals(kept, removed, position, predict, normals) == -1)
            continue;

        const int k = VertexIndex(kept), r = VertexIndex(removed);
        const CQuadric keptQuadric = m_vQuadrics[k];
        float keptPosition[3] = {kept->x, kept->y, kept->z};
        m_vQuadrics[k] += m_vQuadrics[r];
        m_HalfEdges.SetVertexPosition(k, position);
        const int collapsed = K == 2 ? m_HalfEdges.CollapseBorderHalfEdge(h, ring, normals)
                                     : m_HalfEdges.CollapseHalfEdge(h, ring, normals);
        if (collapsed != 0) {
            // The structure refused and changed nothing: neither may the quadric or position.
            m_vQuadrics[k] = keptQuadric;
            m_HalfEdges.SetVertexPosition(k, keptPosition);
            continue;
        }

        // Neighbour update, gathered per thread and applied in thread order.
        const int thread = omp_get_thread_num() % m_nThreads;
        for (auto& list : m_Removals)
            list.clear();
        for (auto& list : m_Recosts)
            list.clear();
        for (CHalfEdge* o : ring) {
            if (!o->m_pTarget || (!reduceBorder && m_HalfEdges.CountBorderEnds(o) == 2)) {
                m_Removals[thread].push_back(o);
                continue;
            }
            if (o->m_nQueueSlot < 0)
                continue;
            int a, b;
            m_HalfEdges.GetHalfEdgeVertexIndices(o, a, b);
            float p[3];
            CollapsePosition(o, p);
            m_Recosts[thread].emplace_back(o, CalcCollapseCost(p, a, b, false));
        }
        for (const auto& list : m_Removals)
            for (CHalfEdge* o : list)
                m_Queue.Remove(o);
        for (const auto& list : m_Recosts)
            for (const auto& [o, cost] : list) {
                m_Queue.Remove(o);
                m_Queue.Push(o, cost);
            }
        if (m_HalfEdges.m_nTriangles <= target)
            break;
    }
    QnlProgress().SetProgress(0);
}

int CQNLMeshReducer::ReduceMesh(CObjTriMesh* source, CObjTriMesh* destination, int target, int reduceBorder,
                                int sizeWeighted)
{
    const int total = m_pMonitor->StartTimer();
    try {
        CQNLMeshFunc().RemoveMultiEdges(source, destination);
        m_pMonitor->LogFormat("\n\nMesh has %d triangles and %d points and should be reduced to %d triangles\n\n",
                              source->GetNumTriangles(), source->GetNumPoints(), target);
        int timer = m_pMonitor->StartTimer();
        Init(destination, reduceBorder, sizeWeighted);
        m_pMonitor->LogElapsed(timer, "Init");
        timer = m_pMonitor->StartTimer();
        Iterate(target, reduceBorder);
        m_pMonitor->LogElapsed(timer, "Iterate");
        destination->Clear();
        m_HalfEdges.WriteToMesh(destination);
        destination->UpdateEdges();
        destination->CalcNormals();
        destination->CalcBoundingBox();
    } catch (const std::exception& e) {
        m_pMonitor->LogFormat("Reduction failed: %s\n", e.what());
        m_pMonitor->LogElapsed(total, "Total reducing time");
        m_pMonitor->Log("Aborted!\n\n");
        return -1;
    } catch (...) {
        m_pMonitor->LogElapsed(total, "Total reducing time");
        m_pMonitor->Log("Aborted!\n\n");
        return -1;
    }
    m_pMonitor->LogElapsed(total, "Total reducing time");
    m_pMonitor->Log("\nreducing finished!");
    return 0;
}
