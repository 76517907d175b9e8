#pragma once
// Curves on meshes: turns a polyline drawn near a triangle mesh into a curve that lies on the
// mesh surface and consists only of points on mesh edges. Each such point carries in its state
// the crossing code 3 x triangle + local edge (edge k runs from corner k to corner (k + 1) mod 3;
// the triangle is the one the curve leaves there), so that later steps know which edge it lies
// on. An algorithm object: construct it on the stack, call one operation, destroy it.
//
// Sources by topic: CQNLClipMesh.cpp (projection, foot points, loop removal, checks),
// CQNLClipMesh_Trace.cpp (connecting two foot points by a plane section walk),
// CQNLClipMesh_Split.cpp (inserting a projected curve into a mesh, splitting along it).
//
// A projection prepares its mesh where it lacks them: the edge topology, the search grid with
// cells of 3 x the average edge length and the cached average and longest edge lengths. Beyond
// that it only reads the mesh (triangle flags and point states included): once the mesh has all
// of them, several threads may project onto it and split it at once.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "meshops/clip/CQNLCalcAStarEC.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
class CQNLObject;

class CQNLClipMesh : public CQNLBase {
public:
    CQNLClipMesh();
    ~CQNLClipMesh() override;

    // Projects the polyline (closed: the last point connects back to the first) onto the mesh:
    // one foot point per polyline point (the nearest surface point within radius mm, or with a
    // negative radius the surface hit along the point's normal), joined by the crossings of the
    // mesh edges in between, with loops through a triangle cut out. Fills the output (normals
    // zero, states crossing codes, box computed); 0, or -1 for fewer than two points, fewer than
    // two foot points, a degenerate segment or two or fewer points left.
    int ProjectPolyline(CObjPtCloud* polyline, bool closed, CObjTriMesh* mesh, CObjPtCloud* output,
                        float radius);
    // Projects a document object: a polyline (closed when IsClosed says so), a line (its two
    // points, open) or a circle (1000 samples, closed); the direction for a negative radius is
    // the one SetTowardsViewer gave (the command's line of sight towards the viewer). -1 for
    // other object kinds.
    int ProjectCurveObject(CQNLObject* curve, CObjTriMesh* mesh, float radius, CObjPtCloud* output);
    // True when the gap between the last and the first point is at most three times the mean
    // segment length of the open polyline. False for fewer than two points.
    bool IsClosed(const CObjPtCloud* polyline);
    // The triangle that holds the edges of both crossing codes, with both codes rewritten as
    // edges of that triangle; -1 (codes then meaningless) when there is none. Needs the edge
    // topology.
    int SharedTriangle(CObjTriMesh* mesh, int& a, int& b);
    // Diagnostic walk over the projected (closed) curve: holes counts point pairs that touch a
    // border edge; -1 when a pair shares no triangle or two consecutive shared triangles are not
    // edge neighbours, else 0.
    int CheckPolyline(CObjTriMesh* mesh, const CObjPtCloud* curve, int& holes);

    // ---- Tracing one segment (CQNLClipMesh_Trace.cpp) -----------------------------------------

    // The mesh-edge crossings strictly between foot points A and B (states are their triangles
    // x 3), in order from A to B, appended to the (empty) output: the shortest of three plane
    // sections through the chord tilted -10, -3.33 and +3.33 degrees from the plane of the
    // chord and the mean normal; a segment no plane can trace is connected by the shortest path
    // over edge nodes (none found: no points). 0, or -1 when the
    // mean normal or the plane normal has zero length.
    int ConnectFootPoints(const CQNLPt& A, const CQNLPt& B, CObjTriMesh* mesh, CObjPtCloud* output);
    // Walks the section of the plane through A (normal m) from A's triangle to B's, first
    // towards B and then away from it, appending the edge crossings; returns the length walked
    // (from A, or from B on the backward walk), or -1 (output emptied) when both walks leave the
    // mesh, close on themselves, exceed 5 chord lengths or 1000 steps.
    float TracePlaneSection(CObjTriMesh* mesh, const CQNLPt& A, const CQNLPt& B, const float* m,
                            CObjPtCloud* output);

    // ---- Insertion and split (CQNLClipMesh_Split.cpp) --------------------------------------------

    // Cuts the projected curve (states crossing codes on the mesh) into a copy of the mesh put
    // into the output: one vertex per crossing point, every crossed triangle replaced by three
    // with side marks (flag 1 left of the curve, 2 right), the triangles beside cut ones halved
    // at the curve point. The mesh is only read; afterwards every curve point's state is its
    // vertex in the output or -1. Returns the number of segments that could not be cut (no
    // common triangle, a triangle already cut, or both points on one edge); they are logged.
    int InsertCurveIntoMesh(CObjTriMesh* mesh, CObjPtCloud* curve, bool closed, CObjTriMesh* output);
    // Cuts the mesh along the curve: the part left of it (for a closed curve counter-clockwise
    // seen from the side the normals point to, the enclosed patch) into inner, the rest into
    // outer, the projected curve into projected. Progress per mille is shown only when start
    // and end are both at least 1. 0, or -1 when the projection fails or the region growth
    // leaks through the curve; inner and outer are then unchanged.
    int SplitMesh(CObjTriMesh* mesh, CObjPtCloud* curve, bool closed, CObjTriMesh* inner, CObjTriMesh* outer,
                  CObjPtCloud* projected, int start, int end, float radius);
    // Grows the region of the left-marked triangles (flag 1) of the work mesh up to the right
    // marks (flag 2) into inner and puts every other triangle into outer, both with compact
    // vertex numbering. -1 ("Splitting failed, penetration!") when more than half of the
    // unmarked triangles beside right marks were reached, or there are none.
    int SplitByRegionGrowing(CObjTriMesh* work, CObjTriMesh* inner, CObjTriMesh* outer);
    // The direction towards the viewer that curve objects give their points as normals (+z
    // until set); the commands take it from their view.
    void SetTowardsViewer(const float* direction);

    // SplitMesh along a document object taken as ProjectCurveObject takes it (polyline, line,
    // circle; -1 for other kinds), without progress display; the progress display is reset to
    // 0 afterwards.
    int SplitMeshWithCurveObject(CObjTriMesh* mesh, CQNLObject* curve, float radius, CObjTriMesh* inner,
                                 CObjTriMesh* outer, CObjPtCloud* projected);

    // ---- Commands (commands/meshops/CQNLClipMesh_Commands.cpp) ----------------------------------

    // "Clip Mesh With Curve": asks for the search radius, splits the mesh along each curve into
    // "In" (green) and "Out" (red) beside it; a failed curve shows "Clipping failed!". With
    // "Keep old data" off the mesh goes into the undo step once a curve was clipped.
    void ClipMeshCommand(CObjTriMesh* mesh, const std::vector<CQNLObject*>& curves);
    // "Project Curve Onto Mesh": asks for the search radius, projects each curve onto the mesh
    // into a new polyline, group "Projected" (replacing the curve unless "Keep old data" is on);
    // a failed curve shows "Projection failed!".
    void ProjectCurveCommand(const std::vector<CQNLObject*>& curves, CObjTriMesh* mesh);

private:
    float m_TowardsViewer[3] = {0.0f, 0.0f, 1.0f};

    // The points of a curve object as ProjectCurveObject projects them (normals towards the
    // viewer) and whether they form a closed curve; false for object kinds that are no curve.
    bool CurveObjectToPolyline(CQNLObject* curve, CObjPtCloud& polyline, bool& closed);
    // Cuts triangle of the work mesh along the segment from P (on edge m) to Q (on edge b).
    void SplitTriangleBySegment(CObjTriMesh* work, int triangle, CQNLPt& P, CQNLPt& Q, int m, int b);
    // Halves triangle of the work mesh at P on its edge k; start: the curve leaves through k.
    void SplitTriangleAtPoint(CObjTriMesh* work, int triangle, CQNLPt& P, int k, bool start);
    // Puts the first and last point of an open polyline on the nearest border edges, as end
    // records before and after the foot points; -1 when an end finds no triangle or its
    // triangle has no or three border edges.
    int SnapEndsToBorder(const CObjPtCloud* polyline, CObjTriMesh* mesh, float radius, std::vector<CQNLPt>& feet);
    // Foot points of the polyline within the radius, moved 0.001 mm into their triangles.
    int FootPointsInRadius(const CObjPtCloud* polyline, CObjTriMesh* mesh, float radius,
                           std::vector<CQNLPt>& feet);
    // Foot points where rays along the point normals (cast from outside the mesh box) first
    // meet a triangle facing them.
    int FootPointsAlongNormals(const CObjPtCloud* polyline, CObjTriMesh* mesh, std::vector<CQNLPt>& feet);
    // Keeps, in order, the first record of every triangle; logs how many were dropped.
    void ClearFootPoints(const std::vector<CQNLPt>& records, int triangleCount, std::vector<CQNLPt>& feet);
    // Cuts out the loops through triangles crossed more than twice and copies the remaining
    // points into the output; 0 when more than two remain, else -1.
    int RemoveTripleCrossings(std::vector<CQNLPt>& crossings, CObjTriMesh* mesh, CObjPtCloud* output);
    // Marks (state -1) the points of the loop through triangle a.
    void RemoveLoopThrough(int a, std::vector<CQNLPt>& crossings, CObjTriMesh* mesh);
    // The edge of triangle a on which the crossing with the code lies (the code names a or its
    // neighbour across that edge).
    int EdgeInTriangle(CObjTriMesh* mesh, int code, int a) const;
    // One step of the plane walk in the triangle: the crossing point X, the exit edge (edge
    // holds the entry edge, -1 in the start triangle), the entry edge in the next triangle;
    // returns the next triangle, or -1 at a border or without a crossing.
    int CrossTriangle(CObjTriMesh* mesh, int triangle, const float* A, const float* B, const float* m,
                      float tolerance, float* X, int& edge, int& nextEntry, bool forward);

    // Scratch for one plane section or edge-node path.
    CObjPtCloud m_WorkPolyline;
    // The edge-node path search for segments no plane traces; its graph is built at the first
    // such segment of a projection and reused by the others of the same projection.
    bool m_bAStarInitialised = false;
    CQNLCalcAStarEC m_AStar;
    // While false (only a split of an open curve sets it so), the projection moves the curve's
    // ends onto the mesh border.
    bool m_bClosed = true;
};

// The edge of the neighbour across edge k of triangle t that is the same mesh edge: the one
// that ends at corner k of t. -1 when edge k is open.
int QnlNeighbourEdge(const CObjTriMesh* mesh, int t, int k, int* neighbour);
