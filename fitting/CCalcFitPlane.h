#pragma once
// Orthogonal least-squares plane through a set of points: the centre of the points and the
// direction of their least spread (the plane normal), from the singular value decomposition
// of the scatter matrix about the centre; also the smallest-area rectangle of the points in
// their plane (the size and placement of a fitted plane object) and the signed distance of a
// point to a plane. Single precision; no log, no document.
//
// Normals written have unit length; their sign is the decomposition's. Every fit needs at
// least three points and returns -1 with nothing written below that; when the decomposition
// fails it returns -1 with only the centre written. Angles are in radians.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "fitting/CFitMath.h"

class CObjPtCloud;
class CObjPointCloud;
class CObjTriMesh;

class CCalcFitPlane : public CQNLBase {
public:
    CCalcFitPlane() = default;
    ~CCalcFitPlane() override = default;

    // Plane through the points of a point list, about the list's centre (CQNLObject::GetCenter,
    // which needs the list's stored bounding box to be current).
    int FitPlane(CObjPtCloud* points, float* centre, float* normal);
    // Plane through the points the vector refers to, about CalcPtrsCentroid.
    int FitPlanePtrs(const std::vector<CQNLPt*>& points, float* centre, float* normal);
    // Plane through the points of a point-reference cloud, about the mean of its points.
    int FitPlanePtrArray(const CObjPointCloud* points, float* centre, float* normal);
    // Plane through count points given as x, y, z floats, about CalcCentroid.
    int FitPlaneArray(const float* xyz, int count, float* centre, float* normal);

    // Mean position of the points, summed relative to the centre of their bounding box so that
    // the sums stay small far from the origin; (0, 0, 0) for no points.
    void CalcCentroid(const float* xyz, int count, float* centre);
    void CalcPtrsCentroid(const std::vector<CQNLPt*>& points, float* centre);

    // Smallest-area rectangle of the points in the plane through centre with the unit normal,
    // searched over the orientations 0 .. 179 degrees in one-degree steps (equal areas keep
    // the smaller angle). The centre becomes the rectangle's centre; the width side runs along
    // the plane-frame direction (cos angle, sin angle, 0), the height side across it.
    void CalcBoundingRectangle(CObjPtCloud* points, float* centre, const float* normal, float& angle,
                               float& width, float& height);
    // FitPlane, then CalcBoundingRectangle; -1 when the plane fit fails.
    int FitRectangle(CObjPtCloud* points, float* centre, float* normal, float& angle, float& width,
                     float& height);
    // FitRectangle on a copy of the mesh's vertices.
    int FitMeshRectangle(const CObjTriMesh* mesh, float* centre, float* normal, float& angle, float& width,
                         float& height);
    // Rectangle of a point-reference cloud aligned with its fitted line direction projected
    // into the fitted plane. -1 when the plane or line fit fails; 1 when the line is
    // perpendicular to the plane (centre and normal written, the rest not).
    int FitRectanglePtrArray(const CObjPointCloud* points, float* centre, float* normal, float& angle,
                             float& width, float& height);

    // Signed distance d = (p - q) . n of p from the plane through q with unit normal n: side 1,
    // -1 or 0 by the sign of d, foot = p - d n, distance = |d|. Returns 0.
    int PointPlaneDistance(const float* p, const float* q, const float* n, int& side, float* foot,
                           float& distance);

private:
    CFitMath m_FitMath;
};
