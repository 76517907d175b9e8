// The triangulation of the hole a removed vertex leaves: greedy ears down to five points, then
// every triangulation of the last four or five points, with a triangle cost from the removed
// points above each candidate; then the acceptance tests (quality, tolerance, manifold edges,
// longest side).
#include <algorithm>
#include <cmath>
#include <numeric>

#include "meshops/reduction/CReduceSTLFunc.h"

// One triangulation's loop (positions index into it), plane, check list and cost tables.
struct CReduceSTLFunc::Loop {
    const Points* points;
    int n;
    const float* O;
    const float* N;
    const Points* check;
    float tolerance;
    std::vector<float> edgeCost;  // per loop edge (k, k + 1 mod n)
    std::vector<float> cache;     // triangle costs by sorted positions, -2 not computed

    // Callers read three floats from this address, so x, y and z of a point must stay adjacent and
    // in that order.
    const float* P(int i) const { return &(*points)[static_cast<size_t>(i)]->x; }
};

namespace {

using Pt = CReduceSTLFunc::CReducePoint;

void Project(const float* X, const float* O, const float* N, float* out)
{
    const float s = (X[0] - O[0]) * N[0] + (X[1] - O[1]) * N[1] + (X[2] - O[2]) * N[2];
    for (int a = 0; a < 3; ++a)
        out[a] = X[a] - s * N[a];
}

// Called with u and w the same point it tells whether t uses that one point, which
// CheckManifoldEdges relies on for p.
bool HasBoth(const CReduceSTLFunc::CReduceTriangle* t, const Pt* u, const Pt* w)
{
    bool hu = false, hw = false;
    for (const Pt* c : t->corners) {
        hu = hu || c == u;
        hw = hw || c == w;
    }
    return hu && hw;
}

} // namespace

float CReduceSTLFunc::TriangleQuality(const CReducePoint* a, const CReducePoint* b, const CReducePoint* c)
{
    auto length = [](const CReducePoint* u, const CReducePoint* w) {
        const float dx = u->x - w->x, dy = u->y - w->y, dz = u->z - w->z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    const float la = length(b, c), lb = length(a, c), lc = length(a, b);
    const float longest = std::max({la, lb, lc});
    if (longest == 0.0f)
        return 0.0f;
    const float s = 0.5f * (la + lb + lc);
    // With s half the perimeter, the root is the inscribed radius: sides 3, 4 and 5 give s = 6, a
    // radius of sqrt(3 * 2 * 1 / 6) = 1 and a quality of 0.2. The absolute value keeps the root
    // real when rounding makes a factor of a sliver slightly negative.
    return std::sqrt(std::fabs((s - la) * (s - lb) * (s - lc) / s)) / longest;
}

bool CReduceSTLFunc::TriangulateLoop(CReducePoint* p, const Points& loop, const float* O, const float* N, float qOld,
                                     const Points& check, Points& out)
{
    const int n = static_cast<int>(loop.size());
    if (n < 3)
        return false;
    Loop L{&loop, n, O, N, &check, m_fTolerance, std::vector<float>(static_cast<size_t>(n), 0.0f),
           std::vector<float>(static_cast<size_t>(n) * n * n, -2.0f)};
    PrepareCostTables(p, L, check);
    std::vector<int> sub(static_cast<size_t>(n)), chosen;
    std::iota(sub.begin(), sub.end(), 0);
    const float q = TriangulateLoopRecursive(L, sub, chosen);
    // A negative value means that no triangulation was found; 0 is a quality and goes on to the
    // next test. There, with a minimum of 0.1 and an old worst of 0.05, 0.07 passes as an
    // improvement while 0.04 is refused.
    if (q < 0.0f)
        return false;
    // Below the minimal quality only when it improves on the worst triangle it replaces.
    if (!(q > qOld) && q < m_fMinQuality)
        return false;
    Points candidate;
    candidate.reserve(chosen.size());
    for (int i : chosen)
        candidate.push_back(loop[static_cast<size_t>(i)]);
    // Only this call's triangles count here. For a sharp edge, p heads the check list of both
    // sides, so it has to lie within the tolerance of each side on its own.
    if (!CheckPointsWithinTolerance(candidate, check))
        return false;
    // Triangles accepted before for the same removal (the other side of a sharp edge) count
    // for the manifold test.
    Points all = out;
    all.insert(all.end(), candidate.begin(), candidate.end());
    if (!CheckManifoldEdges(p, all))
        return false;
    if (m_fMaxEdgeLengthSq > 0.0f && !CheckMaxEdgeLength(candidate, m_fMaxEdgeLengthSq))
        return false;
    // out changes only here, after the last test, so a refused loop leaves the triangles of an
    // earlier accepted side as they were.
    out = std::move(all);
    return true;
}

void CReduceSTLFunc::PrepareCostTables(const CReducePoint* p, Loop& L, const Points& check)
{
    // The fan of p seen along the plane normal: a check point under it is accounted for by the
    // triangle costs; any other charges the loop edge nearest to it.
    std::vector<float> fan;
    fan.reserve(9 * p->triangles.size());
    for (const CReduceTriangle* t : p->triangles)
        for (const CReducePoint* c : t->corners) {
            float f[3];
            Project(&c->x, L.O, L.N, f);
            fan.insert(fan.end(), f, f + 3);
        }
    for (const CReducePoint* q : check) {
        bool covered = false;
        for (size_t i = 0; i < fan.size() && !covered; i += 9) {
            float X[3];
            int code;
            covered = m_pMath->IntersectLineTriangle(&q->x, L.N, &fan[i], &fan[i + 3], &fan[i + 6], L.N, X, &code);
        }
        if (covered)
            continue;
        int nearest = 0;
        double best = 0.0;
        for (int k = 0; k < L.n; ++k) {
            float s, closest[3];
            const double d = m_pMath->PointSegmentDistanceSq(&q->x, L.P(k), L.P((k + 1) % L.n), &s, closest);
            if (k == 0 || d < best) {
                nearest = k;
                best = d;
            }
        }
        L.edgeCost[nearest] = std::max(L.edgeCost[nearest], static_cast<float>(std::sqrt(best)));
    }
}

float CReduceSTLFunc::TriangulateLoopRecursive(Loop& L, const std::vector<int>& sub, std::vector<int>& out)
{
    const int m = static_cast<int>(sub.size());
    if (m < 3)
        return -1.0f;
    if (m == 3) {
        if (CachedTriangleCost(L, sub[0], sub[1], sub[2]) > L.tolerance)
            return -1.0f;
        out.assign(sub.begin(), sub.end());
        return TriangleQuality((*L.points)[sub[0]], (*L.points)[sub[1]], (*L.points)[sub[2]]);
    }
    // A loop of 8 points loses 3 ears and keeps 5 points, which give 3 more triangles, 6 = 8 - 2
    // in all. The inner call overwrites out, so the ears must be appended after it.
    if (m > 5) {
        std::vector<int> rest = sub, ears;
        const float qEars = CutEars(L, rest, ears);
        if (qEars < 0.0f)
            return -1.0f;
        const float qRest = TriangulateLoopRecursive(L, rest, out);
        if (qRest < 0.0f)
            return -1.0f;
        out.insert(out.end(), ears.begin(), ears.end());
        return std::min(qRest, qEars);
    }
    // Four or five points: every ear with every triangulation of the rest.
    float best = -1.0f;
    bool accepted = false;
    std::vector<int> ear(3), earOut, rest, restOut;
    // Ears whose tip is an end of the list are not tried, yet no triangulation is missed: with 4
    // points, tips 1 and 2 give the two diagonals, and with 5 points each of the five
    // triangulations has an ear at tip 1, 2 or 3.
    for (int i = 0; i + 2 < m; ++i) {
        if (!IsValidSplit(L, sub, i, i + 2))
            continue;
        ear.assign(sub.begin() + i, sub.begin() + i + 3);
        const float g1 = TriangulateLoopRecursive(L, ear, earOut);
        // The rest only matters when the ear could still give the best candidate.
        if ((accepted && !(g1 > best)) || !(g1 > 0.0f))
            continue;
        rest.clear();
        // The rest starts at the ear's last point and wraps round to its first, dropping the tip:
        // for 5 points and i = 1 it is 3, 4, 0, 1.
        for (int j = 0; j < m - 1; ++j)
            rest.push_back(sub[(i + 2 + j) % m]);
        const float g2 = TriangulateLoopRecursive(L, rest, restOut);
        const float g = std::min(g1, g2);
        if ((!accepted || g > best) && g > 0.0f) {
            accepted = true;
            best = g;
            out = earOut;
            out.insert(out.end(), restOut.begin(), restOut.end());
        }
    }
    return accepted ? best : -1.0f;
}

float CReduceSTLFunc::CutEars(Loop& L, std::vector<int>& sub, std::vector<int>& out)
{
    float worst = 2.0f;
    while (sub.size() > 5) {
        const int m = static_cast<int>(sub.size());
        int chosen = -1;
        float bestQuality = 0.0f;
        // Each round takes the best-shaped valid ear without asking for its cost; whether these
        // triangles keep the tolerance is decided by CheckPointsWithinTolerance at the end. A
        // round without a valid ear refuses the whole loop.
        for (int j = 0; j < m; ++j) {
            const int prev = (j + m - 1) % m, next = (j + 1) % m;
            if (!IsValidSplit(L, sub, prev, next))
                continue;
            const float q = TriangleQuality((*L.points)[sub[prev]], (*L.points)[sub[j]], (*L.points)[sub[next]]);
            if (chosen < 0 || q > bestQuality) {
                chosen = j;
                bestQuality = q;
            }
        }
        if (chosen < 0)
            return -1.0f;
        out.push_back(sub[(chosen + m - 1) % m]);
        out.push_back(sub[chosen]);
        out.push_back(sub[(chosen + 1) % m]);
        worst = std::min(worst, bestQuality);
        sub.erase(sub.begin() + chosen);
    }
    return worst;
}

// The split plane holds the chord from i to j and the direction N. All points between i and j must
// lie strictly on one side of it and all the others strictly on the other, which keeps the
// projected chord from crossing the loop; a point exactly on the plane refuses the split.
bool CReduceSTLFunc::IsValidSplit(const Loop& L, const std::vector<int>& sub, int i, int j) const
{
    // CutEars passes wrapped pairs such as (m - 1, 1). Once ordered, the last loop picks up the
    // wrapped part: with m = 6 and the pair (5, 1), the points between are 2, 3, 4 and the other
    // one is 6 % 6 = 0.
    if (i > j)
        std::swap(i, j);
    const int m = static_cast<int>(sub.size());
    const float* A = L.P(sub[i]);
    const float* B = L.P(sub[j]);
    if (A[0] == B[0] && A[1] == B[1] && A[2] == B[2])
        return false;
    const float d[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    const float* N = L.N;
    const float splitNormal[3] = {N[1] * d[2] - N[2] * d[1], N[2] * d[0] - N[0] * d[2], N[0] * d[1] - N[1] * d[0]};
    const float first = m_pMath->SignedPlaneDistance(L.P(sub[i + 1]), A, splitNormal);
    if (first == 0.0f)
        return false;
    for (int k = i + 1; k < j; ++k) {
        const float s = m_pMath->SignedPlaneDistance(L.P(sub[k]), A, splitNormal);
        if (s == 0.0f || (s > 0.0f) != (first > 0.0f))
            return false;
    }
    for (int k = j + 1; k < i + m; ++k) {
        const float s = m_pMath->SignedPlaneDistance(L.P(sub[k % m]), A, splitNormal);
        if (s == 0.0f || (s > 0.0f) == (first > 0.0f))
            return false;
    }
    return true;
}

float CReduceSTLFunc::CachedTriangleCost(Loop& L, int a, int b, int c)
{
    int s[3] = {a, b, c};
    std::sort(s, s + 3);
    const size_t n = static_cast<size_t>(L.n);
    // Every order of the same three positions finds one entry: with n = 6, (4, 0, 2) sorts to 0,
    // 2, 4 and index 4 + 6 * (2 + 6 * 0) = 16. The reference stays valid because nothing resizes
    // the cache.
    float& cached = L.cache[static_cast<size_t>(s[2]) + n * (static_cast<size_t>(s[1]) + n * static_cast<size_t>(s[0]))];
    if (cached > -1.5f)
        return cached;
    float cost = TriangleCost(L, a, b, c);
    // A triangle also carries the cost of the loop edges it uses: with n = 6, positions 0, 1 and 5
    // use edges 0 and 5.
    for (int k : s) {
        const int next = (k + 1) % L.n;
        if (next == s[0] || next == s[1] || next == s[2])
            cost = std::max(cost, L.edgeCost[static_cast<size_t>(k)]);
    }
    cached = cost;
    return cost;
}

float CReduceSTLFunc::TriangleCost(const Loop& L, int a, int b, int c) const
{
    const float* A = L.P(a);
    const float* B = L.P(b);
    const float* C = L.P(c);
    float Ap[3], Bp[3], Cp[3];
    Project(A, L.O, L.N, Ap);
    Project(B, L.O, L.N, Bp);
    Project(C, L.O, L.N, Cp);
    const float u[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const float v[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0f)
        for (float& x : n)
            x /= len;
    float cost = 0.0f;
    for (const CReducePoint* q : *L.check) {
        float X[3];
        int code;
        // The hit is looked for in the flattened triangle, but the distance is taken from the hit
        // to the plane of the real one, so the cost grows with how far the triangle leaves the
        // fitted plane there.
        if (m_pMath->IntersectLineTriangle(&q->x, L.N, Ap, Bp, Cp, L.N, X, &code))
            cost = std::max(cost, m_pMath->AbsPlaneDistance(X, A, n));
    }
    return cost;
}

bool CReduceSTLFunc::CheckPointsWithinTolerance(const Points& triangles, const Points& check) const
{
    const float limit = m_fTolerance * m_fTolerance;
    for (const CReducePoint* q : check) {
        bool near = false;
        for (size_t i = 0; i + 2 < triangles.size() && !near; i += 3) {
            float s, t;
            int code;
            near = m_pMath->PointTriangleDistanceSq(&q->x, &triangles[i]->x, &triangles[i + 1]->x, &triangles[i + 2]->x,
                                                    &s, &t, &code) <= limit;
        }
        if (!near)
            return false;
    }
    return true;
}

bool CReduceSTLFunc::CheckManifoldEdges(const CReducePoint* p, const Points& triangles) const
{
    // An edge may end up with two triangles: those of the cloud that stay (p's own go) and the
    // new ones that use it.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const CReducePoint* u = triangles[i + e];
            const CReducePoint* w = triangles[i + (e + 1) % 3];
            // A loop edge normally counts its outer triangle and one new one, 2 in all, and an
            // inner diagonal two new ones. A diagonal that is already a border edge of the cloud
            // reaches 1 + 2 = 3 and refuses the loop.
            int count = 0;
            for (const CReduceTriangle* t : u->triangles)
                if (HasBoth(t, u, w) && !HasBoth(t, p, p))
                    ++count;
            for (size_t j = 0; j + 2 < triangles.size(); j += 3)
                if ((triangles[j] == u || triangles[j + 1] == u || triangles[j + 2] == u)
                    && (triangles[j] == w || triangles[j + 1] == w || triangles[j + 2] == w))
                    ++count;
            if (count > 2)
                return false;
        }
    return true;
}
