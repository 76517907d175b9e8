#pragma once
// The OpenMP team size of one benchmark run, from its thread argument (0 or less: every
// processor), given back when the run ends so later benchmarks start from the default.
#include <omp.h>

class CBenchThreads {
public:
    explicit CBenchThreads(long requested)
        : m_nBefore(omp_get_max_threads()), m_nThreads(requested > 0 ? static_cast<int>(requested) : omp_get_num_procs())
    {
        omp_set_num_threads(m_nThreads);
    }
    ~CBenchThreads() { omp_set_num_threads(m_nBefore); }
    CBenchThreads(const CBenchThreads&) = delete;
    CBenchThreads& operator=(const CBenchThreads&) = delete;

    int Count() const { return m_nThreads; }

private:
    int m_nBefore;
    int m_nThreads;
};
