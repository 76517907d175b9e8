// Subdivision of patches without moving their surface: every triangle with at least two edges
// longer than a given length is split at its centroid, pass after pass, and after each pass edge
// swaps (circumcircle test in the plane of the two triangles) restore well-shaped triangles.
// Half-edge id 3t + k runs from corner k to corner (k + 1) mod 3 of triangle t; the twin table
// gives for each the half-edge of the neighbouring triangle on the same edge, -1 when open.

#include "meshops/remesh/CQNLRefineMesh.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kMaxSplitPasses = 10;
constexpr int kMaxRelaxPasses = 10;
constexpr int kMaxRingSteps = 100;
// Two triangles whose normals part by more than 60 degrees meet at a sharp edge (a box's, a
// casting element's): swapping their diagonal would cut that edge off, a swap that made one
// would fold the surface.
constexpr double kSharpEdgeCos = 0.5;
// Reservation cap: a very small length must not make the estimate allocate gigabytes.
constexpr double kMaxReserve = 1 << 24;

}  // namespace

int CQNLRefineMesh::Vertex(int h) const
{
    return m_pMesh->m_Triangles[static_cast<size_t>(h / 3)].v[h % 3];
}

void CQNLRefineMesh::SetTwin(int h, int twin)
{
    m_Twins[static_cast<size_t>(h)] = twin;
    if (twin >= 0)
        m_Twins[static_cast<size_t>(twin)] = h;
}

void CQNLRefineMesh::BuildTwins(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int triangles = mesh->GetNumTriangles();
    m_Twins.assign(3 * static_cast<size_t>(triangles), -1);
    for (int t = 0; t < triangles; ++t) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(t, k);
            if (n < 0)
                continue;
            // The twin runs from the end vertex back to the start vertex s, so it is the edge of
            // n that ends at s. A neighbour without s (inconsistent topology) stays open.
            const int s = tri.v[k];
            const CQNLMeshTri& nb = mesh->m_Triangles[static_cast<size_t>(n)];
            for (int j = 0; j < 3; ++j)
                if (nb.v[(j + 1) % 3] == s && nb.v[j] == tri.v[(k + 1) % 3])
                    m_Twins[3 * static_cast<size_t>(t) + k] = 3 * n + j;
        }
    }
}

bool CQNLRefineMesh::AreJoined(int start, int d)
{
    // Forward round the fan of c: from c->x to the twin x->c, whose next half-edge leaves c.
    int h = start;
    for (int step = 0; step < kMaxRingSteps; ++step) {
        if (Vertex(Next(h)) == d || Vertex(Prev(h)) == d)
            return true;
        const int twin = m_Twins[static_cast<size_t>(h)];
        if (twin < 0)
            break;
        h = Next(twin);
        if (h == start)
            return false;
    }
    // Backward from the start's previous half-edge y->c: its twin c->y, then that one's
    // previous half-edge z->c, until an open edge ends the fan.
    h = Prev(start);
    for (int step = 0; step < kMaxRingSteps; ++step) {
        if (Vertex(h) == d)
            return true;
        const int twin = m_Twins[static_cast<size_t>(h)];
        if (twin < 0)
            break;
        h = Prev(twin);
    }
    return false;
}

bool CQNLRefineMesh::CircumcircleAsksSwap(int t, int t2, int a, int b, int c, int d) const
{
    // Circumcircle test in the mean plane of the two triangles; points on a circle count as
    // inside.
    const std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    const CQNLMeshTri& tri = m_pMesh->m_Triangles[static_cast<size_t>(t)];
    const CQNLMeshTri& tri2 = m_pMesh->m_Triangles[static_cast<size_t>(t2)];
    float n[3] = {tri.nx + tri2.nx, tri.ny + tri2.ny, tri.nz + tri2.nz};
    m_pMath->Normalize(n[0], n[1], n[2]);
    const float* P[4] = {&pts[a].x, &pts[b].x, &pts[c].x, &pts[d].x};
    float m[3] = {0, 0, 0};
    for (const float* p : P)
        for (int i = 0; i < 3; ++i)
            m[i] += 0.25f * p[i];
    float A[3], B[3], C[3], D[3];
    m_pMath->ProjectPointOnPlane(P[0], m, n, A);
    m_pMath->ProjectPointOnPlane(P[1], m, n, B);
    m_pMath->ProjectPointOnPlane(P[2], m, n, C);
    m_pMath->ProjectPointOnPlane(P[3], m, n, D);
    float centre1[3], centre2[3], normal[3], r1, r2;
    if (m_pMath->Circumcircle(A, B, C, centre1, normal, &r1) != 0 ||
        m_pMath->Circumcircle(D, B, A, centre2, normal, &r2) != 0)
        return false;
    return m_pMath->SquaredDistance(D, centre1) <= r1 * r1 || m_pMath->SquaredDistance(C, centre2) <= r2 * r2;
}

bool CQNLRefineMesh::UnitNormal(int p, int q, int r, double* n) const
{
    const std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    const double u[3] = {pts[q].x - pts[p].x, pts[q].y - pts[p].y, pts[q].z - pts[p].z};
    const double v[3] = {pts[r].x - pts[p].x, pts[r].y - pts[p].y, pts[r].z - pts[p].z};
    n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2], n[2] = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0))
        return false;
    for (int k = 0; k < 3; ++k)
        n[k] /= length;
    return true;
}

bool CQNLRefineMesh::SwapBendsSharply(int h) const
{
    // Normals from the positions (stored normals may be stale); a degenerate triangle has no
    // bend. Before the swap (a, b, c) and (b, a, d), after it (c, a, d) and (d, b, c).
    const int twin = m_Twins[static_cast<size_t>(h)];
    const int a = Vertex(h), b = Vertex(Next(h)), c = Vertex(Prev(h)), d = Vertex(Prev(twin));
    double abc[3], bad[3], cad[3], dbc[3];
    const bool hasABC = UnitNormal(a, b, c, abc), hasBAD = UnitNormal(b, a, d, bad);
    const bool hasCAD = UnitNormal(c, a, d, cad), hasDBC = UnitNormal(d, b, c, dbc);
    auto sharp = [](bool hasN, const double* n, bool hasM, const double* m) {
        return hasN && hasM && n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < kSharpEdgeCos;
    };
    if (sharp(hasABC, abc, hasBAD, bad) || sharp(hasCAD, cad, hasDBC, dbc))
        return true;
    // The four outer edges change their inner triangle: c-a and b-c from (a, b, c), a-d and
    // d-b from (b, a, d), to (c, a, d) resp. (d, b, c).
    const struct {
        int outer;
        const double *before, *after;
        bool hasBefore, hasAfter;
    } sides[] = {{Prev(h), abc, cad, hasABC, hasCAD},
                 {Next(h), abc, dbc, hasABC, hasDBC},
                 {Next(twin), bad, cad, hasBAD, hasCAD},
                 {Prev(twin), bad, dbc, hasBAD, hasDBC}};
    for (const auto& side : sides) {
        const int across = m_Twins[static_cast<size_t>(side.outer)];
        if (across < 0)
            continue;
        const CQNLMeshTri& tri = m_pMesh->m_Triangles[static_cast<size_t>(across / 3)];
        double n[3];
        const bool hasN = UnitNormal(tri.v[0], tri.v[1], tri.v[2], n);
        if (sharp(hasN, n, side.hasAfter, side.after) && !sharp(hasN, n, side.hasBefore, side.before))
            return true;
    }
    return false;
}

bool CQNLRefineMesh::MinimumAngleAsksSwap(int a, int b, int c, int d) const
{
    const std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    auto smallest = [&](int p, int q, int r) { return m_pMath->MinTriangleAngle(&pts[p].x, &pts[q].x, &pts[r].x); };
    const float before = std::min(smallest(a, b, c), smallest(a, b, d));
    const float after = std::min(smallest(a, c, d), smallest(b, d, c));
    return after > before;
}

bool CQNLRefineMesh::TrySwapEdge(int h)
{
    const int twin = m_Twins[static_cast<size_t>(h)];
    if (twin < 0)
        return false;
    const int t = h / 3, t2 = twin / 3;
    if (t == t2)
        return false;
    const int a = Vertex(h), b = Vertex(Next(h)), c = Vertex(Prev(h)), d = Vertex(Prev(twin));
    if (c == d)
        return false;
    std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    CQNLMeshTri& tri = m_pMesh->m_Triangles[static_cast<size_t>(t)];
    CQNLMeshTri& tri2 = m_pMesh->m_Triangles[static_cast<size_t>(t2)];
    const bool asks = m_nCriterion == 0   ? CircumcircleAsksSwap(t, t2, a, b, c, d)
                      : m_nCriterion == 1 ? MinimumAngleAsksSwap(a, b, c, d)
                                          : false;
    if (!asks)
        return false;
    // A mesh refined on its own is a finished surface whose sharp edges must stay and which
    // gets no new ones: a swap in a bent, not convex quad folds triangles onto each other, and
    // a fold, being sharp, could never be swapped back. A patch refined against its host (a
    // reference mesh) is a raw triangulation, faired afterwards, whose folds the swaps are
    // there to undo.
    if (!m_pReference && SwapBendsSharply(h))
        return false;
    if (AreJoined(Prev(h), d))
        return false;
    if (m_pReference && pts[c].state >= 0 && pts[d].state >= 0)
        return false;

    // t = (c, a, d), t2 = (d, b, c); the diagonal is local edge 2 of both.
    const int twinCA = m_Twins[static_cast<size_t>(Prev(h))];
    const int twinBC = m_Twins[static_cast<size_t>(Next(h))];
    const int twinAD = m_Twins[static_cast<size_t>(Next(twin))];
    const int twinDB = m_Twins[static_cast<size_t>(Prev(twin))];
    tri.v[0] = c, tri.v[1] = a, tri.v[2] = d;
    tri2.v[0] = d, tri2.v[1] = b, tri2.v[2] = c;
    m_pMesh->CalcTriangleNormal(t, &tri.nx);
    m_pMesh->CalcTriangleNormal(t2, &tri2.nx);
    SetTwin(3 * t, twinCA);
    SetTwin(3 * t + 1, twinAD);
    SetTwin(3 * t2, twinDB);
    SetTwin(3 * t2 + 1, twinBC);
    SetTwin(3 * t + 2, 3 * t2 + 2);
    if (m_bTrackSwaps) {
        ++m_nSwapClock;
        for (int v : {a, b, c, d})
            m_PointSwapped[static_cast<size_t>(v)] = m_nSwapClock;
    }
    return true;
}

int CQNLRefineMesh::SwapTriangleEdges(int t)
{
    const CQNLMeshTri start = m_pMesh->m_Triangles[static_cast<size_t>(t)];
    int other = -1;
    int swaps = 0;
    for (int k = 0; k < 3; ++k) {
        const int from = start.v[k], to = start.v[(k + 1) % 3];
        // After a swap the edge may have moved into the triangle that held the swapped twin.
        int h = -1;
        for (int tri : {t, other}) {
            if (tri < 0 || h >= 0)
                continue;
            for (int j = 0; j < 3; ++j)
                if (Vertex(3 * tri + j) == from && Vertex(3 * tri + (j + 1) % 3) == to)
                    h = 3 * tri + j;
        }
        if (h < 0)
            continue;
        const int twin = m_Twins[static_cast<size_t>(h)];
        if (TrySwapEdge(h)) {
            ++swaps;
            other = twin / 3;
        }
    }
    return swaps;
}

int CQNLRefineMesh::RelaxationLoop()
{
    m_bTrackSwaps = true;
    m_nSwapClock = 0;
    m_PointSwapped.assign(m_pMesh->m_Points.size(), 0);
    m_TriedClean.assign(m_pMesh->m_Triangles.size(), -1);
    const auto unchanged = [this](int t) {
        const int tried = m_TriedClean[static_cast<size_t>(t)];
        if (tried < 0)
            return false;
        for (int v : m_pMesh->m_Triangles[static_cast<size_t>(t)].v)
            if (m_PointSwapped[static_cast<size_t>(v)] > tried)
                return false;
        return true;
    };
    int previous = -1;
    int pass = 0;
    while (pass < kMaxRelaxPasses) {
        int swaps = 0;
        for (int t = 0; t < m_pMesh->GetNumTriangles(); ++t) {
            if (unchanged(t))
                continue;
            const int done = SwapTriangleEdges(t);
            if (done == 0)
                m_TriedClean[static_cast<size_t>(t)] = m_nSwapClock;
            swaps += done;
        }
        m_pMonitor->LogFormat("%d: swaps: %d\n", pass, swaps);
        ++pass;
        if (swaps == 0 || swaps == previous)
            break;
        previous = swaps;
    }
    m_bTrackSwaps = false;
    return pass;
}

void CQNLRefineMesh::SplitAtCentroid(int t)
{
    std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    std::vector<CQNLMeshTri>& tris = m_pMesh->m_Triangles;
    const CQNLMeshTri old = tris[static_cast<size_t>(t)];
    const int a = old.v[0], b = old.v[1], c = old.v[2];

    CQNLPt k{};
    k.x = (pts[a].x + pts[b].x + pts[c].x) / 3.0f;
    k.y = (pts[a].y + pts[b].y + pts[c].y) / 3.0f;
    k.z = (pts[a].z + pts[b].z + pts[c].z) / 3.0f;
    k.nx = pts[a].nx + pts[b].nx + pts[c].nx;
    k.ny = pts[a].ny + pts[b].ny + pts[c].ny;
    k.nz = pts[a].nz + pts[b].nz + pts[c].nz;
    m_pMath->Normalize(k.nx, k.ny, k.nz);
    k.colour = 0xC0C0C0;
    k.state = -1;
    const int K = static_cast<int>(pts.size());
    pts.push_back(k);

    const int T = static_cast<int>(tris.size());
    const int twinBC = m_Twins[3 * static_cast<size_t>(t) + 1];
    const int twinCA = m_Twins[3 * static_cast<size_t>(t) + 2];
    tris[static_cast<size_t>(t)].v[2] = K;
    CQNLMeshTri t1 = old, t2 = old;
    t1.v[0] = b, t1.v[1] = c, t1.v[2] = K;
    t2.v[0] = c, t2.v[1] = a, t2.v[2] = K;
    tris.push_back(t1);
    tris.push_back(t2);
    m_Twins.resize(m_Twins.size() + 6, -1);
    SetTwin(3 * t + 1, 3 * T + 2);          // b-K / K-b
    SetTwin(3 * t + 2, 3 * (T + 1) + 1);    // K-a / a-K
    SetTwin(3 * T, twinBC);
    SetTwin(3 * T + 1, 3 * (T + 1) + 2);    // c-K / K-c
    SetTwin(3 * (T + 1), twinCA);

    TrySwapEdge(3 * t);
    TrySwapEdge(3 * T);
    TrySwapEdge(3 * (T + 1));
}

int CQNLRefineMesh::Subdivide(CObjTriMesh* src, CObjTriMesh* dst, float maxEdge, CObjTriMesh* reference)
{
    const int timer = m_pMonitor->StartTimer();
    if (dst != src)
        *dst = *src;
    m_pMesh = dst;
    m_pReference = reference;
    const int srcTriangles = src->GetNumTriangles(), srcPoints = src->GetNumPoints();

    double area = 0.0;
    for (const CQNLMeshTri& t : dst->m_Triangles)
        area += m_pMath->TriangleArea(&dst->m_Points[t.v[0]].x, &dst->m_Points[t.v[1]].x, &dst->m_Points[t.v[2]].x);
    const float side = 0.789f * maxEdge;
    if (!(side > 0.0f))
        return -1;
    const double estimate = 6.0 * area / (std::sqrt(3.0) * side * side);
    const int estimated = static_cast<int>(std::min(estimate, 2.0e9));

    BuildTwins(src);
    const size_t reserve = static_cast<size_t>(std::min(estimate, kMaxReserve));
    dst->m_Triangles.reserve(std::max(reserve, dst->m_Triangles.size()));
    dst->m_Points.reserve(std::max(reserve, dst->m_Points.size()));
    dst->DeleteEdges();
    dst->DeleteMeshGrid();

    const float limit2 = maxEdge * maxEdge;
    int passes = 0, relaxTotal = 0;
    while (passes < kMaxSplitPasses) {
        const int count = dst->GetNumTriangles();
        for (int t = 0; t < count; ++t) {
            const CQNLMeshTri& tri = dst->m_Triangles[static_cast<size_t>(t)];
            const float* P[3] = {&dst->m_Points[tri.v[0]].x, &dst->m_Points[tri.v[1]].x, &dst->m_Points[tri.v[2]].x};
            int longEdges = 0;
            bool allowed = true;
            for (int k = 0; k < 3; ++k) {
                const float len2 = m_pMath->SquaredDistance(P[k], P[(k + 1) % 3]);
                if (len2 > limit2)
                    ++longEdges;
                // Next to an open edge a split would leave a sliver unless the opposite corner
                // stands off the edge by at least half its length.
                if (m_Twins[3 * static_cast<size_t>(t) + k] < 0) {
                    float param, foot[3];
                    const float dist = m_pMath->PointLineDistance(P[(k + 2) % 3], P[k], P[(k + 1) % 3], &param, foot);
                    if (dist < 0.5f * std::sqrt(len2))
                        allowed = false;
                }
            }
            if (longEdges >= 2 && allowed)
                SplitAtCentroid(t);
        }
        const int added = dst->GetNumTriangles() - count;
        m_pMonitor->LogFormat("Subdivision: Added %d tris\n", added);
        if (added == 0)
            break;
        relaxTotal += RelaxationLoop();
        ++passes;
    }

    dst->CalcBoundingBox();
    dst->CalcAvgEdgeLength();
    m_pMonitor->LogFormat("Subdivision: %d iterations, relax: %d\n", passes, relaxTotal);
    m_pMonitor->LogFormat("#tris: %d -> %d, estimated = %d, #pts: %d -> %d\n", srcTriangles,
                          dst->GetNumTriangles(), estimated, srcPoints, dst->GetNumPoints());
    m_pMonitor->LogElapsed(timer, "Refine");
    return 0;
}

int CQNLRefineMesh::RelaxEdges(CObjTriMesh* src, CObjTriMesh* dst, int criterion)
{
    if (dst != src)
        *dst = *src;
    m_pMesh = dst;
    m_nCriterion = criterion;
    BuildTwins(src);
    RelaxationLoop();
    dst->DeleteEdges();
    dst->DeleteMeshGrid();
    dst->CalcAvgEdgeLength();
    dst->CalcBoundingBox();
    return 0;
}

void CQNLRefineMesh::MarkBorderVertices(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
                mesh->m_Points[static_cast<size_t>(tri.v[k])].state = -1;
                mesh->m_Points[static_cast<size_t>(tri.v[(k + 1) % 3])].state = -1;
            }
}
