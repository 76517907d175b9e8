/*
 * Compares new values with a stored reference and counts how many calls in a row stay below the
 * limit.
 */
#include "core/math/CConvCheck.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"

void CConvCheck::Init(int minCalls, int maxCalls, int neededStable, float limit, bool verbose, bool absolute)
{
    m_nMinCalls = minCalls;
    m_nMaxCalls = maxCalls;
    m_nNeededStable = neededStable;
    m_fLimit = limit;
    m_bVerbose = verbose;
    m_bAbsolute = absolute;
    m_nCalls = 0;
    m_nStable = 0;
    m_bStarted = false;
}

int CConvCheck::Update(float value)
{
    ++m_nCalls;
    if (!m_bStarted) {
        m_fReference = value;
        m_bStarted = true;
        return -1;
    }
    float d = m_fReference - value;
    if (m_bAbsolute)
        d = std::fabs(d);
    if (m_bVerbose)
        m_pMonitor->LogFormat("Diff: %f\n", d);
    // The reference stays while the stable count runs, so a slow drift adds up against it.
    if (d < m_fLimit) {
        ++m_nStable;
    } else {
        m_fReference = value;
        m_nStable = 0;
    }
    // The first call only stores the reference. With the default settings and a constant value,
    // calls 2 to 6 raise the stable count to 5 and call 6 returns 0.
    if ((m_nStable >= m_nNeededStable && m_nCalls > m_nMinCalls) || m_nCalls >= m_nMaxCalls) {
        m_nCalls = 0;
        m_nStable = 0;
        m_bStarted = false;
        return 0;
    }
    return -1;
}
