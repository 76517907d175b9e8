#include "geometry/CQNLMeshEdges.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/services/QnlThreads.h"
#include "objects/CObjTriMesh.h"

namespace {

// The neighbour rule of the topology: across edge (a, b) of triangle t lies the triangle of
// highest index among the others around a that hold b; -1 when there is none (open edge).
// run holds the count triangles around a in increasing index, cornersAt(i) the corners of
// run[i]. The run is read from its end, so the first match is the answer.
template <class Corners>
int NeighbourAcross(const int* run, int count, const Corners& cornersAt, int t, int b)
{
    for (int i = count - 1; i >= 0; --i) {
        const int* v = cornersAt(i);
        if (run[i] != t && (v[0] == b || v[1] == b || v[2] == b))
            return run[i];
    }
    return -1;
}

// Capacity for a relation of the size: room above it for the records that later appending adds
// in place (reserved, not touched, so it costs no memory until used).
size_t WithRoom(size_t size)
{
    return size + size / 16 + 4096;
}

// The runs of the vertices changed (increasing; changed vertex c's new run is
// runs[starts[c] .. starts[c + 1])) written over the relation in place, when no vertex of the
// build gains triangles (the usual case: corners move onto vertices appended since the build):
// every old run then moves down or stays, so one ascending pass of block moves does it without
// new storage. Returns false, leaving the relation as it was, when some old vertex gains.
bool ShrinkRunsInPlace(const std::vector<int>& changed, const std::vector<size_t>& starts, const std::vector<int>& runs,
                       int n, size_t oldPoints, std::vector<int>& offsets, std::vector<int>& relation)
{
    size_t c = 0;
    for (; c < changed.size() && changed[c] < static_cast<int>(oldPoints); ++c)
        if (starts[c + 1] - starts[c] > static_cast<size_t>(offsets[changed[c] + 1] - offsets[changed[c]]))
            return false;
    const size_t oldChanged = c;
    const int oldTotal = offsets[oldPoints];
    const size_t appended = runs.size() - starts[oldChanged];
    relation.resize(static_cast<size_t>(oldTotal) + appended);
    int* data = relation.data();
    // Each block of unchanged old vertices before a changed one moves down by the shift, the
    // triangles the changed vertices before it lost; their run starts move with it.
    int shift = 0;
    int from = 0; // first vertex of the block
    const auto moveBlock = [&](int to) { // vertices from .. to - 1 unchanged
        std::memmove(data + offsets[from] + shift, data + offsets[from], sizeof(int) * static_cast<size_t>(offsets[to] - offsets[from]));
        for (int u = from; u < to; ++u)
            offsets[u] += shift;
    };
    for (c = 0; c < oldChanged; ++c) {
        const int v = changed[c];
        moveBlock(v);
        const int oldCount = offsets[v + 1] - offsets[v];
        const int count = static_cast<int>(starts[c + 1] - starts[c]);
        offsets[v] += shift;
        std::copy(runs.begin() + static_cast<std::ptrdiff_t>(starts[c]), runs.begin() + static_cast<std::ptrdiff_t>(starts[c + 1]),
                  data + offsets[v]);
        shift += count - oldCount;
        from = v + 1;
    }
    moveBlock(static_cast<int>(oldPoints));
    offsets[oldPoints] += shift;
    // The vertices appended since the build: their runs after all others.
    std::copy(runs.begin() + static_cast<std::ptrdiff_t>(starts[oldChanged]), runs.end(), data + offsets[oldPoints]);
    offsets.resize(static_cast<size_t>(n) + 1);
    for (int v = static_cast<int>(oldPoints); v < n; ++v) {
        int count = 0;
        if (c < changed.size() && changed[c] == v) {
            count = static_cast<int>(starts[c + 1] - starts[c]);
            ++c;
        }
        offsets[static_cast<size_t>(v) + 1] = offsets[static_cast<size_t>(v)] + count;
    }
    relation.resize(static_cast<size_t>(offsets[static_cast<size_t>(n)]));
    return true;
}

// The same relation formed anew into fresh arrays: the runs between two changed vertices are
// copied as one block.
void CopyRunsAnew(const std::vector<int>& changed, const std::vector<size_t>& starts, const std::vector<int>& changedRuns,
                  int n, size_t oldPoints, std::vector<int>& vertexOffsets, std::vector<int>& vertexTriangles)
{
    std::vector<int> offsets(static_cast<size_t>(n) + 1, 0);
    for (int v = 0, c = 0; v < n; ++v) {
        int count = v < static_cast<int>(oldPoints) ? vertexOffsets[v + 1] - vertexOffsets[v] : 0;
        if (c < static_cast<int>(changed.size()) && changed[c] == v) {
            count = static_cast<int>(starts[c + 1] - starts[c]);
            ++c;
        }
        offsets[v + 1] = offsets[v] + count;
    }
    std::vector<int> runs;
    runs.reserve(static_cast<size_t>(offsets[n]));
    const auto copyOld = [&](int from, int to) { // old runs of the vertices from .. to - 1
        to = std::min(to, static_cast<int>(oldPoints));
        if (from < to)
            runs.insert(runs.end(), vertexTriangles.begin() + vertexOffsets[from], vertexTriangles.begin() + vertexOffsets[to]);
    };
    int next = 0;
    for (size_t c = 0; c < changed.size(); ++c) {
        copyOld(next, changed[c]);
        runs.insert(runs.end(), changedRuns.begin() + static_cast<std::ptrdiff_t>(starts[c]),
                    changedRuns.begin() + static_cast<std::ptrdiff_t>(starts[c + 1]));
        next = changed[c] + 1;
    }
    copyOld(next, n);
    vertexOffsets.swap(offsets);
    vertexTriangles.swap(runs);
}

} // namespace

CQNLMeshEdges::CQNLMeshEdges(CObjTriMesh* mesh, CVertexVisitor* visitor) : m_pMesh(mesh)
{
    Build(visitor);
}

void CQNLMeshEdges::Build(CVertexVisitor* visitor)
{
    const std::vector<CQNLMeshTri>& tris = m_pMesh->m_Triangles;
    const int n = m_pMesh->GetNumPoints();
    const int m = m_pMesh->GetNumTriangles();
    m_pBuiltTriangles = tris.data();
    m_pBuiltPoints = m_pMesh->m_Points.data();
    m_nBuiltTriangles = tris.size();
    m_nBuiltPoints = m_pMesh->m_Points.size();

    // Triangles around each vertex: count, prefix sums, then fill; every vertex's run is in
    // increasing triangle index. On several threads the counts and the fill cursors are atomic
    // (on one thread plain), the fill order is arbitrary and each run is sorted afterwards,
    // which gives the same runs.
    const int threads = CObjTriMesh::ThreadCount(static_cast<size_t>(m));
    m_VertexOffsets.clear();
    m_VertexOffsets.reserve(WithRoom(static_cast<size_t>(n) + 1));
    QnlThreads::ResizeTouchingPages(m_VertexOffsets, static_cast<size_t>(n) + 1, threads);
    int* offsets = m_VertexOffsets.data();
    // The runs and the neighbours take one record per triangle corner.
    const size_t corners = 3 * static_cast<size_t>(m);
    m_VertexTriangles.clear();
    m_VertexTriangles.reserve(WithRoom(corners));
    m_TriNeighbours.reserve(WithRoom(corners));
    if (threads <= 1) {
        for (int t = 0; t < m; ++t)
            for (int v : tris[t].v)
                ++offsets[v + 1];
        m_VertexTriangles.resize(corners);
        m_TriNeighbours.resize(corners);
    } else {
        // Their fresh pages first touched by all threads; then two threads size them (a
        // vector's value-initialising resize runs on one thread) while the others count.
        QnlThreads::TouchPages(m_VertexTriangles, corners, threads);
        QnlThreads::TouchPages(m_TriNeighbours, corners, threads);
#pragma omp parallel num_threads(threads)
        {
            const int me = omp_get_thread_num(), team = omp_get_num_threads();
            if (me == 0)
                m_VertexTriangles.resize(corners);
            if (me == std::min(1, team - 1))
                m_TriNeighbours.resize(corners);
#pragma omp for schedule(dynamic, 16384)
            for (int t = 0; t < m; ++t)
                for (int v : tris[t].v) {
#pragma omp atomic
                    ++offsets[v + 1];
                }
        }
    }
    for (int i = 1; i <= n; ++i)
        offsets[i] += offsets[i - 1];
    int* runs = m_VertexTriangles.data();
    // Each vertex's run start is its fill cursor: after the fill it holds the run's end, which
    // is the next vertex's start, and one move up by one place gives the starts back.
    if (threads <= 1) {
        for (int t = 0; t < m; ++t)
            for (int v : tris[t].v)
                runs[offsets[v]++] = t;
    } else {
#pragma omp parallel for schedule(dynamic, 16384) num_threads(threads)
        for (int t = 0; t < m; ++t)
            for (int v : tris[t].v) {
                int at;
#pragma omp atomic capture
                at = offsets[v]++;
                runs[at] = t;
            }
    }
    if (n > 0) {
        std::memmove(offsets + 1, offsets, sizeof(int) * static_cast<size_t>(n));
        offsets[0] = 0;
    }
    if (threads > 1) {
#pragma omp parallel for schedule(dynamic, 4096) num_threads(threads)
        for (int v = 0; v < n; ++v)
            std::sort(runs + offsets[v], runs + offsets[v + 1]);
    }

    // The neighbours, vertex by vertex: each triangle around vertex a is read once, for its two
    // corners after and before a (for a triangle on a twice, those of the corner this place of
    // the run stands for), and every edge (a, b) leaving a takes its neighbour by the rule of
    // FindNeighbours from them: a triangle around a holds b != a exactly when one of the two is
    // b, and every triangle around a holds a. Every edge is written once (by the vertex it
    // leaves), so any thread count gives the same result. The visitor reads the run while it
    // is in the cache.
    if (visitor)
        visitor->Start(threads);
#pragma omp parallel num_threads(threads)
    {
        const int me = omp_get_thread_num();
        std::vector<int> ends;      // per place of the run: the corners after and before a
        std::vector<int> corners;   // per place: the corner on a it stands for
#pragma omp for schedule(dynamic, 1024)
        for (int a = 0; a < n; ++a) {
            const int begin = offsets[a], count = offsets[a + 1] - begin;
            const int* run = runs + begin;
            ends.resize(2 * static_cast<size_t>(count));
            corners.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                const int* v = tris[run[i]].v;
                // A triangle stands in the run once per corner on a, its places side by side.
                int k = v[0] == a ? 0 : v[1] == a ? 1 : 2;
                for (int before = i; before > 0 && run[before - 1] == run[i]; --before)
                    k = k == 0 && v[1] == a ? 1 : 2;
                corners[static_cast<size_t>(i)] = k;
                ends[2 * static_cast<size_t>(i)] = v[(k + 1) % 3];
                ends[2 * static_cast<size_t>(i) + 1] = v[(k + 2) % 3];
            }
            for (int i = 0; i < count; ++i) {
                const int t = run[i], b = ends[2 * static_cast<size_t>(i)];
                int q = -1;
                for (int j = count - 1; j >= 0; --j)
                    if (run[j] != t && (b == a || ends[2 * static_cast<size_t>(j)] == b || ends[2 * static_cast<size_t>(j) + 1] == b)) {
                        q = run[j];
                        break;
                    }
                m_TriNeighbours[3 * static_cast<size_t>(t) + corners[static_cast<size_t>(i)]] = q;
            }
            if (visitor)
                visitor->Visit(me, a, run, count);
        }
    }
}

void CQNLMeshEdges::FindNeighbours(int t)
{
    const CQNLMeshTri* base = m_pMesh->m_Triangles.data();
    const CQNLMeshTri& tri = base[t];
    for (int k = 0; k < 3; ++k) {
        const int a = tri.v[k];
        const int* run = m_VertexTriangles.data() + m_VertexOffsets[a];
        const auto cornersAt = [&](int i) { return base[run[i]].v; };
        m_TriNeighbours[3 * static_cast<size_t>(t) + k] =
            NeighbourAcross(run, m_VertexOffsets[a + 1] - m_VertexOffsets[a], cornersAt, t, tri.v[(k + 1) % 3]);
    }
}

void CQNLMeshEdges::ExtendOverAppended()
{
    const std::vector<CQNLMeshTri>& tris = m_pMesh->m_Triangles;
    const size_t oldTriangles = m_nBuiltTriangles, oldPoints = m_nBuiltPoints;
    if (tris.size() < oldTriangles || m_pMesh->m_Points.size() < oldPoints
        || m_VertexOffsets.size() != oldPoints + 1 || m_TriNeighbours.size() != 3 * oldTriangles) {
        Build();
        return;
    }
    const int n = m_pMesh->GetNumPoints();
    const int m = m_pMesh->GetNumTriangles();
    const int first = static_cast<int>(oldTriangles);
    m_pBuiltTriangles = tris.data();
    m_pBuiltPoints = m_pMesh->m_Points.data();
    m_nBuiltTriangles = tris.size();
    m_nBuiltPoints = m_pMesh->m_Points.size();

    // The corners of the appended triangles as (vertex, triangle), by vertex and then triangle:
    // every run keeps its triangles and gets its appended ones after them, in increasing index,
    // the order a build gives.
    std::vector<std::pair<int, int>> added;
    added.reserve(3 * static_cast<size_t>(m - first));
    for (int t = first; t < m; ++t)
        for (int v : tris[t].v)
            added.emplace_back(v, t);
    std::sort(added.begin(), added.end());

    // The runs are moved up in place, from the last vertex to the first, block by block: the
    // runs between two vertices that gain triangles move by the same distance, the number of
    // triangles the vertices before them gain. Vertices appended since the build start with
    // empty runs at the old end.
    const int oldTotal = m_VertexOffsets[oldPoints];
    m_VertexOffsets.resize(static_cast<size_t>(n) + 1, oldTotal);
    m_VertexTriangles.resize(m_VertexTriangles.size() + added.size());
    int* runs = m_VertexTriangles.data();
    const int* offsets = m_VertexOffsets.data(); // still the old offsets
    size_t shift = added.size(), end = added.size();
    int blockEnd = n; // the block is the vertices after the current gaining vertex up to here
    while (end > 0) {
        const int v = added[end - 1].first;
        size_t begin = end;
        while (begin > 0 && added[begin - 1].first == v)
            --begin;
        // The block after v moves by shift, then v's run by shift - its gain, its new
        // triangles after it.
        std::memmove(runs + offsets[v + 1] + shift, runs + offsets[v + 1],
                     sizeof(int) * static_cast<size_t>(offsets[blockEnd] - offsets[v + 1]));
        shift -= end - begin;
        std::memmove(runs + offsets[v] + shift, runs + offsets[v], sizeof(int) * static_cast<size_t>(offsets[v + 1] - offsets[v]));
        for (size_t i = begin; i < end; ++i)
            runs[offsets[v + 1] + shift + (i - begin)] = added[i].second;
        blockEnd = v;
        end = begin;
    }
    // Every run start moves by the number of triangles the vertices before it gained.
    for (int v = 0, i = 0; v <= n; ++v) {
        while (i < static_cast<int>(added.size()) && added[static_cast<size_t>(i)].first < v)
            ++i;
        m_VertexOffsets[static_cast<size_t>(v)] += i;
    }

    // Only an edge with both ends on appended triangles can gain a neighbour: the earlier
    // triangles around such vertices and the appended ones look again.
    m_TriNeighbours.resize(3 * static_cast<size_t>(m));
    for (size_t i = 0; i < added.size(); ++i) {
        const int v = added[i].first;
        if (v >= static_cast<int>(oldPoints) || (i > 0 && added[i - 1].first == v))
            continue;
        for (int j = m_VertexOffsets[v]; j < m_VertexOffsets[v + 1] && m_VertexTriangles[j] < first; ++j)
            FindNeighbours(m_VertexTriangles[j]);
    }
    for (int t = first; t < m; ++t)
        FindNeighbours(t);
}

void CQNLMeshEdges::MoveCorners(const std::vector<CQNLCornerMove>& moves)
{
    const std::vector<CQNLMeshTri>& tris = m_pMesh->m_Triangles;
    const size_t oldPoints = m_nBuiltPoints;
    const int n = m_pMesh->GetNumPoints();
    bool valid = tris.size() == m_nBuiltTriangles && m_pMesh->m_Points.size() >= oldPoints
                 && m_VertexOffsets.size() == oldPoints + 1 && m_TriNeighbours.size() == 3 * tris.size();
    for (size_t i = 0; i < moves.size() && valid; ++i) {
        const CQNLCornerMove& move = moves[i];
        valid = move.corner < 3 * tris.size() && move.from >= 0 && move.from < static_cast<int>(oldPoints)
                && move.to >= 0 && move.to < n && tris[move.corner / 3].v[move.corner % 3] == move.to;
    }
    if (!valid) {
        Build();
        return;
    }
    m_pBuiltTriangles = tris.data();
    m_pBuiltPoints = m_pMesh->m_Points.data();
    m_nBuiltPoints = m_pMesh->m_Points.size();

    // The vertices whose runs change, increasing, and the triangles that joined each.
    std::vector<int> changed;
    std::vector<std::pair<int, int>> joined; // (vertex, triangle)
    for (const CQNLCornerMove& move : moves) {
        changed.push_back(move.from);
        changed.push_back(move.to);
        joined.emplace_back(move.to, static_cast<int>(move.corner / 3));
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    std::sort(joined.begin(), joined.end());

    // Their runs as a build forms them: every triangle that held or now holds the vertex,
    // once per corner on it, in increasing index.
    std::vector<int> changedRuns;
    std::vector<size_t> starts(changed.size() + 1, 0);
    std::vector<int> candidates;
    for (size_t c = 0, j = 0; c < changed.size(); ++c) {
        const int v = changed[c];
        candidates.clear();
        if (v < static_cast<int>(oldPoints))
            candidates.assign(m_VertexTriangles.begin() + m_VertexOffsets[v], m_VertexTriangles.begin() + m_VertexOffsets[v + 1]);
        for (; j < joined.size() && joined[j].first == v; ++j)
            candidates.push_back(joined[j].second);
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int t : candidates)
            for (int corner : tris[t].v)
                if (corner == v)
                    changedRuns.push_back(t);
        starts[c + 1] = changedRuns.size();
    }

    if (!ShrinkRunsInPlace(changed, starts, changedRuns, n, oldPoints, m_VertexOffsets, m_VertexTriangles))
        CopyRunsAnew(changed, starts, changedRuns, n, oldPoints, m_VertexOffsets, m_VertexTriangles);

    // An edge can change its neighbour only when one of its ends is a changed vertex (its run
    // changed, or a triangle of it gained or lost the other end): the triangles around the
    // changed vertices look again.
    for (int t : changedRuns)
        FindNeighbours(t);
}

const CQNLMeshTri& CQNLMeshEdges::Triangle(int i) const
{
    return m_pMesh->m_Triangles[m_VertexTriangles[i]];
}

CQNLMeshTri* CQNLMeshEdges::GetNeighbour(int triangle, int edge) const
{
    const int q = GetNeighbourIndex(triangle, edge);
    return q < 0 ? nullptr : &m_pMesh->m_Triangles[q];
}

bool CQNLMeshEdges::MatchesMesh() const
{
    return m_pBuiltTriangles == m_pMesh->m_Triangles.data() && m_nBuiltTriangles == m_pMesh->m_Triangles.size() &&
           m_pBuiltPoints == m_pMesh->m_Points.data() && m_nBuiltPoints == m_pMesh->m_Points.size();
}

int CQNLMeshEdges::GetVertexTriangles(int vertex, std::vector<CQNLMeshTri*>& out) const
{
    CQNLMeshTri* base = m_pMesh->m_Triangles.data();
    const int begin = m_VertexOffsets[vertex], end = m_VertexOffsets[vertex + 1];
    for (int i = begin; i < end; ++i)
        out.push_back(base + m_VertexTriangles[i]);
    return end - begin;
}

int CQNLMeshEdges::GetTriangleNeighbours(int triangle, std::vector<CQNLMeshTri*>& out) const
{
    for (int k = 0; k < 3; ++k)
        out.push_back(GetNeighbour(triangle, k));
    return 3;
}

// Appends every corner of the vertex's triangles whose state is 0, setting it to 1.
void CQNLMeshEdges::CollectRing(int vertex, std::vector<CQNLPt*>& out)
{
    CQNLPt* points = m_pMesh->m_Points.data();
    for (int i = m_VertexOffsets[vertex]; i < m_VertexOffsets[vertex + 1]; ++i)
        for (int v : Triangle(i).v)
            if (points[v].state == 0) {
                points[v].state = 1;
                out.push_back(&points[v]);
            }
}

int CQNLMeshEdges::GetVertexNeighbours(int vertex, std::vector<CQNLPt*>& out)
{
    const size_t start = out.size();
    CQNLPt& centre = m_pMesh->m_Points[vertex];
    centre.state = 1;
    CollectRing(vertex, out);
    centre.state = 0;
    for (size_t i = start; i < out.size(); ++i)
        out[i]->state = 0;
    return static_cast<int>(out.size() - start);
}

int CQNLMeshEdges::GetVertexNeighboursMarked(int vertex, std::vector<CQNLPt*>& out, std::vector<bool>& marks) const
{
    const size_t start = out.size();
    CQNLPt* points = m_pMesh->m_Points.data();
    marks[vertex] = true;
    for (int i = m_VertexOffsets[vertex]; i < m_VertexOffsets[vertex + 1]; ++i)
        for (int v : Triangle(i).v)
            if (!marks[v]) {
                marks[v] = true;
                out.push_back(&points[v]);
            }
    marks[vertex] = false;
    for (size_t i = start; i < out.size(); ++i)
        marks[out[i] - points] = false;
    return static_cast<int>(out.size() - start);
}

int CQNLMeshEdges::GetVertexNeighboursKeepState(int vertex, std::vector<CQNLPt*>& out) const
{
    // A ring holds a handful of points: each corner is looked up among those this call has
    // appended, so nothing is written and the order is that of the marking walk.
    CQNLPt* points = m_pMesh->m_Points.data();
    const size_t start = out.size();
    for (int i = m_VertexOffsets[vertex]; i < m_VertexOffsets[vertex + 1]; ++i)
        for (int v : Triangle(i).v)
            if (v != vertex && std::find(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), &points[v]) == out.end())
                out.push_back(&points[v]);
    return static_cast<int>(out.size());
}

int CQNLMeshEdges::GetEdgesBetween(int a, int b, int ids[2]) const
{
    ids[0] = ids[1] = -1;
    if (a == b)
        return 0;
    const CQNLMeshTri* base = m_pMesh->m_Triangles.data();
    int count = 0;
    for (int i = m_VertexOffsets[a]; i < m_VertexOffsets[a + 1] && count < 2; ++i) {
        const CQNLMeshTri* t = &Triangle(i);
        int k = -1;
        for (int c = 0; c < 3; ++c)
            if (t->v[c] == b)
                k = c;
        if (k < 0)
            continue;
        // Edge k runs from b onwards; when it ends at a it is the edge, else the edge into b.
        const int edge = t->v[(k + 1) % 3] == a ? k : (k + 2) % 3;
        ids[count++] = 3 * static_cast<int>(t - base) + edge;
    }
    return count;
}
