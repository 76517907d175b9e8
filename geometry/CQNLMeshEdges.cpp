#include "geometry/CQNLMeshEdges.h"

#include <omp.h>

#include "objects/CObjTriMesh.h"

CQNLMeshEdges::CQNLMeshEdges(CObjTriMesh* mesh) : m_pMesh(mesh)
{
    Build();
    m_StateScratch.reserve(20);
}

void CQNLMeshEdges::Build()
{
    const std::vector<CQNLMeshTri>& tris = m_pMesh->m_Triangles;
    const int n = m_pMesh->GetNumPoints();
    const int m = m_pMesh->GetNumTriangles();
    m_pBuiltTriangles = tris.data();
    m_pBuiltPoints = m_pMesh->m_Points.data();
    m_nBuiltTriangles = tris.size();
    m_nBuiltPoints = m_pMesh->m_Points.size();

    // Triangles around each vertex: count, prefix sums, then fill in triangle order so that
    // every vertex's run is in increasing triangle index.
    m_VertexOffsets.assign(static_cast<size_t>(n) + 1, 0);
    for (const CQNLMeshTri& t : tris)
        for (int v : t.v)
            ++m_VertexOffsets[v + 1];
    for (int i = 1; i <= n; ++i)
        m_VertexOffsets[i] += m_VertexOffsets[i - 1];
    m_VertexTriangles.resize(m_VertexOffsets[n]);
    std::vector<int> cursor(m_VertexOffsets.begin(), m_VertexOffsets.end() - 1);
    for (int t = 0; t < m; ++t)
        for (int v : tris[t].v)
            m_VertexTriangles[cursor[v]++] = t;

    // Neighbour across edge (a, b): among the triangles around a that also contain b, other
    // than the triangle itself, the one of highest index (the last in a's run). Each triangle
    // writes only its own three entries, so any thread count gives the same result.
    m_TriNeighbours.resize(3 * static_cast<size_t>(m));
    const CQNLMeshTri* base = tris.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(m))
    for (int t = 0; t < m; ++t) {
        const CQNLMeshTri& tri = base[t];
        for (int k = 0; k < 3; ++k) {
            const int a = tri.v[k], b = tri.v[(k + 1) % 3];
            int found = -1;
            for (int i = m_VertexOffsets[a]; i < m_VertexOffsets[a + 1]; ++i) {
                const int q = m_VertexTriangles[i];
                const int* v = base[q].v;
                if (q != t && (v[0] == b || v[1] == b || v[2] == b))
                    found = q;
            }
            m_TriNeighbours[3 * static_cast<size_t>(t) + k] = found;
        }
    }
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

int CQNLMeshEdges::GetVertexNeighboursKeepState(int vertex, std::vector<CQNLPt*>& out)
{
    CQNLPt* points = m_pMesh->m_Points.data();
    const int begin = m_VertexOffsets[vertex], end = m_VertexOffsets[vertex + 1];
    m_StateScratch.clear();
    for (int i = begin; i < end; ++i)
        for (int v : Triangle(i).v)
            m_StateScratch.push_back(points[v].state);
    m_StateScratch.push_back(points[vertex].state);

    for (int i = begin; i < end; ++i)
        for (int v : Triangle(i).v)
            points[v].state = 0;
    points[vertex].state = 1;
    CollectRing(vertex, out);

    // Restore in the order saved: each triangle's three corners, then the centre.
    size_t s = 0;
    for (int i = begin; i < end; ++i)
        for (int v : Triangle(i).v)
            points[v].state = m_StateScratch[s++];
    points[vertex].state = m_StateScratch[s];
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
