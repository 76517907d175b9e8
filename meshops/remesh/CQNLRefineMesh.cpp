// Parallel edge division. Edges are found by sorting the half-edges on their vertex pair, so
// open, inner and non-manifold edges are each divided once and every triangle sharing an edge
// uses the same new points. New points get their indices from a prefix sum over the edges and
// result triangles go to pre-sized slots per source triangle: the output is the same for any
// thread count.

#include "meshops/remesh/CQNLRefineMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"

namespace {
// Below this many triangles the loops run on the calling thread.
constexpr int64_t kParallelMin = 2000;

struct CHalfEdge {
    uint64_t key; // lower vertex in the high word
    int id;       // 3 x triangle + k
};

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Shape quality of a triangle, 1 for equilateral, 0 for degenerate. New edge points are
// rounded to float, so three points of one side are collinear only up to that rounding; a
// quality below 1e-5 counts as collinear.
double EarQuality(const CQNLPt& a, const CQNLPt& b, const CQNLPt& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double wx = double(c.x) - b.x, wy = double(c.y) - b.y, wz = double(c.z) - b.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    const double area2 = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double squares = ux * ux + uy * uy + uz * uz + vx * vx + vy * vy + vz * vz + wx * wx + wy * wy + wz * wz;
    const double quality = squares > 0.0 ? 2.0 * std::sqrt(3.0) * area2 / squares : 0.0;
    return quality < 1e-5 ? 0.0 : quality;
}

// Triangulates the convex polygon (vertex indices into points, in order) by clipping the best
// ear each time. Its vertices lie on the sides of one triangle, so many are collinear: an ear
// is taken only when it has an area and the polygon left behind still has three corners that
// are not collinear; such an ear always exists while the polygon has an area. A polygon of a
// degenerate source triangle has none: it is then cut into pieces that stay degenerate but
// keep the mesh closed along the divided edges. Writes corners - 2 triangles to out.
void TriangulatePolygon(const std::vector<CQNLPt>& points, std::vector<int>& polygon, std::vector<double>& q,
                        CQNLMeshTri* out, const CQNLMeshTri& source)
{
    size_t written = 0;
    auto emit = [&](int a, int b, int c) {
        CQNLMeshTri t = source;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        out[written++] = t;
    };
    auto quality = [&](size_t prev, size_t at, size_t next) {
        return EarQuality(points[polygon[prev]], points[polygon[at]], points[polygon[next]]);
    };
    q.resize(polygon.size());
    int corners = 0; // vertices with a proper ear
    for (size_t i = 0, n = polygon.size(); i < n; ++i) {
        q[i] = quality((i + n - 1) % n, i, (i + 1) % n);
        corners += q[i] > 0.0;
    }
    while (polygon.size() > 3) {
        const size_t n = polygon.size();
        size_t best = 0;
        double bestQuality = -1.0, bestPrev = 0.0, bestNext = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
            const size_t prevPrev = (prev + n - 1) % n, nextNext = (next + 1) % n;
            // The neighbours' ears once i is gone.
            const double newPrev = quality(prevPrev, prev, next);
            const double newNext = quality(prev, next, nextNext);
            const int left = corners - (q[i] > 0.0) - (q[prev] > 0.0) - (q[next] > 0.0) + (newPrev > 0.0) + (newNext > 0.0);
            const bool proper = q[i] > 0.0 && left >= 3;
            const double score = proper ? q[i] : (corners < 3 ? 0.0 : -1.0);
            if (score > bestQuality) {
                bestQuality = score;
                best = i;
                bestPrev = newPrev;
                bestNext = newNext;
            }
        }
        const size_t prev = (best + n - 1) % n, next = (best + 1) % n;
        emit(polygon[prev], polygon[best], polygon[next]);
        corners += -(q[best] > 0.0) - (q[prev] > 0.0) - (q[next] > 0.0) + (bestPrev > 0.0) + (bestNext > 0.0);
        q[prev] = bestPrev;
        q[next] = bestNext;
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(best));
        q.erase(q.begin() + static_cast<std::ptrdiff_t>(best));
    }
    emit(polygon[0], polygon[1], polygon[2]);
}
} // namespace

int CQNLRefineMesh::RefineParallel(CObjTriMesh* source, CObjTriMesh* destination, float maxEdgeLength,
                                   unsigned char keepBorders)
{
    if (!source || !destination || source == destination || !(maxEdgeLength > 0.0f) ||
        !destination->m_Points.empty() || !destination->m_Triangles.empty())
        return -1;
    const int timer = m_pMonitor->StartTimer();
    const std::vector<CQNLPt>& sp = source->m_Points;
    const std::vector<CQNLMeshTri>& st = source->m_Triangles;
    const int64_t nTriangles = static_cast<int64_t>(st.size());
    const int64_t nSourcePoints = static_cast<int64_t>(sp.size());
    for (const CQNLMeshTri& t : st)
        for (int v : t.v)
            if (v < 0 || v >= nSourcePoints)
                return -1;

    // Edges: half-edges sorted on their vertex pair, one edge per run of equal keys.
    std::vector<CHalfEdge> halfEdges(static_cast<size_t>(3 * nTriangles));
#pragma omp parallel for schedule(static) if (nTriangles > kParallelMin)
    for (int64_t t = 0; t < nTriangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const uint64_t a = static_cast<uint32_t>(st[t].v[k]), b = static_cast<uint32_t>(st[t].v[(k + 1) % 3]);
            halfEdges[3 * t + k] = {std::min(a, b) << 32 | std::max(a, b), static_cast<int>(3 * t + k)};
        }
    std::sort(halfEdges.begin(), halfEdges.end(), [](const CHalfEdge& l, const CHalfEdge& r) {
        return l.key != r.key ? l.key < r.key : l.id < r.id;
    });
    std::vector<int> edgeOfHalfEdge(halfEdges.size());
    std::vector<uint64_t> edgeKeys;
    std::vector<int> edgeUses;
    for (size_t i = 0; i < halfEdges.size(); ++i) {
        if (i == 0 || halfEdges[i].key != halfEdges[i - 1].key) {
            edgeKeys.push_back(halfEdges[i].key);
            edgeUses.push_back(0);
        }
        ++edgeUses.back();
        edgeOfHalfEdge[halfEdges[i].id] = static_cast<int>(edgeKeys.size()) - 1;
    }

    // Pieces per edge and the index of each edge's first new point (prefix sum).
    const int64_t nEdges = static_cast<int64_t>(edgeKeys.size());
    std::vector<int64_t> pieces(nEdges), firstPoint(nEdges + 1);
#pragma omp parallel for schedule(static) if (nTriangles > kParallelMin)
    for (int64_t e = 0; e < nEdges; ++e) {
        const bool open = edgeUses[e] == 1;
        const CQNLPt& a = sp[edgeKeys[e] >> 32];
        const CQNLPt& b = sp[edgeKeys[e] & 0xFFFFFFFFu];
        const double n = std::ceil(double(Distance(a, b)) / maxEdgeLength);
        pieces[e] = (open && keepBorders == 1) || !(n > 1.0) ? 1 : static_cast<int64_t>(std::min(n, 1e6));
    }
    firstPoint[0] = nSourcePoints;
    for (int64_t e = 0; e < nEdges; ++e)
        firstPoint[e + 1] = firstPoint[e] + pieces[e] - 1;
    if (firstPoint[nEdges] > INT32_MAX)
        return -1;

    // Triangles per source triangle: corners - 2, with corners = 3 + the new points on its sides.
    std::vector<int64_t> firstTriangle(nTriangles + 1);
    firstTriangle[0] = 0;
    for (int64_t t = 0; t < nTriangles; ++t) {
        int64_t corners = 3;
        for (int k = 0; k < 3; ++k)
            corners += pieces[edgeOfHalfEdge[3 * t + k]] - 1;
        firstTriangle[t + 1] = firstTriangle[t] + corners - 2;
    }

    std::vector<CQNLPt>& dp = destination->m_Points;
    std::vector<CQNLMeshTri>& dt = destination->m_Triangles;
    dp.resize(static_cast<size_t>(firstPoint[nEdges]));
    dt.resize(static_cast<size_t>(firstTriangle[nTriangles]));
    std::copy(sp.begin(), sp.end(), dp.begin());
#pragma omp parallel for schedule(static) if (nTriangles > kParallelMin)
    for (int64_t e = 0; e < nEdges; ++e) {
        const CQNLPt& a = sp[edgeKeys[e] >> 32];
        const CQNLPt& b = sp[edgeKeys[e] & 0xFFFFFFFFu];
        const int64_t n = pieces[e];
        for (int64_t k = 1; k < n; ++k) {
            const float s = static_cast<float>(k) / static_cast<float>(n);
            CQNLPt p;
            p.x = a.x + s * (b.x - a.x);
            p.y = a.y + s * (b.y - a.y);
            p.z = a.z + s * (b.z - a.z);
            float nx = s * b.nx + (1 - s) * a.nx, ny = s * b.ny + (1 - s) * a.ny, nz = s * b.nz + (1 - s) * a.nz;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (length > 0.0f) {
                nx /= length;
                ny /= length;
                nz /= length;
            }
            p.nx = nx;
            p.ny = ny;
            p.nz = nz;
            p.colour = 0xC0C0C0;
            p.state = 0;
            dp[static_cast<size_t>(firstPoint[e] + k - 1)] = p;
        }
    }

#pragma omp parallel if (nTriangles > kParallelMin)
    {
        std::vector<int> polygon;
        std::vector<double> quality;
#pragma omp for schedule(static)
        for (int64_t t = 0; t < nTriangles; ++t) {
            CQNLMeshTri* out = &dt[static_cast<size_t>(firstTriangle[t])];
            if (firstTriangle[t + 1] - firstTriangle[t] == 1) { // no side divided
                *out = st[t];
                continue;
            }
            polygon.clear();
            for (int k = 0; k < 3; ++k) {
                const int corner = st[t].v[k];
                polygon.push_back(corner);
                const int e = edgeOfHalfEdge[3 * t + k];
                const int64_t count = pieces[e] - 1;
                // Edge points are numbered from the lower vertex; walk them from this corner.
                const bool forward = static_cast<uint64_t>(static_cast<uint32_t>(corner)) == (edgeKeys[e] >> 32);
                for (int64_t i = 0; i < count; ++i)
                    polygon.push_back(static_cast<int>(firstPoint[e] + (forward ? i : count - 1 - i)));
            }
            TriangulatePolygon(dp, polygon, quality, out, st[t]);
        }
    }
    destination->DeleteEdges();
    destination->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Refine " + std::to_string(sp.size()) + " -> " + std::to_string(dp.size()) +
                                      " points, " + std::to_string(st.size()) + " -> " + std::to_string(dt.size()) +
                                      " tris");
    return 0;
}
