#pragma once
// The result of a triangulation: triangles over points, each point listing the triangles that
// use it, with the mesh's box and its minimal side length (its "resolution").
//
// Forms: the polygonizer fills it as a soup (every triangle with three points of its own, each
// point naming its creator); WeldPoints turns the soup into shared vertices with triangle lists;
// Compact drops triangles in state 1 and the points they leave alone. After Compact every
// triangle's vertices are points of the cloud, every point lists exactly its triangles, no point
// is without a triangle and no triangle is in state 1.

#include <cstddef>
#include <vector>

#include "core/math/CTesk_MathCore.h"
#include "meshing/tesk/CTesk_Point.h"
#include "meshing/tesk/CTesk_Triangle.h"

class CTesk_TriangCloud {
public:
    // An empty cloud; with ownsElements the destructor deletes every triangle and point.
    explicit CTesk_TriangCloud(bool ownsElements);
    virtual ~CTesk_TriangCloud();
    CTesk_TriangCloud(const CTesk_TriangCloud&) = delete;
    CTesk_TriangCloud& operator=(const CTesk_TriangCloud&) = delete;

    void AddTriangle(CTesk_Triangle* triangle) { m_Triangles.push_back(triangle); }
    void AddPoint(CTesk_Point* point) { m_Points.push_back(point); }
    // Accessors without index checks.
    int GetNumTriangles() const { return static_cast<int>(m_Triangles.size()); }
    CTesk_Triangle* GetTriangle(int i) const { return m_Triangles[static_cast<std::size_t>(i)]; }
    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }
    CTesk_Point* GetPoint(int i) const { return m_Points[static_cast<std::size_t>(i)]; }
    const std::vector<CTesk_Triangle*>& GetTriangles() const { return m_Triangles; }
    const std::vector<CTesk_Point*>& GetPoints() const { return m_Points; }

    // The box, order x min, x max, y min, y max, z min, z max.
    void GetBox(float* box) const;
    // Stores the box; an axis whose extent is below 1e-6 is widened by 1e-4 on both sides.
    void SetBox(const float* box);
    // The minimal side length of the mesh.
    float GetResolution() const { return m_fResolution; }
    void SetResolution(float resolution) { m_fResolution = resolution; }

    // Merges the soup's coincident points: visiting the points in order, each point still
    // present gathers every point strictly within 0.9 x the resolution (itself included; not
    // transitive) into one point at their mean, with state 2 and the triangles that used them
    // (the seed's record is kept for it, the others are deleted). An empty cloud is left
    // unchanged.
    void WeldPoints();
    // Rebuilds the cloud without the triangles in state 1 and without points left without a
    // triangle; kept triangles keep their normal and state and get their new position as index,
    // points get state 0. Order is kept; the kept records stay the same objects.
    void Compact();

private:
    std::vector<CTesk_Triangle*> m_Triangles;
    std::vector<CTesk_Point*> m_Points;
    float m_fResolution = 0.0f;
    bool m_bOwnsElements;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    CTesk_MathCore m_TeskMath;
};
