#pragma once
// A cloud of oriented points (CTesk_PointNormal) of the meshing library, the output of the
// plane-fit stage. Its implicit function, the signed distance to the tangent plane of the
// nearest oriented point within a radius, is the surface the marching cubes polygonize.

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "meshing/tesk/CTesk_Point.h"

class CTesk_PointNormalCloudGrid;

class CTesk_PointNormalCloud {
public:
    // An empty cloud that deletes its points at the end when ownsPoints is set.
    explicit CTesk_PointNormalCloud(bool ownsPoints);
    virtual ~CTesk_PointNormalCloud();
    CTesk_PointNormalCloud(const CTesk_PointNormalCloud&) = delete;
    CTesk_PointNormalCloud& operator=(const CTesk_PointNormalCloud&) = delete;

    void AddPoint(CTesk_PointNormal* point) { m_Points.push_back(point); }
    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }
    // Throws std::out_of_range outside the points.
    CTesk_PointNormal* GetPoint(int i) const
    {
        if (i < 0 || static_cast<std::size_t>(i) >= m_Points.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return m_Points[static_cast<std::size_t>(i)];
    }
    const std::vector<CTesk_PointNormal*>& GetPoints() const { return m_Points; }

    // The box, order x min, x max, y min, y max, z min, z max.
    const float* GetBox() const { return m_Box; }
    void GetBoxMin(float& x, float& y, float& z) const;
    // Stores the box; an axis whose extent is below 1e-6 is widened by 1e-4 on both sides.
    void SetBox(const float* box);
    void SetCentre(float x, float y, float z);
    const float* GetCentre() const { return m_Centre; }

    // The signed distance (x - p) . n of (x, y, z) to the tangent plane of the nearest oriented
    // point p within radius (negative behind the surface) into value, and true; false, value
    // untouched, when no point lies within radius. Builds the cloud's grid on the first call.
    bool CalcImplicitValue(float x, float y, float z, float radius, float& value);

private:
    CTesk_PointNormalCloudGrid* m_pGrid = nullptr;
    std::vector<CTesk_PointNormal*> m_Points;
    bool m_bOwnsPoints;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    float m_Centre[3] = {0, 0, 0};
};
