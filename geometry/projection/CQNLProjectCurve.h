#pragma once
// Projection of the points of a point list onto a triangle mesh: each point goes to the nearest
// surface point within a search radius, or along one common direction, and only the points
// that found a foot inside the mesh (not on its border) are kept. Output points carry 3 x the
// foot's triangle index in their state. Callers construct one on the stack; each projection
// binds it to its mesh (not owned) and switches the view marker lines on: a rejected border
// foot leaves a line of colour index 0 from the point to it, an accepted one of colour index 2.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLProjectCurve : public CQNLBase {
public:
    CQNLProjectCurve();
    ~CQNLProjectCurve() override;

    // Projects the points (closed is not used) within the radius, or along the direction
    // when one is given, and appends the points with a foot to the output, in order. The
    // mesh gets its search grid (3 x average edge length) and edge topology. 0, or -1 when
    // fewer than two points found a foot (nothing appended).
    int ProjectPoints(const CObjPtCloud* points, unsigned char closed, CObjTriMesh* mesh, CObjPtCloud* output,
                      float radius, const float* direction);
    // One record per input point: its foot (normal: the unit offset from the foot to the point,
    // turned to the triangle's side, or the triangle's normal for a point on the surface), or
    // the point itself with state -1. 0 when more than one foot was found, else -1.
    int ProjectPointsInRadius(const CObjPtCloud* points, std::vector<CQNLPt>& output, float radius);
    // The same along the direction D: each ray starts where the line through the point leaves
    // a box 10 % larger than the mesh's on the side D comes from (or at the point when it lies
    // beyond that) and takes the first triangle it meets when that triangle faces against D
    // (normal of the records: -D).
    int ProjectPointsAlongDirection(const CObjPtCloud* points, std::vector<CQNLPt>& output, const float* direction);
    // The nearest triangle within the radius with the foot on it, nudged off its edges; null
    // when there is none or the foot lies on the mesh border.
    const CQNLMeshTri* ProjectPoint(const float* position, float radius, float* foot);
    // A point within 0.001 of one of the lines through the triangle's edges moves 0.001 towards
    // the centroid (onto it when nearer than that); any other point stays.
    void NudgeIntoTriangle(float* point, const float* A, const float* B, const float* C);

    // Document command "Project Points Onto Mesh" (commands/geometry/CQNLProjectCurve_Command.cpp):
    // every selected point list projected onto the mesh within the dialog's radius (or, for a
    // negative value, along the active view's line of sight) into a result "Projected".
    void ProjectPointsOntoMeshCommand(const std::vector<CQNLObject*>& lists, CObjTriMesh* mesh);

    CObjTriMesh* m_pMesh = nullptr;
    unsigned char m_bMarkerLines = 0;

private:
    // Whether the foot with that position code lies on the border of the mesh.
    bool OnBorder(int triangle, int code) const;

    // Objects the projection owns (deleted with it) and a scratch list.
    std::vector<CQNLObject*> m_OwnedObjects;
    std::vector<CQNLPt> m_Scratch;
};
