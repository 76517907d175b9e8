#pragma once
// Least-squares circular cylinder: minimises the squared 3-D distances of the points from
// their nearest surface points. Start values come from a scan of 9289 axis directions over the
// upper hemisphere, with one projected circle per direction on a sample of 100 points; the best
// direction sets up a working frame (its axis on +z, through the origin) into which the work
// cloud is moved, and the Gauss-Newton base fits the five parameters of QnlCylinder there
// (a, b, phi_x, phi_y, r). The cylinder has no fixed parameters: the mask is cleared and the
// Jacobian always has five columns.

#include "fitting/CQNLFitBase.h"

class CCalcFitCylinder : public CQNLFitBase {
public:
    CCalcFitCylinder() = default;
    ~CCalcFitCylinder() override = default;

    // Fits a cylinder: axis base and top at the extreme feet of the cloud's points, radius.
    // Returns 0, or the code of FitCloud with the outputs untouched.
    int Fit(CObjPtCloud* cloud, float* base, float* top, float& radius);
    // The circle of the cloud projected along the unit direction: centre in the cloud's
    // coordinates, centre + direction, radius. -1 when the circle fit fails.
    int FitProjectedCircle(CObjPtCloud* cloud, const float* direction, float* centre, float* second, float& radius);

    // Clears the mask; asks nothing.
    int AskParameters(CMathFloatVector& params, Mask& fixed) override;
    // A cylinder "Fitted cylinder" clipped to the source's points (when it is a point list).
    int CreateResultObject(CQNLObject* source, const CMathFloatVector& params) override;
    // The direction scan; logs "Starting values: calculated %d/%d fit circles" and its time.
    // -1 when no direction gives a circle. Moves the cloud into the working frame.
    int CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed) override;
    int ParameterCount() const override { return 5; }
    // 0 with at least 7 points 0.001 r or more away from the axis, else -1.
    int CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                     CMathFloatMatrix& jacobian) override;
    int CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals) override;
    int ResidualDims() const override { return 3; }
    // Copies the cloud into the work cloud and returns it.
    CObjPtCloud* PrepareCloud(CObjPtCloud* cloud) override;

    // Working frame F, t from the axis through a and b (a to the origin, the axis to +z, the
    // first point 0.01 or more off the axis onto +y); moves the cloud into it; parameters
    // (0, 0, 0, 0, radius).
    void SetStartFrame(CObjPtCloud* cloud, const float* a, const float* b, float radius, CMathFloatVector& params);
    // The fitted axis in the caller's coordinates, clipped to the points of the cloud (when
    // given), and the radius.
    void GetAxisAndRadius(const CMathFloatVector& params, const CObjPtCloud* cloud, float* base, float* top,
                          float& radius) const;
    // Base and top become the feet of the points with the smallest and largest parameter.
    void ClipAxisToCloud(const CObjPtCloud* cloud, float* base, float* top) const;

    // The number of candidate directions of the scan (9289) and direction i of it, in scan
    // order: rings from the pole outwards, azimuths from 0 upwards.
    static int ScanDirectionCount();
    static void ScanDirection(int index, float* direction);

    float m_StartRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_StartTranslation[3] = {0, 0, 0};
    CObjPtCloud m_ProjectionCloud;

private:
    // Residual rows (and Jacobian rows when given) of every point; the number not skipped.
    int EvaluatePoints(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector* residuals,
                       CMathFloatMatrix* jacobian) const;
};
