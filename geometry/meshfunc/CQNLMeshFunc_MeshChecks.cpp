// The mesh toolbox: the six mesh checks. Each runs one parallel pass over the triangles or
// vertices into per-thread buffers that are joined in thread order (static contiguous chunks),
// so points and report lines come out in index order whatever the number of threads; the rare
// defects that need a "reported already" test are filtered afterwards on one thread.
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

namespace {

// What one check found: mesh vertices to copy into the output (in order) and report text; and
// the worker's corner buffer, which the check reuses from one element to the next.
struct Findings {
    std::vector<int> vertices;
    std::string report;
    std::vector<int> corners;
};

// Visits 0 .. n-1 in parallel, each worker filling its own findings, and joins them in order.
template <class Visit> Findings CollectInOrder(int n, Visit visit)
{
    const int threads = CObjTriMesh::ThreadCount(static_cast<size_t>(std::max(n, 0)));
    std::vector<Findings> parts(threads);
#pragma omp parallel num_threads(threads)
    {
        Findings& mine = parts[omp_get_thread_num()];
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i)
            visit(i, mine);
    }
    Findings all;
    for (Findings& part : parts) {
        all.vertices.insert(all.vertices.end(), part.vertices.begin(), part.vertices.end());
        all.report += part.report;
    }
    return all;
}

std::string TriangleLine(const CObjTriMesh* mesh, int t, bool spaceBeforeBreak)
{
    const CQNLMeshTri& tri = mesh->m_Triangles[t];
    return StrFormat(spaceBeforeBreak ? "Triangle %d with vertices %d, %d, %d \n" : "Triangle %d with vertices %d, %d, %d\n",
                     t, tri.v[0], tri.v[1], tri.v[2]);
}

// Number of the vertex's triangles that also use vertex b.
int TrianglesOnEdge(const CObjTriMesh* mesh, int a, int b)
{
    const int* first;
    const int n = mesh->GetEdges()->GetVertexTriangleIndices(a, first);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int* v = mesh->m_Triangles[first[i]].v;
        count += v[0] == b || v[1] == b || v[2] == b;
    }
    return count;
}

// The corners above `lowest` of the listed triangles, sorted, with repetitions, in the worker's
// buffer (valid until its next call).
const std::vector<int>& SortedCorners(const CQNLMeshTri* tris, const int* first, int n, int lowest, Findings& f)
{
    std::vector<int>& corners = f.corners;
    corners.clear();
    for (int i = 0; i < n; ++i)
        for (int c : tris[first[i]].v)
            if (c > lowest)
                corners.push_back(c);
    std::sort(corners.begin(), corners.end());
    return corners;
}

// Key of an unordered vertex pair.
uint64_t PairKey(int a, int b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b))) << 32) | static_cast<uint32_t>(std::max(a, b));
}

// Writes the report (header, blocks or "None\n" when nothing was found, closing line) and the result line.
std::string Finish(CQNLMonitor* monitor, const char* header, const std::string& report, bool none,
                   std::string& result, std::string line)
{
    monitor->Log(header + (none ? std::string("None\n") : report) + "\n");
    result = std::move(line);
    return result;
}

void CopyVertices(const CObjTriMesh* mesh, const std::vector<int>& vertices, CObjPtCloud* output)
{
    output->m_Points.reserve(output->m_Points.size() + vertices.size());
    for (int v : vertices)
        output->m_Points.push_back(mesh->m_Points[v]);
}

} // namespace

std::string CQNLMeshFunc::CheckOpenEdges(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    Findings found = CollectInOrder(mesh->GetNumTriangles(), [&](int t, Findings& f) {
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                f.vertices.push_back(mesh->m_Triangles[t].v[k]);
                f.vertices.push_back(mesh->m_Triangles[t].v[(k + 1) % 3]);
            }
    });
    CopyVertices(mesh, found.vertices, output);
    // Open edges are listed as points only; the report holds no line per edge.
    return Finish(m_pMonitor, "Open Edges:\n\n", "", found.vertices.empty(), result,
                  StrFormat("Open edges: %d", static_cast<int>(found.vertices.size() / 2)));
}

std::string CQNLMeshFunc::CheckMultiNeighbourEdges(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    // A pair is first met from its lower vertex (the triangle count is the same from both), so
    // reporting it only there reports it once.
    Findings found = CollectInOrder(mesh->GetNumPoints(), [&](int v, Findings& f) {
        const int* first;
        const int n = edges->GetVertexTriangleIndices(v, first);
        // Fast path: no higher neighbour shared by more than two triangles around v.
        const std::vector<int>& others = SortedCorners(tris, first, n, v, f);
        bool crowded = false;
        for (size_t i = 2; i < others.size() && !crowded; ++i)
            crowded = others[i] == others[i - 2];
        if (!crowded)
            return;
        std::vector<int> ring;
        for (int i = 0; i < n; ++i)
            for (int c : tris[first[i]].v)
                if (c != v && std::find(ring.begin(), ring.end(), c) == ring.end())
                    ring.push_back(c);
        for (int c : ring) {
            if (c < v || TrianglesOnEdge(mesh, v, c) <= 2)
                continue;
            f.vertices.push_back(v);
            f.vertices.push_back(c);
            f.report += StrFormat("\nOn edge between vertex %d and %d : \n", c, v);
            for (int i = 0; i < n; ++i) {
                const int* tv = tris[first[i]].v;
                if (tv[0] == c || tv[1] == c || tv[2] == c)
                    f.report += TriangleLine(mesh, first[i], true);
            }
        }
    });
    CopyVertices(mesh, found.vertices, output);
    return Finish(m_pMonitor, "Multi-neighbor Edges:\n", found.report, found.vertices.empty(), result,
                  StrFormat("Multi-neighbor edges: %d", static_cast<int>(found.vertices.size() / 2)));
}

std::string CQNLMeshFunc::CheckSingleVertexConnections(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    Findings found = CollectInOrder(mesh->GetNumPoints(), [&](int v, Findings& f) {
        const int* first;
        const int n = edges->GetVertexTriangleIndices(v, first);
        if (n < 2)
            return;
        // A closed fan has as many other vertices as triangles, an open fan one more.
        const std::vector<int>& corners = SortedCorners(tris, first, n, -1, f);
        int distinct = 0;
        for (size_t i = 0; i < corners.size(); ++i)
            distinct += corners[i] != v && (i == 0 || corners[i] != corners[i - 1]);
        if (distinct <= n + 1)
            return;
        f.vertices.push_back(v);
        f.report += StrFormat("Point %d \n", v);
        for (int i = 0; i < n; ++i) {
            const int* tv = tris[first[i]].v;
            f.report += StrFormat("  T%d: %d, %d, %d\n", first[i], tv[0], tv[1], tv[2]);
        }
    });
    CopyVertices(mesh, found.vertices, output);
    return Finish(m_pMonitor, "Single Vertex Connections:\n\n", found.report, found.vertices.empty(), result,
                  StrFormat("SVC points: %d", static_cast<int>(found.vertices.size())));
}

std::string CQNLMeshFunc::CheckInconsistentNormals(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    // Candidates as (g, n, A, B) in triangle order; multi-edges are no orientation defect.
    Findings candidates = CollectInOrder(mesh->GetNumTriangles(), [&](int g, Findings& f) {
        const int* gv = tris[g].v;
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(g, k);
            if (n < 0)
                continue;
            const int* nv = tris[n].v;
            int pos[2], found = 0;
            for (int i = 0; i < 3 && found < 2; ++i)
                if (gv[i] == nv[0] || gv[i] == nv[1] || gv[i] == nv[2])
                    pos[found++] = i;
            if (found < 2)
                continue;
            const int a = gv[pos[0]], b = gv[pos[1]];
            // From A the next vertex in g's cyclic order: B when g runs A -> B.
            const bool gForward = gv[(pos[0] + 1) % 3] == b;
            int na = 0;
            while (nv[na] != a)
                ++na;
            const bool nForward = nv[(na + 1) % 3] == b;
            if (gForward != nForward || TrianglesOnEdge(mesh, a, b) >= 3)
                continue;
            f.vertices.insert(f.vertices.end(), {g, n, a, b});
        }
    });
    std::unordered_set<uint64_t> reported;
    std::vector<int> vertices, pairs;
    std::string report;
    for (size_t i = 0; i < candidates.vertices.size(); i += 4) {
        const int g = candidates.vertices[i], n = candidates.vertices[i + 1];
        const int a = candidates.vertices[i + 2], b = candidates.vertices[i + 3];
        if (!reported.insert(PairKey(a, b)).second)
            continue;
        vertices.push_back(a);
        vertices.push_back(b);
        pairs.push_back(g);
        pairs.push_back(n);
        report += StrFormat("\nOn edge between vertex %d and %d : \n", b, a);
        report += TriangleLine(mesh, g, true) + TriangleLine(mesh, n, true);
    }
    CopyVertices(mesh, vertices, output);
    return Finish(m_pMonitor, "Inconsistent normals:\n", report, vertices.empty(), result,
                  StrFormat("Triangles with inconsistent normals: %d", CountInconsistentTriangles(pairs, mesh)));
}

std::string CQNLMeshFunc::CheckRedundantTriangles(std::string& result, std::vector<CQNLMeshTri*>& output,
                                                  CObjTriMesh* mesh)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* tris = mesh->m_Triangles.data();
    // Read-only pass: the vertices with some duplicated pair among their triangles. Only those
    // take part in the ordered pass, which marks what it reported in the triangle flags.
    Findings suspects = CollectInOrder(mesh->GetNumPoints(), [&](int v, Findings& f) {
        const int* first;
        const int n = edges->GetVertexTriangleIndices(v, first);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (SameTriangle(tris + first[i], tris + first[j], mesh)) {
                    f.vertices.push_back(v);
                    return;
                }
    });
    std::vector<int> saved;
    if (!suspects.vertices.empty()) {
        saved.reserve(mesh->m_Triangles.size());
        for (CQNLMeshTri& t : mesh->m_Triangles) {
            saved.push_back(t.flag);
            t.flag = -1;
        }
    }
    auto hasOpenEdge = [&](int t) {
        return edges->GetNeighbourIndex(t, 0) < 0 || edges->GetNeighbourIndex(t, 1) < 0 || edges->GetNeighbourIndex(t, 2) < 0;
    };
    const size_t before = output.size();
    std::string report;
    for (int v : suspects.vertices) {
        const int* first;
        const int n = edges->GetVertexTriangleIndices(v, first);
        for (int i = 0; i < n; ++i) {
            CQNLMeshTri* T = tris + first[i];
            if (T->flag >= 0)
                continue;
            for (int j = 0; j < n; ++j) {
                CQNLMeshTri* U = tris + first[j];
                if (j == i || !SameTriangle(T, U, mesh))
                    continue;
                output.push_back(hasOpenEdge(first[j]) ? T : U);
                report += TriangleLine(mesh, first[i], false);
                T->flag = 0;
                U->flag = 0;
            }
        }
    }
    for (size_t i = 0; i < saved.size(); ++i)
        mesh->m_Triangles[i].flag = saved[i];
    return Finish(m_pMonitor, "Redundant Triangles:\n\n", report, output.size() == before, result,
                  StrFormat("Redundant triangles: %d", static_cast<int>(output.size() - before)));
}

std::string CQNLMeshFunc::CheckDegeneratedTriangles(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh)
{
    const CQNLPt* p = mesh->m_Points.data();
    auto samePos = [p](int i, int j) { return p[i].x == p[j].x && p[i].y == p[j].y && p[i].z == p[j].z; };
    Findings found = CollectInOrder(mesh->GetNumTriangles(), [&](int t, Findings& f) {
        const int* v = mesh->m_Triangles[t].v;
        const bool first = v[0] == v[1] || samePos(v[0], v[1]);
        if (!first && v[1] != v[2] && !samePos(v[1], v[2]) && !samePos(v[0], v[2]) && v[0] != v[2])
            return;
        f.vertices.push_back(v[0]);
        f.vertices.push_back(first ? v[2] : v[1]);
        f.report += TriangleLine(mesh, t, false);
    });
    CopyVertices(mesh, found.vertices, output);
    return Finish(m_pMonitor, "Degenerated Triangles:\n\n", found.report, found.vertices.empty(), result,
                  StrFormat("Degenerated triangles: %d", static_cast<int>(found.vertices.size() / 2)));
}
