// The parts of the closed (two-pole) shape build that join the two halves and smooth the seam.
#include <algorithm>
#include <cmath>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "core/model/CQNLMeshTri.h"
#include "geometry/QnlVec3.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

// Continues the meridians of the first grid into the second, from the second's last ring back to
// its pole. Both grids store ring r, meridian m at r * M + m and need the same M; otherwise the
// first is left as it was.
void CVorlo_Shaping::JoinShapes(CObjPtCloud* first, const CObjPtCloud* second)
{
    const int M = vorlo::GridMeridians(first->m_nScanId);
    const int R1 = vorlo::GridRings(first->m_nScanId);
    const int R2 = vorlo::GridRings(second->m_nScanId);
    if (M <= 0 || R1 <= 0 || R2 <= 0 || vorlo::GridMeridians(second->m_nScanId) != M)
        return;
    const std::vector<CQNLPt>& B = second->m_Points;
    // Meridian 0 of the first grid's last ring picks the partner h, the nearest point on the
    // second's last ring; the other meridians follow from it by counting.
    const CQNLPt c = first->m_Points[static_cast<size_t>(R1 - 1) * M];
    int h = 0;
    float best = -1.0f;
    for (int m = 0; m < M; ++m) {
        const CQNLPt& p = B[static_cast<size_t>(R2 - 1) * M + m];
        const float d[3] = {p.x - c.x, p.y - c.y, p.z - c.z};
        const float d2 = Vec3Dot(d, d);
        if (best < 0.0f || d2 < best) {
            best = d2;
            h = m;
        }
    }
    // The second's last ring is skipped, as the first's already stands there, hence R1 + R2 - 1
    // rings. Meridians are counted backwards from h: with M = 4 and h = 1, k = 0..3 takes 1, 0, 3,
    // 2.
    for (int r = R2 - 2; r >= 0; --r)
        for (int k = 0; k < M; ++k)
            first->m_Points.push_back(B[static_cast<size_t>(r) * M + ((h - k) % M + M) % M]);
    vorlo::SetGridSize(first, M, R1 + R2 - 1);
    first->CalcBoundingBox();
}

// Moves rings a to b towards the mean of their 3 x 3 neighbourhood and back onto the mesh. The
// range must leave a ring on either side, since the stencil reads r - 1 and r + 1.
void CVorlo_Shaping::SmoothRings(CObjTriMesh* mesh, CObjPtCloud* shape, int a, int b, int iterations)
{
    const int M = vorlo::GridMeridians(shape->m_nScanId);
    const int R = vorlo::GridRings(shape->m_nScanId);
    if (iterations <= 0 || a <= 0 || a > b || b > R - 2 || M <= 0)
        return;
    mesh->UpdateMeshGrid(0.5f * mesh->GetAverageEdgeLength());
    std::vector<CQNLPt>& P = shape->m_Points;
    auto at = [M](int r, int m) { return static_cast<size_t>(r) * M + ((m % M) + M) % M; };
    std::vector<float> previous(3 * P.size()), current;
    for (size_t i = 0; i < P.size(); ++i)
        std::copy_n(&P[i].x, 3, &previous[3 * i]);
    // Both buffers start out equal, so the rings outside a..b, which are not written, survive the
    // swaps.
    current = previous;
    std::vector<char> frozen(P.size(), 0);
    auto opposed = [&](int r1, int m1, int r2, int m2) { return Vec3Dot(&P[at(r1, m1)].nx, &P[at(r2, m2)].nx) < 0.0f; };
    for (int it = 0; it < iterations; ++it) {
        for (int r = a; r <= b; ++r)
            for (int m = 0; m < M; ++m) {
                const size_t i = at(r, m);
                // Across a fold of the surface the stencil's mean would cut through it.
                if (it == 0 && (opposed(r - 1, m - 1, r - 1, m + 1) || opposed(r, m - 1, r, m + 1) ||
                                opposed(r + 1, m - 1, r + 1, m + 1) || opposed(r - 1, m - 1, r + 1, m - 1) ||
                                opposed(r - 1, m, r + 1, m) || opposed(r - 1, m + 1, r + 1, m + 1)))
                    frozen[i] = 1;
                // After a swap this buffer holds older positions, so a point that is frozen or
                // finds no triangle must first be given its latest one.
                std::copy_n(&previous[3 * i], 3, &current[3 * i]);
                if (frozen[i])
                    continue;
                float mean[3] = {0, 0, 0};
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dm = -1; dm <= 1; ++dm)
                        for (int k = 0; k < 3; ++k)
                            mean[k] += previous[3 * at(r + dr, m + dm) + k] / 9.0f;
                float s = 0, t = 0, dist = 0;
                int code = 0;
                const CQNLMeshTri* tri = mesh->GetMeshGrid()->FindClosestTriangle(mean, 3.0f, s, t, dist, code, 0);
                if (!tri)
                    continue;
                const CQNLPt at = mesh->PointAt(*tri, s, t);
                current[3 * i] = at.x, current[3 * i + 1] = at.y, current[3 * i + 2] = at.z;
            }
        std::swap(previous, current);
    }
    // Only the coordinates are copied back, after the last swap has left the newest ones in
    // previous.
    for (size_t i = 0; i < P.size(); ++i)
        std::copy_n(&previous[3 * i], 3, &P[i].x);
    shape->CalcBoundingBox();
    // The average spacing and the point grid belong to the old positions, so both are dropped.
    shape->m_fAvgPointDistance = -1.0f;
    shape->DeleteGrid();
}
