#pragma once
// Mesh refinement, two ways:
// - RefineParallel (CQNLRefineMesh.cpp): every edge longer than a maximum length is divided into
//   equal pieces and each triangle is re-triangulated with its new edge points (scan and
//   geometry import).
// - Subdivide (CQNLRefineMesh_Subdivide.cpp): centroid splits with edge swaps that never split
//   or swap a border edge (hole patches, connection strips) nor, on a mesh refined without a
//   reference mesh, cut a sharp edge off or make one (a fold).
// - RelaxEdges (CQNLRefineMesh_Subdivide.cpp): only the edge swaps of Subdivide.
// Commands 33586 / 33248 "Refine Mesh" and 33343 "Relax Edges" (commands/meshops) run them on
// the selected meshes.

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CQNLObject;

class CQNLRefineMesh : public CQNLBase {
public:
    CQNLRefineMesh() = default;
    ~CQNLRefineMesh() override = default;

    // Appends to destination (empty, not the source) the source's points unchanged, then n - 1
    // new points on every edge of length len, n = max(1, ceil(len / maxEdgeLength)), and the
    // triangulation of every triangle's polygon (corners and edge points), each result
    // triangle carrying its source triangle's normal. keepBorders 1 leaves open edges
    // undivided. A stretched triangle (one or more edges shorter than maxEdgeLength) is
    // triangulated as if reshaped (see the source); its points never move. 0, or -1 for a bad
    // argument (null or shared meshes, a destination that is not empty, a length not above 0,
    // a vertex index outside the points), with the destination untouched, or when a polygon
    // cannot be triangulated (the destination then holds a partial result for the caller to
    // discard). The result does not depend on the number of threads. With maxTriangles of 0 or
    // more, a pass whose result would hold more triangles than that returns kTooLarge, the
    // destination untouched: the new points and triangles are counted from each edge's pieces
    // before any array is sized by them.
    static constexpr int kTooLarge = -2;
    int RefineParallel(CObjTriMesh* source, CObjTriMesh* destination, float maxEdgeLength,
                       unsigned char keepBorders, int64_t maxTriangles = -1);

    // dst (may be src) becomes src refined so that no triangle keeps two edges longer than
    // maxEdge: for up to 10 passes every triangle with two such edges is split at its centroid
    // (next to a border edge only when the opposite corner stands off that edge by half its
    // length), each pass followed by up to 10 sweeps of swaps with the object's criterion
    // (circumcircle unless RelaxEdges set another one on this object). Existing points keep
    // index and state, new points get state -1. With a reference mesh, a point state of 0 or
    // more names a half-edge of that mesh (a patch rim's host border edges) and no swap joins
    // two such points, so a patch never bridges its own rim. Without a reference mesh no swap
    // cuts a sharp edge (a box stays a box) or makes one (folds a bent surface). Returns 0, or -1 (dst then the unrefined copy)
    // when 0.789 x maxEdge is not above 0.
    int Subdivide(CObjTriMesh* src, CObjTriMesh* dst, float maxEdge, CObjTriMesh* reference);

    // dst (may be src) becomes src with its edges swapped until no triangle pair asks for a
    // swap (or the sweeps stop, see RelaxationLoop). criterion 0: circumcircle test; 1: the swap
    // must raise the smaller minimum angle of the pair; any other value swaps nothing. The
    // criterion stays for later Subdivide calls on this object. Returns 0.
    int RelaxEdges(CObjTriMesh* src, CObjTriMesh* dst, int criterion);

    // Every point state becomes 0, then -1 on both vertices of every open edge.
    void MarkBorderVertices(CObjTriMesh* mesh);

    // Framework commands on the selected meshes (m_pDoc set): 33586 "Refine Mesh" by a length
    // in mm (RefineParallel, borders kept), 33248 "Refine Mesh" by a factor of the first mesh's
    // average edge length (Subdivide); a value of 0 or less relaxes instead. 33343 "Relax
    // Edges" with the minimum-angle test.
    void RefineCommand(const std::vector<CQNLObject*>& selection);
    void RefineByFactorCommand(const std::vector<CQNLObject*>& selection);
    void RelaxEdgesCommand(const std::vector<CQNLObject*>& selection);

private:
    // Twin of every half-edge of the mesh from its edge topology (built when missing).
    void BuildTwins(CObjTriMesh* mesh);
    // Splits triangle t at its centroid into three and tries to swap its three old edges.
    void SplitAtCentroid(int t);
    // Swaps the diagonal of half-edge h with its twin's triangle when the swap criterion asks
    // for it and the swap creates no duplicate or rim-to-rim edge; without a reference mesh it
    // may neither cut a sharp edge nor make one (normals more than 60 degrees apart). True when
    // swapped.
    bool TrySwapEdge(int h);
    // Tries the three edges of triangle t; returns the number of swaps.
    int SwapTriangleEdges(int t);
    // Passes of SwapTriangleEdges over all triangles until one changes nothing, repeats the
    // previous pass's count or 10 passes ran; returns the number of passes. A pass passes over
    // a triangle whose last try swapped nothing while no swap has touched any of its corners
    // since: what a try reads (the triangle, its neighbours, the triangles across the quad's
    // sides, the fan round its corner) changes only through a swap of a quad that shares a
    // corner with it, so the try would swap nothing again, and the result is that of full passes.
    int RelaxationLoop();
    // True when vertices c and d are joined by an edge; start is a half-edge leaving c.
    bool AreJoined(int start, int d);

    int Vertex(int h) const;                    // start vertex of half-edge h
    static int Next(int h) { return h - h % 3 + (h % 3 + 1) % 3; }
    static int Prev(int h) { return h - h % 3 + (h % 3 + 2) % 3; }
    void SetTwin(int h, int twin);
    // Whether the quadrilateral a, b (the diagonal) with opposite corners c, d asks for the swap.
    bool CircumcircleAsksSwap(int t, int t2, int a, int b, int c, int d) const;
    bool MinimumAngleAsksSwap(int a, int b, int c, int d) const;
    // The unit normal of the triangle (p, q, r) from the positions; false when degenerate.
    bool UnitNormal(int p, int q, int r, double* n) const;
    // Whether swapping the diagonal of half-edge h cuts a sharp edge (the two triangles meet
    // at one) or makes one: between the two new triangles or between a new triangle and a
    // neighbour across the quad's sides that met the old triangle at a blunt edge.
    bool SwapBendsSharply(int h) const;

    std::vector<int> m_Twins;
    // While RelaxationLoop runs: the swap counter, per point the count of the last swap that
    // touched it, and per triangle the count when its last try swapped nothing (-1: not tried).
    bool m_bTrackSwaps = false;
    int m_nSwapClock = 0;
    std::vector<int> m_PointSwapped;
    std::vector<int> m_TriedClean;
    CObjTriMesh* m_pMesh = nullptr;
    CObjTriMesh* m_pReference = nullptr;
    int m_nCriterion = 0;
};
