// Benchmarks of the numerical kernels: the sparse direct solve of a mesh Laplacian with about
// 10^5 unknowns (the system hole fairing and implicit smoothing set up, one row per free
// vertex) and linear programs with 1000 constraints (the min/max fits' programs).

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <random>
#include <vector>

#include "core/math/CMathFloatSpMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/math/CQNLSimplexSolver.h"

namespace {

// Vertex neighbours of a regular triangulated grid of side x side vertices (each quad split
// along one diagonal): interior vertices have valence 6, like a regular mesh patch.
std::vector<std::vector<int>> GridMeshNeighbours(int side)
{
    std::vector<std::vector<int>> nb(static_cast<size_t>(side) * side);
    auto id = [side](int r, int c) { return r * side + c; };
    const int dr[6] = {-1, -1, 0, 0, 1, 1}, dc[6] = {0, 1, -1, 1, -1, 0};
    for (int r = 0; r < side; r++)
        for (int c = 0; c < side; c++)
            for (int k = 0; k < 6; k++) {
                int rr = r + dr[k], cc = c + dc[k];
                if (rr >= 0 && rr < side && cc >= 0 && cc < side)
                    nb[id(r, c)].push_back(id(rr, cc));
            }
    return nb;
}

// Uniform Laplacian rows of the free (interior) vertices; boundary vertices are fixed and
// move to the right-hand side. With biLaplacian the rows are those of L^2 on the free
// vertices, the fairing operator, with the fixed vertices' terms dropped from the matrix.
void BuildMeshSystem(int side, bool biLaplacian, CMathFloatSpMatrix*& A, CMathFloatVector*& b)
{
    const auto nb = GridMeshNeighbours(side);
    std::vector<int> freeIndex(nb.size(), -1);
    int n = 0;
    for (int r = 1; r + 1 < side; r++)
        for (int c = 1; c + 1 < side; c++)
            freeIndex[r * side + c] = n++;
    A = new CMathFloatSpMatrix(n);
    b = new CMathFloatVector(n);
    auto laplaceRow = [&](int v, std::vector<std::pair<int, float>>& out) {
        out.clear();
        out.emplace_back(v, 1.0f);
        const float w = -1.0f / static_cast<float>(nb[v].size());
        for (int u : nb[v])
            out.emplace_back(u, w);
    };
    std::vector<std::pair<int, float>> row, inner;
    for (size_t v = 0; v < nb.size(); v++) {
        const int i = freeIndex[v];
        if (i < 0)
            continue;
        laplaceRow(static_cast<int>(v), row);
        std::vector<std::pair<int, float>> terms;
        if (!biLaplacian) {
            terms = row;
        } else {
            for (const auto& [u, wu] : row) {
                laplaceRow(u, inner);
                for (const auto& [t, wt] : inner)
                    terms.emplace_back(t, wu * wt);
            }
        }
        float rhs = 0.0f;
        for (const auto& [u, w] : terms) {
            const int j = freeIndex[u];
            if (j >= 0)
                (*A)[i][j] += w;
            else  // fixed boundary vertex at height sin of its position
                rhs -= w * std::sin(0.01f * static_cast<float>(u));
        }
        (*b)[i] = rhs;
    }
}

void SparseMeshSolve(benchmark::State& state, bool biLaplacian)
{
    const int side = static_cast<int>(state.range(0));
    CMathFloatSpMatrix* A = nullptr;
    CMathFloatVector* b = nullptr;
    BuildMeshSystem(side, biLaplacian, A, b);
    CMathFloatVector x(b->GetSize());
    for (auto _ : state) {
        if (x.SolveSparse(*A, *b, true) != 0)
            state.SkipWithError("sparse solve failed");
        benchmark::DoNotOptimize(x.GetData());
    }
    state.counters["unknowns"] = b->GetSize();
    delete A;
    delete b;
}

void BM_SparseLaplacianSolve(benchmark::State& state)
{
    SparseMeshSolve(state, false);
}
void BM_SparseBiLaplacianSolve(benchmark::State& state)
{
    SparseMeshSolve(state, true);
}
// 318 x 318 vertices: 316^2 = 99856 free vertices.
BENCHMARK(BM_SparseLaplacianSolve)->Arg(318)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SparseBiLaplacianSolve)->Arg(318)->Unit(benchmark::kMillisecond);

// Chebyshev fit of a plane z = a x + b y + c to 500 noisy points: 1000 rows (z within t of the
// plane from above and below) and four columns (a, b, c free, t >= 0); minimise t.
void BM_SimplexMinimaxPlane(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<int> kinds;
    std::vector<double> lower, upper, matrix;
    for (int i = 0; i < points; i++) {
        const double x = 10 * u(rng), y = 10 * u(rng), z = 0.3 * x - 0.2 * y + 1.0 + 0.05 * u(rng);
        kinds.insert(kinds.end(), {CQNLSimplexSolver::kLower, CQNLSimplexSolver::kUpper});
        lower.insert(lower.end(), {z, 0.0});
        upper.insert(upper.end(), {0.0, z});
        matrix.insert(matrix.end(), {x, y, 1.0, 1.0, x, y, 1.0, -1.0});
    }
    CQNLSimplexSolver lp;
    std::vector<double> sol(4);
    double t = 0;
    int iterations = 0;
    for (auto _ : state) {
        lp.SetSize(2 * points, 4, 0);
        lp.SetColumnBounds({1, 1, 1, 2}, {0, 0, 0, 0}, {0, 0, 0, 0});
        lp.SetRowBounds(kinds, lower, upper);
        lp.SetObjective({0, 0, 0, 1});
        lp.SetConstraintMatrix(matrix);
        if (lp.Solve(sol, t) != CQNLSimplexSolver::kOptimal)
            state.SkipWithError("program not solved");
        iterations = lp.GetIterationCount();
    }
    state.counters["rows"] = 2 * points;
    state.counters["iterations"] = iterations;
    state.counters["deviation"] = t;
}
BENCHMARK(BM_SimplexMinimaxPlane)->Arg(500)->Unit(benchmark::kMillisecond);

// A dense random program: 1000 rows a x <= 1 + |r|, 50 double-bounded columns, maximise c x.
void BM_SimplexDenseRandom(benchmark::State& state)
{
    const int m = 1000, n = static_cast<int>(state.range(0));
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> matrix(static_cast<size_t>(m) * n), rhs(m), c(n);
    for (double& v : matrix)
        v = u(rng);
    for (double& v : rhs)
        v = 1.0 + std::fabs(u(rng));
    for (double& v : c)
        v = u(rng);
    CQNLSimplexSolver lp;
    std::vector<double> sol(n);
    double value = 0;
    int iterations = 0;
    for (auto _ : state) {
        lp.SetSize(m, n, 1);
        lp.SetColumnBounds(std::vector<int>(n, 4), std::vector<double>(n, -10.0), std::vector<double>(n, 10.0));
        lp.SetRowBounds(std::vector<int>(m, 3), std::vector<double>(m, 0.0), rhs);
        lp.SetObjective(c);
        lp.SetConstraintMatrix(matrix);
        if (lp.Solve(sol, value) != CQNLSimplexSolver::kOptimal)
            state.SkipWithError("program not solved");
        iterations = lp.GetIterationCount();
    }
    state.counters["iterations"] = iterations;
}
BENCHMARK(BM_SimplexDenseRandom)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

QNL_BENCHMARK_MAIN();
