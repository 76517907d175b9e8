/*
 * Fits B-spline curves and Bezier patches to points whose right answer is known beforehand, and
 * checks sizes, knots and distances. Each fit goes through a short-lived calculator object that
 * writes its result into the curve or surface it was given, which the helpers then evaluate.
 * Several tests keep one curve or surface through many fits, so the last successful result is the
 * state a refused fit must leave in place, and the order of the calls matters. Refusals are
 * reported as -1 by interpolation and patch fits, but as 1 by the least-squares and smoothing
 * fits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathSpMatrix.h"
#include "core/math/CMathVector.h"
#include "fitting/CCalcBSplineCurve.h"
#include "fitting/CCalcBSplineSurface.h"
#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/primitives/CObjBSplineSurface.h"
#include "tests/fitting/FitFixtures.h"

using namespace fitfix;

namespace {

void Fill(CObjPointCloud& cloud, const std::vector<V>& pts)
{
    for (const V& v : pts)
        cloud.AddPoint(v.x, v.y, v.z);
}

// The check inside is not fatal: if the evaluation fails, the test is marked as failed but goes on
// with the contents of p, which starts as zeros.
std::vector<double> Point(CObjBSplineCurve& c, double t)
{
    std::vector<double> p(3, 0.0);
    EXPECT_TRUE(CCalcBSplineCurve(&c).Evaluate(t, p.data()));
    return p;
}

std::vector<double> Knots(const CObjBSplineCurve& c)
{
    std::vector<double> k;
    for (int i = 0; i < c.GetNumKnots(); ++i)
        k.push_back(c.GetKnot(i));
    return k;
}

// Points on a smooth space curve, parameter 0 .. 1.
std::vector<V> Helix(int m)
{
    std::vector<V> out;
    for (int i = 0; i < m; ++i) {
        // Runs from exactly 0 to exactly 1, so m must be at least 2; a single point would divide 0
        // by 0. The curve turns through 2 radians at radius 10 while rising by 4.
        const float s = static_cast<float>(i) / (m - 1);
        out.push_back({10 * std::cos(2 * s), 10 * std::sin(2 * s), 4 * s});
    }
    return out;
}

// The patch point at (u, v) from its nets (Bernstein form, knots 0 and 1 only).
void PatchPoint(const CObjBSplineSurface& s, double u, double v, double* out)
{
    // The loop builds the binomial coefficient factor by factor: for n = 3 and i = 2 it goes 1, 3,
    // 3. At t = 0 and t = 1 the result relies on pow(0, 0) being 1.
    auto bern = [](int n, int i, double t) {
        double c = 1;
        for (int k = 1; k <= i; ++k)
            c = c * (n - k + 1) / k;
        return c * std::pow(t, i) * std::pow(1 - t, n - i);
    };
    // The row index of each net belongs to u and the column index to v; swapping them would go
    // unnoticed only on symmetric nets.
    const CMathMatrix* nets[3] = {s.GetControlX(), s.GetControlY(), s.GetControlZ()};
    for (int c = 0; c < 3; ++c) {
        out[c] = 0;
        for (int i = 0; i <= s.GetDegreeU(); ++i)
            for (int j = 0; j <= s.GetDegreeV(); ++j)
                out[c] += bern(s.GetDegreeU(), i, u) * bern(s.GetDegreeV(), j, v) * (*nets[c])(i, j);
    }
}

} // namespace

TEST(BSplineCurveFits, InterpolationThroughThePoints)
{
    CObjBSplineCurve c(1);
    CObjPointCloud two(0, true);
    Fill(two, {{0, 0, 0}, {3, 6, 9}});
    ASSERT_EQ(CCalcBSplineCurve(&c).Interpolate(&two, 3), 0);
    // Two points leave no inner knots, so the cubic is a single span and its control points divide
    // the segment evenly: control point 1 is (1, 2, 3).
    EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(c.GetNumControlPoints(), 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.GetControlPointCoord(i, k), (k + 1) * 3.0 * i / 3.0, 1e-12) << i << " " << k;
    EXPECT_EQ(Point(c, 1.0), (std::vector<double>{3, 6, 9})) << "the last knot: the last control point";
    EXPECT_EQ(Point(c, 0.0), (std::vector<double>{0, 0, 0}));

    // Through every point at its knot.
    CObjPointCloud pts(0, true);
    const std::vector<V> helix = Helix(9);
    Fill(pts, helix);
    ASSERT_EQ(CCalcBSplineCurve(&c).Interpolate(&pts, 3), 0);
    // Nine points give 9 + 2 = 11 control points, and 11 + 3 + 1 = 15 knots.
    EXPECT_EQ(c.GetNumKnots(), 15);
    EXPECT_EQ(c.GetNumControlPoints(), 11);
    EXPECT_EQ(c.GetDegree(), 3);
    for (int i = 0; i < 9; ++i) {
        // The first knot value is repeated, so the parameter of point i is knot 3 + i: point 0 is
        // at knot 3 and point 8 at knot 11, the first of the closing ones.
        const std::vector<double> p = Point(c, c.GetKnot(3 + i));
        EXPECT_NEAR(p[0], helix[i].x, 1e-5);
        EXPECT_NEAR(p[1], helix[i].y, 1e-5);
        EXPECT_NEAR(p[2], helix[i].z, 1e-5);
    }

    // Fewer than two points: a failure, the curve as it was.
    CObjPointCloud one(0, true);
    Fill(one, {{1, 1, 1}});
    EXPECT_EQ(CCalcBSplineCurve(&c).Interpolate(&one, 3), -1);
    EXPECT_EQ(c.GetNumControlPoints(), 11);
    EXPECT_EQ(c.GetNumKnots(), 15);
}

TEST(BSplineCurveFits, ChordKnotsKeepIdenticalNeighboursApart)
{
    CObjBSplineCurve c(1);
    // CalcChordKnots is called here without a fit and takes no degree argument, so the curve must
    // know its degree first; it decides how often the end knots repeat.
    c.SetDegree(3);
    CObjPointCloud pts(0, true);
    Fill(pts, {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const CMathMatrix Q(pts.m_Points);
    CCalcBSplineCurve(&c).CalcChordKnots(Q);
    // The chords are 0, 2, 0 and 1. Each zero chord counts as dmin = 0.025, which makes the total
    // 3.05 and the inner knots about 0.0082, 0.6639 and 0.6721. With plain chord lengths,
    // identical neighbours would share one parameter.
    const double dmin = 0.1 / 4, S = dmin + 2 + dmin + 1;
    const std::vector<double> want = {0, 0, 0, 0, dmin / S, (dmin + 2) / S, (2 * dmin + 2) / S, 1, 1, 1, 1};
    const std::vector<double> got = Knots(c);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-12) << k;
}

TEST(BSplineCurveFits, LeastSquaresSizesAndFit)
{
    CObjPointCloud pts(0, true);
    const std::vector<V> helix = Helix(30);
    Fill(pts, helix);
    CObjBSplineCurve c(1);
    ASSERT_EQ(CCalcBSplineCurve(&c).Interpolate(&pts, 3), 0);
    // The refused cases are degree 0, three control points for a cubic that needs four, five
    // points for a cubic with four control points, as many control points as points, more control
    // points than points, and six control points for four points.
    struct Bad {
        int degree, count, points;
    } bad[] = {{0, 4, 30}, {3, 3, 30}, {3, 4, 5}, {3, 30, 30}, {3, 31, 30}, {2, 6, 4}};
    for (const Bad& b : bad) {
        CObjPointCloud few(0, true);
        Fill(few, std::vector<V>(helix.begin(), helix.begin() + b.points));
        EXPECT_EQ(CCalcBSplineCurve(&c).FitLeastSquares(&few, 3, b.degree, b.count), 1)
            << b.degree << " " << b.count << " " << b.points;
        // 32 is the 30 + 2 control points left by the interpolation above.
        EXPECT_EQ(c.GetNumControlPoints(), 32) << "curve untouched";
    }
    CObjPointCloud same(0, true);
    // Eight equal points have a total chord length of 0, so the chords cannot be scaled to
    // parameters from 0 to 1.
    Fill(same, std::vector<V>(8, V{1, 2, 3}));
    EXPECT_EQ(CCalcBSplineCurve(&c).FitLeastSquares(&same, 3, 3, 5), 1) << "no chord parameters";
    EXPECT_EQ(c.GetNumControlPoints(), 32);

    // A smooth curve: close everywhere, through the end points exactly.
    for (int count : {4, 8}) {
        ASSERT_EQ(CCalcBSplineCurve(&c).FitLeastSquares(&pts, 3, 3, count), 0);
        EXPECT_EQ(c.GetNumControlPoints(), count);
        EXPECT_EQ(c.GetNumKnots(), count + 4);
        // Compared without a tolerance: the end control points have to be the end points
        // themselves, not the outcome of a solve with rounding.
        EXPECT_EQ(c.GetControlPointCoord(0, 0), helix[0].x);
        EXPECT_EQ(c.GetControlPointCoord(count - 1, 2), helix.back().z);
        CObjPtCloud samples;
        CCalcBSplineCurve(&c).SampleCurve(400, &samples);
        // Measures to the nearest sample instead of comparing at equal parameters, because the fit
        // may run through the same shape at another speed. The bounds therefore also include the
        // gap between samples.
        for (const V& h : helix) {
            float best = 1e30f;
            for (const CQNLPt& s : samples.m_Points)
                best = std::min(best, std::hypot(s.x - h.x, s.y - h.y, s.z - h.z));
            EXPECT_LT(best, count == 4 ? 0.6f : 0.02f) << count; // one span: a single cubic over the arc
        }
    }
}

TEST(BSplineCurveFits, SmoothingSizesGaussRulesAndLines)
{
    // Gauss rules of 2 .. 5 points integrate x^k exactly up to k = 2q - 1; others stay 0.
    for (int q = 1; q <= 6; ++q) {
        // For q = 1 and q = 6 the call leaves the vectors at zero, so every sum is 0.
        CMathVector x(q), w(q);
        CCalcBSplineCurve::GetGaussPoints(x, w);
        for (int k = 0; k < 2 * q; ++k) {
            double sum = 0;
            for (int i = 0; i < q; ++i)
                sum += w[i] * std::pow(x[i], k);
            // The integral of x^k over -1 .. 1: odd powers cancel and even ones give 2 / (k + 1),
            // so k = 2 gives 2/3.
            const double exact = k % 2 ? 0.0 : 2.0 / (k + 1);
            EXPECT_NEAR(sum, (q >= 2 && q <= 5) ? exact : 0.0, 1e-12) << q << " " << k;
        }
    }

    CObjPointCloud pts(0, true);
    const std::vector<V> helix = Helix(20);
    Fill(pts, helix);
    CObjBSplineCurve c(1);
    ASSERT_EQ(CCalcBSplineCurve(&c).Interpolate(&pts, 3), 0);
    // The first two cases have only degree + 2 points, which is still too few. The other three
    // have enough points, but degrees outside 3 .. 6.
    struct Bad {
        int degree, points;
    } bad[] = {{3, 5}, {4, 6}, {2, 20}, {1, 20}, {7, 20}};
    for (const Bad& b : bad) {
        CObjPointCloud few(0, true);
        Fill(few, std::vector<V>(helix.begin(), helix.begin() + b.points));
        EXPECT_EQ(CCalcBSplineCurve(&c).FitSmoothing(&few, b.degree, 3, 0.5), 1) << b.degree << " " << b.points;
        EXPECT_EQ(c.GetNumControlPoints(), 22);
        EXPECT_EQ(c.GetDegree(), 3);
    }

    for (int degree = 3; degree <= 6; ++degree) {
        // The Gram matrix of the second-derivative basis sums to the length of 0 .. 1.
        ASSERT_EQ(CCalcBSplineCurve(&c).FitSmoothing(&pts, degree, 3, 0.5), 0);
        EXPECT_EQ(c.GetNumControlPoints(), degree + 19);
        // Two fewer than the control points, since taking two derivatives removes two
        // coefficients. Degree 3 gives 22 control points, 20 rows and a band of one entry on
        // either side of the diagonal.
        const int rows = degree + 17;
        CMathSpMatrix G(rows, rows, degree - 2, degree - 2);
        CCalcBSplineCurve(&c).CalcGramMatrix(G);
        // Basis functions add up to 1 at every parameter, so the sum of the integrals of all their
        // products is the integral of 1 over 0 .. 1. The inner loop stays within the band, where
        // all nonzero entries lie.
        double sum = 0;
        for (int i = 0; i < rows; ++i)
            for (int k = std::max(0, i - degree + 2); k <= std::min(rows - 1, i + degree - 2); ++k)
                sum += G(i, k);
        EXPECT_NEAR(sum, 1.0, 1e-9) << degree;

        // Points on a straight line cost no bending: the fit goes through them.
        CObjPointCloud line(0, true);
        for (int i = 0; i < 12; ++i)
            line.AddPoint(1 + 2.0f * i * i / 11, -1 - 1.0f * i * i / 11, 0.5f * i * i / 11);
        ASSERT_EQ(CCalcBSplineCurve(&c).FitSmoothing(&line, degree, 3, 0.9), 0);
        for (int i = 0; i < 12; ++i) {
            const std::vector<double> p = Point(c, c.GetKnot(degree + i));
            EXPECT_NEAR(p[0], line.GetPoint(i)->x, 1e-6) << degree << " " << i;
            EXPECT_NEAR(p[2], line.GetPoint(i)->z, 1e-6) << degree << " " << i;
        }
    }

    // A larger weight trades closeness for smoothness.
    std::mt19937 rng(4);
    // The fixed seed keeps the noise the same from run to run with a given standard library.
    std::uniform_real_distribution<float> e(-0.2f, 0.2f);
    CObjPointCloud noisy(0, true);
    for (const V& h : Helix(40))
        noisy.AddPoint(h.x + e(rng), h.y + e(rng), h.z + e(rng));
    // Below any possible sum of squares, so the first weight passes. The weights must be listed in
    // rising order for the comparison to make sense.
    double previous = -1;
    for (double w : {0.001, 0.1, 0.9}) {
        ASSERT_EQ(CCalcBSplineCurve(&c).FitSmoothing(&noisy, 3, 3, w), 0);
        double sq = 0;
        for (int i = 0; i < 40; ++i) {
            const std::vector<double> p = Point(c, c.GetKnot(3 + i));
            const CQNLPoint* q = noisy.GetPoint(i);
            sq += (p[0] - q->x) * (p[0] - q->x) + (p[1] - q->y) * (p[1] - q->y) + (p[2] - q->z) * (p[2] - q->z);
        }
        EXPECT_GT(sq, previous) << w;
        previous = sq;
    }
}

TEST(BezierPatch, DegreesKnotsPlanesAndDegenerateInput)
{
    // Points of the tilted plane z = 0.2 x - 0.1 y + 3 spread over a 20 x 12 area.
    std::vector<V> plane;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 7; ++j) {
            const float x = 2.5f * i, y = 2.0f * j;
            plane.push_back({x, y, 0.2f * x - 0.1f * y + 3});
        }
    CObjPointCloud cloud(0, true);
    Fill(cloud, plane);
    CObjBSplineSurface s(1);
    ASSERT_EQ(CCalcBSplineSurface(&s).FitBezierPatch(&cloud, 3, 2, 3), 0);
    // A degree of n needs n + 1 control points and 2 (n + 1) knots: degree 2 in u gives 3 rows and
    // 6 knots, degree 3 in v gives 4 columns and 8 knots.
    EXPECT_EQ(s.GetControlX()->GetRows(), 3);
    EXPECT_EQ(s.GetControlX()->GetCols(), 4);
    EXPECT_EQ(s.GetKnotsU()->GetSize(), 6);
    EXPECT_EQ(s.GetKnotsV()->GetSize(), 8);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ((*s.GetKnotsU())[k], k < 3 ? 0.0 : 1.0);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ((*s.GetKnotsV())[k], k < 4 ? 0.0 : 1.0);
    EXPECT_EQ(s.GetDimension(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            // The patch lies in the plane only if every control point does, because the products
            // of Bernstein polynomials are linearly independent. The net can thus be checked
            // directly, without evaluating the patch.
            const double x = (*s.GetControlX())(i, j), y = (*s.GetControlY())(i, j), z = (*s.GetControlZ())(i, j);
            EXPECT_NEAR(z, 0.2 * x - 0.1 * y + 3, 1e-5) << "control point on the plane";
        }

    // Degrees 0: one control point, the mean of the points.
    ASSERT_EQ(CCalcBSplineSurface(&s).FitBezierPatch(&cloud, 3, 0, 0), 0);
    // With degrees 0 the patch is a constant, and the constant with the least sum of squared
    // distances is the mean.
    double mean[3] = {0, 0, 0};
    for (const V& p : plane)
        mean[0] += p.x / plane.size(), mean[1] += p.y / plane.size(), mean[2] += p.z / plane.size();
    EXPECT_NEAR((*s.GetControlX())(0, 0), mean[0], 1e-5);
    EXPECT_NEAR((*s.GetControlY())(0, 0), mean[1], 1e-5);
    EXPECT_NEAR((*s.GetControlZ())(0, 0), mean[2], 1e-5);

    // Fewer points than control points: the minimum-norm patch still passes through them.
    CObjPointCloud few(0, true);
    Fill(few, {{0, 0, 0}, {10, 0, 1}, {0, 5, 2}, {10, 5, 0}, {5, 2, 4}});
    // Five points stand against 4 x 4 = 16 unknowns per coordinate, so many patches fit equally
    // well and the solver has to cope with a rank-deficient system.
    ASSERT_EQ(CCalcBSplineSurface(&s).FitBezierPatch(&few, 3, 3, 3), 0);
    EXPECT_EQ(s.GetControlZ()->GetRows(), 4);

    // Points on a line have no spread across it: a failure, the surface as it was.
    CObjPointCloud row(0, true);
    Fill(row, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    // Degree 1 is asked for here, so finding degree 3 and four rows afterwards shows that the
    // previous patch survived.
    EXPECT_EQ(CCalcBSplineSurface(&s).FitBezierPatch(&row, 3, 1, 1), -1);
    EXPECT_EQ(s.GetDegreeU(), 3);
    EXPECT_EQ(s.GetControlZ()->GetRows(), 4);
}

// A bicubic patch over the anterior palate of a real upper-jaw scan (the vertices within 14 mm
// of the arch's middle, 9 to 23 mm behind the front of the scan) stays near its points.
TEST(BezierPatch, BicubicPatchOverThePalateOfARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    auto mesh = LoadScan("dental/upper_ios_100k.stl");
    ASSERT_TRUE(mesh);
    mesh->CalcBoundingBox();
    float b[6];
    mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The middle of the bounding box in x stands for the middle of the arch; b[2] below is the
    // lowest y, the front of the scan.
    const float xc = (b[0] + b[1]) * 0.5f;
    CObjPointCloud palate(0, true);
    for (const CQNLPt& p : mesh->m_Points)
        if (std::fabs(p.x - xc) < 14 && p.y > b[2] + 9 && p.y < b[2] + 23)
            palate.AddPoint(p.x, p.y, p.z);
    // Guards the distances below: a nearly empty selection would be fitted closely by 16 control
    // points and prove nothing.
    ASSERT_GT(palate.GetNumPoints(), 500);
    CObjBSplineSurface s(1);
    ASSERT_EQ(CCalcBSplineSurface(&s).FitBezierPatch(&palate, 3, 3, 3), 0);
    // Distance of every point to a 120 x 120 sampling of the patch.
    std::vector<double> samples;
    for (int i = 0; i <= 120; ++i)
        for (int j = 0; j <= 120; ++j) {
            // PatchPoint may be used because a Bezier patch has no inner knots. The grid holds 121
            // x 121 = 14641 points, stored as consecutive x, y, z values, hence the step of 3 in
            // the search.
            double q[3];
            PatchPoint(s, i / 120.0, j / 120.0, q);
            samples.insert(samples.end(), {q[0], q[1], q[2]});
        }
    double worst = 0, sum2 = 0;
    for (const CQNLPoint* p : palate.m_Points) {
        // The nearest sample is never closer than the patch itself, so both figures err on the
        // large side.
        double best = 1e30;
        for (std::size_t k = 0; k < samples.size(); k += 3)
            best = std::min(best, std::hypot(p->x - samples[k], p->y - samples[k + 1], p->z - samples[k + 2]));
        worst = std::max(worst, best);
        sum2 += best * best;
    }
    const double rms = std::sqrt(sum2 / palate.GetNumPoints());
    EXPECT_LT(rms, 1.0) << "mm";
    EXPECT_LT(worst, 3.0) << "mm";
    std::printf("palate patch: %d points, rms %.3f mm, worst %.3f mm\n", palate.GetNumPoints(), rms, worst);
}
