#pragma once
// The working copy of a point cloud that the curvature and feature algorithms run on: one
// separately allocated record per point (position, normal and the algorithm's own state),
// the bounding box and an optional hash grid for radius queries.

#include <cmath>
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

    // Average distance from a point to its nearest neighbour, cached in the cloud (-1 for fewer
    // than two points). Up to 500 points: every point's nearest among the points after it in
    // list order; above: 500 evenly spaced samples, each with its nearest other point (through
    // a hash grid of cell size 4 b, deleted afterwards). Only distances below 2 b and above
    // 1e-5 b count, b being the spacing estimate (from the box and the point count unless
    // stored); b itself when none counts.
    float AveragePointDistance()
    {
        if (m_fAvgPointDistance >= 0.0f)
            return m_fAvgPointDistance;
        const int n = GetNumPoints();
        if (n < 2)
            return m_fAvgPointDistance = -1.0f;
        if (m_fSpacingEstimate < 0.0f) {
            const float dx = m_Box[1] - m_Box[0], dy = m_Box[3] - m_Box[2], dz = m_Box[5] - m_Box[4];
            m_fSpacingEstimate = std::sqrt((dx * dy + dx * dz + dy * dz) / static_cast<float>(n));
        }
        const float b = m_fSpacingEstimate, c = 2.0f * b, tiny = 1e-5f * b;
        auto distance = [](const P* p, const P* q) {
            const float dx = p->x - q->x, dy = p->y - q->y, dz = p->z - q->z;
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        float sum = 0.0f;
        int found = 0;
        auto nearest = [&](const P* p, const std::vector<P*>& others, size_t from) {
            float best = c;
            for (size_t j = from; j < others.size(); ++j) {
                const float d = distance(p, others[j]);
                if (d > tiny && d < best)
                    best = d;
            }
            if (best < c) {
                sum += best;
                ++found;
            }
        };
        if (n <= 500) {
            for (int i = 0; i < n; ++i)
                nearest(m_Points[static_cast<size_t>(i)], m_Points, static_cast<size_t>(i) + 1);
        } else {
            CPointCloudHashGrid<P>* grid = CreateHashGrid(4.0f * b);
            const int step = n / 500;
            std::vector<P*> near;
            for (int k = 0, i = step / 2; k < 500; ++k, i += step) {
                const P* p = m_Points[static_cast<size_t>(i)];
                near.clear();
                grid->FindNeighbours(p->x, p->y, p->z, near, c);
                nearest(p, near, 0);
            }
            DeleteHashGrid();
        }
        return m_fAvgPointDistance = found > 0 ? sum / static_cast<float>(found) : b;
    }

    std::vector<P*> m_Points;
    bool m_bOwnsPoints = true;
    // min x, max x, min y, max y, min z, max z.
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    // Cached by AveragePointDistance (-1 until then).
    float m_fSpacingEstimate = -1.0f;
    float m_fAvgPointDistance = -1.0f;

private:
    std::unique_ptr<CPointCloudHashGrid<P>> m_pHashGrid;
};
