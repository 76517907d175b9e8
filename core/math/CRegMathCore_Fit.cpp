// CRegMathCore: best-fit line and plane from the scatter matrix, plane fit by SVD, and the
// ellipse in space.

#include <cmath>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/CRegMathCore.h"
#include "core/math/QnlSvd3.h"

// Reduces line and plane fitting to an eigenproblem of the 3 by 3 scatter matrix about the
// centroid, and builds the fit of an ellipse in space on top of the plane fit. FitLine and
// FitPlane differ only in the flag they pass to the shared routine. The ellipse path goes from
// FitPlane through RotationToZ and FitEllipse2D and then rotates the centre back. FitPlaneSvd is a
// separate route with float input sums and a singular value decomposition. In each routine a
// return of 1 comes before an output is written.
int CRegMathCore::FitLineOrPlane(const float* xyz, int n, bool line, double centroid[3], double axis[3]) const
{
    if (n < 1)
        return 1;
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++)
            c[k] += static_cast<double>(xyz[3 * i + k]);
    for (double& v : c)
        v /= n;
    double s[3][3] = {};
    for (int i = 0; i < n; i++) {
        double q[3];
        for (int k = 0; k < 3; k++)
            q[k] = static_cast<double>(xyz[3 * i + k]) - c[k];
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                s[j][k] += q[j] * q[k];
    }
    // For the line, tr(S) I - S: its smallest eigenvalue belongs to the direction with the
    // smallest sum of squared distances to the line.
    double m[9];
    // Both cases end in a search for the smallest eigenvalue. For points (-1,0,0), (0,0,0),
    // (1,0,0) S is diag(2,0,0), so the line matrix is diag(0,2,2) and its smallest eigenvalue
    // picks the X axis.
    for (int j = 0; j < 3; j++)
        for (int k = 0; k < 3; k++)
            m[3 * j + k] = line ? -s[j][k] : s[j][k];
    if (line) {
        m[0] = s[1][1] + s[2][2];
        m[4] = s[0][0] + s[2][2];
        m[8] = s[0][0] + s[1][1];
    }
    double wr[3], wi[3], z[9];
    if (EigenGeneral(3, m, wr, wi, z) != 0)
        return 1;
    // The matrix is symmetric, so its eigenvalues are real and wi is not consulted. On a tie the
    // lower index wins.
    int j = wr[0] > wr[1] ? 1 : 0;
    if (wr[j] > wr[2])
        j = 2;
    // Eigenvector j is column j of the row-major z, hence the stride of 3. A vector of almost no
    // length is left undivided.
    double len = std::sqrt(z[j] * z[j] + z[3 + j] * z[3 + j] + z[6 + j] * z[6 + j]);
    if (len < 2.220446049250313e-16)
        len = 1.0;
    for (int k = 0; k < 3; k++) {
        axis[k] = z[3 * k + j] / len;
        centroid[k] = c[k];
    }
    return 0;
}

int CRegMathCore::FitLine(const float* xyz, int n, double centroid[3], double direction[3]) const
{
    return FitLineOrPlane(xyz, n, true, centroid, direction);
}

int CRegMathCore::FitPlane(const float* xyz, int n, double centroid[3], double normal[3]) const
{
    return FitLineOrPlane(xyz, n, false, centroid, normal);
}

int CRegMathCore::FitPlaneSvd(const float* xyz, int n, float centroid[3], float normal[3]) const
{
    if (n < 1)
        return 1;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++)
            sum[k] += xyz[3 * i + k];
    float c[3];
    for (int k = 0; k < 3; k++)
        c[k] = sum[k] / static_cast<float>(n);
    // Column-major scatter matrix: the float products summed in double, each off-diagonal sum
    // formed once and mirrored (the products are the same either way round).
    double a[9] = {};
    for (int i = 0; i < n; i++) {
        // The centroid and these differences are single precision, so results can differ slightly
        // from FitPlane, which converts to double before subtracting.
        const float q[3] = {xyz[3 * i] - c[0], xyz[3 * i + 1] - c[1], xyz[3 * i + 2] - c[2]};
        a[0] += static_cast<double>(q[0] * q[0]);
        a[1] += static_cast<double>(q[1] * q[0]);
        a[2] += static_cast<double>(q[2] * q[0]);
        a[4] += static_cast<double>(q[1] * q[1]);
        a[5] += static_cast<double>(q[2] * q[1]);
        a[8] += static_cast<double>(q[2] * q[2]);
    }
    a[3] = a[1];
    a[6] = a[2];
    a[7] = a[5];
    double sv[3], u[9];
    QnlSvd3::LeftSingularVectors(a, sv, u);
    // The normal is the third column of the column-major u, elements 6 to 8. This relies on the
    // smallest singular value coming last.
    for (int k = 0; k < 3; k++) {
        centroid[k] = c[k];
        normal[k] = static_cast<float>(u[k + 6]);
    }
    return 0;
}

int CRegMathCore::FitCircle3D(const float* xyz, int n, CMathVector& normal, double& angle, CMathVector& centre, double& a, double& b) const
{
    double c[3], nv[3];
    if (FitPlane(xyz, n, c, nv) != 0)
        return 1;
    CMathMatrix R(3, 3);
    if (RotationToZ(nv, R) != 0)
        return 1;
    // Rotating the plane normal onto Z lets the third coordinate be dropped without distorting the
    // shape in the plane. One or two points pass the plane fit but are turned down by
    // FitEllipse2D.
    CMathMatrix planar(n, 2);
    for (int i = 0; i < n; i++)
        for (int r = 0; r < 2; r++)
            planar(i, r) = R(r, 0) * xyz[3 * i] + R(r, 1) * xyz[3 * i + 1] + R(r, 2) * xyz[3 * i + 2];
    CMathVector centre2(2);
    double fitAngle = 0.0, fitA = 0.0, fitB = 0.0;
    if (FitEllipse2D(1, planar, fitAngle, centre2, fitA, fitB) != 0)
        return 1;
    // The plane passes through the centroid, so the centroid's rotated Z is the height of the
    // whole plane; the ellipse centre takes it as its third coordinate.
    const double local[3] = {centre2[0], centre2[1], R(2, 0) * c[0] + R(2, 1) * c[1] + R(2, 2) * c[2]};
    for (int k = 0; k < 3; k++) {
        // R is a rotation, so its transpose undoes it; hence R(row, k) here. The angle is not
        // turned back and stays relative to the X axis of the rotated frame.
        centre[k] = R(0, k) * local[0] + R(1, k) * local[1] + R(2, k) * local[2];
        normal[k] = nv[k];
    }
    angle = fitAngle;
    a = fitA;
    b = fitB;
    return 0;
}

int CRegMathCore::FitEllipse3D(const float* xyz, int n, double normal[3], double& angle, double centre[3], double& a,
                               double& b) const
{
    CMathVector nv(3), cv(3);
    double fitAngle = 0.0, fitA = 0.0, fitB = 0.0;
    if (FitCircle3D(xyz, n, nv, fitAngle, cv, fitA, fitB) != 0)
        return 1;
    for (int k = 0; k < 3; k++) {
        normal[k] = nv[k];
        centre[k] = cv[k];
    }
    angle = fitAngle;
    a = fitA;
    b = fitB;
    return 0;
}
