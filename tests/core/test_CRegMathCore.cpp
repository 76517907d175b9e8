/*
 * Runs the geometry and fitting routines of CRegMathCore on inputs whose answers are known from
 * elsewhere: small cases worked by hand, points generated from a chosen line, plane, circle or
 * ellipse, a densely sampled curve, and central differences for the Jacobians. The routines report
 * through their return code, where 0 means a normal result. A nonzero code may still come with a
 * defined output, as for parallel lines, or leave the outputs as they were, as for coincident
 * points in the line fit. The tests share no state, and kPi and Apply serve several of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/CRegMathCore.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Computes out = R v row by row. The arrays must not overlap, because the later rows still read v
// after out[0] has been written.
void Apply(const CMathMatrix& R, const double v[3], double out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = R(i, 0) * v[0] + R(i, 1) * v[1] + R(i, 2) * v[2];
}

} // namespace

TEST(CRegMathCore, FloatVectorRoutines)
{
    CRegMathCore rc;
    float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3];
    EXPECT_EQ(rc.CrossProduct(a, b, c), 0);
    EXPECT_EQ(c[2], 1.0f);
    // Length 5, so the first component becomes 3 / 5 = 0.6.
    float v[3] = {3, 0, 4};
    rc.Normalize(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    // A vector without length has to come back as zeros; a plain division by the length would give
    // 0 / 0, which is NaN.
    float zero[3] = {0, 0, 0};
    rc.Normalize(zero);
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_FALSE(std::isnan(zero[1]));

    // t is the fraction of the way from la to lb: (p - la).(lb - la) / |lb - la|^2 = 2 / 4 = 0.5.
    // d2 is the squared distance, so a point 2 away from its foot gives 4.
    float p[3] = {1, 2, 0}, la[3] = {0, 0, 0}, lb[3] = {2, 0, 0}, foot[3], t, d2;
    EXPECT_EQ(rc.ProjectPointOnLine(p, la, lb, t, foot, d2), 0);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(foot[0], 1.0f);
    EXPECT_FLOAT_EQ(d2, 4.0f);
    // Coincident line points: a defined answer, flagged.
    EXPECT_EQ(rc.ProjectPointOnLine(p, la, la, t, foot, d2), 1);
    // With no direction to project on, the foot is la itself, and d2 is 1^2 + 2^2 = 5.
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(foot[0], 0.0f);
    EXPECT_FLOAT_EQ(d2, 5.0f);
}

TEST(CRegMathCore, LineLineMidpoint)
{
    CRegMathCore rc;
    // The x axis and a line parallel to y through (0, 0, 2): closest points (0,0,0), (0,0,2).
    const double p1[3] = {5, 0, 0}, d1[3] = {1, 0, 0}, p2[3] = {0, -3, 2}, d2[3] = {0, 2, 0};
    // d2 has length 2, so this case also shows that directions need not be unit vectors.
    double out[3];
    EXPECT_EQ(rc.LineLineMidpoint(p1, d1, p2, d2, out), 0);
    EXPECT_NEAR(out[0], 0.0, 1e-12);
    EXPECT_NEAR(out[1], 0.0, 1e-12);
    EXPECT_NEAR(out[2], 1.0, 1e-12);
    // Parallel lines: midpoint between p1 and its foot on the other line.
    const double q2[3] = {7, 4, 0}, e2[3] = {-3, 0, 0};
    // The foot of (5, 0, 0) on the line y = 4 is (5, 4, 0), which puts the midpoint at (5, 2, 0).
    // Code 1 marks the parallel case, but out is still written.
    EXPECT_EQ(rc.LineLineMidpoint(p1, d1, q2, e2, out), 1);
    EXPECT_NEAR(out[0], 5.0, 1e-12);
    EXPECT_NEAR(out[1], 2.0, 1e-12);
    EXPECT_NEAR(out[2], 0.0, 1e-12);
    // A zero direction counts as parallel too: the midpoint of the two line points.
    const double none[3] = {0, 0, 0};
    EXPECT_EQ(rc.LineLineMidpoint(p1, d1, q2, none, out), 1);
    EXPECT_NEAR(out[0], 6.0, 1e-12);
    EXPECT_NEAR(out[1], 2.0, 1e-12);
}

TEST(CRegMathCore, RotationToZ)
{
    CRegMathCore rc;
    // up has length 5, so the input need not be normalised. tiny is not zero, yet its length of
    // 1e-5 is already too short to give a direction.
    const double up[3] = {0, 0, 5}, down[3] = {0, 0, -1}, tiny[3] = {1e-5, 0, 0}, x[3] = {1, 0, 0};
    CMathMatrix R(3, 3);
    ASSERT_EQ(rc.RotationToZ(up, R), 0);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(R(i, j), i == j ? 1.0 : 0.0);
    // The fill value shows whether a refused call touches R: after both refusals R(0, 0) must
    // still be 7.
    R.Fill(7.0);
    EXPECT_EQ(rc.RotationToZ(down, R), 1);
    EXPECT_EQ(rc.RotationToZ(tiny, R), 1);
    EXPECT_EQ(R(0, 0), 7.0);
    ASSERT_EQ(rc.RotationToZ(x, R), 0);
    double out[3];
    Apply(R, x, out);
    EXPECT_NEAR(out[2], 1.0, 1e-12);
    const double y[3] = {0, 1, 0};  // the axis (0, -1, 0) is kept
    Apply(R, y, out);
    EXPECT_NEAR(out[1], 1.0, 1e-12);
    // A rotation keeps lengths, so the whole length, sqrt(1 + 4 + 0.25) = sqrt(5.25), must end up
    // in the z component.
    const double v[3] = {1, -2, 0.5};
    ASSERT_EQ(rc.RotationToZ(v, R), 0);
    Apply(R, v, out);
    EXPECT_NEAR(out[0], 0.0, 1e-12);
    EXPECT_NEAR(out[1], 0.0, 1e-12);
    EXPECT_NEAR(out[2], std::sqrt(5.25), 1e-12);
}

TEST(CRegMathCore, EigenGeneralRealAndComplex)
{
    // m is a 3 by 3 matrix stored row by row, and failing is the return code expected from
    // EigenGeneral.
    struct Case {
        double m[9];
        int failing;
    };
    const Case cases[] = {
        {{2, 1, 0, 1, 3, 1, 0, 1, 4}, 0},        // symmetric
        {{0, -1, 0, 1, 0, 0, 0, 0, 2}, 0},       // eigenvalues i, -i, 2
        {{1, 2, 3, 0.5, -1, 4, 2, 0, 1e-3}, 0},  // general
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},        // zero matrix: no vectors
    };
    for (const Case& c : cases) {
        double wr[3], wi[3], z[9];
        ASSERT_EQ(CRegMathCore::EigenGeneral(3, c.m, wr, wi, z), c.failing);
        if (c.failing)
            continue;
        for (int j = 0; j < 3; j++) {
            // A (vr + i vi) = (lr + i li)(vr + i vi) for each eigenpair.
            const bool complexPart = wi[j] != 0.0;
            // A complex pair shares two columns of z: the real part in the first and the imaginary
            // part in the second, belonging to the eigenvalue with positive wi. Its conjugate
            // comes next and reads the same columns with the imaginary part negated. With wi = (1,
            // -1, 0), j = 1 reads columns 0 and 1 with sign -1.
            const int re = (complexPart && wi[j] < 0.0) ? j - 1 : j;
            const double sign = (complexPart && wi[j] < 0.0) ? -1.0 : 1.0;
            for (int i = 0; i < 3; i++) {
                double avr = 0, avi = 0;
                for (int k = 0; k < 3; k++) {
                    avr += c.m[3 * i + k] * z[3 * k + re];
                    // A real eigenvector has no imaginary column. Reading one anyway would take a
                    // neighbouring eigenvector, or run past the end of z for j = 2.
                    avi += complexPart ? c.m[3 * i + k] * sign * z[3 * k + re + 1] : 0.0;
                }
                const double vr = z[3 * i + re], vi = complexPart ? sign * z[3 * i + re + 1] : 0.0;
                EXPECT_NEAR(avr, wr[j] * vr - wi[j] * vi, 1e-12);
                EXPECT_NEAR(avi, wr[j] * vi + wi[j] * vr, 1e-12);
            }
        }
    }
}

TEST(CRegMathCore, LineAndPlaneFits)
{
    CRegMathCore rc;
    // Along a line parallel to -y: the direction comes back as +y.
    std::vector<float> line;
    // y runs from 0 down to -4, so the centroid lies at y = -2 although the direction is expected
    // as +y.
    for (int i = 0; i < 5; i++)
        line.insert(line.end(), {2.0f, -1.0f * i, 3.0f});
    double c[3], d[3];
    ASSERT_EQ(rc.FitLine(line.data(), 5, c, d), 0);
    EXPECT_NEAR(d[0], 0.0, 1e-12);
    EXPECT_NEAR(d[1], 1.0, 1e-12);
    EXPECT_NEAR(c[1], -2.0, 1e-12);
    // A tilted noisy line.
    std::vector<float> tilted;
    for (int i = 0; i < 50; i++) {
        // The noise moves points along (1, 0, -1), at right angles to the line direction (2, -1,
        // 2). That direction has length 3, hence the expected components 2/3, -1/3 and 2/3.
        float t = i * 0.1f, e = (i % 3 - 1) * 1e-3f;
        tilted.insert(tilted.end(), {1 + 2 * t + e, -t, 0.5f + 2 * t - e});
    }
    ASSERT_EQ(rc.FitLine(tilted.data(), 50, c, d), 0);
    EXPECT_NEAR(d[0], 2.0 / 3.0, 1e-3);
    EXPECT_NEAR(d[1], -1.0 / 3.0, 1e-3);
    EXPECT_NEAR(d[2], 2.0 / 3.0, 1e-3);

    std::vector<float> plane;
    // A 4 by 3 grid with x from 0 to 3 and y from 0 to 4, all at z = 7, so the centroid has x =
    // 1.5.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++)
            plane.insert(plane.end(), {1.0f * i, 2.0f * j, 7.0f});
    ASSERT_EQ(rc.FitPlane(plane.data(), 12, c, d), 0);
    EXPECT_NEAR(d[2], 1.0, 1e-12);
    EXPECT_NEAR(c[2], 7.0, 1e-12);
    float cf[3], nf[3];
    ASSERT_EQ(rc.FitPlaneSvd(plane.data(), 12, cf, nf), 0);
    // The sign of this normal is left open, whereas FitPlane above has to return +z for the same
    // points.
    EXPECT_NEAR(std::fabs(nf[2]), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(cf[0], 1.5f);

    // Equal eigenvalues (an octahedron): the lowest index wins, here the X axis.
    const std::vector<float> octa{1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
    ASSERT_EQ(rc.FitPlane(octa.data(), 6, c, d), 0);
    EXPECT_EQ(d[0], 1.0);

    // Coincident points: the eigen routine fails and the outputs stay as they were.
    const std::vector<float> same{1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Marker values: the three failing calls below must leave both of them in place.
    c[0] = d[0] = 42.0;
    EXPECT_EQ(rc.FitLine(same.data(), 3, c, d), 1);
    EXPECT_EQ(rc.FitPlane(same.data(), 3, c, d), 1);
    EXPECT_EQ(rc.FitLine(same.data(), 0, c, d), 1);
    EXPECT_EQ(c[0], 42.0);
    EXPECT_EQ(d[0], 42.0);
}

TEST(CRegMathCore, NearestPointOnEllipseMatchesDenseSampling)
{
    CRegMathCore rc;
    const double a = 3.0, b = 1.5;
    // The queries lie outside, inside and on the axes. The centre (0, 0) has two equally near
    // points, (0, 1.5) and (0, -1.5), so the test compares distances and not the positions of the
    // feet.
    const double queries[][2] = {{4, 0}, {0, 3}, {2, 1}, {-1, -2.5}, {0.5, 0.2}, {-5, 0.3}, {0, 0}};
    for (const auto& q : queries) {
        CMathVector qv(2), foot(2);
        qv[0] = q[0];
        qv[1] = q[1];
        ASSERT_EQ(rc.NearestPointOnEllipse(qv, a, b, foot), 0);
        double best = 1e300;
        // Neighbouring samples are at most 3 * 2 pi / 200000, about 9.4e-5, apart. Distance is
        // flat around its minimum, so the sampling error is far smaller than this step and fits
        // the 1e-6 tolerance.
        for (int k = 0; k < 200000; k++) {
            double t = 2 * kPi * k / 200000;
            double dx = a * std::cos(t) - q[0], dy = b * std::sin(t) - q[1];
            best = std::min(best, dx * dx + dy * dy);
        }
        double dx = foot[0] - q[0], dy = foot[1] - q[1];
        // The foot must lie on the curve as well, since the right distance alone could also come
        // from a point off the ellipse.
        EXPECT_NEAR(foot[0] * foot[0] / (a * a) + foot[1] * foot[1] / (b * b), 1.0, 1e-9) << q[0] << "," << q[1];
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), std::sqrt(best), 1e-6) << q[0] << "," << q[1];
    }
}

TEST(CRegMathCore, EllipseFitRecoversParameters)
{
    CRegMathCore rc;
    struct Case { double cx, cy, a, b, theta; };
    // The second ellipse is taller than wide: the fit swaps its axes so that a >= b.
    const Case cases[] = {{1.0, -2.0, 3.0, 1.5, 0.4}, {0.5, 0.5, 1.0, 2.5, 0.0}};
    for (const Case& e : cases) {
        const int n = 40;
        CMathMatrix pts(n, 2);
        for (int i = 0; i < n; i++) {
            double t = 2 * kPi * i / n, x = e.a * std::cos(t), y = e.b * std::sin(t);
            // The point is built in the ellipse's own axes, then turned by theta and shifted to
            // the centre.
            pts(i, 0) = std::cos(e.theta) * x - std::sin(e.theta) * y + e.cx;
            pts(i, 1) = std::sin(e.theta) * x + std::cos(e.theta) * y + e.cy;
        }
        double angle = 0, a = 0, b = 0;
        CMathVector centre(2);
        ASSERT_EQ(rc.FitEllipse2D(1, pts, angle, centre, a, b), 0);
        EXPECT_NEAR(centre[0], e.cx, 1e-6);
        EXPECT_NEAR(centre[1], e.cy, 1e-6);
        EXPECT_NEAR(a, std::max(e.a, e.b), 1e-6);
        EXPECT_NEAR(b, std::min(e.a, e.b), 1e-6);
        // The major axis direction agrees up to the sign.
        const double major = e.a >= e.b ? e.theta : e.theta + kPi / 2;
        // An axis turned by pi is the same axis, so the cosine may be 1 or -1. The cosine is flat
        // there: 1e-6 admits an angle error of about 1.4e-3 rad.
        EXPECT_NEAR(std::fabs(std::cos(angle - major)), 1.0, 1e-6);
        // Every point lies on the fitted ellipse.
        CMathVector p(5), r(2 * n);
        // The parameter order is centre x, centre y, a, b, angle; the columns of EllipseJacobian
        // follow the same order.
        p[0] = centre[0]; p[1] = centre[1]; p[2] = a; p[3] = b; p[4] = angle;
        ASSERT_EQ(rc.EllipseResiduals(1, pts, p, r), 0);
        EXPECT_LT(r.GetSquaredNorm(), 1e-10);
    }
    // Each point takes two residuals, so two points need 4 entries in r and 4 rows in J.
    CMathMatrix two(2, 2), J(4, 5);
    CMathVector centre(2), p(5), r(4);
    double angle, a, b;
    EXPECT_EQ(rc.FitEllipse2D(1, two, angle, centre, a, b), 1);
    EXPECT_EQ(rc.FitEllipse2D(2, two, angle, centre, a, b), 1);
    EXPECT_EQ(rc.EllipseResiduals(2, two, p, r), 1);
    EXPECT_EQ(rc.EllipseJacobian(3, two, p, J), 1);
}

TEST(CRegMathCore, EllipseJacobianMatchesFiniteDifferences)
{
    CRegMathCore rc;
    CMathMatrix pts(3, 2);
    // The first two points lie outside the ellipse set below and the third inside, so both sides
    // of the curve are covered.
    const double coords[3][2] = {{3.5, 0.2}, {-0.4, 2.1}, {1.0, -1.0}};
    for (int i = 0; i < 3; i++) {
        pts(i, 0) = coords[i][0];
        pts(i, 1) = coords[i][1];
    }
    CMathVector p(5);
    p[0] = 0.2; p[1] = -0.1; p[2] = 2.5; p[3] = 1.2; p[4] = 0.3;
    CMathMatrix J(6, 5);
    ASSERT_EQ(rc.EllipseJacobian(1, pts, p, J), 0);
    // Residuals are point minus foot, so the foot's derivative is minus theirs.
    for (int k = 0; k < 5; k++) {
        const double h = 1e-6;
        CMathVector pp(5), pm(5), rp(6), rm(6);
        // Both copies start again from p for each k, so that just one parameter is shifted at a
        // time.
        pp.Assign(p);
        pm.Assign(p);
        pp[k] += h;
        pm[k] -= h;
        rc.EllipseResiduals(1, pts, pp, rp);
        rc.EllipseResiduals(1, pts, pm, rm);
        for (int i = 0; i < 6; i++)
            EXPECT_NEAR(J(i, k), -(rp[i] - rm[i]) / (2 * h), 1e-5) << "row " << i << " param " << k;
    }
}

TEST(CRegMathCore, CircleInSpace)
{
    CRegMathCore rc;
    // A circle of radius 2 around (1, 2, 3) in the plane with normal (0, 1, 1) / sqrt 2.
    const double s = 1.0 / std::sqrt(2.0);
    // u and w are perpendicular unit vectors spanning the plane, and u x w = (0, s, s) is the
    // normal expected below, sign included.
    const double u[3] = {1, 0, 0}, w[3] = {0, s, -s};
    std::vector<float> pts;
    for (int i = 0; i < 36; i++) {
        double t = 2 * kPi * i / 36;
        for (int k = 0; k < 3; k++)
            pts.push_back(static_cast<float>((k + 1) + 2 * (std::cos(t) * u[k] + std::sin(t) * w[k])));
    }
    CMathVector normal(3), centre(3);
    double angle, a, b;
    ASSERT_EQ(rc.FitCircle3D(pts.data(), 36, normal, angle, centre, a, b), 0);
    EXPECT_NEAR(normal[1], s, 1e-6);
    EXPECT_NEAR(normal[2], s, 1e-6);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(centre[k], k + 1.0, 1e-5);
    EXPECT_NEAR(a, 2.0, 1e-5);
    EXPECT_NEAR(b, 2.0, 1e-5);
    const std::vector<float> same(9, 1.0f);
    EXPECT_EQ(rc.FitCircle3D(same.data(), 3, normal, angle, centre, a, b), 1);
}

TEST(CRegMathCore, EllipseInSpace)
{
    // Semi-axes 5 and 2 around (1, 2, 3) in a horizontal plane, axis a turned by 0.6 rad.
    CRegMathCore rc;
    std::vector<float> pts;
    const double turn = 0.6;
    for (int i = 0; i < 40; i++) {
        const double t = 2 * kPi * i / 40, x = 5 * std::cos(t), y = 2 * std::sin(t);
        pts.push_back(static_cast<float>(1 + x * std::cos(turn) - y * std::sin(turn)));
        pts.push_back(static_cast<float>(2 + x * std::sin(turn) + y * std::cos(turn)));
        pts.push_back(3.0f);
    }
    double normal[3], centre[3], angle = 0, a = 0, b = 0;
    ASSERT_EQ(rc.FitEllipse3D(pts.data(), 40, normal, angle, centre, a, b), 0);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-6);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(centre[k], k + 1.0, 1e-4);
    EXPECT_NEAR(a, 5.0, 1e-4);
    EXPECT_NEAR(b, 2.0, 1e-4);
    // The major axis repeats after half a turn, so the difference is reduced by multiples of pi:
    // an angle of 0.6 - pi would count as equal to 0.6.
    EXPECT_NEAR(std::remainder(angle - turn, kPi), 0.0, 1e-4);
    const std::vector<float> two = {0, 0, 0, 1, 0, 0};
    EXPECT_EQ(rc.FitEllipse3D(two.data(), 2, normal, angle, centre, a, b), 1);
}

TEST(CRegMathCore, SegmentProjectionJacobianMatchesFiniteDifferences)
{
    CRegMathCore rc;
    const double X[3] = {0.3, 1.2, -0.5}, A[3] = {0, 0, 0}, B[3] = {2, 0.5, 0.1};
    // Rows are the coordinates of the projected point; columns 0 to 2 belong to A and 3 to 5 to B.
    CMathMatrix J(3, 6);
    ASSERT_EQ(rc.SegmentProjectionJacobian(X, A, B, J), 0);
    // Projection point as a function of the six coordinates (A, B).
    auto project = [&](const double* ab, double* out) {
        // The parameter s / L is not clamped to the segment. For the data here it is 1.15 / 4.26,
        // about 0.27, so the foot lies between A and B.
        double d[3], L = 0, s = 0;
        for (int k = 0; k < 3; k++) {
            d[k] = ab[3 + k] - ab[k];
            L += d[k] * d[k];
            s += (X[k] - ab[k]) * d[k];
        }
        for (int k = 0; k < 3; k++)
            out[k] = ab[k] + s / L * d[k];
    };
    for (int c = 0; c < 6; c++) {
        double plus[6], minus[6], pp[3], pm[3];
        for (int k = 0; k < 3; k++) {
            plus[k] = minus[k] = A[k];
            plus[3 + k] = minus[3 + k] = B[k];
        }
        const double h = 1e-6;
        plus[c] += h;
        minus[c] -= h;
        project(plus, pp);
        project(minus, pm);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(J(i, c), (pp[i] - pm[i]) / (2 * h), 1e-7) << i << "," << c;
    }
    // A zero-length segment projects onto A.
    ASSERT_EQ(rc.SegmentProjectionJacobian(X, A, A, J), 0);
    // The projection is then A itself: its derivative is the identity with respect to A and zero
    // with respect to B.
    EXPECT_EQ(J(0, 0), 1.0);
    EXPECT_EQ(J(0, 3), 0.0);
    EXPECT_EQ(J(1, 0), 0.0);
}

TEST(CRegMathCore, PolylineFitFindsTheCorner)
{
    CRegMathCore rc;
    // Points along (0,0,0) -> (4,0,0) -> (4,3,0).
    std::vector<float> pts;
    for (int i = 0; i <= 40; i++)
        pts.insert(pts.end(), {0.1f * i, 0.0f, 0.0f});
    // Starting at 1 keeps the corner (4, 0, 0) from entering twice; the data has 41 + 30 = 71
    // points.
    for (int i = 1; i <= 30; i++)
        pts.insert(pts.end(), {4.0f, 0.1f * i, 0.0f});
    const int n = static_cast<int>(pts.size() / 3);
    std::vector<float> verts;
    ASSERT_EQ(rc.SolvePointsIterative(pts.data(), n, 3, verts), 0);
    ASSERT_EQ(verts.size(), 9u);
    // The ends lie at the ends of the data, the middle vertex at the corner.
    float corner = 1e9f;
    // Takes the vertex nearest to the corner in x and y, so the check does not depend on the order
    // in which the vertices come back.
    for (int j = 0; j < 3; j++)
        corner = std::min(corner, std::hypot(verts[3 * j] - 4.0f, verts[3 * j + 1]));
    EXPECT_LT(corner, 1e-2f);
    std::vector<float> untouched;
    // One vertex makes no segment, and two points are too few for three vertices. Both calls must
    // leave the output vector empty.
    EXPECT_EQ(rc.SolvePointsIterative(pts.data(), n, 1, untouched), 1);
    EXPECT_EQ(rc.SolvePointsIterative(pts.data(), 2, 3, untouched), 1);
    EXPECT_TRUE(untouched.empty());
    // One point and a single vertex of three coordinates: again there is no segment to project on.
    CMathMatrix P(1, 3), J(3, 3);
    CMathVector one(3), r(3);
    EXPECT_EQ(rc.PolylineResiduals(P, one, r, J), 1);
}
