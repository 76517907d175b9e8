// Pyramid filter: smooths small groups of vertices that stand out of the plane of their
// neighbours (scan spikes) and keeps large groups (edges, cusps).
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

// Marks the vertices that lie at least height off their neighbours' mean, joins adjacent marked
// ones into groups, and smooths the groups of at most maxGroup vertices. The state field of src's
// points carries the marks: 0 for an ordinary vertex, -1 for a marked one without a group, then
// the group's number. The caller's states in src are overwritten.
int CQNLSmoother::PyramidFilter(CObjTriMesh* src, float height, int maxGroup, CObjTriMesh* dst)
{
    const float L = src->GetAverageEdgeLength();
    m_pMonitor->LogFormat("Pyramid filter: dist = %.3f, dist fac = %.1f, #max connected = %d\n", height,
                          L > 0.0f ? height / L : 0.0f, maxGroup);
    int timer = m_pMonitor->StartTimer();
    src->UpdateEdges();
    CQNLMeshEdges* edges = src->GetEdges();
    for (CQNLPt& p : src->m_Points)
        p.state = 0;

    std::vector<CQNLPt*> features, ring;
    const int n = src->GetNumPoints();
    for (int v = 0; v < n; ++v) {
        ring.clear();
        edges->GetVertexNeighboursKeepState(v, ring);
        if (ring.empty())
            continue;
        double sum[3] = {0, 0, 0};
        for (const CQNLPt* q : ring) {
            sum[0] += q->x;
            sum[1] += q->y;
            sum[2] += q->z;
        }
        const double count = static_cast<double>(ring.size());
        const float mean[3] = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                               static_cast<float>(sum[2] / count)};
        CQNLPt& p = src->m_Points[static_cast<size_t>(v)];
        // The offset counts along the vertex's own normal and without sign, so pits are found as
        // well as peaks.
        if (m_MathCore.AbsPlaneDistance(&p.x, mean, &p.nx) >= height) {
            p.state = -1;
            features.push_back(&p);
        }
    }
    m_pMonitor->LogFormat("#feature points = %d\n", static_cast<int>(features.size()));

    std::vector<int> groupSize;
    std::vector<CQNLPt*> stack;
    for (CQNLPt* f : features) {
        if (f->state != -1)
            continue;
        const int g = static_cast<int>(groupSize.size());
        // The seed gets its number before growing, because GrowFeatureGroup takes in only vertices
        // still at -1 and would otherwise count it twice.
        f->state = g;
        stack.assign(1, f);
        groupSize.push_back(GrowFeatureGroup(src, g, stack));
    }
    m_pMonitor->LogElapsed(timer, "Analyzing");
    timer = m_pMonitor->StartTimer();

    std::vector<CQNLPt*> selected;
    for (CQNLPt* f : features)
        if (groupSize[static_cast<size_t>(f->state)] <= maxGroup)
            selected.push_back(f);
    // With maxGroup 5, a group of 3 is smoothed and one of 40 stays. An empty list moves nothing,
    // whereas a null one would free all vertices off the border.
    SmoothMeshOnSurface(src, dst, 10, &selected);
    m_pMonitor->LogElapsed(timer, "Smoothing");
    return 0;
}

int CQNLSmoother::GrowFeatureGroup(CObjTriMesh* mesh, int g, std::vector<CQNLPt*>& stack)
{
    CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLPt* base = mesh->m_Points.data();
    std::vector<CQNLPt*> ring;
    int count = 0;
    while (!stack.empty()) {
        const CQNLPt* p = stack.back();
        stack.pop_back();
        ring.clear();
        edges->GetVertexNeighboursKeepState(static_cast<int>(p - base), ring);
        for (CQNLPt* q : ring)
            if (q->state == -1) {
                // Numbering a vertex when it is pushed, not when it is popped, keeps it from
                // entering the stack twice, so count is the group's size.
                q->state = g;
                stack.push_back(q);
            }
        ++count;
    }
    return count;
}
