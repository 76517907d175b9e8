// CQNLLUFactorization::Factorize: loading the columns, the Markowitz pivot search with the
// threshold test, the elimination steps and the final column-wise V and row-wise F.

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/math/CQNLColumnProvider.h"
#include "core/math/CQNLLUFactorization.h"

namespace {

// Runs a factorization as a series of attempts, each starting again from the provider's columns.
// An attempt loads them as column and row segments, then takes n pivots: the search picks row p
// and column q, and the elimination updates the rows that meet q and stores their multipliers as
// column p of F. Meanwhile the values of V are read from its rows, and its columns serve for
// pattern and counts. At the end the columns of V and the rows of F are rebuilt from the finished
// halves. A full area ends the attempt with an overflow code, and the next attempt gets a larger
// one.
constexpr double kDropTolerance = 1e-15;  // smaller entries are dropped during elimination
constexpr double kGrowthLimit = 1e12;     // largest |v| allowed, relative to the largest |a|
constexpr int kCandidateLimit = 4;        // candidates the pivot search looks at

// kOverflow asks for another attempt with a larger area; kSingular ends the run. The search and
// the elimination both report failure as -1, and FactorizeOnce turns that into the code that fits
// the step.
enum { kDone = 0, kSingular = -1, kOverflow = 1 };

} // namespace

int CQNLLUFactorization::Factorize()
{
    if (!m_bAllocated || !m_pProvider)
        return -1;
    const size_t n1 = static_cast<size_t>(m_n) + 1;
    m_vrMax.assign(n1, -1.0);
    for (auto* v : {&m_rsHead, &m_rsPrev, &m_rsNext, &m_csHead, &m_csPrev, &m_csNext})
        v->assign(n1, 0);
    m_colAside.assign(n1, 0);
    // The old factors count as lost from here on, because loading overwrites them; the flag
    // returns only after a complete attempt.
    m_bValid = 0;
    int result = kOverflow;
    while (result == kOverflow) {
        // A pending size is applied here, at the start of an attempt, because replacing the area
        // discards its contents. A size left by the previous successful run is picked up the same
        // way, so those factors stay usable until now. The extra element is index 0, which is not
        // used.
        if (m_nNewSize > 0) {
            m_nSvSize = m_nNewSize;
            m_nNewSize = 0;
            m_svInd.assign(static_cast<size_t>(m_nSvSize) + 1, 0);
            m_svVal.assign(static_cast<size_t>(m_nSvSize) + 1, 0.0);
        }
        result = FactorizeOnce();
        if (result == kOverflow) {
            // Keeps the doubled size within int. An area already beyond this limit ends the run
            // with the same -1 as a singular matrix.
            if (m_nSvSize > INT_MAX / 4) {
                result = kSingular;
                break;
            }
            m_nNewSize = 2 * m_nSvSize;
        }
    }
    // Marks and work values can survive an attempt that stopped halfway, so both arrays are handed
    // back zeroed whatever the result.
    std::fill(m_flag.begin(), m_flag.end(), 0);
    std::fill(m_work.begin(), m_work.end(), 0.0);
    for (auto* v : {&m_rsHead, &m_rsPrev, &m_rsNext, &m_csHead, &m_csPrev, &m_csNext})
        std::vector<int>().swap(*v);
    std::vector<double>().swap(m_vrMax);
    std::vector<char>().swap(m_colAside);
    if (result != kDone)
        return -1;
    m_bValid = 1;
    // Computed in long long since the sum can exceed int. With an area of 100 and a need of 350,
    // the size goes 100, 200, 400, and 400 is kept for the next run; the current area stays as it
    // is.
    const long long need = 3LL * (m_n + m_nnzV) + 2LL * m_nnzF;
    if (m_nSvSize < need) {
        long long size = m_nSvSize;
        while (size < need)
            size *= 2;
        m_nNewSize = static_cast<int>(std::min<long long>(size, INT_MAX / 2));
    }
    return 0;
}

int CQNLLUFactorization::FactorizeOnce()
{
    // Load already returns the shared codes, so its result is passed on unchanged.
    int rc = Load();
    if (rc != kDone)
        return rc;
    for (int k = 1; k <= m_n; k++) {
        int p = 0, q = 0;
        if (FindPivot(p, q) != 0)
            return kSingular;
        // Row p and column q take position k; the row and column there take their places.
        const int i = m_pRow[k], pp = m_pPos[p];
        // Swapping both directions keeps m_pRow and m_pPos inverse to each other. If position k =
        // 2 holds row 5 and pivot row 7 sits at position 4, then row 7 moves to position 2 and row
        // 5 to position 4. Positions below k belong to earlier pivots and are not touched.
        m_pRow[pp] = i;
        m_pPos[i] = pp;
        m_pRow[k] = p;
        m_pPos[p] = k;
        const int j = m_qCol[k], qq = m_qPos[q];
        m_qCol[qq] = j;
        m_qPos[j] = qq;
        m_qCol[k] = q;
        m_qPos[q] = k;
        if (Eliminate(p, q) != 0)
            return kOverflow;
        // m_fBigV starts at the largest loaded |a| and only rises during elimination, so the ratio
        // measures the growth over all steps so far.
        if (m_fBigV > kGrowthLimit * m_fMaxA)
            return kSingular;
    }
    // Closing the gaps joins the free space into one block, which the two rebuilding steps fill
    // from its two ends.
    DefragStorage();
    if (BuildColumnsOfV() != 0 || BuildRowsOfF() != 0)
        return kOverflow;
    return kDone;
}

// Fetches the columns into consecutive segments, then copies them into row segments; exact
// zeros are not loaded (a zero must never become a pivot). Returns kOverflow when the area
// is too small, kSingular for a column the provider cannot describe.
int CQNLLUFactorization::Load()
{
    // S + 1 is one past the last usable index, so a segment starting at ptr with c entries fits
    // when ptr + c <= S + 1.
    const int n = m_n, S = m_nSvSize;
    // An attempt cut short by an overflow may have left marks behind.
    std::fill(m_flag.begin(), m_flag.end(), 0);
    std::fill(m_work.begin(), m_work.end(), 0.0);
    for (int i = 1; i <= n; i++) {
        m_frLen[i] = m_fcLen[i] = 0;
        m_frPtr[i] = m_fcPtr[i] = S + 1;
        m_vrLen[i] = 0;
        m_vrPiv[i] = 0.0;
    }
    m_fMaxA = 0.0;
    int ptr = 1, nnz = 0;
    for (int j = 1; j <= n; j++) {
        // The provider writes into the P row array and the work vector; both are reset below.
        const int len = m_pProvider->GetBasisColumn(j, m_pRow.data(), m_work.data());
        if (len < 0 || len > n)
            return kSingular;
        int count = 0;
        for (int k = 1; k <= len; k++) {
            const int i = m_pRow[k];
            // The flag catches a row index given twice in one column. It is tested for explicit
            // zeros too, so a duplicate is refused even when its value is 0.
            if (i < 1 || i > n || m_flag[i])
                return kSingular;
            m_flag[i] = 1;
            count += m_work[k] != 0.0;
        }
        // Clears just the marks set for this column, which costs len steps instead of n.
        for (int k = 1; k <= len; k++)
            m_flag[m_pRow[k]] = 0;
        if (ptr + count > S + 1)
            return kOverflow;
        m_vcPtr[j] = ptr;
        for (int k = 1; k <= len; k++) {
            const double v = m_work[k];
            if (v == 0.0)
                continue;
            m_svInd[ptr] = m_pRow[k];
            m_svVal[ptr] = v;
            ptr++;
            // Row lengths are counted while the columns arrive; the next loop turns them into
            // segment starts and then resets them to serve as fill positions.
            m_vrLen[m_pRow[k]]++;
            m_fMaxA = std::max(m_fMaxA, std::fabs(v));
        }
        m_vcLen[j] = m_vcCap[j] = count;
        nnz += count;
    }
    for (int i = 1; i <= n; i++) {
        if (ptr + m_vrLen[i] > S + 1)
            return kOverflow;
        m_vrPtr[i] = ptr;
        m_vrCap[i] = m_vrLen[i];
        ptr += m_vrLen[i];
        m_vrLen[i] = 0;
    }
    // Second pass of a counting sort: each entry goes to the next open place of its row. Because j
    // rises, a freshly loaded row lists its columns in ascending order.
    for (int j = 1; j <= n; j++) {
        for (int e = m_vcPtr[j], end = e + m_vcLen[j]; e < end; e++) {
            const int i = m_svInd[e];
            const int pos = m_vrPtr[i] + m_vrLen[i]++;
            m_svInd[pos] = j;
            m_svVal[pos] = m_svVal[e];
        }
    }
    for (int k = 0; k <= n; k++) {
        m_pRow[k] = m_pPos[k] = m_qPos[k] = m_qCol[k] = k;
        m_work[k] = 0.0;
    }
    m_nSvBeg = ptr;
    m_nSvEnd = S + 1;
    m_nSvHead = m_nSvTail = 0;
    // The storage list must follow the physical order, columns first and then rows, since
    // defragmentation moves segments in list order.
    for (int j = 1; j <= n; j++)
        StorageAppend(n + j);
    for (int i = 1; i <= n; i++)
        StorageAppend(i);
    m_nnzF = 0;
    m_nnzV = nnz;
    m_fBigV = m_fMaxA;
    std::fill(m_vrMax.begin(), m_vrMax.end(), -1.0);
    std::fill(m_rsHead.begin(), m_rsHead.end(), 0);
    std::fill(m_csHead.begin(), m_csHead.end(), 0);
    std::fill(m_colAside.begin(), m_colAside.end(), 0);
    // The lists are filled last because a row or column is filed under its length, which must be
    // final by then. Empty ones go under count 0, which the pivot search does not visit.
    for (int i = 1; i <= n; i++)
        RowInclude(i);
    for (int j = 1; j <= n; j++)
        ColInclude(j);
    return kDone;
}

double CQNLLUFactorization::RowMaximum(int i)
{
    // The maximum is cached until elimination changes the row and sets it back to -1. An empty row
    // gives 0.
    if (m_vrMax[i] < 0.0) {
        double big = 0.0;
        for (int e = m_vrPtr[i], end = e + m_vrLen[i]; e < end; e++)
            big = std::max(big, std::fabs(m_svVal[e]));
        m_vrMax[i] = big;
    }
    return m_vrMax[i];
}

int CQNLLUFactorization::FindPivot(int& p, int& q)
{
    p = q = 0;
    // A column singleton causes neither fill-in nor growth: take it as it is.
    if (const int j = m_csHead[1]; j != 0) {
        p = m_svInd[m_vcPtr[j]];
        q = j;
        return 0;
    }
    // A row singleton is its row's largest entry and has no other columns to update, so its step
    // produces multipliers but no fill-in.
    if (const int i = m_rsHead[1]; i != 0) {
        p = i;
        q = m_svInd[m_vrPtr[i]];
        return 0;
    }
    const double tol = m_fPivTol;
    double bestCost = 1e300;
    int candidates = 0;
    // Short columns and rows come first, as they promise the least fill-in; for each count the
    // columns are tried before the rows.
    for (int len = 2; len <= m_n; len++) {
        for (int j = m_csHead[len], next = 0; j != 0; j = next) {
            next = m_csNext[j];
            int bestRow = 0, bestLen = INT_MAX;
            for (int e = m_vcPtr[j], end = e + m_vcLen[j]; e < end; e++) {
                const int i = m_svInd[e], rowLen = m_vrLen[i];
                // Skipping rows that are no shorter than the best one saves the maximum and the
                // scan for the value below.
                if (rowLen >= bestLen)
                    continue;
                const double big = RowMaximum(i);
                int f = m_vrPtr[i];
                // The value must come from the row, because fill-in entries are stored in the
                // columns with value 0.
                while (m_svInd[f] != j)
                    f++;
                if (std::fabs(m_svVal[f]) < tol * big)
                    continue;
                bestRow = i;
                bestLen = rowLen;
                // Later lists hold counts of at least len, so the search stops at once with an
                // entry whose row is no longer than that.
                if (rowLen <= len) {
                    p = i;
                    q = j;
                    return 0;
                }
            }
            if (bestRow == 0) {
                // No acceptable entry: the column waits until it is a singleton again.
                ColExclude(j);
                m_colAside[j] = 1;
                continue;
            }
            candidates++;
            // The Markowitz cost bounds the fill-in of the step: a row with 5 entries and a column
            // with 3 give 4 * 2 = 8. On equal cost the earlier candidate stays.
            const double cost = static_cast<double>(bestLen - 1) * static_cast<double>(len - 1);
            if (cost < bestCost) {
                p = bestRow;
                q = j;
                bestCost = cost;
            }
            if (candidates == kCandidateLimit)
                return 0;
        }
        for (int i = m_rsHead[len]; i != 0; i = m_rsNext[i]) {
            const double big = RowMaximum(i);
            int bestCol = 0, bestLen = INT_MAX;
            for (int e = m_vrPtr[i], end = e + m_vrLen[i]; e < end; e++) {
                const int j = m_svInd[e], colLen = m_vcLen[j];
                if (colLen >= bestLen)
                    continue;
                if (std::fabs(m_svVal[e]) < tol * big)
                    continue;
                bestCol = j;
                bestLen = colLen;
                if (colLen <= len) {
                    p = i;
                    q = j;
                    return 0;
                }
            }
            if (bestCol == 0)
                continue;
            candidates++;
            const double cost = static_cast<double>(len - 1) * static_cast<double>(bestLen - 1);
            if (cost < bestCost) {
                p = i;
                q = bestCol;
                bestCost = cost;
            }
            if (candidates == kCandidateLimit)
                return 0;
        }
    }
    // Reached when the lists ran out before four candidates were found; the best one so far is
    // still used. With none at all, no entry is left to pivot on and the matrix is singular.
    return p != 0 ? 0 : -1;
}

int CQNLLUFactorization::Eliminate(int p, int q)
{
    // Both leave their lists before any entry is removed, because the list head is found through
    // the current count. The same order holds for every row and column changed below.
    RowExclude(p);
    ColExclude(q);
    // The pivot leaves row p and column q.
    {
        int e = m_vrPtr[p];
        while (m_svInd[e] != q)
            e++;
        m_vrPiv[p] = m_svVal[e];
        RemoveFromRow(p, q);
        RemoveFromColumn(q, p);
        m_nnzV--;
    }
    const double piv = m_vrPiv[p];
    // The rest of row p stays in the row; it leaves the columns for the time being.
    for (int e = m_vrPtr[p], end = e + m_vrLen[p]; e < end; e++) {
        const int j = m_svInd[e];
        // From here on a set flag marks a column of row p, and m_work holds that column's value
        // for direct access while the other rows are updated.
        m_flag[j] = 1;
        m_work[j] = m_svVal[e];
        ColExclude(j);
        RemoveFromColumn(j, p);
    }
    const int rowLenP = m_vrLen[p];
    const int colLen = m_vcLen[q];
    // The pattern is copied out because enlarging a row or column may defragment the area and move
    // segments. With its length set to 0, column q has nothing left to carry along.
    std::copy(m_svInd.begin() + m_vcPtr[q], m_svInd.begin() + m_vcPtr[q] + colLen, m_pattern.begin() + 1);
    m_vcLen[q] = 0;
    for (int t = 1; t <= colLen; t++) {
        const int i = m_pattern[t];
        RowExclude(i);
        int e = m_vrPtr[i];
        while (m_svInd[e] != q)
            e++;
        // Row i becomes row i minus f times row p, which cancels its entry in column q. With a
        // pivot of 4 and an entry of 2, f is 0.5.
        const double f = m_svVal[e] / piv;
        RemoveFromRow(i, q);
        m_nnzV--;
        // Entries of row i in the columns of row p.
        int unmarked = 0;
        for (int k = m_vrPtr[i]; k < m_vrPtr[i] + m_vrLen[i];) {
            const int j = m_svInd[k];
            if (!m_flag[j]) {
                k++;
                continue;
            }
            // Clearing the flag records that row i already has this column, even if the entry is
            // dropped next; the flags still set afterwards are the places for fill-in.
            m_flag[j] = 0;
            unmarked++;
            m_svVal[k] -= f * m_work[j];
            if (std::fabs(m_svVal[k]) < kDropTolerance) {
                // The last entry fills the hole and k stays put, so the entry moved here is
                // examined in the next round.
                const int last = m_vrPtr[i] + m_vrLen[i] - 1;
                m_svInd[k] = m_svInd[last];
                m_svVal[k] = m_svVal[last];
                m_vrLen[i]--;
                RemoveFromColumn(j, i);
                m_nnzV--;
                continue;
            }
            m_fBigV = std::max(m_fBigV, std::fabs(m_svVal[k]));
            k++;
        }
        // Fill-in in the columns of row p that row i does not have.
        const int fill = rowLenP - unmarked;
        if (m_vrCap[i] < m_vrLen[i] + fill && EnlargeRow(i, m_vrLen[i] + fill) != 0)
            return -1;
        int filled = 0;
        // The start of row p is read again here because enlarging row i may have moved it.
        for (int ep = m_vrPtr[p], end = ep + rowLenP; ep < end; ep++) {
            const int j = m_svInd[ep];
            if (!m_flag[j]) {
                // Setting the flag again restores the full set of marks for the next row i.
                m_flag[j] = 1;
                continue;
            }
            const double v = -f * m_work[j];
            if (std::fabs(v) < kDropTolerance)
                continue;
            const int pos = m_vrPtr[i] + m_vrLen[i]++;
            m_svInd[pos] = j;
            m_svVal[pos] = v;
            m_nnzV++;
            m_fBigV = std::max(m_fBigV, std::fabs(v));
            // New columns are noted first and extended in a second loop, since enlarging a column
            // can move the row segments being walked here.
            m_fill[++filled] = j;
        }
        for (int t2 = 1; t2 <= filled; t2++) {
            const int j = m_fill[t2];
            // Ten places beyond the present length spare a move for each of the next few fill-ins.
            if (m_vcLen[j] + 1 > m_vcCap[j] && EnlargeColumn(j, m_vcLen[j] + 10) != 0)
                return -1;
            const int pos = m_vcPtr[j] + m_vcLen[j]++;
            m_svInd[pos] = i;
            m_svVal[pos] = 0.0;  // columns carry only the pattern until V is rebuilt
        }
        RowInclude(i);
        // The row changed, so its cached maximum no longer holds.
        m_vrMax[i] = -1.0;
        // The multiplier joins column p of F at the high end of the area.
        if (m_nSvEnd - m_nSvBeg < 1) {
            DefragStorage();
            if (m_nSvEnd - m_nSvBeg < 1)
                return -1;
        }
        // Nothing else is written at the high end during this step, so the multipliers of column p
        // lie next to each other and the last one written is the start of the column.
        m_nSvEnd--;
        m_svInd[m_nSvEnd] = i;
        m_svVal[m_nSvEnd] = f;
        m_fcLen[p]++;
    }
    m_vcCap[q] = 0;
    StorageRemove(m_n + q);
    m_fcPtr[p] = m_nSvEnd;
    m_nnzF += m_fcLen[p];
    // Columns of row p return to the lists under their new counts. One put aside stays out while
    // it has more than one entry; at one entry it needs no threshold test and comes back.
    for (int e = m_vrPtr[p], end = e + rowLenP; e < end; e++) {
        const int j = m_svInd[e];
        m_flag[j] = 0;
        m_work[j] = 0.0;
        if (m_colAside[j] && m_vcLen[j] > 1)
            continue;
        m_colAside[j] = 0;
        ColInclude(j);
    }
    return 0;
}

int CQNLLUFactorization::BuildColumnsOfV()
{
    const int n = m_n;
    if (m_nSvEnd - m_nSvBeg < m_nnzV)
        return -1;
    // The capacities serve as counters here and end up as the exact column lengths.
    for (int j = 1; j <= n; j++)
        m_vcCap[j] = 0;
    for (int i = 1; i <= n; i++)
        for (int e = m_vrPtr[i], end = e + m_vrLen[i]; e < end; e++)
            m_vcCap[m_svInd[e]]++;
    for (int j = 1; j <= n; j++) {
        m_vcPtr[j] = m_nSvBeg;
        m_vcLen[j] = 0;
        m_nSvBeg += m_vcCap[j];
        // Each column node left the storage list when its column was the pivot column, so it can
        // be appended again, in the order of the new segments.
        StorageAppend(n + j);
    }
    // Walking the rows upwards leaves each column with ascending row indices, now with the real
    // values.
    for (int i = 1; i <= n; i++) {
        for (int e = m_vrPtr[i], end = e + m_vrLen[i]; e < end; e++) {
            const int j = m_svInd[e];
            const int pos = m_vcPtr[j] + m_vcLen[j]++;
            m_svInd[pos] = i;
            m_svVal[pos] = m_svVal[e];
        }
    }
    return 0;
}

int CQNLLUFactorization::BuildRowsOfF()
{
    const int n = m_n;
    if (m_nSvEnd - m_nSvBeg < m_nnzF)
        return -1;
    for (int i = 1; i <= n; i++)
        m_frLen[i] = 0;
    for (int p = 1; p <= n; p++)
        for (int e = m_fcPtr[p], end = e + m_fcLen[p]; e < end; e++)
            m_frLen[m_svInd[e]]++;
    for (int i = 1; i <= n; i++) {
        // Row segments are stacked downwards below the columns of F; within a segment the entries
        // are then filled upwards.
        m_nSvEnd -= m_frLen[i];
        m_frPtr[i] = m_nSvEnd;
        m_frLen[i] = 0;
    }
    for (int p = 1; p <= n; p++) {
        for (int e = m_fcPtr[p], end = e + m_fcLen[p]; e < end; e++) {
            const int i = m_svInd[e];
            const int pos = m_frPtr[i] + m_frLen[i]++;
            m_svInd[pos] = p;
            m_svVal[pos] = m_svVal[e];
        }
    }
    return 0;
}

// The active rows and columns hang in doubly linked lists by their count of entries; a row or
// column joins at the front of its list.
void CQNLLUFactorization::ListInclude(std::vector<int>& head, std::vector<int>& prev, std::vector<int>& next, int k, int count)
{
    // A 0 in prev marks the front of a list and a 0 in next its end, which works because rows and
    // columns are numbered from 1.
    prev[k] = 0;
    next[k] = head[count];
    if (next[k] != 0)
        prev[next[k]] = k;
    head[count] = k;
}

void CQNLLUFactorization::ListExclude(std::vector<int>& head, std::vector<int>& prev, std::vector<int>& next, int k, int count)
{
    // The count is needed when k is at the front, where the head must move on; it has to be the
    // count k was filed under.
    if (prev[k] == 0)
        head[count] = next[k];
    else
        next[prev[k]] = next[k];
    if (next[k] != 0)
        prev[next[k]] = prev[k];
}

void CQNLLUFactorization::RowInclude(int i)
{
    ListInclude(m_rsHead, m_rsPrev, m_rsNext, i, m_vrLen[i]);
}

void CQNLLUFactorization::RowExclude(int i)
{
    ListExclude(m_rsHead, m_rsPrev, m_rsNext, i, m_vrLen[i]);
}

void CQNLLUFactorization::ColInclude(int j)
{
    ListInclude(m_csHead, m_csPrev, m_csNext, j, m_vcLen[j]);
}

void CQNLLUFactorization::ColExclude(int j)
{
    if (!m_colAside[j])  // a column put aside is out of the lists already
        ListExclude(m_csHead, m_csPrev, m_csNext, j, m_vcLen[j]);
}
