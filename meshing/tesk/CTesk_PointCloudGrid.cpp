/*
 * Sorts points into the cells of a uniform grid and answers radius queries by scanning the cells
 * near the centre. Build derives the dimensions from a box and a point count and then fills the
 * cells with them; queries and removal find their cells through the same dimensions, so the two
 * members must always be set together. Removal empties an entry, and the shared walk skips emptied
 * entries.
 */
#include "meshing/tesk/CTesk_PointCloudGrid.h"

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointCloud.h"

void CTesk_PointCloudGrid::Build()
{
    m_Dims.Calc(m_pCloud->GetBox(), m_pCloud->GetNumPoints());
    m_Cells.Fill(m_Dims, m_pCloud->GetPoints());
}

void CTesk_PointCloudGrid::Build(const std::vector<CTesk_Point*>& points)
{
    float box[6] = {0, 0, 0, 0, 0, 0}, widened[6];
    if (!points.empty())
        GetListBox(points, box);
    // An empty list leaves the box at zeros, which becomes -0.01..0.01 on each axis.
    TeskBox::Set(widened, box, 0.01f, 0.01f);
    m_Dims.Calc(widened, static_cast<int>(points.size()));
    m_Cells.Fill(m_Dims, points);
}

void CTesk_PointCloudGrid::GetListBox(const std::vector<CTesk_Point*>& points, float* box)
{
    // Starting at the first point instead of zero keeps the origin out of the box: x values 5 and
    // 8 give 5..8, not 0..8.
    TeskBox::Start(box, points[0]->x, points[0]->y, points[0]->z);
    for (const CTesk_Point* p : points)
        TeskBox::Add(box, p->x, p->y, p->z);
}

namespace {

// Calls take(entry) for every filled entry of the cells strictly within radius of (x, y, z), in
// the order of the cells (i outermost, then j, then k) and of each cell's entries.
template <class Take>
void ForEachInRadius(const CTesk_GridDims& dims, const CTesk_GridCells<CTesk_Point>& cells, float x, float y,
                     float z, float radius, Take take)
{
    if (cells.Empty())
        return;
    const float r2 = radius * radius;
    dims.ForEachCellNear(x, y, z, radius, [&](int cell) {
        for (int e = cells.First(cell); e < cells.Last(cell); ++e) {
            const float* q = cells.EntryPos(e);
            const float dx = q[0] - x, dy = q[1] - y, dz = q[2] - z;
            // The comparison is strict: with radius 2, a point exactly 2 away fails 4 > 4 and is
            // left out. A null entry is one that was removed earlier.
            if (r2 > dx * dx + dy * dy + dz * dz && cells.EntryPoint(e))
                take(e);
        }
    });
}

}  // namespace

void CTesk_PointCloudGrid::FindInRadiusToList(float x, float y, float z, float radius,
                                              std::vector<CTesk_Point*>& target) const
{
    ForEachInRadius(m_Dims, m_Cells, x, y, z, radius, [&](int e) { target.push_back(m_Cells.EntryPoint(e)); });
}

void CTesk_PointCloudGrid::TakeInRadiusToList(float x, float y, float z, float radius,
                                              std::vector<CTesk_Point*>& target)
{
    ForEachInRadius(m_Dims, m_Cells, x, y, z, radius, [&](int e) {
        // The pointer has to be read before the entry is emptied, as it is gone afterwards.
        target.push_back(m_Cells.EntryPoint(e));
        m_Cells.Clear(e);
    });
}

void CTesk_PointCloudGrid::FindInRadius(float x, float y, float z, float radius, CTesk_PointCloud& target) const
{
    FindInRadiusToList(x, y, z, radius, target.GetPoints());
}

void CTesk_PointCloudGrid::FindInRadius(const CTesk_Point& centre, float radius, CTesk_PointCloud& target) const
{
    FindInRadiusToList(centre.x, centre.y, centre.z, radius, target.GetPoints());
}

void CTesk_PointCloudGrid::RemovePoint(const CTesk_Point* point)
{
    // The cell is worked out from the point's present coordinates, so a point must not have moved
    // since Build, or the wrong cell may be searched.
    if (!m_Cells.Empty())
        m_Cells.Remove(m_Dims.IndexOf(point->x, point->y, point->z), point);
}
