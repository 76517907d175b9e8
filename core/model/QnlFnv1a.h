#pragma once
// FNV-1a, 64 bits, over bytes fed in order: the fingerprints that tell whether two results are
// the same bit for bit (benchmarks, checks of builds on different numbers of threads).
#include <cstddef>
#include <cstdint>

class CFnv1a {
public:
    void Add(const void* data, size_t bytes)
    {
        const unsigned char* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            m_nHash ^= b[i];
            m_nHash *= 1099511628211ull;
        }
    }
    template <class T> void AddValue(const T& value) { Add(&value, sizeof value); }
    uint64_t Value() const { return m_nHash; }

private:
    uint64_t m_nHash = 14695981039346656037ull;
};
