/*
 * Solves a linear program on a growing subset of its items. Solve seeds the subset, then
 * alternates SolveSubset, which builds a dense matrix from the subset's rows for m_Simplex, with
 * AddViolated, which tests the items left out against that solution. Where the simplex cannot
 * eliminate the free variables, AddSpread widens the subset instead. m_Subset and m_InSubset
 * describe the same set and change together in Add, while m_Rows is a scratch buffer for fillRows.
 */
#include "fitting/minmax/CSimplexRowGeneration.h"

#include <algorithm>
#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/minmax/CSimplex.h"

// Out-of-range and repeated items are dropped here, so callers pass indices unchecked and m_Subset
// holds each item once.
void CSimplexRowGeneration::Add(int item)
{
    if (item < 0 || item >= static_cast<int>(m_InSubset.size()) || m_InSubset[static_cast<size_t>(item)])
        return;
    m_InSubset[static_cast<size_t>(item)] = 1;
    m_Subset.push_back(item);
}

int CSimplexRowGeneration::Solve(const Program& program, const std::vector<int>& start, CMathFloatVector* solution,
                                 float* objective)
{
    m_Subset.clear();
    // The flags must be sized before the first Add, which takes its range check from them.
    m_InSubset.assign(static_cast<size_t>(std::max(program.items, 0)), 0);
    m_nRounds = 0;
    for (int item : start)
        Add(item);
    if (m_Subset.empty())
        AddSpread(program, 2 * program.variables);
    // Enough new rows per round to pin every variable, few enough to keep the programs small.
    const int perRound = 2 * program.variables + 2;
    for (;;) {
        const int outcome = SolveSubset(program, solution, objective);
        ++m_nRounds;
        // Asking for as many items as are already present roughly doubles the subset, say from 12
        // to 24. Each retry adds at least one item, so the retries end at the latest when none is
        // left out.
        if (outcome == CSimplex::kReductionFailed) {
            // Too few rows to carry the free variables: widen the subset.
            if (AddSpread(program, std::max(static_cast<int>(m_Subset.size()), program.variables)) > 0)
                continue;
            return outcome;
        }
        // The solution is tested only after kSolved; any other outcome goes straight back to the
        // caller.
        if (outcome != CSimplex::kSolved || AddViolated(program, *solution, perRound) == 0)
            return outcome;
    }
}

int CSimplexRowGeneration::SolveSubset(const Program& program, CMathFloatVector* solution, float* objective)
{
    const int cols = program.variables + 1;
    const int itemRows = static_cast<int>(m_Subset.size()) * program.rowsPerItem;
    const int eqCount = static_cast<int>(program.equalities.size()) / cols;
    // The row order must match the counts passed to Solve below. With 3 variables, 5 items of 2
    // rows and 8 equality floats, the matrix has 1 + 10 + 2 rows of 4 columns.
    CMathFloatMatrix matrix(1 + itemRows + eqCount, cols);
    m_Rows.resize(static_cast<size_t>(program.rowsPerItem * cols));
    for (int j = 0; j < cols; ++j)
        matrix(0, j) = program.objective[static_cast<size_t>(j)];
    int row = 1;
    for (int item : m_Subset) {
        program.fillRows(item, m_Rows.data());
        for (int r = 0; r < program.rowsPerItem; ++r, ++row)
            for (int j = 0; j < cols; ++j)
                matrix(row, j) = m_Rows[static_cast<size_t>(r * cols + j)];
    }
    for (int e = 0; e < eqCount; ++e, ++row)
        for (int j = 0; j < cols; ++j)
            matrix(row, j) = program.equalities[static_cast<size_t>(e * cols + j)];
    return m_Simplex.Solve(&matrix, program.freeCount, program.lessEqual ? itemRows : 0,
                           program.lessEqual ? 0 : itemRows, eqCount, solution, objective);
}

int CSimplexRowGeneration::AddViolated(const Program& program, const CMathFloatVector& x, int limit)
{
    const int cols = program.variables + 1;
    const float tolerance = m_Simplex.GetEpsilon();
    std::vector<std::pair<float, int>> violated;
    m_Rows.resize(static_cast<size_t>(program.rowsPerItem * cols));
    for (int item = 0; item < program.items; ++item) {
        if (m_InSubset[static_cast<size_t>(item)])
            continue;
        program.fillRows(item, m_Rows.data());
        float worst = 0.0f;
        for (int r = 0; r < program.rowsPerItem; ++r) {
            const float* row = m_Rows.data() + static_cast<size_t>(r * cols);
            // The stored row is b, -a: a x <= b for a less-or-equal row, a x >= b otherwise.
            double ax = 0.0;
            for (int j = 1; j < cols; ++j)
                ax -= static_cast<double>(row[j]) * x[j - 1];
            // For 2x <= 4, stored as 4, -2, and x = 3, ax is 6 and the excess 2; divided by the
            // norm 2 this is a distance of 1.
            const double excess = program.lessEqual ? ax - row[0] : row[0] - ax;
            if (excess <= 1e-6 * std::fabs(row[0])) // within the rounding of the right-hand side
                continue;
            double norm = 0.0;
            for (int j = 1; j < cols; ++j)
                norm += static_cast<double>(row[j]) * row[j];
            // Beyond the tolerance as a distance in the space of the variables.
            const double scale = std::sqrt(norm);
            if (excess > tolerance * scale)
                worst = std::max(worst, static_cast<float>(excess / scale));
        }
        if (worst > 0.0f)
            violated.emplace_back(worst, item);
    }
    // A limit below 1 still takes one item, because a return of 0 tells Solve that no row is
    // violated.
    const size_t take = std::min(violated.size(), static_cast<size_t>(std::max(limit, 1)));
    // Ties go to the lower index, so equal violations are added in a reproducible order.
    std::partial_sort(violated.begin(), violated.begin() + static_cast<long>(take), violated.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    for (size_t k = 0; k < take; ++k)
        Add(violated[k].second);
    return static_cast<int>(take);
}

int CSimplexRowGeneration::AddSpread(const Program& program, int count)
{
    const size_t before = m_Subset.size();
    const int missing = program.items - static_cast<int>(before);
    if (missing <= 0 || count <= 0)
        return 0;
    if (count >= missing) {
        for (int item = 0; item < program.items; ++item)
            Add(item);
    } else {
        // Items of the stride through all of them, the first free one from each stride point.
        const double stride = static_cast<double>(program.items) / count;
        // With 10 items and count 4 the stride is 2.5 and the points are 0, 2, 5 and 7; if 2 is
        // taken, 3 is added. A search that runs off the end reaches Add with an index it ignores,
        // so fewer than count may be added.
        for (int k = 0; k < count; ++k) {
            int item = static_cast<int>(k * stride);
            while (item < program.items && m_InSubset[static_cast<size_t>(item)])
                ++item;
            Add(item);
        }
    }
    return static_cast<int>(m_Subset.size() - before);
}
