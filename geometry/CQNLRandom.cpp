#include "geometry/CQNLRandom.h"

#include <atomic>
#include <cstdint>

namespace {

// State of the process-wide generator. An atomic word keeps concurrent use free of data
// races; the sequence itself is one sequence for the whole process.
std::atomic<uint32_t> g_RandState{1};

} // namespace

void QnlSrand(unsigned int seed)
{
    g_RandState.store(seed, std::memory_order_relaxed);
}

int QnlRand()
{
    uint32_t state = g_RandState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = QnlRandStep(state);
    } while (!g_RandState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return QnlRandValue(next);
}

CQNLRandom::CQNLRandom(int range, int seed)
{
    QnlSrand(seed < 0 ? 1u : static_cast<unsigned int>(seed));
    SetRange(range);
}

CQNLRandom::~CQNLRandom()
{
    m_Drawn.clear();
}

void CQNLRandom::SetRange(int range)
{
    m_Drawn.clear();
    m_nRange = range <= 0 ? 1 : range;
    m_dScale = m_nRange <= QNL_RAND_MAX ? 32768.0 / m_nRange : 1073741824.0 / m_nRange;
}

int CQNLRandom::Next()
{
    double value;
    if (m_nRange <= QNL_RAND_MAX) {
        value = QnlRand();
    } else {
        const int high = QnlRand();
        value = static_cast<double>((high << 15) + QnlRand());
    }
    const int result = static_cast<int>(value / m_dScale);
    // value / scale < range in exact arithmetic; keep the bound under rounding as well.
    return result < m_nRange ? result : m_nRange - 1;
}

int CQNLRandom::NextUnused()
{
    // The entry records how many values the record held when the call began.
    const int held = static_cast<int>(m_Drawn.size());
    if (held >= m_nRange)
        m_Drawn.clear();
    int value;
    do {
        value = Next();
    } while (m_Drawn.count(value) != 0);
    m_Drawn.emplace(value, held);
    return value;
}
