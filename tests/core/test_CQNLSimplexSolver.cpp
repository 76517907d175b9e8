#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/math/CQNLSimplexSolver.h"

namespace {

using S = CQNLSimplexSolver;

// Minimax (Chebyshev) line fit y ~ a x + b as a program: columns a, b (free) and the deviation
// t >= 0; per point the rows a x + b + t >= y and a x + b - t <= y; minimise t.
int SolveMinimaxLine(S& lp, const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& sol, double& t)
{
    const int n = static_cast<int>(x.size());
    lp.SetSize(2 * n, 3, 0);
    lp.SetColumnBounds({S::kFree, S::kFree, S::kLower}, {0, 0, 0}, {0, 0, 0});
    std::vector<int> kinds;
    std::vector<double> lower, upper, a;
    for (int i = 0; i < n; i++) {
        kinds.insert(kinds.end(), {S::kLower, S::kUpper});
        lower.insert(lower.end(), {y[i], 0.0});
        upper.insert(upper.end(), {0.0, y[i]});
        a.insert(a.end(), {x[i], 1.0, 1.0, x[i], 1.0, -1.0});
    }
    lp.SetRowBounds(kinds, lower, upper);
    lp.SetObjective({0, 0, 1});
    lp.SetConstraintMatrix(a);
    sol.assign(3, 0.0);
    return lp.Solve(sol, t);
}

// The minimax error of a line fit is the largest error among the fits of three points, each
// found by equioscillation (errors h, -h, h at the points sorted by x).
double BruteForceMinimax(const std::vector<double>& x, const std::vector<double>& y)
{
    const int n = static_cast<int>(x.size());
    double best = 0.0;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            for (int k = j + 1; k < n; k++) {
                int idx[3] = {i, j, k};
                std::sort(idx, idx + 3, [&](int p, int q) { return x[p] < x[q]; });
                // a x + b + s h = y with s = +1, -1, +1: Cramer's rule on three equations.
                double m[3][4];
                const double sign[3] = {1, -1, 1};
                for (int r = 0; r < 3; r++) {
                    m[r][0] = x[idx[r]];
                    m[r][1] = 1.0;
                    m[r][2] = sign[r];
                    m[r][3] = y[idx[r]];
                }
                auto det = [&](int c) {
                    double d[3][3];
                    for (int r = 0; r < 3; r++)
                        for (int cc = 0; cc < 3; cc++)
                            d[r][cc] = cc == c ? m[r][3] : m[r][cc];
                    return d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                           d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
                };
                const double d = det(-1);
                if (std::fabs(d) > 1e-12)
                    best = std::max(best, std::fabs(det(2) / d));
            }
    return best;
}

} // namespace

TEST(CQNLSimplexSolver, MinimaxLineThroughThreePoints)
{
    S lp;
    std::vector<double> sol;
    double t = -1;
    ASSERT_EQ(SolveMinimaxLine(lp, {0, 1, 2}, {0, 1, 0}, sol, t), S::kOptimal);
    EXPECT_NEAR(sol[0], 0.0, 1e-12);
    EXPECT_NEAR(sol[1], 0.5, 1e-12);
    EXPECT_NEAR(sol[2], 0.5, 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(CQNLSimplexSolver, MinimaxLineMatchesBruteForce)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    S lp;  // one solver reused for every program, as the fits do
    for (int trial = 0; trial < 20; trial++) {
        const int n = 5 + trial;
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; i++) {
            x[i] = i + 0.3 * u(rng);
            y[i] = 0.7 * x[i] - 2.0 + u(rng);
        }
        std::vector<double> sol;
        double t = 0;
        ASSERT_EQ(SolveMinimaxLine(lp, x, y, sol, t), S::kOptimal) << trial;
        EXPECT_NEAR(t, BruteForceMinimax(x, y), 1e-9) << trial;
        // The line's largest error equals the deviation variable.
        double worst = 0;
        for (int i = 0; i < n; i++)
            worst = std::max(worst, std::fabs(y[i] - (sol[0] * x[i] + sol[1])));
        EXPECT_NEAR(worst, t, 1e-9);
    }
}

// Random two-variable programs against the best vertex of the feasible polygon.
TEST(CQNLSimplexSolver, SmallProgramsMatchVertexEnumeration)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    S lp;
    for (int trial = 0; trial < 40; trial++) {
        const int m = 6;
        // Rows a x + b y <= c with c > 0 (the origin is feasible), box [-3, 4] x [-2, 5].
        std::vector<double> A, c(m);
        for (int i = 0; i < m; i++) {
            A.insert(A.end(), {u(rng), u(rng)});
            c[i] = 1.0 + std::fabs(u(rng));
        }
        const double cx = u(rng), cy = u(rng);
        const int direction = trial % 2;
        lp.SetSize(m, 2, direction);
        lp.SetColumnBounds({S::kDouble, S::kDouble}, {-3, -2}, {4, 5});
        lp.SetRowBounds(std::vector<int>(m, S::kUpper), std::vector<double>(m, 0.0), c);
        lp.SetObjective({cx, cy});
        lp.SetConstraintMatrix(A);
        std::vector<double> sol(2);
        double value = 0;
        ASSERT_EQ(lp.Solve(sol, value), S::kOptimal) << trial;
        // Lines of all constraints and box edges, intersected pairwise.
        std::vector<std::array<double, 3>> lines;
        for (int i = 0; i < m; i++)
            lines.push_back({A[2 * i], A[2 * i + 1], c[i]});
        lines.push_back({1, 0, 4});
        lines.push_back({-1, 0, 3});
        lines.push_back({0, 1, 5});
        lines.push_back({0, -1, 2});
        double best = direction ? -1e300 : 1e300;
        for (size_t i = 0; i < lines.size(); i++)
            for (size_t j = i + 1; j < lines.size(); j++) {
                const double d = lines[i][0] * lines[j][1] - lines[i][1] * lines[j][0];
                if (std::fabs(d) < 1e-12)
                    continue;
                const double px = (lines[i][2] * lines[j][1] - lines[i][1] * lines[j][2]) / d;
                const double py = (lines[i][0] * lines[j][2] - lines[i][2] * lines[j][0]) / d;
                bool feasible = true;
                for (const auto& l : lines)
                    feasible = feasible && l[0] * px + l[1] * py <= l[2] + 1e-9;
                if (feasible)
                    best = direction ? std::max(best, cx * px + cy * py) : std::min(best, cx * px + cy * py);
            }
        EXPECT_NEAR(value, best, 1e-9) << trial;
        EXPECT_NEAR(value, cx * sol[0] + cy * sol[1], 1e-12);
    }
}

TEST(CQNLSimplexSolver, InfeasibleAndUnboundedAreReportedApart)
{
    S lp;
    std::vector<double> sol(2, 7.0);
    double value = 0;
    // x + y >= 4 and x + y <= 1 with x, y >= 0: no feasible point.
    lp.SetSize(2, 2, 0);
    lp.SetColumnBounds({S::kLower, S::kLower}, {0, 0}, {0, 0});
    lp.SetRowBounds({S::kLower, S::kUpper}, {4, 0}, {0, 1});
    lp.SetObjective({1, 1});
    lp.SetConstraintMatrix({1, 1, 1, 1});
    EXPECT_EQ(lp.Solve(sol, value), S::kInfeasible);
    // Maximise x with x - y <= 1, x, y >= 0: x grows with y without end.
    lp.SetSize(1, 2, 1);
    lp.SetColumnBounds({S::kLower, S::kLower}, {0, 0}, {0, 0});
    lp.SetRowBounds({S::kUpper}, {0}, {1});
    lp.SetObjective({1, 0});
    lp.SetConstraintMatrix({1, -1});
    EXPECT_EQ(lp.Solve(sol, value), S::kUnbounded);
    // The same with y bounded has an optimum.
    lp.SetColumnBounds({S::kLower, S::kDouble}, {0, 0}, {0, 3});
    lp.SetRowBounds({S::kUpper}, {0}, {1});
    ASSERT_EQ(lp.Solve(sol, value), S::kOptimal);
    EXPECT_NEAR(sol[0], 4.0, 1e-12);
    EXPECT_NEAR(value, 4.0, 1e-12);
}

TEST(CQNLSimplexSolver, StartingBoundsAndFixedColumns)
{
    S lp;
    // A free row with a zero objective: the starting basis is already optimal, so the values
    // show where each column starts. A double-bounded column starts at its bound of smaller
    // magnitude (the lower one on a tie); a fixed one at its value.
    lp.SetSize(1, 4, 0);
    lp.SetColumnBounds({S::kDouble, S::kDouble, S::kDouble, S::kFixed}, {-2, -5, -3, 4}, {5, 2, 3, 0});
    lp.SetRowBounds({S::kFree}, {0}, {0});
    lp.SetObjective({0, 0, 0, 0});
    lp.SetConstraintMatrix({1, 1, 1, 1});
    std::vector<double> sol(4);
    double value = 1;
    ASSERT_EQ(lp.Solve(sol, value), S::kOptimal);
    EXPECT_EQ(sol, (std::vector<double>{-2, 2, -3, 4}));
    EXPECT_EQ(lp.GetIterationCount(), 0);
    // Minimising the fixed column's coefficient cannot move it; the others go to their
    // cheapest bounds by bound flips.
    lp.SetColumnBounds({S::kDouble, S::kDouble, S::kDouble, S::kFixed}, {-2, -5, -3, 4}, {5, 2, 3, 0});
    lp.SetRowBounds({S::kFree}, {0}, {0});
    lp.SetObjective({-1, 1, -1, 10});
    ASSERT_EQ(lp.Solve(sol, value), S::kOptimal);
    EXPECT_EQ(sol, (std::vector<double>{5, -5, 3, 4}));
    EXPECT_DOUBLE_EQ(value, -5 - 5 - 3 + 40);
    // Maximising: the objective value is the plain sum c_j x_j.
    lp.SetSize(1, 4, 1);
    lp.SetColumnBounds({S::kDouble, S::kDouble, S::kDouble, S::kFixed}, {-2, -5, -3, 4}, {5, 2, 3, 0});
    lp.SetRowBounds({S::kUpper}, {0}, {6});
    lp.SetObjective({1, 1, 1, 1});
    lp.SetConstraintMatrix({1, 1, 1, 0});
    ASSERT_EQ(lp.Solve(sol, value), S::kOptimal);
    EXPECT_NEAR(sol[0] + sol[1] + sol[2], 6.0, 1e-12);
    EXPECT_EQ(sol[3], 4.0);
    EXPECT_NEAR(value, 10.0, 1e-12);
}

TEST(CQNLSimplexSolver, RefusedProgramsLeaveTheOutputs)
{
    S lp;
    std::vector<double> sol{9, 9};
    double value = 9;
    lp.SetSize(1, 2, 0);
    lp.SetColumnBounds({S::kDouble, S::kLower}, {3, 0}, {3, 0});  // empty range
    lp.SetRowBounds({S::kFree}, {0}, {0});
    lp.SetObjective({1, 1});
    lp.SetConstraintMatrix({1, 1});
    EXPECT_EQ(lp.Solve(sol, value), S::kFailed);
    EXPECT_EQ(sol[0], 9.0);
    EXPECT_EQ(value, 9.0);
    std::vector<double> tooShort(1);
    lp.SetColumnBounds({S::kLower, S::kLower}, {0, 0}, {0, 0});
    EXPECT_EQ(lp.Solve(tooShort, value), S::kFailed);
    EXPECT_EQ(lp.SetColumnBounds({S::kLower, 7}, {0, 0}, {0, 0}), -1);
    EXPECT_EQ(lp.SetRowBounds({}, {}, {}), -1);
    lp.SetSize(0, 2, 0);
    EXPECT_EQ(lp.Solve(sol, value), S::kFailed);
    // Non-finite data is refused.
    lp.SetSize(2, 2, 0);
    lp.SetColumnBounds({S::kLower, S::kLower}, {0, 0}, {0, 0});
    lp.SetRowBounds({S::kLower, S::kLower}, {1, 1}, {0, 0});
    lp.SetObjective({1, 1});
    lp.SetConstraintMatrix({std::numeric_limits<double>::quiet_NaN(), 1, 1, 1});
    EXPECT_EQ(lp.Solve(sol, value), S::kFailed);
    lp.SetConstraintMatrix({1, 1, 1, 1});
    lp.SetObjective({std::numeric_limits<double>::infinity(), 1});
    EXPECT_EQ(lp.Solve(sol, value), S::kFailed);
    lp.SetObjective({1, 1});
    ASSERT_EQ(lp.Solve(sol, value), S::kOptimal);
    EXPECT_NEAR(value, 1.0, 1e-12);
}
