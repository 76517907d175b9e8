#pragma once
// Circle fit of the Dravin module: the points are projected onto their least-squares plane, a
// circle is estimated algebraically about their centroid and refined by Gauss-Newton steps on
// the geometric distance, with the radius free or held at a given value (a radius >= 0 is
// fixed, a negative one asks for a free radius). The cylinder fit uses the planar fit across
// its axis. The command body (FitCircle, 33126) is in commands/scanmodules.
//
// The planar fit reads only x and y of the planar cloud's points. Parameters: centre x, centre
// y and, with a free radius, the radius (k = 3; k = 2 with a fixed radius).
#include <vector>

#include "core/model/CQNLBase.h"

class CMathFloatMatrix;
class CMathFloatVector;
class CObjCircle;
class CObjPtCloud;
class CQNLObject;

class CDravinFitCircle : public CQNLBase {
public:
    CDravinFitCircle() = default;
    ~CDravinFitCircle() override = default;

    // Algebraic circle about the centroid (2 x 2 singular value decomposition). 0, or -1 when
    // the cloud has at most 2 points (nothing written). A fixed radius stays as given.
    int InitialCircle(const CObjPtCloud* planar, float* centre, float& radius);
    // Residual vector (2 per point: the vector from the nearest circle point to the point) and
    // the Jacobian (2 rows per point, k columns) with the sign that makes adding the
    // least-squares step the Gauss-Newton update. Points nearer the centre than 0.001 x the
    // radius get zero Jacobian rows and are not counted. 0, or -1 with fewer than k counted.
    int CalcResiduals(const CObjPtCloud* planar, const CMathFloatVector& parameters, CMathFloatVector& residual,
                      CMathFloatMatrix& jacobian);
    // At most 10 Gauss-Newton iterations from the given circle; the best evaluated one is
    // returned (the first iteration after the start never counts as best). 0, or -1 when the
    // residuals fail in any iteration (inputs unchanged).
    int Fit(const CObjPtCloud* planar, float* centre, float& radius);
    // Fixed radius := radius >= 0; InitialCircle (its failure does not stop the fit); Fit.
    int FitPlanarCircle(const CObjPtCloud* planar, float* centre, float& radius);
    // The points turned into the frame of their least-squares plane (normal -> z, plane centre
    // -> origin), z set to 0, normals zero. rotation row by row; p_plane = R p + t.
    void ProjectToPlane(CObjPtCloud* cloud, CObjPtCloud* planar, float* rotation, float* translation,
                        float* normal);
    // Plane, planar fit, circle in document coordinates with the plane normal. 0 or -1.
    int FitCircleToCloud(CObjPtCloud* cloud, float radius, CObjCircle* circle);
    // Command 33126: dialog 336 "Fit Circle" preset to the XY calibration radius, then one circle
    // per selected cloud in the group "Fitted circle"; "Fitting failed" for a cloud that fails.
    void FitCircle(const std::vector<CQNLObject*>& selection);

    bool m_bFixedRadius = true;
    bool m_bVerbose = true;

private:
    int ParameterCount() const { return m_bFixedRadius ? 2 : 3; }
    // The radius the residuals use while it is fixed (set by Fit).
    float m_fFixedValue = 0.0f;
};
