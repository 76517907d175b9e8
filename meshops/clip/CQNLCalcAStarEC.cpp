// A* search over sample nodes on mesh edges.

#include "meshops/clip/CQNLCalcAStarEC.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/clip/QnlAStarOpenList.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

float Dist(float x, float y, float z, const float* p)
{
    return std::sqrt((x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]) + (z - p[2]) * (z - p[2]));
}

float Dist(const CQNLCalcAStarEC::SNode& a, const CQNLCalcAStarEC::SNode& b)
{
    const float p[3] = {b.x, b.y, b.z};
    return Dist(a.x, a.y, a.z, p);
}

} // namespace

CQNLCalcAStarEC::CQNLCalcAStarEC() = default;
CQNLCalcAStarEC::~CQNLCalcAStarEC() = default;

void CQNLCalcAStarEC::Init(CObjTriMesh* mesh, int nodesPerEdge, bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    m_pMesh = mesh;
    m_nNodesPerEdge = nodesPerEdge;
    m_bVerbose = verbose;
    mesh->UpdateEdges();
    const int nt = mesh->GetNumTriangles();
    // One entry per triangle side, at 3t + k: the index of the first node on that edge. -1 marks a
    // side that has no run assigned yet.
    m_FirstNode.assign(3 * static_cast<size_t>(nt), -1);
    m_Nodes.clear();
    const int n = std::max(nodesPerEdge, 0);
    for (int t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) {
            // The neighbour across this edge was visited earlier and has already entered the
            // shared run for both sides.
            if (m_FirstNode[3 * t + k] != -1)
                continue;
            const int first = static_cast<int>(m_Nodes.size());
            m_FirstNode[3 * t + k] = first;
            int nb = -1;
            const int nbEdge = QnlNeighbourEdge(mesh, t, k, &nb);
            // Both sides point at the same run, so a node exists once and a search can pass from
            // one triangle to the other through it. The nodes name t, the triangle visited first,
            // as theirs.
            if (nb >= 0)
                m_FirstNode[3 * nb + nbEdge] = first;
            const CQNLPt& P = mesh->m_Points[mesh->m_Triangles[t].v[k]];
            const CQNLPt& Q = mesh->m_Points[mesh->m_Triangles[t].v[(k + 1) % 3]];
            for (int i = 0; i < n; ++i) {
                // Two nodes sit at 1/3 and 2/3; five sit at 0.05, 0.25, 0.5, 0.75 and 0.95. The
                // formula i / (n - 1) alone would put the end nodes on the corners, at 0 and 1.
                float s;
                if (n < 3)
                    s = float(i + 1) / float(n + 1);
                else
                    s = i == 0 ? 0.05f : (i == n - 1 ? 0.95f : float(i) / float(n - 1));
                SNode node;
                node.x = (1 - s) * P.x + s * Q.x;
                node.y = (1 - s) * P.y + s * Q.y;
                node.z = (1 - s) * P.z + s * Q.z;
                node.triangle = t;
                node.edge = k;
                node.index = first + i;
                m_Nodes.push_back(node);
            }
        }
    m_State.assign(m_Nodes.size(), {0.0f, 0});
    if (m_bVerbose) {
        m_pMonitor->LogFormat("Init: %d vertices\n", static_cast<int>(m_Nodes.size()));
        m_pMonitor->LogElapsed(timer, "A* Init");
    }
}

// Adds to m_Scratch without clearing it, so that callers can gather several edges; they clear it
// first.
void CQNLCalcAStarEC::AppendEdgeNodes(int triangle, int edge)
{
    const int first = m_FirstNode[3 * triangle + edge];
    for (int i = 0; i < m_nNodesPerEdge; ++i)
        m_Scratch.push_back(first + i);
}

void CQNLCalcAStarEC::GetTriangleNodes(int triangle)
{
    m_Scratch.clear();
    for (int k = 0; k < 3; ++k)
        AppendEdgeNodes(triangle, k);
}

// Collects the nodes one step away: the rest of the node's own edge, then the other two edges of
// each triangle beside it. With 3 nodes per edge that is 2 + 6 + 6 = 14, or 8 on a border edge.
void CQNLCalcAStarEC::GetNodeNeighbours(int node)
{
    m_Scratch.clear();
    const SNode& r = m_Nodes[node];
    const int t = r.triangle, k = r.edge;
    const int first = m_FirstNode[3 * t + k];
    for (int i = 0; i < m_nNodesPerEdge; ++i)
        if (first + i != node)
            m_Scratch.push_back(first + i);
    AppendEdgeNodes(t, (k + 1) % 3);
    AppendEdgeNodes(t, (k + 2) % 3);
    int nb = -1;
    const int nbEdge = QnlNeighbourEdge(m_pMesh, t, k, &nb);
    // The shared edge itself is left out here, as its nodes were added from the first side.
    if (nb >= 0) {
        AppendEdgeNodes(nb, (nbEdge + 1) % 3);
        AppendEdgeNodes(nb, (nbEdge + 2) % 3);
    }
}

int CQNLCalcAStarEC::Search(int startTriangle, const float* start, int goalTriangle, const float* goal,
                            CObjPtCloud* output)
{
    const int timer = m_pMonitor->StartTimer();
    std::copy(goal, goal + 3, m_Goal);
    std::copy(start, start + 3, m_Start);
    m_nGoalTriangle = goalTriangle;
    if (m_Nodes.empty())
        return -1;
    // The targets are marked before the search starts, because each Expand refills m_Scratch.
    GetTriangleNodes(startTriangle);
    for (int node : m_Scratch)
        m_State[node].second |= kTarget;
    m_Seed = SNode();
    SNode* found = qnl_astar::BestFirst(
        m_Open, &m_Seed, [this](const SNode* r) { return r->index >= 0 ? &m_State[r->index].second : nullptr; },
        [this](SNode* r) { Expand(r); }, kTarget, kClosed);
    if (!found)
        return -1;
    BuildPath(found, output);
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, "A* Main");
    return 0;
}

void CQNLCalcAStarEC::Expand(SNode* r)
{
    const bool seed = r->index < 0;
    if (seed)
        GetTriangleNodes(m_nGoalTriangle);
    else
        GetNodeNeighbours(r->index);
    for (int c : m_Scratch) {
        auto& [best, flags] = m_State[c];
        if (flags & kClosed)
            continue;
        SNode& node = m_Nodes[c];
        // The seed record carries no position of its own, so its steps are measured from m_Goal.
        const float g = seed ? Dist(node.x, node.y, node.z, m_Goal) : Dist(*r, node) + r->g;
        if (flags & kOpen) {
            if (g > best)
                continue;
            best = g;
            node.g = g;
            node.f = g + node.h;
            node.parent = r->index;
            qnl_astar::Improved(m_Open, &node);
        } else {
            best = g;
            node.g = g;
            // No chain of straight steps is shorter than the direct distance, so this estimate
            // cannot exceed what is left of the way to start.
            node.h = Dist(node.x, node.y, node.z, m_Start);
            node.f = g + node.h;
            node.parent = r->index;
            flags |= kOpen;
            qnl_astar::Push(m_Open, &node);
        }
    }
}

void CQNLCalcAStarEC::BuildPath(const SNode* found, CObjPtCloud* output)
{
    auto add = [&](float x, float y, float z, int state) {
        CQNLPt p{};
        p.x = x, p.y = y, p.z = z;
        p.colour = 0xC0C0C0;
        p.state = state;
        output->m_Points.push_back(p);
    };
    add(m_Start[0], m_Start[1], m_Start[2], -1);
    // Parents are node indices that lead to the goal; -1 marks a node reached from the seed and
    // ends the walk. Triangle 12, edge 2 becomes state 38, and 38 / 3 and 38 % 3 give both back.
    for (const SNode* n = found; n; n = n->parent >= 0 ? &m_Nodes[n->parent] : nullptr)
        add(n->x, n->y, n->z, 3 * n->triangle + n->edge);
    add(m_Goal[0], m_Goal[1], m_Goal[2], -1);
    if (m_bVerbose)
        m_pMonitor->LogFormat("Path contains %d vertices\n", output->GetNumPoints());
}

void CQNLCalcAStarEC::Reset()
{
    for (SNode& n : m_Nodes) {
        n.f = n.g = n.h = 0;
        n.parent = -1;
    }
    // The marks have to go with the costs: a node still closed would be skipped by Expand in the
    // next search.
    std::fill(m_State.begin(), m_State.end(), std::pair<float, int>(0.0f, 0));
    m_Open.clear();
}
