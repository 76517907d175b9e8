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
// index first, both as 32 bits) and its direction. libc's qsort is the optimised library
// routine; the test code compiles unoptimised, and there a map of the edges took seconds on a
// scan. Only equal edges need to lie together, so the order of the keys does not matter.
inline EdgeCensus CountEdges(const CObjTriMesh& mesh)
{
    struct Use {
        uint64_t edge;   // lo in the high 32 bits, hi in the low 32
        uint32_t forward; // 1 when the use runs from lo to hi
    };
    std::vector<Use> uses;
    uses.reserve(3 * mesh.m_Triangles.size());
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            const uint64_t lo = static_cast<uint32_t>(std::min(a, b));
            const uint64_t hi = static_cast<uint32_t>(std::max(a, b));
            uses.push_back({lo << 32 | hi, a < b ? 1u : 0u});
        }
    std::qsort(uses.data(), uses.size(), sizeof(Use), [](const void* x, const void* y) {
        const uint64_t a = static_cast<const Use*>(x)->edge, b = static_cast<const Use*>(y)->edge;
        return a < b ? -1 : a > b ? 1 : 0;
    });
    EdgeCensus census;
    for (size_t i = 0; i < uses.size();) {
        size_t end = i;
        int forward = 0;
        for (; end < uses.size() && uses[end].edge == uses[i].edge; ++end)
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
