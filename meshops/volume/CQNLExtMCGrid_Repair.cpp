// Self-intersections of a fresh dual contouring mesh mended: a vertex placed on a sharp feature
// can fold the surface through a neighbouring piece where features meet within a voxel. The
// dual vertices at the ends of every piercing edge go back to the mean of their crossing points
// (clamped into their cell), a few rounds.
//
// Only a crossing that involves a vertex off its mean can be mended that way, so only the
// pairs of triangles of which one has such a vertex are searched; in later rounds only the
// pairs with a vertex moved in the round before. Every triangle is listed in the voxel cells
// its bounding box meets (with the cells of its dual vertices, where they go back to), so two
// triangles that meet share a cell; each pair is tested in the first cell of the overlap of
// their boxes only. The test is the one of the mesh checks: an edge against a triangle that
// holds neither of its ends.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <parallel/algorithm>

#include "meshops/volume/CQNLCellTable.h"
#include "meshops/volume/VolumeParallel.h"

namespace {

struct CBinEntry {
    uint64_t cell;
    int triangle;
    bool operator<(const CBinEntry& o) const { return cell != o.cell ? cell < o.cell : triangle < o.triangle; }
};

// An edge (triangle, corner k to k + 1) through a triangle.
struct CPiercing {
    int triangle, edge, pierced;
};

} // namespace

int CQNLExtMCGrid::RepairSelfIntersections(CObjTriMesh* mesh, const std::vector<float>& means)
{
    const int numDual = static_cast<int>(means.size() / 3);
    const int nPoints = mesh->GetNumPoints();
    const int nTris = mesh->GetNumTriangles();
    if (numDual == 0 || nTris == 0 || m_VertexVoxels.size() < 3 * static_cast<size_t>(nPoints))
        return 0;
    std::vector<CQNLPt>& pts = mesh->m_Points;
    const std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    auto offMean = [&](int v) {
        const CQNLPt& p = pts[v];
        return v < numDual && (p.x != means[3 * v] || p.y != means[3 * v + 1] || p.z != means[3 * v + 2]);
    };
    std::vector<char> active(nPoints, 0); // vertices whose triangles are searched this round
    bool any = false;
    for (int v = 0; v < numDual; ++v)
        any |= (active[v] = offMean(v)) != 0;
    if (!any)
        return 0;

    // Cell boxes of the triangles and the bins.
    const CQNLCellKeys keys(m_MinIdx);
    const float inv = 1.0f / m_fResolution;
    const int threads = volume::Threads();
    std::vector<int> boxes(6 * static_cast<size_t>(nTris));
    std::vector<std::vector<CBinEntry>> perThread(threads);
    bool ok = volume::ForBlocks(nTris, threads, [&](int t, long begin, long end) {
        for (long n = begin; n < end; ++n) {
            int* box = &boxes[6 * n];
            box[0] = box[1] = box[2] = INT32_MAX;
            box[3] = box[4] = box[5] = INT32_MIN;
            auto include = [&](int i, int j, int k) {
                box[0] = std::min(box[0], i), box[1] = std::min(box[1], j), box[2] = std::min(box[2], k);
                box[3] = std::max(box[3], i), box[4] = std::max(box[4], j), box[5] = std::max(box[5], k);
            };
            for (int v : tris[n].v) {
                const CQNLPt& p = pts[v];
                include(static_cast<int>(std::floor(p.x * inv)), static_cast<int>(std::floor(p.y * inv)),
                        static_cast<int>(std::floor(p.z * inv)));
                if (v < numDual)
                    include(m_VertexVoxels[3 * v], m_VertexVoxels[3 * v + 1], m_VertexVoxels[3 * v + 2]);
            }
            for (int i = box[0]; i <= box[3]; ++i)
                for (int j = box[1]; j <= box[4]; ++j)
                    for (int k = box[2]; k <= box[5]; ++k)
                        perThread[t].push_back({keys.Key(i, j, k), static_cast<int>(n)});
        }
    });
    if (!ok)
        return 0;
    std::vector<CBinEntry> bins;
    {
        size_t total = 0;
        for (const auto& list : perThread)
            total += list.size();
        bins.reserve(total);
        for (auto& list : perThread) {
            bins.insert(bins.end(), list.begin(), list.end());
            std::vector<CBinEntry>().swap(list);
        }
    }
    __gnu_parallel::sort(bins.begin(), bins.end());
    std::vector<int> binStart;
    for (size_t e = 0; e < bins.size(); ++e)
        if (e == 0 || bins[e].cell != bins[e - 1].cell)
            binStart.push_back(static_cast<int>(e));
    binStart.push_back(static_cast<int>(bins.size()));
    const int nBins = static_cast<int>(binStart.size()) - 1;

    // Whether the edge k of triangle s passes through triangle t (which holds neither end).
    auto pierces = [&](int s, int k, int t) {
        const int c = tris[s].v[k], d = tris[s].v[(k + 1) % 3];
        const int* w = tris[t].v;
        if (w[0] == c || w[1] == c || w[2] == c || w[0] == d || w[1] == d || w[2] == d)
            return false;
        float X[3];
        int code;
        return m_pMath->IntersectSegmentTriangle(&pts[c].x, &pts[d].x, &pts[w[0]].x, &pts[w[1]].x, &pts[w[2]].x, X,
                                                 &code);
    };
    auto boundsOverlap = [&](int a, int b) {
        for (int axis = 0; axis < 3; ++axis) {
            float loA = (&pts[tris[a].v[0]].x)[axis], hiA = loA, loB = (&pts[tris[b].v[0]].x)[axis], hiB = loB;
            for (int q = 1; q < 3; ++q) {
                const float x = (&pts[tris[a].v[q]].x)[axis], y = (&pts[tris[b].v[q]].x)[axis];
                loA = std::min(loA, x), hiA = std::max(hiA, x), loB = std::min(loB, y), hiB = std::max(hiB, y);
            }
            if (hiA < loB || hiB < loA)
                return false;
        }
        return true;
    };

    std::vector<char> activeTri(nTris);
    std::vector<std::vector<CPiercing>> found(threads);
    int moved = 0;
    for (int round = 0; round < 4; ++round) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int t = 0; t < nTris; ++t)
            activeTri[t] = active[tris[t].v[0]] || active[tris[t].v[1]] || active[tris[t].v[2]];
        ok = volume::ForBlocks(nBins, threads, [&](int t, long begin, long end) {
            for (long b = begin; b < end; ++b) {
                const int first = binStart[b], last = binStart[b + 1];
                const uint64_t cell = bins[first].cell;
                for (int x = first; x < last; ++x)
                    for (int y = x + 1; y < last; ++y) {
                        const int A = bins[x].triangle, B = bins[y].triangle;
                        if (!activeTri[A] && !activeTri[B])
                            continue;
                        const int* ba = &boxes[6 * static_cast<size_t>(A)];
                        const int* bb = &boxes[6 * static_cast<size_t>(B)];
                        if (keys.Key(std::max(ba[0], bb[0]), std::max(ba[1], bb[1]), std::max(ba[2], bb[2])) != cell ||
                            !boundsOverlap(A, B))
                            continue;
                        for (int k = 0; k < 3; ++k) {
                            if (pierces(A, k, B))
                                found[t].push_back({A, k, B});
                            if (pierces(B, k, A))
                                found[t].push_back({B, k, A});
                        }
                    }
            }
        });
        if (!ok)
            break;
        std::fill(active.begin(), active.end(), 0);
        int movedNow = 0;
        auto reset = [&](int v) {
            if (!offMean(v))
                return;
            CQNLPt& p = pts[v];
            p.x = means[3 * v], p.y = means[3 * v + 1], p.z = means[3 * v + 2];
            active[v] = 1;
            ++movedNow;
        };
        bool crossings = false;
        for (auto& list : found) {
            for (const CPiercing& hit : list) {
                crossings = true;
                // The piercing edge's ends first; the corners of both triangles when those
                // ends sit at their means already.
                const int before = movedNow;
                reset(tris[hit.triangle].v[hit.edge]);
                reset(tris[hit.triangle].v[(hit.edge + 1) % 3]);
                if (movedNow == before)
                    for (int tri : {hit.triangle, hit.pierced})
                        for (int v : tris[tri].v)
                            reset(v);
            }
            list.clear();
        }
        moved += movedNow;
        if (!crossings || movedNow == 0)
            break;
    }
    if (moved > 0)
        mesh->DropDerivedData();
    return moved;
}
