#include "meshing/CQNLMWTriangulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <omp.h>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlMemoryFit.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {
// A triangle whose largest angle exceeds 170 degrees pays the penalty.
constexpr float kFlatAngle = 2.9670596f;
// Angles above 120 degrees to a neighbour add the penalty again in the area modes.
constexpr float kSteepAngle = 2.0943952f;
// The directed weight refuses triangles flatter than this (just below pi).
constexpr double kDirectedFlatAngle = 3.1415752877195677;
constexpr float kRefused = 1000.0f;

const float* Pos(const CObjPtCloud* cloud, int i) { return &cloud->m_Points[static_cast<size_t>(i)].x; }

// Unit normal of (P[apex] - P[last]) x (P[first] - P[last]).
void FanNormal(const CQNLMathCore& math, const CObjPtCloud* b, int first, int apex, int last, float* n)
{
    const float* L = Pos(b, last);
    const float u[3] = {Pos(b, apex)[0] - L[0], Pos(b, apex)[1] - L[1], Pos(b, apex)[2] - L[2]};
    const float v[3] = {Pos(b, first)[0] - L[0], Pos(b, first)[1] - L[1], Pos(b, first)[2] - L[2]};
    Vec3Cross(u, v, n);
    math.Normalize(n[0], n[1], n[2]);
}
// A vector that normalised to unit length (or to zero): the screens below hold for those.
bool UnitOrZero(const float* v)
{
    const float l = Vec3Dot(v, v);
    return l == 0.0f || std::fabs(l - 1.0f) < 1e-5f;
}

// Whether the triangle's largest angle exceeds kFlatAngle, as MaxTriangleAngle(A, B, C) >
// kFlatAngle tells, without its arc functions for most triangles: with unit sides, cosines at A
// and C above -0.98 put both angles below 168.5 degrees, and one of them below 0.98 puts it above
// 11.4 and so B's below 168.6. Everything else (a nearly flat triangle, a side that did not
// normalise to unit length) is left to MaxTriangleAngle.
bool ExceedsFlatAngle(const CQNLMathCore& math, const float* A, const float* B, const float* C)
{
    float ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    float ac[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    float cb[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
    math.Normalize(ab[0], ab[1], ab[2]);
    math.Normalize(ac[0], ac[1], ac[2]);
    math.Normalize(cb[0], cb[1], cb[2]);
    const float cosA = Vec3Dot(ab, ac), cosC = Vec3Dot(ac, cb);
    if (cosA > -0.98f && cosC > -0.98f && (cosA < 0.98f || cosC < 0.98f) && UnitOrZero(ab) && UnitOrZero(ac) &&
        UnitOrZero(cb))
        return false;
    return math.MaxTriangleAngle(A, B, C) > kFlatAngle;
}

// Whether AngleBetween(u, v) exceeds kSteepAngle (120 degrees), most often from the cosine
// alone: for unit (or zero) vectors one above -0.49 or below -0.51 lies a degree clear of it
// (uUnit: UnitOrZero(u), known to the caller).
bool ExceedsSteepAngle(const CQNLMathCore& math, const float* u, bool uUnit, const float* v)
{
    const float c = Vec3Dot(u, v);
    if ((c > -0.49f || c < -0.51f) && uUnit && UnitOrZero(v))
        return c < -0.51f;
    return math.AngleBetween(u, v) > kSteepAngle;
}
} // namespace

float CQNLMWTriangulation::TriangleWeight(int mode, const CObjPtCloud* border, float penalty,
                                          const std::vector<int>& S, int i, int m, int k)
{
    const int n = border->GetNumPoints();
    const float c = ExceedsFlatAngle(*m_pMath, Pos(border, i), Pos(border, m), Pos(border, k)) ? penalty : 0.0f;
    float area = 0.0f;
    if (mode & 4) {
        area = m_pMath->TriangleArea(Pos(border, i), Pos(border, m), Pos(border, k)) + c;
        if (!(mode & 3))
            return area;
    }
    float N[3];
    FanNormal(*m_pMath, border, i, m, k, N);
    // With the area term the angles to the neighbours only tell whether the penalty is paid
    // (one of them above kSteepAngle), and the first one found above settles that.
    const bool areaTerm = (mode & 4) != 0;
    const bool unitN = UnitOrZero(N);
    float d = 0.0f;
    bool steep = false;
    auto raise = [&](const float* other) {
        if (!areaTerm)
            d = std::max(d, m_pMath->AngleBetween(N, other));
        else if (!steep)
            steep = ExceedsSteepAngle(*m_pMath, N, unitN, other);
    };
    if (mode & 1) {
        const auto normal = [&](int p) { return &border->m_Points[static_cast<size_t>(p)].nx; };
        if (m == i + 1)
            raise(normal(i));
        if (k == m + 1)
            raise(normal(m));
        if (i == 0 && k == n - 1)
            raise(normal(k));
    }
    if (mode & 2) {
        float M[3];
        const auto across = [&](int first, int last) {
            if (steep)
                return;
            if (last == first + 2)
                FanNormal(*m_pMath, border, first, first + 1, last, M);
            else if (last > first + 2)
                FanNormal(*m_pMath, border, first, S[static_cast<size_t>(first) * n + last], last, M);
            else
                return;
            raise(M);
        };
        across(i, m);
        across(m, k);
    }
    if (!areaTerm)
        return d + c;
    return steep ? area + penalty : area;
}

float CQNLMWTriangulation::DirectedTriangleWeight(const CObjPtCloud* border, const float* direction, int i,
                                                  int m, int k)
{
    const float* A = Pos(border, i);
    const float* B = Pos(border, m);
    const float* C = Pos(border, k);
    const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const float v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    float N[3];
    Vec3Cross(u, v, N);
    m_pMath->Normalize(N[0], N[1], N[2]);
    const float largest = m_pMath->MaxTriangleAngle(A, B, C);
    if (Vec3Dot(N, direction) < 0.0f || static_cast<double>(largest) > kDirectedFlatAngle)
        return kRefused;
    return largest;
}

void CQNLMWTriangulation::ReportProgress(int gap, int& lastGap)
{
    if (!m_bReportProgress || m_nProgressTotal == 0)
        return;
#pragma omp critical(QnlMWTriangulationProgress)
    m_nProgressDone += gap - lastGap;
    lastGap = gap;
    if (omp_get_thread_num() != 0)
        return;
    const long long perMille =
        std::min<long long>(static_cast<long long>(m_nProgressDone) * 1000 / m_nProgressTotal, 1000);
    QnlUI().ShowProgress(static_cast<int>(perMille));
    if (QnlUI().PumpEventsCheckCancel())
        throw CCancelException();
}

template <class Weight>
void CQNLMWTriangulation::FillTables(int n, Weight weight)
{
    m_nPoints = n;
    m_W.assign(static_cast<size_t>(n) * n, 0.0f);
    m_S.assign(static_cast<size_t>(n) * n, -1);
    const auto at = [n](int i, int k) { return static_cast<size_t>(i) * n + k; };
    for (int i = 0; i + 2 < n; ++i)
        m_W[at(i, i + 2)] = weight(i, i + 1, i + 2);
    const int step = n / m_nStepDivisor + 1;
    int lastGap = 0;
    for (int g = 3; g < n; ++g) {
        ReportProgress(g, lastGap);
        for (int i = 0; i + g < n; ++i) {
            const int k = i + g;
            float best = 0.0f;
            int bestM = -1;
            for (int m = i + 1; m < k; m += step) {
                // The weights are never negative and a float sum never falls when a term grows,
                // so a split cannot come out below the sum of its two spans: when that sum does
                // not beat the best split, the triangle is not weighed.
                if (bestM >= 0 && m_W[at(i, m)] + m_W[at(m, k)] >= best)
                    continue;
                const float value = weight(i, m, k) + m_W[at(i, m)] + m_W[at(m, k)];
                if (bestM < 0 || value < best) {
                    best = value;
                    bestM = m;
                }
            }
            m_W[at(i, k)] = best;
            m_S[at(i, k)] = bestM;
        }
    }
}

void CQNLMWTriangulation::AddTriangles(CObjTriMesh* mesh, int i, int k)
{
    const auto add = [mesh](int a, int b, int c) {
        CQNLMeshTri tri;
        tri.v[0] = a;
        tri.v[1] = b;
        tri.v[2] = c;
        const auto& P = mesh->m_Points;
        mesh->CalcNormal(&P[static_cast<size_t>(a)].x, &P[static_cast<size_t>(b)].x, &P[static_cast<size_t>(c)].x,
                         &tri.nx);
        mesh->AddTriangle(tri);
    };
    if (k == i + 2) {
        add(k, i + 1, i);
        return;
    }
    const int m = m_S[static_cast<size_t>(i) * m_nPoints + k];
    if (m != i + 1)
        AddTriangles(mesh, i, m);
    add(k, m, i);
    if (k != m + 1)
        AddTriangles(mesh, m, k);
}

int CQNLMWTriangulation::Triangulate(CObjPtCloud* border, CObjTriMesh* mesh, int mode)
{
    const int n = border->GetNumPoints();
    if (n < 3) {
        m_pMonitor->LogFormat("Border has %d points!\n", n);
        return -1;
    }
    if (mode < 1 || mode > 7) {
        m_pMonitor->LogFormat("Mode = %d!\n", mode);
        return -1;
    }
    // Two n x n tables: a border whose tables cannot be held is refused.
    if (!QnlFitsInMemory(QnlSquareTableBytes(n, 8))) {
        m_pMonitor->LogFormat("Border has %d points: too many to triangulate\n", n);
        return -1;
    }
    const int timer = m_pMonitor->StartTimer();
    float penalty = std::numbers::pi_v<float>;
    if (mode & 4) {
        CQNLPtCloudFunc func;
        const float L = func.PolylineLength(border, 1);
        penalty = L * 0.25f * L / std::numbers::pi_v<float>;
    }
    FillTables(n, [&](int i, int m, int k) { return TriangleWeight(mode, border, penalty, m_S, i, m, k); });

    const int firstTriangle = mesh->GetNumTriangles();
    for (const CQNLPt& p : border->m_Points)
        mesh->AddPoint(p);
    AddTriangles(mesh, 0, n - 1);
    mesh->CalcBoundingBox();

    double area = 0.0;
    for (int t = firstTriangle; t < mesh->GetNumTriangles(); ++t) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        area += m_pMath->TriangleArea(&mesh->m_Points[static_cast<size_t>(tri.v[0])].x,
                                      &mesh->m_Points[static_cast<size_t>(tri.v[1])].x,
                                      &mesh->m_Points[static_cast<size_t>(tri.v[2])].x);
    }
    m_pMonitor->LogElapsed(timer, "Best-Weight-Triangulation");
    m_pMonitor->LogFormat("Mode = %d, penalty = %f, min weight = %f, area = %f\n", mode, penalty,
                          m_W[static_cast<size_t>(n - 1)], area);
    return 0;
}

int CQNLMWTriangulation::TriangulateParallel(CObjPtCloud* border, const float* direction, CObjTriMesh* mesh)
{
    const int n = border->GetNumPoints();
    if (n < 3)
        return -1;
    FillTables(n, [&](int i, int m, int k) { return DirectedTriangleWeight(border, direction, i, m, k); });
    const int firstTriangle = mesh->GetNumTriangles();
    for (const CQNLPt& p : border->m_Points)
        mesh->AddPoint(p);
    AddTriangles(mesh, 0, n - 1);
    // The triangles are turned to run with the border; their normals turn with them.
    for (int t = firstTriangle; t < mesh->GetNumTriangles(); ++t) {
        CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        std::swap(tri.v[1], tri.v[2]);
        tri.nx = -tri.nx;
        tri.ny = -tri.ny;
        tri.nz = -tri.nz;
    }
    mesh->CalcBoundingBox();
    return 0;
}
