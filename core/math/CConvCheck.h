#pragma once
// Stop criterion of an iterative fit: stops when the fed value has not improved by at least a
// limit for a number of successive calls (after more than a minimum number of calls), or at
// the latest at a maximum number of calls. Update answers 0 to stop, -1 to go on; after a stop
// it starts afresh with the same settings.
#include "core/model/CQNLBase.h"

class CConvCheck : public CQNLBase {
public:
    // Settings 0, 10, 5, 0.02, quiet, signed.
    CConvCheck() = default;
    ~CConvCheck() override = default;

    // Sets the settings and forgets every call so far. With absolute the improvement is
    // |reference - value|, otherwise reference - value (a rising value never improves).
    void Init(int minCalls, int maxCalls, int neededStable, float limit, bool verbose, bool absolute);
    // Feeds the value of one iteration: 0 = stop, -1 = go on. Logs "Diff: %f\n" when verbose.
    int Update(float value);

    int m_nMinCalls = 0;
    int m_nMaxCalls = 10;
    int m_nNeededStable = 5;
    float m_fLimit = 0.02f;
    bool m_bVerbose = false;
    bool m_bAbsolute = false;
    int m_nCalls = 0;
    int m_nStable = 0;
    bool m_bStarted = false;
    float m_fReference = 0.0f;
};
