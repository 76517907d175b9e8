// Checks of a single vertex move used by the mesh smoothers: no triangle of the vertex's fan
// may turn over against its neighbour, and no angle of it may collapse.
#include <algorithm>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

namespace {

// Corner position for the checks: the tested vertex at the candidate, vertices before it (already
// treated in this iteration) from the new buffer, the others from the old one.
const float* CheckCorner(int u, int v, const float* candidate, const float* oldPos, const float* newPos)
{
    if (u == v)
        return candidate;
    return (u < v ? newPos : oldPos) + 3 * static_cast<size_t>(u);
}

} // namespace

int CQNLSmoother::CheckFoldOver(CObjTriMesh* mesh, int v, const float* p, const float* oldPos, const float* newPos)
{
    m_RingTriangles.clear();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    edges->GetVertexTriangles(v, m_RingTriangles);
    const CQNLMeshTri* base = mesh->m_Triangles.data();
    for (const CQNLMeshTri* T : m_RingTriangles) {
        const int k = T->v[0] == v ? 0 : (T->v[1] == v ? 1 : (T->v[2] == v ? 2 : -1));
        if (k < 0)
            return -1;
        float nT[3];
        m_MathCore.TriangleNormal(CheckCorner(T->v[0], v, p, oldPos, newPos), CheckCorner(T->v[1], v, p, oldPos, newPos),
                                  CheckCorner(T->v[2], v, p, oldPos, newPos), nT);
        // The edge starting at v, and the edge opposite v: moving v turns T against the
        // triangle beyond it as well. (The edge ending at v starts at v in the next fan
        // triangle.)
        for (const int edge : {k, (k + 1) % 3}) {
            const int ni = edges->GetNeighbourIndex(static_cast<int>(T - base), edge);
            if (ni < 0)
                continue;
            const CQNLMeshTri& N = mesh->m_Triangles[static_cast<size_t>(ni)];
            float nN[3];
            m_MathCore.TriangleNormal(CheckCorner(N.v[0], v, p, oldPos, newPos), CheckCorner(N.v[1], v, p, oldPos, newPos),
                                      CheckCorner(N.v[2], v, p, oldPos, newPos), nN);
            if (m_MathCore.AngleBetween(nT, nN) > 2.0f)
                return -1;
        }
    }
    return 0;
}

int CQNLSmoother::CheckAngleCollapse(CObjTriMesh* mesh, int v, const float* p, const float* oldPos, const float* newPos)
{
    m_RingTriangles.clear();
    mesh->GetEdges()->GetVertexTriangles(v, m_RingTriangles);
    const float* here = oldPos + 3 * static_cast<size_t>(v);
    for (const CQNLMeshTri* T : m_RingTriangles) {
        // Only the angle at the second corner is tested, whichever corner v is.
        const float* before[3];
        const float* after[3];
        for (int c = 0; c < 3; ++c) {
            after[c] = CheckCorner(T->v[c], v, p, oldPos, newPos);
            before[c] = T->v[c] == v ? here : after[c];
        }
        const float a1 = m_MathCore.AngleAtVertex(before[0], before[1], before[2]);
        const float a2 = m_MathCore.AngleAtVertex(after[0], after[1], after[2]);
        if (!(a2 > a1) && a2 < 0.1f)
            return -1;
    }
    return 0;
}
