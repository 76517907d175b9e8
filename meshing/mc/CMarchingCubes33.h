#pragma once
// Triangulation of one cube of eight corner values: the vertices on the edges whose corner
// values change sign (strictly), in ascending edge order, and the triangles of the case's row
// of the triangle table. The caller clears both output arrays before every cube and merges the
// results itself (sharing edge vertices through CMCGrid).
//
// Conventions: corner and edge numbering of CMCGrid. A created vertex carries its edge number
// (0 .. 11) in its state, normal (0, 0, 0) and colour 0xC0C0C0; a created triangle has normal
// (0, 0, 0), flag 0 and indices into the cube's own output points. The triangles' right-hand
// normals point towards the inside corners.
//
// The triangle table (256 rows of at most five triangles) is built once by our own code from
// the faces of the cube: on every face the crossings are paired so that inside corners stay
// apart where two of them face each other diagonally, the pairs are chained into loops, and
// each loop is fanned from its lowest edge. Because a face is always split the same way from
// whichever cube it is seen, neighbouring cubes meet without holes.

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CMarchingCubes33 : public CQNLBase {
public:
    CMarchingCubes33() = default;
    ~CMarchingCubes33() override = default;

    // The cube edge length on all three axes.
    void SetCellSize(float size);
    // Per-axis cube edge lengths and the grid origin for PolygoniseGridCell.
    void SetGrid(float sizeX, float sizeY, float sizeZ, const float* origin);
    // Grid cube (i, j, k) at origin + (i, j, k) x sizes; a corner is inside when its value is
    // below 0. All eight values on one side: returns at once, outputs untouched.
    void PolygoniseGridCell(int i, int j, int k, const float* values, std::vector<CQNLPt>& points,
                            std::vector<CQNLMeshTri>& triangles);
    // The cube with corner 0 at the position and the sizes of SetCellSize; a corner is inside
    // when its value is above 0.
    void PolygoniseCube(const float* corner0, const float* values, std::vector<CQNLPt>& points,
                        std::vector<CQNLMeshTri>& triangles);
    // Corner 0 of grid cube (i, j, k): origin + (i, j, k) x sizes.
    void GridCorner(int i, int j, int k, float* corner0) const;
    // The vertex on edge 'edge' of the cube with corner 0 at corner0 (cube edge lengths of
    // SetGrid), whose two corner values have opposite signs: interpolated from the edge's lower
    // corner, the edge number in its state. Exactly the vertex the polygonising calls make.
    void EdgeVertex(const float* corner0, const float* values, int edge, CQNLPt& p) const;
    // Logs the current cube's eight values.
    void PrintCube();

    // The table row of a case: up to five triangles as edge triples, ended by -1.
    static const int8_t* TriangleRow(int caseIndex);
    // The edges of a case whose two corners lie on different sides: bit e for edge e.
    static uint16_t CrossedEdges(int caseIndex);

private:
    void Polygonise(const float* corner0, const float* values, bool insideBelow, std::vector<CQNLPt>& points,
                    std::vector<CQNLMeshTri>& triangles);

    float m_Values[8] = {};
    uint8_t m_nCase = 0;
    float m_Size[3] = {1, 1, 1};
    float m_Origin[3] = {0, 0, 0};
    int32_t m_nVertices = 0;
    int32_t m_EdgeSlots[12] = {};
};
