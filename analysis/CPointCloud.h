#pragma once
// The working copy of a point cloud that the curvature and feature algorithms run on: one
// separately allocated record per point (position, normal and the algorithm's own state),
// the bounding box and an optional hash grid for radius queries.

#include <memory>
#include <vector>

#include "analysis/PointBox.h"

#include "analysis/CPointCloudHashGrid.h"

template <class P>
class CPointCloud {
public:
    CPointCloud() = default;
    virtual ~CPointCloud()
    {
        m_pHashGrid.reset();
        if (m_bOwnsPoints)
            for (P* p : m_Points)
                delete p;
    }
    CPointCloud(const CPointCloud&) = delete;
    CPointCloud& operator=(const CPointCloud&) = delete;

    // Replaces the hash grid by a new one with this cell size over the stored bounding box
    // and the current points; returns it (owned by the cloud).
    CPointCloudHashGrid<P>* CreateHashGrid(float cellSize)
    {
        m_pHashGrid.reset();
        m_pHashGrid = std::make_unique<CPointCloudHashGrid<P>>(m_Points, cellSize, m_Box);
        return m_pHashGrid.get();
    }
    CPointCloudHashGrid<P>* GetHashGrid() const { return m_pHashGrid.get(); }
    void DeleteHashGrid() { m_pHashGrid.reset(); }

    // Min and max per axis over the points, starting from the first point (no widening);
    // an empty cloud keeps its box.
    void CalcBoundingBox()
    {
        CalcPointBox(m_Points, m_Box);
    }

    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }

    std::vector<P*> m_Points;
    bool m_bOwnsPoints = true;
    // min x, max x, min y, max y, min z, max z.
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    // Filled lazily by the sharp-edge detection's average-distance step (-1 until then).
    float m_fSpacingEstimate = -1.0f;
    float m_fAvgPointDistance = -1.0f;

private:
    std::unique_ptr<CPointCloudHashGrid<P>> m_pHashGrid;
};
