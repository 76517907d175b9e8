// Inserting a projected curve into a mesh as vertices and edges with side marks, and splitting
// the mesh along it into the part left of the curve and the rest.

#include "meshops/clip/CQNLClipMesh.h"

#include <unordered_map>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// The vertex of the work mesh made for the curve point; appended (normal of the triangle being
// cut) the first time the point is met, so a crossing point gets one vertex for both sides.
int CurveVertex(CObjTriMesh* work, CQNLPt& point, const CQNLMeshTri& tri)
{
    if (point.state < 0) {
        CQNLPt v{};
        v.x = point.x, v.y = point.y, v.z = point.z;
        v.nx = tri.nx, v.ny = tri.ny, v.nz = tri.nz;
        v.colour = 0xC0C0C0;
        v.state = 0;
        point.state = work->GetNumPoints();
        work->AddPoint(v);
    }
    return point.state;
}

void AddMarkedTriangle(CObjTriMesh* work, const CQNLMeshTri& source, int a, int b, int c, int flag)
{
    CQNLMeshTri t = source;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.flag = flag;
    work->AddTriangle(t);
}

// Appends triangle t of the source to the target, mapping its vertices to compact new indices
// in the order of first use.
void CopyTriangleCompact(const CObjTriMesh* source, const CQNLMeshTri& t, CObjTriMesh* target,
                         std::unordered_map<int, int>& map)
{
    CQNLMeshTri copy = t;
    copy.flag = 0;
    for (int k = 0; k < 3; ++k) {
        auto [it, added] = map.try_emplace(t.v[k], target->GetNumPoints());
        if (added)
            target->AddPoint(source->m_Points[t.v[k]]);
        copy.v[k] = it->second;
    }
    target->AddTriangle(copy);
}

} // namespace

int CQNLClipMesh::InsertCurveIntoMesh(CObjTriMesh* mesh, CObjPtCloud* curve, bool closed, CObjTriMesh* output)
{
    mesh->UpdateEdges();
    const int n = curve->GetNumPoints();
    const int segments = closed ? n : n - 1;
    // The side marks go into the copy's triangle flags; the mesh is only read.
    CObjTriMesh work;
    work.m_Points = mesh->m_Points;
    work.m_Triangles = mesh->m_Triangles;
    for (CQNLMeshTri& t : work.m_Triangles)
        t.flag = 0;
    work.m_Points.reserve(mesh->m_Points.size() + n);
    work.m_Triangles.reserve(mesh->m_Triangles.size() + 3 * static_cast<size_t>(n) + 4);

    std::vector<int> codes(n);
    for (int i = 0; i < n; ++i) {
        codes[i] = curve->m_Points[i].state;
        curve->m_Points[i].state = -1;
    }

    struct Entry {
        int triangle, edge, point;
        bool start;
    };
    std::vector<Entry> entries;
    int skipped = 0;
    for (int i = 1; i <= segments; ++i) {
        const int p = i - 1, q = i % n;
        int a = codes[p], b = codes[q];
        const int h = a < 0 || b < 0 ? -1 : SharedTriangle(mesh, a, b);
        // A segment without a common triangle, a second passage through a triangle already cut
        // or two points on one edge (the curve runs along that edge) gives no cut.
        if (h < 0 || work.m_Triangles[h].flag == -1 || a % 3 == b % 3) {
            ++skipped;
            continue;
        }
        work.m_Triangles[h].flag = -1;
        SplitTriangleBySegment(&work, h, curve->m_Points[p], curve->m_Points[q], a % 3, b % 3);
        entries.push_back({h, a % 3, p, true});
        entries.push_back({h, b % 3, q, false});
    }
    // The triangles beside the cut ones (ends of an open curve, skipped segments) are halved at
    // the curve point so that the side marks reach every triangle next to the curve.
    for (const Entry& e : entries) {
        int r = -1;
        const int edge = QnlNeighbourEdge(mesh, e.triangle, e.edge, &r);
        if (r < 0 || work.m_Triangles[r].flag == -1)
            continue;
        SplitTriangleAtPoint(&work, r, curve->m_Points[e.point], edge, e.start);
        work.m_Triangles[r].flag = -1;
    }
    if (skipped > 0)
        m_pMonitor->LogFormat("Insert curve: %d of %d segments not inserted\n", skipped, segments);
    work.CopyUnmarkedTo(output);
    return skipped;
}

void CQNLClipMesh::SplitTriangleBySegment(CObjTriMesh* work, int triangle, CQNLPt& P, CQNLPt& Q, int m, int b)
{
    const CQNLMeshTri T = work->m_Triangles[triangle];
    const int p = CurveVertex(work, P, T);
    const int q = CurveVertex(work, Q, T);
    const int* V = T.v;
    // The corner shared by edges m and b gets the corner triangle; the rule repeats for every
    // rotation of the corners. Entering on the edge before that corner (b = m + 1) puts the
    // corner on the right of the curve, entering on the edge after it on the left.
    if ((m + 1) % 3 == b) {
        const int c = b, o1 = (b + 1) % 3, o2 = (b + 2) % 3;
        AddMarkedTriangle(work, T, p, V[c], q, 2);
        AddMarkedTriangle(work, T, p, q, V[o1], 1);
        AddMarkedTriangle(work, T, p, V[o1], V[o2], 1);
    } else {
        const int c = m, o1 = (m + 1) % 3, o2 = (m + 2) % 3;
        AddMarkedTriangle(work, T, q, V[c], p, 1);
        AddMarkedTriangle(work, T, q, p, V[o1], 2);
        AddMarkedTriangle(work, T, q, V[o1], V[o2], 2);
    }
}

void CQNLClipMesh::SplitTriangleAtPoint(CObjTriMesh* work, int triangle, CQNLPt& P, int k, bool start)
{
    const CQNLMeshTri T = work->m_Triangles[triangle];
    const int p = CurveVertex(work, P, T);
    const int* V = T.v;
    // The half holding the edge's start corner lies left of a curve that enters through the
    // edge (the segment ends on it) and right of one that leaves through it.
    const int withStart = start ? 2 : 1, other = start ? 1 : 2;
    if (k == 0) {
        AddMarkedTriangle(work, T, p, V[2], V[0], withStart);
        AddMarkedTriangle(work, T, p, V[1], V[2], other);
    } else if (k == 1) {
        AddMarkedTriangle(work, T, p, V[0], V[1], withStart);
        AddMarkedTriangle(work, T, p, V[2], V[0], other);
    } else {
        AddMarkedTriangle(work, T, p, V[0], V[1], other);
        AddMarkedTriangle(work, T, p, V[1], V[2], withStart);
    }
}

int CQNLClipMesh::SplitMesh(CObjTriMesh* mesh, CObjPtCloud* curve, bool closed, CObjTriMesh* inner,
                            CObjTriMesh* outer, CObjPtCloud* projected, int start, int end, float radius)
{
    const bool progress = start >= 1 && end >= 1;
    auto show = [&](int value) {
        if (progress)
            QnlUI().ShowProgress(value);
    };
    show(static_cast<int>((end - start) * 0.33 + start) * 10);
    m_bClosed = closed;
    if (ProjectPolyline(curve, closed, mesh, projected, radius) != 0)
        return -1;
    show(static_cast<int>((end - start) * 0.66 + start) * 10);

    CObjTriMesh work;
    const int skipped = InsertCurveIntoMesh(mesh, projected, closed, &work);
    (void)skipped; // a leak through a gap is detected by the region growing
    show(end * 10);
    const int timer = m_pMonitor->StartTimer();
    if (SplitByRegionGrowing(&work, inner, outer) != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Splitting");
    for (CObjTriMesh* part : {inner, outer}) {
        part->CalcBoundingBox();
        part->UpdateEdges();
        part->CalcCreaseNormals();
    }
    return 0;
}

int CQNLClipMesh::SplitMeshWithCurveObject(CObjTriMesh* mesh, CQNLObject* curve, float radius, CObjTriMesh* inner,
                                           CObjTriMesh* outer, CObjPtCloud* projected)
{
    CObjPtCloud polyline;
    bool closed = false;
    if (!CurveObjectToPolyline(curve, polyline, closed))
        return -1;
    const int result = SplitMesh(mesh, &polyline, closed, inner, outer, projected, 0, 100, radius);
    QnlUI().ShowProgress(0);
    return result;
}

int CQNLClipMesh::SplitByRegionGrowing(CObjTriMesh* work, CObjTriMesh* inner, CObjTriMesh* outer)
{
    work->UpdateEdges();
    const CQNLMeshEdges* edges = work->GetEdges();
    const int nt = work->GetNumTriangles();
    std::vector<CQNLMeshTri>& tris = work->m_Triangles;

    // The unmarked triangles just beyond the right-hand side of the curve: reaching them means
    // the growth from the left side went through the curve.
    std::vector<char> isOuterNeighbour(nt, 0);
    for (int t = 0; t < nt; ++t)
        if (tris[t].flag == 2)
            for (int k = 0; k < 3; ++k) {
                const int nb = edges->GetNeighbourIndex(t, k);
                if (nb >= 0 && tris[nb].flag == 0)
                    isOuterNeighbour[nb] = 1;
            }
    int outerCount = 0;
    for (char c : isOuterNeighbour)
        outerCount += c;

    CObjTriMesh grown;
    grown.m_Triangles.reserve(nt);
    grown.m_Points.reserve(work->m_Points.size());
    std::unordered_map<int, int> map;
    std::vector<int> stack;
    for (int t = 0; t < nt; ++t)
        if (tris[t].flag == 1) {
            tris[t].flag = 3;
            stack.push_back(t);
        }
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        CopyTriangleCompact(work, tris[t], &grown, map);
        for (int k = 0; k < 3; ++k) {
            const int nb = edges->GetNeighbourIndex(t, k);
            if (nb >= 0 && tris[nb].flag != 3 && tris[nb].flag != 2) {
                tris[nb].flag = 3;
                stack.push_back(nb);
            }
        }
    }
    int reached = 0;
    for (int t = 0; t < nt; ++t)
        reached += isOuterNeighbour[t] && tris[t].flag == 3;
    m_pMonitor->LogFormat("%d of %d outer neighbors reached by region growing\n", reached, outerCount);
    // A curve that marks no outer neighbour (nothing on its right, or no cut at all) does not
    // separate anything, so it fails as a leak does.
    if (outerCount == 0 || 2 * reached > outerCount) {
        m_pMonitor->LogFormat("Splitting failed, penetration!\n");
        return -1;
    }
    inner->Clear();
    inner->m_Points.swap(grown.m_Points);
    inner->m_Triangles.swap(grown.m_Triangles);
    outer->Clear();
    map.clear();
    for (const CQNLMeshTri& t : tris)
        if (t.flag != 3)
            CopyTriangleCompact(work, t, outer, map);
    return 0;
}
