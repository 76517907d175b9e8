#pragma once
// Least-squares sphere: minimises the squared distances of the points from their nearest
// sphere points, in the cloud's own coordinates, started from the algebraic sphere.
// Parameters and mask bits: centre x, y, z, radius. Three residual rows per point.

#include "fitting/CQNLFitBase.h"

class CCalcFitSphere : public CQNLFitBase {
public:
    CCalcFitSphere() = default;
    ~CCalcFitSphere() override = default;

    // Algebraic sphere of the points: centre and radius. -1 with nothing written below 4
    // points, when the decomposition fails or the points lie in one plane (the smallest
    // singular value of the moment matrix is 0 relative to the largest).
    int FitSphereAlgebraic(CObjPtCloud* cloud, float* centre, float& radius);
    // Fits a sphere; 0 with centre and radius, or the code of FitCloud with nothing written.
    int Fit(CObjPtCloud* cloud, float* centre, float& radius);

    // Radius prompt "Fit Sphere": a ticked fixed-radius box holds the radius.
    int AskParameters(CMathFloatVector& params, Mask& fixed) override;
    // A sphere "Fitted sphere" with the fitted centre and radius.
    int CreateResultObject(CQNLObject* source, const CMathFloatVector& params) override;
    int CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed) override;
    int ParameterCount() const override { return 4; }
    // Points within 0.001 r of the centre give zero rows and do not count.
    int CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                     CMathFloatMatrix& jacobian) override;
    int CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals) override;
    int ResidualDims() const override { return 3; }
};
