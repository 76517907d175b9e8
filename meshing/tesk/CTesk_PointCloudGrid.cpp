#include "meshing/tesk/CTesk_PointCloudGrid.h"

#include <algorithm>

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointCloud.h"

void CTesk_PointCloudGrid::Build()
{
    m_Dims.Calc(m_pCloud->GetBox(), m_pCloud->GetNumPoints());
    Fill(m_pCloud->GetPoints());
}

void CTesk_PointCloudGrid::Build(const std::vector<CTesk_Point*>& points)
{
    float box[6] = {0, 0, 0, 0, 0, 0}, widened[6];
    if (!points.empty())
        GetListBox(points, box);
    TeskBox::Set(widened, box, 0.01f, 0.01f);
    m_Dims.Calc(widened, static_cast<int>(points.size()));
    Fill(points);
}

void CTesk_PointCloudGrid::GetListBox(const std::vector<CTesk_Point*>& points, float* box)
{
    TeskBox::Start(box, points[0]->x, points[0]->y, points[0]->z);
    for (const CTesk_Point* p : points)
        TeskBox::Add(box, p->x, p->y, p->z);
}

void CTesk_PointCloudGrid::Fill(const std::vector<CTesk_Point*>& points)
{
    m_Cells.assign(static_cast<size_t>(m_Dims.NumCells()), {});
    for (CTesk_Point* p : points)
        CellOf(*p).push_back(p);
}

std::vector<CTesk_Point*>& CTesk_PointCloudGrid::CellOf(const CTesk_Point& p)
{
    return m_Cells[static_cast<size_t>(m_Dims.Index(m_Dims.Cell(0, p.x), m_Dims.Cell(1, p.y), m_Dims.Cell(2, p.z)))];
}

void CTesk_PointCloudGrid::FindInRadiusToList(float x, float y, float z, float radius,
                                              std::vector<CTesk_Point*>& target) const
{
    if (m_Cells.empty())
        return;
    const float r2 = radius * radius;
    m_Dims.ForEachCellNear(x, y, z, radius, [&](int cell) {
        for (CTesk_Point* p : m_Cells[static_cast<size_t>(cell)]) {
            if (!p)
                continue;
            const float dx = p->x - x, dy = p->y - y, dz = p->z - z;
            if (r2 > dx * dx + dy * dy + dz * dz)
                target.push_back(p);
        }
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
    if (m_Cells.empty())
        return;
    std::vector<CTesk_Point*>& cell = CellOf(*point);
    auto it = std::find(cell.begin(), cell.end(), point);
    if (it != cell.end())
        *it = nullptr;
}
