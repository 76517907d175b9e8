// CQNLLUFactorization: creation, solves with the factors and management of the sparse vector
// area. The factorization itself is in CQNLLUFactorization_Factorize.cpp.

#include "core/math/CQNLLUFactorization.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Offset of the first element equal to value among count ints (count when there is none). The
// basis' structural columns hold an entry in nearly every row, so their searches run long: 16
// elements a step, compared four at a time.
int FindFirst(const int* first, int count, int value)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(value);
    for (; k + 16 <= count; k += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(first + k);
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(at), key);
        const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(at + 1), key);
        const __m128i c = _mm_cmpeq_epi32(_mm_loadu_si128(at + 2), key);
        const __m128i d = _mm_cmpeq_epi32(_mm_loadu_si128(at + 3), key);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0)
            break;
    }
#endif
    for (; k < count; k++)
        if (first[k] == value)
            return k;
    return count;
}

} // namespace

CQNLLUFactorization::CQNLLUFactorization() = default;

CQNLLUFactorization::~CQNLLUFactorization()
{
    Free();
}

int CQNLLUFactorization::Create(int n)
{
    if (n < 1)
        return -1;
    Free();
    const size_t n1 = static_cast<size_t>(n) + 1, n2 = 2 * static_cast<size_t>(n) + 1;
    m_n = n;
    m_bValid = 0;
    m_nSvSize = 5 * n + 50;
    m_frPtr.assign(n1, 1);
    m_frLen.assign(n1, 0);
    m_fcPtr.assign(n1, m_nSvSize + 1);
    m_fcLen.assign(n1, 0);
    m_nnzF = 0;
    m_vrPtr.assign(n1, 1);
    m_vrLen.assign(n1, 0);
    m_vrCap.assign(n1, 0);
    m_vrPiv.assign(n1, 1.0);
    m_vcPtr.assign(n1, 1);
    m_vcLen.assign(n1, 0);
    m_vcCap.assign(n1, 0);
    m_nnzV = 0;
    m_pRow.resize(n1);
    m_pPos.resize(n1);
    m_qPos.resize(n1);
    m_qCol.resize(n1);
    for (int k = 0; k <= n; k++)
        m_pRow[k] = m_pPos[k] = m_qPos[k] = m_qCol[k] = k;
    m_svInd.assign(static_cast<size_t>(m_nSvSize) + 1, 0);
    m_svVal.assign(static_cast<size_t>(m_nSvSize) + 1, 0.0);
    m_nSvBeg = 1;
    m_nSvEnd = m_nSvSize + 1;
    // Storage order: rows 1..n, then columns 1..n.
    m_svPrev.assign(n2, 0);
    m_svNext.assign(n2, 0);
    for (int k = 1; k <= 2 * n; k++) {
        m_svPrev[k] = k - 1;
        m_svNext[k] = k < 2 * n ? k + 1 : 0;
    }
    m_nSvHead = 1;
    m_nSvTail = 2 * n;
    m_nNewSize = 0;
    m_fPivTol = 0.1;
    m_fMaxA = m_fBigV = 1.0;
    m_flag.assign(n1, 0);
    m_work.assign(n1, 0.0);
    m_pattern.assign(n1, 0);
    m_fill.assign(n1, 0);
    m_bAllocated = true;
    return 0;
}

void CQNLLUFactorization::Free()
{
    if (!m_bAllocated)
        return;
    for (auto* v : {&m_frPtr, &m_frLen, &m_fcPtr, &m_fcLen, &m_vrPtr, &m_vrLen, &m_vrCap, &m_vcPtr, &m_vcLen, &m_vcCap,
                    &m_pRow, &m_pPos, &m_qPos, &m_qCol, &m_svInd, &m_svPrev, &m_svNext, &m_flag, &m_pattern, &m_fill})
        std::vector<int>().swap(*v);
    for (auto* v : {&m_vrPiv, &m_svVal, &m_work})
        std::vector<double>().swap(*v);
    m_n = 0;
    m_bValid = 0;
    m_nSvSize = 0;
    m_bAllocated = false;
}

void CQNLLUFactorization::SolveF(int trans, double* x) const
{
    SolveFOrder(trans, x, m_pRow.data());
}

// F's columns (and rows) are indexed by the pivot rows in the order of elimination, which
// rowAtPosition gives: P of the last factorization.
void CQNLLUFactorization::SolveFOrder(int trans, double* x, const int* rowAtPosition) const
{
    if (!trans) {
        for (int k = 1; k <= m_n; k++) {
            const int i = rowAtPosition[k];
            const double xi = x[i];
            if (xi == 0.0)
                continue;
            for (int e = m_fcPtr[i], end = e + m_fcLen[i]; e < end; e++)
                x[m_svInd[e]] -= m_svVal[e] * xi;
        }
    } else {
        for (int k = m_n; k >= 1; k--) {
            const int i = rowAtPosition[k];
            const double xi = x[i];
            if (xi == 0.0)
                continue;
            for (int e = m_frPtr[i], end = e + m_frLen[i]; e < end; e++)
                x[m_svInd[e]] -= m_svVal[e] * xi;
        }
    }
}

void CQNLLUFactorization::SolveV(int trans, double* x)
{
    double* b = m_work.data();
    std::copy(x + 1, x + m_n + 1, b + 1);
    std::fill(x + 1, x + m_n + 1, 0.0);
    if (!trans) {
        for (int k = m_n; k >= 1; k--) {
            const int i = m_pRow[k], j = m_qCol[k];
            if (b[i] == 0.0)
                continue;
            const double xj = b[i] / m_vrPiv[i];
            x[j] = xj;
            for (int e = m_vcPtr[j], end = e + m_vcLen[j]; e < end; e++)
                b[m_svInd[e]] -= m_svVal[e] * xj;
        }
    } else {
        for (int k = 1; k <= m_n; k++) {
            const int i = m_pRow[k], j = m_qCol[k];
            if (b[j] == 0.0)
                continue;
            const double xi = b[j] / m_vrPiv[i];
            x[i] = xi;
            for (int e = m_vrPtr[i], end = e + m_vrLen[i]; e < end; e++)
                b[m_svInd[e]] -= m_svVal[e] * xi;
        }
    }
    std::fill(m_work.begin(), m_work.end(), 0.0);
}

void CQNLLUFactorization::DefragStorage()
{
    int ptr = 1;
    for (int k = m_nSvHead; k != 0; k = m_svNext[k]) {
        int& start = k <= m_n ? m_vrPtr[k] : m_vcPtr[k - m_n];
        int& cap = k <= m_n ? m_vrCap[k] : m_vcCap[k - m_n];
        const int len = k <= m_n ? m_vrLen[k] : m_vcLen[k - m_n];
        if (start != ptr) {
            // Segments move down only, so a forward copy never overwrites what it reads.
            std::copy(m_svInd.begin() + start, m_svInd.begin() + start + len, m_svInd.begin() + ptr);
            std::copy(m_svVal.begin() + start, m_svVal.begin() + start + len, m_svVal.begin() + ptr);
            start = ptr;
        }
        cap = len;
        ptr += len;
    }
    m_nSvBeg = ptr;
}

// Moves the segment of node (row k <= n, column k - n) to the start of the free part with the
// given capacity; its old space goes to its predecessor in storage order.
void CQNLLUFactorization::MoveSegment(int node, int capacity)
{
    const bool row = node <= m_n;
    int& start = row ? m_vrPtr[node] : m_vcPtr[node - m_n];
    int& cap = row ? m_vrCap[node] : m_vcCap[node - m_n];
    const int len = row ? m_vrLen[node] : m_vcLen[node - m_n];
    std::copy(m_svInd.begin() + start, m_svInd.begin() + start + len, m_svInd.begin() + m_nSvBeg);
    std::copy(m_svVal.begin() + start, m_svVal.begin() + start + len, m_svVal.begin() + m_nSvBeg);
    const int prev = m_svPrev[node];
    if (prev != 0) {
        if (prev <= m_n)
            m_vrCap[prev] += cap;
        else
            m_vcCap[prev - m_n] += cap;
    }
    start = m_nSvBeg;
    cap = capacity;
    m_nSvBeg += capacity;
    StorageRemove(node);
    StorageAppend(node);
}

int CQNLLUFactorization::EnlargeSegment(int node, int capacity)
{
    if (m_nSvEnd - m_nSvBeg < capacity) {
        DefragStorage();
        if (m_nSvEnd - m_nSvBeg < capacity)
            return -1;
    }
    MoveSegment(node, capacity);
    return 0;
}

int CQNLLUFactorization::EnlargeRow(int i, int capacity)
{
    return EnlargeSegment(i, capacity);
}

int CQNLLUFactorization::EnlargeColumn(int j, int capacity)
{
    return EnlargeSegment(m_n + j, capacity);
}

void CQNLLUFactorization::StorageRemove(int node)
{
    const int prev = m_svPrev[node], next = m_svNext[node];
    if (prev == 0)
        m_nSvHead = next;
    else
        m_svNext[prev] = next;
    if (next == 0)
        m_nSvTail = prev;
    else
        m_svPrev[next] = prev;
    m_svPrev[node] = m_svNext[node] = 0;
}

void CQNLLUFactorization::StorageAppend(int node)
{
    m_svPrev[node] = m_nSvTail;
    m_svNext[node] = 0;
    if (m_nSvTail == 0)
        m_nSvHead = node;
    else
        m_svNext[m_nSvTail] = node;
    m_nSvTail = node;
}

// Deletes the entry with the given index from the segment [start, start + len); the
// segment's last entry takes its place (lists are unordered).
void CQNLLUFactorization::RemoveEntry(int start, int& len, int index)
{
    const int last = start + len - 1;
    const int e = start + FindFirst(m_svInd.data() + start, len, index);
    if (e > last)
        return;
    m_svInd[e] = m_svInd[last];
    m_svVal[e] = m_svVal[last];
    len--;
}

void CQNLLUFactorization::RemoveFromRow(int i, int j)
{
    RemoveEntry(m_vrPtr[i], m_vrLen[i], j);
}

void CQNLLUFactorization::RemoveFromColumn(int j, int i)
{
    RemoveEntry(m_vcPtr[j], m_vcLen[j], i);
}
