// Smoothing of vertex normals over the one-ring; positions and triangles stay.
#include <utility>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

// Replaces each vertex normal by the normalised sum of its direct neighbours' normals, repeated
// for the given number of iterations. The normals are copied out of src into A, each iteration
// reads A and writes B, and the two are swapped, so the result does not depend on vertex order.
// The mesh itself is written at the end only, which lets dst be src.
void CQNLSmoother::SmoothMeshNormals(CObjTriMesh* src, CObjTriMesh* dst, int iterations)
{
    QnlUI().BeginWaitCursor();
    src->UpdateEdges();
    CQNLMeshEdges* edges = src->GetEdges();
    const size_t n = src->m_Points.size();
    std::vector<float> A(3 * n), B(3 * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        A[3 * i] = src->m_Points[i].nx;
        A[3 * i + 1] = src->m_Points[i].ny;
        A[3 * i + 2] = src->m_Points[i].nz;
    }
    const CQNLPt* base = src->m_Points.data();
    std::vector<CQNLPt*> ring;
    for (int it = 0; it < iterations; ++it) {
        for (size_t i = 0; i < n; ++i) {
            ring.clear();
            edges->GetVertexNeighboursKeepState(static_cast<int>(i), ring);
            // A vertex without neighbours carries its normal over to B; otherwise the swap would
            // bring in a stale value.
            if (ring.empty()) {
                B[3 * i] = A[3 * i];
                B[3 * i + 1] = A[3 * i + 1];
                B[3 * i + 2] = A[3 * i + 2];
                continue;
            }
            float s[3] = {0.0f, 0.0f, 0.0f};
            for (const CQNLPt* q : ring) {
                // The ring's pointers point into src->m_Points, so their offset from base is the
                // index into A.
                const float* a = &A[3 * static_cast<size_t>(q - base)];
                s[0] += a[0];
                s[1] += a[1];
                s[2] += a[2];
            }
            // A zero sum stays the zero vector.
            m_MathCore.Normalize(s[0], s[1], s[2]);
            B[3 * i] = s[0];
            B[3 * i + 1] = s[1];
            B[3 * i + 2] = s[2];
        }
        std::swap(A, B);
    }
    if (dst != src)
        *dst = *src;
    for (size_t i = 0; i < n; ++i) {
        dst->m_Points[i].nx = A[3 * i];
        dst->m_Points[i].ny = A[3 * i + 1];
        dst->m_Points[i].nz = A[3 * i + 2];
    }
    QnlUI().EndWaitCursor();
}
