#pragma once
// Mesh checks for tests. Edge census of a mesh: open edges (one use), edges used twice in the
// same direction (inconsistent orientation) and edges used more than twice.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "objects/CObjTriMesh.h"

struct EdgeCensus {
    int open = 0, inconsistent = 0, nonManifold = 0;
};

// The uses of each edge are gathered by sorting one key a use: the edge's corners (lower index
// first) and its direction. libc's qsort is the optimised library routine; the test code
// compiles unoptimised, and there a map of the edges took seconds on a scan.
inline EdgeCensus CountEdges(const CObjTriMesh& mesh)
{
    std::vector<uint64_t> uses; // (lo, hi, lo->hi): lo in the high 32 bits, hi in bits 1..32
    uses.reserve(3 * mesh.m_Triangles.size());
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            // The sign bit flipped keeps the order of negative indices (none in a sound mesh).
            const uint64_t lo = static_cast<uint32_t>(std::min(a, b)) ^ 0x80000000u;
            const uint64_t hi = static_cast<uint32_t>(std::max(a, b)) ^ 0x80000000u;
            uses.push_back(lo << 33 | hi << 1 | (a < b ? 1u : 0u));
        }
    std::qsort(uses.data(), uses.size(), sizeof(uint64_t), [](const void* x, const void* y) {
        const uint64_t a = *static_cast<const uint64_t*>(x), b = *static_cast<const uint64_t*>(y);
        return a < b ? -1 : a > b ? 1 : 0;
    });
    EdgeCensus census;
    for (size_t i = 0; i < uses.size();) {
        size_t end = i;
        int forward = 0;
        for (; end < uses.size() && uses[end] >> 1 == uses[i] >> 1; ++end)
            forward += static_cast<int>(uses[end] & 1u);
        const int total = static_cast<int>(end - i);
        if (total == 1)
            ++census.open;
        else if (total > 2)
            ++census.nonManifold;
        else if (forward != 1)
            ++census.inconsistent;
        i = end;
    }
    return census;
}

// Same point positions and the same triangles in the same order.
inline bool SameMesh(const CObjTriMesh& a, const CObjTriMesh& b)
{
    if (a.GetNumPoints() != b.GetNumPoints() || a.GetNumTriangles() != b.GetNumTriangles())
        return false;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        if (a.m_Points[i].x != b.m_Points[i].x || a.m_Points[i].y != b.m_Points[i].y || a.m_Points[i].z != b.m_Points[i].z)
            return false;
    for (size_t i = 0; i < a.m_Triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (a.m_Triangles[i].v[k] != b.m_Triangles[i].v[k])
                return false;
    return true;
}
