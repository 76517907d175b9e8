/*
 * Solves with the basis matrix and replaces single columns of it without a full factorization.
 * Factorize produces F and V and empties H; Ftran and Btran then run through the three factors in
 * opposite orders. A basis change needs an Ftran with save set for the entering column, followed
 * by Update, which puts that column into V and appends the row operations to H. H's entries share
 * the LU's sparse vector area, and the LU's work vector has to be all zero between calls.
 */
#include "core/math/CQNLBaseMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Smaller magnitudes are treated as zero and not stored, which keeps the factors sparse.
constexpr double kDropTolerance = 1e-15;
constexpr double kUpdateTolerance = 1e-6;  // new pivot relative to its row and column

} // namespace

CQNLBaseMatrix::CQNLBaseMatrix() = default;

CQNLBaseMatrix::~CQNLBaseMatrix()
{
    Free();
}

int CQNLBaseMatrix::Create(int m)
{
    if (m < 1)
        return -1;
    Free();
    m_m = m;
    m_bValid = 1;
    if (m_LU.Create(m) != 0)
        return -1;
    m_nHhCount = 0;
    const size_t m1 = static_cast<size_t>(m) + 1;
    m_p0Row.resize(m1);
    m_p0Pos.resize(m1);
    // Identity orders match the unit factors the LU starts with, so until Factorize runs the
    // solves leave x unchanged.
    for (int k = 0; k <= m; k++)
        m_p0Row[k] = m_p0Pos[k] = k;
    m_nSavedLen = -1;
    m_savedInd.assign(m1, 0);
    m_savedVal.assign(m1, 0.0);
    m_newCols.assign(m1, 0);
    m_bAllocated = true;
    return 0;
}

void CQNLBaseMatrix::Free()
{
    if (!m_bAllocated)
        return;
    std::vector<int>().swap(m_p0Row);
    std::vector<int>().swap(m_p0Pos);
    std::vector<int>().swap(m_savedInd);
    std::vector<double>().swap(m_savedVal);
    std::vector<int>().swap(m_newCols);
    m_nSavedLen = -1;
    m_nHhCount = 0;
    m_bValid = 0;
    m_bAllocated = false;
}

int CQNLBaseMatrix::Factorize()
{
    if (!m_bAllocated)
        return -1;
    const int rc = m_LU.Factorize();
    if (rc != 0) {
        m_bValid = 0;
        return rc;
    }
    m_bValid = 1;
    m_nHhCount = 0;
    // Update permutes the LU's own row order, but F still has to be solved in the order of its
    // elimination, hence the copy.
    m_p0Row = m_LU.m_pRow;
    m_p0Pos = m_LU.m_pPos;
    // A column saved under the old factors does not fit the new ones, so Update needs a new Ftran
    // first.
    m_nSavedLen = -1;
    return 0;
}

void CQNLBaseMatrix::Ftran(double* x, int save)
{
    m_LU.SolveFOrder(0, x, m_p0Row.data());
    SolveH(0, x);
    // At this point x is the entering column as it would stand in V, which is what Update inserts.
    // After SolveV it would be too late.
    if (save) {
        m_nSavedLen = 0;
        for (int i = 1; i <= m_m; i++) {
            if (std::fabs(x[i]) < kDropTolerance)
                continue;
            m_nSavedLen++;
            m_savedInd[m_nSavedLen] = i;
            m_savedVal[m_nSavedLen] = x[i];
        }
    }
    m_LU.SolveV(0, x);
}

void CQNLBaseMatrix::Btran(double* x)
{
    m_LU.SolveV(1, x);
    SolveH(1, x);
    m_LU.SolveFOrder(1, x, m_p0Row.data());
}

void CQNLBaseMatrix::SolveH(int trans, double* x) const
{
    const std::vector<int>& ind = m_LU.m_svInd;
    const std::vector<double>& val = m_LU.m_svVal;
    if (!trans) {
        // Row factors apply oldest first here and newest first in the transposed solve, because
        // transposing a product reverses its order.
        for (int k = 1; k <= m_nHhCount; k++) {
            double sum = 0.0;
            for (int e = m_hhPtr[k], end = e + m_hhLen[k]; e < end; e++)
                sum += val[e] * x[ind[e]];
            x[m_hhRow[k]] -= sum;
        }
    } else {
        for (int k = m_nHhCount; k >= 1; k--) {
            const double xi = x[m_hhRow[k]];
            if (xi == 0.0)
                continue;
            for (int e = m_hhPtr[k], end = e + m_hhLen[k]; e < end; e++)
                x[ind[e]] -= val[e] * xi;
        }
    }
}

int CQNLBaseMatrix::FailUpdate(bool overflow)
{
    m_bValid = 0;
    m_LU.m_bValid = 0;
    if (overflow)
        m_LU.m_nNewSize = 2 * m_LU.m_nSvSize;
    // An update can stop halfway through an elimination; leftovers here would corrupt the next use
    // of the work vector.
    std::fill(m_LU.m_work.begin(), m_LU.m_work.end(), 0.0);
    return -1;
}

int CQNLBaseMatrix::Update(int j)
{
    CQNLLUFactorization& lu = m_LU;
    if (!m_bValid || !lu.m_bValid || m_nSavedLen < 0 || j < 1 || j > m_m)
        return FailUpdate(false);
    if (m_nHhCount == kMaxRowFactors)
        return FailUpdate(false);
    std::vector<int>& ind = lu.m_svInd;
    std::vector<double>& val = lu.m_svVal;
    // The old entries of column j leave their rows.
    for (int e = lu.m_vcPtr[j], end = e + lu.m_vcLen[j]; e < end; e++)
        lu.RemoveFromRow(ind[e], j);
    lu.m_nnzV -= lu.m_vcLen[j];
    lu.m_vcLen[j] = 0;
    // The saved column enters the rows, then column j.
    const int k1 = lu.m_qPos[j];
    int k2 = 0;
    for (int t = 1; t <= m_nSavedLen; t++) {
        const int i = m_savedInd[t];
        // Enlarging may move segments and trim the spare capacity of others, so positions are
        // computed from the pointers afterwards. The 10 extra places spare later inserts another
        // move.
        if (lu.m_vrLen[i] + 1 > lu.m_vrCap[i] && lu.EnlargeRow(i, lu.m_vrLen[i] + 10) != 0)
            return FailUpdate(true);
        const int pos = lu.m_vrPtr[i] + lu.m_vrLen[i]++;
        ind[pos] = j;
        val[pos] = m_savedVal[t];
        // k2 becomes the lowest position the new column reaches, which bounds the part of V that
        // loses its triangular form.
        k2 = std::max(k2, lu.m_pPos[i]);
    }
    if (lu.m_vcCap[j] < m_nSavedLen && lu.EnlargeColumn(j, m_nSavedLen) != 0)
        return FailUpdate(true);
    for (int t = 1; t <= m_nSavedLen; t++) {
        const int pos = lu.m_vcPtr[j] + lu.m_vcLen[j]++;
        ind[pos] = m_savedInd[t];
        val[pos] = m_savedVal[t];
    }
    lu.m_nnzV += m_nSavedLen;
    // No entry at or below the replaced position: the new basis is structurally singular.
    if (k1 > k2)
        return FailUpdate(false);
    // Cyclic shift: the row and column at k1 move to k2, those at k1+1..k2 move up by one.
    const int i = lu.m_pRow[k1], jOld = lu.m_qCol[k1];
    // With k1 = 2 and k2 = 4, the order a, b, c at positions 2 .. 4 becomes b, c, a. Rows and
    // columns shift together, so the pivots of the moved rows stay valid and just row i needs a
    // new one.
    for (int k = k1; k < k2; k++) {
        lu.m_pRow[k] = lu.m_pRow[k + 1];
        lu.m_pPos[lu.m_pRow[k]] = k;
        lu.m_qCol[k] = lu.m_qCol[k + 1];
        lu.m_qPos[lu.m_qCol[k]] = k;
    }
    lu.m_pRow[k2] = i;
    lu.m_pPos[i] = k2;
    lu.m_qCol[k2] = jOld;
    lu.m_qPos[jOld] = k2;
    // Row i (now at k2) goes to the work vector and leaves its columns.
    double* work = lu.m_work.data();
    for (int e = lu.m_vrPtr[i], end = e + lu.m_vrLen[i]; e < end; e++) {
        work[ind[e]] = val[e];
        lu.RemoveFromColumn(ind[e], i);
    }
    lu.m_nnzV -= lu.m_vrLen[i];
    lu.m_vrLen[i] = 0;
    // Eliminate its entries in the columns at positions k1..k2-1 with the rows there; the
    // multipliers form a new row factor at the high end of the area.
    if (lu.m_nSvEnd - lu.m_nSvBeg < k2 - k1) {
        // Space for the largest possible factor, k2 - k1 multipliers, is secured beforehand, so
        // the elimination cannot run into V's segments.
        lu.DefragStorage();
        if (lu.m_nSvEnd - lu.m_nSvBeg < k2 - k1)
            return FailUpdate(true);
    }
    int factorLen = 0;
    for (int k = k1; k < k2; k++) {
        const int r = lu.m_pRow[k], c = lu.m_qCol[k];
        if (work[c] == 0.0)
            continue;
        // An entry 6 over a pivot 2 gives f = 3, and a 4 in row r then takes 12 off the work
        // vector. SolveH repeats the same step on x with the stored f.
        const double f = work[c] / lu.m_vrPiv[r];
        work[c] = 0.0;
        for (int e = lu.m_vrPtr[r], end = e + lu.m_vrLen[r]; e < end; e++)
            work[ind[e]] -= f * val[e];
        lu.m_nSvEnd--;
        ind[lu.m_nSvEnd] = r;
        val[lu.m_nSvEnd] = f;
        factorLen++;
    }
    // The area is filled downwards, so m_nSvEnd is now the factor's start. Without multipliers no
    // factor is added and the limit of 50 comes no closer.
    if (factorLen > 0) {
        m_nHhCount++;
        m_hhRow[m_nHhCount] = i;
        m_hhPtr[m_nHhCount] = lu.m_nSvEnd;
        m_hhLen[m_nHhCount] = factorLen;
    }
    // The new pivot and the rest of row i.
    const int cPiv = lu.m_qCol[k2];
    lu.m_vrPiv[i] = work[cPiv];
    work[cPiv] = 0.0;
    int count = 0;
    // Positions before k2 were eliminated, so the remaining entries lie behind the pivot. Their
    // values stay in work until row i has room for them.
    for (int k = k2 + 1; k <= m_m; k++) {
        const int c = lu.m_qCol[k];
        const double v = work[c];
        if (std::fabs(v) < kDropTolerance)
            continue;
        if (lu.m_vcLen[c] + 1 > lu.m_vcCap[c] && lu.EnlargeColumn(c, lu.m_vcLen[c] + 10) != 0)
            return FailUpdate(true);
        const int pos = lu.m_vcPtr[c] + lu.m_vcLen[c]++;
        ind[pos] = i;
        val[pos] = v;
        m_newCols[++count] = c;
    }
    if (lu.m_vrCap[i] < count && lu.EnlargeRow(i, count) != 0)
        return FailUpdate(true);
    for (int t = 1; t <= count; t++) {
        const int c = m_newCols[t];
        const int pos = lu.m_vrPtr[i] + t - 1;
        ind[pos] = c;
        val[pos] = work[c];
        work[c] = 0.0;
    }
    lu.m_vrLen[i] = count;
    lu.m_nnzV += count;
    // This also clears the entries that were too small to store.
    std::fill(lu.m_work.begin(), lu.m_work.end(), 0.0);
    // Accuracy: the new pivot must not be tiny against its row and its column.
    double big = 0.0;
    for (int e = lu.m_vrPtr[i], end = e + lu.m_vrLen[i]; e < end; e++)
        big = std::max(big, std::fabs(val[e]));
    for (int e = lu.m_vcPtr[cPiv], end = e + lu.m_vcLen[cPiv]; e < end; e++)
        big = std::max(big, std::fabs(val[e]));
    const double piv = std::fabs(lu.m_vrPiv[i]);
    // With a largest neighbour of 1, a pivot of 1e-7 fails because 1e-6 exceeds it. Zero is tested
    // separately, since a pivot without neighbours would pass the comparison.
    if (piv == 0.0 || kUpdateTolerance * big > piv)
        return FailUpdate(false);
    // The saved column is used up; another Update needs another saving Ftran.
    m_nSavedLen = -1;
    return 0;
}
