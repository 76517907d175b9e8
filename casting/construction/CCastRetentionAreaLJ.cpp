#include "casting/construction/CCastRetentionAreaLJ.h"

#include <cmath>
#include <numbers>

#include "casting/construction/CCastVolume.h"
#include "core/math/CQNLMathCore.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"

namespace {

// Neighbouring rings overlap by this much along the ridge.
constexpr float kRingOverlap = 0.25f;
constexpr int kMaxWalkSteps = 100;

float Dist(const float* p, const float* q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

float PlaneDistance(const float* p, const float* F, const float* d)
{
    return (p[0] - F[0]) * d[0] + (p[1] - F[1]) * d[1] + (p[2] - F[2]) * d[2];
}

CQNLPt Crossing(const CQNLPt& A, const CQNLPt& B, float dA, float dB)
{
    const float f = std::abs(dA) / (std::abs(dA) + std::abs(dB));
    CQNLPt p;
    p.x = A.x + (B.x - A.x) * f;
    p.y = A.y + (B.y - A.y) * f;
    p.z = A.z + (B.z - A.z) * f;
    return p;
}

// The slot of the triangle's edge joining vertices a and b (either way), or -1.
int EdgeSlot(const CQNLMeshTri& t, int a, int b)
{
    for (int k = 0; k < 3; ++k) {
        const int p = t.v[k], q = t.v[(k + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return k;
    }
    return -1;
}

void Smooth(CObjPtCloud* line, int halfWindow, int closed, int normalHalfWindow)
{
    CQNLSmoother smoother;
    smoother.SmoothPolyline(line, 1, halfWindow, closed, line, 3, -1.0f);
    smoother.SmoothPolylineNormals(line, 1, normalHalfWindow, closed, line, 3, -1.0f);
}

} // namespace

CCastRetentionAreaLJ::CCastRetentionAreaLJ()
{
    CCastVolume::LoadVolContour(529, &m_StopOutline);
    CCastVolume::LoadVolContour(530, &m_RingSection);
}

int CCastRetentionAreaLJ::Create(CObjTriMesh* surface, CObjPtCloud* ridge, CObjTriMesh* element, float a, float b,
                                 float c)
{
    m_fA = a;
    m_fB = b;
    m_fC = c;
    element->Clear();
    m_Rings.clear();
    if (ridge && ridge->GetNumPoints() >= 2 && a > 0.0f && b > 0.0f && c > 0.0f) {
        CObjPtCloud line;
        line = *ridge;
        Smooth(&line, 5, 0, 5);
        std::vector<CQNLPt> centres;
        PlaceRingCentres(&line, centres);
        m_Rings.reserve(centres.size());
        for (const CQNLPt& centre : centres) {
            m_Rings.emplace_back();
            BuildRing(centre, surface, &m_Rings.back());
            element->Append(&m_Rings.back());
        }
    }
    element->CalcBoundingBox();
    m_fA = m_fB = m_fC = -1.0f;
    return 0;
}

void CCastRetentionAreaLJ::PlaceRingCentres(const CObjPtCloud* line, std::vector<CQNLPt>& centres) const
{
    const float a = m_fA, c = m_fC;
    const float L = CQNLPtCloudFunc().PolylineLength(line, 0);
    const float step = 2 * a + 2 * c - kRingOverlap;
    std::vector<float> wanted;
    for (float d = 2 * a + c; d + 2 * a + c < L && step > 0.0f; d += step)
        wanted.push_back(d);
    size_t next = 0;
    float s = 0.0f;
    const auto& p = line->m_Points;
    for (size_t i = 0; i + 1 < p.size() && next < wanted.size(); ++i) {
        const float dx = p[i].x - p[i + 1].x, dy = p[i].y - p[i + 1].y, dz = p[i].z - p[i + 1].z;
        const float len = std::sqrt(std::max(0.0f, dx * dx + dy * dy + dz * dz));
        s += len;
        if (!(s > wanted[next]))
            continue;
        const float back = (s - wanted[next]) / (len > 0.0f ? len : 1.0f);
        CQNLPt q;
        q.x = p[i + 1].x + back * dx;
        q.y = p[i + 1].y + back * dy;
        q.z = p[i + 1].z + back * dz;
        q.nx = p[i].nx + p[i + 1].nx;
        q.ny = p[i].ny + p[i + 1].ny;
        q.nz = p[i].nz + p[i + 1].nz;
        m_pMath->Normalize(q.nx, q.ny, q.nz);
        centres.push_back(q);
        ++next;
    }
}

void CCastRetentionAreaLJ::BuildRing(const CQNLPt& centre, CObjTriMesh* surface, CObjTriMesh* ring)
{
    const float N[3] = {centre.nx, centre.ny, centre.nz};
    const float P[3] = {centre.x, centre.y, centre.z};
    float u[3];
    if (m_pMath->PerpendicularVector(N, u) != 0)
        return;
    const float R = m_fA + m_fC;
    std::vector<CQNLPt> points(kRingPoints);
    constexpr int kHalf = kRingPoints / 2;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < kHalf; ++i) {
        CQNLQTrafo turn;
        turn.SetRotationAboutAxis(P[0], P[1], P[2], N[0], N[1], N[2], i * 2.0 * std::numbers::pi / kRingPoints);
        float d[3] = {u[0], u[1], u[2]};
        turn.TransformNormal(d[0], d[1], d[2]);
        SectionPointsAtDistance(surface, P, d, N, R, points[i], points[i + kHalf]);
    }
    CObjPtCloud polyline;
    for (const CQNLPt& p : points)
        if (p.state >= 0)
            polyline.AddPoint(p);
    polyline.CalcBoundingBox();
    SweepRingTube(&polyline, m_fA, m_fB, ring);
}

int CCastRetentionAreaLJ::SectionPointsAtDistance(CObjTriMesh* surface, const float* P, const float* d,
                                                  const float* N, float R, CQNLPt& out1, CQNLPt& out2) const
{
    out1.state = out2.state = -1;
    float F[3];
    const CQNLMeshTri* tri = surface->ProjectPoint(P, 0.1f, F);
    if (!tri || !surface->GetEdges())
        return -1;
    const int t0 = static_cast<int>(tri - surface->m_Triangles.data());
    float centroid[3];
    surface->GetTriangleCenter(t0, centroid);
    for (int k = 0; k < 3; ++k)
        F[k] += (centroid[k] - F[k]) * 0.01f;
    const CQNLPt* K[3];
    float delta[3];
    for (int k = 0; k < 3; ++k) {
        K[k] = &surface->m_Points[tri->v[k]];
        delta[k] = PlaneDistance(&K[k]->x, F, d);
        if (delta[k] == 0.0f)
            return -1;
    }
    const bool s0 = delta[0] > 0, s1 = delta[1] > 0, s2 = delta[2] > 0;
    // The two crossed edges as corner pairs, for walk 1 and walk 2.
    int edges[2][2];
    if (s0 != s1 && s0 != s2) {
        edges[0][0] = 0, edges[0][1] = 1, edges[1][0] = 0, edges[1][1] = 2;
    } else if (s1 != s0 && s1 != s2) {
        edges[0][0] = 0, edges[0][1] = 1, edges[1][0] = 1, edges[1][1] = 2;
    } else if (s2 != s0 && s2 != s1) {
        edges[0][0] = 0, edges[0][1] = 2, edges[1][0] = 1, edges[1][1] = 2;
    } else {
        return -1;
    }
    std::vector<CQNLPt> walks[2];
    CQNLPt start;
    start.x = F[0];
    start.y = F[1];
    start.z = F[2];
    for (int w = 0; w < 2; ++w) {
        const int ka = edges[w][0], kb = edges[w][1];
        walks[w].push_back(start);
        walks[w].push_back(Crossing(*K[ka], *K[kb], delta[ka], delta[kb]));
        const int slot = EdgeSlot(*tri, tri->v[ka], tri->v[kb]);
        const int next = surface->GetEdges()->GetNeighbourIndex(t0, slot);
        if (!WalkSection(surface, next, tri->v[ka], tri->v[kb], F, d, R, walks[w]))
            return -1;
    }
    if (walks[0].size() < 2 || walks[1].size() < 2)
        return -1;
    float w[3] = {N[1] * d[2] - N[2] * d[1], N[2] * d[0] - N[0] * d[2], N[0] * d[1] - N[1] * d[0]};
    m_pMath->Normalize(w[0], w[1], w[2]);
    const bool firstNegative = PlaneDistance(&walks[0][1].x, F, w) < 0.0f;
    PointAtSectionLength(surface, walks[firstNegative ? 0 : 1], R, N, out1);
    PointAtSectionLength(surface, walks[firstNegative ? 1 : 0], R, N, out2);
    return 0;
}

bool CCastRetentionAreaLJ::WalkSection(CObjTriMesh* surface, int t, int A, int B, const float* F, const float* d,
                                       float R, std::vector<CQNLPt>& walk) const
{
    float dA = PlaneDistance(&surface->m_Points[A].x, F, d);
    float dB = PlaneDistance(&surface->m_Points[B].x, F, d);
    for (int steps = 0;; ++steps) {
        if (t < 0)
            return true;
        if (steps > kMaxWalkSteps)
            return false;
        const CQNLMeshTri& tri = surface->m_Triangles[t];
        int C = -1;
        for (int v : tri.v)
            if (v != A && v != B)
                C = v;
        if (C < 0)
            return false;
        const float dC = PlaneDistance(&surface->m_Points[C].x, F, d);
        if (dC == 0.0f)
            return false;
        const bool crossAC = dA * dC < 0.0f, crossBC = dB * dC < 0.0f;
        if (crossAC == crossBC)
            return false;
        CQNLPt q;
        int slot;
        if (crossAC) {
            q = Crossing(surface->m_Points[A], surface->m_Points[C], dA, dC);
            slot = EdgeSlot(tri, A, C);
            B = C;
            dB = dC;
        } else {
            q = Crossing(surface->m_Points[B], surface->m_Points[C], dB, dC);
            slot = EdgeSlot(tri, B, C);
            A = C;
            dA = dC;
        }
        walk.push_back(q);
        if (Dist(F, &q.x) > R)
            return true;
        t = surface->GetEdges()->GetNeighbourIndex(t, slot);
    }
}

void CCastRetentionAreaLJ::PointAtSectionLength(CObjTriMesh* surface, const std::vector<CQNLPt>& walk, float R,
                                                const float* N, CQNLPt& out) const
{
    float s = 0.0f;
    bool placed = false;
    for (size_t j = 0; j + 1 < walk.size() && !placed; ++j) {
        const float len = Dist(&walk[j].x, &walk[j + 1].x);
        s += len;
        if (s > R) {
            const float f = (s - R) / len;
            out.x = walk[j + 1].x + f * (walk[j].x - walk[j + 1].x);
            out.y = walk[j + 1].y + f * (walk[j].y - walk[j + 1].y);
            out.z = walk[j + 1].z + f * (walk[j].z - walk[j + 1].z);
            placed = true;
        }
    }
    if (!placed) {
        const CQNLPt& last = walk.back();
        const CQNLPt& before = walk[walk.size() - 2];
        float e[3] = {last.x - before.x, last.y - before.y, last.z - before.z};
        m_pMath->Normalize(e[0], e[1], e[2]);
        out.x = last.x + (R - s) * e[0];
        out.y = last.y + (R - s) * e[1];
        out.z = last.z + (R - s) * e[2];
    }
    // A point with no surface within 1 mm keeps the normal at the ring centre.
    out.nx = N[0];
    out.ny = N[1];
    out.nz = N[2];
    if (const CQNLMeshGrid* grid = surface->GetMeshGrid()) {
        float s2, t2, dist;
        int code;
        if (const CQNLMeshTri* tri = grid->FindClosestTriangle(&out.x, 1.0f, s2, t2, dist, code, 0)) {
            m_pMath->BarycentricPoint(&surface->m_Points[tri->v[0]].x, &surface->m_Points[tri->v[1]].x,
                                      &surface->m_Points[tri->v[2]].x, s2, t2, &out.x);
            out.nx = tri->nx;
            out.ny = tri->ny;
            out.nz = tri->nz;
        }
    }
    out.state = 1;
}

int CCastRetentionAreaLJ::SweepRingTube(CObjPtCloud* ring, float a, float b, CObjTriMesh* mesh)
{
    mesh->Clear();
    const int n = ring->GetNumPoints();
    const int m = m_RingSection.GetNumPoints();
    if (n < 3 || m < 3)
        return -1;
    for (CQNLPt& p : ring->m_Points) {
        p.x += a / 40 * p.nx;
        p.y += a / 40 * p.ny;
        p.z += a / 40 * p.nz;
    }
    CObjPtCloud section;
    section = m_RingSection;
    for (CQNLPt& p : section.m_Points) {
        p.x *= a;
        p.y *= b;
    }
    CQNLSmoother smoother;
    smoother.SmoothPolyline(ring, 1, 3, 1, ring, 3, -1.0f);
    smoother.SmoothPolylineNormals(ring, 1, 5, 1, ring, 3, -1.0f);
    CQNLPtCloudFunc cloudFunc;
    const auto& p = ring->m_Points;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& next = p[(i + 1) % n];
        const CQNLPt& prev = p[(i - 1 + n) % n];
        float T[3] = {next.x - prev.x, next.y - prev.y, next.z - prev.z};
        m_pMath->Normalize(T[0], T[1], T[2]);
        const float O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, Y[3] = {0, 1, 0};
        const float at[3] = {p[i].x, p[i].y, p[i].z};
        const float normal[3] = {p[i].nx, p[i].ny, p[i].nz};
        float R[9], t[3];
        m_pMath->TransformFromAxisPairs(O, at, Z, T, Y, normal, R, t);
        CObjPtCloud placed;
        cloudFunc.TransformCloud(&section, &placed, R, t);
        for (const CQNLPt& q : placed.m_Points)
            mesh->AddPoint(q);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        for (int l = 0; l < m; ++l) {
            const int l2 = (l + 1) % m;
            CQNLMeshTri t1, t2;
            t1.v[0] = i * m + l, t1.v[1] = i * m + l2, t1.v[2] = j * m + l;
            t2.v[0] = j * m + l, t2.v[1] = i * m + l2, t2.v[2] = j * m + l2;
            mesh->AddTriangle(t1);
            mesh->AddTriangle(t2);
        }
    }
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
    return 0;
}
