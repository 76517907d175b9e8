// Programs of many rows solved on a growing subset of them against the same programs solved with
// all rows at once: the same outcome and optimum, a solution that keeps every row, and far fewer
// rows on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/minmax/CSimplex.h"
#include "fitting/minmax/CSimplexRowGeneration.h"

namespace {

struct Case {
    std::string name;
    CSimplexRowGeneration::Program program;
    std::vector<int> start;
    int outcome;
};

// The linearised outer (greater-or-equal rows) or inner (less-or-equal rows) circle program of
// planar points about the origin: centre shift free, radius non-negative.
CSimplexRowGeneration::Program CircleProgram(const std::vector<float>& xy, bool outer)
{
    CSimplexRowGeneration::Program p;
    p.variables = 3;
    p.freeCount = 2;
    p.items = static_cast<int>(xy.size() / 2);
    p.lessEqual = !outer;
    p.objective = {0, 0, 0, outer ? -1.0f : 1.0f};
    p.fillRows = [xy](int k, float* row) {
        const float dx = -xy[2 * k], dy = -xy[2 * k + 1], d = std::hypot(dx, dy);
        row[0] = d * d, row[1] = dx, row[2] = dy, row[3] = -d;
    };
    return p;
}

// Points on a wavy ring of radius about 5 (a hundred waves give many nearly binding rows), or on
// a quarter of it.
std::vector<float> Ring(int n, float sweep)
{
    std::vector<float> xy;
    for (int k = 0; k < n; ++k) {
        const float t = sweep * k / n, r = 5.0f + 0.05f * std::sin(100.0f * t) + 0.01f * std::cos(7.0f * k);
        xy.insert(xy.end(), {0.3f + r * std::cos(t), -0.2f + r * std::sin(t)});
    }
    return xy;
}

// Maximise c . x over three free variables inside the half-spaces a . x <= 1 of unit normals a
// spread over the sphere (a polytope close to the unit ball), or over its upper half only, where
// c pointing down has no bound.
CSimplexRowGeneration::Program PolytopeProgram(int n, bool upperHalfOnly, const std::vector<float>& c)
{
    CSimplexRowGeneration::Program p;
    p.variables = 3;
    p.freeCount = 3;
    p.items = n;
    p.lessEqual = true;
    p.objective = {0, c[0], c[1], c[2]};
    p.fillRows = [n, upperHalfOnly](int k, float* row) {
        const float z = upperHalfOnly ? 0.05f + 0.95f * (k + 0.5f) / n : 1.0f - 2.0f * (k + 0.5f) / n;
        const float s = std::sqrt(1.0f - z * z), t = 2.39996323f * k;
        row[0] = 1.0f, row[1] = -s * std::cos(t), row[2] = -s * std::sin(t), row[3] = -z;
    };
    return p;
}

std::vector<int> Every(int n, int stride)
{
    std::vector<int> items;
    for (int k = 0; k < n; k += stride)
        items.push_back(k);
    return items;
}

int SolveAll(const CSimplexRowGeneration::Program& p, CMathFloatVector& x, float& z)
{
    const int cols = p.variables + 1, rows = p.items * p.rowsPerItem;
    CMathFloatMatrix m(1 + rows, cols);
    std::vector<float> r(static_cast<size_t>(p.rowsPerItem * cols));
    for (int j = 0; j < cols; ++j)
        m(0, j) = p.objective[static_cast<size_t>(j)];
    for (int k = 0; k < p.items; ++k) {
        p.fillRows(k, r.data());
        for (int i = 0; i < p.rowsPerItem; ++i)
            for (int j = 0; j < cols; ++j)
                m(1 + k * p.rowsPerItem + i, j) = r[static_cast<size_t>(i * cols + j)];
    }
    CSimplex s;
    s.SetEpsilon(1e-4f);
    return s.Solve(&m, p.freeCount, p.lessEqual ? rows : 0, p.lessEqual ? 0 : rows, 0, &x, &z);
}

TEST(SimplexRowGeneration, MatchesTheProgramWithAllRows)
{
    Case cases[] = {
        // One row cannot carry two free variables: the subset has to grow before it solves.
        {"outer circle from one row", CircleProgram(Ring(2000, 6.2831853f), true), {5}, CSimplex::kSolved},
        {"inner circle", CircleProgram(Ring(2000, 6.2831853f), false), {0, 500, 1000, 1500}, CSimplex::kSolved},
        {"polytope", PolytopeProgram(1500, false, {0.3f, -0.5f, 0.8f}), Every(1500, 100), CSimplex::kSolved},
        // Directions within a quarter turn do not hold an inner circle's centre.
        {"inner circle of an arc", CircleProgram(Ring(800, 1.5707963f), false), {0, 799}, CSimplex::kUnbounded},
        {"open polytope", PolytopeProgram(1500, true, {0.0f, 0.0f, -1.0f}), {}, CSimplex::kUnbounded},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSimplexRowGeneration::Program& p = c.program;
        CMathFloatVector all(p.variables), some(p.variables);
        float zAll = 0.0f, zSome = 0.0f;
        ASSERT_EQ(SolveAll(p, all, zAll), c.outcome);
        CSimplex simplex;
        simplex.SetEpsilon(1e-4f);
        CSimplexRowGeneration solver(simplex);
        ASSERT_EQ(solver.Solve(p, c.start, &some, &zSome), c.outcome);
        if (c.outcome != CSimplex::kSolved)
            continue;
        EXPECT_NEAR(zSome, zAll, 1e-4f * (1.0f + std::fabs(zAll)));
        EXPECT_GT(solver.GetRounds(), 1);
        EXPECT_LT(solver.GetSubset().size(), static_cast<size_t>(p.items / 10));
        // Every row of the full program holds at the subset's solution.
        std::vector<float> row(static_cast<size_t>(p.variables + 1));
        for (int k = 0; k < p.items; ++k) {
            p.fillRows(k, row.data());
            float ax = 0.0f;
            for (int j = 1; j <= p.variables; ++j)
                ax -= row[static_cast<size_t>(j)] * some[j - 1];
            EXPECT_LE(p.lessEqual ? ax - row[0] : row[0] - ax, 1e-3f) << "row " << k;
        }
    }
}

} // namespace
