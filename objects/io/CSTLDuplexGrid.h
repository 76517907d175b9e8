#pragma once
// A regular grid over the points of a triangulated cloud for finding coincident points. Cells
// are numbered x-major (cell (i, j, k) at k + nz (j + ny i)); the grid keeps at most about a
// million cells by tripling the cell edge. Only points of flag 1 are visible to the queries,
// so a caller hides the points it has already merged by changing their flag. The grid does
// not own the points, which must not move while it is used.

#include <vector>

#include "objects/io/CSTLDuplexPointArray.h"

class CObjTriangCloud;

class CSTLDuplexGrid {
public:
    // No cells; the result list reserved for 10 entries.
    CSTLDuplexGrid();
    virtual ~CSTLDuplexGrid() = default;

    // Files every point of the cloud into the cells over the cloud's stored bounding box and
    // sets its flag to 1. The cell edge is cellSize x 1.01, tripled until the grid has at most
    // about 10^6 cells; a size that is not positive (or not a number) starts from the box
    // extent instead. Call once, on a new grid.
    void Build(CObjTriangCloud* cloud, float cellSize);
    // The points of flag 1 within the radius of (x, y, z) (squared distance at most r^2), in
    // cell order x, y, z. The grid's own list: valid until the next query.
    const std::vector<CSTLDuplexPoint*>& GetPointsInRadius(float x, float y, float z, float r);

    int GetCellCount(int axis) const { return m_nCells[axis]; }
    float GetCellEdge() const { return m_fInverse > 0.0f ? 1.0f / m_fInverse : 0.0f; }

private:
    // Cell range [lo, hi] along one axis around the coordinate, clamped to the grid.
    void CellRange(float value, float r, int axis, int& lo, int& hi) const;

    std::vector<CSTLDuplexPointArray> m_Cells;
    float m_Min[3] = {0, 0, 0};
    float m_Max[3] = {0, 0, 0};
    float m_fInverse = 0.0f;
    int m_nCells[3] = {0, 0, 0};
    CSTLDuplexPointArray m_Result;
};
