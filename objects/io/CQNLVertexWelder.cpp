#include "objects/io/CQNLVertexWelder.h"

#include <algorithm>
#include <cstring>
#include <omp.h>

#include "platform/QnlMemory.h"

namespace {

// Vertices are grouped into partitions by the top bits of their hash, so that each partition's
// table stays in the cache; the grouping counts over fixed chunks of the vertex list. Neither
// number depends on the machine.
constexpr int kPartitionBits = 10;
constexpr size_t kPartitions = size_t(1) << kPartitionBits;
constexpr size_t kChunks = 64;
// Below this many vertices a thread team costs more than it saves. Above, the team has the
// OpenMP default size (all processors unless OMP_NUM_THREADS says otherwise).
constexpr size_t kParallelFrom = 65536;

// A vertex's exact coordinate bits (-0 folded onto +0, so equal floats have equal keys) and
// its number.
struct Entry {
    uint32_t x, y, z;
    uint32_t vertex;
    bool SameKey(const Entry& o) const { return x == o.x && y == o.y && z == o.z; }
};

uint32_t KeyBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0x80000000u ? 0u : bits;
}

Entry EntryOf(const float* coords, size_t vertex)
{
    const float* c = coords + 3 * vertex;
    return {KeyBits(c[0]), KeyBits(c[1]), KeyBits(c[2]), static_cast<uint32_t>(vertex)};
}

uint32_t Hash(const Entry& e)
{
    uint64_t z = (static_cast<uint64_t>(e.x) << 32 | e.y) ^ (static_cast<uint64_t>(e.z) * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

size_t PartitionOf(const Entry& e)
{
    return Hash(e) >> (32 - kPartitionBits);
}

// A table slot: the stamp of the partition that filled it and a position in the entries.
struct Slot {
    uint32_t stamp;
    uint32_t position;
};

// Power of two at least twice the number of entries (load at most one half).
size_t TableSizeFor(size_t entries)
{
    size_t size = 16;
    while (size < 2 * entries)
        size *= 2;
    return size;
}

} // namespace

void CQNLVertexWelder::Weld(const float* coords, size_t count, std::vector<int32_t>& index,
                            std::vector<uint32_t>& first)
{
    index.clear();
    first.clear();
    if (count == 0)
        return;
    const size_t chunk = (count + kChunks - 1) / kChunks;
    const int threads = count < kParallelFrom ? 1 : omp_get_max_threads();

    std::vector<uint32_t> counts(kChunks * kPartitions, 0);
    std::vector<size_t> offsets(kChunks * kPartitions);
    std::vector<size_t> partitionStart(kPartitions + 1, 0);
    std::vector<uint32_t> news(kChunks + 1, 0);
    size_t tableSize = 0;
    std::vector<Entry> entries;
    QnlReservePrefaulted(entries, count);
    entries.resize(count);
    std::vector<uint32_t> rep;
    QnlReservePrefaulted(rep, count);
    rep.resize(count);
    QnlReservePrefaulted(index, count);
    index.resize(count);

#pragma omp parallel num_threads(threads)
    {
        // 1. Group the vertices by partition, keeping their order inside each partition: a
        //    counting sort over the fixed chunks.
#pragma omp for schedule(static)
        for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
            uint32_t* mine = &counts[c * kPartitions];
            for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
                ++mine[PartitionOf(EntryOf(coords, j))];
        }
#pragma omp single
        {
            size_t running = 0;
            for (size_t p = 0; p < kPartitions; ++p) {
                partitionStart[p] = running;
                for (size_t c = 0; c < kChunks; ++c) {
                    offsets[c * kPartitions + p] = running;
                    running += counts[c * kPartitions + p];
                }
            }
            partitionStart[kPartitions] = running;
            size_t largest = 0;
            for (size_t p = 0; p < kPartitions; ++p)
                largest = std::max(largest, partitionStart[p + 1] - partitionStart[p]);
            tableSize = TableSizeFor(largest);
        }
#pragma omp for schedule(static)
        for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
            size_t* next = &offsets[c * kPartitions];
            for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j) {
                const Entry e = EntryOf(coords, j);
                entries[next[PartitionOf(e)]++] = e;
            }
        }

        // 2. Weld inside each partition with an open-addressing table of positions in the
        //    partition: every vertex learns the first vertex with its coordinates (its
        //    representative). A slot belongs to the current partition only when it carries the
        //    partition's stamp, so the table is never cleared between partitions.
        std::vector<Slot> table(tableSize, Slot{0, 0}); // per thread, reused
#pragma omp for schedule(dynamic, 8)
        for (long long p = 0; p < static_cast<long long>(kPartitions); ++p) {
            const size_t begin = partitionStart[p], end = partitionStart[p + 1];
            const uint32_t stamp = static_cast<uint32_t>(p) + 1;
            const size_t mask = TableSizeFor(end - begin) - 1;
            for (size_t o = begin; o < end; ++o) {
                const Entry& e = entries[o];
                for (size_t s = Hash(e) & mask;; s = (s + 1) & mask) {
                    Slot& slot = table[s];
                    if (slot.stamp != stamp) {
                        slot = Slot{stamp, static_cast<uint32_t>(o)};
                        rep[e.vertex] = e.vertex;
                        break;
                    }
                    const Entry& held = entries[slot.position];
                    if (held.SameKey(e)) {
                        rep[e.vertex] = held.vertex;
                        break;
                    }
                }
            }
        }

        // 3. Number the points in order of first appearance: count the first appearances per
        //    chunk, give each its number, then every other vertex its representative's.
#pragma omp for schedule(static)
        for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
            uint32_t mine = 0;
            for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
                mine += rep[j] == j;
            news[c + 1] = mine;
        }
#pragma omp single
        {
            for (size_t c = 0; c < kChunks; ++c)
                news[c + 1] += news[c];
            first.resize(news[kChunks]);
        }
#pragma omp for schedule(static)
        for (long long c = 0; c < static_cast<long long>(kChunks); ++c) {
            uint32_t next = news[c];
            for (size_t j = c * chunk, end = std::min<size_t>(count, (c + 1) * chunk); j < end; ++j)
                if (rep[j] == j) {
                    first[next] = static_cast<uint32_t>(j);
                    index[j] = static_cast<int32_t>(next++);
                }
        }
#pragma omp for schedule(static)
        for (long long j = 0; j < static_cast<long long>(count); ++j)
            if (rep[j] != j)
                index[j] = index[rep[j]];
    }
}
