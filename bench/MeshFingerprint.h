#pragma once
// A 64-bit fingerprint (FNV-1a) of a mesh's vertex coordinates (their bits) and triangle corner
// indices, in order: two meshes with the same fingerprint are, for any test's purpose, the same
// points and triangles bit for bit.
#include <cstdint>
#include <cstring>

#include "core/model/QnlFnv1a.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

inline void AddMeshGeometry(CFnv1a& h, const CObjTriMesh& mesh)
{
    for (const CQNLPt& p : mesh.m_Points) {
        const float xyz[3] = {p.x, p.y, p.z};
        h.Add(xyz, sizeof xyz);
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        h.Add(t.v, sizeof t.v);
}

inline uint64_t MeshFingerprint(const CObjTriMesh& mesh)
{
    CFnv1a h;
    AddMeshGeometry(h, mesh);
    return h.Value();
}

// The fingerprint of points and triangles followed by what is derived from them: vertex and
// triangle normals, crease data and the neighbour across every edge (when the edges are built).
inline uint64_t MeshFingerprintWithDerived(const CObjTriMesh& mesh)
{
    CFnv1a h;
    AddMeshGeometry(h, mesh);
    for (const CQNLPt& p : mesh.m_Points) {
        const float n[3] = {p.nx, p.ny, p.nz};
        h.Add(n, sizeof n);
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const float n[3] = {t.nx, t.ny, t.nz};
        h.Add(n, sizeof n);
        h.Add(&t.flag, sizeof t.flag);
    }
    h.Add(mesh.m_CreaseTriangles.data(), mesh.m_CreaseTriangles.size() * sizeof(int));
    h.Add(mesh.m_CreaseNormals.data(), mesh.m_CreaseNormals.size() * sizeof(float));
    h.Add(mesh.m_CornerNormalIndices.data(), mesh.m_CornerNormalIndices.size() * sizeof(int));
    if (const CQNLMeshEdges* edges = mesh.GetEdges())
        for (int t = 0; t < mesh.GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k) {
                const int q = edges->GetNeighbourIndex(t, k);
                h.Add(&q, sizeof q);
            }
    return h.Value();
}
