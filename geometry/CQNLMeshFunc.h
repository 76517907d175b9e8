#pragma once
// The mesh toolbox: a function object that callers create on their stack to run small mesh
// operations (measures, checks, repairs, sections, sampling ...). It owns nothing it is given;
// meshes come in by pointer and a source may also be the destination.
//
// Sources by topic: CQNLMeshFunc.cpp (frame and basic measures), CQNLMeshFunc_Orientation.cpp
// (inversion and the orientation test), CQNLMeshFunc_Checks.cpp (multi-edge and same-triangle
// tests), CQNLMeshFunc_HoleBorders.cpp (plane of a polyline and the small border operations of
// hole filling), CQNLMeshFunc_Borders.cpp (border loops), CQNLMeshFunc_Parts.cpp (merging,
// splitting and growing parts), CQNLMeshFunc_Transform.cpp (rigid transforms).

#include <string>
#include <vector>

#include "core/CQNLBase.h"
#include "objects/CObjTriMesh.h"

class CObjPtCloud;
class CQNLObject;

class CQNLMeshFunc : public CQNLBase {
public:
    CQNLMeshFunc();
    ~CQNLMeshFunc() override;

    // Sum of the triangle areas (Heron's formula per triangle).
    float Area(CObjTriMesh* mesh);
    // Enclosed volume |sum of ((A - c) x (B - c)) . (C - c)| / 6 over the triangles, c the
    // mesh's cached centre; independent of the orientation; 0 for a mesh without points.
    float Volume(CObjTriMesh* mesh);
    // Vertices + triangles - edges, every inner and open edge counted once (builds the edge
    // topology when missing); the point count for a mesh without triangles.
    int EulerCharacteristic(CObjTriMesh* mesh);

    // ---- Orientation (CQNLMeshFunc_Orientation.cpp) -------------------------------------------

    // Reverses every triangle (corners 1 and 2 swapped), then rebuilds edges and normals.
    void InvertNormals(CObjTriMesh* mesh);
    // Command "Invert Normals": inverts every mesh of the selection in order, under the wait
    // cursor; objects of other kinds are passed over. No undo step, no new object.
    void InvertNormalsCommand(const std::vector<CQNLObject*>& selection);
    // Whether a closed mesh faces outwards: 500 reproducible rays cast from outside its box
    // towards its centre; when fewer than half of the triangles hit face the ray's origin, all
    // triangles are reversed and false is returned (edges and normals are left to the caller).
    // Builds and deletes the mesh's search grid. True for an empty mesh or when nothing is hit.
    bool CheckOrientation(CObjTriMesh* mesh);

    // ---- Checks (CQNLMeshFunc_Checks.cpp) ----------------------------------------------------

    // True when some edge belongs to more than two triangles (edge topology built when missing;
    // point states untouched).
    bool HasMultiEdges(CObjTriMesh* mesh);
    // True when the two triangles have the same three distinct vertex indices in any order, or
    // the same three distinct positions (exact float comparison).
    bool SameTriangle(const CQNLMeshTri* a, const CQNLMeshTri* b, CObjTriMesh* mesh);

    // ---- Hole borders (CQNLMeshFunc_HoleBorders.cpp) -----------------------------------------

    // Least-squares plane of the polyline's points with its normal turned towards the side from
    // which the polyline runs clockwise (a hole border's surface front); 0, or -1 (outputs then
    // unspecified) for fewer than three points or a zero turning sum. The mesh is not used.
    int FitPlaneToPolyline(CObjTriMesh* mesh, CObjPtCloud* polyline, float* centre, float* normal);
    // For a border polyline whose point states are border edge ids: out[i] receives the
    // triangle of the edge joining point i to point i + 1 (cyclic), -1 when they are not joined;
    // returns the number of pairs of segments on the same triangle.
    int CountRepeatedBorderTriangles(CObjTriMesh* mesh, CObjPtCloud* polyline, int* out);
    // For a four-point hole (point states are border edge ids): 0 to split it along points
    // 0-2, 1 along 1-3. A diagonal that already has two triangles is avoided, else the shorter
    // one is taken (1 on a tie). -1 when the polyline is not four points with valid edge ids.
    int ChooseQuadDiagonal(CObjTriMesh* mesh, CObjPtCloud* polyline);

    // ---- Borders (CQNLMeshFunc_Borders.cpp) ---------------------------------------------------

    // Appends one new cloud per closed border loop (edge topology built when missing): copies
    // of the vertices along the loop in the direction of its edges, the first not repeated,
    // each point's state the id of the border edge starting there; loops in the order of their
    // lowest edge id, each with its box and the group name "Boundary %d" (clouds held before).
    // A loop through a vertex shared by two loops turns into the fan of the edge it came by.
    // The caller owns the clouds; a closed mesh appends nothing.
    void GetBorders(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& borders);
    // Assigns the loop with the most points (the first collected on a tie) to the output;
    // 0, or -1 with the output untouched when the mesh has no border.
    int GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* output);

    // ---- Parts (CQNLMeshFunc_Parts.cpp) --------------------------------------------------------

    // Appends the meshes' points and triangles (indices shifted, each triangle's flag the index
    // of its mesh in the list) to the output and computes its box. The output may hold data
    // already (it is appended to) and may be one of the inputs.
    void MergeMeshes(const std::vector<CObjTriMesh*>& meshes, CObjTriMesh* output);
    // Appends one new mesh per edge-connected part, in the order of each part's lowest triangle:
    // triangles in source order with their flag the source triangle index, points in first-use
    // order. Leaves every source triangle flag 0 and every source point state -1. The caller
    // owns the parts.
    void SplitIntoParts(CObjTriMesh* mesh, std::vector<CObjTriMesh*>& parts);
    // Labels with the part label everything reachable over shared edges from the triangles on
    // the stack among those of flag -1.
    void GrowPartOverEdges(CObjTriMesh* mesh, int label, std::vector<CQNLMeshTri*>& stack);
    // Copy into the (empty) new mesh the triangles of flag 1 reachable from the stack over
    // shared edges / over shared vertices; taken triangles get flag 0. New points carry the
    // source position and state; normals, box and topology are left to the caller.
    void GrowMeshOverEdges(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack);
    void GrowMeshOverVertices(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack);
    // Gives the part (triangles copied from the source: source vertex indices, flag = source
    // triangle) copies of the source points it uses in first-use order and renumbers its
    // corners. The used source points must have state -1 and get it back; the source
    // triangles taken get flag 0.
    void CopyPartPoints(CObjTriMesh* source, CObjTriMesh* part);

    // ---- Rigid transforms (CQNLMeshFunc_Transform.cpp) ---------------------------------------

    // p' = R p + t, n' = R n (R nine floats row by row) for points, triangle normals and crease
    // normals. In place, or into another mesh, which is cleared first and receives the
    // source's points (state and colour kept) and triangles; its attributes stay its own.
    void TransformMesh(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t);
    // The inverse: p' = R^T (p - t), n' = R^T n.
    void InverseTransformMesh(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t);

    // ---- Self-intersection test (CQNLMeshFunc_SelfIntersect.cpp) -----------------------------

    // Tests every mesh edge (inner edges once) against the triangles it crosses, in parallel;
    // triangles sharing an end vertex of the edge do not count. With an output cloud every
    // crossing point is appended (zero normal, state = id of the piercing edge, in triangle
    // order) and the cloud's point count is returned; without one the answer is 1 (the mesh
    // intersects itself) or 0. -1 when a worker failed (output untouched). Builds the mesh's
    // box, search grid (one average edge length) and edge topology when missing.
    int FindSelfIntersections(CObjTriMesh* mesh, CObjPtCloud* output);
    // Appends both end points of every edge whose two triangles have stored normals with a
    // negative dot product (each vertex pair once) to the output (expected empty) and logs
    // the check; returns "Edges at Deviated Normals: %d". Builds the edge topology when missing.
    std::string CheckDeviatedNormals(CObjPtCloud* output, CObjTriMesh* mesh);

    // ---- Surface sampling (CQNLMeshFunc_Sampling.cpp) ----------------------------------------
    // The samplers reseed the process-wide generator with the mesh's point count, so the same
    // mesh always gives the same sample. Results are appended; out clouds are never cleared.

    // Random points spread over the triangles in proportion to area (the first triangle gets
    // at least one while the cloud is empty) until the cloud holds `wanted` points: positions
    // inside their triangle, normals interpolated from the vertex normals, state = the
    // triangle's flag. Sets the has-normals flag and the box.
    void RandomSampleMesh(CObjTriMesh* mesh, CObjPtCloud* out, int wanted);
    // About three random points per (spacing / 1.1)^2 of area (at most 2,000,000), thinned so
    // that kept points lie spacing / 1.1 apart, each with the mean normal of the points it
    // absorbed. 0, or -1 (nothing added) for a spacing that is not positive and finite.
    int SampleMeshSpaced(CObjTriMesh* mesh, float spacing, CObjPtCloud* out);
    // 2.5 random points per spacing^2 of area (at most 2,000,000), thinned with the spacing,
    // a kept point absorbing only neighbours whose normal dot product with its own is at
    // least minDot: curved regions keep more points. 0, or -1 as SampleMeshSpaced.
    int SampleMeshCurvature(CObjTriMesh* mesh, float spacing, CObjPtCloud* out, float minDot);
    // One point per triangle at its centroid with the normal of the plane fitted to the
    // vertices within radius (region grown over edges), turned to the triangle's side; a
    // triangle with fewer than three such vertices gives none. Leaves triangle flags and point
    // states at 1. A negative radius appends the triangles' stored normals as positions.
    void TriangleCentresWithNormals(CObjTriMesh* mesh, CObjPtCloud* out, float radius);

    // ---- Generated meshes (CQNLMeshFunc_Generate.cpp) ----------------------------------------

    // Appends to the (empty) output the regular icosahedron on the sphere of the radius around
    // the centre, each triangle split into four per level (0 to 10 levels; other values are
    // clamped): 10 x 4^L + 2 points, 20 x 4^L outward triangles, box, edges and normals built.
    void MakeIcosphere(const float* centre, float radius, int levels, CObjTriMesh* out);
    // Inserts every cloud point (its state names the mesh triangle holding it) as a new vertex:
    // the triangle, or the child of its earlier splits that holds the point, is split into
    // three. Every triangle descending from entry triangle t0 carries t0 in its flag; the
    // first takes t0's slot, the others are appended. Points naming no triangle are skipped.
    // Drops edges, grid, cached lengths and centre. Triangle flags must not be -1 on entry.
    void SubdivideWithPoints(CObjTriMesh* mesh, const CObjPtCloud* cloud);

private:
    // Both transforms: inverse selects R^T (p - t).
    void ApplyRigid(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t, bool inverse);
    // The grow loop shared by GrowMeshOverEdges and GrowMeshOverVertices.
    void GrowMesh(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack, bool overVertices);

    // Sum of the triangle areas in triangle order; with areas, each triangle's area too.
    float SurfaceArea(const CObjTriMesh* mesh, std::vector<float>* areas) const;
    // Appends to out the points of raw in order, each unless a kept point lies within s (with
    // minDot: one whose normal agrees); without minDot a kept point's normal becomes the
    // normalised mean of the normals it absorbed.
    void ThinSample(const CObjPtCloud& raw, float s, const float* minDot, CObjPtCloud* out);

    // Swaps corners 1 and 2 of every triangle.
    static void ReverseTriangles(CObjTriMesh* mesh);
    // Mesh vertex of a border point whose state is an edge id (the edge's start), or -1 when
    // the state is no edge id of the mesh.
    static int BorderPointVertex(const CObjTriMesh* mesh, const CQNLPt& point);

    // Working storage of the plane-section and umbrella-sampling operations.
    std::vector<CQNLMeshTri*> m_TriangleScratch;
    CObjTriMesh m_ScratchMesh;
    std::vector<int> m_IntScratch;
};
