#pragma once
// Stop criterion of an iterative fit: stops when the relative improvement (previous - value) /
// value of successive values stays below a limit n times in a row, or at once when a value is
// below 1e-6 in magnitude. A rising value counts as a small improvement. Update answers 0 to
// stop, -1 to go on; before the first Init it always answers -1.
#include <vector>

#include "core/model/CQNLBase.h"

class CMultiDiffCheck : public CQNLBase {
public:
    // Window 5, limit 0.02, quiet; no window until Init.
    CMultiDiffCheck() = default;
    ~CMultiDiffCheck() override = default;

    // n is the window length and the number of successive small quotients that stop; the
    // window and the counts start empty.
    void Init(int n, float limit, bool verbose);
    // Feeds one value: 0 = stop, -1 = go on. Verbose logs each quotient ("Diffquot: %f\n") and
    // a stop by a tiny value ("Stopped due to val < limit = %.2e\n").
    int Update(float value);

    std::vector<float> m_Window; // the last values, oldest first; empty before Init
    int m_nFilled = 0;
    int m_nStable = 0;
    int m_nN = 5;
    bool m_bVerbose = false;
    float m_fLimit = 0.02f;
};
