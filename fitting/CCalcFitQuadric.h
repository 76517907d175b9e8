#pragma once
// Quadric height patch: in a local frame whose third axis is the patch axis (normally a surface
// normal) and whose origin lies on the surface, the height is
//     w = h(u, v) = c0 u^2 + c1 u v + c2 v^2 + c3 u + c4 v,
// with (u, v, w) = R (p - origin) and R = CFitMath::RotationToDirection (axis). The fits find
// the five coefficients by weighted least squares; a display object built on a stored patch's
// floats evaluates the height and samples the patch. The point-list entry is a diagnostic:
// it fits an axis-parallel quadric of revolution, shows a sample of it and a line along the
// axis estimated from its normals in the active view, and always reports failure.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPointCloud;
class CObjPtCloud;

class CCalcFitQuadric : public CQNLBase {
public:
    // A fit object: no stored patch.
    CCalcFitQuadric();
    // A display object on the owner's origin (3), axis (3), extents (2: u, v) and coefficients
    // (5); the calculator reads them and owns none.
    CCalcFitQuadric(float* origin, float* axis, float* extents, float* coefficients);
    ~CCalcFitQuadric() override = default;

    // h(u, v) of the stored patch.
    float EvaluateHeight(float u, float v) const;
    // Empties the cloud, then for i = 0 .. nu-1 (outer) and j = 0 .. nv-1 (inner) appends
    // origin + u e1 + v e2 + h(u, v) e3 with u = eu / (nu - 1) i - eu / 2 and v likewise; e1..e3
    // the rows of the axis frame. A count below 2 puts its single sample at the middle.
    void MakeDisplayPoints(int nu, int nv, CObjPointCloud* cloud) const;

    // Fits the patch of a point-reference cloud: origin = the cloud point nearest to the mean,
    // axis = the normal of the plane of the points within 3.5 average point distances of it,
    // coefficients from all points, both extents = the largest extent of the cloud's stored
    // box. Returns 0; 1 (only the origin written) with fewer than 6 points near the origin or
    // an empty cloud; -1 when the plane or the 5 x 5 system cannot be solved.
    int FitPtrs(CObjPointCloud* cloud, float* origin, float* axis, float* extents, float* coefficients);
    // Fits the coefficients of records weighted by their states (weight = state / sum of the
    // states) in the frame of the given origin and axis; both extents = the largest extent of
    // the records' box. 0, or -1 with nothing written for no vector, fewer than 6 records, a
    // state sum that is not positive or a singular system.
    int FitPtrVector(const std::vector<CQNLPt*>* points, const float* origin, const float* axis, float* extents,
                     float* coefficients);
    // The diagnostic of a point list (EstimateAxisFromNormals); returns -1 in every case and
    // writes no output.
    int FitCloud(CObjPtCloud* cloud, float* origin, float* axis);

    // Least-squares a0 (x^2 + y^2) + a1 z^2 + a2 x + a3 y + a4 z + 1 = 0 (a quadric of
    // revolution about an axis parallel to z) as the implicit quadric q0..q8 of
    // q0 x^2 + q1 y^2 + q2 z^2 + q3 xy + q4 xz + q5 yz + q6 x + q7 y + q8 z + 1 = 0.
    // -1 when the 5 x 5 system is singular.
    int FitQuadricOfRevolution(CObjPtCloud* cloud, float* q);
    // Appends the points of the implicit quadric inside the box (xmin, xmax, ymin, ymax, zmin,
    // zmax) found along sample lines parallel to each axis, spaced about step apart (at least 2
    // per axis), then gives every appended point the unit gradient as its normal.
    void SampleImplicitQuadric(const float* box, const float* q, float step, CObjPtCloud* dest);
    // Fits the quadric of revolution, samples it, and fits a plane to the normals of the samples
    // nearest to the points: its normal estimates the axis. Shows the samples and a line from
    // the cloud's centre along the estimate in the active view. 0, or -1 when the quadric or
    // the plane of the normals cannot be fitted.
    int EstimateAxisFromNormals(CObjPtCloud* cloud);

private:
    // Weighted normal equations of the height fit, solved into the coefficients: -1 when the
    // system is singular (coefficients untouched).
    struct CHeightSystem {
        float A[25] = {};
        float b[5] = {};
        void Add(float u, float v, float w, float weight);
        int Solve(float* coefficients) const;
    };

    float* m_pOrigin = nullptr;
    float* m_pAxis = nullptr;
    float* m_pExtents = nullptr;
    float* m_pCoefficients = nullptr;
};
