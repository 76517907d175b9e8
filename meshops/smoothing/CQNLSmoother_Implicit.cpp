// Implicit fairing of a vertex region: one sparse solve puts the listed vertices where the
// umbrella operator applied twice vanishes, with the rest of the mesh as fixed boundary.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/CMathFloatSpMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

namespace {

// Normalised inverse-length weights c(a, b) of every one-ring, in ring order, for the vertices
// the equations touch (the listed ones and their neighbours).
struct RingWeights {
    std::vector<std::vector<int>> ring;       // neighbour indices per vertex
    std::vector<std::vector<float>> weight;   // c(a, b) in the same order
    std::vector<unsigned char> done;
};

void EnsureRing(CObjTriMesh* mesh, CQNLMeshEdges* edges, int a, RingWeights& w, std::vector<CQNLPt*>& scratch)
{
    if (w.done[static_cast<size_t>(a)])
        return;
    w.done[static_cast<size_t>(a)] = 1;
    scratch.clear();
    edges->GetVertexNeighboursKeepState(a, scratch);
    const CQNLPt* base = mesh->m_Points.data();
    const CQNLPt& pa = mesh->m_Points[static_cast<size_t>(a)];
    std::vector<int>& ring = w.ring[static_cast<size_t>(a)];
    std::vector<float>& weight = w.weight[static_cast<size_t>(a)];
    float sum = 0.0f;
    for (const CQNLPt* q : scratch) {
        const float dx = q->x - pa.x, dy = q->y - pa.y, dz = q->z - pa.z;
        // Edges shorter than 0.01 mm count as 0.01 mm, so no weight exceeds 100.
        const float len = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 0.01f);
        ring.push_back(static_cast<int>(q - base));
        weight.push_back(1.0f / len);
        sum += 1.0f / len;
    }
    for (float& c : weight)
        c /= sum;
}

} // namespace

int CQNLSmoother::SmoothMeshImplicit(CObjTriMesh* mesh, const std::vector<int>& vertices, float intensity)
{
    mesh->UpdateEdges();
    CQNLMeshEdges* edges = mesh->GetEdges();
    const size_t nPoints = mesh->m_Points.size();
    RingWeights w;
    w.ring.resize(nPoints);
    w.weight.resize(nPoints);
    w.done.assign(nPoints, 0);
    std::vector<CQNLPt*> scratch;

    // Variable index per vertex; a listed vertex without neighbours has no equation and stays.
    std::vector<int> var(nPoints, -1);
    std::vector<int> listed;
    for (int v : vertices) {
        if (v < 0 || static_cast<size_t>(v) >= nPoints || var[static_cast<size_t>(v)] >= 0)
            continue;
        EnsureRing(mesh, edges, v, w, scratch);
        if (w.ring[static_cast<size_t>(v)].empty())
            continue;
        var[static_cast<size_t>(v)] = static_cast<int>(listed.size());
        listed.push_back(v);
    }
    const int n = static_cast<int>(listed.size());
    if (n == 0)
        return 0;

    CMathFloatSpMatrix A(3 * n);
    CMathFloatVector b(3 * n), x(3 * n);
    const auto coord = [&](int v, int k) {
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
        return k == 0 ? p.x : (k == 1 ? p.y : p.z);
    };
    for (int u = 0; u < n; ++u) {
        const int i = listed[static_cast<size_t>(u)];
        const std::vector<int>& ringI = w.ring[static_cast<size_t>(i)];
        const std::vector<float>& cI = w.weight[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k)
            A[3 * u + k][3 * u + k] = 1.0f;
        for (size_t a = 0; a < ringI.size(); ++a) {
            const int j = ringI[a];
            const float cij = cI[a];
            for (int k = 0; k < 3; ++k) {
                if (var[static_cast<size_t>(j)] >= 0)
                    A[3 * u + k][3 * var[static_cast<size_t>(j)] + k] += -2.0f * cij;
                else
                    b[3 * u + k] += 2.0f * cij * coord(j, k);
            }
            EnsureRing(mesh, edges, j, w, scratch);
            const std::vector<int>& ringJ = w.ring[static_cast<size_t>(j)];
            const std::vector<float>& cJ = w.weight[static_cast<size_t>(j)];
            for (size_t c = 0; c < ringJ.size(); ++c) {
                const int l = ringJ[c];
                const float f = cij * cJ[c];
                for (int k = 0; k < 3; ++k) {
                    if (var[static_cast<size_t>(l)] >= 0)
                        A[3 * u + k][3 * var[static_cast<size_t>(l)] + k] += f;
                    else
                        b[3 * u + k] -= f * coord(l, k);
                }
            }
        }
    }

    if (x.SolveSparse(A, b, true) < 0) {
        m_pMonitor->Log("Pardiso aborted!\n");
        return -1;
    }
    for (int u = 0; u < n; ++u) {
        CQNLPt& p = mesh->m_Points[static_cast<size_t>(listed[static_cast<size_t>(u)])];
        p.x += (x[3 * u] - p.x) * intensity;
        p.y += (x[3 * u + 1] - p.y) * intensity;
        p.z += (x[3 * u + 2] - p.z) * intensity;
    }
    mesh->UpdateVertexNormals(listed);
    return 0;
}
