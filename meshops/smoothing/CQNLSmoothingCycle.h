#pragma once
// A smoothing repeats one map on the positions in every iteration. Once the positions after an
// iteration equal those of two iterations before (the smoothing has come to rest, or rounding
// flips a point between two neighbouring floats for ever), the iterations left only repeat that
// cycle: the positions after the last one follow from its parity without running them (a
// million iterations on a small shape ran for minutes).

#include <vector>

class CQNLSmoothingCycle {
public:
    // Before iteration `it`: the positions it starts from.
    void Before(int it, const std::vector<float>& positions) { m_Start[it & 1] = positions; }
    // After iteration `it` of `iterations`, with the positions it made: true when they repeat
    // those from two iterations back; `positions` then holds those after the last iteration.
    bool Repeats(int it, int iterations, std::vector<float>& positions) const
    {
        if (it < 1 || positions != m_Start[(it + 1) & 1])
            return false;
        // From here every state equals the one two iterations before it.
        if ((iterations - it - 1) % 2 != 0)
            positions = m_Start[it & 1];
        return true;
    }

private:
    // The start positions of the last two iterations, by the parity of their number.
    std::vector<float> m_Start[2];
};
