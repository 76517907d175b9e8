// Umbrella smoothing of mesh vertices: plain, outward only, and on the surface (every moved
// vertex stays on the faces of its own fan, so that the surface hardly shrinks).
#include <algorithm>
#include <utility>
#include <vector>

#include <omp.h>

#include "core/math/CQNLMathCore.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// One flag per vertex, 1 where the vertex may move: the listed vertices when there is a list
// (pointers outside the mesh's points are passed over), else every vertex that is not a
// corner of a border edge.
std::vector<unsigned char> FreeVertices(const CObjTriMesh* mesh, const std::vector<CQNLPt*>* vertices)
{
    const size_t n = mesh->m_Points.size();
    if (vertices) {
        std::vector<unsigned char> free(n, 0);
        const CQNLPt* base = mesh->m_Points.data();
        for (const CQNLPt* p : *vertices)
            if (p >= base && p < base + n)
                free[static_cast<size_t>(p - base)] = 1;
        return free;
    }
    std::vector<unsigned char> free(n, 1);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int nTris = mesh->GetNumTriangles();
    for (int t = 0; t < nTris; ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                free[mesh->m_Triangles[t].v[k]] = 0;
                free[mesh->m_Triangles[t].v[(k + 1) % 3]] = 0;
            }
    return free;
}

} // namespace

void CQNLSmoother::SmoothMeshOnSurface(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                                       const std::vector<CQNLPt*>* vertices)
{
    QnlUI().BeginWaitCursor();
    SmoothMeshUmbrella(src, dst, passes, vertices, 1);
    QnlUI().EndWaitCursor();
}

void CQNLSmoother::SmoothMeshLaplacian(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                                       const std::vector<CQNLPt*>* vertices)
{
    SmoothMeshUmbrella(src, dst, passes, vertices, 0);
}

int CQNLSmoother::SmoothMeshOutwardOnly(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                                        const std::vector<CQNLPt*>* vertices)
{
    SmoothMeshUmbrella(src, dst, passes, vertices, 2);
    return 0;
}

void CQNLSmoother::SmoothMeshUmbrella(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                                      const std::vector<CQNLPt*>* vertices, int variant)
{
    src->UpdateEdges();
    const CQNLMeshEdges* edges = src->GetEdges();
    const std::vector<unsigned char> free = FreeVertices(src, vertices);
    const size_t n = src->m_Points.size();
    std::vector<float> start(3 * n), current(3 * n);
    for (size_t i = 0; i < n; ++i) {
        start[3 * i] = src->m_Points[i].x;
        start[3 * i + 1] = src->m_Points[i].y;
        start[3 * i + 2] = src->m_Points[i].z;
    }
    // The outward variant keeps the normals the source had at the call.
    std::vector<float> normals;
    if (variant == 2) {
        normals.resize(3 * n);
        for (size_t i = 0; i < n; ++i) {
            normals[3 * i] = src->m_Points[i].nx;
            normals[3 * i + 1] = src->m_Points[i].ny;
            normals[3 * i + 2] = src->m_Points[i].nz;
        }
    }
    const CQNLPt* base = src->m_Points.data();
    // One vertex of a pass; ring and marks are the caller's (one set per thread).
    const auto smoothVertex = [&](size_t i, std::vector<CQNLPt*>& ring, std::vector<bool>& marks) {
        float* out = &current[3 * i];
        const float* p = &start[3 * i];
        std::copy_n(p, 3, out);
        if (!free[i])
            return;
        ring.clear();
        edges->GetVertexNeighboursMarked(static_cast<int>(i), ring, marks);
        if (ring.empty())
            return;
        double sum[3] = {0, 0, 0};
        for (const CQNLPt* r : ring) {
            const float* q = &start[3 * static_cast<size_t>(r - base)];
            sum[0] += q[0];
            sum[1] += q[1];
            sum[2] += q[2];
        }
        const double count = static_cast<double>(ring.size());
        float mean[3] = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                         static_cast<float>(sum[2] / count)};
        if (variant == 1) {
            if (ProjectToVertexRing(src, static_cast<int>(i), mean, start.data(), current.data()) == 0)
                std::copy_n(mean, 3, out);
            return;
        }
        if (variant == 2) {
            const float* nrm = &normals[3 * i];
            const float dot = nrm[0] * (mean[0] - p[0]) + nrm[1] * (mean[1] - p[1]) + nrm[2] * (mean[2] - p[2]);
            if (dot < 0.0f) {
                float onPlane[3];
                m_MathCore.ProjectPointOnPlane(mean, p, nrm, onPlane);
                std::copy_n(onPlane, 3, out);
                return;
            }
        }
        std::copy_n(mean, 3, out);
    };
    // The plain and outward passes read start-of-pass positions only, so vertices are
    // independent and the result does not depend on the thread count; the surface variant
    // reads the corners already moved in this pass and runs in index order.
    const bool parallel = variant != 1 && n >= 1000;
    for (int pass = 0; pass < passes; ++pass) {
        if (parallel) {
#pragma omp parallel num_threads(omp_get_max_threads())
            {
                std::vector<CQNLPt*> ring;
                std::vector<bool> marks(n, false);
#pragma omp for schedule(static)
                for (long long i = 0; i < static_cast<long long>(n); ++i)
                    smoothVertex(static_cast<size_t>(i), ring, marks);
            }
        } else {
            std::vector<CQNLPt*> ring;
            std::vector<bool> marks(n, false);
            for (size_t i = 0; i < n; ++i)
                smoothVertex(i, ring, marks);
        }
        // Jacobi step: the next pass averages this pass's results only.
        std::swap(start, current);
    }

    if (dst != src)
        *dst = *src;
    for (size_t i = 0; i < n; ++i) {
        dst->m_Points[i].x = start[3 * i];
        dst->m_Points[i].y = start[3 * i + 1];
        dst->m_Points[i].z = start[3 * i + 2];
    }
    dst->DropDerivedData();
    dst->CalcBoundingBox();
    dst->CalcNormals();
}

int CQNLSmoother::ProjectToVertexRing(CObjTriMesh* mesh, int i, float* point, const float* start,
                                      const float* current)
{
    m_RingTriangles.clear();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    if (!edges || edges->GetVertexTriangles(i, m_RingTriangles) == 0)
        return -1;
    // Corners already moved in this pass (lower indices) are taken where they moved to.
    const auto corner = [&](int v) { return v < i ? current + 3 * static_cast<size_t>(v) : start + 3 * static_cast<size_t>(v); };
    float best[3] = {point[0], point[1], point[2]};
    float bestDist = 0.0f;
    bool found = false;
    for (const CQNLMeshTri* tri : m_RingTriangles) {
        const float* A = corner(tri->v[0]);
        const float* B = corner(tri->v[1]);
        const float* C = corner(tri->v[2]);
        float s = 0.0f, t = 0.0f, foot[3];
        int code = 0;
        m_pMath->PointTriangleDistanceSq(point, A, B, C, &s, &t, &code);
        m_pMath->BarycentricPoint(A, B, C, s, t, foot);
        // The distance is measured to the foot point: the value the triangle query returns
        // cancels |P - A|^2 terms and is too coarse to rank a vertex's fan at tiny moves,
        // which would pin vertices a fraction of an edge away from the ring's mean.
        const float d = m_pMath->SquaredDistance(point, foot);
        if (!found || d < bestDist) {
            found = true;
            bestDist = d;
            std::copy_n(foot, 3, best);
        }
    }
    std::copy_n(best, 3, point);
    return 0;
}
