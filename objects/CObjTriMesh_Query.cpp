// Queries that need no search structure: nearest triangle by exhaustive search, nearest corner,
// triangle centre, the point at triangle parameters, and the clean-up of line hits shared by the
// grid queries.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Squared distances are compared and the root is taken once at the end. On equal distances the
// lowest triangle index wins. An empty mesh returns null with the outputs untouched.
CQNLMeshTri* CObjTriMesh::FindNearestTriangle(const float* point, float maxDist, float& s, float& t,
                                              float& distance, int* code)
{
    if (m_Triangles.empty())
        return nullptr;
    const CQNLPt* p = m_Points.data();
    int best = -1, bestCode = 0;
    float bestD2 = 0, bestS = 0, bestT = 0;
    for (size_t i = 0; i < m_Triangles.size(); ++i) {
        const CQNLMeshTri& tri = m_Triangles[i];
        float si, ti;
        int ci;
        const float d2 = m_pMath->PointTriangleDistanceSq(point, &p[tri.v[0]].x, &p[tri.v[1]].x, &p[tri.v[2]].x,
                                                          &si, &ti, &ci);
        if (best < 0 || d2 < bestD2) {
            best = static_cast<int>(i);
            bestD2 = d2, bestS = si, bestT = ti, bestCode = ci;
        }
    }
    s = bestS;
    t = bestT;
    distance = std::sqrt(bestD2);
    // A maxDist of 0 or less means no limit. When the nearest triangle is too far, s, t and
    // distance are already set for it, but code is not.
    if (maxDist > 0 && distance > maxDist)
        return nullptr;
    if (code)
        *code = bestCode;
    return &m_Triangles[best];
}

// Returns an index into m_Points, not a corner number 0 to 2. Ties go to the later corner: squared
// distances 4, 4 and 9 give v[1].
int CObjTriMesh::NearestCorner(int triangle, const float* point) const
{
    const CQNLMeshTri& t = m_Triangles[triangle];
    const float dA = m_pMath->SquaredDistance(point, &m_Points[t.v[0]].x);
    const float dB = m_pMath->SquaredDistance(point, &m_Points[t.v[1]].x);
    const float dC = m_pMath->SquaredDistance(point, &m_Points[t.v[2]].x);
    if (dA < dB)
        return dA < dC ? t.v[0] : t.v[2];
    return dB < dC ? t.v[1] : t.v[2];
}

void CObjTriMesh::GetTriangleCenter(int triangle, float* center) const
{
    const CQNLMeshTri& t = m_Triangles[triangle];
    const CQNLPt &A = m_Points[t.v[0]], &B = m_Points[t.v[1]], &C = m_Points[t.v[2]];
    center[0] = (A.x + B.x + C.x) / 3;
    center[1] = (A.y + B.y + C.y) / 3;
    center[2] = (A.z + B.z + C.z) / 3;
}

// s runs from corner A to B and t from A to C: (0, 0) is A, (1, 0) is B, and 1/3 for both is the
// centre. The fields other than the position keep their start values.
CQNLPt CObjTriMesh::PointAt(const CQNLMeshTri& triangle, float s, float t) const
{
    const CQNLPt& A = m_Points[static_cast<size_t>(triangle.v[0])];
    const CQNLPt& B = m_Points[static_cast<size_t>(triangle.v[1])];
    const CQNLPt& C = m_Points[static_cast<size_t>(triangle.v[2])];
    CQNLPt p;
    p.x = A.x + s * (B.x - A.x) + t * (C.x - A.x);
    p.y = A.y + s * (B.y - A.y) + t * (C.y - A.y);
    p.z = A.z + s * (B.z - A.z) + t * (C.z - A.z);
    return p;
}

// triangles and codes run in parallel, with three floats in hits per entry. The pointers must lie
// in m_Triangles, since each point's state receives the triangle index by subtraction.
void CObjTriMesh::AppendLineHits(const float* point, const float* direction, std::vector<CQNLMeshTri*>& triangles,
                                 std::vector<int>& codes, std::vector<float>& hits, CObjPtCloud* output)
{
    // A line through a shared edge or vertex meets every triangle there: keep the first hit.
    auto edgeOf = [](const CQNLMeshTri* t, int code, int& a, int& b) {
        // Codes 1 to 3 name the edges v0-v1, v1-v2 and v2-v0; for code 3 the remainder 0 wraps to
        // the first corner.
        a = t->v[code - 1];
        b = t->v[code % 3];
    };
    std::vector<size_t> kept;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const int code = codes[i];
        bool duplicate = false;
        for (size_t j : kept) {
            const int other = codes[j];
            if (code >= 1 && code <= 3 && other >= 1 && other <= 3) {
                int a, b, c, d;
                edgeOf(triangles[i], code, a, b);
                edgeOf(triangles[j], other, c, d);
                // Neighbours of the same orientation run along their shared edge in opposite
                // directions: 7 to 9 in one is 9 to 7 in the other.
                duplicate = a == d && b == c;
            } else if (code >= 4 && code <= 6 && other >= 4 && other <= 6) {
                // Codes 4 to 6 name corners 0 to 2, compared by point index. An edge hit and a
                // corner hit are not matched with each other.
                duplicate = triangles[i]->v[code - 4] == triangles[j]->v[other - 4];
            }
            if (duplicate)
                break;
        }
        if (!duplicate)
            kept.push_back(i);
    }

    std::vector<CQNLPt> found(kept.size());
    std::vector<float> parameter(kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        const size_t i = kept[k];
        CQNLPt& q = found[k];
        q.x = hits[3 * i], q.y = hits[3 * i + 1], q.z = hits[3 * i + 2];
        q.nx = triangles[i]->nx, q.ny = triangles[i]->ny, q.nz = triangles[i]->nz;
        q.colour = 0xC0C0C0;
        q.state = static_cast<int>(triangles[i] - m_Triangles.data());
        float foot[3];
        m_pMath->ProjectPointOnLine(&q.x, point, direction, &parameter[k], foot);
    }
    std::vector<size_t> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted by ascending line parameter, and hits at equal parameters stay in the
    // order found. The points go behind those output already holds.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return parameter[a] < parameter[b]; });
    for (size_t k : order)
        output->m_Points.push_back(found[k]);
}
