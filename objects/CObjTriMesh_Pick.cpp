// Picking: the nearest crossing of the pick line with the triangles.
#include <omp.h>

#include <cmath>
#include <vector>

#include "objects/CObjTriMesh.h"

float CObjTriMesh::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                                float* hit)
{
    if (m_Triangles.empty())
        return -1.0f;
    // The line counts in both directions. Each thread keeps its nearest crossing (lowest
    // triangle index on equal distances); joining them the same way gives the sequential
    // answer: the first triangle of least squared distance.
    struct Best {
        int triangle = -1;
        float d2 = 0;
        float point[3] = {0, 0, 0};
    };
    const int m = GetNumTriangles();
    const int threads = ThreadCount(m);
    std::vector<Best> perThread(threads);
    const CQNLPt* p = m_Points.data();
    const CQNLMeshTri* tris = m_Triangles.data();
#pragma omp parallel num_threads(threads)
    {
        Best& best = perThread[omp_get_thread_num()];
#pragma omp for schedule(static)
        for (int i = 0; i < m; ++i) {
            const CQNLMeshTri& t = tris[i];
            float x[3];
            int code;
            if (!m_pMath->IntersectLineTriangle(origin, dir, &p[t.v[0]].x, &p[t.v[1]].x, &p[t.v[2]].x, &t.nx, x,
                                                &code))
                continue;
            const float d2 = m_pMath->SquaredDistance(origin, x);
            if (best.triangle < 0 || d2 < best.d2) {
                best.triangle = i;
                best.d2 = d2;
                best.point[0] = x[0], best.point[1] = x[1], best.point[2] = x[2];
            }
        }
    }
    const Best* winner = nullptr;
    for (const Best& b : perThread)
        if (b.triangle >= 0 && (!winner || b.d2 < winner->d2 || (b.d2 == winner->d2 && b.triangle < winner->triangle)))
            winner = &b;
    if (!winner)
        return -1.0f;
    second = winner->triangle;
    hit[0] = winner->point[0], hit[1] = winner->point[1], hit[2] = winner->point[2];
    element = NearestCorner(winner->triangle, hit);
    return std::sqrt(winner->d2);
}
