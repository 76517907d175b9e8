#pragma once
// Hole filling one hole at a time. The object keeps a list of the host mesh's holes (its
// boundary loops, smallest enclosed area first), a current boundary and a current patch. A
// hole is closed by a best-weight triangulation of its boundary polygon that weighs a
// candidate triangle first by the largest dihedral angle it makes with its neighbours and
// then by area; the patch is then refined to the host's edge length and its new inner
// vertices are smoothed (flat surroundings) or faired (bi-Laplacian system).
//
// Boundary polylines: one point per host border vertex in loop order, the point's state is
// the id 3 * triangle + k of the host border edge leaving that vertex. Patch meshes: the
// boundary points first (state = host edge id, fixed), then the refinement's new points
// (state -1, moved by smoothing and fairing). A patch's scan id is its hole index, -2 for the
// last hole of the list; appended host triangles carry that value as flag.
//
// Use on one thread: find, fill (single holes or all up to an area), merge when the fills did
// not merge, then destroy the object or clear the holes before the host is deleted.

#include <vector>

#include "core/CQNLBase.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLFillHole2 : public CQNLBase {
public:
    // One hole of the list: its enclosed area (mm², -1 until measured), its boundary polyline
    // and its patch (null until filled). Both pointers are owned by the list and freed by
    // ClearHoles, not by the element.
    class HoleElement {
    public:
        virtual ~HoleElement() = default;
        float m_fSize = -1.0f;
        CObjPtCloud* m_pBoundary = nullptr;
        CObjTriMesh* m_pPatch = nullptr;
        // The patch has been appended to the host; a later merge does not append it again.
        bool m_bMerged = false;
    };

    CQNLFillHole2();
    // Clears the hole list (boundaries and patches); the current patch is not deleted.
    ~CQNLFillHole2() override;

    // ---- Finding and filling (CQNLFillHole2.cpp) ---------------------------------------------

    // Takes mesh as host, builds its edge list when missing and lists its boundary loops as
    // holes, smallest enclosed area first; free triangles and free triangle pairs are not
    // listed. The boundaries and patches of an earlier search are deleted first.
    // Returns the number of holes (0 for a null or closed mesh).
    int FindHoles(CObjTriMesh* mesh);
    // Builds the patch of hole index; maxBoundaryPoints > 0 refuses boundaries of that many
    // points or more (0 or less: any size). merge 1 appends the patch to the host at once and
    // updates the host's box, edge list and normals. 0, or -1 (no patch, host unchanged).
    int FillHole(int index, int maxBoundaryPoints, int merge);
    // dst becomes a copy of src (in place when they are the same mesh) with every hole of
    // area strictly below maxArea and fewer than 500 boundary points filled; single vertex
    // connections are cleared and, when that changed the mesh, the holes are filled again.
    // Returns 0 (also when nothing was filled); -1 only for a null mesh; -2 when ESC stopped
    // it: a src other than dst is unchanged; dst holds the copy of src when ESC came in the
    // first round, and the first round's result when it came in the second.
    int FillAllHoles(CObjTriMesh* src, CObjTriMesh* dst, float maxArea);
    // Fills, in list order, every element without a patch whose area is strictly below
    // maxArea and whose boundary has fewer than 500 points. considered / filled count the
    // candidates and the successes; filledIndices is resized to one slot per hole and holds
    // the filled indices first. merge 1 appends the patches to the host and frees them (the
    // host's edge list is dropped, its normals are not recomputed). Returns 0, or -2 when ESC
    // (the progress service's answer) stopped it: the patches of this call are dropped, the
    // counts are 0 and the host is unchanged.
    int FillHolesUpToSize(float maxArea, int& considered, int& filled,
                           std::vector<int>& filledIndices, int merge);
    // Appends every element's patch that is not yet part of the host (a patch merged before,
    // here or by FillHole with merge 1, is not appended twice), then rebuilds the host's edge
    // list, normals and bounding box.
    void MergeAllPatches();
    // Boundary / patch of hole index; null for an index outside the list.
    CObjPtCloud* GetHoleBoundary(int index);
    CObjTriMesh* GetHolePatch(int index);
    // Deletes every element's boundary and patch and empties the list.
    void ClearHoles();

    // ---- Settings, set by callers right after construction -----------------------------------

    // Every refined patch gets the local smoothing step instead of the global fairing.
    bool m_bSmoothingOnly = false;
    // Dihedral angles below 179 degrees weigh 0 in the triangulation.
    bool m_bIgnoreSmallDihedrals = false;
    // Every (n / divisor + 1)-th vertex is tried as split vertex of a sub-polygon.
    int m_nSplitDivisor = 400;
    // Patches are refined to factor x the host's average edge length; 0 or less keeps the
    // bare triangulation (no refinement, smoothing or fairing).
    float m_fRefineFactor = 1.5f;

    // ---- Working on a patch made elsewhere (CQNLFillHole2_Patch.cpp) --------------------------

    // Host, boundary and patch of the following calls (not owned).
    void SetContext(CObjTriMesh* host, CObjPtCloud* boundary, CObjTriMesh* patch);
    // Refines the current patch to the host's edge length, smooths (flat rim or smoothing
    // only) or fairs its new points and updates its box, edges and normals; with a refinement
    // factor of 0 or less only the update. 0, or -1 on a refinement failure.
    int FairPatch();
    // Appends patch to the host: boundary points map to their host vertices, new points are
    // appended once, triangles carry the patch's scan id as flag. Null is skipped.
    void AppendPatch(CObjTriMesh* patch);
    // Deletes patch triangles whose corners fall on fewer than three distinct host vertices.
    int RemoveDegeneratedTriangles(CObjTriMesh* patch);
    // True when the loop is the outline of one or two free triangles of mesh (no hole).
    bool IsIsland(CObjTriMesh* mesh, CObjPtCloud* loop);

protected:
    // ---- Patch construction (CQNLFillHole2_Patch.cpp) ----------------------------------------

    // Triangulates the current boundary into the current patch, refines, smooths or fairs it
    // and updates its box, edges and normals. 0, or -1 on a refinement failure.
    int BuildCurrentPatch();
    // New patch for boundary element index (display mode, scan id), stored in the element.
    // 0, or -1 with no patch left behind.
    int BuildElementPatch(int index);
    // ---- Best-weight triangulation (CQNLFillHole2_Triangulate.cpp) ---------------------------

    // Dynamic programming over the sub-polygons of the current boundary (at least 3 points);
    // writes the boundary points and the best triangles into the current patch. 0 or -1.
    int TriangulateBestWeight();
    // Largest dihedral angle of candidate (s, v, e), s < v < e, against its neighbours and its
    // area with the penalties for near-degenerate shape and folded neighbours.
    void TriangleWeight(int s, int v, int e, float& dihedral, float& area);
    // Appends the triangles of span (s, e) from the split table to the current patch.
    void BuildTriangles(int s, int e);
    // Unit normal of the host triangle whose border edge leaves boundary point i (zero when
    // the point carries no valid edge id).
    void RimNormal(int i, float* n) const;
    // Unit normal of the triangle that the best triangulation of span (a, b) puts on edge a-b.
    void SpanNormal(int a, int b, float* n) const;

    // ---- Smoothing and fairing (CQNLFillHole2_Fairing.cpp) -----------------------------------

    // True when more than 90 per cent of the usable host triangles along the patch's rim lie
    // within 10 degrees of their mean normal.
    bool IsFlatBorder();
    // One Jacobi step moving every inner point to the distance-weighted ring average. 0.
    int SmoothInnerVertices();
    // Solves for inner positions that make the discrete bi-Laplacian vanish; a solver failure
    // keeps the refined positions. 0.
    int FairInnerVertices();

public:
    // out := sum(d_k p_k) / sum(d_k) with d_k = |point - p_k|; point itself when the sum is 0.
    static void NeighbourAverage(const CQNLPt& point, const std::vector<CQNLPt*>& ring,
                                 float* out);

protected:
    std::vector<HoleElement> m_Holes;
    CObjTriMesh* m_pHost = nullptr;
    CObjPtCloud* m_pCurrentBoundary = nullptr;
    CObjTriMesh* m_pCurrentPatch = nullptr;
    // Triangulation tables, n x n row-major for a boundary of n points.
    std::vector<float> m_Dihedral;
    std::vector<float> m_Area;
    std::vector<int> m_Split;
    int m_nTableSize = 0;
    std::vector<float> m_RimNormals;    // 3 per boundary point
    CQNLMeshFunc m_MeshFunc;
    CQNLPtCloudFunc m_PtCloudFunc;
};
