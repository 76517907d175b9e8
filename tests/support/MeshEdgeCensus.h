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

// The uses of each edge are gathered by sorting one record a use: the edge's corners (lower
// index first, both as 32 bits) and its direction, by a radix sort of the 64-bit key. The test
// code compiles unoptimised, where a map of the edges took seconds on a scan; the census runs
// on whole scans some 200 times in the tests, so it is compiled optimised (GCC) even there and
// works on plain arrays, not through the unoptimised library templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O2")
#endif
namespace mesh_edge_census {
struct Use {
    uint64_t edge;    // lo in the high 32 bits, hi in the low 32
    uint32_t forward; // 1 when the use runs from lo to hi
};
// Sorts the records by their edge key, least significant byte first (a byte all keys share
// is passed over); returns the array that holds them sorted, uses or spare.
inline Use* SortUses(Use* uses, Use* spare, size_t count)
{
    for (int shift = 0; shift < 64 && count > 1; shift += 8) {
        size_t start[257] = {};
        for (size_t i = 0; i < count; ++i)
            ++start[((uses[i].edge >> shift) & 0xff) + 1];
        if (start[((uses[0].edge >> shift) & 0xff) + 1] == count)
            continue;
        for (int b = 0; b < 256; ++b)
            start[b + 1] += start[b];
        for (size_t i = 0; i < count; ++i)
            spare[start[(uses[i].edge >> shift) & 0xff]++] = uses[i];
        Use* sorted = spare;
        spare = uses;
        uses = sorted;
    }
    return uses;
}
inline void FillUses(const CQNLMeshTri* triangles, size_t count, Use* out)
{
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            const int a = triangles[i].v[k], b = triangles[i].v[(k + 1) % 3];
            const uint64_t lo = static_cast<uint32_t>(a < b ? a : b);
            const uint64_t hi = static_cast<uint32_t>(a < b ? b : a);
            *out++ = {lo << 32 | hi, a < b ? 1u : 0u};
        }
}
inline EdgeCensus CountSorted(const Use* uses, size_t count)
{
    EdgeCensus census;
    for (size_t i = 0; i < count;) {
        size_t end = i;
        int forward = 0;
        for (; end < count && uses[end].edge == uses[i].edge; ++end)
            forward += static_cast<int>(uses[end].forward);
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
} // namespace mesh_edge_census
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

inline EdgeCensus CountEdges(const CObjTriMesh& mesh)
{
    using mesh_edge_census::Use;
    std::vector<Use> uses(3 * mesh.m_Triangles.size()), spare(uses.size());
    mesh_edge_census::FillUses(mesh.m_Triangles.data(), mesh.m_Triangles.size(), uses.data());
    return mesh_edge_census::CountSorted(mesh_edge_census::SortUses(uses.data(), spare.data(), uses.size()), uses.size());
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
