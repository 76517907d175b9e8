/*
 * Thins a mesh by laying a grid of cubes, tolerance wide, over it and merging the used vertices in
 * each cube into their mean. Triangles are then rewritten in terms of cubes, and those that
 * collapse or repeat are dropped. Only cubes that a kept triangle needs become points of the
 * result, which is built aside and swapped into the destination at the end.
 */
#include "meshops/CQNLMeshDecimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"

namespace {

struct Cluster {
    double sum[3] = {0, 0, 0};
    int count = 0;
    int first = 0; // first member vertex: its normal and colour are kept
    int index = -1; // index in the reduced mesh, -1 while no kept triangle uses it
};

// Hash of three integers (cube coordinates or cluster ids).
struct TripleHash {
    // Unequal keys with the same hash are still told apart by comparing the arrays, so a collision
    // costs time, not correctness.
    template <class T> size_t operator()(const std::array<T, 3>& a) const
    {
        uint64_t h = 0xCBF29CE484222325ull;
        for (T v : a)
            h = (h ^ static_cast<uint64_t>(v)) * 0x100000001B3ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

} // namespace

int CQNLMeshDecimation::Decimate(CObjTriMesh* source, float tolerance, int mode, int iterations,
                                 float lengthLimit, int byteLimit, CObjTriMesh* destination)
{
    // Written as a negation so that a NaN tolerance is refused as well.
    if (!(tolerance > 0.0f) || source->m_Triangles.empty())
        return -1;
    const std::vector<CQNLPt>& points = source->m_Points;
    std::vector<uint8_t> used(points.size(), 0);
    for (const CQNLMeshTri& t : source->m_Triangles)
        for (int v : t.v)
            used[v] = 1;
    float lo[3] = {0, 0, 0};
    bool first = true;
    for (size_t i = 0; i < points.size(); ++i)
        if (used[i]) {
            // Reads x, y and z as p[0] to p[2], so they must stay adjacent floats in CQNLPt.
            const float* p = &points[i].x;
            for (int k = 0; k < 3; ++k)
                lo[k] = first ? p[k] : std::min(lo[k], p[k]);
            first = false;
        }

    // Cluster the used vertices, numbering cubes in vertex order.
    std::vector<int> clusterOf(points.size(), -1);
    std::vector<Cluster> clusters;
    std::unordered_map<std::array<int64_t, 3>, int, TripleHash> cubes;
    cubes.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        if (!used[i])
            continue;
        const float* p = &points[i].x;
        std::array<int64_t, 3> cell;
        // Measured from the lowest corner, so no index is negative. With lo = 1.0 and tolerance
        // 0.5, a coordinate of 2.3 gives 2.6 and falls in cell 2.
        for (int k = 0; k < 3; ++k)
            cell[k] = static_cast<int64_t>(std::floor((static_cast<double>(p[k]) - lo[k]) / tolerance));
        auto [it, inserted] = cubes.try_emplace(cell, static_cast<int>(clusters.size()));
        if (inserted) {
            clusters.emplace_back();
            clusters.back().first = static_cast<int>(i);
        }
        Cluster& c = clusters[it->second];
        for (int k = 0; k < 3; ++k)
            c.sum[k] += p[k];
        ++c.count;
        clusterOf[i] = it->second;
    }

    // Keep the triangles whose corners lie in three different cubes, each cube triple once.
    std::vector<std::array<int, 3>> kept;
    kept.reserve(source->m_Triangles.size());
    std::unordered_set<std::array<int, 3>, TripleHash> seen;
    seen.reserve(source->m_Triangles.size());
    for (const CQNLMeshTri& t : source->m_Triangles) {
        const std::array<int, 3> c = {clusterOf[t.v[0]], clusterOf[t.v[1]], clusterOf[t.v[2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        // The sorted copy is only the key: triples with the same cubes in another order count as
        // repeats, and the first one wins. The unsorted triple is kept, which preserves the corner
        // order.
        std::array<int, 3> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        if (seen.insert(sorted).second)
            kept.push_back(c);
    }
    for (const auto& c : kept)
        for (int id : c)
            clusters[id].index = 0;
    std::vector<CQNLPt> reducedPoints;
    for (Cluster& c : clusters) {
        if (c.index < 0)
            continue;
        c.index = static_cast<int>(reducedPoints.size());
        CQNLPt p = points[c.first];
        p.x = static_cast<float>(c.sum[0] / c.count);
        p.y = static_cast<float>(c.sum[1] / c.count);
        p.z = static_cast<float>(c.sum[2] / c.count);
        p.state = 0;
        reducedPoints.push_back(p);
    }
    std::vector<CQNLMeshTri> reducedTriangles(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        for (int k = 0; k < 3; ++k)
            reducedTriangles[i].v[k] = clusters[kept[i][k]].index;

    // Last use of the source. Everything needed has been copied by now, so the destination may be
    // the same mesh.
    const int before = source->GetNumTriangles();
    destination->Clear();
    destination->m_Points.swap(reducedPoints);
    destination->m_Triangles.swap(reducedTriangles);
    destination->CalcTriangleNormals();
    destination->CalcVertexNormals();
    destination->CalcBoundingBox();
    if (m_bVerbose)
        m_pMonitor->LogFormat("Decimation (clustering %.4f mm): %d -> %d triangles\n", tolerance, before,
                              destination->GetNumTriangles());
    return 0;
}
