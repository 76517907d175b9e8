// The proximity tests, the mesh subtraction and the wax-up alignment.
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"

#include <algorithm>
#include <cfloat>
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

// Squared distance of p from the segment u-v, in double.
double SegmentDistanceSq(const double* p, const double* u, const double* v)
{
    double d[3], w[3], dd = 0.0, wd = 0.0;
    for (int a = 0; a < 3; ++a)
        d[a] = v[a] - u[a], w[a] = p[a] - u[a], dd += d[a] * d[a], wd += w[a] * d[a];
    const double t = dd > 0.0 ? std::clamp(wd / dd, 0.0, 1.0) : 0.0;
    double sq = 0.0;
    for (int a = 0; a < 3; ++a)
        sq += (w[a] - t * d[a]) * (w[a] - t * d[a]);
    return sq;
}

// A triangle's face in double: its corners and its (unnormalised) normal.
struct CFace {
    double q[3][3];
    double n[3];
    double nn;
};

CFace FaceOf(const float* const* Q)
{
    CFace f{};
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            f.q[k][a] = Q[k][a];
    double e0[3], e1[3];
    for (int a = 0; a < 3; ++a)
        e0[a] = f.q[1][a] - f.q[0][a], e1[a] = f.q[2][a] - f.q[0][a];
    f.n[0] = e0[1] * e1[2] - e0[2] * e1[1];
    f.n[1] = e0[2] * e1[0] - e0[0] * e1[2];
    f.n[2] = e0[0] * e1[1] - e0[1] * e1[0];
    f.nn = f.n[0] * f.n[0] + f.n[1] * f.n[1] + f.n[2] * f.n[2];
    return f;
}

// Whether the point lies closer than the distance (squared) to the face, in double: by its
// distance from the plane where its foot lies inside the face, else from the nearest side.
// (The float form expands the squared distance over the face's parameters, and its
// cancellation leaves an error of about the square root of the float step times the
// triangle's size: some thousandths of a millimetre on a triangle of 10 mm, more than a small
// distance.)
bool WithinOfFace(const float* point, const CFace& f, double limit)
{
    const double p[3] = {point[0], point[1], point[2]};
    if (f.nn > 0.0) {
        const double w[3] = {p[0] - f.q[0][0], p[1] - f.q[0][1], p[2] - f.q[0][2]};
        const double h = w[0] * f.n[0] + w[1] * f.n[1] + w[2] * f.n[2];
        // The face lies no nearer than its plane.
        if (h * h >= limit * f.nn)
            return false;
        double foot[3];
        for (int a = 0; a < 3; ++a)
            foot[a] = p[a] - f.n[a] * h / f.nn;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const double* u = f.q[k];
            const double* v = f.q[(k + 1) % 3];
            const double s[3] = {v[0] - u[0], v[1] - u[1], v[2] - u[2]};
            const double g[3] = {foot[0] - u[0], foot[1] - u[1], foot[2] - u[2]};
            const double c[3] = {s[1] * g[2] - s[2] * g[1], s[2] * g[0] - s[0] * g[2], s[0] * g[1] - s[1] * g[0]};
            inside = c[0] * f.n[0] + c[1] * f.n[1] + c[2] * f.n[2] >= 0.0;
        }
        if (inside)
            return true;
    }
    for (int k = 0; k < 3; ++k)
        if (SegmentDistanceSq(p, f.q[k], f.q[(k + 1) % 3]) < limit)
            return true;
    return false;
}

// The corners and centroids compared with each other miss a triangle lying on a long one of
// the other mesh: its corners are far from the long triangle's corners and centroid though
// they lie on its face. So every corner and the centroid of each triangle (P with its face) is
// also measured against the face of the other.
bool CornersNear(const float* const* P, const CFace& ownFace, const float* g, const float* const* Q, double distance)
{
    const double limit = distance * distance;
    const CFace face = FaceOf(Q);
    for (const float* p : {P[0], P[1], P[2], g})
        if (WithinOfFace(p, face, limit))
            return true;
    for (int k = 0; k < 3; ++k)
        if (WithinOfFace(Q[k], ownFace, limit))
            return true;
    return false;
}

// The angle (radians) by which a face normal computed in float from the triangle's corners may
// be off by rounding alone: the cross product's error, a few float steps of its size relative
// to twice the area (longest edge squared over twice the area). Infinite for a triangle without
// area, which has no normal to compare.
double NormalRounding(const float* const* P)
{
    double u[3], v[3], longest = 0.0;
    for (int a = 0; a < 3; ++a)
        u[a] = double(P[1][a]) - P[0][a], v[a] = double(P[2][a]) - P[0][a];
    for (int k = 0; k < 3; ++k) {
        double e = 0.0;
        for (int a = 0; a < 3; ++a)
            e += (double(P[(k + 1) % 3][a]) - P[k][a]) * (double(P[(k + 1) % 3][a]) - P[k][a]);
        longest = std::max(longest, e);
    }
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return twiceArea > 0.0 ? 8.0 * FLT_EPSILON * longest / twiceArea : HUGE_VAL;
}

// The cosine of the angle between two normals, in double whatever their lengths; 1 when one
// of them has no length (a triangle without area faces every way).
double CosineBetween(const float* n, const float* m)
{
    const double nn = double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2];
    const double mm = double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2];
    if (!(nn > 0.0) || !(mm > 0.0))
        return 1.0;
    return (double(n[0]) * m[0] + double(n[1]) * m[1] + double(n[2]) * m[2]) / std::sqrt(nn * mm);
}

// The largest coordinate magnitude among the corners: float positions near it are a few
// float steps of it apart, however close the points really lie.
float CoordinateScale(const float* const* P)
{
    float scale = 0.0f;
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            scale = std::max(scale, std::fabs(P[k][a]));
    return scale;
}

} // namespace

void CPlenk_WaxUpDiff::PrepareSearchGrid(CObjTriMesh* B)
{
    if (B->GetNumTriangles() > 0)
        B->UpdateMeshGrid(3.0f * B->GetAverageEdgeLength());
}

int CPlenk_WaxUpDiff::NearMesh(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B, float distance,
                               double normalAngle, const float* ownNormal) const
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
    // A point on a face lies off it by the rounding of float positions: a triangle lying on
    // another (a copy, or a piece of one) is within any distance of it.
    distance += 8.0f * FLT_EPSILON * std::max(CoordinateScale(P), std::fabs(g[0]) + std::fabs(g[1]) + std::fabs(g[2]));

    // The candidates are the triangles whose closest point lies within R + distance of g. A
    // triangle that passes the test has a point q (a corner, its centroid or a point of its
    // face) within the distance of a point p of the triangle (a corner, the centroid or a point
    // of its face), so |q - g| < |p - g| + distance <= R + distance: it is a candidate. Every flag-0 triangle of B that passes is therefore
    // the answer, and the search looks only at the triangles listed in the cubes within that
    // reach (a triangle is listed in every cube of its box, q's among them), testing none
    // whose first corner stands too far off g.
    const CFace ownFace = FaceOf(P);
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

    // The normals are compared by their angle, allowing for what rounding makes of each (so
    // that at a limit of 0 a triangle still faces the way its copy does).
    float normal[3] = {0, 0, 0};
    const bool withNormal = normalAngle >= 0.0;
    double ownRounding = 0.0;
    const double cosLimit = withNormal ? std::cos(normalAngle) : -1.0;
    if (withNormal) {
        if (ownNormal)
            std::copy(ownNormal, ownNormal + 3, normal);
        else
            A->CalcNormal(P[0], P[1], P[2], normal);
        ownRounding = NormalRounding(P);
    }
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
                        const double cosine = CosineBetween(normal, m);
                        if (cosine < cosLimit) {
                            const double allowed = normalAngle + ownRounding + NormalRounding(Q);
                            if (allowed < kStraightAngle && cosine < std::cos(allowed))
                                continue;
                        }
                    }
                    if (m_pMath->TriangleDistanceApprox(P[0], P[1], P[2], Q[0], Q[1], Q[2]) < distance ||
                        CornersNear(P, ownFace, g, Q, distance))
                        return 1;
                }
            }
    return 0;
}

int CPlenk_WaxUpDiff::IsTriangleNearMesh(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B,
                                         float distance)
{
    return NearMesh(triangle, A, B, distance, kNoNormalTest, nullptr);
}

int CPlenk_WaxUpDiff::IsTriangleNearMeshWithNormal(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B,
                                                   float distance, float cosLimit)
{
    // Every limit is a normal test: cos(180 degrees) and below counts every normal, a limit of
    // 1 or more only the normals of the triangle's own direction.
    return NearMesh(triangle, A, B, distance, std::acos(std::clamp(double(cosLimit), -1.0, 1.0)), nullptr);
}

void CPlenk_WaxUpDiff::FlagNearTriangles(CObjTriMesh* mesh, CObjTriMesh* B, float distance, double normalAngle,
                                         int nearFlag, bool carriedNormals)
{
    const int n = mesh->GetNumTriangles();
    const int farFlag = nearFlag == 0 ? -1 : 0;
#pragma omp parallel for schedule(dynamic, 1024) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(i)];
        T.flag = NearMesh(&T, mesh, B, distance, normalAngle, carriedNormals ? &T.nx : nullptr) ? nearFlag : farFlag;
    }
}

int CPlenk_WaxUpDiff::RefineOnItsFaces(CObjTriMesh* A, CObjTriMesh* work)
{
    // Each triangle carries its face normal, as the subtrahend's are computed, into its pieces.
    CObjTriMesh faces(*A);
    faces.CalcTriangleNormals();
    const int64_t cap = std::max<int64_t>(kRefinedTrianglesPerTriangle * int64_t(A->GetNumTriangles()), kRefinedTrianglesMin);
    float length = 2.0f * A->GetAverageEdgeLength();
    for (int tries = 0; length > 0.0f && std::isfinite(length) && tries < 64; ++tries, length *= 2.0f) {
        CObjTriMesh refined;
        const int done = CQNLRefineMesh().RefineParallel(&faces, &refined, length, 0, cap);
        if (done == 0) {
            *work = std::move(refined);
            return 0;
        }
        if (done != CQNLRefineMesh::kTooLarge)
            break;
    }
    // Unrefined, the triangles are still A's own; the nearness test takes long ones.
    *work = std::move(faces);
    return 0;
}

int CPlenk_WaxUpDiff::SubtractMesh(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* result, float distance,
                                   float normalAngle, int minPartSize)
{
    m_pMonitor->StartTimer();
    if (A->GetNumTriangles() == 0)
        return -1;
    // An angle that is no number compares as 0; from 180 degrees on every normal counts.
    const double angle = std::clamp(normalAngle >= 0.0f ? double(normalAngle) : 0.0, 0.0, kStraightAngle);
    PrepareSearchGrid(B);

    CObjTriMesh work;
    RefineOnItsFaces(A, &work);
    FlagNearTriangles(&work, B, distance, angle, -1, true);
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

    FlagNearTriangles(waxUp, stump, distance, kNoNormalTest, 0, false);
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
