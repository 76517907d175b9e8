// Radius-average smoothing of the high-curvature vertices of a mesh, each move checked for
// fold-overs and collapsing angles.
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/CQNLCurvatures.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Curvature is measured once on the start mesh, so the set of moving vertices stays fixed while
// their positions are averaged between two buffers. Each pass reads pass-start positions from A
// and writes B, then swaps them. The neighbour search stays on the start positions, and src's
// points are not written before the final copy, which is why an early return leaves dst's
// positions alone.
void CQNLSmoother::SmoothMeshAverageRadius(CObjTriMesh* src, CObjTriMesh* dst, int iterations, float radius,
                                           float threshold)
{
    const size_t n = src->m_Points.size();
    std::vector<float> curvature;
    CQNLCurvatures curvatures;
    curvatures.CalcMeshCurvatures(src, curvature, -1.0f, -1.0f);
    // Guarantees one value per vertex for the lookups below; a vertex without one counts as flat.
    curvature.resize(n, 0.0f);
    src->UpdateEdges();

    // The neighbourhoods are always searched around the initial positions: a cloud of the
    // vertices, in vertex order, with its grid.
    CObjPtCloud cloud;
    // Copying in vertex order lets a found point's offset from cloudBase serve as its vertex
    // index, so this list must not be resized or reordered from here on.
    cloud.m_Points = src->m_Points;
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    cloud.UpdateGrid(3.0f * cloud.GetAvgPointDistance());
    const CQNLPt* cloudBase = cloud.m_Points.data();

    std::vector<float> A(3 * n), B;
    for (size_t i = 0; i < n; ++i) {
        A[3 * i] = src->m_Points[i].x;
        A[3 * i + 1] = src->m_Points[i].y;
        A[3 * i + 2] = src->m_Points[i].z;
    }
    B = A;
    // The sign is ignored: with a threshold of 0.2, a curvature of -0.25 qualifies and 0.1 does
    // not.
    const auto rough = [&](size_t i) { return std::fabs(curvature[i]) >= threshold; };
    for (size_t i = 0; i < n; ++i)
        if (rough(i))
            QnlViewMarkers().AddMarkerPoint(&A[3 * i], 3.0f, 0);

    std::vector<CQNLPt*> found;
    CQNLProgressSteps steps;
    for (int it = 0; it < iterations; ++it) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration,
        // and the destination is then left as it was.
        if (it > 0 && steps.Stopped(it, iterations))
            return;
        for (size_t i = 0; i < n; ++i) {
            float* out = &B[3 * i];
            const float* here = &A[3 * i];
            // After a swap B holds older positions, so every vertex is written first, including
            // those that stay; the move checks also read B for lower indices, which ties the loop
            // to ascending order.
            out[0] = here[0];
            out[1] = here[1];
            out[2] = here[2];
            if (!rough(i))
                continue;
            found.clear();
            const CQNLPt& start = cloud.m_Points[i];
            if (cloud.GetGrid()->GetPointsInRadius(start.x, start.y, start.z, found, radius) == 0)
                continue;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (const CQNLPt* q : found) {
                // Membership comes from the start positions but coordinates from the current pass:
                // a hit at cloudBase + 4 reads A[12] to A[14].
                const float* a = &A[3 * static_cast<size_t>(q - cloudBase)];
                sum[0] += a[0];
                sum[1] += a[1];
                sum[2] += a[2];
            }
            const float count = static_cast<float>(found.size());
            const float mean[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
            const int v = static_cast<int>(i);
            if (CheckFoldOver(src, v, mean, A.data(), B.data()) == 0 &&
                CheckAngleCollapse(src, v, mean, A.data(), B.data()) == 0) {
                out[0] = mean[0];
                out[1] = mean[1];
                out[2] = mean[2];
            }
        }
        // The newest positions are now in A, which also holds the start positions when no
        // iteration runs.
        std::swap(A, B);
    }

    if (dst != src)
        *dst = *src;
    for (size_t i = 0; i < n; ++i) {
        dst->m_Points[i].x = A[3 * i];
        dst->m_Points[i].y = A[3 * i + 1];
        dst->m_Points[i].z = A[3 * i + 2];
        if (rough(i))
            QnlViewMarkers().AddMarkerPoint(&A[3 * i], 3.0f, 2);
    }
    dst->DropDerivedData();
    dst->CalcBoundingBox();
    dst->CalcNormals();
}
