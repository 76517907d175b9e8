/*
 * Snaps the used vertices to a grid and rebuilds a smaller mesh from the occupied cubes. Two sorts
 * do the grouping, one on cubes and one on triangles' cluster triples, with the original index as
 * tie-breaker, so the result is repeatable. The source is only read until the new point and
 * triangle arrays are complete; they are then swapped into the destination, from which normals and
 * box are computed.
 */
#include "meshops/remesh/CQNLMeshDecimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"

namespace {

using Cube = std::array<int64_t, 3>;

} // namespace

int CQNLMeshDecimation::Decimate(CObjTriMesh* source, float tolerance, int mode, int iterations,
                                 float lengthLimit, int byteLimit, CObjTriMesh* destination)
{
    // Written as a negated comparison so that a NaN tolerance is rejected too.
    if (!(tolerance > 0.0f) || source->m_Triangles.empty())
        return -1;
    const std::vector<CQNLPt>& points = source->m_Points;
    const std::vector<CQNLMeshTri>& triangles = source->m_Triangles;
    // Points without a triangle are left out, so they neither shift the grid origin nor pull on a
    // mean.
    std::vector<uint8_t> used(points.size(), 0);
    for (const CQNLMeshTri& t : triangles)
        for (int v : t.v)
            used[v] = 1;
    float lo[3] = {0, 0, 0};
    bool first = true;
    for (size_t i = 0; i < points.size(); ++i)
        if (used[i]) {
            const float* p = &points[i].x;
            for (int k = 0; k < 3; ++k)
                lo[k] = first ? p[k] : std::min(lo[k], p[k]);
            first = false;
        }

    // Sort the used vertices by their cube; each run of one cube becomes a cluster, numbered
    // in cube order.
    std::vector<std::pair<Cube, int>> byCube;
    byCube.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        if (!used[i])
            continue;
        Cube c;
        // Measured from the lowest corner, so indices start at 0: with lo 1.0 and tolerance 0.5, a
        // coordinate of 2.3 gives floor(2.6) = 2.
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<int64_t>(std::floor((static_cast<double>((&points[i].x)[k]) - lo[k]) / tolerance));
        byCube.emplace_back(c, static_cast<int>(i));
    }
    std::sort(byCube.begin(), byCube.end());
    std::vector<int> clusterOf(points.size(), -1);
    std::vector<int> clusterStart;
    for (size_t i = 0; i < byCube.size(); ++i) {
        if (i == 0 || byCube[i].first != byCube[i - 1].first)
            clusterStart.push_back(static_cast<int>(i));
        clusterOf[byCube[i].second] = static_cast<int>(clusterStart.size()) - 1;
    }
    // The closing entry lets cluster c span clusterStart[c] up to clusterStart[c + 1], the last
    // one included.
    clusterStart.push_back(static_cast<int>(byCube.size()));

    // Keep the triangles whose corners lie in three different cubes, each cube triple once
    // (the first in triangle order), in triangle order.
    std::vector<std::pair<std::array<int, 3>, int>> candidates;
    candidates.reserve(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        std::array<int, 3> c = {clusterOf[triangles[i].v[0]], clusterOf[triangles[i].v[1]], clusterOf[triangles[i].v[2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        // Sorting makes the triple independent of corner order: (5,2,9) and (9,5,2) both become
        // (2,5,9), so triangles of opposite winding also count as repeats.
        std::sort(c.begin(), c.end());
        candidates.emplace_back(c, static_cast<int>(i));
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<uint8_t> keep(triangles.size(), 0);
    for (size_t i = 0; i < candidates.size(); ++i)
        if (i == 0 || candidates[i].first != candidates[i - 1].first)
            keep[candidates[i].second] = 1;

    // Reduced points: the mean of each cluster that a kept triangle uses, with the normal and
    // colour of its first vertex.
    const int numClusters = static_cast<int>(clusterStart.size()) - 1;
    // -1 marks a cluster without a kept triangle and 0 one that is needed; the next loop replaces
    // the 0 with the final point index.
    std::vector<int> newIndex(numClusters, -1);
    for (size_t i = 0; i < triangles.size(); ++i)
        if (keep[i])
            for (int v : triangles[i].v)
                newIndex[clusterOf[v]] = 0;
    std::vector<CQNLPt> reducedPoints;
    for (int c = 0; c < numClusters; ++c) {
        if (newIndex[c] < 0)
            continue;
        newIndex[c] = static_cast<int>(reducedPoints.size());
        double sum[3] = {0, 0, 0};
        // The mean covers every member of the cube, including vertices whose own triangles were
        // all dropped.
        for (int i = clusterStart[c]; i < clusterStart[c + 1]; ++i)
            for (int k = 0; k < 3; ++k)
                sum[k] += (&points[byCube[i].second].x)[k];
        const double count = clusterStart[c + 1] - clusterStart[c];
        CQNLPt p = points[byCube[clusterStart[c]].second];
        p.x = static_cast<float>(sum[0] / count);
        p.y = static_cast<float>(sum[1] / count);
        p.z = static_cast<float>(sum[2] / count);
        p.state = 0;
        reducedPoints.push_back(p);
    }
    std::vector<CQNLMeshTri> reducedTriangles;
    reducedTriangles.reserve(candidates.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        if (keep[i]) {
            CQNLMeshTri t;
            // Corners are read in the source triangle's order, not from the sorted triple, which
            // preserves its winding.
            for (int k = 0; k < 3; ++k)
                t.v[k] = newIndex[clusterOf[triangles[i].v[k]]];
            reducedTriangles.push_back(t);
        }

    // Counted before Clear, because the destination may be the source; points and triangles must
    // not be read after it either.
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
    // Also reached when every triangle collapses, for example when the whole mesh fits in one
    // cube; the destination is then empty.
    return 0;
}
