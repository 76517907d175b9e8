// The toolbox frame and its basic measures.
#include "geometry/meshfunc/CQNLMeshFunc.h"

#include <cmath>

#include "geometry/CQNLMeshEdges.h"

// Measures a mesh in single passes over its triangles: area and volume sum in double and narrow to
// float at the end, while the Euler characteristic counts edges through the mesh's edge topology.
CQNLMeshFunc::CQNLMeshFunc()
{
    m_TriangleScratch.reserve(100);
    m_IntScratch.reserve(100);
}

CQNLMeshFunc::~CQNLMeshFunc() = default;

float CQNLMeshFunc::Area(const CObjTriMesh* mesh) const
{
    // Summed in double: a scan of a million triangles would otherwise lose most of each
    // small area to the rounding of a large float sum.
    const CQNLPt* p = mesh->m_Points.data();
    double sum = 0.0;
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        sum += m_pMath->TriangleArea(&p[t.v[0]].x, &p[t.v[1]].x, &p[t.v[2]].x);
    return static_cast<float>(sum);
}

float CQNLMeshFunc::Volume(CObjTriMesh* mesh)
{
    if (mesh->m_Points.empty())
        return 0.0f;
    float c[3];
    mesh->GetCenter(c);
    const CQNLPt* p = mesh->m_Points.data();
    double sum = 0.0;
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        float a[3], b[3], d[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = (&p[t.v[0]].x)[k] - c[k];
            b[k] = (&p[t.v[1]].x)[k] - c[k];
            d[k] = (&p[t.v[2]].x)[k] - c[k];
        }
        const float cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        // Six times the signed volume of the tetrahedron between c and the triangle; on a closed,
        // consistently oriented mesh the parts outside the surface cancel.
        sum += cross[0] * d[0] + cross[1] * d[1] + cross[2] * d[2];
    }
    return static_cast<float>(std::fabs(sum / 6.0));
}

int CQNLMeshFunc::EulerCharacteristic(CObjTriMesh* mesh)
{
    const int V = mesh->GetNumPoints(), F = mesh->GetNumTriangles();
    if (F == 0)
        return V;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    int E = 0;
    for (int t = 0; t < F; ++t) {
        const CQNLMeshTri& tri = mesh->m_Triangles[t];
        // Two consistently oriented triangles run their shared edge in opposite directions, so
        // only the side going from lower to higher index counts; an open side always counts. A
        // closed tetrahedron gives 4 + 4 - 6 = 2.
        for (int k = 0; k < 3; ++k)
            E += !edges->GetNeighbour(t, k) || tri.v[k] < tri.v[(k + 1) % 3];
    }
    return V + F - E;
}
