#pragma once
// The bridge assembly tool: the function class that holds the commands which glue crowns,
// pontics and connectors into one bridge mesh, and the routines they share. The dispatcher
// constructs one on its stack for one run; the tool owns no objects and keeps nothing between
// runs. The steps every one of its geometry commands shares (keep-old-data dialog, undo step,
// status, results and the two ways of replacing sources) are CVorlo_GlueCommand
// (commands/coping/).
//
// Conventions of the tool's routines: a point whose state refers to a triangle corner holds
// 3 x triangle index + corner (0, 1 or 2) (border loops); a connector grid is R rings of M
// points meshed as an open tube (CVorlo_Tools::MeshConnector) whose band between rings k and
// k + 1 holds triangles 2 x M x k .. 2 x M x k + 2 x M - 1; a two-part mesh keeps the triangle
// count of its first part in its scan id. Triangle flags and point states serve as scratch
// marks: a routine sets them before it reads them.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;
struct CQNLMeshTri;
struct CQNLPt;

class CVorlo_GlueTool : public CQNLBase {
public:
    CVorlo_GlueTool() = default;
    ~CVorlo_GlueTool() override = default;

    // Connecting a connector to its elements tests the glued result for self-intersections.
    bool m_bCheckSelfIntersection = true;

    // ---- Point and curve matching (CVorlo_GlueTool_Matching.cpp) ------------------------------

    // Distance from the point to the nearest point of the cloud (brute force; the lowest index
    // wins among equally near points) and that point's index; -1 with index -1 for an empty
    // cloud.
    float FindNearestCloudPoint(const CQNLPt* point, const CObjPtCloud* cloud, int& index) const;
    // Mean of FindNearestCloudPoint over the polyline's points; -1 for an empty polyline or
    // cloud.
    float MeanNearestDistance(const CObjPtCloud* polyline, const CObjPtCloud* cloud) const;
    // The two longest curves (closed lengths, strictly longer wins, only lengths above 0): their
    // indices, the second -1 when there is no other. -1 with both indices -1 for an empty list
    // or when no curve has a length.
    int ChooseValidCurves(const std::vector<CObjPtCloud*>& curves, int& first, int& second) const;
    // Places where border loops A and B of the mesh run side by side in opposite directions and
    // can be bridged by a quad: six point pointers per place (A[a], B[i1], B[i2] and A[g], A[a],
    // B[i2]), the cheapest place, then the cheapest on the opposite half of A when there is
    // one. -1 when A or B is empty or no place passes the tests.
    int FindBridgeQuads(CObjTriMesh* mesh, CObjPtCloud* loopA, CObjPtCloud* loopB, std::vector<CQNLPt*>& corners) const;
    // Appends the triangle of the mesh vertices that the corner codes of P, Q and R name, with
    // its normal; nothing when a code names no corner. Edges and grid are not rebuilt.
    void AddCornerTriangle(CObjTriMesh* mesh, const CQNLPt* P, const CQNLPt* Q, const CQNLPt* R) const;
    // Keeps, in order, the polylines with more than 20 points; the removed ones are deleted (the
    // list owns its curves).
    void RemoveShortCurves(std::vector<CObjPtCloud*>& curves) const;
    // Offsets the curve sideways in the plane normal to planeNormal, by the chord turned a
    // quarter turn clockwise: every point moves by the offset, or, with a limit curve, by at
    // most its distance to the limit curve along the offset direction less 0.1 (not below 0).
    // Writes the offset direction, the offset curve and, with a limit curve, the limit points
    // (the crossings moved back by 0.01). -1 when a ray from a curve point misses the limit
    // curve (the outputs hold what was appended before), or for a curve without points.
    int OffsetCurveInPlane(CObjPtCloud* curve, float offset, const float* planeNormal, CObjPtCloud* limit,
                           float* direction, CObjPtCloud* offsetCurve, CObjPtCloud* limitPoints) const;

    // ---- Commands (commands/coping/CVorlo_GlueTool_*Commands.cpp) ------------------------------

    // Check Intersections (33472): every selected mesh's self-intersections reported and added
    // as a red cloud in "SI points"; a failed search is reported as a failure.
    void CheckIntersections(const std::vector<CQNLObject*>& selection);
    // 33473: the points where the edges of one selected mesh pierce another, for every pair.
    void FindIntersectionPoints(const std::vector<CQNLObject*>& selection);
    // Repair Intersections (33527) with the framework's self-intersection repair.
    void RepairMesh(const std::vector<CQNLObject*>& selection);
    // Glue Crown (33468): the cement layer and the coping layer into one closed coping.
    void GlueCrown(CObjTriMesh* cement, CObjTriMesh* coping);
    // Add Claw Ring (33502): the connector lengthened by a ring pushed into the element.
    void AddClawRing(CObjTriMesh* connector, CObjTriMesh* element);
    // Close Connector (33512): flat caps beyond both end rings of every selected connector.
    void CloseConnector(const std::vector<CQNLObject*>& selection);
    // Remove Self Intersections (33509), Re-Calc Connector (33514), Re-Fill Connector (33526).
    void RemoveSelfIntersections(CObjTriMesh* connector);
    void RecalcConnector(CObjTriMesh* connector);
    void RefillConnector(CObjTriMesh* connector);
    // Build Cylinder Connector (33520): a straight tube of 7 mm² cross-section between the elements.
    void BuildCylinderConnector(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post);
    // Connect Entry Curves (33521): a tube across the gap between the elements' entry curves.
    void ConnectEntryCurves(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post);
    // Intersection Curves (33505), Connect Elements (33470), Add Crown (33519).
    void IntersectionCurves(CObjTriMesh* first, CObjTriMesh* second);
    void ConnectElements(CObjTriMesh* element, CObjTriMesh* connector);
    void AddCrown(CObjTriMesh* element, CObjTriMesh* crown);
    // Uncover PL (33605 with a neighbouring line, 33607 without).
    void UncoverPrepLine(CObjTriMesh* element, CObjPtCloud* hidden, CObjPtCloud* neighbour);

    // ---- Self-intersections (CVorlo_GlueTool_SelfIntersect.cpp) --------------------------------

    // The edges of A (inner edges once) against the triangles of B near each triangle's
    // circumcircle: with a cloud every hit is appended and the cloud's count returned; without
    // one 1 at the first hit, else 0. B's triangle flags end 0.
    int IntersectionPoints(CObjTriMesh* A, CObjTriMesh* B, CObjPtCloud* cloud);
    // Appends the triangles at the self-intersections (each crossing triangle and its neighbour
    // across the piercing edge, then one ring of neighbours), never one touching the mesh's
    // border; border vertices end with state 4. The area size changes nothing. Returns the
    // list's size.
    int CollectSelfIntersectingTriangles(CObjTriMesh* mesh, float areaSize, std::vector<CQNLMeshTri*>& list);
    // Smooths the self-intersecting area on the surface, and when that is not enough cuts it
    // out and refills the holes that were not borders before. 0 with the result, or -1 when a
    // self-intersection remains (result untouched). The source is not changed.
    int RefillSelfIntersections(CObjTriMesh* source, float areaSize, CObjTriMesh* result);
    // Of a connector mesh: the number of corrupt meridians (outside the longest circular run of
    // valid ones), 0 without a self-intersection, -1 for a mesh that is no connector or has no
    // valid meridian; the meridian after the run and the run's first meridian.
    int FindValidMeridians(CObjTriMesh* mesh, int& gapStart, int& runStart);
    // Every ring's corrupt points moved onto the line between that ring's nearest valid
    // meridians (the gap widened by the margin). 0 (also with nothing to repair), -1 when fewer
    // than 60 % of the meridians are valid or the mesh is no connector.
    int InterpolateCorruptMeridians(CObjTriMesh* mesh, int margin, CObjTriMesh* result);

    // ---- Crowns and connector ends (CVorlo_GlueTool_Ends.cpp) ----------------------------------

    // Two open shape meshes: the coping layer without its margin band stitched to the reversed
    // cement layer. 0, or -1 (a layer that is no open shape mesh, failed stitching), or
    // kQnlStopped when ESC was pressed before or after the stitching. The coping layer's
    // triangle flags are left as scratch. With refineBand the band between the layers is refined
    // to the coping layer's edge length and smoothed on its surface; without it, it is one strip
    // of triangles between the two margins.
    int GlueCrownLayers(CObjTriMesh* cement, CObjTriMesh* coping, CObjTriMesh* result, bool refineBand = false);
    // GlueCrownLayers with the coping layer's rings next to its margin left out (the layers meet
    // there, and the stitched band crosses the coping layer's last rings), the glued coping
    // mended by the refill where it still crosses itself: one ring, and one more while that
    // lowers the crossings, until none is left; the glued coping with the fewest is kept. Where
    // every trial with the plain band still crosses (its triangles, long and thin, pass through
    // the cement layer's last rings), the trials run again with the band refined. The coping
    // layer is not changed. Returns as GlueCrownLayers on the first ring.
    int GlueCrownUncrossed(CObjTriMesh* cement, const CObjTriMesh* coping, CObjTriMesh* result);
    // The connector with a copy of each end ring pushed 0.1 mm into the element (or 0.01 mm
    // deeper where it already lies 0.1 mm inside). 0, or non-zero (no connector mesh, a claw
    // point farther than 2 mm from the element).
    int BuildClawRing(CObjTriMesh* connector, CObjTriMesh* element, CObjTriMesh* result);
    // Both ends of the connector closed by a short tube of 2 average edge lengths and a flat
    // fan cap. 0 or -1.
    int CloseConnectorEnds(CObjTriMesh* connector, CObjTriMesh* result);
    // Rings 1 to 9 and R - 10 to R - 2 of the connector grid (R at least 21) dropped, each end
    // ring replaced by its match to ring 10 (R - 11). 0 or -1.
    int RemeshConnectorEnds(CObjPtCloud* grid, CObjTriMesh* result);
    // For each point of A its match on B through the strip meshed between them. 0 or -1. The
    // point states of both polylines are left as scratch.
    int MatchPolylineByStrip(CObjPtCloud* A, CObjPtCloud* B, CObjPtCloud* out);
    // Which end ring lies in the element's box: 0 first, 1 last, -1 neither.
    int FindInsideEnd(CObjTriMesh* element, CObjTriMesh* connector);
    // Unit direction of the line fitted through the rings' centroids (unchanged below 2 rings).
    void CalcConnectorAxis(CObjTriMesh* connector, float* direction);

    // ---- Joining elements (CVorlo_GlueTool_Connect.cpp) ----------------------------------------

    // The connector glued into the element along its two longest intersection curves, the
    // glued closed mesh into the result; -1 when a step fails or the kept connector part
    // intersects itself, kQnlStopped when ESC was pressed after a step.
    int GlueConnectorToElement(CObjTriMesh* element, CObjTriMesh* connector, CObjTriMesh* result);
    // The crown welded to the element copy in result by a one-try union (only the largest part
    // kept when they crossed); the intersection curves. 0, or -1 when the union failed (result
    // left as it was).
    int UniteCrown(CObjTriMesh* result, CObjTriMesh* crown, std::vector<CObjPtCloud>& curves);

    // ---- Gap probes and the cylinder connector (CVorlo_GlueTool_Cylinder.cpp) ------------------

    // On a two-part mesh (the first part's triangle count in its scan id): the first pair of
    // consecutive line hits in different parts whose normals face opposite ways along the
    // line. 0, or -1 without one (the mesh's search grid must exist).
    int FindGapOnLine(CObjTriMesh* mesh, const float* point, const float* direction, CQNLPt& first, CQNLPt& second);
    // FindGapOnLine with the hits appended to the two clouds. 0 or -1.
    int AddGapOnLine(CObjTriMesh* mesh, const float* point, const float* direction, CObjPtCloud* firstHits,
                     CObjPtCloud* secondHits);
    // For the line through each start point: its gap pair, each end moved 0.1 away from the
    // other. -1 when fewer points than start points result.
    int CollectGapPairs(CObjTriMesh* mesh, const CObjPtCloud* starts, const float* direction, CObjPtCloud* out);
    // Gap pairs on 100 lines on the cylinder of the radius around P1-P2; value 1 on success.
    int ProbeGapsOnCylinder(const float* P1, const float* P2, CObjTriMesh* mesh, float radius, CObjPtCloud* out,
                            float& value);
    // The closed tube between the elements of the merged two-part mesh on the probe pairs
    // around A-B, facing outwards. 0 or -1.
    int MakeCylinderMesh(const float* A, const float* B, CObjTriMesh* merged, float radius, CObjTriMesh* result,
                         float& score);
    // The tube of the cross-section area along the connector's axis between the elements. 0 or
    // -1 (the axis does not cross from one element to the other, no probe pattern succeeds).
    int MakeCylinderConnector(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post, float area,
                              CObjTriMesh* result);

    // ---- The entry-curve connector (CVorlo_GlueTool_EntryCurves.cpp) ---------------------------

    // On every meridian the points where it enters element L (walking from ring 0) and F
    // (walking back from the last ring), the segment number in each point's state; one point
    // per meridian chosen by SelectEntryPoints. 0, or -1 when a meridian meets an element
    // nowhere. The elements need their search grids and edge lists; their triangle flags are
    // restored.
    int FindEntryPoints(CObjTriMesh* F, CObjTriMesh* L, CObjTriMesh* connector, CObjPtCloud* onF, CObjPtCloud* onL,
                        float tolerance, int choice);
    // One hit per meridian: the first (choice 1), or the one whose segment number is nearest
    // the median of the first hits of the 21 meridians around it (choice 0).
    void SelectEntryPoints(const std::vector<std::vector<CQNLPt>>& hits, CObjPtCloud* out, int choice);
    // Gap pairs on lines parallel to the axis just inside the two closed polylines around it,
    // on 100 directions from the centre. 0, or -1 when fewer than 50 directions meet a polyline
    // or too few lines find the gap.
    int ProbeGapsAroundAxis(const float* centre, const float* axis, CObjTriMesh* mesh, CObjPtCloud* A, CObjPtCloud* B,
                            CObjPtCloud* out);
    // Appends the cap to the mesh; a cap vertex whose state names a corner of the mesh (3 x
    // triangle + corner) becomes that vertex, the others are new.
    void AppendWithSharedVertices(CObjTriMesh* mesh, CObjTriMesh* cap);
    // The closed tube straight across the gap between the elements, just inside the entry
    // curves of the connector's meridians, its ends capped. 0 or -1.
    int BuildEntryCurveConnector(CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second, CObjTriMesh* result);

    // ---- Uncovering a preparation line (CVorlo_GlueTool_UncoverLine.cpp) -----------------------

    // The element cut back where it hides the line along the direction: the hidden stretch,
    // a body from it sideways by the offset (or up to the neighbouring line) and 5 down
    // subtracted. 0 (an unchanged copy when nothing is hidden), or -1 (all hidden, a failed
    // offset or Boolean).
    int UncoverLine(CObjTriMesh* element, CObjPtCloud* hidden, const float* direction, CObjPtCloud* neighbour,
                    float offset, CObjTriMesh* result);
    // The points of the closed line outside its longest visible run (a point is hidden when the
    // ray from it against the direction meets the mesh), with the run's two ends. 0 (the
    // section empty when nothing is hidden), or -1 when every point is hidden.
    int FindHiddenSection(CObjPtCloud* points, const float* direction, CObjTriMesh* mesh, CObjPtCloud* section);
    // A closed tube through the cyclic sequence of curves of equal point counts, rings between
    // consecutive curves about one mean segment apart, capped at both ends.
    void LoftCurves(const std::vector<CObjPtCloud*>& curves, std::vector<int>& ringCounts, CObjTriMesh* mesh);

    // ---- Local clipping (CVorlo_GlueTool_Clip.cpp) ---------------------------------------------

    // Whether a clip point lies closer than the radius (squared) to a corner of the triangle.
    bool IsNearClipPoint(const CObjTriMesh* mesh, const CQNLMeshTri* triangle, float radiusSq,
                         const CObjPtCloud* clipPoints) const;
    // Spreads flag -1 from the stacked triangles over edge neighbours of flag 0 near a clip point.
    void GrowClipRegion(CObjTriMesh* mesh, std::vector<int>& stack, float radiusSq, const CObjPtCloud* clipPoints) const;
    // The mesh without a band around the curve (projected within the projection radius, the
    // band the triangles within the clip radius of it), only its largest part. 0, or -1 when
    // the curve does not project. The result may be the mesh.
    int ClipAroundCurve(CObjTriMesh* mesh, CObjPtCloud* curve, CObjTriMesh* result, float projectionRadius,
                        float clipRadius);
    // The same around two curves; of the three or more parts left the largest when it spans
    // the clipped mesh's box (within 0.5), else the two largest. -1 for a curve that does not
    // project or fewer than three parts.
    int ClipBetweenCurves(CObjTriMesh* mesh, CObjPtCloud* A, CObjPtCloud* B, CObjTriMesh* result,
                          float projectionRadius, float clipRadius);
    // The connector without, per meridian, the bands up to the first-end limit and from the
    // last-end limit on (ring indices in the limit points' states), its largest part kept. 0,
    // or -1 for a mesh that is no connector or too few limits.
    int CutConnectorBands(CObjTriMesh* connector, const CObjPtCloud* firstLimits, const CObjPtCloud* lastLimits,
                          CObjTriMesh* result);

    // ---- Local remeshing (CVorlo_GlueTool_LocalRemesh.cpp) -------------------------------------

    // Local Extrusion (33531) and with glueing (33535).
    void LocalExtrusion(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post);
    void LocalExtrusionGlued(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post);
    // The connector section between the elements' entry curves joined to both elements opened
    // inside them, closed into one mesh. 0 or -1.
    int RemeshLocally(CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second, CObjTriMesh* result);
    // The same on the united mesh of both elements, opened around both entry curves.
    int RemeshLocallyUnited(CObjTriMesh* united, CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second,
                            CObjTriMesh* result);
    // A, C (and B) appended, their borders bridged pairwise by quads and the holes left filled.
    // 0 or -1 (a border count other than 2 to 4, a bridge or a fill failing).
    int JoinAndCloseParts(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* C, CObjTriMesh* result);

private:
    // The band around the curves cut out of the mesh into the result (single-vertex
    // connections cleared). 0, or -1 when a curve does not project.
    int ClipCurvesOut(CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& curves, CObjTriMesh* result,
                      float projectionRadius, float clipRadius);
    // The elements ordered into the one at the connector's first ring and at its last; false
    // when neither holds an end ring.
    bool OrderElements(CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second, CObjTriMesh*& F,
                       CObjTriMesh*& L);
    // Each gap pair (points 2k, 2k + 1) resampled to 50 points, end kept; false when a pair
    // does not give 50.
    bool ResamplePairs(const CObjPtCloud& pairs, std::vector<CObjPtCloud>& segments) const;
    // 100 points on the circle of the radius around the axis through the centre, at the
    // angles i / 100 x 2 pi.
    void AxisCircle(const float* centre, const float* axis, float radius, CObjPtCloud* circle) const;
    // The two elements as one two-part mesh (the first's triangle count in its scan id) with a
    // search grid of half its average edge length and triangle flags 0.
    void MergeTwoParts(CObjTriMesh* first, CObjTriMesh* second, CObjTriMesh* merged) const;
    // Reverses the mesh unless the normal of its highest vertex (the first of equals) points up.
    void FaceOutwards(CObjTriMesh* mesh) const;
    // One candidate place of FindBridgeQuads at A index a: its cost and the B indices; false
    // when the place does not pass the tests.
    bool BridgeCandidate(const CObjTriMesh* mesh, const CObjPtCloud* loopA, const CObjPtCloud* loopB, int a,
                         float& cost, int& i1, int& i2) const;
};
