// Neighbourhood statistics and cell-wise thinning of the meshing library's point cloud.

#include <cmath>
#include <span>

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PointCloudGrid.h"
#include "meshing/tesk/CTesk_PointCloudHashGrid.h"

float CTesk_PointCloud::GetSpacingEstimate()
{
    // Half the box's surface area is shared out among the points: a 10 x 10 x 0.02 box with 100
    // points gives sqrt(100.4 / 100), about 1.002. The result is kept when the box changes later,
    // so the box must be set before the first call. An empty cloud returns -1 and caches nothing.
    if (m_fSpacing < 0.0f && !m_Points.empty()) {
        const float dx = m_Box[1] - m_Box[0], dy = m_Box[3] - m_Box[2], dz = m_Box[5] - m_Box[4];
        m_fSpacing = std::sqrt((dx * dy + dx * dz + dy * dz) / static_cast<float>(m_Points.size()));
    }
    return m_fSpacing;
}

namespace {

// The smallest distance d from p to a candidate with 1e-5 e < d < limit ("limit" when none).
template <class Range>
float SmallestDistance(const CTesk_Point* p, const Range& candidates, float e, float limit)
{
    float best = limit;
    for (const CTesk_Point* q : candidates) {
        if (q == p)
            continue;
        const float dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The lower bound leaves out points that practically coincide with p, as duplicates would
        // pull the average towards 0. It scales with e, so it works the same for any unit of
        // length.
        if (d > 1e-5f * e && d < best)
            best = d;
    }
    return best;
}

}  // namespace

float CTesk_PointCloud::GetAvgPointDistance()
{
    if (m_fAvgDistance >= 0.0f)
        return m_fAvgDistance;
    const int n = GetNumPoints();
    // The cached value stays negative here, so the next call checks the point count again.
    if (n < 2) {
        m_fAvgDistance = -1.0f;
        return -1.0f;
    }
    const float e = GetSpacingEstimate(), limit = 2.0f * e;
    float sum = 0.0f;
    int count = 0;
    if (n > 30) {
        // The samples are spread evenly over the list: 100 points give step 3 and the indices 1,
        // 4, ... 88. The last index, step / 2 + 29 * step, stays below 30 * step and therefore
        // below n.
        const int step = n / 30;
        std::vector<CTesk_Point*> near;
        CTesk_PointCloudGrid* grid = GetGrid();
        for (int s = 0, i = step / 2; s < 30; ++s, i += step) {
            near.clear();
            const CTesk_Point* p = m_Points[static_cast<size_t>(i)];
            grid->FindInRadiusToList(p->x, p->y, p->z, limit, near);
            const float d = SmallestDistance(p, near, e, limit);
            // A result equal to the limit means that no neighbour was found, so the point is left
            // out of both sum and count.
            if (d < limit) {
                sum += d;
                ++count;
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // Only later points are compared, so each pair is looked at once. The last point gets
            // an empty range and adds nothing.
            const auto later = std::span<CTesk_Point* const>(m_Points).subspan(static_cast<size_t>(i) + 1);
            const float d = SmallestDistance(m_Points[static_cast<size_t>(i)], later, e, limit);
            if (d < limit) {
                sum += d;
                ++count;
            }
        }
    }
    // Without a counted distance, for example when all points coincide, the spacing estimate
    // avoids a division by zero.
    m_fAvgDistance = count ? sum / static_cast<float>(count) : e;
    return m_fAvgDistance;
}

void CTesk_PointCloud::AppendPerCell(CTesk_PointCloud& target, float cellSize, bool centroids)
{
    CTesk_PointCloudHashGrid* grid = GetHashGrid(cellSize);
    float box[6] = {-0.01f, 0.01f, -0.01f, 0.01f, -0.01f, 0.01f};
    bool first = true;
    CTesk_Point* p = centroids ? grid->FirstCentroid() : grid->FirstRepresentative();
    // The loop tests AtEnd and not the pointer, because an empty cell gives null in the middle of
    // the walk.
    while (!grid->AtEnd()) {
        if (p) {
            target.PushPoint(p);
            // The box begins at the first appended point, not at the initial values, so points the
            // target held before do not count towards it.
            if (first)
                TeskBox::Start(box, p->x, p->y, p->z);
            TeskBox::Add(box, p->x, p->y, p->z);
            first = false;
        }
        p = centroids ? grid->NextCentroid() : grid->NextRepresentative();
    }
    if (first)
        TeskBox::Get(box, target.m_Box);  // no cell: -0.01 .. 0.01 on every axis
    else
        target.SetBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // GetHashGrid returns an existing grid whatever its cell size, so keeping this one would make
    // the next call ignore its own cellSize.
    delete m_pHashGrid;
    m_pHashGrid = nullptr;
}

void CTesk_PointCloud::ThinByHashGrid(CTesk_PointCloud& target, float cellSize)
{
    // The target receives this cloud's own pointers and must not be used after those points are
    // deleted.
    AppendPerCell(target, cellSize, false);
}

void CTesk_PointCloud::ReduceByHashGrid(CTesk_PointCloud& target, float cellSize)
{
    AppendPerCell(target, cellSize, true);
}
