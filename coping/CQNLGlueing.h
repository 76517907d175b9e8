#pragma once
// Glueing the elements of a bridge (crowns, pontics, connector tubes) along their intersection
// curves, on the steps of the mesh intersection:
// - a one-try union of two meshes (no retries, no result check), to weld a crown to an element
//   or fuse two elements;
// - a connector glued into an element along one or two chosen curves: the connector part
//   outside the element (by ray parity), the element parts that meet it along shared curve
//   edges, a box plausibility test, and the chosen parts joined into one closed mesh;
// - the intersection curves of two meshes as polylines.
// Calling order for a connector: IntersectionCurves (element as A, connector as B, result),
// the caller chooses the curves, GlueConnector. The bridge tool makes one on its stack for each
// operation. Results are 0 for success and -1 for failure; diagnostics go to the log.
#include <vector>

#include "meshops/intersection/CQNLIntersection.h"

class CQNLGlueing : public CQNLIntersection {
public:
    CQNLGlueing() = default;
    ~CQNLGlueing() override = default;

    using CQNLIntersection::IntersectionCurves;
    // The curves of A and B as closed polylines (none when they do not touch); the object keeps
    // its state for GlueConnector. 0, or -1 when the intersection failed.
    int IntersectionCurves(const CObjTriMesh* A, const CObjTriMesh* B, CObjTriMesh* result,
                           std::vector<CObjPtCloud>& curves);
    // One-try union of A and B into the result (which may be A or B): 0, or -1 when a step
    // failed and the result kept its content; the curves found tell afterwards whether the
    // meshes crossed.
    int Unite(CObjTriMesh* result, const CObjTriMesh* A, const CObjTriMesh* B);
    // The current curves as closed polylines (a repeated end point left out).
    void CurvePolylines(std::vector<CObjPtCloud>& out) const;
    // Glues connector B into element A along curve first (and second when not -1) into the
    // result given to IntersectionCurves; a copy of the kept connector part goes to
    // connectorPart. 0, or -1 (the result may then hold a rejected assembly).
    int GlueConnector(int first, int second, CObjTriMesh* connectorPart);

    // ---- Steps ---------------------------------------------------------------------------------
    // Only the chosen curves stay; the other curves' points leave the point set. 0.
    int KeepCurves(int first, int second);
    // Appends the part of B with the most border-triangle centroids outside A (earlier wins). 0.
    int SelectConnectorPart(std::vector<CObjTriMesh*>& parts);
    // Appends the parts of A that share a curve edge with the borders of the connector part
    // (the list's first entry). 0 when one or two were found, else -1.
    int SelectCrownParts(std::vector<CObjTriMesh*>& parts);

private:
    // Whether the box of the element parts reaches within 0.1 of every side of A's box.
    bool PassesBoxTest(const std::vector<CObjTriMesh*>& elementParts);
};
