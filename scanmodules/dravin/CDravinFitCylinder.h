#pragma once
// Cylinder fit of the Dravin module: an initial axis from the local surface normals (the
// direction most nearly perpendicular to all of them) and a circle fit across it, a
// Gauss-Newton refinement of two tilt angles of the axis alternating with circle fits across
// the tilted axis, the axis clipped to the extent of the cloud. The radius is fixed (>= 0) or
// free (< 0). The command body (FitCylinder, 33081) is in commands/scanmodules.
//
// Axis parameters in a local frame set up once per fit: p = (a, b, alpha, beta, R). With
// G = Rx(-alpha) Ry(-beta) the axis passes through G (-a, -b, 0) along G (0, 0, 1); R is the
// radius. Rotations are 9 floats row by row.
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/dravin/CDravinFitCircle.h"

class CMathFloatMatrix;
class CMathFloatVector;
class CObjCylinder;

class CDravinFitCylinder : public CQNLBase {
public:
    // epsilon = the XY calibration radius of the Dravin settings x 1e-6, taken now.
    CDravinFitCylinder();
    ~CDravinFitCylinder() override = default;

    // Command 33081: dialog 336 preset to the XY calibration radius, one cylinder per selected
    // cloud in the group "Fitted cylinder"; "Fitting failed" for a cloud that fails.
    void FitCylinder(const std::vector<CQNLObject*>& selection);
    // Initial axis, refinement on a sample of 50000 points, clipping; fills the cylinder and
    // logs its ends, direction and radius. 0, or -1 (5 points or fewer, or any step failed).
    int FitCloud(CObjPtCloud* cloud, float radius, CObjCylinder* cylinder);
    // Axis from up to 1000 local normals and a circle across it. 0, or -1 (at most 2 normals
    // or a failed circle fit).
    int InitialAxis(CObjPtCloud* cloud, float* P, float* Q, float& radius);
    // Unit direction of the smallest singular value of the sum of n n^T over the normals
    // (their positions hold the normals). 0.
    int AxisFromNormals(const CObjPtCloud* normals, float* direction);
    // Circle across the unit direction through the points; P on the axis, Q = P + direction.
    // 0 or the circle fit's -1.
    int FitCrossSection(const CObjPtCloud* points, const float* direction, float* P, float* Q, float& radius);
    // Gauss-Newton iteration (at most 10) on the sample; the best evaluated axis (iteration 1
    // never counts as best) and its error. 0, or -1 when the residuals fail.
    int Fit(const CObjPtCloud* sample, float* P, float* Q, float& radius, float& error);
    // The local frame in which the axis P -> Q is the z axis and the first sample point off
    // the axis lies on +y: local = L p + c.
    void SetupLocalFrame(const CObjPtCloud* sample, const float* P, const float* Q, CObjPtCloud* local, float* L,
                         float* c);
    // Residuals (3 per point: from the nearest surface point to the point), the Jacobian of the
    // two angles (3 rows per point) and the root-mean-square error over the usable points.
    // 0, or -1 with fewer than 7 usable points.
    int CalcResiduals(const CObjPtCloud* local, const float* parameters, CMathFloatVector& residual,
                      CMathFloatMatrix& jacobian, float& error);
    // New axis offset (and free radius) from a circle fit across the current tilted axis. 0 or
    // -1.
    int UpdateAxisOffset(const CObjPtCloud* local, float* parameters);
    static void ParametersToAxis(float alpha, float beta, float a, float b, float* P0, float* P1);
    void AxisToParameters(const float* P0, const float* P1, float& alpha, float& beta, float& a, float& b) const;
    static void LocalAxisToWorld(const float* L, const float* c, const float* parameters, float* P, float* Q);
    // P and Q become the feet of the outermost cloud points on the axis line. 0, or -1 for a
    // degenerate axis.
    int ClipAxisToCloud(const CObjPtCloud* cloud, float* P, float* Q);

    float m_fEpsilon = 0.0f;
    bool m_bFixedRadius = false;
    CObjPtCloud m_WorkCloud;
    CDravinFitCircle m_CircleFit;

private:
    // The tilt angles of the direction P -> Q: Ry(beta) Rx(alpha) turns it into +z.
    void TiltAngles(const float* P, const float* Q, float& alpha, float& beta) const;
};
