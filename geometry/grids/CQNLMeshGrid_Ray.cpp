// First hit along a ray: a 3-D digital differential analyser visits the cubes pierced by the
// line in order and stops at the first cube whose nearest crossing lies before its exit.

#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

void CQNLMeshGrid::StartWalk(const float* W, const float* d, float R, const int* c,
                             CGridWalk& w) const
{
    for (int a = 0; a < 3; ++a) {
        w.c[a] = c[a];
        w.step[a] = d[a] < 0.0f ? -1 : 1;
        const float S = m_Box[2 * a] + (d[a] >= 0.0f ? c[a] + 1 : c[a]) * m_fCubeSize;
        if (d[a] != 0.0f && std::fabs(S - W[a]) <= std::fabs(d[a]) * R) {
            w.tMax[a] = (S - W[a]) / d[a];
            w.tDelta[a] = m_fCubeSize / std::fabs(d[a]);
        } else {
            // The line leaves the grid (or the segment ends) before this boundary.
            w.tMax[a] = R + 1.0f;
            w.tDelta[a] = 0.0f;
        }
    }
}

int CQNLMeshGrid::NextAxis(const CGridWalk& w)
{
    if (w.tMax[0] <= w.tMax[1] && w.tMax[0] <= w.tMax[2])
        return 0;
    return w.tMax[1] <= w.tMax[2] ? 1 : 2;
}

bool CQNLMeshGrid::StepWalk(CGridWalk& w, int a) const
{
    w.c[a] += w.step[a];
    if (w.c[a] < 0 || w.c[a] >= m_n[a])
        return false;
    w.tMax[a] += w.tDelta[a];
    return true;
}

float CQNLMeshGrid::IntersectRayWithCube(const float* W, const float* d,
                                         const CMeshGridCube& cube, int& nTri, float* hit,
                                         float& tHit, int& code) const
{
    const int* tri = GetCubeTriangles(cube);
    float bestSq = -1.0f;
    for (int e = 0; e < cube.count; ++e) {
        const CQNLMeshTri& T = m_pMesh->m_Triangles[tri[e]];
        float X[3], tau;
        int cc;
        if (!m_pMath->IntersectRayTriangle(W, d, &m_pMesh->m_Points[T.v[0]].x,
                                           &m_pMesh->m_Points[T.v[1]].x,
                                           &m_pMesh->m_Points[T.v[2]].x, &T.nx, X, &tau, &cc))
            continue;
        // Only crossings at or ahead of W compete: a nearer crossing behind W must not hide
        // one ahead of it in the same cube.
        if (!(tau >= 0.0f))
            continue;
        const float dSq = m_pMath->SquaredDistance(W, X);
        if (bestSq < 0.0f || dSq < bestSq) {
            bestSq = dSq;
            nTri = tri[e];
            std::copy(X, X + 3, hit);
            tHit = tau;
            code = cc;
        }
    }
    return bestSq < 0.0f ? -1.0f : std::sqrt(bestSq);
}

float CQNLMeshGrid::FirstHitOnRay(const float* O, const float* d, int& nTri, float* hit,
                                  int* code) const
{
    nTri = -1;
    const float o[3] = {O[0], O[1], O[2]}; // hit may be O's own storage
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0f) || !std::isfinite(len))
        return -1.0f;
    // Start a little behind O, so that a ray starting on the surface finds it at distance 0.
    const float back = 0.001f * m_fCubeSize / len;
    float W[3];
    for (int a = 0; a < 3; ++a)
        W[a] = o[a] - back * d[a];

    float entry[3], exit[3];
    int faceIn, faceOut;
    if (!m_pMath->IntersectLineBox(W, d, m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4],
                                   m_Box[5], entry, exit, &faceIn, &faceOut))
        return -1.0f;
    if ((exit[0] - entry[0]) * d[0] + (exit[1] - entry[1]) * d[1] + (exit[2] - entry[2]) * d[2] < 0.0f)
        std::swap_ranges(entry, entry + 3, exit);
    if ((exit[0] - W[0]) * d[0] + (exit[1] - W[1]) * d[1] + (exit[2] - W[2]) * d[2] < 0.0f)
        return -1.0f; // the box lies behind the start

    int c[3];
    const float* start = W;
    const float* noHit = exit;
    if (!CubeOfPoint(W, c)) {
        start = entry;
        noHit = entry;
        for (int a = 0; a < 3; ++a)
            c[a] = std::clamp(CubeCoord(entry[a], a), 0, m_n[a] - 1);
    }
    // The walk's extent in units of the line parameter (d need not have length 1).
    const float R = std::sqrt(m_pMath->SquaredDistance(start, exit)) / len;
    CGridWalk w;
    StartWalk(start, d, R, c, w);
    for (;;) {
        if (const CMeshGridCube* cube = FindCube(w.c[0], w.c[1], w.c[2])) {
            int tri = -1, cc = 0;
            float X[3], tHit = 0.0f;
            if (IntersectRayWithCube(start, d, *cube, tri, X, tHit, cc) >= 0.0f && tHit >= 0.0f &&
                tHit <= w.tMax[0] && tHit <= w.tMax[1] && tHit <= w.tMax[2]) {
                nTri = tri;
                std::copy(X, X + 3, hit);
                if (code)
                    *code = cc;
                return std::sqrt(m_pMath->SquaredDistance(o, X));
            }
        }
        if (!StepWalk(w, NextAxis(w)))
            break;
    }
    const float X[3] = {noHit[0], noHit[1], noHit[2]};
    std::copy(X, X + 3, hit);
    return std::sqrt(m_pMath->SquaredDistance(o, X));
}
