// The mesh toolbox: umbrella sampling, a thinning of the vertices in which no two kept vertices
// share an edge and every vertex is kept or next to a kept one.
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// Point marks during the sampling.
constexpr int kFree = -1;
constexpr int kCovered = 0;
constexpr int kChosen = 1;

} // namespace

void CQNLMeshFunc::UmbrellaSampling(CObjTriMesh* mesh, CObjPtCloud* output)
{
    mesh->UpdateEdges();
    const int timer = m_pMonitor->StartTimer();
    CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<CQNLPt>& points = mesh->m_Points;
    const int n = static_cast<int>(points.size());

    m_IntScratch.resize(n);
    for (int i = 0; i < n; ++i) {
        m_IntScratch[i] = points[i].state;
        points[i].state = kFree;
    }

    std::vector<CQNLPt*> ring;
    std::vector<int> stack;
    const auto index = [&points](const CQNLPt* p) { return static_cast<int>(p - points.data()); };
    const auto choose = [&](int i) {
        points[i].state = kChosen;
        CQNLPt copy = points[i];
        copy.state = i;
        output->AddPoint(copy);
    };
    const auto oneRing = [&](int i) {
        ring.clear();
        edges->GetVertexNeighboursKeepState(i, ring);
    };

    for (int j = 0; j < n; ++j) {
        if (points[j].state != kFree)
            continue;
        choose(j);
        oneRing(j);
        stack.clear();
        for (CQNLPt* q : ring) {
            q->state = kCovered;
            stack.push_back(index(q));
        }
        // Spread over the surface: behind each covered ring the next free point is chosen and
        // covers its own ring in turn.
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            if (points[p].state == kCovered) {
                oneRing(p);
                for (CQNLPt* q : ring)
                    if (q->state == kFree)
                        stack.push_back(index(q));
            } else if (points[p].state == kFree) {
                choose(p);
                oneRing(p);
                for (CQNLPt* q : ring)
                    if (q->state == kFree)
                        q->state = kCovered;
            }
        }
    }

    for (int i = 0; i < n; ++i)
        points[i].state = m_IntScratch[i];
    output->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Umbrella sampling");
}
