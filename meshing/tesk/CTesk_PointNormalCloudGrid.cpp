#include "meshing/tesk/CTesk_PointNormalCloudGrid.h"

#include "meshing/tesk/CTesk_PointNormalCloud.h"

void CTesk_PointNormalCloudGrid::Build()
{
    m_Dims.Calc(m_pCloud->GetBox(), m_pCloud->GetNumPoints());
    m_Cells.assign(static_cast<size_t>(m_Dims.NumCells()), {});
    for (const CTesk_PointNormal* p : m_pCloud->GetPoints())
        m_Cells[static_cast<size_t>(m_Dims.Index(m_Dims.Cell(0, p->x), m_Dims.Cell(1, p->y), m_Dims.Cell(2, p->z)))]
            .push_back(p);
}

const CTesk_PointNormal* CTesk_PointNormalCloudGrid::FindNearest(float x, float y, float z, float radius) const
{
    if (m_Cells.empty())
        return nullptr;
    float bestD2 = 1e12f;
    const CTesk_PointNormal* best = nullptr;
    m_Dims.ForEachCellNear(x, y, z, radius, [&](int cell) {
        for (const CTesk_PointNormal* p : m_Cells[static_cast<size_t>(cell)]) {
            const float dx = p->x - x, dy = p->y - y, dz = p->z - z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < bestD2) {
                bestD2 = d2;
                best = p;
            }
        }
    });
    return best && bestD2 <= radius * radius ? best : nullptr;
}
