/*
 * Merges vertices whose coordinates are equal and numbers the distinct ones in order of first
 * appearance. Weld hashes each vertex, sorts the vertex numbers into partitions by hash, finds a
 * representative for each vertex within its partition, and finally turns representatives into
 * consecutive point numbers. Equal vertices have equal hashes and so share a partition, which lets
 * threads work on partitions without locks. The passes must run in this order, since each reads
 * arrays the previous one completed.
 */
#include "objects/CQNLVertexWelder.h"

#include <algorithm>
#include <cstring>
#include <omp.h>

namespace {

constexpr int kPartitionBits = 8;
constexpr size_t kPartitions = size_t(1) << kPartitionBits;
// The number of chunks is fixed and not tied to the thread count, so the numbering is the same
// however many threads run.
constexpr size_t kChunks = 256;

// The coordinate bits with -0 folded onto +0, so that equal floats have equal keys.
uint32_t KeyBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Keys are compared as bits, and 0.0f and -0.0f differ in the sign bit alone; without the
    // folding they would become two points.
    return bits == 0x80000000u ? 0u : bits;
}

uint64_t Mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct Key {
    uint32_t x, y, z;
    bool operator==(const Key&) const = default;
};

Key KeyOf(const float* coords, size_t vertex)
{
    const float* c = coords + 3 * vertex;
    return {KeyBits(c[0]), KeyBits(c[1]), KeyBits(c[2])};
}

int Threads(size_t count)
{
    // Below 1000 vertices a single thread does the work.
    return count < 1000 ? 1 : omp_get_num_procs();
}

} // namespace

void CQNLVertexWelder::Weld(const float* coords, size_t count, std::vector<int32_t>& index,
                            std::vector<uint32_t>& first)
{
    // Both outputs are reset before the early return, so empty input does not leave old results
    // behind.
    index.assign(count, 0);
    first.clear();
    if (count == 0)
        return;
    const long long n = static_cast<long long>(count);
    const int threads = Threads(count);

    // 1. Hash every vertex.
    std::vector<uint32_t> hash(count);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (long long j = 0; j < n; ++j) {
        const Key k = KeyOf(coords, j);
        // The hash only narrows the search; different coordinates may share one, so the weld step
        // compares the full keys as well.
        hash[j] = static_cast<uint32_t>(Mix((static_cast<uint64_t>(k.x) << 32 | k.y) ^ Mix(k.z + 0x9E3779B97F4A7C15ull)));
    }

    // 2. Group the vertices by partition (top hash bits), keeping their order inside each
    //    partition: a counting sort over fixed chunks.
    const size_t chunk = (count + kChunks - 1) / kChunks;
    std::vector<uint32_t> counts(kChunks * kPartitions, 0);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
        uint32_t* mine = &counts[c * kPartitions];
        // Each chunk counts into its own row of 256 counters, so no two threads touch the same
        // one. For 1000 vertices a chunk holds 4, and chunks from 250 on start at or past the end
        // and stay empty.
        for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
            ++mine[hash[j] >> (32 - kPartitionBits)];
    }
    std::vector<size_t> partitionStart(kPartitions + 1, 0);
    std::vector<size_t> offsets(kChunks * kPartitions);
    size_t running = 0;
    // Partitions run outside and chunks inside, so each chunk gets its own stretch of every
    // partition, in chunk order. If partition 0 has 2 vertices in chunk 0 and 3 in chunk 1, their
    // offsets are 0 and 2, and the next chunk's is 5.
    for (size_t p = 0; p < kPartitions; ++p) {
        partitionStart[p] = running;
        for (size_t c = 0; c < kChunks; ++c) {
            offsets[c * kPartitions + p] = running;
            running += counts[c * kPartitions + p];
        }
    }
    partitionStart[kPartitions] = running;
    std::vector<uint32_t> order(count);
#pragma omp parallel for num_threads(threads) schedule(static)
    // Must walk the same chunks as the counting pass, otherwise the stretches would overlap.
    // Vertex numbers end up ascending within each partition.
    for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
        size_t* next = &offsets[c * kPartitions];
        for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
            order[next[hash[j] >> (32 - kPartitionBits)]++] = static_cast<uint32_t>(j);
    }

    // 3. Weld inside each partition with an open-addressing table: every vertex learns the
    //    first vertex with its coordinates (its representative).
    std::vector<uint32_t> rep(count);
#pragma omp parallel num_threads(threads)
    {
        std::vector<uint32_t> table; // per-thread, reused across partitions
#pragma omp for schedule(dynamic, 4)
        for (long long p = 0; p < static_cast<long long>(kPartitions); ++p) {
            const size_t begin = partitionStart[p], end = partitionStart[p + 1];
            size_t size = 16;
            // The table stays at most half full, so probing always meets an empty slot and ends. A
            // partition of 100 vertices gets 256 slots, and a power of two lets the mask replace a
            // modulo.
            while (size < 2 * (end - begin))
                size *= 2;
            // UINT32_MAX marks an empty slot, so it cannot also serve as a vertex number.
            table.assign(size, UINT32_MAX);
            const size_t mask = size - 1;
            for (size_t o = begin; o < end; ++o) {
                const uint32_t j = order[o];
                const Key key = KeyOf(coords, j);
                // The low bits choose the slot because the top 8 are the same throughout a
                // partition.
                size_t slot = hash[j] & mask;
                for (;;) {
                    const uint32_t held = table[slot];
                    if (held == UINT32_MAX) {
                        // Vertices arrive in ascending order, so the one that claims a slot is the
                        // first with its coordinates and represents itself.
                        table[slot] = j;
                        rep[j] = j;
                        break;
                    }
                    if (hash[held] == hash[j] && KeyOf(coords, held) == key) {
                        rep[j] = held;
                        break;
                    }
                    slot = (slot + 1) & mask;
                }
            }
        }
    }

    // 4. Number the points in order of first appearance: count the first appearances per
    //    chunk, then give each its number and every other vertex its representative's.
    std::vector<uint32_t> news(kChunks + 1, 0);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
        uint32_t mine = 0;
        for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
            mine += rep[j] == j;
        // Stored one place further on, so that after the running sum news[c] is the first number
        // chunk c may give out and the last entry is the number of points.
        news[c + 1] = mine;
    }
    for (size_t c = 0; c < kChunks; ++c)
        news[c + 1] += news[c];
    first.resize(news[kChunks]);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
        uint32_t next = news[c];
        for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
            if (rep[j] == j) {
                first[next] = static_cast<uint32_t>(j);
                index[j] = static_cast<int32_t>(next++);
            }
    }
#pragma omp parallel for num_threads(threads) schedule(static)
    // Representatives got their numbers in the loop before and are not written here, so reading
    // them from other threads is sound. Vertices A B A C have representatives 0 1 0 3, which gives
    // first = 0 1 3 and index = 0 1 0 2.
    for (long long j = 0; j < n; ++j)
        if (rep[j] != j)
            index[j] = index[rep[j]];
}
