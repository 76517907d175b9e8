#pragma once
// Least-squares circle in space: the cloud is projected into its best-fit plane and a circle
// (centre u, centre v, radius r in plane coordinates) is fitted there by the Gauss-Newton base;
// each point's residual is the vector from its nearest circle point to the point, in the
// plane. Also the algebraic circle of the x and y coordinates of a cloud, which serves as the
// start of this fit and of the cylinder's direction scan.
//
// Mask bits: 0 centre u, 1 centre v, 2 radius. The plane frame of the last fit stays in the
// object: results are carried back into space with it.

#include "fitting/CQNLFitBase.h"

class CCalcFitCircle : public CQNLFitBase {
public:
    CCalcFitCircle() = default;
    ~CCalcFitCircle() override = default;

    // Algebraic circle of the points' x and y: centre (z = the z of the cloud's centre of
    // gravity) and radius. -1 with nothing written below 3 points, when the decomposition
    // fails or a singular value of the 2 x 2 moment matrix is exactly 0 (collinear points
    // parallel to an axis).
    int FitCircle2D(CObjPtCloud* cloud, float* centre, float& radius);
    // Fits a circle to a cloud in space: centre in space, radius and the plane normal (its
    // sign as the plane fit gives it). Returns 0, or the code of FitCloud with nothing written.
    int Fit(CObjPtCloud* cloud, float* centre, float& radius, float* normal);

    // Radius prompt "Fit Circle": a ticked fixed-radius box holds the radius.
    int AskParameters(CMathFloatVector& params, Mask& fixed) override;
    // A circle "Fitted circle" with the carried-back centre, the radius and the plane normal.
    int CreateResultObject(CQNLObject* source, const CMathFloatVector& params) override;
    // FitCircle2D of the projected cloud; -1 when it fails.
    int CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed) override;
    int ParameterCount() const override { return 3; }
    // Points within 0.001 r of the centre give zero rows and do not count.
    int CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                     CMathFloatMatrix& jacobian) override;
    int CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals) override;
    int ResidualDims() const override { return 2; }
    // ProjectToBestPlane into the work cloud; null when the plane fit fails.
    CObjPtCloud* PrepareCloud(CObjPtCloud* cloud) override;

protected:
    // The point (u, v, 0) of the plane frame in space.
    void PlaneToSpace(float u, float v, float* out) const;
};
