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

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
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
    // Fills and merges the holes first .. end - 1 one after the other; the host ends as
    // FillHole(i, maxBoundaryPoints, 1) for each would leave it, but its box and normals (and,
    // when no patch reads it, its edge list) are updated once, after the last merge. Returns
    // the number of holes merged.
    int FillHoles(int first, int end, int maxBoundaryPoints);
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
    // host's edge list is extended over them when it was current, else dropped; its crease
    // data is marked not valid, its normals are not recomputed). Returns 0, or -2 when ESC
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
    // Enclosed area (or border length) of hole index as listed; -1 for an index outside the list.
    float GetHoleSize(int index) const;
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
    void SetPatchContext(CObjTriMesh* host, CObjPtCloud* boundary, CObjTriMesh* patch);
    // Refines the current patch to the host's edge length, smooths (flat rim or smoothing
    // only) or fairs its new points and updates its box, edges and normals; with a refinement
    // factor of 0 or less only the update. 0, or -1 on a refinement failure.
    int RefineAndFairPatch();
    // Appends patch to the host: boundary points map to their host vertices, new points are
    // appended once, triangles carry the patch's scan id as flag. Null is skipped.
    void AppendPatch(CObjTriMesh* patch);
    // Deletes patch triangles whose corners fall on fewer than three distinct host vertices.
    int RemoveDegeneratedTriangles(CObjTriMesh* patch);
    // True when the loop is the outline of one or two free triangles of mesh (no hole).
    bool IsIsland(CObjTriMesh* mesh, CObjPtCloud* loop);

    // ---- Manual hole filling, step by step (CQNLFillHole2_Manual.cpp) -----------------------
    // The manual tool works on one hole: its boundary polyline (the context) and the host. Bridges
    // between two boundary points split the hole into sub-holes; the patch is triangulated,
    // refined and faired in separate steps and finally merged into a copy of the host. The
    // current patch belongs to the caller in this workflow (DeleteCurrentPatch ends it).

    // Context polyline and host of the following steps (not owned).
    void SetContext(CObjPtCloud* boundary, CObjTriMesh* host);
    CObjTriMesh* GetCurrentPatch() { return m_pCurrentPatch; }
    void DeleteCurrentPatch();
    // Current patch := the best-weight triangulation of the boundary (no refinement, no
    // fairing), with the host's display mode. 0, or -1 (no patch) when either is missing or
    // the triangulation fails; the previous current patch is then left alone.
    int TriangulateHole(CObjPtCloud* boundary, CObjTriMesh* host);
    // 0 when a bridge from context point a to context point b is acceptable next to the bridges
    // added so far (b on the same sub-hole as a, not running beside an existing bridge), -1 when
    // not.
    int BoundarySpan(const CQNLPt* a, const CQNLPt* b);
    // Adds a bridge between context points a and b: its two endpoint indices and the corners of
    // its two triangles, each running along a boundary edge against the host's orientation.
    void AddBridge(const CQNLPt* a, const CQNLPt* b);
    // The corners of the bridge triangles added so far, six per bridge.
    const std::vector<const CQNLPt*>& GetBridgeTriangles() const { return m_BridgeCorners; }
    // Triangulates each of the B + 1 sub-holes the B bridges leave, merges the sub-patches and
    // adds the bridge triangles into a new current patch. 0, or -1 (current patch unchanged)
    // without context or host, with a context point without a host edge, or when a sub-hole
    // cannot be triangulated.
    int TriangulateHoleStage2();
    // Appends the bridge triangles (six corners per bridge) to the patch: each corner becomes the
    // last patch point on the same host vertex; a triangle with a corner not in the patch is
    // skipped.
    void AddBridgeTriangles(CObjTriMesh* patch, std::vector<const CQNLPt*> corners);
    // Refines the current patch in place to factor x the host's average edge length, the host
    // as reference. 0, or -1 without patch or host, or for a length of 0 or less.
    int RefinePatch(float factor);
    // Fairs the new points of the current patch (a solver failure is logged and keeps them).
    // 0, or -1 without patch or host.
    int FairPatch();
    // target (an unchanged copy of the host) gets the current patch appended, with its edge
    // list, normals and box rebuilt. The host is unchanged; the patch's states then hold host
    // point indices, so it is not refined, faired or saved again.
    void MergePatchIntoCopy(CObjTriMesh* target);

    // ---- Hole patch files "*.pat" (CQNLFillHole2_PatchFile.cpp) ------------------------------
    // Little-endian: stage (int32, 2 triangulated, 3 refined, 4 faired), then the mesh record
    // of the patch (point and triangle counts, 32-byte points, 28-byte triangles, average and
    // maximum edge length): 20 + 32 P + 28 T bytes. A file belongs to the host it was made for:
    // its point states name that host's border edges.

    // Asks for a file ("Patch für Holefill speichern") and writes the current patch with the
    // stage. 0, -1 when cancelled, or -2 without patch or when the file cannot be written.
    int SavePatch(int stage);
    // Asks for a file ("Patch für Holefill laden") and reads it as the new current patch (the
    // previous one is not deleted) with its stage. 0, -1 when cancelled, or -2 when the chosen
    // file is refused (ReadPatchFile).
    int LoadPatch(int& stage);
    // The file operations behind them, without the dialog.
    int WritePatchFile(const std::string& path, int stage);
    // Refuses (-1, nothing changed, nothing sized from the file's counts before they are checked
    // against its length) a file whose length is not 20 + 32 P + 28 T, a stage outside 2 .. 4,
    // a triangle corner outside the points, a point state other than -1 or a border edge id of
    // the host, and any file without a host set.
    int ReadPatchFile(const std::string& path, int& stage);

protected:
    // Host vertex of a boundary point's edge id (vertex id mod 3 of host triangle id / 3), -1
    // for an id outside the host.
    int HostVertex(int edgeId) const;
    // Appends the patch of hole index to the host and empties the hole's boundary; updateEdges
    // also brings the host's edge list up to date (not its box or normals).
    void MergeElement(int index, bool updateEdges);
    // Whether the host's edge list matches the host now (asked before appending patches).
    bool HostEdgesCurrent() const;
    // Brings the host's edge list up to patches appended since: extended over them when it was
    // current before the appends, else built.
    void UpdateHostEdges(bool wereCurrent);
    // Smooths or fairs the new points of the refined current patch (flat rim or smoothing
    // only: smoothing). 0, or -1.
    int SmoothOrFairPatch();

    // ---- Patch construction (CQNLFillHole2_Patch.cpp) ----------------------------------------

    // Triangulates the current boundary into the current patch, refines, smooths or fairs it
    // and updates its box, edges and normals. 0, or -1 on a refinement failure.
    int BuildCurrentPatch();
    // Current patch := a new patch of the current boundary with the host's display mode:
    // triangulated, and refined and faired when asked. Null (no current patch) on failure.
    CObjTriMesh* NewCurrentPatch(bool refineAndFair);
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
    // The manual tool's hole boundary, its bridge endpoint indices (two per bridge, in the order
    // added; sorted by TriangulateHoleStage2) and bridge triangle corners (six per bridge).
    CObjPtCloud* m_pContext = nullptr;
    std::vector<int> m_BridgeEnds;
    std::vector<const CQNLPt*> m_BridgeCorners;
    // Triangulation tables, n x n row-major for a boundary of n points.
    std::vector<float> m_Dihedral;
    std::vector<float> m_Area;
    std::vector<int> m_Split;
    int m_nTableSize = 0;
    std::vector<float> m_RimNormals;    // 3 per boundary point
    CQNLMeshFunc m_MeshFunc;
    CQNLPtCloudFunc m_PtCloudFunc;
};
