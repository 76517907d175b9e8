// Advancing-front core: the candidate search with its angle, edge and empty-sphere tests, the
// seed triangle, adding triangles, growing one connected part and removing a part again.

#include <cmath>

#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshing/CQNLMeshing.h"

CQNLMeshing::CQNLMeshing() = default;
CQNLMeshing::~CQNLMeshing() = default;

void CQNLMeshing::WorkNormal(int a, int b, int c, float* n) const
{
    const std::vector<CQNLPt>& p = m_pCloud->m_Points;
    m_pMesh->CalcNormal(&p[static_cast<size_t>(a)].x, &p[static_cast<size_t>(b)].x, &p[static_cast<size_t>(c)].x, n);
}

// Two lookups: the work point's state gives its mesh vertex, and that vertex's state holds the
// count. This is valid only while the part grows, since GrowPart overwrites both states
// afterwards.
int CQNLMeshing::OpenEdges(int v) const
{
    const int m = m_pCloud->m_Points[static_cast<size_t>(v)].state;
    return m >= 0 ? m_pMesh->m_Points[static_cast<size_t>(m)].state : -1;
}

// Replaces the previous list, so results of an earlier search must be used up first. Without a
// grid the list stays empty and the searches find nothing. Callers turn the pointers into indices
// by subtracting the start of the work cloud's array.
void CQNLMeshing::Collect(const float* centre, float r)
{
    m_NbList.clear();
    if (CQNLCloudGrid* grid = m_pCloud->GetGrid())
        grid->GetPointsInRadius(centre[0], centre[1], centre[2], m_NbList, r);
}

void CQNLMeshing::EdgeFrame(int from, int to, const float* n, float r, float* m, float& h)
{
    const float* A = &m_pCloud->m_Points[static_cast<size_t>(from)].x;
    const float* B = &m_pCloud->m_Points[static_cast<size_t>(to)].x;
    const float mid[3] = {0.5f * (A[0] + B[0]), 0.5f * (A[1] + B[1]), 0.5f * (A[2] + B[2])};
    Collect(mid, r);
    float d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    m_pMath->Normalize(d[0], d[1], d[2]);
    // For n = (0, 0, 1) and direction (1, 0, 0) this gives m = (0, 1, 0). If the edge lies on y =
    // 2, h is 2 and points with y >= 2 count as in front.
    m[0] = n[1] * d[2] - n[2] * d[1];
    m[1] = n[2] * d[0] - n[0] * d[2];
    m[2] = n[0] * d[1] - n[1] * d[0];
    h = m[0] * A[0] + m[1] * A[1] + m[2] * A[2];
}

// A cached candidate is checked again, because the front may have closed around it since it was
// stored. If it has become unusable the answer is -1, without a new search.
int CQNLMeshing::FindCandidate(int from, int to, const float* nb)
{
    std::vector<CQNLPt>& pts = m_pCloud->m_Points;
    // A vertex without open edges is enclosed by triangles and cannot take another. The triangle
    // (from, to, x) would own the edges to->x and x->from, so neither may already belong to a
    // triangle.
    auto usable = [&](int x) {
        const int state = pts[static_cast<size_t>(x)].state;
        return state != -2 && (state == -1 || OpenEdges(x) > 0) && m_Edges.IsEdgeFree(to, x) &&
               m_Edges.IsEdgeFree(x, from);
    };
    if (const CEdges::EdgeRecord* r = m_Edges.FindRecord(from, to); r && r->candidate != -2) {
        const int x = r->candidate;
        return x >= 0 && usable(x) ? x : -1;
    }
    const float* A = &pts[static_cast<size_t>(from)].x;
    const float* B = &pts[static_cast<size_t>(to)].x;
    float radius = m_fSearchRadius;
    // The radius scales with the edge: length 2 and factor 3 give 6, or 5 when the limit is on and
    // the search radius is 5.
    if (m_fRelativeRadius > 0.0f) {
        radius = std::sqrt(m_pMath->SquaredDistance(A, B)) * m_fRelativeRadius;
        if (m_nLimitedRadius == 1 && radius >= m_fSearchRadius)
            radius = m_fSearchRadius;
    }
    float m[3], h = 0.0f;
    EdgeFrame(from, to, nb, radius, m, h);
    auto inFront = [&](const CQNLPt* p) { return m[0] * p->x + m[1] * p->y + m[2] * p->z >= h; };
    auto normalOk = [&](const CQNLPt* p, const float* n) {
        return !m_bUseNormals || p->nx * n[0] + p->ny * n[1] + p->nz * n[2] >= m_fNormalThreshold;
    };

    int x = -1;
    float best = -1.0f;
    for (const CQNLPt* p : m_NbList) {
        const int i = static_cast<int>(p - pts.data());
        if (i == from || i == to || !normalOk(p, nb) || !inFront(p))
            continue;
        // In the plane, the point that sees the edge under the largest angle has a circumcircle
        // free of other points on its side. States are not looked at here, so a used-up point can
        // win; usable then rejects it and the edge stays open instead of falling back on the
        // runner-up.
        const float angle = m_pMath->AngleAtVertex(A, &p->x, B);
        if (angle > best) {
            best = angle;
            x = i;
        }
    }
    // Only the best point is validated; a failure leaves the edge without candidate.
    if (x < 0 || !usable(x))
        return -1;
    const float* X = &pts[static_cast<size_t>(x)].x;
    if (m_pMath->AngleAtVertex(B, A, X) > m_fMaxAngle || m_pMath->AngleAtVertex(A, B, X) > m_fMaxAngle)
        return -1;
    float centre[3], nc[3], R = 0.0f;
    if (m_pMath->Circumcircle(A, B, X, centre, nc, &R) != 0)
        return -1;
    const float R2 = R * R;
    // Looks for a point inside the smallest sphere through the three corners, centred at their
    // circumcentre. Used-up points and points behind the edge do not block, nor do points whose
    // normal disagrees with the new triangle. A point exactly on the sphere is allowed, so four
    // points on one circle can still be meshed.
    for (const CQNLPt* p : m_NbList) {
        const int i = static_cast<int>(p - pts.data());
        if (p->state == -2 || i == from || i == to || i == x || !inFront(p) || !normalOk(p, nc))
            continue;
        if (m_pMath->SquaredDistance(centre, &p->x) < R2)
            return -1;
    }
    return x;
}

int CQNLMeshing::FindSeedTriangle(int s, int& p, int& q, int& k0, int& k1, int& k2)
{
    std::vector<CQNLPt>& pts = m_pCloud->m_Points;
    const float* S = &pts[static_cast<size_t>(s)].x;
    Collect(S, m_fSearchRadius);
    p = -1;
    float nearest = 0.0f;
    for (const CQNLPt* c : m_NbList) {
        const int i = static_cast<int>(c - pts.data());
        if (i == s || c->state == -2)
            continue;
        const float d2 = m_pMath->SquaredDistance(S, &c->x);
        if (p < 0 || d2 < nearest) {
            p = i;
            nearest = d2;
        }
    }
    // No neighbour within the radius that is not used up: the seed is retired so that it is not
    // tried again. Failing later for lack of a third point leaves its state alone.
    if (p < 0) {
        pts[static_cast<size_t>(s)].state = -2;
        return -1;
    }
    const float* P = &pts[static_cast<size_t>(p)].x;
    // The third point is searched around P, not S, and so may lie farther from S than the search
    // radius.
    Collect(P, m_fSearchRadius);
    q = -1;
    float best = -1.0f;
    for (const CQNLPt* c : m_NbList) {
        const int i = static_cast<int>(c - pts.data());
        if (i == s || i == p || c->state == -2)
            continue;
        if (m_pMath->AngleAtVertex(P, S, &c->x) > m_fMaxAngle || m_pMath->AngleAtVertex(S, P, &c->x) > m_fMaxAngle)
            continue;
        const float angle = m_pMath->AngleAtVertex(S, &c->x, P);
        if (angle > best) {
            best = angle;
            q = i;
        }
    }
    if (q < 0)
        return -1;
    float n[3];
    WorkNormal(s, p, q, n);
    const CQNLPt& Q = pts[static_cast<size_t>(q)];
    // A third point whose normal disagrees turns the triangle over. Swapping p and q reverses the
    // winding, and n is negated to stay its normal. This precedes the candidate searches, which
    // depend on both.
    if (m_bUseNormals && Q.nx * n[0] + Q.ny * n[1] + Q.nz * n[2] < m_fNormalThreshold) {
        std::swap(p, q);
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
    }
    // The triangle owns s->p, p->q and q->s, so the front edges searched are the reverses p->s,
    // q->p and s->q.
    k0 = FindCandidate(p, s, n);
    k1 = FindCandidate(q, p, n);
    k2 = FindCandidate(s, q, n);
    return 0;
}

void CQNLMeshing::AddMeshTriangle(int a, int b, int c)
{
    CQNLMeshTri tri;
    const int v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        CQNLPt& w = m_pCloud->m_Points[static_cast<size_t>(v[k])];
        // A negative state marks a point that is not yet a vertex. Its new state is the index the
        // appended copy will get: 10 when the mesh has 10 points. Later triangles find the vertex
        // through this state, so no point is added twice in a part.
        if (w.state < 0) {
            CQNLPt copy = w;
            copy.state = 2;
            w.state = m_pMesh->GetNumPoints();
            m_pMesh->AddPoint(copy);
            m_PartPoints.push_back(v[k]);
            ++m_nCreated;
        }
        tri.v[k] = w.state;
    }
    float n[3];
    WorkNormal(a, b, c, n);
    tri.nx = n[0];
    tri.ny = n[1];
    tri.nz = n[2];
    tri.flag = 0;
    m_pMesh->AddTriangle(tri);
}

void CQNLMeshing::Advance(const std::function<void()>& progress, bool closing)
{
    CEdges::FrontKey key{};
    while (m_Edges.PopFront(key)) {
        progress();
        // Front keys store the complement of the triangle behind them: -6 stands for triangle 5.
        const CQNLMeshTri& behind = m_pMesh->m_Triangles[static_cast<size_t>(~key.triangle)];
        const float nb[3] = {behind.nx, behind.ny, behind.nz};
        const int x = closing ? FindCandidateChecked(key.from, key.to, nb) : FindCandidate(key.from, key.to, nb);
        // PopFront has already erased the key, so an edge without candidate simply stays open and
        // the loop is sure to move on.
        if (x < 0)
            continue;
        float n[3];
        WorkNormal(key.from, key.to, x, n);
        const int k1 = closing ? FindCandidateFast(x, key.to, n) : FindCandidate(x, key.to, n);
        const int k2 = closing ? FindCandidateFast(key.from, x, n) : FindCandidate(key.from, x, n);
        // The triangle count is the index the new triangle is about to receive, so the edges must
        // be recorded before AddMeshTriangle appends it.
        m_Edges.AddFrontTriangle(key.from, key.to, x, k1, k2, m_pMesh->GetNumTriangles());
        AddMeshTriangle(key.from, key.to, x);
    }
}

int CQNLMeshing::GrowPart(int s)
{
    m_Edges.ClearTriangleList();
    m_PartPoints.clear();
    int p = -1, q = -1, k0 = -1, k1 = -1, k2 = -1;
    if (FindSeedTriangle(s, p, q, k0, k1, k2) != 0)
        return 0;
    m_Edges.AddSeedTriangle(s, p, q, k0, k1, k2, m_pMesh->GetNumTriangles());
    AddMeshTriangle(s, p, q);
    const long long total = m_pCloud->GetNumPoints();
    Advance([&] {
        // Progress in thousandths of the cloud: 500 vertices created from 2000 points give 250.
        // The long long factor keeps the product from overflowing int.
        if (!m_bSilent)
            QnlProgress().SetProgress(static_cast<int>(m_nCreated * 1000LL / total));
    }, false);
    // The part is finished: its mesh vertices point back at their work points, which are used
    // up for every later part.
    for (int w : m_PartPoints) {
        CQNLPt& point = m_pCloud->m_Points[static_cast<size_t>(w)];
        // The work point's state still holds the mesh index here and is overwritten on the next
        // line, so these two assignments cannot change places.
        m_pMesh->m_Points[static_cast<size_t>(point.state)].state = w;
        point.state = -2;
    }
    m_PartPoints.clear();
    return 0;
}

// Only shrinks: a count at or above the current size leaves that array as it is. Points and
// triangles must come from the same moment, or remaining triangles could refer to removed points.
void CQNLMeshing::TruncateMesh(int points, int triangles)
{
    m_Edges.RemoveTrianglesFrom(triangles);
    if (m_pMesh->GetNumPoints() > points)
        m_pMesh->m_Points.resize(static_cast<size_t>(points));
    if (m_pMesh->GetNumTriangles() > triangles)
        m_pMesh->m_Triangles.resize(static_cast<size_t>(triangles));
    m_pMesh->DropDerivedData();
}
