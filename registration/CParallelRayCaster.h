#pragma once
// First hits of many parallel rays on a triangle mesh. The rays all travel along one direction
// from origins in a plane across it (a scanner field); the triangles whose shadow on that plane
// meets the field are binned into square cells of the plane, so a ray tests only the triangles
// over its own cell instead of walking a 3-D grid. The answer for one ray is that of testing
// every triangle (CQNLMathCore::IntersectRayTriangle): the nearest crossing at or ahead of the
// origin, the lower triangle index among crossings at the same distance.
//
// Each ray is traced as the search grid of the mesh traces it: from 0.001 x the grid's cube size
// behind its origin, entering the grid's box, so that the crossings (points, position codes)
// are computed from the same start and come out the same.
//
// Field coordinates: a point o + s u + t v of the plane through o spanned by the unit,
// perpendicular axes u and v; the ray direction d is perpendicular to both. Read-only after
// construction: any number of threads may cast at once.

#include <vector>

#include "core/math/CQNLMathCore.h"

class CObjTriMesh;

class CParallelRayCaster {
public:
    // Bins the triangles of mesh (kept, not copied: it must outlive the caster unchanged)
    // whose shadow meets [sMin, sMax] x [tMin, tMax]; cells of the given size (a size too
    // small for the field is raised so that the field has at most about 16 M cells). The mesh
    // must have its search grid (its box and cube size give each ray's start).
    CParallelRayCaster(const CObjTriMesh& mesh, const float* o, const float* u, const float* v, const float* d,
                       float sMin, float sMax, float tMin, float tMax, float cellSize);

    // The first hit of the ray from origin q (field coordinates s, t) along d: true with the
    // triangle, hit point and position code (0 inside, 1-3 edges, 4-6 corners).
    bool FirstHit(const float* q, float s, float t, int& tri, float* X, int& code) const;

private:
    bool CellOf(float s, float t, int& ci, int& cj) const;

    const CObjTriMesh& m_Mesh;
    float m_d[3];
    float m_fBack;     // how far behind its origin a ray starts (along d, in units of d)
    float m_GridBox[6];
    float m_fSMin, m_fTMin, m_fCell;
    int m_nCols = 0, m_nRows = 0;
    std::vector<int> m_First;     // per cell the offset of its triangles, one extra at the end
    std::vector<int> m_Triangles; // triangle indices, increasing within a cell
    CQNLMathCore m_Math;
};
