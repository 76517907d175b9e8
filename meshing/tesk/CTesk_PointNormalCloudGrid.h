#pragma once
// Uniform search grid of the meshing library over a CTesk_PointNormalCloud (about ten points per
// cell): the nearest oriented point, the core of the implicit function. Never owns the points.

#include <vector>

#include "meshing/tesk/CTesk_GridCells.h"
#include "meshing/tesk/CTesk_GridDims.h"

class CTesk_PointNormal;
class CTesk_PointNormalCloud;

class CTesk_PointNormalCloudGrid {
public:
    explicit CTesk_PointNormalCloudGrid(const CTesk_PointNormalCloud* cloud) : m_pCloud(cloud) {}
    virtual ~CTesk_PointNormalCloudGrid() = default;

    // Dimensions from the cloud's box and count, every cell created, every point into its cell.
    void Build();
    // The point of smallest squared distance to (x, y, z) (first visited on ties) when that
    // distance is at most radius; else null. Visits the clamped cell range of the radius.
    const CTesk_PointNormal* FindNearest(float x, float y, float z, float radius) const;

private:
    const CTesk_PointNormalCloud* m_pCloud;
    CTesk_GridDims m_Dims;
    CTesk_GridCells<CTesk_PointNormal> m_Cells;
};
