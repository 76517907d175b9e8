#pragma once
// The indexed point cloud (type code 17): a cloud that holds its points by pointer, so that
// several clouds can share points (a neighbourhood query returns its result as a cloud that
// refers to the points of the queried cloud). It owns its points or not, and builds two
// neighbour grids of its own on request: a regular grid and a hash grid.

#include <memory>
#include <string>
#include <vector>

#include "core/model/CQNLObject.h"
#include "objects/CQNLPoint.h"

class CFile;
class CObjPointCloudGrid;
class CObjPointCloudHashGrid;

class CObjPointCloud : public CQNLObject {
public:
    // Type code 17, display mode 3, no grids, no cached measures. With ownsPoints the
    // destructor deletes the points.
    CObjPointCloud(int id, bool ownsPoints);
    ~CObjPointCloud() override;

    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }
    CQNLPoint* GetPoint(int index) const { return m_Points[index]; }
    // Appends a new point / an existing point; no cache is touched.
    void AddPoint(float x, float y, float z);
    void AddPointRef(CQNLPoint* point);
    // Empties the list and forgets both cached measures. A cloud of references keeps its
    // grids; an owning cloud deletes its points and the grids that index them.
    void RemoveAll();

    // The regular / hash grid, created and filled on the first call with the cell size (0 =
    // automatic); later calls return the existing grid whatever size they pass. Both read the
    // cached bounding box when they are filled.
    CObjPointCloudGrid* GetGrid(float cellSize);
    CObjPointCloudHashGrid* GetHashGrid(float cellSize);
    // Whether the hash grid has been built (a later GetHashGrid returns it whatever the size).
    bool HasHashGrid() const { return m_pHashGrid != nullptr; }
    void DeleteGrids();

    // Cached sqrt((dx dy + dy dz + dx dz) / n) of the cached box extents (0 for no points).
    float GetSpacingEstimate();
    // Cached average nearest-neighbour distance (-1 below two points); clouds above 500
    // points measure it on 500 samples through the regular grid.
    float GetAvgPointDistance();

    // Nearest point within the squared tolerance of the ray: among the candidates no farther
    // along the ray than the nearest one plus the tolerance radius, the one nearest to the
    // ray (the first on ties). Index, -1 and its position; the distance along the ray, or -1.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Pass 1: points (display mode 3) or polyline (5); pass 2: box and every tenth point;
    // pass 7: box. The label flag is not used.
    void Draw(int mode, int labelPass) override;
    // "Points: %d\n", then "AvgPtDist: %f\n" when there is a point.
    void GetInfo(std::string& text) override;
    // The record: int32 count and count x (x, y, z). Read appends new points and returns false,
    // appending nothing, for a cloud of references or a negative or too large count.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of the points; (0, 0, 0, 0, 0, 0), widened by the base, for no points.
    void CalcBoundingBox() override;

    // GL points: every step-th point (10 for kind 2, else "DispSampling"), point size + the
    // default point size; the GL point size is set back to default + 1.
    void DrawPoints(int kind);
    // A line strip through all points (never closed); one point as a large GL point.
    void DrawPolyline();

    std::vector<CQNLPoint*> m_Points;

private:
    std::unique_ptr<CObjPointCloudHashGrid> m_pHashGrid;
    std::unique_ptr<CObjPointCloudGrid> m_pGrid;
    float m_fSpacingEstimate = -1.0f;
    float m_fAvgPointDistance = -1.0f;
    bool m_bOwnsPoints;
};
