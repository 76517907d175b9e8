// The proximity tests, the mesh subtraction and the wax-up alignment.
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjTriMesh.h"
#include "registration/CQNLRegiMatching.h"

namespace {

const float* Corner(const CObjTriMesh* mesh, const CQNLMeshTri* triangle, int k)
{
    return &mesh->m_Points[triangle->v[k]].x;
}

// The corners and centroids compared with each other miss a triangle lying on a long one of
// the other mesh: its corners are far from the long triangle's corners and centroid though
// they lie on its face. So every corner and the centroid of each triangle is also measured
// against the face of the other (squared, against the squared distance).
bool CornersNear(const CQNLMathCore& math, const float* const* P, const float* g, const float* const* Q,
                 float distance)
{
    const float limit = distance * distance;
    float s = 0.0f, t = 0.0f;
    int code = 0;
    for (const float* p : {P[0], P[1], P[2], g})
        if (math.PointTriangleDistanceSq(p, Q[0], Q[1], Q[2], &s, &t, &code) < limit)
            return true;
    for (int k = 0; k < 3; ++k)
        if (math.PointTriangleDistanceSq(Q[k], P[0], P[1], P[2], &s, &t, &code) < limit)
            return true;
    return false;
}

} // namespace

void CPlenk_WaxUpDiff::PrepareSearchGrid(CObjTriMesh* B)
{
    if (B->GetNumTriangles() > 0)
        B->UpdateMeshGrid(3.0f * B->GetAverageEdgeLength());
}

int CPlenk_WaxUpDiff::NearMesh(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B, float distance,
                               float cosLimit) const
{
    const CQNLMeshGrid* grid = B->GetMeshGrid();
    if (!grid || B->GetNumTriangles() == 0)
        return 0;
    const float* P[3] = {Corner(A, triangle, 0), Corner(A, triangle, 1), Corner(A, triangle, 2)};
    float g[3];
    for (int a = 0; a < 3; ++a)
        g[a] = (P[0][a] + P[1][a] + P[2][a]) / 3.0f;
    float R = 0.0f;
    for (const float* p : P)
        R = std::max(R, std::sqrt(m_pMath->SquaredDistance(p, g)));

    // The candidates are the triangles whose closest point lies within R + distance of g. A
    // triangle that passes the test has a point q (a corner, its centroid or a point of its
    // face) within the distance of a point p of the triangle (a corner, the centroid or a point
    // of its face), so |q - g| < |p - g| + distance <= R + distance: it is a candidate. Every flag-0 triangle of B that passes is therefore
    // the answer, and the search looks only at the triangles listed in the cubes within that
    // reach (a triangle is listed in every cube of its box, q's among them), testing none
    // whose first corner stands too far off g.
    const float reach = R + distance + 1e-4f * (1.0f + R);
    float box[6];
    grid->GetGridBox(box);
    int n[3];
    grid->GetCubeCounts(n[0], n[1], n[2]);
    const float size = grid->GetCubeSize();
    int lo[3], hi[3];
    // Cube coordinates as the grid computes them, clamped to it (a position that is no number
    // finds nothing).
    const auto cubeOf = [&](float v, int a) {
        const double c = std::floor((static_cast<double>(v) - box[2 * a]) / size);
        return std::isnan(c) ? -1 : static_cast<int>(std::clamp(c, -1.0, static_cast<double>(n[a])));
    };
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(cubeOf(g[a] - reach, a), 0);
        hi[a] = std::min(cubeOf(g[a] + reach, a), n[a] - 1);
        if (lo[a] > hi[a] || std::isnan(g[a]))
            return 0;
    }

    float normal[3] = {0, 0, 0};
    const bool withNormal = cosLimit >= -1.0f;
    if (withNormal)
        A->CalcNormal(P[0], P[1], P[2], normal);
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k) {
                const CMeshGridCube* cube = grid->FindCube(i, j, k);
                if (!cube)
                    continue;
                const int* listed = grid->GetCubeTriangles(*cube);
                for (int c = 0; c < cube->count; ++c) {
                    const CQNLMeshTri* T = &B->m_Triangles[static_cast<size_t>(listed[c])];
                    if (T->flag != 0)
                        continue;
                    const float* Q[3] = {Corner(B, T, 0), Corner(B, T, 1), Corner(B, T, 2)};
                    // Every corner and the centroid lie within the longer of the two sides at
                    // Q[0] of Q[0].
                    const float d0 = m_pMath->SquaredDistance(Q[0], g);
                    if (d0 > reach * reach) {
                        const float side = std::sqrt(std::max(m_pMath->SquaredDistance(Q[0], Q[1]),
                                                              m_pMath->SquaredDistance(Q[0], Q[2])));
                        if (std::sqrt(d0) > reach + side)
                            continue;
                    }
                    if (withNormal) {
                        float m[3];
                        B->CalcNormal(Q[0], Q[1], Q[2], m);
                        if (normal[0] * m[0] + normal[1] * m[1] + normal[2] * m[2] < cosLimit)
                            continue;
                    }
                    if (m_pMath->TriangleDistanceApprox(P[0], P[1], P[2], Q[0], Q[1], Q[2]) < distance ||
                        CornersNear(*m_pMath, P, g, Q, distance))
                        return 1;
                }
            }
    return 0;
}

int CPlenk_WaxUpDiff::IsTriangleNearMesh(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B,
                                         float distance)
{
    return NearMesh(triangle, A, B, distance, -2.0f);
}

int CPlenk_WaxUpDiff::IsTriangleNearMeshWithNormal(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B,
                                                   float distance, float cosLimit)
{
    // A limit below -1 would switch the normal test off: cos(180 degrees) counts every normal.
    return NearMesh(triangle, A, B, distance, std::max(cosLimit, -1.0f));
}

void CPlenk_WaxUpDiff::FlagNearTriangles(CObjTriMesh* mesh, CObjTriMesh* B, float distance, float cosLimit,
                                         int nearFlag)
{
    const int n = mesh->GetNumTriangles();
    const int farFlag = nearFlag == 0 ? -1 : 0;
#pragma omp parallel for schedule(dynamic, 1024) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(i)];
        T.flag = NearMesh(&T, mesh, B, distance, cosLimit) ? nearFlag : farFlag;
    }
}

int CPlenk_WaxUpDiff::SubtractMesh(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* result, float distance,
                                   float normalAngle, int minPartSize)
{
    m_pMonitor->StartTimer();
    if (A->GetNumTriangles() == 0)
        return -1;
    const float cosLimit = std::max(std::cos(normalAngle), -1.0f);
    PrepareSearchGrid(B);

    CObjTriMesh work;
    CQNLRefineMesh().Subdivide(A, &work, 2.0f * A->GetAverageEdgeLength(), nullptr);
    FlagNearTriangles(&work, B, distance, cosLimit, -1);
    work.CopyUnmarkedTo(result);
    CQNLMeshFunc().RemovePartsSmallerThan(result, result, static_cast<float>(minPartSize));
    if (result->GetNumTriangles() == 0)
        return -1;
    result->CalcBoundingBox();
    return 0;
}

int CPlenk_WaxUpDiff::AlignWaxUpTo(CObjTriMesh* waxUp, CObjTriMesh* stump, CObjTriMesh* result, float distance)
{
    const int timer = m_pMonitor->StartTimer();
    if (waxUp->GetNumTriangles() == 0 || stump->GetNumTriangles() == 0)
        return -1;
    PrepareSearchGrid(stump);
    for (CQNLMeshTri& T : stump->m_Triangles)
        T.flag = 0;

    FlagNearTriangles(waxUp, stump, distance, -2.0f, 0);
    CObjTriMesh overlap;
    waxUp->CopyUnmarkedTo(&overlap);
    // The marks are scratch: the wax-up keeps no triangle hidden from later searches.
    for (CQNLMeshTri& T : waxUp->m_Triangles)
        T.flag = 0;
    const float share = static_cast<float>(overlap.GetNumTriangles()) / static_cast<float>(waxUp->GetNumTriangles());
    m_pMonitor->LogFormat("Overlap: %f%%\n", 100.0f * share);
    if (share < 0.2f)
        return -1;

    float R[9], t[3], mean = 0.0f;
    int pairs = 0;
    CQNLRegiMatching registration;
    if (registration.BestFitTransform(stump, {&overlap}, 5.0f, 500, 200, 15, 0, mean, pairs, R, t) != 0)
        return -1;
    m_pMonitor->LogFormat("Registration result: %f mm, %d corresponding points\n", mean, pairs);
    CQNLMeshFunc().TransformMesh(waxUp, result, R, t);
    result->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Align Wax-Up");
    return 0;
}
