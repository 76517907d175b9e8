// The mesh toolbox: local repairs. Needle and cap removal and fold-over correction run on the
// half-edge form; single vertex connections are split per vertex from the edge topology's fans;
// the small-hole triangles close border loops of three and four edges.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/model/QnlRawVector.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// Distance a split vertex copy is moved towards its fan's first triangle (millimetres).
constexpr float kSplitOffset = 0.001893f;

// Local corner of the vertex in the triangle, -1 when it is none of them.
int CornerOf(const CQNLMeshTri& t, int v)
{
    for (int k = 0; k < 3; ++k)
        if (t.v[k] == v)
            return k;
    return -1;
}

// Local edge of t running from a to b, -1 when t has no such directed edge.
int DirectedEdge(const CQNLMeshTri& t, int a, int b)
{
    for (int k = 0; k < 3; ++k)
        if (t.v[k] == a && t.v[(k + 1) % 3] == b)
            return k;
    return -1;
}

// Walks the fan of triangle first around v: forward across the edges leaving v, then backward
// across the edges entering it. A step goes to the neighbour across the edge when that runs the
// edge the other way, sees the triangle back across it and is free; take(n) marks every
// triangle reached.
template <class Free, class Take>
void WalkFan(const CQNLMeshTri* base, const CQNLMeshEdges* edges, int v, int first, const Free& isFree, const Take& take)
{
    const auto step = [&](int c, int a, int b) {
        const int k = DirectedEdge(base[c], a, b);
        const int n = k < 0 ? -1 : edges->GetNeighbourIndex(c, k);
        if (n < 0 || !isFree(n))
            return -1;
        const int j = DirectedEdge(base[n], b, a);
        return j >= 0 && edges->GetNeighbourIndex(n, j) == c ? n : -1;
    };
    for (int direction = 0; direction < 2; ++direction)
        for (int c = first;;) {
            const int k = CornerOf(base[c], v);
            const int n = direction == 0 ? step(c, v, base[c].v[(k + 1) % 3]) : step(c, base[c].v[(k + 2) % 3], v);
            if (n < 0)
                break;
            take(n);
            c = n;
        }
}

// True when the walk from the first of the count triangles around v (run, increasing) reaches
// them all: one fan, as LabelVertexFans counts it. Visited triangles are kept in a short list
// instead of labels over the whole mesh; false (not decided) for a vertex of more triangles
// than the list holds.
bool IsOneFan(const CQNLMeshTri* base, const CQNLMeshEdges* edges, int v, const int* run, int count)
{
    constexpr int kListed = 32;
    if (count > kListed)
        return false;
    int visited[kListed];
    int n = 0;
    visited[n++] = run[0];
    WalkFan(
        base, edges, v, run[0], [&](int t) { return n < kListed && std::find(visited, visited + n, t) == visited + n; },
        [&](int t) { visited[n++] = t; });
    return n == count;
}

// Box, edge topology and normals of a mesh whose triangles were just replaced.
void RefreshMesh(CObjTriMesh* mesh)
{
    mesh->CalcBoundingBox();
    mesh->BuildEdges();
    mesh->CalcNormals();
}

} // namespace

int CQNLMeshFunc::RemoveDegenerateTriangles(CObjTriMesh* source, float ratio, float angle, CObjTriMesh* destination)
{
    const int total = m_pMonitor->StartTimer();
    int step = m_pMonitor->StartTimer();
    CQNLHalfEdgeStructure he;
    if (he.BuildFromMesh(source) != CQNLHalfEdgeStructure::kBuildOk) {
        m_pMonitor->Log("Removing degenerate triangles: not an oriented two-manifold mesh\n");
        return -1;
    }
    m_pMonitor->LogElapsed(step, "mesh -> HE");
    int collapses = 0, swaps = 0;
    if (ratio > 0.0f) {
        step = m_pMonitor->StartTimer();
        collapses = he.RemoveNeedles(ratio);
        if (collapses < 0)
            return -1;
        m_pMonitor->LogElapsed(step, "Needles");
    }
    if (angle > 0.0f) {
        step = m_pMonitor->StartTimer();
        swaps = he.SwapCaps(angle);
        if (swaps < 0)
            return -1;
        m_pMonitor->LogElapsed(step, "Caps");
    }
    m_pMonitor->LogFormat("%d edge collapses (needles), %d swaps (caps)\n", collapses, swaps);
    if (collapses == 0 && swaps == 0) {
        if (source != destination)
            *destination = *source;
        m_pMonitor->LogElapsed(total, "Removing degenerate triangles");
        return 0;
    }
    step = m_pMonitor->StartTimer();
    destination->Clear();
    he.WriteToMesh(destination);
    m_pMonitor->LogElapsed(step, "HE -> mesh");
    step = m_pMonitor->StartTimer();
    RefreshMesh(destination);
    m_pMonitor->LogElapsed(step, "Normals");
    m_pMonitor->LogElapsed(total, "Removing degenerate triangles");
    return 0;
}

int CQNLMeshFunc::CorrectFoldOvers(CObjTriMesh* source, float angle, CObjTriMesh* destination)
{
    CQNLHalfEdgeStructure he;
    if (he.BuildFromMesh(source) != CQNLHalfEdgeStructure::kBuildOk)
        return -1;
    const int swaps = he.CorrectFoldOvers(angle);
    if (swaps < 0)
        return -1;
    CObjTriMesh* work = source;
    if (swaps > 0) {
        destination->Clear();
        he.WriteToMesh(destination);
        work = destination;
    }
    RemoveBorderFoldOvers(work, angle, destination);
    RefreshMesh(destination);
    return 0;
}

int CQNLMeshFunc::LabelVertexFans(CObjTriMesh* mesh, int v, const std::vector<CQNLMeshTri*>& triangles, int* labels,
                                  std::vector<CQNLPt>& newPoints)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* base = mesh->m_Triangles.data();
    for (CQNLMeshTri* t : triangles)
        labels[t - base] = -1;
    int fans = 0;
    for (CQNLMeshTri* t0 : triangles) {
        const int first = static_cast<int>(t0 - base);
        if (labels[first] != -1)
            continue;
        const int f = fans++;
        labels[first] = f;
        WalkFan(
            base, edges, v, first, [&](int n) { return labels[n] == -1; }, [&](int n) { labels[n] = f; });
        if (f == 0)
            continue;
        const CQNLPt& p = mesh->m_Points[v];
        float centre[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& q = mesh->m_Points[t0->v[k]];
            centre[0] += q.x / 3, centre[1] += q.y / 3, centre[2] += q.z / 3;
        }
        const float d[3] = {centre[0] - p.x, centre[1] - p.y, centre[2] - p.z};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float s = len > kSplitOffset ? kSplitOffset / len : 0.5f;
        CQNLPt copy = p;
        copy.x += s * d[0], copy.y += s * d[1], copy.z += s * d[2];
        newPoints.push_back(copy);
    }
    return fans;
}

int CQNLMeshFunc::RemoveSingleVertexConnections(CObjTriMesh* source, CObjTriMesh* destination)
{
    if (source->m_Triangles.empty())
        return 0;
    const int total = m_pMonitor->StartTimer();
    const int removed = RemoveIndexDegenerateTriangles(source, destination);
    CObjTriMesh* mesh = removed > 0 ? destination : source;
    int step = m_pMonitor->StartTimer();
    mesh->UpdateEdges();
    m_pMonitor->LogElapsed(step, "SVC, edges");
    step = m_pMonitor->StartTimer();
    const int nt = mesh->GetNumTriangles();
    const int np = mesh->GetNumPoints();
    // Fan labels per triangle: every call writes the labels it reads (see LabelVertexFans), so
    // the arrays are sized without being filled.
    QnlRawVector<int> labels; // sized at the first vertex to split
    // The corners moved to a vertex's copies, in vertex order.
    std::vector<CQNLCornerMove> moved;
    std::vector<CQNLPt> newPoints;
    std::vector<CQNLMeshTri*> around;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* base = mesh->m_Triangles.data();
    // The vertices of more than one fan are found on all threads, each with its own labels;
    // they are then split in vertex order on this thread, which gives the points and corners
    // of one pass over every vertex.
    std::vector<char> split(static_cast<size_t>(np), 0);
#pragma omp parallel num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(nt)))
    {
        QnlRawVector<int> ownLabels; // sized at the first vertex the short walk leaves undecided
        std::vector<CQNLPt> ownPoints;
        std::vector<CQNLMeshTri*> ownAround;
#pragma omp for schedule(dynamic, 4096)
        for (int v = 0; v < np; ++v) {
            const int* run;
            const int count = edges->GetVertexTriangleIndices(v, run);
            if (count <= 1 || IsOneFan(base, edges, v, run, count))
                continue;
            ownAround.clear();
            edges->GetVertexTriangles(v, ownAround);
            if (ownLabels.empty())
                ownLabels.resize(static_cast<size_t>(nt));
            split[static_cast<size_t>(v)] = LabelVertexFans(mesh, v, ownAround, ownLabels.data(), ownPoints) > 1;
            ownPoints.clear();
        }
    }
    int svc = 0;
    for (int v = 0; v < np; ++v) {
        if (!split[static_cast<size_t>(v)])
            continue;
        if (labels.empty())
            labels.resize(static_cast<size_t>(nt));
        around.clear();
        edges->GetVertexTriangles(v, around);
        const int k = static_cast<int>(newPoints.size());
        if (LabelVertexFans(mesh, v, around, labels.data(), newPoints) <= 1)
            continue;
        ++svc;
        for (CQNLMeshTri* t : around) {
            const int ti = static_cast<int>(t - base);
            if (labels[ti] > 0) {
                moved.push_back({3 * static_cast<size_t>(ti) + CornerOf(*t, v), v, np + k + labels[ti] - 1});
                labels[ti] = 0;
            }
        }
    }
    m_pMonitor->LogFormat("%d SVC points, inserting %d points\n", svc, static_cast<int>(newPoints.size()));
    if (newPoints.empty()) {
        m_pMonitor->LogElapsed(step, "CSVC");
        return 0;
    }
    step = m_pMonitor->StartTimer();
    // In place, the edge topology the fans were found on is brought up to the moved corners (as
    // a rebuild gives it) and the rest of the derived data is dropped. A destination that is a
    // copy gets the points through a point-only mesh, which drops its edges, grid, cached
    // lengths and centre in one go.
    const bool inPlace = destination == mesh;
    if (inPlace) {
        destination->m_Points.insert(destination->m_Points.end(), newPoints.begin(), newPoints.end());
    } else {
        CObjTriMesh added;
        added.m_Points.swap(newPoints);
        destination->Append(&added);
    }
    for (const CQNLCornerMove& move : moved)
        destination->m_Triangles[move.corner / 3].v[move.corner % 3] = move.to;
    if (inPlace)
        destination->DropDerivedDataAfterMovingCorners(moved);
    destination->CalcBoundingBox();
    m_pMonitor->LogElapsed(step, "SVC, duplicating vertices");
    m_pMonitor->LogElapsed(total, "SVC, total");
    return 0;
}

void CQNLMeshFunc::PropagateOrientation(CObjTriMesh* mesh, std::vector<CQNLMeshTri*>& stack, int& plusCount,
                                        int& minusCount, std::vector<CQNLMeshTri*>* reached)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* base = mesh->m_Triangles.data();
    while (!stack.empty()) {
        CQNLMeshTri* r = stack.back();
        stack.pop_back();
        if (reached)
            reached->push_back(r);
        const int ri = static_cast<int>(r - base);
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(ri, k);
            if (n < 0 || base[n].flag != 0)
                continue;
            if (DirectedEdge(base[n], r->v[(k + 1) % 3], r->v[k]) >= 0) {
                base[n].flag = r->flag;
                (r->flag > 0 ? plusCount : minusCount) += 1;
            } else {
                base[n].flag = -r->flag;
            }
            stack.push_back(base + n);
        }
    }
}

bool CQNLMeshFunc::HoleTriangle(CObjTriMesh* mesh, const CQNLPt& pa, const CQNLPt& pb, const CQNLPt& pc,
                                CQNLMeshTri& out)
{
    int a = BorderPointVertex(mesh, pa);
    int b = BorderPointVertex(mesh, pb);
    const int c = BorderPointVertex(mesh, pc);
    if (a < 0 || b < 0 || c < 0)
        return false;
    // A traced border runs a -> b; the closing triangle runs against it.
    if (mesh->m_Triangles[pa.state / 3].v[(pa.state % 3 + 1) % 3] == b)
        std::swap(a, b);
    out = CQNLMeshTri{};
    out.v[0] = a, out.v[1] = b, out.v[2] = c;
    out.flag = 0;
    const CQNLPt* p = mesh->m_Points.data();
    const float p0[3] = {p[a].x, p[a].y, p[a].z}, p1[3] = {p[b].x, p[b].y, p[b].z}, p2[3] = {p[c].x, p[c].y, p[c].z};
    float n[3];
    mesh->CalcNormal(p0, p1, p2, n);
    out.nx = n[0], out.ny = n[1], out.nz = n[2];
    return true;
}

void CQNLMeshFunc::CloseThreeSidedHole(CObjTriMesh* mesh, CObjPtCloud* polyline, std::vector<CQNLMeshTri>& out)
{
    if (polyline->m_Points.size() != 3)
        return;
    const std::vector<CQNLPt>& p = polyline->m_Points;
    CQNLMeshTri t;
    if (HoleTriangle(mesh, p[0], p[1], p[2], t))
        out.push_back(t);
}

void CQNLMeshFunc::CloseFourSidedHole(CObjTriMesh* mesh, CObjPtCloud* polyline, std::vector<CQNLMeshTri>& out)
{
    const int s = ChooseQuadDiagonal(mesh, polyline);
    if (s < 0)
        return;
    const std::vector<CQNLPt>& p = polyline->m_Points;
    const int a = s + 1;
    CQNLMeshTri t0, t1;
    if (HoleTriangle(mesh, p[(a + 3) % 4], p[a % 4], p[(a + 1) % 4], t0) &&
        HoleTriangle(mesh, p[(a + 1) % 4], p[(a + 2) % 4], p[(a + 3) % 4], t1)) {
        out.push_back(t0);
        out.push_back(t1);
    }
}
