#pragma once
// Feature-preserving sharpening and normal filtering of triangle meshes: triangle normals are
// changed first, then the vertices move so that their triangles follow the new normals.
//
// - Sharpening (command "Sharpen Mesh"): feature triangles (whose surroundings within a radius
//   hold clearly different normals) are found, small feature parts dropped and the points inside
//   feature regions smoothed on the surface (CQNLMeshSharpening_Features.cpp); each feature
//   triangle takes a weighted mean of the normals of nearby non-feature triangles on the side of
//   its most similar edge neighbour, and outlier normals are rectified
//   (CQNLMeshSharpening_Normals.cpp); finally the feature points move while needles, caps and
//   fold-overs are removed (CQNLMeshSharpening_Vertices.cpp).
// - Filtering (command "Filter Mesh", FilterMesh for other code): every triangle normal is
//   filtered over the triangles sharing a vertex with it, then every vertex moves.
//
// Marks while a mesh is processed: point state 2 absolute feature point, 1 rim point of a feature
// region (every point when filtering), 0 other (never moves); triangle flag: visit mark of the
// detection, heap position of the triangle queue during normal filtering.
//
// Results: 0 success, -1 failure (no triangles, a position that is not finite, a mesh the
// half-edge form refuses). The steps run on the caller's thread; the neighbourhood building and
// the iterations of the normal filtering use threads with results that do not depend on their
// number. With m_bShowProgress false nothing is shown on the status bar; the log is written.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CQNLObject;
class CQNLHalfEdgeStructure;
struct CHalfEdge;
struct CHalfEdgeVertex;

class CQNLMeshSharpening : public CQNLBase {
public:
    // Parameters of one sharpening: search radius in average edge lengths, minimum angle in
    // degrees, minimum feature part in triangles, vertex iterations (the command's defaults).
    struct SharpenParameters {
        float searchRadiusFactor = 1.5f;
        float minAngle = 30.0f;
        int minSize = 100;
        int iterations = 50;
    };

    CQNLMeshSharpening() = default;
    ~CQNLMeshSharpening() override = default;

    // ---- Commands (commands/meshops/CQNLMeshSharpening_Commands.cpp) -----------------------

    // Framework command 33454 "Sharpen Mesh" on the selected meshes (dialog 441).
    void SharpenCommand(const std::vector<CQNLObject*>& selection);
    // Framework command 33455 "Filter Mesh" on the selected meshes (dialog 442).
    void FilterCommand(const std::vector<CQNLObject*>& selection);

    // ---- Pipelines (CQNLMeshSharpening.cpp) ----------------------------------------------------

    // destination (may be source) becomes source with its normals filtered n times over vertex
    // neighbourhoods with the angle (radians) and every vertex moved m times. 0 or -1 (the
    // destination is then a copy of the source); kQnlStopped when the user pressed ESC between
    // two iterations (the destination is then to be dropped).
    int FilterMesh(CObjTriMesh* source, float angle, int normalIterations, int vertexIterations,
                   CObjTriMesh* destination);
    // work (a copy of the user's mesh) sharpened in place with the parameters; 0 or -1, or
    // kQnlStopped after ESC (work is then to be dropped).
    int SharpenMesh(CObjTriMesh* work, const SharpenParameters& parameters);

    // ---- Feature faces (CQNLMeshSharpening_Features.cpp) ---------------------------------------

    // Marks the feature triangles (m_vFeature) with their neighbourhood lists, drops feature
    // parts of fewer than minSize list entries and classifies the points. 0.
    int CalcFeatureFaces(CObjTriMesh* mesh, float radius, float angle, int minSize);
    // The triangles reached from seed over edge neighbours that face its side and come within
    // the radius of its centroid (a triangle may stand twice). Flags used as marks, reset.
    void CollectRegion(CObjTriMesh* mesh, int seed, float radius2, const std::vector<float>& centroids,
                       std::vector<int>& stack, std::vector<int>& region);
    // Smallest squared distance from c to the three vertices and the centroid (each >= 0).
    float MinSquaredDistance(const float* c, const float* a, const float* b, const float* d, const float* centroid) const;
    // Smallest cosine between a listed normal and the normalised mean normal (1 for a zero mean).
    float MinCosToMeanNormal(const CObjTriMesh* mesh, const std::vector<int>& list) const;
    // Smallest cosine between two listed normals (pairs with itself included); 1 below 2 entries.
    float MinPairwiseCos(const CObjTriMesh* mesh, const std::vector<int>& list) const;
    // The feature component of triangle i (empty when i is no feature triangle or visited).
    void CollectFeatureComponent(CObjTriMesh* mesh, int i, std::vector<int>& stack, std::vector<int>& component);
    // Smooths the absolute feature points (state 2) on the surface, 10 passes. 0.
    int SmoothAbsFeaturePoints(CObjTriMesh* mesh);

    // ---- Normals (CQNLMeshSharpening_Normals.cpp) ----------------------------------------------

    // The edge neighbour whose normal suits triangle i best and its weight (1 for a feature
    // neighbour, (1 - cos) / 2 otherwise); -1 and neighbour -1 without edge neighbour.
    float CalcBestNeighbour(CObjTriMesh* mesh, int i, int& neighbour);
    // New normal of triangle i from the non-feature entries of its neighbourhood within the
    // angle (cosine) of the reference neighbour b's normal; unchanged when none counts.
    void FilterTriangleNormal(CObjTriMesh* mesh, float cosAngle, int i, int b);
    // Feature triangles' normals from their neighbourhoods, best-matching first. 0.
    int FilterNormals(CObjTriMesh* mesh, float angle);
    // Feature triangles disagreeing with two or three edge neighbours take a neighbour's normal. 0.
    int RectifyNormals(CObjTriMesh* mesh, float angle);
    // Every normal filtered over the triangles sharing a vertex, iterations times. 0, or
    // kQnlStopped when ESC was pressed between two iterations.
    int FilterNormalsByNeighbours(CObjTriMesh* mesh, float angle, int iterations);

    // ---- Vertex update (CQNLMeshSharpening_Vertices.cpp) -------------------------------------

    // Moves the vertices of non-zero state to fit the triangle normals, iterations times, with
    // needles, caps and fold-overs removed before each pass; the mesh is rebuilt from the
    // half-edge form. No move turns a triangle over or folds it onto a neighbour (MoveKeepsFan),
    // so no fold-over is left that the last fold-over pass did not mend. A mesh that is not two-manifold loses the triangles at its bad edges first
    // (DropNonManifoldTriangles). 0, or -1 when it still has no half-edge form; kQnlStopped
    // when ESC was pressed between two iterations (the mesh is then to be dropped).
    int UpdateVertices(CObjTriMesh* mesh, int iterations);
    // Drops the triangles at edges of more than two triangles or run twice the same way (and
    // index-degenerate ones) and splits the single-vertex connections this leaves, so that the
    // half-edge form takes the mesh; triangle flags other than -1 stay with their triangles.
    // Returns the number of triangles dropped.
    int DropNonManifoldTriangles(CObjTriMesh* mesh);
    // Collapses the listed half-edges shorter than ratio times another edge of their triangle.
    int RemoveNeedles(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdge*>& list, float ratio);
    // Flips listed edges whose opposite angle is at least maxAngle, unless the flip folds the
    // surface (FoldsAroundEdge); number of flips.
    int RemoveCaps(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdge*>& list, float maxAngle);
    // Mends listed edges whose two triangles fold onto each other beyond maxAngle: by a flip
    // when that leaves fewer folds around the edge, else by moving a corner (UnfoldByCorner);
    // number of folds mended.
    int RemoveFoldOvers(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdge*>& list, float maxAngle);

    // ---- Data ------------------------------------------------------------------------------

    std::vector<int> m_vNeighbours;
    std::vector<int> m_vNbStart;
    std::vector<int> m_vNbEnd;
    std::vector<unsigned char> m_vFeature;
    bool m_bShowProgress = true;

private:
    // Status text in pane 0 and per-mille progress, both only with m_bShowProgress.
    void Status(const char* text) const;
    void Progress(int perMille);
    // Between two iterations of a loop whose count the user typed: true when ESC was pressed
    // (the bar is then emptied). Only with m_bShowProgress.
    bool StopRequested();
    // The finishing of a changed mesh: caches dropped, box, edges (rebuilt, or built when
    // missing) and normals.
    void FinishMesh(CObjTriMesh* mesh, bool rebuildEdges) const;
    // The neighbourhood lists, built by threads over blocks of triangles: fill(from, to, list,
    // first) lists triangles from .. to - 1 into a list of its own, setting their start and end
    // in it (first: the calling thread's block); the lists are joined in triangle order, so
    // nothing depends on the number of threads. m_vNbStart and m_vNbEnd must be sized.
    void BuildNeighbourLists(int triangles,
                             const std::function<void(int from, int to, std::vector<int>& list, bool first)>& fill);
    // The first triangle of block b of blocks over count triangles.
    static int BlockStart(int count, int block, int blocks);
    // True when the mesh has triangles and every position is finite.
    static bool UsableMesh(const CObjTriMesh* mesh);

    // The pairs of neighbouring triangles folded onto each other (normals more than 150 degrees
    // apart) among the two triangles at the inner half-edge h and their outer neighbours, as
    // they stand or, with swapped, as a swap of the edge would leave them.
    int FoldsAroundEdge(CQNLHalfEdgeStructure& structure, CHalfEdge* h, bool swapped) const;
    // The folded pairs (normals more than 150 degrees apart) among the triangles of a vertex's
    // fan, given by its outgoing half-edges, and their outer neighbours, with the vertex at the
    // position (each pair inside the fan counted from both sides); -1 when a triangle would be
    // degenerate. normals: scratch.
    int FanFolds(CQNLHalfEdgeStructure& structure, const float* position, const std::vector<CHalfEdge*>& outgoing,
                 std::vector<float>& normals) const;
    // The first moving corner of the folded triangles at h whose move to the mean of its
    // neighbours leaves fewer folds around it is moved there; true when one was.
    bool UnfoldByCorner(CQNLHalfEdgeStructure& structure, CHalfEdge* h);
    // The vertex pass of UpdateVertices: each listed vertex in turn moves (MoveVertex), later
    // vertices seeing the new positions. geometric holds the geometric triangle normals and
    // follows the moves.
    void MoveVertices(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdgeVertex*>& vertices,
                      std::vector<float>& geometric);
    // v moves by the mean of the steps that put it onto the planes of its fan triangles (given
    // by its outgoing half-edges; face normal through the centroid), unless MoveKeepsFan
    // refuses the move; geometric follows. moved: scratch.
    void MoveVertex(CQNLHalfEdgeStructure& structure, CHalfEdgeVertex* v, const std::vector<CHalfEdge*>& outgoing,
                    std::vector<float>& geometric, std::vector<float>& moved) const;
    // True when moving the vertex the outgoing half-edges start from to the position turns none
    // of its triangles over (more than 90 degrees from its normal in geometric, unless towards
    // its filtered normal) and opens no pair of edge neighbours beyond 140 degrees and further
    // than it was. The moved triangles' normals are left in moved, three per outgoing half-edge.
    bool MoveKeepsFan(CQNLHalfEdgeStructure& structure, const float* position, const std::vector<CHalfEdge*>& outgoing,
                      const std::vector<float>& geometric, std::vector<float>& moved) const;

    int m_nLastProgress = -1;
};
