// Best-weight triangulation of a hole boundary: dynamic programming over the sub-polygons
// s .. e of the boundary, minimising first the largest dihedral angle and then the total area.

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/QnlMemoryFit.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kDegenerateAngle = 3.1328661f;   // 179.5 degrees
constexpr float kSmallDihedral = 3.1241393f;     // 179 degrees
constexpr float kFoldedDihedral = 3.1398473f;    // 179.9 degrees
constexpr float kPenalty = 100.0f;

}  // namespace

void CQNLFillHole2::RimNormal(int point, float* n) const
{
    n[0] = n[1] = n[2] = 0.0f;
    const int id = m_pCurrentBoundary->m_Points[static_cast<size_t>(point)].state;
    if (id >= 0 && id / 3 < m_pHost->GetNumTriangles())
        m_pHost->CalcTriangleNormal(id / 3, n);
}

void CQNLFillHole2::SpanNormal(int a, int b, float* n) const
{
    // The triangle (a, w, b) that the triangulation of span a .. b puts on its edge (a, b).
    const int w = b == a + 2 ? a + 1 : m_Split[static_cast<size_t>(a) * m_nTableSize + b];
    const CQNLPt* p = m_pCurrentBoundary->m_Points.data();
    m_pMath->TriangleNormal(&p[b].x, &p[w].x, &p[a].x, n);
}

void CQNLFillHole2::TriangleWeight(int s, int v, int e, float& dihedral, float& area)
{
    const CQNLPt* p = m_pCurrentBoundary->m_Points.data();
    const float* P[3] = {&p[s].x, &p[v].x, &p[e].x};
    area = m_pMath->TriangleArea(P[0], P[1], P[2]);
    // The largest angle lies opposite the longest side.
    float longest = -1.0f;
    int opposite = 0;
    for (int k = 0; k < 3; ++k) {
        const float len2 = m_pMath->SquaredDistance(P[(k + 1) % 3], P[(k + 2) % 3]);
        if (len2 > longest)
            longest = len2, opposite = k;
    }
    if (m_pMath->AngleAtVertex(P[(opposite + 1) % 3], P[opposite], P[(opposite + 2) % 3]) > kDegenerateAngle)
        area += kPenalty;

    float N[3];
    m_pMath->TriangleNormal(P[2], P[1], P[0], N);

    float M[3];
    if (v == s + 1)
        std::copy_n(&m_RimNormals[3 * static_cast<size_t>(s)], 3, M);
    else
        SpanNormal(s, v, M);
    dihedral = m_pMath->AngleBetween(N, M);
    if (e == v + 1)
        std::copy_n(&m_RimNormals[3 * static_cast<size_t>(v)], 3, M);
    else
        SpanNormal(v, e, M);
    dihedral = std::max(dihedral, m_pMath->AngleBetween(N, M));
    if (s == 0 && e == m_nTableSize - 1) {
        std::copy_n(&m_RimNormals[3 * static_cast<size_t>(e)], 3, M);
        dihedral = std::max(dihedral, m_pMath->AngleBetween(N, M));
    }

    if (m_bIgnoreSmallDihedrals && dihedral < kSmallDihedral)
        dihedral = 0.0f;
    else if (dihedral > kFoldedDihedral)
        area += kPenalty;
}

int CQNLFillHole2::TriangulateBestWeight()
{
    const int n = m_pCurrentBoundary ? m_pCurrentBoundary->GetNumPoints() : 0;
    if (n < 3 || !m_pCurrentPatch || !m_pHost)
        return -1;
    // Three n x n tables: a boundary whose tables cannot be held is refused.
    if (!QnlFitsInMemory(QnlSquareTableBytes(n, 12))) {
        m_pMonitor->LogFormat("Border has %d points: too many to triangulate\n", n);
        return -1;
    }
    m_pMonitor->LogFormat("Border has %d points\n", n);
    const int timer = m_pMonitor->StartTimer();

    const size_t cells = static_cast<size_t>(n) * n;
    m_nTableSize = n;
    m_Dihedral.assign(cells, 0.0f);
    m_Area.assign(cells, 0.0f);
    m_Split.assign(cells, -1);
    m_RimNormals.resize(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        RimNormal(i, &m_RimNormals[3 * static_cast<size_t>(i)]);
    auto at = [n](int s, int e) { return static_cast<size_t>(s) * n + e; };

    for (int s = 0; s + 2 < n; ++s) {
        TriangleWeight(s, s + 1, s + 2, m_Dihedral[at(s, s + 2)], m_Area[at(s, s + 2)]);
        m_Split[at(s, s + 2)] = s + 1;
    }
    // Long boundaries try only every k-th split vertex; a divisor below 1 means every vertex.
    const int step = m_nSplitDivisor > 0 ? n / m_nSplitDivisor + 1 : 1;
    for (int gap = 3; gap < n; ++gap) {
        for (int s = 0; s + gap < n; ++s) {
            const int e = s + gap;
            float bestD = 0.0f, bestA = 0.0f;
            int best = -1;
            for (int v = s + 1; v < e; v += step) {
                // The split's dihedral is at least the larger of its two spans' and its area at
                // least their sum (the triangle adds a non-negative area): a split whose spans
                // alone already lose to the best one cannot win, and its triangle is not weighed.
                const float spans = std::max(m_Dihedral[at(s, v)], m_Dihedral[at(v, e)]);
                const float spansArea = m_Area[at(s, v)] + m_Area[at(v, e)];
                if (best >= 0 && (spans > bestD || (spans == bestD && spansArea > bestA)))
                    continue;
                float d, a;
                TriangleWeight(s, v, e, d, a);
                d = std::max(spans, d);
                a += spansArea;
                if (best < 0 || d < bestD || (d == bestD && a < bestA))
                    bestD = d, bestA = a, best = v;
            }
            m_Dihedral[at(s, e)] = bestD;
            m_Area[at(s, e)] = bestA;
            m_Split[at(s, e)] = best;
        }
    }
    m_pMonitor->LogFormat("Best weight: %f/%f\n", m_Dihedral[at(0, n - 1)], m_Area[at(0, n - 1)]);

    CObjTriMesh* patch = m_pCurrentPatch;
    patch->m_Points.insert(patch->m_Points.end(), m_pCurrentBoundary->m_Points.begin(),
                           m_pCurrentBoundary->m_Points.end());
    patch->m_Triangles.reserve(patch->m_Triangles.size() + static_cast<size_t>(n) - 2);
    BuildTriangles(0, n - 1);
    RemoveDegeneratedTriangles(patch);

    m_Dihedral.clear();
    m_Area.clear();
    m_Split.clear();
    m_pMonitor->LogElapsed(timer, "BestWeight-Triangulation");
    return 0;
}

void CQNLFillHole2::BuildTriangles(int s, int e)
{
    // The split table is filled for every span, so the recursion depth is at most the
    // boundary length; the triangles come out in the order (s .. v), (e, v, s), (v .. e).
    CObjTriMesh* patch = m_pCurrentPatch;
    auto add = [patch](int a, int b, int c) {
        CQNLMeshTri tri;
        tri.v[0] = a, tri.v[1] = b, tri.v[2] = c;
        tri.flag = 0;
        patch->m_Triangles.push_back(tri);
        const int index = patch->GetNumTriangles() - 1;
        patch->CalcTriangleNormal(index, &patch->m_Triangles.back().nx);
    };
    if (e == s + 2) {
        add(e, s + 1, s);
        return;
    }
    const int v = m_Split[static_cast<size_t>(s) * m_nTableSize + e];
    if (v != s + 1)
        BuildTriangles(s, v);
    add(e, v, s);
    if (e != v + 1)
        BuildTriangles(v, e);
}
