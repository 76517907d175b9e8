#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fitting/CMathFloatBandMatrix.h"
#include "core/math/CMathFloatMatrix.h"
#include "fitting/CQNLSplineFunc.h"
#include "objects/primitives/CObjSplineCurve.h"
#include "tests/fitting/FitFixtures.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

std::vector<float> Xyz(const CQNLPt& p)
{
    return {p.x, p.y, p.z};
}

void ExpectPoint(const CQNLPt& p, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-5f) << what;
    EXPECT_NEAR(p.y, y, 1e-5f) << what;
    EXPECT_NEAR(p.z, z, 1e-5f) << what;
}

// Largest distance of the points to the curve (the square root of CalcDistances' values).
float MaxDistance(CObjPtCloud& pts, CObjSplineCurve& c)
{
    std::vector<float> d(pts.m_Points.size());
    CQNLSplineFunc().CalcDistances(&pts, &c, 1e-6f, d.data());
    return std::sqrt(*std::max_element(d.begin(), d.end()));
}

// A noisy height profile cut from a real scan: the vertices of lower_full_16k.stl within
// 0.5 mm of the plane x = centre, ordered along y, the highest vertex of each 0.5 mm step.
bool ScanProfile(CObjPtCloud& out)
{
    auto mesh = fitfix::LoadScan("dental/lower_full_16k.stl");
    if (!mesh)
        return false;
    mesh->CalcBoundingBox();
    float b[6];
    mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float xc = (b[0] + b[1]) * 0.5f;
    std::map<int, CQNLPt> top;
    for (const CQNLPt& p : mesh->m_Points) {
        if (std::fabs(p.x - xc) > 0.5f)
            continue;
        const int bin = static_cast<int>(std::floor((p.y - b[2]) / 0.5f));
        auto it = top.find(bin);
        if (it == top.end() || p.z > it->second.z)
            top[bin] = p;
    }
    out.Clear();
    for (const auto& [bin, p] : top)
        out.AddPoint(Pt(p.x, p.y, p.z));
    out.CalcBoundingBox();
    return out.GetNumPoints() > 20;
}

} // namespace

TEST(SplineFunc, InterpolationKnotsAndHandles)
{
    CQNLSplineFunc f;
    CObjSplineCurve c;
    CObjPtCloud pl;
    // Two points: a straight segment at uniform speed.
    SetPoints(pl, {{1, 2, 3}, {4, 2, 6}});
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), 0);
    EXPECT_EQ(c.m_Knots, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(c.GetNumControlPoints(), 4);
    ExpectPoint(c.m_ControlPoints.m_Points[0], 1, 2, 3, "P0");
    ExpectPoint(c.m_ControlPoints.m_Points[1], 2, 2, 4, "P0 + (P1 - P0) / 3");
    ExpectPoint(c.m_ControlPoints.m_Points[2], 3, 2, 5, "P0 + 2 (P1 - P0) / 3");
    ExpectPoint(c.m_ControlPoints.m_Points[3], 4, 2, 6, "P1");
    EXPECT_EQ(c.m_ControlPoints.m_Points[1].colour, 0xC0C0C0);
    EXPECT_EQ(c.GetDegree(), 3);

    // Three points: a triple inner knot and the middle handles parallel to P2 - P0 at a third
    // of the neighbouring chords (3 and 4 long).
    SetPoints(pl, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), 0);
    EXPECT_EQ(c.m_Knots.size(), 11u);
    EXPECT_EQ(c.m_Knots[4], 3.0f / 7.0f);
    EXPECT_EQ(c.m_Knots[6], 3.0f / 7.0f);
    ASSERT_EQ(c.GetNumControlPoints(), 7);
    const auto& C = c.m_ControlPoints.m_Points;
    ExpectPoint(C[2], 3 - 0.6f, -0.8f, 0, "P1 - 1 d");
    ExpectPoint(C[3], 3, 0, 0, "P1");
    ExpectPoint(C[4], 3 + 0.8f, 4 * 0.8f / 3, 0, "P1 + 4/3 d");
    // Without an end tangent the third-last point is the midpoint of the one before and P2.
    ExpectPoint(C[5], (C[4].x + 3) / 2, (C[4].y + 4) / 2, 0, "end handle");
    // The curve passes through the points at their knots.
    float x, y, z;
    c.Evaluate(3.0f / 7.0f, x, y, z);
    EXPECT_NEAR(x, 3, 1e-5f);
    EXPECT_NEAR(y, 0, 1e-5f);

    // Given tangents: the start handle scales with the tangent's length, the end handle is
    // P(n-1) minus a third of the last chord times the tangent.
    const float s1[3] = {1, 0, 0}, s2[3] = {2, 0, 0}, e[3] = {0, 1, 0};
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, s1, e), 0);
    const float unitHandle = C[1].x;
    ExpectPoint(C[5], 3, 4 - 4.0f / 3, 0, "end tangent handle");
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, s2, nullptr), 0);
    EXPECT_NEAR(C[1].x, 2 * unitHandle, 1e-6f);
    EXPECT_NEAR(unitHandle, 1.0f, 1e-6f);

    // Coincident neighbours of an inner point: a zero tangent, the handles on the point.
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 2, 0}});
    float t[3];
    EXPECT_EQ(f.CalcTangent(&pl, 1, t), -1);
    EXPECT_EQ((std::vector<float>{t[0], t[1], t[2]}), (std::vector<float>{0, 0, 0}));
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), 0);
    EXPECT_EQ(Xyz(C[2]), Xyz(C[3]));
    EXPECT_EQ(Xyz(C[4]), Xyz(C[3]));
}

TEST(SplineFunc, FailuresLeaveTheCurveUntouched)
{
    CQNLSplineFunc f;
    CObjSplineCurve c;
    CObjPtCloud pl, two;
    SetPoints(two, {{0, 0, 0}, {1, 0, 0}});
    ASSERT_EQ(f.InterpolateCurve(&two, &c, nullptr, nullptr), 0);
    const std::vector<float> knots = c.m_Knots;
    struct Case {
        const char* name;
        std::vector<P3> points;
    } cases[] = {{"no points", {}}, {"one point", {{1, 1, 1}}}, {"all points equal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}};
    for (const Case& k : cases) {
        pl.Clear();
        for (const P3& p : k.points)
            pl.AddPoint(Pt(p.x, p.y, p.z));
        EXPECT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), -1) << k.name;
        EXPECT_EQ(f.FitSmoothingSpline(&pl, &c, 0.1f, true), -1) << k.name;
        EXPECT_EQ(c.m_Knots, knots) << k.name;
        EXPECT_EQ(c.GetNumControlPoints(), 4) << k.name;
    }
    EXPECT_EQ(f.InterpolateCurve(nullptr, &c, nullptr, nullptr), -1);
    // A tolerance that is not positive drives the weight to 0, where the system is singular.
    EXPECT_EQ(f.FitSmoothingSpline(&two, &c, 0.0f, false), -1);
    EXPECT_EQ(c.m_Knots, knots);
}

TEST(SplineFunc, BandMatrixStorageAndLapackLayout)
{
    CMathFloatBandMatrix d;
    EXPECT_EQ(d.m_nRows, 1);
    EXPECT_EQ(d.m_Data, std::vector<float>{0.0f});
    CMathFloatBandMatrix m;
    m.SetSize(4, 6, 0, 2);
    EXPECT_EQ(m.m_Data.size(), 12u);
    m(1, 3) = 5;
    EXPECT_EQ(m.m_Data[9], 5);
    // Fill every stored element with 10 i + j and copy into the LAPACK layout.
    for (int i = 0; i < 4; ++i)
        for (int j = m.FirstCol(i); j <= m.LastCol(i); ++j)
            m(i, j) = 10.0f * i + j;
    struct Case {
        int rows, cols, result;
    } cases[] = {{3, 6, 0}, {3, 5, -1}, {4, 6, -1}, {2, 6, -1}};
    for (const Case& c : cases) {
        CMathFloatMatrix target(c.rows, c.cols);
        target(0, 0) = 77;
        EXPECT_EQ(m.ToLapackBand(target), c.result) << c.rows << " x " << c.cols;
        if (c.result != 0) {
            EXPECT_EQ(target(0, 0), 77) << "nothing copied";
            continue;
        }
        for (int i = 0; i < 4; ++i)
            for (int j = i; j <= std::min(5, i + 2); ++j)
                EXPECT_EQ(target(2 + i - j, j), 10.0f * i + j);
    }
    // Bandwidths 3 and 3 need a 10-row target; a band system of order 5 solves through it.
    CMathFloatBandMatrix s;
    s.SetSize(5, 5, 3, 3);
    for (int i = 0; i < 5; ++i)
        for (int j = s.FirstCol(i); j <= s.LastCol(i); ++j)
            s(i, j) = i == j ? 4.0f : 1.0f / (1 + i + j);
    CMathFloatMatrix lapack(10, 5), rhs(5, 1);
    ASSERT_EQ(s.ToLapackBand(lapack), 0);
    for (int i = 0; i < 5; ++i)
        for (int j = s.FirstCol(i); j <= s.LastCol(i); ++j)
            rhs(i, 0) += s(i, j) * static_cast<float>(j + 1);
    ASSERT_EQ(lapack.SolveBanded(rhs, 3, 3), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(rhs(i, 0), i + 1.0f, 1e-5f);
}

TEST(SplineFunc, SmoothingWeightSearchAndFixedEnds)
{
    CObjPtCloud pl;
    RandomPolyline(pl, 40, 5);
    CQNLSplineFunc f;
    for (bool fixed : {false, true}) {
        // One solve with the weight p on a fresh curve.
        auto solveAt = [&](float p, CObjSplineCurve& ref) {
            f.CalcSmoothingKnots(&pl, &ref);
            for (int k = 0; k < 42; ++k)
                ref.AddControlPoint(0, 0, 0);
            if (fixed) {
                CMathFloatBandMatrix E, K;
                CMathFloatMatrix A, C;
                f.SetupFixedEndSystem(&pl, &ref, E, K, A, C);
                return f.SolveFixedEndSystem(&pl, &ref, E, K, A, C, p);
            }
            CMathFloatBandMatrix B, G, H;
            CMathFloatMatrix F;
            f.SetupBandSystem(&pl, &ref, B, G, H, F);
            return f.SolveBandSystem(&ref, G, H, F, p);
        };
        auto sameControlPoints = [](CObjSplineCurve& a, CObjSplineCurve& b) {
            for (int k = 0; k < 42; ++k)
                EXPECT_EQ(Xyz(a.m_ControlPoints.m_Points[k]), Xyz(b.m_ControlPoints.m_Points[k])) << k;
        };
        // A tolerance far above the scatter: the weight rises by halving steps 0.5, 0.75, ...
        // and the search ends when the next one (0.99902...) exceeds 0.999, keeping the solve
        // at 0.998046875.
        CObjSplineCurve c;
        ASSERT_EQ(f.FitSmoothingSpline(&pl, &c, 1e6f, fixed), 0);
        EXPECT_EQ(c.m_Knots.size(), 46u);
        EXPECT_EQ(c.GetNumControlPoints(), 42);
        CObjSplineCurve smooth;
        ASSERT_EQ(solveAt(0.998046875f, smooth), 0);
        sameControlPoints(c, smooth);

        // The first solve uses the weight 0.5: with the tolerance at its largest distance the
        // search stops there, and the curve is that solve.
        CObjSplineCurve ref;
        ASSERT_EQ(solveAt(0.5f, ref), 0);
        const float d05 = MaxDistance(pl, ref);
        CObjSplineCurve once;
        ASSERT_EQ(f.FitSmoothingSpline(&pl, &once, d05, fixed), 0);
        sameControlPoints(once, ref);

        // Tolerances below and above the first solve's distance: the search ends within 10 %
        // of the tolerance (or at the weight limit, where the curve is smoother still); fixed
        // ends stay on the end points exactly.
        for (float factor : {0.3f, 0.7f, 1.6f}) {
            const float T = d05 * factor;
            ASSERT_EQ(f.FitSmoothingSpline(&pl, &c, T, fixed), 0);
            const float dmax = MaxDistance(pl, c);
            EXPECT_LE(dmax, 1.1f * T) << "factor " << factor << " fixed " << fixed;
            if (factor < 1)
                EXPECT_GE(dmax, 0.9f * T) << "factor " << factor;
            if (fixed) {
                EXPECT_EQ(Xyz(c.m_ControlPoints.m_Points.front()), Xyz(pl.m_Points.front()));
                EXPECT_EQ(Xyz(c.m_ControlPoints.m_Points.back()), Xyz(pl.m_Points.back()));
            }
        }
    }
}

TEST(SplineFunc, SmoothingANoisyProfileOfARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud profile;
    ASSERT_TRUE(ScanProfile(profile));
    CQNLSplineFunc f;
    for (bool fixed : {false, true})
        for (float T : {0.05f, 0.2f, 0.5f}) {
            CObjSplineCurve c;
            ASSERT_EQ(f.FitSmoothingSpline(&profile, &c, T, fixed), 0);
            EXPECT_LE(MaxDistance(profile, c), 1.1f * T) << "tolerance " << T << " fixed " << fixed;
            if (fixed) {
                float x, y, z;
                c.Evaluate(0.0f, x, y, z);
                EXPECT_EQ((std::vector<float>{x, y, z}), Xyz(profile.m_Points.front()));
                c.Evaluate(1.0f, x, y, z);
                EXPECT_EQ((std::vector<float>{x, y, z}), Xyz(profile.m_Points.back()));
            }
        }
}
