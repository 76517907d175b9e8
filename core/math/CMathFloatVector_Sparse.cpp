// CMathFloatVector::SolveSparse: the sparse direct solve through SuiteSparse UMFPACK.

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
    const int n = b.m_nSize;
    CMathCsrMatrix csr;
    if (n < 1 || m_nSize < n || csr.Build(A, n) != 0)
        return -1;

    // UMFPACK reads compressed columns with 0-based indices. The rows of A, read as columns,
    // are the columns of A^T, so the solve below asks for the transposed system.
    std::vector<int> starts(csr.m_ia.size()), cols(csr.m_ja.size());
    std::transform(csr.m_ia.begin(), csr.m_ia.end(), starts.begin(), [](int v) { return v - 1; });
    std::transform(csr.m_ja.begin(), csr.m_ja.end(), cols.begin(), [](int v) { return v - 1; });
    std::vector<double> rhs(b.m_Data.begin(), b.m_Data.begin() + n), x(static_cast<size_t>(n), 0.0);

    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    control[UMFPACK_PRL] = 0;                              // the solver prints nothing
    control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;    // nested dissection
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

    status = umfpack_di_solve(UMFPACK_At, starts.data(), cols.data(), csr.m_a.data(), x.data(), rhs.data(), handles.numeric, control, info);
    if (status != UMFPACK_OK || !std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }))
        return -1;
    if (!quiet)
        m_pMonitor->LogText("\nSolve completed ... \n");

    std::transform(x.begin(), x.end(), m_Data.begin(), [](double v) { return static_cast<float>(v); });
    return 0;
}
