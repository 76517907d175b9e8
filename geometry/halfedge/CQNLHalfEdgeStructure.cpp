// Half-edge form of a mesh: build, write-back and navigation.
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

namespace {

// Half-edge of triangle q (vertex indices tri.v) that ends at mesh vertex v: 3q when v is
// corner 1, 3q + 1 when corner 2, else 3q + 2.
int HalfEdgeEndingAt(const CQNLMeshTri& tri, int q, int v)
{
    // Half-edge k of a triangle ends at corner (k + 1) mod 3, so corner 0 is reached by k = 2.
    // With q = 5 and corners (7, 4, 9), v = 4 gives 15, v = 9 gives 16 and v = 7 gives 17. The
    // caller must pass one of the corners, since anything else also falls through to 3q + 2.
    return 3 * q + (tri.v[1] == v ? 0 : tri.v[2] == v ? 1 : 2);
}

} // namespace

// Works in passes that depend on each other: validate indices, number the used points, size the
// vectors, then fill vertices, targets, links and twins, and check the result last. The mesh must
// be valid on return from each pass, because the next one indexes with what it wrote.
int CQNLHalfEdgeStructure::BuildFromMesh(CObjTriMesh* mesh)
{
    m_HalfEdges.clear();
    m_Vertices.clear();
    m_FaceNormals.clear();
    m_Marks.clear();
    m_nTriangles = 0;

    const int m = mesh->GetNumTriangles(), n = mesh->GetNumPoints();
    // Indices are checked before the edge topology reads them.
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        const int* v = t.v;
        // Distinct corners matter as well as the range: HalfEdgeEndingAt tells the three
        // half-edges apart by their corner indices.
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= n || v[1] >= n || v[2] >= n || v[0] == v[1] ||
            v[1] == v[2] || v[2] == v[0]) {
            m_pMonitor->LogFormat("Half-edge build: invalid triangle %d\n", static_cast<int>(&t - mesh->m_Triangles.data()));
            return kInvalidTriangle;
        }
    }
    const int threads = CObjTriMesh::ThreadCount(m);
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();

    // Points without triangles keep -1 and get no vertex record. With four points of which point 1
    // is unused, the map becomes 0, -1, 1, 2 and used ends at 3.
    std::vector<int> map(n, -1);
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const int* first;
        if (edges->GetVertexTriangleIndices(i, first) > 0)
            map[i] = used++;
    }

    m_nTriangles = m;
    // The vectors get their final size before the first pointer is taken. Targets, links and twins
    // are raw pointers into them, so a later reallocation would leave these dangling.
    m_HalfEdges.assign(3 * static_cast<size_t>(m), CHalfEdge{});
    m_Vertices.assign(used, CHalfEdgeVertex{});
    m_FaceNormals.assign(3 * static_cast<size_t>(m), 0.0f);
    m_Marks.assign(3 * static_cast<size_t>(m), false);

    const CQNLPt* pts = mesh->m_Points.data();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    CHalfEdge* he = m_HalfEdges.data();
    CHalfEdgeVertex* vx = m_Vertices.data();

#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < n; ++i) {
        if (map[i] < 0)
            continue;
        CHalfEdgeVertex& v = vx[map[i]];
        v.x = pts[i].x;
        v.y = pts[i].y;
        v.z = pts[i].z;
        v.m_nFlag = pts[i].state;
        v.m_nColour = pts[i].colour;
        // Each vertex starts as inner; the twin pass below lowers it to 4 when it finds a border
        // edge there, so this pass has to come first.
        v.m_nState = 5;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int t = 0; t < m; ++t) {
        for (int k = 0; k < 3; ++k)
            he[3 * t + k].m_pTarget = vx + map[tris[t].v[(k + 1) % 3]];
        m_FaceNormals[3 * t] = tris[t].nx;
        m_FaceNormals[3 * t + 1] = tris[t].ny;
        m_FaceNormals[3 * t + 2] = tris[t].nz;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < n; ++i) {
        if (map[i] < 0)
            continue;
        const int* first;
        edges->GetVertexTriangleIndices(i, first);
        // A mapped point has at least one triangle, so the first entry exists.
        const int T = first[0];
        // Half-edge k starts at corner k, so the link starts at point i. For T = 2 with corners
        // (7, 4, 9) and i = 9, it is half-edge 8.
        vx[map[i]].m_pLink = he + 3 * T + (tris[T].v[0] == i ? 0 : tris[T].v[1] == i ? 1 : 2);
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int t = 0; t < m; ++t) {
        for (int k = 0; k < 3; ++k) {
            // The twin runs the other way, so it ends where this half-edge starts, at corner k.
            // With triangles 0 = (0, 1, 2) and 1 = (2, 1, 3), half-edge 1 runs from 1 to 2; vertex
            // 1 is corner 1 of the neighbour, which gives half-edge 3, from 2 to 1.
            const int N = edges->GetNeighbourIndex(t, k);
            if (N >= 0) {
                he[3 * t + k].m_pTwin = he + HalfEdgeEndingAt(tris[N], N, tris[t].v[k]);
                continue;
            }
            // Several threads may mark one vertex; every write stores the same value.
            int* a = &vx[map[tris[t].v[k]]].m_nState;
            int* b = &vx[map[tris[t].v[(k + 1) % 3]]].m_nState;
#pragma omp atomic write
            *a = 4;
#pragma omp atomic write
            *b = 4;
        }
    }

    // The check walks links and twins, so it can run only once both are filled in.
    const int check = CheckManifold(mesh, map);
    if (check != kBuildOk) {
        m_pMonitor->LogFormat("Half-edge build: mesh is not manifold (%d)\n", check);
        m_HalfEdges.clear();
        m_Vertices.clear();
        m_FaceNormals.clear();
        m_Marks.clear();
        m_nTriangles = 0;
    }
    return check;
}

int CQNLHalfEdgeStructure::CheckManifold(const CObjTriMesh* mesh, const std::vector<int>& vertexMap)
{
    const int m = mesh->GetNumTriangles(), n = mesh->GetNumPoints();
    const int threads = CObjTriMesh::ThreadCount(m);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    int badEdge = 0, badVertex = 0;

    // A twin must run the edge backwards and point back at the half-edge.
#pragma omp parallel for schedule(static) num_threads(threads) reduction(| : badEdge)
    for (int i = 0; i < 3 * m; ++i) {
        CHalfEdge* h = &m_HalfEdges[i];
        CHalfEdge* t = h->m_pTwin;
        // Catches neighbours of equal direction: for (0, 1, 2) and (0, 1, 3), half-edge 0 gets
        // twin 5, which runs from 3 to 0, so its start is not vertex 1.
        if (t && (t->m_pTwin != h || t->m_pTarget != Prev(h)->m_pTarget || Prev(t)->m_pTarget != h->m_pTarget))
            badEdge = 1;
    }
    if (badEdge)
        return kNonManifoldEdge;

    // With mutual twins the walk Next(twin(h)) visits one fan; it must meet all the vertex's
    // triangles. The walk is bounded by the triangle count, so it ends on any input.
#pragma omp parallel for schedule(static) num_threads(threads) reduction(| : badVertex)
    for (int i = 0; i < n; ++i) {
        if (vertexMap[i] < 0)
            continue;
        const int* first;
        const int count = edges->GetVertexTriangleIndices(i, first);
        CHalfEdge* link = m_Vertices[vertexMap[i]].m_pLink;
        int found = 0;
        CHalfEdge* h = link;
        bool open = false;
        do {
            ++found;
            if (!h->m_pTwin) {
                open = true;
                break;
            }
            // The twin ends at the vertex, so its successor starts there again, one triangle
            // further round.
            h = Next(h->m_pTwin);
        } while (h != link && found <= count);
        // A border stopped the first walk, so the triangles on the other side of the link are
        // counted in the opposite direction. The link itself is already counted.
        if (open)
            for (h = Prev(link)->m_pTwin; h && found <= count; h = Prev(h)->m_pTwin)
                ++found;
        // Two fans of 3 and 2 triangles meeting at one vertex give count 5 but found 3.
        if (found != count)
            badVertex = 1;
    }
    return badVertex ? kNonManifoldVertex : kBuildOk;
}

void CQNLHalfEdgeStructure::WriteToMesh(CObjTriMesh* mesh)
{
    mesh->m_Triangles.reserve(mesh->m_Triangles.size() + m_HalfEdges.size() / 3);
    mesh->m_Points.reserve(mesh->m_Points.size() + m_Vertices.size());
    // From here the state means "not written yet" and then the point index. The border and inner
    // marks are lost, so the border tests need a fresh build afterwards.
    for (CHalfEdgeVertex& v : m_Vertices)
        v.m_nState = -1;
    const size_t triangles = m_HalfEdges.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        CHalfEdgeVertex* c[3] = {m_HalfEdges[3 * t].m_pTarget, m_HalfEdges[3 * t + 1].m_pTarget,
                                 m_HalfEdges[3 * t + 2].m_pTarget};
        // Removed triangles remain as records with null targets and are passed over here.
        if (!c[0] || !c[1] || !c[2] || !c[0]->m_pLink || !c[1]->m_pLink || !c[2]->m_pLink || c[0] == c[1] ||
            c[1] == c[2] || c[2] == c[0])
            continue;
        CQNLMeshTri tri;
        for (int k = 0; k < 3; ++k) {
            if (c[k]->m_nState == -1) {
                // Read before the point is added, so it is the index that point receives. A mesh
                // already holding 10 points gives the first new one index 10.
                c[k]->m_nState = mesh->GetNumPoints();
                CQNLPt p;
                p.x = c[k]->x;
                p.y = c[k]->y;
                p.z = c[k]->z;
                p.state = c[k]->m_nFlag;
                p.colour = c[k]->m_nColour;
                mesh->AddPoint(p);
            }
            tri.v[k] = c[k]->m_nState;
        }
        tri.nx = m_FaceNormals[3 * t];
        tri.ny = m_FaceNormals[3 * t + 1];
        tri.nz = m_FaceNormals[3 * t + 2];
        tri.flag = 0;
        mesh->AddTriangle(tri);
    }
    // The mesh's derived data no longer match its records.
    mesh->DeleteEdges();
    mesh->DeleteMeshGrid();
    mesh->InvalidateDisplayList();
}

void CQNLHalfEdgeStructure::GetHalfEdgeVertexIndices(CHalfEdge* h, int& start, int& end)
{
    const CHalfEdgeVertex* s = Prev(h)->m_pTarget;
    start = s ? Index(s) : -1;
    end = h->m_pTarget ? Index(h->m_pTarget) : -1;
}

void GetHalfEdgeEnds(CQNLHalfEdgeStructure& structure, CHalfEdge* h, CHalfEdgeVertex*& start, CHalfEdgeVertex*& end)
{
    start = structure.Prev(h)->m_pTarget;
    end = h->m_pTarget;
}

int CQNLHalfEdgeStructure::CountBorderEnds(CHalfEdge* h)
{
    const CHalfEdgeVertex* s = Prev(h)->m_pTarget;
    const CHalfEdgeVertex* e = h->m_pTarget;
    return (s && s->m_nState == 4) + (e && e->m_nState == 4);
}

void CQNLHalfEdgeStructure::GetVertexPosition(int vertex, float& x, float& y, float& z) const
{
    const CHalfEdgeVertex& v = m_Vertices[vertex];
    x = v.x;
    y = v.y;
    z = v.z;
}

// Moves the vertex only; face normals around it stay as they were until UpdateFaceNormal is called
// for those triangles.
void CQNLHalfEdgeStructure::SetVertexPosition(int vertex, const float* position)
{
    CHalfEdgeVertex& v = m_Vertices[vertex];
    v.x = position[0];
    v.y = position[1];
    v.z = position[2];
}

// The search is directed: in a lone triangle (0, 1, 2), the pair 0, 1 is found but 1, 0 gives
// null. A failed fan walk also gives null, so null does not prove that the edge is absent.
CHalfEdge* CQNLHalfEdgeStructure::FindHalfEdge(int a, int b)
{
    m_Scratch.clear();
    if (GetOutgoingHalfEdges(&m_Vertices[a], m_Scratch) < 0)
        return nullptr;
    for (CHalfEdge* h : m_Scratch)
        if (h->m_pTarget == &m_Vertices[b])
            return h;
    return nullptr;
}

void CQNLHalfEdgeStructure::UpdateFaceNormal(CHalfEdge* h)
{
    CHalfEdge* n = Next(h);
    float* out = &m_FaceNormals[3 * static_cast<size_t>(Triangle(h))];
    // A removed triangle has no positions to read, so its normal becomes zero.
    if (!h->m_pTarget || !n->m_pTarget || !Next(n)->m_pTarget) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // Starting from another half-edge of the triangle only rotates the three corners, which keeps
    // the orientation.
    m_pMath->TriangleNormal(Pos(h->m_pTarget), Pos(n->m_pTarget), Pos(Next(n)->m_pTarget), out);
}
