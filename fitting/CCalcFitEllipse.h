#pragma once
// Least-squares ellipse in space, fitted in the best-fit plane of the cloud like the circle.
// Parameters: centre u, centre v, half axis a along (cos theta, sin theta), half axis b across
// it, angle theta (radians); mask bits in that order. A point's residual is the vector from
// its nearest ellipse point to the point; a point whose nearest point cannot be found reliably
// gives zero rows and does not count.

#include "fitting/CCalcFitCircle.h"

class CCalcFitEllipse : public CCalcFitCircle {
public:
    CCalcFitEllipse() = default;
    ~CCalcFitEllipse() override = default;

    // Nearest point f of q = (x0, y0) on the ellipse x^2/a^2 + y^2/b^2 = 1 of its own frame,
    // after exactly five Newton steps from the middle of the radial and the axis candidates.
    // Returns 0, or -1 when f lies farther from q than the nearer of the two candidates.
    int NearestPoint(float x0, float y0, float a, float b, float* f) const;

    int AskParameters(CMathFloatVector& params, Mask& fixed) override;
    // An ellipse "Fitted ellipse": carried-back centre, axes, plane normal, and the angle of
    // the fitted axis a measured in the ellipse object's own frame of that normal.
    int CreateResultObject(CQNLObject* source, const CMathFloatVector& params) override;
    // Centre of gravity, the longest pair of a sample of at most 100 points (its direction and
    // half length), the largest distance from the line along it; theta = pi/2 when the pair's
    // unit direction has |dx| < 0.1.
    int CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed) override;
    int ParameterCount() const override { return 5; }
    // Exact derivatives of the nearest points by implicit differentiation; a point whose 2 x 2
    // system is singular gives zero rows and does not count.
    int CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                     CMathFloatMatrix& jacobian) override;
    int CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals) override;
};
