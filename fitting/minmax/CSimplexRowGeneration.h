#pragma once
// A linear program for CSimplex with very many inequality rows of one kind that come in items
// (one point of a cloud gives one row, or six), of which only a handful bind at the optimum.
// It is solved on a subset of the items: solve the small program, look for rows of the other
// items that the solution violates, add the worst of those items and solve again, until no row
// is violated by more than the solver's tolerance (measured as a distance in the space of the
// variables: the excess over the row's coefficient norm). Every subset program is a relaxation
// of the full one, so its optimum, once it satisfies every row, is the full program's optimum;
// a few programs of tens of rows replace one of all rows, whose dense tableau grows with the
// square of the points.
//
// Rows are given in CSimplex's stored form: the right-hand side, then the negated coefficients.

#include <functional>
#include <vector>

class CMathFloatVector;
class CSimplex;

class CSimplexRowGeneration {
public:
    struct Program {
        int variables = 0;
        int freeCount = 0;
        int items = 0;
        int rowsPerItem = 1;
        // All item rows are less-or-equal rows (else greater-or-equal).
        bool lessEqual = true;
        // The objective row and the equality rows (after the item rows), variables + 1 floats each.
        std::vector<float> objective;
        std::vector<float> equalities;
        // Writes the rowsPerItem rows of an item, variables + 1 floats each.
        std::function<void(int item, float* rows)> fillRows;
    };

    explicit CSimplexRowGeneration(CSimplex& simplex) : m_Simplex(simplex) {}

    // Solves the program starting from the items of start (duplicates and bad indices are
    // skipped); returns CSimplex's outcome of the last subset program, solution and objective
    // as CSimplex writes them. A subset whose free variables cannot be eliminated grows by
    // further items, evenly spread, until it holds all of them. An unbounded subset program is
    // reported as such: the start items must bound the program wherever the full one is bounded.
    int Solve(const Program& program, const std::vector<int>& start, CMathFloatVector* solution, float* objective);

    // The items of the last subset, in the order they were added.
    const std::vector<int>& GetSubset() const { return m_Subset; }
    // The number of subset programs the last Solve ran.
    int GetRounds() const { return m_nRounds; }

private:
    void Add(int item);
    int SolveSubset(const Program& program, CMathFloatVector* solution, float* objective);
    // Adds the items whose rows x violates, the worst first, at most limit; returns how many.
    int AddViolated(const Program& program, const CMathFloatVector& x, int limit);
    // Adds up to count items not yet in the subset, evenly spread over all of them.
    int AddSpread(const Program& program, int count);

    CSimplex& m_Simplex;
    std::vector<int> m_Subset;
    std::vector<char> m_InSubset;
    std::vector<float> m_Rows;
    int m_nRounds = 0;
};
