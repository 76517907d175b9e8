// The mesh toolbox: border loops.
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

namespace {

// The border edge that continues the border edge k of triangle t at its end vertex v: turns
// through v's fan over shared edges, away from the edge it came by, until an edge leaves v
// without a neighbour. Where the turn cannot be made (an edge whose neighbour runs the same
// way, or a fan that does not end), the lowest border edge id leaving v is taken. -1 when v
// has no border edge leaving it.
int NextBorderEdge(const CObjTriMesh* mesh, const CQNLMeshEdges* edges, int t, int k)
{
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    const int v = tris[t].v[(k + 1) % 3];
    const int* around;
    const int valence = edges->GetVertexTriangleIndices(v, around);
    int cur = t, kk = (k + 1) % 3;
    for (int step = 0; step <= valence; ++step) {
        const int n = edges->GetNeighbourIndex(cur, kk);
        if (n < 0)
            return 3 * cur + kk;
        const int x = tris[cur].v[(kk + 1) % 3];
        int m = 0;
        while (m < 3 && !(tris[n].v[m] == x && tris[n].v[(m + 1) % 3] == v))
            ++m;
        if (m == 3)
            break;
        cur = n;
        kk = (m + 1) % 3;
    }
    for (int i = 0; i < valence; ++i)
        for (int j = 0; j < 3; ++j)
            if (tris[around[i]].v[j] == v && edges->GetNeighbourIndex(around[i], j) < 0)
                return 3 * around[i] + j;
    return -1;
}

} // namespace

void CQNLMeshFunc::GetBorders(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& borders)
{
    const int m = mesh->GetNumTriangles();
    if (m == 0)
        return;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    // next[e]: the border edge after border edge e (-1 none); -2 marks an inner edge.
    std::vector<int> next(3 * static_cast<size_t>(m), -2);
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(m))
    for (int t = 0; t < m; ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0)
                next[3 * static_cast<size_t>(t) + k] = NextBorderEdge(mesh, edges, t, k);

    // Loops are traced from their lowest edge id; a piece that does not come back to its start
    // is dropped.
    std::vector<char> used(next.size(), 0);
    std::vector<int> loop;
    for (int e = 0; e < 3 * m; ++e) {
        if (next[e] == -2 || used[e])
            continue;
        loop.clear();
        int cur = e;
        while (cur >= 0 && !used[cur]) {
            used[cur] = 1;
            loop.push_back(cur);
            cur = next[cur];
        }
        if (cur != e)
            continue;
        auto* cloud = new CObjPtCloud;
        cloud->m_Points.reserve(loop.size());
        for (int id : loop) {
            CQNLPt p = mesh->m_Points[mesh->m_Triangles[id / 3].v[id % 3]];
            p.state = id;
            cloud->AddPoint(p);
        }
        cloud->CalcBoundingBox();
        cloud->SetGroupName(StrFormat("Boundary %d", static_cast<int>(borders.size())));
        borders.push_back(cloud);
    }
}

int CQNLMeshFunc::GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* output)
{
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> loops;
    GetBorders(mesh, loops);
    if (loops.empty())
        return -1;
    CObjPtCloud* longest = loops[0];
    for (CObjPtCloud* loop : loops)
        if (loop->GetNumPoints() > longest->GetNumPoints())
            longest = loop;
    *output = *longest;
    for (CObjPtCloud* loop : loops)
        delete loop;
    return 0;
}
