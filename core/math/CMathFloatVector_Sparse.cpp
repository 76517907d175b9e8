// CMathFloatVector::SolveSparse and SolveSparseColumns: the sparse direct solve through SuiteSparse
// UMFPACK.

#include <umfpack.h>

#include <algorithm>
#include <cmath>

#include "core/math/CMathCsrMatrix.h"
#include "core/math/CMathFloatSpMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"

namespace {

// Owns UMFPACK's symbolic and numeric objects so that every exit path releases them.
struct UmfpackHandles {
    void* symbolic = nullptr;
    void* numeric = nullptr;
    ~UmfpackHandles()
    {
        if (numeric)
            umfpack_di_free_numeric(&numeric);
        if (symbolic)
            umfpack_di_free_symbolic(&symbolic);
    }
};

} // namespace

int CMathFloatVector::SolveSparse(const CMathFloatSpMatrix& A, const CMathFloatVector& b, bool quiet)
{
    return SolveSparseSystem(A, 1, b, quiet, true);
}

int CMathFloatVector::SolveSparseColumns(const CMathFloatSpMatrix& A, int columns, const CMathFloatVector& b,
                                         bool quiet)
{
    return SolveSparseSystem(A, columns, b, quiet, false);
}

int CMathFloatVector::SolveSparseSystem(const CMathFloatSpMatrix& A, int columns, const CMathFloatVector& b,
                                        bool quiet, bool nestedDissection)
{
    if (columns < 1 || b.m_nSize % columns != 0)
        return -1;
    const int n = b.m_nSize / columns;
    CMathCsrMatrix csr;
    if (n < 1 || m_nSize < b.m_nSize || csr.Build(A, n) != 0)
        return -1;

    // UMFPACK reads compressed columns with 0-based indices. The rows of A, read as columns,
    // are the columns of A^T, so the solve below asks for the transposed system.
    std::vector<int> starts(csr.m_ia.size()), cols(csr.m_ja.size());
    std::transform(csr.m_ia.begin(), csr.m_ia.end(), starts.begin(), [](int v) { return v - 1; });
    std::transform(csr.m_ja.begin(), csr.m_ja.end(), cols.begin(), [](int v) { return v - 1; });

    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    control[UMFPACK_PRL] = 0;                              // the solver prints nothing
    // Nested dissection pays on large systems; below a few thousand unknowns the approximate
    // minimum degree ordering finds as sparse factors in a fraction of the time.
    control[UMFPACK_ORDERING] = nestedDissection ? UMFPACK_ORDERING_METIS : UMFPACK_ORDERING_AMD;
    control[UMFPACK_IRSTEP] = 2;                           // at most two refinement steps
    control[UMFPACK_SCALE] = UMFPACK_SCALE_SUM;            // row scaling of the matrix

    UmfpackHandles handles;
    int status = umfpack_di_symbolic(n, n, starts.data(), cols.data(), csr.m_a.data(), &handles.symbolic, control, info);
    if (status != UMFPACK_OK)
        return -1;
    if (!quiet)
        m_pMonitor->LogText("\nReordering completed ... ");

    // A singular matrix comes back as a warning; it is a failure here. UMFPACK knows the fill
    // and the operation count only as upper bounds after the analysis, so the two statistics
    // are logged from the factorization's exact figures.
    status = umfpack_di_numeric(starts.data(), cols.data(), csr.m_a.data(), handles.symbolic, &handles.numeric, control, info);
    if (status != UMFPACK_OK)
        return -1;
    if (!quiet) {
        m_pMonitor->LogFormat("\nNumber of nonzeros in factors = %d", static_cast<int>(info[UMFPACK_LNZ] + info[UMFPACK_UNZ] - n));
        m_pMonitor->LogFormat("\nNumber of factorization MFLOPS = %d", static_cast<int>(info[UMFPACK_FLOPS] / 1e6));
        m_pMonitor->LogText("\nFactorization completed ... ");
    }

    // One solve per right-hand side with the same factors; the solutions are kept apart until
    // all succeeded, so that a failure leaves this vector unchanged.
    std::vector<double> rhs(static_cast<size_t>(n)), x(static_cast<size_t>(n) * columns, 0.0);
    for (int c = 0; c < columns; ++c) {
        for (int i = 0; i < n; ++i)
            rhs[static_cast<size_t>(i)] = b.m_Data[static_cast<size_t>(i) * columns + c];
        double* xc = x.data() + static_cast<size_t>(c) * n;
        status = umfpack_di_solve(UMFPACK_At, starts.data(), cols.data(), csr.m_a.data(), xc, rhs.data(), handles.numeric, control, info);
        if (status != UMFPACK_OK || !std::all_of(xc, xc + n, [](double v) { return std::isfinite(v); }))
            return -1;
    }
    if (!quiet)
        m_pMonitor->LogText("\nSolve completed ... \n");

    for (int c = 0; c < columns; ++c)
        for (int i = 0; i < n; ++i)
            m_Data[static_cast<size_t>(i) * columns + c] = static_cast<float>(x[static_cast<size_t>(c) * n + i]);
    return 0;
}
