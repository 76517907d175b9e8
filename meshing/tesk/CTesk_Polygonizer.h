#pragma once
// Cuts one lattice cube with the marching-cube case table and emits its triangles into a triangle
// soup: each triangle gets three points of its own (creator links set), at the positions where
// the implicit function changes sign along the cube's edges (linear interpolation). Keeps the
// box of the emitted points and their triangles' minimal side length.

#include "meshing/tesk/CTesk_TriangleList.h"

class CTesk_GridCube;
class CTesk_PointNormalCloud;
class CTesk_TriangCloud;

class CTesk_Polygonizer {
public:
    // Builds the case table.
    CTesk_Polygonizer();
    virtual ~CTesk_Polygonizer();
    CTesk_Polygonizer(const CTesk_Polygonizer&) = delete;
    CTesk_Polygonizer& operator=(const CTesk_Polygonizer&) = delete;

    // The lattice origin is the cloud's box minimum; the output box starts inverted and the
    // minimal side length at the box's x extent.
    void Init(const CTesk_PointNormalCloud& cloud, float cellSize);
    // Emits the triangles of the cube with the given corner values (corner numbering of
    // CTesk_BaseTriangle, negative = inside). Nothing when a value exceeds 999997.
    void PolygonizeCube(CTesk_TriangCloud& cloud, const CTesk_GridCube& cube, const float* values);

    // The configuration (bit k set when values[k] < 0) and the twelve edge fractions
    // t = |ca| / |ca - cb| measured from each edge's first corner (0 when ca = cb).
    static int ClassifyCube(const float* values, float* fractions);

    const float* GetOutputBox() const { return m_OutBox; }
    float GetMinSide() const { return m_fMinSide; }

private:
    // Replaces the middle coordinate of an edge-midpoint vertex by that edge's fraction.
    static void MapEdgeVertex(const float* vertex, const float* fractions, float* out);
    void EmitTriangle(CTesk_TriangCloud& cloud, const float* origin, const CTesk_BaseTriangle& base);

    CTesk_TriangleList m_Table;
    float m_fCellSize = 1.0f;
    float m_SourceBox[6] = {0, 0, 0, 0, 0, 0};
    float m_OutBox[6] = {0, 0, 0, 0, 0, 0};
    float m_fMinSide = 0.0f;
};
