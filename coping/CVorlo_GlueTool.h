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

private:
    // One candidate place of FindBridgeQuads at A index a: its cost and the B indices; false
    // when the place does not pass the tests.
    bool BridgeCandidate(const CObjTriMesh* mesh, const CObjPtCloud* loopA, const CObjPtCloud* loopB, int a,
                         float& cost, int& i1, int& i2) const;
};
