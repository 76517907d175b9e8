#pragma once
// The mesh toolbox: a function object that callers create on their stack to run small mesh
// operations (measures, checks, repairs, sections, sampling ...). It owns nothing it is given;
// meshes come in by pointer and a source may also be the destination.
//
// Sources by topic: CQNLMeshFunc.cpp (frame and basic measures), CQNLMeshFunc_Orientation.cpp
// (inversion and the orientation test), CQNLMeshFunc_Checks.cpp (multi-edge and same-triangle
// tests), CQNLMeshFunc_HoleBorders.cpp (plane of a polyline and the small border operations of
// hole filling), CQNLMeshFunc_Borders.cpp (border loops), CQNLMeshFunc_Parts.cpp (merging,
// splitting and growing parts), CQNLMeshFunc_Transform.cpp (rigid transforms),
// CQNLMeshFunc_Filters.cpp (small parts and triangle filters), CQNLMeshFunc_JoinPolylines.cpp
// (joining polylines), CQNLMeshFunc_PlaneSection.cpp (plane sections),
// CQNLMeshFunc_PlaneCut.cpp (cutting at a plane and polyline crossings),
// CQNLMeshFunc_Repairs.cpp (degenerate triangles, fold-overs, single vertex connections,
// small holes), CQNLMeshFunc_Cleanup.cpp (topology clean-up), CQNLMeshFunc_MeshChecks.cpp
// (the six mesh checks), CQNLMeshFunc_SelfIntersect.cpp (self-intersection test),
// CQNLMeshFunc_Generate.cpp and CQNLMeshFunc_Capsule.cpp (generated meshes),
// CQNLMeshFunc_RepairCommands.cpp and CQNLMeshFunc_PartCommands.cpp (the framework commands of
// the repairs, splitting and clipping). Two topics stand on the mesh operations above this
// layer and live beside them: meshops/repair/CQNLMeshFunc_MeshRepair.cpp (thin walls, mesh
// repair) and meshops/clip/CQNLMeshFunc_OffsetCurves.cpp (offset curves and splines on meshes).

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjTriMesh.h"

class CObjPointCloud;
class CObjPtCloud;
class CQNLObject;
class CQNLSegmentGrid;

class CQNLMeshFunc : public CQNLBase {
public:
    CQNLMeshFunc();
    ~CQNLMeshFunc() override;

    // Sum of the triangle areas (Heron's formula per triangle), summed in double.
    float Area(const CObjTriMesh* mesh) const;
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

    // ---- Small parts and triangle filters (CQNLMeshFunc_Filters.cpp) -------------------------

    // Removes every edge-connected part with fewer triangles than the minimum (negative: the
    // size of the largest part) into the destination (may be the source). Kept triangles carry
    // their part label (parts numbered by lowest triangle) as flag; a separate source keeps its
    // labels with -1 on the removed parts. Drops the source's edge topology.
    void RemoveSmallParts(CObjTriMesh* source, CObjTriMesh* destination, int minTriangles);
    // Copies into the destination the triangles whose three vertices lie strictly on the
    // positive side of the plane (unit normal), never cutting one; each destination point's
    // state is its source index, flags 0, edges and normals rebuilt. Returns 0.
    int KeepTrianglesAbovePlane(CObjTriMesh* source, const float* point, const float* normal,
                                CObjTriMesh* destination);
    // Drops from the list (order not kept) every triangle with no vertex within the radius
    // (inclusive) of the point; the listed vertices' states end 1 (out of reach) or 2 (within).
    void KeepTrianglesNearPoint(CObjTriMesh* mesh, std::vector<CQNLMeshTri*>& triangles,
                                const float* point, float radius);
    // Copies the source without the triangles that repeat a vertex index into the destination
    // (may be the source); triangles flagged -1 before stay and are -1 in the destination.
    // Returns how many were removed.
    int RemoveIndexDegenerateTriangles(CObjTriMesh* source, CObjTriMesh* destination);
    // Removes border triangles (an open edge) whose stored normal makes an angle of at least
    // the given one (radians) with a neighbour's; into the destination (may be the mesh).
    // Returns 0. Triangle normals must be current.
    int RemoveBorderFoldOvers(CObjTriMesh* mesh, float angle, CObjTriMesh* destination);
    // The list names adjacent triangles two by two; counts the triangles judged inconsistent
    // (more list entries than neighbours - 2), each at its first pair. Leaves -1 entries.
    int CountInconsistentTriangles(std::vector<int>& pairs, CObjTriMesh* mesh);

    // ---- Polyline joining (CQNLMeshFunc_JoinPolylines.cpp) -----------------------------------

    // Joins the polylines closest end first until one is left in the list (the others are
    // deleted; the list's owner owns the survivor). A positive squared gap limit that the
    // closest pair exceeds drops the shorter of the two instead of joining. Point records are
    // copied whole. Polylines without points are dropped.
    void JoinPolylines(std::vector<CObjPtCloud*>& polylines, float gapLimitSq);

    // ---- Plane sections (CQNLMeshFunc_PlaneSection.cpp) --------------------------------------

    // Appends one new contour per section curve of the plane (unit normal) through the mesh, in
    // the order of each curve's lowest crossing triangle. Points lie on the crossed edges in
    // walking order; states are edge ids (or triangle indices when edgeIds is false); a closed
    // contour repeats its first position at the end. Contours run counter-clockwise seen from
    // the normal's side for outward normals. Triangle flags are restored; the caller owns them.
    void PlaneSection(CObjTriMesh* mesh, const float* point, const float* normal,
                      std::vector<CObjPtCloud*>& contours, bool edgeIds);
    // The whole section joined into one polyline (states are triangle indices) assigned to the
    // output; the output is untouched when the plane misses the mesh.
    void PlaneSectionJoined(CObjTriMesh* mesh, const float* point, const float* normal, CObjPtCloud* output);
    // The section of the triangles the search grid reports on the plane (within the radius of
    // the plane point when it is positive): the longest contour, or all contours joined (end
    // points state 1, the others -1), into the output; untouched when nothing is crossed.
    void PlaneSectionNearPlane(CObjTriMesh* mesh, const float* point, const float* normal,
                               CObjPtCloud* output, float radius, bool longestOnly);
    // As PlaneSection over the grid's band of triangles on the plane; states name the source
    // mesh's edges or triangles. Contours already in the vector are left as they are.
    void PlaneSectionContours(CObjTriMesh* mesh, const float* point, const float* normal,
                              std::vector<CObjPtCloud*>& contours, bool edgeIds);

    // ---- Plane cut and polyline crossings (CQNLMeshFunc_PlaneCut.cpp) ------------------------

    // Keeps the part of the mesh on the positive side of the plane, cutting the crossing
    // triangles with one shared new point per cut edge; into the output (may be the mesh),
    // with box, edges and normals rebuilt. Returns 0.
    int CutMeshByPlane(CObjTriMesh* mesh, const float* point, const float* normal, CObjTriMesh* output);
    // Appends where the polyline (closed: 1) pierces the mesh to the output and returns how
    // many; with a null output returns 1 when there is any crossing, else 0. Too short a
    // polyline gives 0. Builds the search grid (cell = average edge length) when needed.
    int IntersectPolylineWithMesh(CObjTriMesh* mesh, CObjPtCloud* polyline, int closed, CObjPtCloud* output);
    // Projects the polyline points from first to last (cyclic; last included when closed is 1)
    // along the normals interpolated between those of the two end points and appends the
    // surface hits within 2 mm to the output. The mesh's search grid must exist.
    void ProjectPolylineStretch(CObjTriMesh* mesh, CObjPtCloud* polyline, int first, int last,
                                int closed, CObjPtCloud* output);

    // ---- Offset curves and splines on meshes (CQNLMeshFunc_OffsetCurves.cpp) ------------------

    // The closed curve on the mesh surface that keeps the distance offset (mm, positive) on the
    // right-hand side of the closed curve (seen against the mesh normals): one point per
    // crossed mesh edge (state = edge id), running in the curve's direction. With onMesh 1 the
    // curve already lies on the mesh with edge ids in its states; otherwise it is projected
    // first (the input is not changed). 0, or -1 (output empty; untouched for fewer than three
    // points or a failed projection). Uses the triangle flags as visited marks.
    int OffsetCurveOnMesh(CObjPtCloud* curve, int onMesh, CObjTriMesh* mesh, float offset,
                          CObjPtCloud* output);
    // One step of the offset march: the crossing of the offset level on an edge of the
    // triangle other than entryEdge (values and labels: per-vertex caches of the call, values
    // filled where missing). On success entryEdge becomes the crossed edge; -1 when no other
    // edge is crossed.
    int OffsetCrossingInTriangle(CObjPtCloud* curve, float offset, CObjTriMesh* mesh, int triangle,
                                 std::vector<float>& values, std::vector<int>& labels,
                                 int& entryEdge, CQNLPt& point);
    // 2 when the point lies on the offset (right-hand) side of the closed curve, 1 on the near
    // side, -1 when no mesh triangle lies within 5 x offset of its foot point on the curve.
    // The mesh's search grid must exist.
    int SideOfCurve(const float* point, float offset, CObjTriMesh* mesh, CObjPtCloud* curve);
    // A dense spline through the polyline (points every spacing mm, closed when closed is 1)
    // laid onto the mesh stretch by stretch between the polyline points that lie within 1 mm
    // of the surface; an open polyline stays open. Fills the output; returns 0 (the output is
    // empty when no polyline point lies near the mesh).
    int FitSplineOnMesh(CObjPtCloud* polyline, CObjTriMesh* mesh, float spacing, unsigned char closed,
                        CObjPtCloud* output);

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
    // box, search grid (one average edge length) and edge topology when missing; a kept grid
    // built from other points or another box (points moved through the vector since) is built
    // anew, so a grid pointer taken before the call may be gone.
    int FindSelfIntersections(CObjTriMesh* mesh, CObjPtCloud* output);
    // Appends both end points of every edge whose two triangles have stored normals with a
    // negative dot product (each vertex pair once) to the output (expected empty) and logs
    // the check; returns "Edges at Deviated Normals: %d". Builds the edge topology when missing.
    std::string CheckDeviatedNormals(CObjPtCloud* output, CObjTriMesh* mesh);

    // ---- Thin walls and the mesh repair (CQNLMeshFunc_MeshRepair.cpp) ------------------------

    // Removes the triangles at every vertex that has surface behind it between 0.01 and the
    // wall distance along its inward (negated) vertex normal, into the destination (may be the
    // source); then fills the destination's holes below the hole area (mm²) and removes its
    // parts of fewer vertices than the minimum. Returns how many triangles the thin-wall step
    // removed (0 for a wall distance that is not positive), or -2 when ESC stopped the hole
    // filling (the destination then lacks the removed triangles, unfilled). Builds the
    // source's search grid.
    int RemoveThinWalls(CObjTriMesh* source, CObjTriMesh* destination, float wallDistance,
                        float maxHoleSize, int minPartSize);
    // The "Repair Mesh" command's work: on a copy of the source the self-intersections are
    // repaired and the thin walls removed; when either changed it, the vertices new to it and
    // those within 1 mm of them are smoothed on the surface into the destination, otherwise
    // the destination becomes a copy of the source. Returns 0, or -2 when ESC stopped a step:
    // the source and the destination are then unchanged.
    int RepairMesh(CObjTriMesh* source, CObjTriMesh* destination, float wallDistance,
                   float maxHoleSize, int minPartSize);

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
    // (CQNLMeshFunc_Capsule.cpp) The upper half of that sphere (max(levels, 2) levels) around
    // the centre: pole on +z, open rim at the centre's height, outward triangles. 0, or -1
    // (output untouched) for a radius that is not positive and finite.
    int MakeHemisphere(const float* centre, float radius, int levels, CObjTriMesh* out);
    // A closed capsule into the (empty) output: a cylinder of the radius from start to end in
    // layers about as high as its rim segments are long, with a half sphere (4 levels) at
    // each end; outward triangles, normals built. 0, or -1 (output untouched) for a radius
    // that is not positive and finite or end points that coincide or are not finite.
    int MakeTubeMesh(const float* start, const float* end, float radius, CObjTriMesh* out);
    // Inserts every cloud point (its state names the mesh triangle holding it) as a new vertex:
    // the triangle, or the child of its earlier splits that holds the point, is split into
    // three. Every triangle descending from entry triangle t0 carries t0 in its flag; the
    // first takes t0's slot, the others are appended. Points naming no triangle are skipped.
    // Drops edges, grid, cached lengths and centre. Triangle flags must not be -1 on entry.
    void SubdivideWithPoints(CObjTriMesh* mesh, const CObjPtCloud* cloud);

    // ---- Umbrella sampling and the merge and sampling commands -------------------------------
    // (CQNLMeshFunc_Umbrella.cpp, CQNLMeshFunc_SampleCommands.cpp)

    // Appends to the output a copy of every chosen vertex (state = its mesh index): vertices are
    // chosen in a spread from each free vertex in index order so that no two chosen ones share
    // an edge and every vertex is chosen or next to a chosen one; unused vertices are always
    // chosen. Point states are kept; the edge topology is built when missing; output box set.
    void UmbrellaSampling(CObjTriMesh* mesh, CObjPtCloud* output);
    // Command "Merge Meshes": the meshes of the selection (two at least) joined into one new mesh
    // of group "Merged" named after the first; the inputs leave into the undo step "Merge"
    // unless "Keep old data" is ticked. Cancel changes nothing.
    void MergeMeshesCommand(const std::vector<CQNLObject*>& selection);
    // Command "Make Dense Pointcloud": per selected mesh a cloud of the asked number of random
    // surface points (group "Densed"), replacing the mesh unless "Keep old data" is ticked.
    // A count below 1 or above the sampler's limit is refused with a message.
    void MakeDensePointCloudCommand(const std::vector<CQNLObject*>& selection);
    // Command "Sample Mesh": per selected mesh a cloud sampled with the asked spacing in mm
    // (group "Sampled"), replacing the mesh unless "Keep old data" is ticked. A spacing that is
    // not positive is refused with a message.
    void SampleMeshCommand(const std::vector<CQNLObject*>& selection);

    // ---- Local repairs (CQNLMeshFunc_Repairs.cpp) ---------------------------------------------

    // Collapses needle edges (shorter than ratio x another edge of their triangle; ratio <= 0:
    // none) and swaps cap edges (opposite angle >= angle radians; <= 0: none) in the half-edge
    // form of the source, written into the destination (may be the source) with edges and
    // normals rebuilt; an unchanged mesh is copied as it is. 0, or -1 with the destination
    // untouched when the source is no oriented two-manifold or a pass fails.
    int RemoveDegenerateTriangles(CObjTriMesh* source, float ratio, float angle, CObjTriMesh* destination);
    // Swaps edges of inner fold-overs (normal angle in radians) in the half-edge form, then
    // removes border triangles folded by at least the angle; box, edges and normals of the
    // destination rebuilt. 0, or -1 with the destination untouched (build or pass failed).
    int CorrectFoldOvers(CObjTriMesh* source, float angle, CObjTriMesh* destination);
    // Drops triangles that repeat a vertex index, then gives every extra triangle fan meeting at
    // a vertex its own copy of that vertex (moved 0.001893 towards the fan's first triangle).
    // A source without triangles leaves the destination untouched. Returns 0.
    int RemoveSingleVertexConnections(CObjTriMesh* source, CObjTriMesh* destination);
    // Labels the fans of vertex v among its listed triangles (all triangles around v) 0, 1, ...
    // in labels (one int per mesh triangle) and appends one moved copy of v per fan after the
    // first; returns the number of fans. Reads and writes the labels of the listed triangles
    // only, each written before it is read, so the array needs no initial values. Needs the
    // edge topology.
    int LabelVertexFans(CObjTriMesh* mesh, int v, const std::vector<CQNLMeshTri*>& triangles, int* labels,
                        std::vector<CQNLPt>& newPoints);
    // Grows orientation marks (+1 / -1 in the flags) from the stacked triangles over neighbours
    // of flag 0: same mark across an oppositely run edge (that mark's counter grows), the other
    // mark otherwise. Every popped triangle is appended to reached when given.
    void PropagateOrientation(CObjTriMesh* mesh, std::vector<CQNLMeshTri*>& stack, int& plusCount,
                              int& minusCount, std::vector<CQNLMeshTri*>* reached = nullptr);
    // Appends the triangle (two for four points) that closes a border loop of three (four)
    // points whose states are border edge ids, run against the border; normals set, flag 0.
    // Nothing is appended for a point without a valid edge id.
    void CloseThreeSidedHole(CObjTriMesh* mesh, CObjPtCloud* polyline, std::vector<CQNLMeshTri>& out);
    void CloseFourSidedHole(CObjTriMesh* mesh, CObjPtCloud* polyline, std::vector<CQNLMeshTri>& out);

    // ---- Topology clean-up (CQNLMeshFunc_Cleanup.cpp) -----------------------------------------

    // RemoveSingleVertexConnections; the int is not used. Returns 0.
    int ClearSingleVertexConnections(CObjTriMesh* source, CObjTriMesh* destination, int unused);
    // Edges used by more than two triangles, each once from its lower vertex: the edge ids of
    // the triangle sides on them (list emptied first) and one multiplicity per edge (appended).
    // Returns the multiplicity list's size. Builds the edge topology when missing.
    int FindMultiEdges(CObjTriMesh* mesh, std::vector<int>& edgeIds, std::vector<int>& multiplicities);
    // Deletes every triangle with a side on a multi-edge (into the destination, may be the
    // source); an unchanged mesh is copied. Returns the number of sides found.
    int RemoveMultiEdges(CObjTriMesh* source, CObjTriMesh* destination);
    // Orients each edge-connected part consistently (the larger orientation class wins, the
    // seed's class is flipped on a tie); triangles on multi-edges keep theirs. Into the
    // destination (may be the source) with edges, normals and box rebuilt; flags are scratch.
    void AlignNormals(CObjTriMesh* source, CObjTriMesh* destination);
    // Part labels (edge-connected, in seeding order) into the triangle flags; sizes receives the
    // vertex count of each part (a shared vertex counts for the first part using it).
    void LabelParts(CObjTriMesh* mesh, std::vector<int>& sizes);
    // Removes parts with fewer vertices than the minimum (negative: the largest part's size).
    // Returns 0.
    int RemovePartsSmallerThan(CObjTriMesh* source, CObjTriMesh* destination, float minimum);
    // Appends one new mesh per part (connected over edges, or over vertices when the bool is
    // set); positions and states copied, normals, boxes and topology left to the caller.
    void SplitIntoMeshes(CObjTriMesh* mesh, std::vector<CObjTriMesh*>& meshes, bool overVertices);
    // Closes every border loop of three or four points in place (no point added); a mesh of
    // exactly three triangles is left alone.
    void FillSmallHoles(CObjTriMesh* mesh);

    // ---- Mesh checks (CQNLMeshFunc_MeshChecks.cpp) -------------------------------------------
    // Each takes a mesh whose edge topology is built, appends the defects' points (triangles)
    // to the output, logs a report and returns (and stores in result) a one-line summary that
    // counts what this call appended. The mesh is not changed.

    std::string CheckOpenEdges(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh);
    std::string CheckMultiNeighbourEdges(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh);
    std::string CheckSingleVertexConnections(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh);
    std::string CheckInconsistentNormals(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh);
    std::string CheckRedundantTriangles(std::string& result, std::vector<CQNLMeshTri*>& output, CObjTriMesh* mesh);
    std::string CheckDegeneratedTriangles(std::string& result, CObjPtCloud* output, CObjTriMesh* mesh);

    // ---- Commands on curves and scans (CQNLMeshFunc_CurveCommands.cpp,
    //      CQNLMeshFunc_ScanCommands.cpp; dispatcher rows in CQNLMeshFunc_CurveScanRows.cpp) -----
    // Each asks for its parameters, then records one undo step and adds its results through the
    // document with the selected object as source. A selection the command cannot work on is
    // refused with a message before anything is asked or changed.

    // "Intersect Mesh with Lines": the crossings of every given polyline (closed when its
    // "Line closed" flag is set) with the one mesh of the second list, as point clouds in
    // group "Intersection"; a polyline that does not cross the mesh gives nothing.
    void IntersectMeshWithLinesCommand(const std::vector<CQNLObject*>& polylines,
                                       const std::vector<CQNLObject*>& meshes);
    // "Offset Polyline On Mesh": for every selected polyline the closed curve on the one mesh
    // of the second selection that keeps the offset asked; group "Offset". A polyline whose
    // point states are no edge ids of that mesh is projected onto it first; a failed offset
    // gives nothing.
    void OffsetPolylineOnMeshCommand(const std::vector<CQNLObject*>& polylines,
                                     const std::vector<CQNLObject*>& meshes);
    // "Fit Splinecurve": a closed dense spline (0.1 mm) through the one selected polyline laid
    // onto the one mesh of the second selection; group "Fitted Curve", yellow, drawn as a closed
    // 3-D line. A polyline with no point near the mesh gives nothing and is reported.
    void FitSplineCurveCommand(const std::vector<CQNLObject*>& polylines, const std::vector<CQNLObject*>& meshes);
    // "Segmentation Using Patches": every scan cloud (indexed point cloud) is cut into one
    // segment per patch mesh, a point going to the patch closest to it within the search radius
    // (a factor of the cloud's average point distance); segments take the patch's name, group
    // "Splitted". Points out of reach of every patch belong to no segment.
    void SegmentationUsingPatchesCommand(const std::vector<CQNLObject*>& patches,
                                         const std::vector<CQNLObject*>& clouds);
    // "Sample Mesh" (umbrella sampling): the vertices of every selected mesh thinned so that no
    // two taken ones are neighbours, as a point cloud in group "Sampled".
    void SampleMeshUmbrellaCommand(const std::vector<CQNLObject*>& selection);
    // "Repair Mesh": every selected mesh, repaired with the wall distance 0.75, the largest hole
    // size 7 and the smallest part size 1000, is replaced by the repaired copy, group
    // "Repaired". No dialog.
    void RepairMeshCommand(const std::vector<CQNLObject*>& selection);
    // The core of the segmentation: the patches merged into one mesh whose triangle flags hold
    // the patch index and whose search grid is built; each cloud point within radius of the
    // merged surface is appended (a copy) to the segment of its closest triangle's patch, in
    // point order. Returns the number of points assigned. Progress is shown per block.
    int SegmentCloudByPatches(CObjPointCloud* cloud, CObjTriMesh* patches, float radius,
                              std::vector<CObjPointCloud*>& segments);

    // ---- Repair and part commands (CQNLMeshFunc_RepairCommands.cpp, _PartCommands.cpp) ---------
    // Framework commands on the stage-1 selection of the document (m_pDoc): each asks for its
    // parameters (Cancel: no change), then works on every mesh of the selection in order under
    // one undo step and hands its results to the document. Objects of other kinds are passed
    // over; a selection without a mesh is refused with a message and changes nothing.

    // 33112: needle and cap triangles removed (ratio and angle in degrees asked); group
    // "Cleaned". A mesh that cannot be treated is reported and stays.
    void RemoveDegenerateTrianglesCommand(const std::vector<CQNLObject*>& selection);
    // 33538: fold-overs steeper than the angle asked (degrees) corrected; group "Cleaned".
    void CorrectFoldOversCommand(const std::vector<CQNLObject*>& selection);
    // 33258: every extra triangle fan at a vertex gets its own vertex; replaces the mesh, group
    // "Cleaned". No dialog.
    void ClearSingleVertexConnectionsCommand(const std::vector<CQNLObject*>& selection);
    // 33548: triangles on edges of more than two triangles removed; group "Cleaned".
    void RemoveMultiEdgesCommand(const std::vector<CQNLObject*>& selection);
    // 33434: holes of three or four border edges closed; group "Filled".
    void FillSmallHolesCommand(const std::vector<CQNLObject*>& selection);
    // 33275: each part oriented consistently; group "Normals Aligned".
    void AlignNormalsCommand(const std::vector<CQNLObject*>& selection);
    // 33445: parts with fewer vertices than the size asked removed; group "Filtered".
    void RemoveSmallPartsCommand(const std::vector<CQNLObject*>& selection);
    // 32970: each mesh of two or more edge-connected parts becomes one mesh per part (groups
    // "Part 1", "Part 2", ..., palette colours 0, 1, ...); a mesh of one part stays as it is.
    void SplitMeshesCommand(const std::vector<CQNLObject*>& selection);
    // 33249: the part of each mesh on the positive side of the plane asked (centre, normal)
    // replaces the mesh, group "Clipped". A zero normal, or a plane that leaves nothing of a
    // mesh, is reported and changes nothing.
    void ClipMeshCommand(const std::vector<CQNLObject*>& selection);

private:
    // Reverses a traced contour whose first segment does not run counter-clockwise about the
    // plane normal on the surface of its triangle (states are edge ids).
    void OrientContour(CObjTriMesh* mesh, const float* normal, std::vector<CQNLPt>& line);
    // Section of the grid's band of triangles on the plane (near the point within a positive
    // radius) with states renumbered into the source mesh; contours appended.
    void SectionOfBand(CObjTriMesh* mesh, const float* point, const float* normal, float radius,
                       std::vector<CObjPtCloud*>& contours, bool edgeIds);
    // Both transforms: inverse selects R^T (p - t).
    void ApplyRigid(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t, bool inverse);
    // Sets every triangle's flag to the label of its edge-connected part (parts numbered in
    // the order of their lowest triangle) and returns the number of parts.
    int LabelParts(CObjTriMesh* mesh);
    // The grow loop shared by GrowMeshOverEdges and GrowMeshOverVertices.
    void GrowMesh(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack, bool overVertices);

    // Sum of the triangle areas in triangle order; with areas, each triangle's area too.
    float SurfaceArea(const CObjTriMesh* mesh, std::vector<float>* areas) const;
    // Appends to out the points of raw in order, each unless a kept point lies within s (with
    // minDot: one whose normal agrees); without minDot a kept point's normal becomes the
    // normalised mean of the normals it absorbed.
    void ThinSample(const CObjPtCloud& raw, float s, const float* minDot, CObjPtCloud* out);

    // Every point p becomes centre + radius p (normals stay); derived data dropped, box renewed.
    static void ScaleFromOrigin(CObjTriMesh* mesh, const float* centre, float radius);
    // Swaps corners 1 and 2 of every triangle.
    static void ReverseTriangles(CObjTriMesh* mesh);
    // Mesh vertex of a border point whose state is an edge id (the edge's start), or -1 when
    // the state is no edge id of the mesh.
    static int BorderPointVertex(const CObjTriMesh* mesh, const CQNLPt& point);
    // The closing triangle of three border points (see CloseThreeSidedHole); false when a
    // point has no valid edge id.
    bool HoleTriangle(CObjTriMesh* mesh, const CQNLPt& a, const CQNLPt& b, const CQNLPt& c, CQNLMeshTri& out);

    // During OffsetCurveOnMesh: the segment grid of its working curve, which the distance
    // queries of OffsetCrossingInTriangle use for that curve (null otherwise).
    const CQNLSegmentGrid* m_pOffsetCurveGrid = nullptr;

    // Working storage of the plane-section and umbrella-sampling operations.
    std::vector<CQNLMeshTri*> m_TriangleScratch;
    CObjTriMesh m_ScratchMesh;
    std::vector<int> m_IntScratch;
};
