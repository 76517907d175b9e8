// The mesh toolbox: multi-edge and same-triangle tests.
#include <algorithm>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

// Tests a mesh for edges used by more than two triangles, and two triangles for having the same
// three corners. The first test needs up-to-date edge data, because it walks the triangle list of
// each vertex on several threads and merges the hits into one flag. The second needs no edge data
// and compares vertex indices before positions.
bool CQNLMeshFunc::HasMultiEdges(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int n = mesh->GetNumPoints();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    int found = 0;
    // Edge i-j belongs to as many of i's triangles as j appears among their other corners.
#pragma omp parallel num_threads(CObjTriMesh::ThreadCount(n)) reduction(| : found)
    {
        std::vector<int> others;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            const int* first;
            const int count = edges->GetVertexTriangleIndices(i, first);
            others.clear();
            for (int k = 0; k < count; ++k)
                for (int v : tris[first[k]].v)
                    if (v != i)
                        others.push_back(v);
            std::sort(others.begin(), others.end());
            // In sorted order, a value equal to the one two places back occurs at least three
            // times: 4, 7, 7, 7 hits at k = 3, while 4, 7, 7 is an ordinary shared edge.
            for (size_t k = 2; k < others.size(); ++k)
                if (others[k] == others[k - 2])
                    found = 1;
        }
    }
    return found != 0;
}

bool CQNLMeshFunc::SameTriangle(const CQNLMeshTri* a, const CQNLMeshTri* b, CObjTriMesh* mesh)
{
    const int* av = a->v;
    const int* bv = b->v;
    auto inB = [bv](int v) { return v == bv[0] || v == bv[1] || v == bv[2]; };
    if (inB(av[0]) && inB(av[1]) && inB(av[2]) && av[0] != av[1] && av[1] != av[2] && av[0] != av[2])
        return true;
    const CQNLPt* p = mesh->m_Points.data();
    auto samePos = [p](int i, int j) { return p[i].x == p[j].x && p[i].y == p[j].y && p[i].z == p[j].z; };
    for (int k = 0; k < 3; ++k)
        if (!samePos(av[k], bv[0]) && !samePos(av[k], bv[1]) && !samePos(av[k], bv[2]))
            return false;
    // Each corner of a now lies on a corner of b, but a collapsed triangle could pass that too, so
    // a's own corners must differ in position.
    if (samePos(av[0], av[1]))
        return false;
    return !samePos(av[2], av[0]) && !samePos(av[2], av[1]);
}
