#pragma once
// Circular cylinder fit of a point-reference cloud by its own Gauss-Newton iteration in
// normalised coordinates (the points moved to their mean and scaled into a ball of radius 10),
// with the cylinder model of QnlCylinder. Fits from scratch (the three principal axes of the
// points as start axes) or from a given axis and radius; also the projected circle of a cloud.
// Axis points, radius and error are in the cloud's own coordinates.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjPointCloud;
class CMathFloatVector;

class CCalcFitCylinderOld : public CQNLBase {
public:
    CCalcFitCylinderOld() = default;
    ~CCalcFitCylinderOld() override = default;

    // Fits a cylinder from scratch: 0 with base and top at the extreme feet of the points and
    // the radius; 1 below 6 points or when no start axis converges.
    int Fit(CObjPointCloud* points, float* base, float* top, float& radius);
    // Refines the given cylinder: 0 (arguments replaced, the axis clipped to the points) when
    // the refined error is at most the mean squared distance of the points from the given
    // axis; 1 otherwise, with the arguments unchanged.
    int FitWithAxis(CObjPointCloud* points, float* base, float* top, float& radius);
    // At most 20 steps from the given axis and radius. 0 with the fitted axis (base at the
    // foot of the normalised origin's offset, top one normalised unit along), the radius and
    // the mean squared residual over the points not skipped, divided by the scale; 1, with
    // nothing written, when fewer than 7 points are 0.0001 r or more away from the axis or the
    // given axis has no length.
    int Iterate(CObjPointCloud* points, float* base, float* top, float& radius, float& error);
    // The circle of the point list projected along the unit direction (see QnlCylinder).
    int FitProjectedCircle(CObjPtCloud* cloud, const float* direction, float* centre, float* second, float& radius);
    // FitProjectedCircle of a copy of the referenced points.
    int FitProjectedCircleOfRefCloud(CObjPointCloud* points, const float* direction, float* centre, float* second,
                                     float& radius);

    float m_Centre[3] = {0, 0, 0};
    float m_fScale = 1.0f;
    float m_fTolerance = 0.0001f;
    CObjPtCloud m_ProjectionCloud;

private:
    struct Candidate {
        float base[3], top[3], radius;
    };
    // The lines through the mean along the three principal axes (second point one unit along)
    // with the mean distance of the points as radius. -1 when the axes cannot be computed.
    int CalcAxisCandidates(CObjPointCloud* points, Candidate* candidates) const;
    // Normalises the points into q (3 floats each) and sets the start parameters of the axis
    // through base and top. -1 for a zero-length axis.
    int PrepareIteration(CObjPointCloud* points, const float* base, const float* top, float radius,
                         std::vector<float>& q, CMathFloatVector& params);
    // Residuals (3n), Jacobian (3n x 5) and the mean squared residual length of the points not
    // skipped. 1 when fewer than 7 remain.
    int CalcResidualsAndJacobian(const std::vector<float>& q, const CMathFloatVector& params, CMathFloatVector& residuals,
                                 class CMathFloatMatrix& jacobian, float& error) const;
    void ClipAxisToPoints(const CObjPointCloud* points, float* base, float* top) const;
    void SetTolerance(CObjPointCloud* points);
};
