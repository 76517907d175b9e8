// CRegMathCore: fit of a polyline with a given number of vertices to a point cloud by
// Gauss-Newton steps on the distances of the points to their nearest segments.

#include <algorithm>
#include <limits>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/CRegMathCore.h"
#include "core/services/QnlThreads.h"

namespace {

// Parameter t of the projection of X onto A + t (B - A); a segment of zero length gives 0.
double SegmentParameter(const double X[3], const double A[3], const double B[3])
{
    // The result is not clamped. With A = (0,0,0), B = (2,0,0), X = (3,1,0), num is 6 and len2 is
    // 4, so t is 1.5, beyond B.
    double num = 0.0, len2 = 0.0;
    for (int k = 0; k < 3; k++) {
        num += (X[k] - A[k]) * (B[k] - A[k]);
        len2 += (B[k] - A[k]) * (B[k] - A[k]);
    }
    return len2 > 0.0 ? num / len2 : 0.0;
}

} // namespace

// Starts from PolylineStart, then repeats: residuals and Jacobian, least-squares step, update.
// Using up all 30 passes still counts as success.
int CRegMathCore::SolvePointsIterative(const float* xyz, int n, int m, std::vector<float>& vertices) const
{
    if (m < 2 || n < m)
        return 1;
    CMathMatrix points(n, 3);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++)
            points(i, k) = xyz[3 * i + k];
    CMathVector v(3 * m);
    if (PolylineStart(xyz, n, v) != 0)
        return 1;
    CMathVector r(3 * n), step(3 * m);
    CMathMatrix J(3 * n, 3 * m);
    for (int it = 0; it < 30; it++) {
        PolylineResiduals(points, v, r, J);
        // Zeroed before each solve, so no step from the previous pass can be applied twice if the
        // solve writes nothing.
        step.Assign(CMathVector(3 * m));
        J.SolveLeastSquares(r, step);
        for (int k = 0; k < 3 * m; k++)
            v[k] += step[k];
        // Tested after the update, so the last small step is kept. The limit means a combined move
        // of 0.001 over all vertex coordinates, in the units of the points.
        if (step.GetSquaredNorm() <= 1e-6)
            break;
    }
    // The coordinates are appended; what the caller already holds in vertices stays in front.
    for (int k = 0; k < 3 * m; k++)
        vertices.push_back(static_cast<float>(v[k]));
    return 0;
}

// Spreads the vertices evenly along the best-fit line between the outermost projections of the
// cloud, then snaps them to cloud points. The vertex count comes from the size of v.
int CRegMathCore::PolylineStart(const float* xyz, int n, CMathVector& v) const
{
    const int m = v.GetSize() / 3;
    double c[3], d[3];
    if (m < 2 || FitLine(xyz, n, c, d) != 0)
        return 1;
    // Dividing by the squared length keeps t correct even if the direction is not exactly of unit
    // length.
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double tmin = std::numeric_limits<double>::max(), tmax = -tmin;
    for (int i = 0; i < n; i++) {
        double t = 0.0;
        for (int k = 0; k < 3; k++)
            t += (xyz[3 * i + k] - c[k]) * d[k];
        t /= dd;
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
    }
    for (int j = 0; j < m; j++) {
        // The ends take tmin and tmax directly, free of rounding. With m = 4 and a range of 0 to 9
        // the parameters are 0, 3, 6, 9.
        double t = j == 0 ? tmin : j == m - 1 ? tmax : tmin + j * (tmax - tmin) / (m - 1);
        for (int k = 0; k < 3; k++)
            v[3 * j + k] = c[k] + t * d[k];
    }
    // Each vertex moves to its nearest cloud point (the first of equals).
    for (int j = 0; j < m; j++) {
        double best = std::numeric_limits<double>::max();
        int nearest = 0;
        for (int i = 0; i < n; i++) {
            double d2 = 0.0;
            for (int k = 0; k < 3; k++)
                d2 += (xyz[3 * i + k] - v[3 * j + k]) * (xyz[3 * i + k] - v[3 * j + k]);
            if (d2 < best) {
                best = d2;
                nearest = i;
            }
        }
        // Two vertices may land on the same cloud point. The zero-length segment between them is
        // handled in SegmentParameter and SegmentProjectionJacobian.
        for (int k = 0; k < 3; k++)
            v[3 * j + k] = xyz[3 * nearest + k];
    }
    return 0;
}

int CRegMathCore::PolylineResiduals(const CMathMatrix& points, const CMathVector& v, CMathVector& residuals, CMathMatrix& jacobian) const
{
    const int m = v.GetSize() / 3, n = points.GetRows();
    if (m < 2)
        return 1;
    // Each point fills only the six columns of its nearest segment, and that segment can change
    // between passes, so old entries must be cleared.
    jacobian.Fill(0.0);
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n), 256))
    for (int i = 0; i < n; i++) {
        const double X[3] = {points(i, 0), points(i, 1), points(i, 2)};
        int bestSeg = 0;
        double best = std::numeric_limits<double>::max(), bestT = 0.0;
        for (int k = 0; k + 1 < m; k++) {
            const double* A = v.GetData() + 3 * k;
            const double* B = A + 3;
            const double t = SegmentParameter(X, A, B);
            // The clamped value only ranks the segments by true distance; the raw t is kept for
            // the residual. For X = (3,1,0) and the segment (0,0,0) to (2,0,0), the squared
            // distance is 2, but the residual is (0,1,0), measured to the extended line.
            const double tc = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
            double d2 = 0.0;
            for (int c = 0; c < 3; c++)
                d2 += (X[c] - (A[c] + tc * (B[c] - A[c]))) * (X[c] - (A[c] + tc * (B[c] - A[c])));
            if (d2 < best) {
                best = d2;
                bestSeg = k;
                bestT = t;
            }
        }
        const double* A = v.GetData() + 3 * bestSeg;
        const double* B = A + 3;
        // Iteration i writes only rows 3i to 3i + 2 here and in the Jacobian, so threads do not
        // share entries.
        for (int c = 0; c < 3; c++)
            residuals[3 * i + c] = X[c] - (A[c] + bestT * (B[c] - A[c]));
        CMathMatrix block(3, 6);
        SegmentProjectionJacobian(X, A, B, block);
        // Neighbouring segments share a vertex, so their blocks overlap by three columns: segment
        // 0 uses columns 0 to 5, segment 1 uses 3 to 8.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 6; c++)
                jacobian(3 * i + r, 3 * bestSeg + c) = block(r, c);
    }
    return 0;
}

// Derivative of the foot point A + t (B - A), with t unclamped as in the residual: columns 0 to 2
// for A, 3 to 5 for B. The residual is X minus the foot, so the solved step is added to the
// vertices.
int CRegMathCore::SegmentProjectionJacobian(const double X[3], const double A[3], const double B[3], CMathMatrix& jacobian) const
{
    double d[3], L = 0.0, s = 0.0;
    for (int k = 0; k < 3; k++) {
        d[k] = B[k] - A[k];
        L += d[k] * d[k];
        s += (X[k] - A[k]) * d[k];
    }
    jacobian.Fill(0.0);
    if (L == 0.0) {  // the projection is A itself
        for (int k = 0; k < 3; k++)
            jacobian(k, k) = 1.0;
        return 0;
    }
    const double t = s / L;
    for (int k = 0; k < 3; k++) {
        // Quotient rule on t = s / L, where both s and L depend on A and B. For A = (0,0,0), B =
        // (2,0,0), X = (1,1,0), dtA for k = 0 is -0.75 + 0.5 = -0.25 and entry (0,0) is 2 * -0.25
        // + 0.5 = 0: sliding A along the segment does not move the foot.
        const double dtA = (2.0 * A[k] - X[k] - B[k]) / L + 2.0 * d[k] * s / (L * L);
        const double dtB = (X[k] - A[k]) / L - 2.0 * d[k] * s / (L * L);
        for (int i = 0; i < 3; i++) {
            jacobian(i, k) = d[i] * dtA + (i == k ? 1.0 - t : 0.0);
            jacobian(i, 3 + k) = d[i] * dtB + (i == k ? t : 0.0);
        }
    }
    return 0;
}
