#pragma once
// First hits of many rays of one field on a triangle mesh: either parallel rays, all along one
// direction from origins in a plane across it (a line scanner), or rays from one eye point
// through the pixels of an image plane (a camera). The triangles whose shadow on that plane
// (parallel, or central from the eye) meets the field are binned into square cells of the
// plane, so a ray tests only the triangles over its own cell instead of walking a 3-D grid. The answer for one ray is that of testing
// every triangle (CQNLMathCore::IntersectRayTriangle): the nearest crossing at or ahead of the
// origin, the lower triangle index among crossings at the same distance.
//
// Each ray is traced as the search grid of the mesh traces it: from 0.001 x the grid's cube size
// behind its origin, entering the grid's box, so that the crossings (points, position codes)
// are computed from the same start and come out the same.
//
// Field coordinates: parallel rays, a point o + s u + t v of the plane through o spanned by the
// unit, perpendicular axes u and v, the ray direction d perpendicular to both; camera rays, the
// pixel (s, t) of the image point corner + s stepS + t stepT (fractional pixels between).
// Read-only after construction: any number of threads may cast at once.

#include <functional>
#include <vector>

#include "core/math/CQNLMathCore.h"

class CObjTriMesh;
struct CQNLPt;

class CParallelRayCaster {
public:
    // Bins the triangles of mesh (kept, not copied: it must outlive the caster unchanged)
    // whose shadow meets [sMin, sMax] x [tMin, tMax]; cells of the given size (a size too
    // small for the field is raised so that the field has at most about 16 M cells). The mesh
    // must have its search grid (its box and cube size give each ray's start).
    CParallelRayCaster(const CObjTriMesh& mesh, const float* o, const float* u, const float* v, const float* d,
                       float sMin, float sMax, float tMin, float tMax, float cellSize);

    // Rays from eye through the image points corner + s stepS + t stepT, pixels s in
    // [0, sMax] and t in [0, tMax]; cells of cellSize pixels. A triangle reaching behind the
    // eye's plane has no shadow there and is tested by every ray.
    CParallelRayCaster(const CObjTriMesh& mesh, const float* eye, const float* corner, const float* stepS,
                       const float* stepT, float sMax, float tMax, float cellSize);

    // The first hit of the parallel ray from origin q (field coordinates s, t) along d: true
    // with the triangle, hit point and position code (0 inside, 1-3 edges, 4-6 corners).
    bool FirstHit(const float* q, float s, float t, int& tri, float* X, int& code) const;
    // The first hit of the ray from q along d (not necessarily of length 1) through the field
    // point (s, t): for camera rays, q the eye and d towards the pixel.
    bool FirstHit(const float* q, const float* d, float s, float t, int& tri, float* X, int& code) const;

private:
    // The search grid's box and the length a ray starts behind its origin.
    void TakeGrid();
    // The field coordinates (s, t) of a vertex; false when the vertex has no shadow (behind
    // the eye), which puts its triangles into every cell.
    using Projection = std::function<bool(const CQNLPt&, float&, float&)>;
    // Bins the triangles by their corners' field coordinates, their shadow boxes grown by
    // slackCells of a cell; a corner without finite coordinates drops its triangle.
    void Bin(const Projection& project, float sMin, float sMax, float tMin, float tMax, float cellSize,
             float slackCells);
    // The cell of field point (s, t): false outside the field or when no triangle is over it.
    bool OccupiedCell(float s, float t, size_t& cell) const;
    bool Trace(const float* W, const float* d, float s, float t, size_t cell, int& tri, float* X, int& code) const;

    const CObjTriMesh& m_Mesh;
    float m_d[3];
    float m_fBack;     // how far behind its origin a ray starts (along d, in units of d)
    float m_fBackLength = 0.0f; // the same as a length: m_fBack for a d of length 1
    float m_GridBox[6];
    float m_fSMin, m_fTMin, m_fCell;
    int m_nCols = 0, m_nRows = 0;
    struct CShadow {
        int tri;
        float s0, s1, t0, t1; // the box of its shadow in field coordinates, grown by the slack
    };
    std::vector<CShadow> m_Shadows; // the triangles over the field, in increasing order
    std::vector<int> m_First;       // per cell the offset of its entries, one extra at the end
    std::vector<int> m_Entries;     // indices into m_Shadows, increasing within a cell
    CQNLMathCore m_Math;
};
