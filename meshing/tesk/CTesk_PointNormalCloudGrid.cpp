/*
 * Finds the nearest oriented point to a position by scanning only the grid cells around it; Build
 * sizes the grid and files the cloud's points first, and FindNearest then only reads them.
 */
#include "meshing/tesk/CTesk_PointNormalCloudGrid.h"

#include "meshing/tesk/CTesk_PointNormalCloud.h"

void CTesk_PointNormalCloudGrid::Build()
{
    m_Dims.Calc(m_pCloud->GetBox(), m_pCloud->GetNumPoints());
    m_Cells.Fill(m_Dims, m_pCloud->GetPoints());
}

const CTesk_PointNormal* CTesk_PointNormalCloudGrid::FindNearest(float x, float y, float z, float radius) const
{
    if (m_Cells.Empty())
        return nullptr;
    float bestD2 = 1e12f;
    int best = -1;
    m_Dims.ForEachCellNear(x, y, z, radius, [&](int cell) {
        for (int e = m_Cells.First(cell); e < m_Cells.Last(cell); ++e) {
            const float* q = m_Cells.EntryPos(e);
            const float dx = q[0] - x, dy = q[1] - y, dz = q[2] - z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < bestD2) {
                bestD2 = d2;
                best = e;
            }
        }
    });
    // Visited cells can reach beyond the radius, so the winner is checked against it; a distance
    // equal to radius still counts.
    return best >= 0 && bestD2 <= radius * radius ? m_Cells.EntryPoint(best) : nullptr;
}
