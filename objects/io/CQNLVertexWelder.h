#pragma once
// Welding of triangle-soup vertices into shared points: two vertices become one point only when
// their three coordinates are equal as floats (+0 and -0 are equal; no tolerance). Points are
// numbered in the order of their first appearance, so the result is the same as that of a
// sequential ordered-map welding, while the work runs in parallel: vertices are hashed, grouped
// by hash into a fixed number of partitions and welded per partition. Nothing depends on the
// number of threads.

#include <cstddef>
#include <cstdint>
#include <vector>

class CQNLVertexWelder {
public:
    // coords holds x, y, z of count vertices. index receives, for every vertex, the number of
    // its point; first receives, for every point, the vertex of its first appearance.
    // count must not exceed INT32_MAX.
    static void Weld(const float* coords, size_t count, std::vector<int32_t>& index, std::vector<uint32_t>& first);
};
