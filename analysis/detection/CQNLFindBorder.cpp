/*
 * Triangulates a cloud patch by patch and extracts the border from the edges left with one
 * triangle. FindBorder resets the point marks and the grid, then lets each point that is still
 * free try to start a patch. TriangulatePatch builds a seed triangle and keeps taking front edges,
 * for which FindThirdPoint either names a point or leaves the edge open. Cloud points, m_Vertices,
 * m_Normals and m_Edges refer to each other by index, so they must grow in step; Finish empties
 * the working lists on every way out.
 */
#include "analysis/detection/CQNLFindBorder.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"

namespace {

constexpr int kFree = -1;
constexpr int kFinished = -2;

} // namespace

int CQNLFindBorder::Flag(int point) const
{
    return m_pCloud->m_Points[static_cast<std::size_t>(point)].state;
}

// A closed vertex is already surrounded by triangles and must not get another. A free point has
// mark -1, fails both tests and so counts as open.
bool CQNLFindBorder::Closed(int point) const
{
    const int flag = Flag(point);
    return flag == kFinished || (flag >= 0 && m_Vertices[static_cast<std::size_t>(flag)].state < 1);
}

// Hands out x, y and z as an array of three floats, which relies on them lying next to each other
// in CQNLPt.
const float* CQNLFindBorder::Position(int point) const
{
    return &m_pCloud->m_Points[static_cast<std::size_t>(point)].x;
}

// The result list is shared: each query replaces the one before, so a caller must be done with
// m_Neighbours before it calls anything that queries again.
void CQNLFindBorder::Query(const float* at)
{
    m_Neighbours.clear();
    m_pCloud->GetGrid()->GetPointsInRadius(at[0], at[1], at[2], m_Neighbours, m_fSearchRadius);
}

void CQNLFindBorder::Finish()
{
    m_Vertices.clear();
    m_Vertices.shrink_to_fit();
    m_Normals.clear();
    m_Normals.shrink_to_fit();
    m_Edges.Clear();
    m_nVertexCounter = 0;
}

int CQNLFindBorder::FindBorder(CObjPtCloud* cloud, float searchRadius, float maxAngle, CObjPtCloud* border, bool silent)
{
    const int timer = m_pMonitor->StartTimer();
    m_fSearchRadius = searchRadius;
    m_fMaxAngle = maxAngle;
    m_pCloud = cloud;
    m_bSilent = silent;
    m_Edges.Clear();
    m_Edges.m_pCloudPoints = &cloud->m_Points;
    m_Edges.m_pNormals = &m_Normals;
    m_Edges.m_pVertices = &m_Vertices;
    const int n = cloud->GetNumPoints();
    m_Normals.clear();
    m_Normals.reserve(7 * static_cast<std::size_t>(n));
    m_Vertices.clear();
    m_Vertices.reserve(static_cast<std::size_t>(n));
    m_nVertexCounter = 0;
    // Fewer than two points have no spacing; the -1 then leads to the failure return below.
    const float spacing = n >= 2 ? cloud->GetAvgPointDistance() : -1.0f;
    if (!(spacing > 0.0f) || !(searchRadius > 0.0f)) {
        Finish();
        return -1;
    }
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * spacing);
    for (CQNLPt& p : cloud->m_Points)
        p.state = kFree;
    // Points used by an earlier patch are finished by now and are skipped, so the order of the
    // cloud decides where patches start.
    for (int i = 0; i < n; ++i)
        if (Flag(i) == kFree)
            TriangulatePatch(i);
    if (!silent) {
        m_pMonitor->LogElapsed(timer, "Finding border");
        m_pMonitor->LogFormat("%d points, %d vertices, %d normals\n", n, static_cast<int>(m_Vertices.size()),
                              static_cast<int>(m_Normals.size()));
    }
    // No vertex means no triangle and so no border.
    if (m_Vertices.empty() || m_Edges.ExtractBorder(border) != 0) {
        if (!silent)
            QnlUI().ShowProgress(0);
        Finish();
        return -1;
    }
    if (!silent) {
        QnlUI().ShowProgress(1000);
        QnlUI().ShowProgress(0);
        m_pMonitor->LogElapsed(timer, "Finding border");
    }
    Finish();
    return 0;
}

void CQNLFindBorder::TriangulatePatch(int seed)
{
    int b, c, t0, t1, t2;
    if (FindSeedTriangle(seed, b, c, t0, t1, t2) != 0)
        return;
    // The size of m_Normals before AddTriangle is the number of the new triangle, because
    // AddTriangle appends exactly one normal. Swapping the two calls would make the edges refer to
    // the wrong normal.
    m_Edges.AddSeedTriangle(seed, b, c, t0, t1, t2, static_cast<int>(m_Normals.size()));
    AddTriangle(seed, b, c);
    const int points = m_pCloud->GetNumPoints();
    while (!m_Edges.FrontEmpty()) {
        const CEdges::Record* front = m_Edges.TakeFront();
        // The complement turns the front's negative value back into a triangle number: -1 is
        // triangle 0 and -4 is triangle 3. The values are copied because CloseFrontEdge changes
        // the edge records.
        const int from = front->from, to = front->to, beside = ~front->triangle;
        // Widened before multiplying: 3,000,000 vertices times 1000 would not fit a 32-bit int.
        if (!m_bSilent)
            QnlUI().ShowProgress(static_cast<int>(static_cast<long long>(m_nVertexCounter) * 1000 / points));
        const CQNLPt& bn = m_Normals[static_cast<std::size_t>(beside)];
        const float normal[3] = {bn.x, bn.y, bn.z};
        const int k = FindThirdPoint(from, to, normal);
        if (k < 0)
            continue; // stays open: border
        float n2[3];
        m_pMath->TriangleNormal(Position(from), Position(to), Position(k), n2);
        // The new triangle runs from, to, k, so its other edges are to -> k and k -> from. A
        // triangle beyond them uses them the other way round, hence (k, to) and (from, k).
        const int a1 = FindThirdPoint(k, to, n2);
        const int a2 = FindThirdPoint(from, k, n2);
        m_Edges.CloseFrontEdge(from, to, k, a1, a2, static_cast<int>(m_Normals.size()));
        AddTriangle(from, to, k);
    }
    // Closes the patch, so that later patches cannot attach to its points. Its vertices, normals
    // and edges stay, and ExtractBorder sees all patches together.
    for (CQNLPt& p : m_pCloud->m_Points)
        if (p.state >= 0)
            p.state = kFinished;
}

// Takes the nearest usable neighbour of a as b, then the point near b that sees the edge a-b under
// the widest angle. If only c is missing, a stays free and can still join a later patch.
int CQNLFindBorder::FindSeedTriangle(int a, int& b, int& c, int& t0, int& t1, int& t2)
{
    const CQNLPt* base = m_pCloud->m_Points.data();
    Query(Position(a));
    b = -1;
    float nearest = 0.0f;
    for (const CQNLPt* q : m_Neighbours) {
        const int i = static_cast<int>(q - base);
        if (i == a || q->state == kFinished)
            continue;
        const float d2 = m_pMath->SquaredDistance(&q->x, Position(a));
        if (b < 0 || d2 < nearest)
            b = i, nearest = d2;
    }
    if (b < 0) {
        m_pCloud->m_Points[static_cast<std::size_t>(a)].state = kFinished;
        return -1;
    }
    Query(Position(b));
    c = -1;
    float widest = 0.0f;
    for (const CQNLPt* q : m_Neighbours) {
        const int i = static_cast<int>(q - base);
        if (i == a || i == b || q->state == kFinished)
            continue;
        // The middle argument is the corner being measured: first the angle at a, then the one at
        // b.
        if (m_pMath->AngleAtVertex(&q->x, Position(a), Position(b)) > m_fMaxAngle ||
            m_pMath->AngleAtVertex(Position(a), Position(b), &q->x) > m_fMaxAngle)
            continue;
        const float atC = m_pMath->AngleAtVertex(Position(a), &q->x, Position(b));
        if (c < 0 || atC > widest)
            c = i, widest = atC;
    }
    if (c < 0)
        return -1;
    float n[3];
    m_pMath->TriangleNormal(Position(a), Position(b), Position(c), n);
    t0 = FindThirdPoint(b, a, n);
    t1 = FindThirdPoint(c, b, n);
    t2 = FindThirdPoint(a, c, n);
    return 0;
}

int CQNLFindBorder::FindThirdPoint(int f, int t, const float* normal)
{
    // An edge searched before keeps its answer, including "none found". A stored point is checked
    // again only for what may have changed since: whether it was closed or its edges were taken.
    if (const CEdges::Record* known = m_Edges.Find(f, t); known && known->candidate != -2) {
        const int k = known->candidate;
        if (k < 0 || Closed(k))
            return -1;
        return m_Edges.FindEdge(t, k) && m_Edges.FindEdge(k, f) ? k : -1;
    }
    const float *F = Position(f), *T = Position(t);
    float e[3] = {T[0] - F[0], T[1] - F[1], T[2] - F[2]}, o[3], mid[3];
    m_pMath->Normalize(e[0], e[1], e[2]);
    // Normal cross edge direction, which points away from the existing triangle. For triangle
    // (0,0), (1,0), (0,1) with normal +z, the front edge from (1,0) to (0,0) gives o = (0, -1, 0),
    // so points with y <= 0 are on the far side.
    o[0] = normal[1] * e[2] - normal[2] * e[1];
    o[1] = normal[2] * e[0] - normal[0] * e[2];
    o[2] = normal[0] * e[1] - normal[1] * e[0];
    for (int k = 0; k < 3; ++k)
        mid[k] = 0.5f * (F[k] + T[k]);
    const float side = o[0] * F[0] + o[1] * F[1] + o[2] * F[2];
    auto farSide = [&](const float* p) { return o[0] * p[0] + o[1] * p[1] + o[2] * p[2] >= side; };
    Query(mid);
    const CQNLPt* base = m_pCloud->m_Points.data();
    int best = -1;
    float widest = 0.0f;
    for (const CQNLPt* q : m_Neighbours) {
        const int i = static_cast<int>(q - base);
        if (i == f || i == t || q->state == kFinished || !farSide(&q->x))
            continue;
        const float atC = m_pMath->AngleAtVertex(F, &q->x, T);
        if (best < 0 || atC > widest)
            best = i, widest = atC;
    }
    // There is no second choice: in a plane, the circle of a point with a narrower angle would
    // contain this one and fail the test below.
    if (best < 0 || Closed(best))
        return -1;
    const float* C = Position(best);
    if (m_pMath->AngleAtVertex(C, F, T) > m_fMaxAngle || m_pMath->AngleAtVertex(F, T, C) > m_fMaxAngle ||
        !m_Edges.FindEdge(t, best) || !m_Edges.FindEdge(best, f))
        return -1;
    // Empty circle: no other point on the far side inside the circle through f, t and C. A
    // point on the line through f and t has no such circle and is refused.
    float centre[3], axis[3], radius = 0.0f;
    if (m_pMath->Circumcircle(F, T, C, centre, axis, &radius) != 0)
        return -1;
    const float r2 = radius * radius;
    for (const CQNLPt* q : m_Neighbours) {
        const int i = static_cast<int>(q - base);
        if (i == f || i == t || i == best || q->state == kFinished || !farSide(&q->x))
            continue;
        // Strictly inside only, so points on the circle do not block: for a unit square r2 is 0.5,
        // and the fourth corner lies at exactly that squared distance.
        if (m_pMath->SquaredDistance(&q->x, centre) < r2)
            return -1;
    }
    return best;
}

void CQNLFindBorder::AddTriangle(int a, int b, int c)
{
    for (const int i : {a, b, c}) {
        CQNLPt& p = m_pCloud->m_Points[static_cast<std::size_t>(i)];
        if (p.state >= 0)
            continue;
        CQNLPt vertex = p;
        vertex.state = 2; // its two new front edges
        m_Vertices.push_back(vertex);
        // From here on the cloud point's state is its index in m_Vertices, while the copy's own
        // state counts open edges.
        p.state = static_cast<int>(m_Vertices.size()) - 1;
        ++m_nVertexCounter;
    }
    CQNLPt record;
    m_pMath->TriangleNormal(Position(a), Position(b), Position(c), &record.x);
    m_Normals.push_back(record);
}
