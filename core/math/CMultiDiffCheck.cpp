/*
 * Decides when an iteration has converged by comparing each new value with the one before it. Init
 * sizes the window and clears the counts, then Update is called once per iteration.
 */
#include "core/math/CMultiDiffCheck.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"

namespace {
// A value this small means the fit cannot get better.
constexpr float kTinyValue = 0.000001f;
} // namespace

void CMultiDiffCheck::Init(int n, float limit, bool verbose)
{
    m_nN = n;
    m_fLimit = limit;
    m_bVerbose = verbose;
    m_nFilled = 0;
    m_nStable = 0;
    m_Window.assign(static_cast<size_t>(n > 0 ? n : 1), 0.0f);
}

int CMultiDiffCheck::Update(float value)
{
    if (m_Window.empty())
        return -1;
    if (std::fabs(value) < kTinyValue) {
        if (m_bVerbose)
            m_pMonitor->LogFormat("Stopped due to val < limit = %.2e\n", static_cast<double>(kTinyValue));
        return 0;
    }
    const int size = static_cast<int>(m_Window.size());
    // A full window drops its oldest value to make room at the end.
    if (m_nFilled == size) {
        for (int i = 1; i < size; ++i)
            m_Window[i - 1] = m_Window[i];
        --m_nFilled;
    }
    m_Window[m_nFilled++] = value;
    if (m_nFilled < 2)
        return -1;
    // Going from 1.10 to 1.00 gives 0.1 and, with limit 0.02, restarts the count; 1.01 to 1.00
    // gives about 0.01 and adds to it.
    const float q = (m_Window[m_nFilled - 2] - value) / value;
    if (m_bVerbose)
        m_pMonitor->LogFormat("Diffquot: %f\n", q);
    if (q < m_fLimit) {
        if (++m_nStable >= m_nN) {
            // Clearing both counts lets the next series start without another Init.
            m_nFilled = 0;
            m_nStable = 0;
            return 0;
        }
        return -1;
    }
    m_nStable = 0;
    return -1;
}
