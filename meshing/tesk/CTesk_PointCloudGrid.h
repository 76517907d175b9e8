#pragma once
// Uniform search grid of the meshing library over a CTesk_PointCloud or a plain list of point
// pointers: about ten points per cell, radius searches, and removal of single points (used by
// the welding). Built once; it does not follow later changes of its points and never owns them.

#include <vector>

#include "meshing/tesk/CTesk_GridCells.h"
#include "meshing/tesk/CTesk_GridDims.h"

class CTesk_Point;
class CTesk_PointCloud;

class CTesk_PointCloudGrid {
public:
    // An empty grid over cloud (null for a grid built on a point list).
    explicit CTesk_PointCloudGrid(CTesk_PointCloud* cloud) : m_pCloud(cloud) {}
    virtual ~CTesk_PointCloudGrid() = default;

    // Dimensions from the cloud's box and point count, then every point into its cell.
    void Build();
    // The same over a non-empty list; the box is the list's, each axis thinner than 0.01
    // widened by 0.01 on both sides.
    void Build(const std::vector<CTesk_Point*>& points);

    // Appends to target (PushPoint) every point strictly within radius of (x, y, z). Cells
    // are visited i outermost, then j, then k, their points in list order.
    void FindInRadius(float x, float y, float z, float radius, CTesk_PointCloud& target) const;
    void FindInRadius(const CTesk_Point& centre, float radius, CTesk_PointCloud& target) const;
    // The same, appending to a list.
    void FindInRadiusToList(float x, float y, float z, float radius, std::vector<CTesk_Point*>& target) const;
    // Empties the slot that holds the point in its cell (searches skip it from then on).
    void RemovePoint(const CTesk_Point* point);
    // FindInRadiusToList followed by RemovePoint of every point found, in one walk.
    void TakeInRadiusToList(float x, float y, float z, float radius, std::vector<CTesk_Point*>& target);

    // Minimum and maximum per axis of a non-empty list (x min, x max, y min, ...).
    static void GetListBox(const std::vector<CTesk_Point*>& points, float* box);

    const CTesk_GridDims& GetDims() const { return m_Dims; }

private:
    CTesk_PointCloud* m_pCloud;
    CTesk_GridDims m_Dims;
    CTesk_GridCells<CTesk_Point> m_Cells;
};
