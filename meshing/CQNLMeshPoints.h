#pragma once
// Meshing of point clouds; here only the raster search of grid scans: finding the rows and
// columns on which the points of a range image were measured.

#include "core/CQNLBase.h"

class CObjPtCloud;

class CQNLMeshPoints : public CQNLBase {
public:
    CQNLMeshPoints() = default;
    ~CQNLMeshPoints() override = default;

    // Sets every point's state to 0, then finds the two raster directions of the cloud (the
    // lattice its points project onto along the viewing direction). On success writes each
    // point's raster position into its state (row << 16 | column, the smallest row and column
    // 0), the raster size into the scan id ((rows) << 16 | columns), the cloud's average point
    // distance into spacing, and returns 0. Returns -1 (states 0, scan id unchanged) for fewer
    // than four points, no two distinct directions, points that do not sit on one lattice
    // (more than a tenth off their nearest node) or a raster of 65536 rows or columns or more.
    // Recomputes the cloud's bounding box and builds its neighbour grid on the way.
    int CalcPixelIndices(CObjPtCloud* cloud, float& spacing);
};
