#pragma once
// Circular cone fits and the rim points of a cone.
//
// Six-parameter fit of a point-reference cloud: apex (3), axis angles phi and theta, half-angle
// alpha. M = Ry(theta) Rx(phi) turns the axis onto +z (rotations as in QnlCylinder); a point p
// has local coordinates v = M (p - apex), l = |(v_x, v_y)|, and its model point is the foot on
// the generator of its half-plane, N = apex + M^T (v . g) g with g = (sin a v_x / l,
// sin a v_y / l, cos a). Started from ellipses fitted to two horizontal slices of the cloud.
//
// Fixed-axis fit of a point list: in the frame whose +z is the given axis and whose origin is
// the cloud's centre, the cone has the axis offset (cx, cy), the radius R at height 0 and the
// half-angle alpha (radius R + z tan alpha at height z), started from a line fitted to the
// points' distances from the axis against their heights, then three Gauss-Newton steps on the
// signed distances (F - R) cos alpha - z sin alpha, F the distance from the offset axis.

#include <vector>

#include "core/math/CRegMathCore.h"
#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjPointCloud;
class CTesk_Matrix;
class CTesk_Vector;

class CCalcFitCone : public CQNLBase {
public:
    CCalcFitCone() = default;
    ~CCalcFitCone() override = default;

    // Appends, for i = 0 .. count-1 and t = i 2 pi / count, the base-ring point base + rb cos t u
    // + rb sin t v and then the top-ring point top + rt cos t u + rt sin t v, with u, v of the
    // frame of top - base (CFitMath::RotationToDirection; x and y for a zero axis).
    void MakeDisplayPoints(int count, const float* base, const float* top, float baseRadius,
                           float topRadius, CObjPointCloud* cloud) const;

    // Six-parameter fit: the cone clipped to the points, as base and top centre (the extreme
    // feet of the points on the axis) with their radii. 0, or -1 when a slice holds fewer than
    // 5 points, its ellipse cannot be fitted or the two generators of the start are parallel
    // (a cylinder); the outputs are then not written.
    int FitPointCloud(CObjPointCloud* points, float* baseCentre, float& baseRadius, float* topCentre,
                      float& topRadius);
    // Fixed-axis fit around the unit axis direction, which is negated in place when the cone
    // widens the other way. 0 with the apex, the radius at the centre's height, the half-angle
    // (radians) and the mean distance of the points from the cone; -1 with the outputs not
    // written for 3 points or fewer, a meridian line parallel to the axis (a cylinder) or across
    // it (one height), fewer than 4 usable points or a failed solve.
    int Fit(CObjPtCloud* points, float* axis, float* apex, float& radius, float& halfAngle, float& meanDistance);

    // Start of the six-parameter fit: the apex P (radius 0 there), the axis point Q on the side
    // of the cone and the radius sigma of Q's circle. -1 as FitPointCloud.
    int CalcStartFromSlices(CObjPointCloud* points, float* apex, float* axisPoint, float& sigma);
    // At most 20 Gauss-Newton steps from the circles (apex, 0) and (axisPoint, sigma); on
    // return the apex, the axis point one unit along the axis and sigma = tan alpha.
    void Iterate(CObjPointCloud* points, float* apex, float* axisPoint, float& sigma);
    // The six parameters of the cone through two circles on its axis with different radii.
    void StartParametersFromCircles(const float* c1, float r1, const float* c2, float r2, CTesk_Vector& params) const;
    // 3n residuals p - N of the points (coordinates in xyz, 3 per point).
    void CalcResiduals(const CTesk_Vector& xyz, const CTesk_Vector& params, CTesk_Vector& residuals) const;
    // 3n x 6 derivatives of the model points with respect to the parameters.
    void CalcJacobian(const CTesk_Vector& xyz, const CTesk_Vector& params, CTesk_Matrix& jacobian) const;
    // Base and top centre at the extreme feet of the points on the axis through the circles
    // (c1, r1) and (c2, r2), with the cone's radii there; equal radii give a cylinder.
    void ClipToPoints(CObjPointCloud* points, const float* c1, float r1, const float* c2, float r2, float* base,
                      float& baseRadius, float* top, float& topRadius);

    CRegMathCore m_RegMath;
    // The last fixed-axis fit's points as (distance from the axis, 0, height).
    CObjPtCloud m_MeridianCloud;
};
