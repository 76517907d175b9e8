#pragma once
// Stateless geometric routines, mostly in double precision, for the fits, the smoother and the
// meshing code: small vector routines, best-fit line and plane from the eigenvectors of the
// scatter matrix, plane fit by SVD, orthogonal-distance ellipse fits and the fit of a polyline
// to a point cloud by Gauss-Newton steps. Points come as n interleaved float triples
// (x0, y0, z0, x1, ...). Every routine returns 0 on success; none logs or reports anything.

#include <vector>

class CMathMatrix;
class CMathVector;

class CRegMathCore {
public:
    CRegMathCore() = default;
    virtual ~CRegMathCore() = default;

    // out = a x b in float arithmetic.
    int CrossProduct(const float a[3], const float b[3], float out[3]) const;
    // Divides v by its length; a length below 2^-52 leaves v unchanged.
    void Normalize(float v[3]) const;
    // Projects p onto the line through a and b: t = ((b - a).(p - a)) / |b - a|^2, foot =
    // a + t (b - a), dist2 = |p - foot|^2, all in float. Coincident a and b give 1 with t = 0
    // and foot = a.
    int ProjectPointOnLine(const float p[3], const float a[3], const float b[3], float& t, float foot[3], float& dist2) const;
    // Midpoint of the shortest connection of the lines p1 + s d1 and p2 + s d2. Parallel (or
    // zero) directions give 1 and the midpoint between p1 and its foot on the second line.
    int LineLineMidpoint(const double p1[3], const double d1[3], const double p2[3], const double d2[3], double out[3]) const;
    // The 3 x 3 rotation R (p' = R p) that turns v onto the positive Z axis. Returns 1 with R
    // untouched for |v| < 1e-4 or v on the negative Z axis.
    int RotationToZ(const double v[3], CMathMatrix& R) const;

    // Best-fit line of n points: centroid and unit direction (its largest component positive).
    // Returns 1 with the outputs unwritten when there are no points or the eigen routine fails
    // (for instance when all points coincide).
    int FitLine(const float* xyz, int n, double centroid[3], double direction[3]) const;
    // Best-fit plane of n points: centroid and unit normal; failures as FitLine.
    int FitPlane(const float* xyz, int n, double centroid[3], double normal[3]) const;
    // Best-fit plane by the SVD of the scatter matrix, in float; 1 when there are no points.
    // Centroid: the single-precision mean; scatter: float products summed in double; normal:
    // the left singular vector of the smallest singular value, as DGESVD gives it (QnlSvd3).
    int FitPlaneSvd(const float* xyz, int n, float centroid[3], float normal[3]) const;

    // Foot point of q (2 elements) on the axis-aligned ellipse x^2/a^2 + y^2/b^2 = 1 around the
    // origin, after exactly ten Newton steps.
    int NearestPointOnEllipse(const CMathVector& q, double a, double b, CMathVector& foot) const;
    // For the parameters (cx, cy, a, b, theta), residuals 2i and 2i + 1 are point i of the
    // n x 2 matrix minus its foot point on the ellipse. Mode 1 only; other modes return 1.
    int EllipseResiduals(int mode, const CMathMatrix& points, const CMathVector& params, CMathVector& residuals) const;
    // The 2n x 5 Jacobian of the foot points with respect to (cx, cy, a, b, theta). Modes 1, 2.
    int EllipseJacobian(int mode, const CMathMatrix& points, const CMathVector& params, CMathMatrix& jacobian) const;
    // Orthogonal-distance ellipse fit to the n x 2 points by 40 Gauss-Newton steps: angle of
    // the ellipse's X axis, centre (first two elements), semi-axes a >= b. Mode 1 only; fewer
    // than three points give 1.
    int FitEllipse2D(int mode, const CMathMatrix& points, double& angle, CMathVector& centre, double& a, double& b) const;
    // The ellipse in space that best fits n points: plane normal (3), angle, centre (3) and
    // semi-axes. Returns 1 when the plane fit or the ellipse fit fails.
    int FitCircle3D(const float* xyz, int n, CMathVector& normal, double& angle, CMathVector& centre, double& a, double& b) const;
    // The same ellipse into plain arrays: the plane normal (the eigenvector of the smallest
    // eigenvalue of the points' scatter matrix), the angle of axis a in the plane's
    // coordinates, the centre in space and the semi-axes a >= b, after 40 Gauss-Newton steps
    // started from the centroid with both semi-axes the root-mean-square distance from it.
    // Returns 1 with nothing written when the plane or the ellipse fit fails.
    int FitEllipse3D(const float* xyz, int n, double normal[3], double& angle, double centre[3], double& a, double& b) const;

    // Fits a polyline of m vertices to n points and appends the vertices (x, y, z each) to
    // vertices. Returns 1 for m < 2, fewer points than vertices or a failed start.
    int SolvePointsIterative(const float* xyz, int n, int m, std::vector<float>& vertices) const;
    // Start polyline: m = v.size / 3 vertices evenly along the best-fit line over the extent of
    // the points, each then moved to its nearest point. 1 for m < 2 or a failed line fit.
    int PolylineStart(const float* xyz, int n, CMathVector& v) const;
    // Residuals (3n) of the n x 3 points to their nearest segments of the polyline v and the
    // 3n x 3m Jacobian of the projection points. 1 for fewer than two vertices.
    int PolylineResiduals(const CMathMatrix& points, const CMathVector& v, CMathVector& residuals, CMathMatrix& jacobian) const;
    // 3 x 6 derivatives of the projection of X onto the line A + t (B - A) with respect to the
    // coordinates of A and B. A segment of zero length projects onto A: [I | 0].
    int SegmentProjectionJacobian(const double X[3], const double A[3], const double B[3], CMathMatrix& jacobian) const;

    // Eigenvalues (real parts wr, imaginary parts wi) and eigenvectors of the general real
    // n x n matrix given by rows. Column j of vectors (also by rows) belongs to eigenvalue j;
    // a real vector is divided by its component of largest magnitude, a complex pair (real
    // part in column j, imaginary in j + 1) by its component of largest modulus. Returns 1
    // when an eigenvalue needs more than 30 QR iterations or the matrix is zero.
    static int EigenGeneral(int n, const double* matrix, double* wr, double* wi, double* vectors);

private:
    int FitLineOrPlane(const float* xyz, int n, bool line, double centroid[3], double axis[3]) const;
};
