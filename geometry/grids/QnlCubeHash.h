#pragma once
// Hash of the sparse grids' cube coordinates: a power-of-two table sized to the number of
// cubes a grid may hold, so that chains stay short from a few points to million-triangle scans.
// The bucket order never decides a result: grids keep their cubes in creation order.

#include <cstdint>

namespace QnlCubeHash {

// Bounds of the table size in bits.
constexpr int kMinBits = 12;
constexpr int kMaxBits = 26;

// Table size in bits for at most `entries` cubes: about two entries per bucket at most.
inline int BitsFor(long long entries)
{
    int bits = kMinBits;
    while (bits < kMaxBits && (1ll << (bits + 1)) <= entries)
        ++bits;
    return bits;
}

// Bucket of cube (i, j, k) in a table of 2^bits buckets: each coordinate times an odd 64-bit
// constant, the top bits of the sum mix all three.
inline int Of(int i, int j, int k, int bits)
{
    const uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(i)) * 0x9E3779B97F4A7C15ull +
                       static_cast<uint64_t>(static_cast<uint32_t>(j)) * 0xC2B2AE3D27D4EB4Full +
                       static_cast<uint64_t>(static_cast<uint32_t>(k)) * 0x165667B19E3779F9ull;
    return static_cast<int>(h >> (64 - bits));
}

} // namespace QnlCubeHash
