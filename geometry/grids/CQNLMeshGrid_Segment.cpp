// Segment and line queries of the mesh grid: the same cube walk as the ray, bounded by the
// segment's end; the listing queries test each triangle once per call, marking it either with
// its flag (one caller at a time) or in a mark set of their own (any number of threads). A
// float test against the triangle's bounding sphere, made before the mark and four spheres at
// once, spares the mark and the exact test of the triangles the segment's line surely misses.
// The edge query leaves out, untested, the triangles that share a vertex with the edge; given
// the mesh's edge structure it marks them before the walk, so that the walk never reads them.

#include <algorithm>
#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlLineSpheres4.h"
#include "objects/CObjTriMesh.h"

namespace {

// The edge queries' test: a triangle with a or b as a corner touches the edge there, and is
// never asked for.
struct OffEdgeEnds {
    int a, b;
    bool operator()(const CQNLMeshTri& T) const
    {
        const int* v = T.v;
        return v[0] != a && v[1] != a && v[2] != a && v[0] != b && v[1] != b && v[2] != b;
    }
};

} // namespace

bool CQNLMeshGrid::StartSegment(const float* P, const float* E, float* u, float& L,
                                CGridWalk& w) const
{
    for (int a = 0; a < 3; ++a)
        u[a] = E[a] - P[a];
    L = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (!(L > 0.0f) || !std::isfinite(L))
        return false;
    for (int a = 0; a < 3; ++a)
        u[a] /= L;
    int c[3];
    if (!CubeOfPoint(P, c)) {
        float X[3];
        if (!m_pMath->IntersectRayBox(P, u, m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4],
                                      m_Box[5], X, nullptr))
            return false;
        if (m_pMath->SquaredDistance(P, X) > L * L)
            return false; // the box lies beyond the end
        for (int a = 0; a < 3; ++a)
            c[a] = std::clamp(CubeCoord(X[a], a), 0, m_n[a] - 1);
    }
    StartWalk(P, u, L, c, w);
    return true;
}

int CQNLMeshGrid::FirstHitOnSegment(const float* P, const float* E, int& nTri, float* hit,
                                    int* code) const
{
    nTri = -1;
    float u[3], L;
    CGridWalk w;
    if (!StartSegment(P, E, u, L, w))
        return -1;
    CRayMailbox& mailbox = StartRay();
    for (;;) {
        if (const CMeshGridCube* cube = FindCube(w.c[0], w.c[1], w.c[2])) {
            int tri = -1, cc = 0;
            float X[3], tHit = 0.0f;
            if (IntersectRayWithCube(P, u, u, *cube, mailbox, tri, X, tHit, cc) >= 0.0f && tHit >= 0.0f &&
                tHit <= w.tMax[0] && tHit <= w.tMax[1] && tHit <= w.tMax[2] && tHit <= L) {
                nTri = tri;
                std::copy(X, X + 3, hit);
                if (code)
                    *code = cc;
                return 0;
            }
        }
        if (!StepToOccupied(w, L))
            return -1; // the segment ends in this cube, or the walk left the grid
    }
}

// Inline in the walk below: a call per group of four would cost about as much as the test.
inline unsigned CQNLMeshGrid::LinesMayCrossAhead(const float* S, int group, const float* W, const float* dn)
{
#if defined(__SSE2__)
    if (group == 4) {
        const QnlLineSpheres4::CTerms t = QnlLineSpheres4::Compute(S, W, dn);
        const __m128 far = _mm_or_ps(_mm_cmpgt_ps(t.crossSq, _mm_mul_ps(t.reach, t.reach)),
                                     _mm_cmplt_ps(t.along, _mm_xor_ps(t.reach, _mm_set1_ps(-0.0f))));
        return ~static_cast<unsigned>(_mm_movemask_ps(far)) & 15u;
    }
#endif
    unsigned may = 0;
    for (int k = 0; k < group; ++k)
        if (LineMayCross(S + 4 * k, W, dn, true))
            may |= 1u << k;
    return may;
}

template <class MarkFn, class TakeFn>
void CQNLMeshGrid::CollectOnSegment(const float* P, const float* E,
                                    std::vector<CQNLMeshTri*>& tris, std::vector<int>& codes,
                                    std::vector<float>& pts, MarkFn&& isNew, TakeFn&& takes) const
{
    float u[3], L;
    CGridWalk w;
    if (!StartSegment(P, E, u, L, w))
        return;
    for (;;) {
        if (const CMeshGridCube* cube = FindCube(w.c[0], w.c[1], w.c[2])) {
            const int* tri = GetCubeTriangles(*cube);
            for (int first = 0; first < cube->count; first += 4) {
                // The sphere test first (four at once where the processor allows): it gives a
                // triangle the same answer in every cube that lists it, so a triangle is met
                // for the first time, as marked, in the same cube as when marked before it.
                const int group = std::min(4, cube->count - first);
                const unsigned may = LinesMayCrossAhead(CubeSphere(*cube, first), group, P, u);
                for (unsigned left = may; left != 0; left &= left - 1) {
                    const int e = first + __builtin_ctz(left);
                    if (!isNew(tri[e]))
                        continue;
                    CQNLMeshTri& T = m_pMesh->m_Triangles[tri[e]];
                    if (!takes(T))
                        continue;
                    float X[3];
                    int cc;
                    if (!m_pMath->IntersectSegmentTriangle(P, E, &m_pMesh->m_Points[T.v[0]].x,
                                                           &m_pMesh->m_Points[T.v[1]].x,
                                                           &m_pMesh->m_Points[T.v[2]].x, X, &cc))
                        continue;
                    tris.push_back(&T);
                    codes.push_back(cc);
                    pts.insert(pts.end(), X, X + 3);
                }
            }
        }
        if (!StepToOccupied(w, L))
            return;
    }
}

void CQNLMeshGrid::GetTrianglesOnSegment(const float* P, const float* E,
                                         std::vector<CQNLMeshTri*>& tris,
                                         std::vector<int>& codes, std::vector<float>& pts)
{
    m_TriScratch.clear();
    CollectOnSegment(P, E, tris, codes, pts, [this](int t) {
        CQNLMeshTri& T = m_pMesh->m_Triangles[t];
        if (T.flag == 1)
            return false;
        T.flag = 1;
        m_TriScratch.push_back(&T);
        return true;
    }, [](const CQNLMeshTri&) { return true; });
    for (CQNLMeshTri* T : m_TriScratch)
        T->flag = 0;
}

template <class TakeFn, class PremarkFn>
void CQNLMeshGrid::CollectOnSegmentMT(const float* P, const float* E, std::vector<CQNLMeshTri*>& tris,
                                      std::vector<int>& codes, std::vector<float>& pts, TakeFn&& takes,
                                      PremarkFn&& premark) const
{
    const CQNLScratchSlots<CSegmentScratch>::CLease lease(m_SegmentScratch);
    CSegmentScratch& scratch = Fitted(*lease);
    std::vector<uint64_t>& bits = scratch.bits;
    std::vector<int>& listed = scratch.listed;
    // The bits are cleared however the walk ends, so the next query finds the set clear.
    struct ClearMarks {
        std::vector<uint64_t>& bits;
        std::vector<int>& listed;
        ~ClearMarks()
        {
            for (int t : listed)
                bits[static_cast<size_t>(t) >> 6] = 0;
            listed.clear();
        }
    } clear{bits, listed};
    // True the first time triangle t is marked in this call.
    auto mark = [&](int t) {
        uint64_t& word = bits[static_cast<size_t>(t) >> 6];
        const uint64_t mask = uint64_t{1} << (t & 63);
        if (word & mask)
            return false;
        word |= mask;
        listed.push_back(t);
        return true;
    };
    premark(mark);
    CollectOnSegment(P, E, tris, codes, pts, mark, takes);
}

void CQNLMeshGrid::GetTrianglesOnSegmentMT(const float* P, const float* E,
                                           std::vector<CQNLMeshTri*>& tris,
                                           std::vector<int>& codes, std::vector<float>& pts) const
{
    CollectOnSegmentMT(P, E, tris, codes, pts, [](const CQNLMeshTri&) { return true; }, [](auto&) {});
}

void CQNLMeshGrid::GetTrianglesOnEdgeMT(int a, int b, std::vector<CQNLMeshTri*>& tris, std::vector<int>& codes,
                                        std::vector<float>& pts) const
{
    const float* P = &m_pMesh->m_Points[static_cast<size_t>(a)].x;
    const float* E = &m_pMesh->m_Points[static_cast<size_t>(b)].x;
    // The triangles around either end touch the edge there: they are never asked for, and
    // leaving them out spares most of the exact tests.
    CollectOnSegmentMT(P, E, tris, codes, pts, OffEdgeEnds{a, b}, [](auto&) {});
}

void CQNLMeshGrid::GetTrianglesOnEdgeMT(int a, int b, const CQNLMeshEdges& edges, std::vector<CQNLMeshTri*>& tris,
                                        std::vector<int>& codes, std::vector<float>& pts) const
{
    const float* P = &m_pMesh->m_Points[static_cast<size_t>(a)].x;
    const float* E = &m_pMesh->m_Points[static_cast<size_t>(b)].x;
    // Marked as met, the triangles around either end are left out as the corner test would
    // leave them out; the corner test still decides for every other triangle.
    CollectOnSegmentMT(P, E, tris, codes, pts, OffEdgeEnds{a, b}, [&](auto& mark) {
        for (const int v : {a, b}) {
            const int* first = nullptr;
            const int n = edges.GetVertexTriangleIndices(v, first);
            for (int i = 0; i < n; ++i)
                mark(first[i]);
        }
    });
}

void CQNLMeshGrid::GetTrianglesOnLine(const float* P, const float* d,
                                      std::vector<CQNLMeshTri*>& tris, std::vector<int>& codes,
                                      std::vector<float>& pts) const
{
    const float e = 0.001893f;
    float first[3], second[3];
    int faceFirst, faceSecond;
    if (!m_pMath->IntersectLineBox(P, d, m_Box[0] - e, m_Box[1] + e, m_Box[2] - e, m_Box[3] + e,
                                   m_Box[4] - e, m_Box[5] + e, first, second, &faceFirst,
                                   &faceSecond))
        return;
    GetTrianglesOnSegmentMT(first, second, tris, codes, pts);
}
