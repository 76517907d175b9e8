// Parallel edge division. Edges are found by sorting the half-edges on their vertex pair, so
// open, inner and non-manifold edges are each divided once and every triangle sharing an edge
// uses the same new points. New points get their indices from a prefix sum over the edges and
// result triangles go to pre-sized slots per source triangle: the output is the same for any
// thread count. Each triangle's polygon is cut into ears by CQNLMeshConvexPolygon.

#include "meshops/remesh/CQNLRefineMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "meshops/boundaries/CQNLMeshConvexPolygon.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "objects/CObjTriMesh.h"

namespace {
// Below this many triangles the loops run on the calling thread.
constexpr int64_t kParallelMin = 2000;

struct CSortedHalfEdge {
    uint64_t key; // lower vertex in the high word
    int id;       // 3 x triangle + k
};

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Corners that steer the triangulation of a stretched triangle (one or more edges shorter than
// the maximum length L); the mesh's points never move. Two or three short edges: a fixed
// well-shaped triangle in the xy plane. One short edge: its ends are pushed apart to L across
// the line from its midpoint to the opposite corner. True when the triangle is stretched.
bool ReshapeStretched(const CQNLMathCore& math, float P[3][3], float L)
{
    const float limit2 = L * L;
    int shortEdges = 0, shortEdge = -1;
    for (int k = 0; k < 3; ++k) {
        const float* a = P[k];
        const float* b = P[(k + 1) % 3];
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        if (dx * dx + dy * dy + dz * dz < limit2) {
            ++shortEdges;
            shortEdge = k;
        }
    }
    if (shortEdges == 0)
        return false;
    if (shortEdges >= 2) {
        const float fixed[3][3] = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}};
        std::copy(&fixed[0][0], &fixed[0][0] + 9, &P[0][0]);
        return true;
    }
    float* first = P[shortEdge];
    float* second = P[(shortEdge + 1) % 3];
    const float* opposite = P[(shortEdge + 2) % 3];
    float M[3], toOpposite[3], u[3];
    for (int i = 0; i < 3; ++i) {
        M[i] = 0.5f * (first[i] + second[i]);
        toOpposite[i] = opposite[i] - M[i];
    }
    math.PerpendicularVector(toOpposite, u);
    math.Normalize(u[0], u[1], u[2]);
    for (int i = 0; i < 3; ++i) {
        first[i] = M[i] + 0.5f * L * u[i];
        second[i] = M[i] - 0.5f * L * u[i];
    }
    return true;
}
} // namespace

int CQNLRefineMesh::RefineParallel(CObjTriMesh* source, CObjTriMesh* destination, float maxEdgeLength,
                                   unsigned char keepBorders, int64_t maxTriangles)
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
    std::vector<CSortedHalfEdge> halfEdges(static_cast<size_t>(3 * nTriangles));
#pragma omp parallel for schedule(static) if (nTriangles > kParallelMin)
    for (int64_t t = 0; t < nTriangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const uint64_t a = static_cast<uint32_t>(st[t].v[k]), b = static_cast<uint32_t>(st[t].v[(k + 1) % 3]);
            halfEdges[3 * t + k] = {std::min(a, b) << 32 | std::max(a, b), static_cast<int>(3 * t + k)};
        }
    std::sort(halfEdges.begin(), halfEdges.end(), [](const CSortedHalfEdge& l, const CSortedHalfEdge& r) {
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
    // The triangulator's own log lines stay out of the log while the regions run.
    CQNLMonitorSilence silence(m_pMonitor);

    // Triangles per source triangle: corners - 2, with corners = 3 + the new points on its sides.
    std::vector<int64_t> firstTriangle(nTriangles + 1);
    firstTriangle[0] = 0;
    for (int64_t t = 0; t < nTriangles; ++t) {
        int64_t corners = 3;
        for (int k = 0; k < 3; ++k)
            corners += pieces[edgeOfHalfEdge[3 * t + k]] - 1;
        firstTriangle[t + 1] = firstTriangle[t] + corners - 2;
    }
    // The pass is counted before the result is sized: a pass beyond the caller's budget sizes
    // nothing (a part of long thin slivers would otherwise ask for gigabytes here).
    if (maxTriangles >= 0 && firstTriangle[nTriangles] > maxTriangles)
        return kTooLarge;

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

    // Each triangle's polygon (corners and the new points on its sides, in order) is
    // triangulated into the triangle's own slots, so the result is the same on any thread count.
    int failed = 0;
    int stretched = 0;
#pragma omp parallel if (nTriangles > kParallelMin) reduction(+ : stretched)
    {
        CQNLMeshConvexPolygon triangulator;
        CObjPtCloud polygon;
        std::vector<CQNLMeshTri> pieces2;
#pragma omp for schedule(static)
        for (int64_t t = 0; t < nTriangles; ++t) {
            int stop;
#pragma omp atomic read
            stop = failed;
            if (stop)
                continue;
            const CQNLMeshTri& source = st[t];
            float P[3][3];
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& corner = sp[source.v[k]];
                P[k][0] = corner.x, P[k][1] = corner.y, P[k][2] = corner.z;
            }
            const bool reshaped = ReshapeStretched(*m_pMath, P, maxEdgeLength);
            stretched += reshaped;
            CQNLMeshTri* out = &dt[static_cast<size_t>(firstTriangle[t])];
            const int64_t slots = firstTriangle[t + 1] - firstTriangle[t];
            if (slots == 1) { // no side divided: the triangle itself
                *out = source;
                out->flag = 0;
                continue;
            }
            float normal[3] = {source.nx, source.ny, source.nz};
            if (reshaped)
                m_pMath->TriangleNormal(P[0], P[1], P[2], normal);
            polygon.m_Points.clear();
            for (int k = 0; k < 3; ++k) {
                CQNLPt corner{};
                corner.x = P[k][0], corner.y = P[k][1], corner.z = P[k][2];
                corner.state = source.v[k];
                polygon.m_Points.push_back(corner);
                const int e = edgeOfHalfEdge[3 * t + k];
                const int64_t count = pieces[e] - 1;
                // Edge points are numbered from the lower vertex; walk them from this corner.
                const bool forward = static_cast<uint64_t>(static_cast<uint32_t>(source.v[k])) == (edgeKeys[e] >> 32);
                const float* to = P[(k + 1) % 3];
                for (int64_t i = 0; i < count; ++i) {
                    const float f = static_cast<float>(i + 1) / static_cast<float>(count + 1);
                    CQNLPt p{};
                    p.x = P[k][0] + f * (to[0] - P[k][0]);
                    p.y = P[k][1] + f * (to[1] - P[k][1]);
                    p.z = P[k][2] + f * (to[2] - P[k][2]);
                    p.state = static_cast<int>(firstPoint[e] + (forward ? i : count - 1 - i));
                    polygon.m_Points.push_back(p);
                }
            }
            pieces2.clear();
            if (triangulator.MeshPolygon(&polygon, normal, pieces2) != 0 ||
                static_cast<int64_t>(pieces2.size()) != slots) {
#pragma omp atomic write
                failed = 1;
                continue;
            }
            for (CQNLMeshTri& piece : pieces2) {
                for (int& v : piece.v)
                    v = polygon.m_Points[static_cast<size_t>(v)].state;
                piece.nx = source.nx, piece.ny = source.ny, piece.nz = source.nz;
                *out++ = piece;
            }
        }
    }
    silence.End();
    if (failed)
        return -1;
    destination->DeleteEdges();
    destination->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, StrFormat("Refine %d -> %d points, %d -> %d tris, %d stretched tris",
                                            static_cast<int>(sp.size()), static_cast<int>(dp.size()),
                                            static_cast<int>(st.size()), static_cast<int>(dt.size()), stretched));
    return 0;
}
