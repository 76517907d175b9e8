#pragma once
// Small geometric helpers shared by the fits and the primitive objects: the frame of a
// direction, plane coordinates, the projection onto a line, 2-D rotations and the sampling of
// a point-reference cloud. The object holds no data; single precision unless said otherwise.
//
// A 3 x 3 rotation is 9 floats row by row. The rows of the frame of a direction d are the
// local x, y and z axes (z = d / |d|): R p gives local coordinates, R^T (u, v, w) space.
// A 2-D rotation is 4 floats [[m0, m1], [m2, m3]] row by row.

#include "core/model/CQNLBase.h"

class CObjPointCloud;
class CMathFloatVector;

class CFitMath : public CQNLBase {
public:
    CFitMath() = default;
    ~CFitMath() override = default;

    // The rotation that turns d into +z (R d = |d| (0, 0, 1)): the Rodrigues rotation about
    // d x z by acos(dz / |d|). Snaps to the identity when dz / |d| lies in (0.9999, 1.0001)
    // and to diag(1, -1, -1) in (-1.0001, -0.9999) (compared in double). Returns 0; -1 for a
    // direction shorter than 1e-4 and 1 for a degenerate axis (invalid numbers), both with
    // the matrix unwritten. Callers test the result.
    int RotationToDirection(const float* d, float* R) const;
    // The point o + u x + v y of the plane through o with normal n, x and y the first two rows
    // of RotationToDirection (n). Returns 0; -1 (point unwritten) for an unusable normal.
    int PlaneToSpace(const float* n, const float* o, float u, float v, float* out) const;
    // Projection of p on the line through the distinct points a and b: t = (p - a).e / e.e
    // with e = b - a (not clamped), foot = a + t e, squared distance |p - foot|^2.
    void ProjectPointOnLine(const float* p, const float* a, const float* b, float& t, float* foot,
                            float& dist2) const;
    // The 2-D rotation by angle: (cos, -sin; sin, cos).
    void MakeRotation2D(float angle, float* m) const;
    // (x, y) becomes m (x, y), in place.
    void Rotate2D(const float* m, float& x, float& y) const;
    // (x, y) becomes m^T (x, y), in place (the inverse turn of a rotation).
    void InverseRotate2D(const float* m, float& x, float& y) const;
    // Fits the plane of the cloud (CCalcFitPlane::FitPlanePtrArray) into normal and centre and
    // writes the plane coordinates of every point, u at even and v at odd positions of uv
    // (which holds at least 2 N floats). -1 with nothing written when the fit fails.
    int ProjectPtrsToPlane2D(const CObjPointCloud* cloud, CMathFloatVector* uv, float* normal,
                             float* centre) const;
    // Appends count points of the n-point cloud to dest, at the indices floor(i (n - 1) / count),
    // i = 0 .. count - 1, when count < n - 1; otherwise all n points. dest is not emptied.
    void SampleCurvePoints(const CObjPointCloud* cloud, int count, CObjPointCloud* dest) const;
};
