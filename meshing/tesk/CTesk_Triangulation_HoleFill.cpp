// Closing small holes: the hole's border is flattened into its best-fit plane and triangulated
// by splitting along diagonals; every new triangle takes the orientation of a neighbour.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/services/CQNLMonitor.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"

namespace {

// The first triangle listed by both p and q, or null.
CTesk_Triangle* SharedTriangle(const CTesk_Point* p, const CTesk_Point* q)
{
    // A triangle is entered in the list of each of its corners, so p's list alone is enough. If
    // several triangles hold both points, the order of that list decides.
    for (CTesk_Triangle* t : p->GetTriangles())
        if (t->SlotOf(q) >= 0)
            return t;
    return nullptr;
}

// The neighbour of the tentative triangle (p, q, s) across (p, q), (q, s), (s, p), with the code
// of that edge (1, 2, 3); null when none.
CTesk_Triangle* HoleNeighbour(CTesk_Point* p, CTesk_Point* q, CTesk_Point* s, int& code)
{
    // The first edge with a triangle wins, and its code tells NeedsFlip which edge to compare. If
    // (p, q) is open and (q, s) is not, the code is 2. With all three edges open the code stays as
    // the caller set it.
    const CTesk_Point* edges[3][2] = {{p, q}, {q, s}, {s, p}};
    for (int e = 0; e < 3; ++e)
        if (CTesk_Triangle* t = SharedTriangle(edges[e][0], edges[e][1])) {
            code = e + 1;
            return t;
        }
    return nullptr;
}

}  // namespace

bool CTesk_Triangulation::IsRedundantTriangle(const CTesk_Point* p, const CTesk_Point* q, const CTesk_Point* s) const
{
    // Corner order plays no part: (p, q, s) and (p, s, q) count as the same triangle. Triangles
    // made earlier for the same hole are found too, as CreateHoleTriangle enters them in the point
    // lists at once.
    for (const CTesk_Triangle* t : p->GetTriangles())
        if (t->SlotOf(q) >= 0 && t->SlotOf(s) >= 0)
            return true;
    return false;
}

void CTesk_Triangulation::CloseSmallHole(CTesk_TriangCloud& cloud, const std::vector<CTesk_Point*>& vertices,
                                         std::vector<CTesk_Point*>& deferred)
{
    const int m = static_cast<int>(vertices.size());
    if (m < 3)
        return;
    if (m == 3) {
        AddHoleTriangle(cloud, vertices[0], vertices[1], vertices[2], deferred);
    } else {
        float centroid[3], normal[3], R[9];
        m_TeskMath.FitPlane(vertices, centroid, normal);
        if (!m_TeskMath.RotationToZ(normal, R)) {
            // A normal along -z: the half turn about x brings it onto +z.
            const float halfTurn[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
            std::copy_n(halfTurn, 9, R);
        }
        std::vector<float> polygon(static_cast<size_t>(2 * m));
        for (int i = 0; i < m; ++i) {
            const float p[3] = {vertices[static_cast<size_t>(i)]->x, vertices[static_cast<size_t>(i)]->y,
                                vertices[static_cast<size_t>(i)]->z};
            float foot[3];
            m_TeskMath.ProjectOntoPlane(p, centroid, normal, foot);
            // Only the first two rows of R are applied: turned to +z, the plane gives every foot
            // point the same z. All x values come first, then all y values; for m = 4, vertex 1
            // has its x at 1 and its y at 5.
            polygon[static_cast<size_t>(i)] = m_TeskMath.DotProduct(R, foot);
            polygon[static_cast<size_t>(m + i)] = m_TeskMath.DotProduct(R + 3, foot);
        }
        SplitHolePolygon(cloud, polygon, vertices, m, deferred);
    }
    m_pMonitor->LogFormat("Found and closed small hole with %i edges.\n", m);
}

// The result is the largest |cosine| between the diagonal and the four polygon edges at its ends:
// near 0 when it stands square to them, near 1 when it almost runs along one. In a unit square the
// diagonal 0-2 meets each edge at 45 degrees and weighs about 0.71.
float CTesk_Triangulation::DiagonalWeight(const std::vector<float>& polygon, int a, int j, int k) const
{
    auto vec = [&](int from, int to, float* out) {
        out[0] = polygon[static_cast<size_t>(to)] - polygon[static_cast<size_t>(from)];
        out[1] = polygon[static_cast<size_t>(a + to)] - polygon[static_cast<size_t>(a + from)];
    };
    float weight = 0.0f;
    const int ends[2][2] = {{j, k}, {k, j}};
    for (const auto& e : ends) {
        float diagonal[2], edge[2];
        vec(e[0], e[1], diagonal);
        for (int side : {1, a - 1}) {
            vec(e[0], (e[0] + side) % a, edge);
            weight = std::max(weight, std::fabs(m_TeskMath.Cos2D(diagonal, edge)));
        }
    }
    return weight;
}

void CTesk_Triangulation::SplitHolePolygon(CTesk_TriangCloud& cloud, const std::vector<float>& polygonIn,
                                           const std::vector<CTesk_Point*>& pointsIn, int count,
                                           std::vector<CTesk_Point*>& deferred)
{
    const float tolerance = 0.1f * cloud.GetResolution();
    std::vector<float> polygon = polygonIn;
    std::vector<CTesk_Point*> points(pointsIn.begin(), pointsIn.begin() + count);
    int a = count;
    std::vector<float> weights;
    std::vector<int> codes;
    while (a > 3) {
        weights.clear();
        codes.clear();
        for (int j = 0; j < a; ++j)
            for (int k = 0; k < a; ++k) {
                if (k == j || k == (j + 1) % a || j == (k + 1) % a)
                    continue;
                weights.push_back(DiagonalWeight(polygon, a, j, k));
                // Both ends are packed into one int so that the sort can move them with their
                // weight. For a = 5 the diagonal 1-3 becomes 8, unpacked as 8 / 5 = 1 and 8 % 5 =
                // 3.
                codes.push_back(j * a + k);
            }
        m_TeskMath.QuickSort(weights.data(), codes.data(), 0, static_cast<int>(weights.size()) - 1);
        // A diagonal whose ends already share a triangle is an edge of the mesh; the two pieces
        // beside it would put at least three triangles on that edge.
        auto sharesTriangle = [&](int code) {
            return SharedTriangle(points[static_cast<size_t>(code / a)], points[static_cast<size_t>(code % a)]) != nullptr;
        };
        int chosen = -1;
        for (int code : codes)
            if (!m_TeskMath.IsDiagonalBlocked2D(polygon.data(), a, code / a, code % a, tolerance) &&
                !sharesTriangle(code)) {
                chosen = code;
                break;
            }
        if (chosen < 0) {
            // With no fully acceptable diagonal, the blocking test is given up first, then the
            // shared-triangle test as well. The list is never empty here, since a > 3 yields a *
            // (a - 3) entries, so back() is valid.
            auto it = std::find_if(codes.begin(), codes.end(), [&](int code) { return !sharesTriangle(code); });
            chosen = it != codes.end() ? *it : codes.back();
        }
        int b = chosen / a, c = chosen % a;
        if (b > c)
            std::swap(b, c);
        // Each piece needs at least three points and fewer than a, or the recursion and the loop
        // would not end. The pair 0, 2 ensures this: it cuts off one triangle and leaves a - 1
        // points.
        if (c - b < 2 || c - b + 1 == a)
            b = 0, c = 2;

        // Sub-polygon b..c, split recursively; the loop goes on with c..a-1, 0..b.
        auto take = [&](const std::vector<int>& order, std::vector<float>& outPolygon, std::vector<CTesk_Point*>& outPoints) {
            const size_t n = order.size();
            outPolygon.assign(2 * n, 0.0f);
            outPoints.clear();
            for (size_t i = 0; i < n; ++i) {
                outPolygon[i] = polygon[static_cast<size_t>(order[i])];
                outPolygon[n + i] = polygon[static_cast<size_t>(a + order[i])];
                outPoints.push_back(points[static_cast<size_t>(order[i])]);
            }
        };
        // Both ends of the diagonal belong to both pieces. For a = 6, b = 1, c = 4 the inner piece
        // is 1, 2, 3, 4 and the outer one 4, 5, 0, 1.
        std::vector<int> inner(static_cast<size_t>(c - b + 1)), outer;
        std::iota(inner.begin(), inner.end(), b);
        for (int i = c; i < a; ++i)
            outer.push_back(i);
        for (int i = 0; i <= b; ++i)
            outer.push_back(i);
        std::vector<float> subPolygon;
        std::vector<CTesk_Point*> subPoints;
        take(inner, subPolygon, subPoints);
        SplitHolePolygon(cloud, subPolygon, subPoints, static_cast<int>(inner.size()), deferred);
        take(outer, subPolygon, subPoints);
        polygon.swap(subPolygon);
        points.swap(subPoints);
        // The count may change only after both calls of take, which use the old a as the offset of
        // the y values.
        a = static_cast<int>(outer.size());
    }
    if (a == 3)
        AddHoleTriangle(cloud, points[0], points[1], points[2], deferred);
}

void CTesk_Triangulation::CreateHoleTriangle(CTesk_TriangCloud& cloud, CTesk_Point* p, CTesk_Point* q, CTesk_Point* s,
                                             CTesk_Triangle* neighbour, int code)
{
    // The tentative triangle serves only the flip test and enters no list. The order p, q, s is
    // kept only when a neighbour exists and needs no flip; otherwise q and s change places.
    const CTesk_Triangle tentative(p, q, s);
    auto* t = neighbour && !m_TeskMath.NeedsFlip(&tentative, neighbour, code) ? new CTesk_Triangle(p, q, s)
                                                                              : new CTesk_Triangle(p, s, q);
    t->index = cloud.GetNumTriangles();
    cloud.AddTriangle(t);
    // Neighbour searches go through the point lists, so these entries are what closes the edges
    // for later border tests and lets the next hole triangle take its orientation from this one.
    p->GetTriangles().push_back(t);
    q->GetTriangles().push_back(t);
    s->GetTriangles().push_back(t);
    t->CalcNormal();
}


void CTesk_Triangulation::AddHoleTriangle(CTesk_TriangCloud& cloud, CTesk_Point* p, CTesk_Point* q, CTesk_Point* s,
                                          std::vector<CTesk_Point*>& deferred)
{
    if (IsRedundantTriangle(p, q, s)) {
        m_pMonitor->Log("Ignored redundant Triangle\n");
        return;
    }
    int code = 0;
    CTesk_Triangle* neighbour = HoleNeighbour(p, q, s, code);
    // There is no orientation to copy yet. The points are stored as a triple for
    // AddDeferredTriangles, by which time other hole triangles may have supplied a neighbour.
    if (!neighbour) {
        deferred.insert(deferred.end(), {p, q, s});
        return;
    }
    CreateHoleTriangle(cloud, p, q, s, neighbour, code);
}

void CTesk_Triangulation::AddDeferredTriangles(CTesk_TriangCloud& cloud, const std::vector<CTesk_Point*>& deferred)
{
    for (size_t i = 0; i + 2 < deferred.size(); i += 3) {
        CTesk_Point *p = deferred[i], *q = deferred[i + 1], *s = deferred[i + 2];
        int code = 0;
        // The search is repeated because triangles made since the deferral, including earlier ones
        // of this loop, can now be neighbours. A triple that still has none is created all the
        // same.
        CTesk_Triangle* neighbour = HoleNeighbour(p, q, s, code);
        CreateHoleTriangle(cloud, p, q, s, neighbour, code);
    }
}
