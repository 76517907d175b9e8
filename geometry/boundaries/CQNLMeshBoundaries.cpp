// Boundary loops of a triangle mesh: border counts, border walks around vertices, chains
// joined at singular vertices.
#include "geometry/boundaries/CQNLMeshBoundaries.h"

#include <omp.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// The corner of triangle tri at vertex v (-1 when v is not a corner).
int CornerOf(const CQNLMeshTri& tri, int v)
{
    for (int c = 0; c < 3; ++c)
        if (tri.v[c] == v)
            return c;
    return -1;
}

// The ids of the mesh's open edges (no neighbour across), increasing: the triangles are shared
// out in blocks in order and the blocks' lists joined in the same order.
std::vector<int> OpenEdges(const CObjTriMesh* mesh)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int m = mesh->GetNumTriangles();
    const int threads = CObjTriMesh::ThreadCount(static_cast<size_t>(m));
    std::vector<std::vector<int>> perThread(static_cast<size_t>(threads));
#pragma omp parallel num_threads(threads)
    {
        std::vector<int>& own = perThread[static_cast<size_t>(omp_get_thread_num())];
#pragma omp for schedule(static)
        for (int t = 0; t < m; ++t)
            for (int k = 0; k < 3; ++k)
                if (edges->GetNeighbourIndex(t, k) < 0)
                    own.push_back(3 * t + k);
    }
    std::vector<int> open;
    for (const std::vector<int>& own : perThread)
        open.insert(open.end(), own.begin(), own.end());
    return open;
}

// The chains that start (or end) at each vertex, in up to `slots` slots per vertex filled in
// the order they are entered; only the vertices at chain ends get slots, so the table costs
// nothing per mesh vertex. A vertex without slots reads as all slots empty (-1).
class CChainEnds {
public:
    explicit CChainEnds(int slots) : m_nSlots(slots) {}
    int At(int vertex, int slot) const
    {
        const auto it = m_First.find(vertex);
        return it == m_First.end() ? -1 : m_Slots[it->second + static_cast<size_t>(slot)];
    }
    // The chain into the vertex's first empty slot (none when all are taken).
    void Enter(int vertex, int chain)
    {
        const auto [it, fresh] = m_First.try_emplace(vertex, m_Slots.size());
        if (fresh)
            m_Slots.resize(m_Slots.size() + static_cast<size_t>(m_nSlots), -1);
        Replace(vertex, -1, chain);
    }
    // The first slot of the vertex that holds from is set to to.
    void Replace(int vertex, int from, int to)
    {
        const auto it = m_First.find(vertex);
        if (it == m_First.end())
            return;
        for (int s = 0; s < m_nSlots; ++s)
            if (int& slot = m_Slots[it->second + static_cast<size_t>(s)]; slot == from) {
                slot = to;
                return;
            }
    }

private:
    int m_nSlots;
    std::unordered_map<int, size_t> m_First; // vertex -> its first slot
    std::vector<int> m_Slots;
};

} // namespace

int CQNLMeshBoundaries::StartVertex(const CObjTriMesh* mesh, int edge)
{
    return mesh->m_Triangles[edge / 3].v[edge % 3];
}

int CQNLMeshBoundaries::EndVertex(const CObjTriMesh* mesh, int edge)
{
    return mesh->m_Triangles[edge / 3].v[(edge % 3 + 1) % 3];
}

int CQNLMeshBoundaries::CollectBorderPoints(CObjTriMesh* mesh, CObjPtCloud* out, std::vector<bool>* bits)
{
    std::vector<bool> local;
    std::vector<bool>& mark = bits ? *bits : local;
    mark.assign(mesh->m_Points.size(), false);
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int m = mesh->GetNumTriangles();
    for (int t = 0; t < m; ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            for (int v : {mesh->m_Triangles[t].v[k], mesh->m_Triangles[t].v[(k + 1) % 3]}) {
                if (mark[v])
                    continue;
                mark[v] = true;
                CQNLPt p = mesh->m_Points[v];
                p.state = v;
                out->AddPoint(p);
            }
        }
    out->CalcBoundingBox();
    return out->GetNumPoints();
}

int CQNLMeshBoundaries::CountSingularities(CObjTriMesh* mesh, std::vector<int>& counts)
{
    const int n = mesh->GetNumPoints();
    counts.assign(n, 0);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    {
        CQNLMonitorSilence quiet(m_pMonitor);
        // Each vertex writes only its own counter, so the loop needs no lock.
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(n))
        for (int v = 0; v < n; ++v) {
            const int* around;
            const int count = edges->GetVertexTriangleIndices(v, around);
            int borders = 0;
            for (int i = 0; i < count; ++i) {
                const int t = around[i];
                const int k = CornerOf(tris[t], v);
                if (k < 0)
                    continue;
                if (edges->GetNeighbourIndex(t, k) < 0)
                    ++borders;
                if (edges->GetNeighbourIndex(t, (k + 2) % 3) < 0)
                    ++borders;
            }
            counts[v] = borders;
        }
    }
    const int singular = static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int c) { return c > 2; }));
    m_pMonitor->LogFormat("#singularities: %d\n", singular);
    return singular;
}

int CQNLMeshBoundaries::NextBorderEdge(CObjTriMesh* mesh, int a, int direction, std::vector<int>& counts)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    const int pivot = direction == 1 ? EndVertex(mesh, a) : StartVertex(mesh, a);
    const int* around;
    const int n = edges->GetVertexTriangleIndices(pivot, around);
    int d = a;
    for (int step = 0; step < n; ++step) {
        const int t = d / 3, k = d % 3;
        const int candidate = 3 * t + (direction == 1 ? (k + 1) % 3 : (k + 2) % 3);
        if (candidate == a)
            break;
        const int nb = edges->GetNeighbourIndex(candidate / 3, candidate % 3);
        if (nb < 0)
            return candidate;
        // The neighbour's edge that ends at the pivot; turning backwards, the one after it.
        const int c = CornerOf(tris[nb], pivot);
        if (c < 0)
            break;
        d = direction == 1 ? 3 * nb + (c + 2) % 3 : 3 * nb + c;
        if (d == a)
            break;
    }
    counts[pivot] = -1;
    return -1;
}

int CQNLMeshBoundaries::WalkBorder(CObjTriMesh* mesh, std::vector<bool>& visited, std::vector<int>& counts,
                                   int start, int direction, std::vector<int>& list)
{
    int d = start;
    for (;;) {
        list.push_back(d);
        visited[d] = true;
        d = NextBorderEdge(mesh, d, direction, counts);
        if (d < 0)
            return -1;
        if (visited[d])
            return 0;
        const int shared = direction == 1 ? StartVertex(mesh, d) : EndVertex(mesh, d);
        if (counts[shared] > 2)
            return 0;
    }
}

int CQNLMeshBoundaries::TraceBoundary(CObjTriMesh* mesh, std::vector<bool>& visited, std::vector<int>& counts,
                                      int start, CObjPtCloud* polyline)
{
    std::vector<int> list;
    if (WalkBorder(mesh, visited, counts, start, 1, list) != 0 || list.empty())
        return -1;
    const int first = StartVertex(mesh, list.front());
    if (counts[first] == 2 && EndVertex(mesh, list.back()) != first) {
        // The walk stopped at a singular vertex: continue backwards from the start, so that
        // the chain runs from the singular vertex behind the start to the one ahead.
        std::reverse(list.begin(), list.end());
        list.pop_back();
        if (WalkBorder(mesh, visited, counts, start, 0, list) != 0)
            return -1;
        std::reverse(list.begin(), list.end());
    }
    polyline->m_Points.reserve(list.size() + 1);
    for (int e : list) {
        CQNLPt p = mesh->m_Points[StartVertex(mesh, e)];
        p.state = e;
        polyline->AddPoint(p);
    }
    CQNLPt last = mesh->m_Points[EndVertex(mesh, list.back())];
    last.state = list.back();
    polyline->AddPoint(last);
    return 0;
}

std::string CQNLMeshBoundaries::FormatBoundaryVertices(const CObjPtCloud* chain, const CObjTriMesh* mesh) const
{
    std::string text;
    const int n = chain->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        const int e = chain->m_Points[i].state;
        if (i > 0)
            text += ", ";
        text += std::to_string(i + 1 < n ? StartVertex(mesh, e) : EndVertex(mesh, e));
    }
    return text;
}

void CQNLMeshBoundaries::AddClosedBoundary(CObjPtCloud* chain, CObjTriMesh* mesh, std::vector<CObjPtCloud*>& out)
{
    // The text is only built when the log would take it.
    if (m_pMonitor->IsEnabled())
        m_pMonitor->Log("Added closed curve: " + FormatBoundaryVertices(chain, mesh) + "\n");
    chain->m_Points.pop_back();
    chain->CalcBoundingBox();
    chain->SetGroupName(StrFormat("Boundary %d", static_cast<int>(out.size())));
    out.push_back(new CObjPtCloud(*chain));
}

void CQNLMeshBoundaries::ConnectBoundaryChains(std::vector<CObjPtCloud*>& chains, CObjTriMesh* mesh,
                                               std::vector<int>& counts, std::vector<CObjPtCloud*>& out)
{
    CQNLMonitorSilence quiet(m_pMonitor);
    const int slots = std::max(1, *std::max_element(counts.begin(), counts.end()) / 2);
    CChainEnds byStart(slots), byEnd(slots);
    auto chainStart = [&](const CObjPtCloud* c) { return StartVertex(mesh, c->m_Points.front().state); };
    auto chainEnd = [&](const CObjPtCloud* c) { return EndVertex(mesh, c->m_Points.back().state); };
    const int nChains = static_cast<int>(chains.size());
    for (int c = 0; c < nChains; ++c) {
        byStart.Enter(chainStart(chains[c]), c);
        byEnd.Enter(chainEnd(chains[c]), c);
    }

    int deleted = 0;
    for (int l = 0; l < nChains; ++l) {
        CObjPtCloud* L = chains[l];
        bool joined = true;
        while (L->GetNumPoints() > 0 && joined) {
            joined = false;
            const int e = chainEnd(L);
            int follow = -2; // the border edge after L's last edge, found on first need
            for (int s = 0; s < slots && !joined; ++s) {
                const int c = byStart.At(e, s);
                if (c < 0)
                    break;
                CObjPtCloud* C = chains[c];
                if (c == l || C->GetNumPoints() == 0)
                    continue;
                if (follow == -2)
                    follow = NextBorderEdge(mesh, L->m_Points.back().state, 1, counts);
                if (follow < 0 || follow != C->m_Points.front().state)
                    continue;
                const int cEnd = chainEnd(C);
                L->m_Points.pop_back();
                L->Append(C);
                C->Clear();
                byEnd.Replace(e, l, -1);
                byEnd.Replace(cEnd, c, l);
                joined = true;
            }
        }
        if (L->GetNumPoints() == 0)
            continue;
        if (chainStart(L) == chainEnd(L)) {
            AddClosedBoundary(L, mesh, out);
            L->Clear();
        } else {
            ++deleted;
        }
    }
    quiet.End();
    m_pMonitor->LogFormat("Connected %d part(s) to %d curve(s), deleted: %d\n", nChains, static_cast<int>(out.size()),
                          deleted);
}

void CQNLMeshBoundaries::GetBoundaries(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& out, bool recoverOpen)
{
    const int total = m_pMonitor->StartTimer();
    const int m = mesh->GetNumTriangles();
    std::vector<bool> visited(3 * static_cast<size_t>(m), true);
    if (m == 0)
        return;
    int step = m_pMonitor->StartTimer();
    mesh->UpdateEdges();
    m_pMonitor->LogElapsed(step, "Edges");

    step = m_pMonitor->StartTimer();
    std::vector<int> counts;
    CountSingularities(mesh, counts);
    m_pMonitor->LogElapsed(step, "Singularitites");

    step = m_pMonitor->StartTimer();
    const std::vector<int> open = OpenEdges(mesh);
    for (int e : open)
        visited[static_cast<size_t>(e)] = false;
    m_pMonitor->LogElapsed(step, "Border");

    step = m_pMonitor->StartTimer();
    std::vector<CObjPtCloud*> chains;
    for (int e : open) {
        if (visited[static_cast<size_t>(e)])
            continue;
        auto* chain = new CObjPtCloud;
        if (TraceBoundary(mesh, visited, counts, e, chain) == 0)
            chains.push_back(chain);
        else
            delete chain;
    }
    m_pMonitor->LogElapsed(step, "Tracking");

    step = m_pMonitor->StartTimer();
    const size_t firstNew = out.size();
    ConnectBoundaryChains(chains, mesh, counts, out);
    m_pMonitor->LogElapsed(step, "Connecting");
    if (recoverOpen)
        RecoverOpenBorders(mesh, firstNew, out);
    m_pMonitor->LogElapsed(total, "Part boundaries total");
    for (CObjPtCloud* chain : chains)
        delete chain;
}

void CQNLMeshBoundaries::RecoverOpenBorders(CObjTriMesh* mesh, size_t firstNew, std::vector<CObjPtCloud*>& out)
{
    const int m = mesh->GetNumTriangles();
    std::vector<bool> covered(3 * static_cast<size_t>(m), false);
    for (size_t i = firstNew; i < out.size(); ++i)
        for (const CQNLPt& p : out[i]->m_Points)
            covered[p.state] = true;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> open;
    for (int t = 0; t < m; ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0 && !covered[3 * static_cast<size_t>(t) + k])
                open.push_back(3 * t + k);
    if (open.empty())
        return;
    // The open edges at each vertex, in increasing id. A scan's border may be broken where
    // it runs through a folded spot: two dead ends (vertices with one open edge) that are
    // joined by a mesh edge get a bridge, an extra edge with an id past the edge ids.
    std::unordered_map<int, std::vector<int>> leaving, arriving;
    for (int e : open) {
        leaving[StartVertex(mesh, e)].push_back(e);
        arriving[EndVertex(mesh, e)].push_back(e);
    }
    const int firstBridge = 3 * m;
    std::vector<std::pair<int, int>> bridges;
    {
        std::vector<int> deadEnds;
        for (int e : open)
            for (int v : {StartVertex(mesh, e), EndVertex(mesh, e)})
                if (leaving[v].size() + arriving[v].size() == 1)
                    deadEnds.push_back(v);
        std::sort(deadEnds.begin(), deadEnds.end());
        std::unordered_set<int> paired;
        // Not the ends of one and the same open edge.
        auto sameEdge = [&](int v, int w) {
            return (!leaving[v].empty() && EndVertex(mesh, leaving[v][0]) == w) ||
                   (!arriving[v].empty() && StartVertex(mesh, arriving[v][0]) == w);
        };
        auto bridge = [&](int v, int w) {
            leaving[v].push_back(firstBridge + static_cast<int>(bridges.size()));
            arriving[w].push_back(firstBridge + static_cast<int>(bridges.size()));
            bridges.emplace_back(v, w);
        };
        const std::unordered_set<int> isDeadEnd(deadEnds.begin(), deadEnds.end());
        for (int v : deadEnds) {
            if (paired.count(v))
                continue;
            for (int w : deadEnds) {
                int ids[2];
                if (w == v || paired.count(w) || sameEdge(v, w) || edges->GetEdgesBetween(v, w, ids) == 0)
                    continue;
                bridge(v, w);
                paired.insert(v);
                paired.insert(w);
                break;
            }
            if (paired.count(v))
                continue;
            // No dead end next to it (a finer mesh puts vertices between the two ends of a
            // fold): the nearest one a few mesh edges away, found breadth first, is joined by a
            // bridge over each edge of the path.
            const std::vector<int> path = PathToDeadEnd(mesh, v, [&](int w) {
                return w != v && isDeadEnd.count(w) && !paired.count(w) && !sameEdge(v, w);
            });
            for (size_t i = 0; i + 1 < path.size(); ++i)
                bridge(path[i], path[i + 1]);
            if (!path.empty()) {
                paired.insert(v);
                paired.insert(path.back());
            }
        }
    }
    auto startOf = [&](int e) { return e < firstBridge ? StartVertex(mesh, e) : bridges[e - firstBridge].first; };
    auto endOf = [&](int e) { return e < firstBridge ? EndVertex(mesh, e) : bridges[e - firstBridge].second; };
    // The state of a point at vertex v that leaves over edge e: e itself when it is a border
    // edge starting at v, else the corner id of v in a triangle of that edge.
    auto stateAt = [&](int v, int e) {
        if (e >= firstBridge) {
            int ids[2];
            edges->GetEdgesBetween(startOf(e), endOf(e), ids);
            e = ids[0];
        }
        return StartVertex(mesh, e) == v ? e : 3 * (e / 3) + (e % 3 + 1) % 3;
    };
    std::unordered_set<int> used;
    auto take = [&](std::vector<int>& list) {
        for (int e : list)
            if (!used.count(e)) {
                used.insert(e);
                return e;
            }
        return -1;
    };
    int recovered = 0;
    auto deliver = [&](std::vector<CQNLPt>::const_iterator from, std::vector<CQNLPt>::const_iterator to) {
        if (to - from < 3)
            return;
        auto* loop = new CObjPtCloud;
        loop->m_Points.assign(from, to);
        loop->CalcBoundingBox();
        loop->SetGroupName(StrFormat("Boundary %d", static_cast<int>(out.size())));
        out.push_back(loop);
        ++recovered;
    };
    // A depth-first walk: the path holds the points walked so far (each with the state of the
    // edge leaving it); reaching a vertex already on the path cuts that cycle off as a loop,
    // and a dead end takes the last point back.
    std::vector<CQNLPt> path;
    std::unordered_map<int, size_t> onPath;
    for (int first : open) {
        if (used.count(first))
            continue;
        used.insert(first);
        CQNLPt p = mesh->m_Points[StartVertex(mesh, first)];
        p.state = first;
        path.assign(1, p);
        onPath.clear();
        onPath[StartVertex(mesh, first)] = 0;
        int current = EndVertex(mesh, first);
        while (!path.empty()) {
            auto hit = onPath.find(current);
            if (hit != onPath.end()) {
                const size_t i = hit->second;
                deliver(path.begin() + static_cast<std::ptrdiff_t>(i), path.end());
                for (size_t j = i; j < path.size(); ++j)
                    onPath.erase(StartVertex(mesh, path[j].state));
                path.resize(i);
                continue;
            }
            int e = take(leaving[current]);
            int next = e >= 0 ? endOf(e) : -1;
            if (e < 0) {
                e = take(arriving[current]);
                next = e >= 0 ? startOf(e) : -1;
            }
            if (e < 0) {
                current = StartVertex(mesh, path.back().state);
                onPath.erase(current);
                path.pop_back();
                continue;
            }
            p = mesh->m_Points[current];
            p.state = stateAt(current, e);
            onPath[current] = path.size();
            path.push_back(p);
            current = next;
        }
    }
    m_pMonitor->LogFormat("Recovered %d loop(s) from %d open border edge(s)\n", recovered, static_cast<int>(open.size()));
}

std::vector<int> CQNLMeshBoundaries::PathToDeadEnd(const CObjTriMesh* mesh, int start,
                                                  const std::function<bool(int)>& goal) const
{
    // Vertices reached, with the vertex they were reached from, in the order found; the
    // neighbours of a vertex follow its triangles and their corners.
    std::vector<std::pair<int, int>> reached{{start, -1}};
    std::unordered_map<int, size_t> seen{{start, 0}};
    const CQNLMeshEdges* edges = mesh->GetEdges();
    size_t layerBegin = 0;
    for (int depth = 0; depth < kMaxBridgeEdges; ++depth) {
        const size_t layerEnd = reached.size();
        for (size_t r = layerBegin; r < layerEnd; ++r) {
            const int* around;
            const int count = edges->GetVertexTriangleIndices(reached[r].first, around);
            for (int i = 0; i < count; ++i)
                for (int w : mesh->m_Triangles[around[i]].v) {
                    if (seen.count(w))
                        continue;
                    seen[w] = reached.size();
                    reached.emplace_back(w, static_cast<int>(r));
                    if (!goal(w))
                        continue;
                    std::vector<int> path;
                    for (int k = static_cast<int>(reached.size()) - 1; k >= 0; k = reached[k].second)
                        path.push_back(reached[k].first);
                    std::reverse(path.begin(), path.end());
                    return path;
                }
        }
        layerBegin = layerEnd;
    }
    return {};
}

bool CQNLMeshBoundaries::OnMarkedBorder(const CObjTriMesh& mesh, const CQNLMeshTri& tri, float s, float t,
                                        const std::vector<char>& marked)
{
    // Parameters within this of 0 or 1 are taken as on the corner or edge.
    constexpr float kAt = 1e-5f;
    const int at = static_cast<int>(&tri - mesh.m_Triangles.data());
    const CQNLMeshEdges* edges = mesh.GetEdges();
    const auto on = [&](int v) { return marked[static_cast<size_t>(v)] != 0; };
    const auto open = [&](int k) { return edges->GetNeighbourIndex(at, k) < 0; };
    const int* w = tri.v;
    // Corners A (s, t 0), B (s 1), C (t 1); edges AB (t 0), BC (s + t 1), CA (s 0).
    return (s < kAt && t < kAt && on(w[0])) || (s > 1 - kAt && on(w[1])) || (t > 1 - kAt && on(w[2])) ||
           (t < kAt && open(0) && on(w[0]) && on(w[1])) || (s + t > 1 - kAt && open(1) && on(w[1]) && on(w[2])) ||
           (s < kAt && open(2) && on(w[2]) && on(w[0]));
}

int CQNLMeshBoundaries::GetLongestBoundary(CObjTriMesh* mesh, CObjPtCloud* out)
{
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> loops;
    GetBoundaries(mesh, loops);
    if (loops.empty())
        return -1;
    const CObjPtCloud* longest = loops[0];
    for (const CObjPtCloud* loop : loops)
        if (loop->GetNumPoints() > longest->GetNumPoints())
            longest = loop;
    *out = *longest;
    for (CObjPtCloud* loop : loops)
        delete loop;
    return 0;
}
