#pragma once
// Refinement of hole patches without moving their surface: every triangle with at least two
// edges longer than a given length is split at its centroid, pass after pass, and after each
// pass edge swaps (circumcircle test in the plane of the two triangles) restore well-shaped
// triangles. Border edges are never split or swapped; existing points keep index and state;
// new points get state -1.
//
// With a reference mesh, a point state of 0 or more names a half-edge of that mesh (the patch
// rim's host border edges), and an edge between two such points is never created by a swap,
// so the patch never joins two rim vertices across its inside.
//
// Half-edge id 3t + k runs from corner k to corner (k + 1) mod 3 of triangle t; the twin table
// gives for each the half-edge of the neighbouring triangle on the same edge, -1 when open.

#include <vector>

#include "core/CQNLBase.h"

class CObjTriMesh;

class CQNLPatchRefiner : public CQNLBase {
public:
    CQNLPatchRefiner();
    ~CQNLPatchRefiner() override;

    // dst (may be src) becomes src refined so that no triangle keeps two edges longer than
    // maxEdge; at most 10 split passes. reference may be null. Returns 0, or -1 (dst then the
    // unrefined copy) when 0.789 x maxEdge is not above 0.
    int Subdivide(CObjTriMesh* src, CObjTriMesh* dst, float maxEdge, CObjTriMesh* reference);

private:
    // Twin of every half-edge of the mesh from its edge topology (built when missing).
    void BuildTwins(CObjTriMesh* mesh);
    // Splits triangle t at its centroid into three and tries to swap its three old edges.
    void SplitAtCentroid(int t);
    // Swaps the diagonal of half-edge h with its twin's triangle when the circumcircle test
    // asks for it and the swap creates no duplicate or rim-to-rim edge. True when swapped.
    bool TrySwapEdge(int h);
    // Tries the three edges of triangle t; returns the number of swaps.
    int SwapTriangleEdges(int t);
    // Passes of SwapTriangleEdges over all triangles until one changes nothing, repeats the
    // previous pass's count or 10 passes ran; returns the number of passes.
    int RelaxationLoop();
    // True when vertices c and d are joined by an edge; start is a half-edge leaving c.
    bool AreJoined(int start, int d);

    int Vertex(int h) const;                    // start vertex of half-edge h
    static int Next(int h) { return h - h % 3 + (h % 3 + 1) % 3; }
    static int Prev(int h) { return h - h % 3 + (h % 3 + 2) % 3; }
    void SetTwin(int h, int twin);

    std::vector<int> m_Twins;
    CObjTriMesh* m_pMesh = nullptr;
    CObjTriMesh* m_pReference = nullptr;
};
