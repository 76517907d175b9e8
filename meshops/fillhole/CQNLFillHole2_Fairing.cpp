// Placing the new inner vertices of a refined patch: one smoothing step where the surface round
// the hole is flat, otherwise the positions that make the discrete bi-Laplacian (umbrella
// operator applied twice, inverse-distance weights) vanish, from a sparse linear system.

#include <cmath>
#include <vector>

#include "core/math/CMathFloatSpMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kTenDegrees = 0.17453292f;
constexpr double kFlatFraction = 0.9;

// w_k = 1 / |p - p_k| (0 for coincident points) appended to weights; returns their sum.
float InverseDistanceWeights(const CQNLPt& p, const std::vector<CQNLPt*>& ring, std::vector<float>& weights)
{
    float sum = 0.0f;
    for (const CQNLPt* q : ring) {
        const float dx = p.x - q->x, dy = p.y - q->y, dz = p.z - q->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float w = d > 0.0f ? 1.0f / d : 0.0f;
        weights.push_back(w);
        sum += w;
    }
    return sum;
}

}  // namespace

void CQNLFillHole2::NeighbourAverage(const CQNLPt& point, const std::vector<CQNLPt*>& ring, float* out)
{
    float sum = 0.0f, acc[3] = {0.0f, 0.0f, 0.0f};
    for (const CQNLPt* q : ring) {
        const float dx = point.x - q->x, dy = point.y - q->y, dz = point.z - q->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        acc[0] += d * q->x, acc[1] += d * q->y, acc[2] += d * q->z;
        sum += d;
    }
    if (sum == 0.0f) {
        out[0] = point.x, out[1] = point.y, out[2] = point.z;
        return;
    }
    out[0] = acc[0] / sum, out[1] = acc[1] / sum, out[2] = acc[2] / sum;
}

bool CQNLFillHole2::IsFlatBorder()
{
    std::vector<float> normals;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    const int hostTriangles = m_pHost->GetNumTriangles();
    for (const CQNLPt& p : m_pCurrentPatch->m_Points) {
        if (p.state < 0 || p.state / 3 >= hostTriangles)
            continue;
        const int t = p.state / 3;
        const CQNLMeshTri& tri = m_pHost->m_Triangles[static_cast<size_t>(t)];
        const float* P[3] = {&m_pHost->m_Points[tri.v[0]].x, &m_pHost->m_Points[tri.v[1]].x, &m_pHost->m_Points[tri.v[2]].x};
        float smallest = 10.0f;
        for (int k = 0; k < 3; ++k)
            smallest = std::min(smallest, m_pMath->AngleAtVertex(P[(k + 1) % 3], P[k], P[(k + 2) % 3]));
        // Slivers have unreliable normals.
        if (smallest < kTenDegrees)
            continue;
        float n[3];
        m_pHost->CalcTriangleNormal(t, n);
        normals.insert(normals.end(), n, n + 3);
        sum[0] += n[0], sum[1] += n[1], sum[2] += n[2];
    }
    m_pMath->Normalize(sum[0], sum[1], sum[2]);
    m_pMonitor->LogFormat("Average normal of border triangles: %.5f / %.5f / %.5f\n", sum[0], sum[1], sum[2]);
    const size_t count = normals.size() / 3;
    if (count == 0)
        return false;
    size_t even = 0;
    for (size_t i = 0; i < count; ++i)
        if (m_pMath->AngleBetween(&normals[3 * i], sum) < kTenDegrees)
            ++even;
    const double fraction = static_cast<double>(even) / static_cast<double>(count);
    m_pMonitor->LogFormat("Percentage of even triangles: %.4f\n", fraction);
    return fraction > kFlatFraction;
}

int CQNLFillHole2::SmoothInnerVertices()
{
    // Jacobi step: every ring is read from the unchanged copy.
    CObjTriMesh copy(*m_pCurrentPatch);
    copy.BuildEdges();
    std::vector<CQNLPt*> ring;
    for (int i = 0; i < copy.GetNumPoints(); ++i) {
        const CQNLPt& p = copy.m_Points[static_cast<size_t>(i)];
        if (p.state >= 0)
            continue;
        ring.clear();
        copy.GetEdges()->GetVertexNeighboursKeepState(i, ring);
        NeighbourAverage(p, ring, &m_pCurrentPatch->m_Points[static_cast<size_t>(i)].x);
    }
    return 0;
}

int CQNLFillHole2::FairInnerVertices()
{
    CObjTriMesh* patch = m_pCurrentPatch;
    const int timer = m_pMonitor->StartTimer();
    patch->UpdateEdges();
    m_pHost->UpdateEdges();
    CQNLMeshEdges* patchEdges = patch->GetEdges();
    CQNLMeshEdges* hostEdges = m_pHost->GetEdges();

    // Unknowns: the points with a negative state, renumbered 0 .. n-1 in point order through
    // their states; fixed points get -1 while the system is assembled.
    std::vector<int> saved(patch->m_Points.size());
    int unknowns = 0;
    for (size_t i = 0; i < patch->m_Points.size(); ++i) {
        CQNLPt& p = patch->m_Points[i];
        saved[i] = p.state;
        p.state = p.state < 0 ? unknowns++ : -1;
    }
    auto restore = [&]() {
        for (size_t i = 0; i < saved.size(); ++i)
            patch->m_Points[i].state = saved[i];
    };
    if (unknowns == 0) {
        restore();
        return 0;
    }

    // The three coordinates are three systems with the same matrix: A has a row per unknown,
    // and the right-hand sides and the solution hold x, y, z of each unknown side by side.
    const int size = 3 * unknowns;
    CMathFloatSpMatrix A(unknowns);
    CMathFloatVector rhs(size), solution(size);
    std::vector<CQNLPt*> ringI, hostRing, patchRing, ringK;
    std::vector<float> wI, wK;
    const CQNLPt* patchBase = patch->m_Points.data();

    for (int i = 0; i < patch->GetNumPoints(); ++i) {
        const CQNLPt& pi = patch->m_Points[static_cast<size_t>(i)];
        if (pi.state < 0)
            continue;
        const int row = 3 * pi.state;
        const int rowA = pi.state;
        ringI.clear();
        wI.clear();
        patchEdges->GetVertexNeighboursKeepState(i, ringI);
        const float WI = InverseDistanceWeights(pi, ringI, wI);
        A[rowA][rowA] = 1.0f;
        // All neighbours on top of the point: keep it where it is.
        if (WI == 0.0f) {
            for (int c = 0; c < 3; ++c)
                rhs[row + c] = (&pi.x)[c];
            continue;
        }
        for (size_t j = 0; j < ringI.size(); ++j) {
            const CQNLPt& pk = *ringI[j];
            const float wik = wI[j];
            if (pk.state >= 0) {
                A[rowA][pk.state] -= 2.0f * wik / WI;
            } else {
                for (int c = 0; c < 3; ++c)
                    rhs[row + c] += 2.0f * wik * (&pk.x)[c] / WI;
            }

            // Second ring: the patch ring of an inner point; for a rim point the ring of its
            // host vertex (always fixed) followed by the inner points of its patch ring.
            const int k = static_cast<int>(&pk - patchBase);
            hostRing.clear();
            patchRing.clear();
            if (pk.state >= 0) {
                patchEdges->GetVertexNeighboursKeepState(k, patchRing);
            } else {
                const int id = saved[static_cast<size_t>(k)];
                if (id >= 0 && id / 3 < m_pHost->GetNumTriangles())
                    hostEdges->GetVertexNeighboursKeepState(m_pHost->m_Triangles[static_cast<size_t>(id / 3)].v[id % 3], hostRing);
                ringK.clear();
                patchEdges->GetVertexNeighboursKeepState(k, ringK);
                for (CQNLPt* q : ringK)
                    if (q->state >= 0)
                        patchRing.push_back(q);
            }
            wK.clear();
            const float WK = InverseDistanceWeights(pk, hostRing, wK) + InverseDistanceWeights(pk, patchRing, wK);
            if (WK == 0.0f)
                continue;
            const float scale = wik / (WI * WK);
            for (size_t l = 0; l < hostRing.size(); ++l)
                for (int c = 0; c < 3; ++c)
                    rhs[row + c] -= scale * wK[l] * (&hostRing[l]->x)[c];
            for (size_t l = 0; l < patchRing.size(); ++l) {
                const CQNLPt& pl = *patchRing[l];
                const float w = scale * wK[hostRing.size() + l];
                if (pl.state >= 0) {
                    A[rowA][pl.state] += w;
                } else {
                    for (int c = 0; c < 3; ++c)
                        rhs[row + c] -= w * (&pl.x)[c];
                }
            }
        }
    }
    restore();
    m_pMonitor->LogElapsed(timer, "Filling matrix");

    const int solveTimer = m_pMonitor->StartTimer();
    int result = solution.SolveSparseColumns(A, 3, rhs, false);
    m_pMonitor->LogElapsed(solveTimer, "Solving system");
    for (int i = 0; result == 0 && i < size; ++i)
        if (!std::isfinite(solution[i]))
            result = -1;
    if (result < 0) {
        m_pMonitor->LogText("Pardiso aborted!\n");
        return 0;
    }
    int next = 0;
    for (CQNLPt& p : patch->m_Points) {
        if (p.state >= 0)
            continue;
        p.x = solution[next], p.y = solution[next + 1], p.z = solution[next + 2];
        next += 3;
    }
    return 0;
}
