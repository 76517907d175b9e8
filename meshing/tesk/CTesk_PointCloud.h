#pragma once
// A point cloud of the meshing library: an ordered list of CTesk_Point pointers, owned or a view
// on points owned elsewhere, with its box, a uniform and a hash search grid built on demand, its
// cached spacing estimates and the plane-fit stage of the triangulation. Single-threaded use.
//
// The box is not kept up to date: callers set it (SetBox or UpdateBox) before a grid is built.
// The grids and the cached distances describe the points present when they were made; only
// Clear and DeleteAll reset the distances. An index outside the points throws
// std::out_of_range.

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "core/math/CTesk_MathCore.h"
#include "core/model/CQNLBase.h"
#include "meshing/tesk/CTesk_Point.h"

class CTesk_PointCloudGrid;
class CTesk_PointCloudHashGrid;
class CTesk_PointNormalCloud;

class CTesk_PointCloud : public CQNLBase {
public:
    // An empty cloud that deletes its points at the end when ownsPoints is set.
    explicit CTesk_PointCloud(bool ownsPoints);
    ~CTesk_PointCloud() override;

    // Appends a new point at (x, y, z); the box is not touched.
    void AddPoint(float x, float y, float z);
    // Appends an existing point (no copy).
    void PushPoint(CTesk_Point* point) { m_Points.push_back(point); }
    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }
    CTesk_Point* GetPoint(int i) const
    {
        if (i < 0 || static_cast<std::size_t>(i) >= m_Points.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return m_Points[static_cast<std::size_t>(i)];
    }
    void GetPointCoords(int i, float& x, float& y, float& z) const { GetPoint(i)->GetCoords(x, y, z); }
    std::vector<CTesk_Point*>& GetPoints() { return m_Points; }
    const std::vector<CTesk_Point*>& GetPoints() const { return m_Points; }
    bool OwnsPoints() const { return m_bOwnsPoints; }

    // The box, order x min, x max, y min, y max, z min, z max.
    void GetBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const;
    const float* GetBox() const { return m_Box; }
    // Stores the box; an axis whose extent is below 0.01 is widened by 0.01 on both sides.
    void SetBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
    // The box of the present points, widened as SetBox does; an empty cloud gets -0.01..0.01.
    void UpdateBox();

    // Replaces each of this cloud's point pointers by other's at the same index (no copy, no
    // deletion). Throws std::out_of_range when other holds fewer points.
    void CopyPointers(const CTesk_PointCloud& other);
    // Reverses the order of the point pointers.
    void Reverse();
    // Empties the list without deleting points; resets the cached distances.
    void Clear();
    // Deletes every point (whatever the ownership), empties the list, resets the distances.
    void DeleteAll();

    // The uniform grid over the points, built on first use.
    CTesk_PointCloudGrid* GetGrid();
    // The hash grid, built with cellSize on first use; an existing one is returned whatever
    // cell size is asked for.
    CTesk_PointCloudHashGrid* GetHashGrid(float cellSize);
    // Deletes the uniform grid (it is rebuilt on the next GetGrid).
    void DiscardGrid();

    // The spacing estimate sqrt((dx dy + dx dz + dy dz) / n) of the box (cached).
    float GetSpacingEstimate();
    // Average distance of a point to its nearest neighbour, estimated from 30 samples above 30
    // points; the spacing estimate when no distance counts; -1 below two points. Cached.
    float GetAvgPointDistance();

    // Appends to target, per occupied cell of the hash grid of cellSize, the existing point
    // nearest to the cell's centroid (target must not own points) and gives target the box of
    // the appended points. The hash grid is discarded afterwards.
    void ThinByHashGrid(CTesk_PointCloud& target, float cellSize);
    // The same with a new point at each cell's centroid (target should own its points).
    void ReduceByHashGrid(CTesk_PointCloud& target, float cellSize);

    // The plane-fit stage of the triangulation: one oriented point per cloud point that has more
    // than 6 neighbours within radius and more than one within radius / 1.7 (itself included),
    // at the centroid of its neighbours with their fitted plane's normal. With a non-empty
    // normals cloud (point i holds the measured normal of point i as x, y, z; at least as many
    // points as this cloud) each fitted normal is turned to agree with the sum of its
    // neighbours' measured normals. Logs statistics; reports progress; the box must be set.
    void CalcIsoSurface(CTesk_PointNormalCloud& target, float radius, const CTesk_PointCloud* normals);

private:
    void AppendPerCell(CTesk_PointCloud& target, float cellSize, bool centroids);

    CTesk_PointCloudHashGrid* m_pHashGrid = nullptr;
    CTesk_PointCloudGrid* m_pGrid = nullptr;
    std::vector<CTesk_Point*> m_Points;
    bool m_bOwnsPoints;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    CTesk_MathCore m_TeskMath;
    float m_fSpacing = -1.0f;
    float m_fAvgDistance = -1.0f;
};
