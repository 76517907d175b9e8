#pragma once
// Reproducible uniform integers in [0, range): constructing one reseeds the process-wide
// 15-bit generator, so an algorithm that seeds with a fixed value (often the point count of
// its input) draws the same sequence on every run and every machine. NextUnused draws
// distinct values until the whole range is used up.

#include <cstdint>
#include <map>

// The process-wide generator behind CQNLRandom: values 0 .. QNL_RAND_MAX per call, one
// sequence shared by the whole process, restarted by QnlSrand. It is our own linear
// congruential generator (the C library's rand() has a 31-bit range on this platform).
// Concurrent callers get a well-defined but interleaved sequence; algorithms that need
// reproducible numbers draw on one thread.
constexpr int QNL_RAND_MAX = 32767;
void QnlSrand(unsigned int seed);
int QnlRand();

// The generator's step: the classic 32-bit LCG of the 15-bit C run-time generators
// (multiplier 214013, increment 2531011); a value is bits 16..30 of the new state.
inline uint32_t QnlRandStep(uint32_t state)
{
    return state * 214013u + 2531011u;
}
inline int QnlRandValue(uint32_t state)
{
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// The process-wide sequence from a seed, drawn on one thread without the shared state's
// atomic update a call: the values of QnlSrand(seed) followed by QnlRand() calls. QnlSrand(
// State()) lets the process-wide sequence go on from where this one stands.
class CQNLRandSequence {
public:
    explicit CQNLRandSequence(unsigned int seed) : m_State(seed) {}
    int Next()
    {
        m_State = QnlRandStep(m_State);
        return QnlRandValue(m_State);
    }
    unsigned int State() const { return m_State; }

private:
    uint32_t m_State;
};

class CQNLRandom {
public:
    // Seeds the process-wide generator with the seed (1 when negative); a range of 0 or less
    // becomes 1. The record of values drawn by NextUnused starts empty.
    CQNLRandom(int range, int seed);
    virtual ~CQNLRandom();
    CQNLRandom(const CQNLRandom&) = delete;
    CQNLRandom& operator=(const CQNLRandom&) = delete;

    // A value in [0, range): rand() x range / 32768 for ranges up to 32767, else a 30-bit value
    // from two draws times range / 2^30.
    int Next();
    // Clears the record and sets a new range (0 or less becomes 1) without reseeding.
    void SetRange(int range);
    // A value in [0, range) not returned by NextUnused since the record was last cleared; the
    // record is cleared first when it already holds the whole range.
    int NextUnused();

    int GetRange() const { return m_nRange; }

private:
    int m_nRange = 1;
    double m_dScale = 32768.0;
    // Drawn value -> number of values recorded before it.
    std::map<int, int> m_Drawn;
};
