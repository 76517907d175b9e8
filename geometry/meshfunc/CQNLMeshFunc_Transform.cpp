// The mesh toolbox: rigid transforms of a mesh, in place or into another mesh.
#include "geometry/meshfunc/CQNLMeshFunc.h"

namespace {

// q = R p + t, or R^T (p - t) when inverse (R nine floats row by row); t may be null (normals).
inline void Rigid(const float* R, const float* t, bool inverse, const float* p, float* q)
{
    // The input is copied first, so q may be the same array as p, and the inverse can take t off
    // without changing the caller's values.
    float d[3] = {p[0], p[1], p[2]};
    if (inverse && t)
        for (int k = 0; k < 3; ++k)
            d[k] -= t[k];
    // The inverse reads R by columns, which undoes it only when R is orthonormal; scale or shear
    // would not be reversed. With R = {0,-1,0, 1,0,0, 0,0,1} and t = (5,0,0), the point (1,0,0)
    // goes to (5,1,0); the inverse takes off t to get (0,1,0) and turns that back to (1,0,0).
    for (int i = 0; i < 3; ++i)
        q[i] = inverse ? R[i] * d[0] + R[3 + i] * d[1] + R[6 + i] * d[2]
                       : R[3 * i] * d[0] + R[3 * i + 1] * d[1] + R[3 * i + 2] * d[2];
    if (!inverse && t)
        for (int k = 0; k < 3; ++k)
            q[k] += t[k];
}

} // namespace

void CQNLMeshFunc::ApplyRigid(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t, bool inverse)
{
    const int n = source->GetNumPoints(), m = source->GetNumTriangles();
    // In place, Clear would erase the input, so only a separate destination is emptied and sized;
    // the loops below then write by index.
    if (destination != source) {
        destination->Clear();
        destination->m_Points.resize(n);
        destination->m_Triangles.resize(m);
    }
    const CQNLPt* sp = source->m_Points.data();
    CQNLPt* dp = destination->m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(n))
    for (int i = 0; i < n; ++i) {
        // In place, sp[i] and dp[i] are the same element, so the values are read from a copy. The
        // normal is a direction and gets no translation.
        const CQNLPt p = sp[i];
        float q[3], nq[3];
        Rigid(R, t, inverse, &p.x, q);
        Rigid(R, nullptr, inverse, &p.nx, nq);
        // State and colour travel with the point in both cases.
        dp[i] = p;
        dp[i].x = q[0];
        dp[i].y = q[1];
        dp[i].z = q[2];
        dp[i].nx = nq[0];
        dp[i].ny = nq[1];
        dp[i].nz = nq[2];
    }
    const CQNLMeshTri* st = source->m_Triangles.data();
    CQNLMeshTri* dt = destination->m_Triangles.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(m))
    for (int i = 0; i < m; ++i) {
        const CQNLMeshTri tri = st[i];
        float nq[3];
        Rigid(R, nullptr, inverse, &tri.nx, nq);
        dt[i] = tri;
        dt[i].nx = nq[0];
        dt[i].ny = nq[1];
        dt[i].nz = nq[2];
    }
    // Corner indices and edge lengths survive a rigid move, but the centre and the grid depend on
    // where the points lie.
    if (destination == source) {
        source->m_bCenterValid = false;
        source->TransformCreaseNormals(R, inverse);
        source->DeleteMeshGrid();
    } else {
        destination->CalcAvgEdgeLength();
    }
    destination->InvalidateDisplayList();
    destination->CalcBoundingBox();
}

void CQNLMeshFunc::TransformMesh(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t)
{
    ApplyRigid(source, destination, R, t, false);
}

// Takes the same R and t as TransformMesh and undoes it up to rounding.
void CQNLMeshFunc::InverseTransformMesh(CObjTriMesh* source, CObjTriMesh* destination, const float* R, const float* t)
{
    ApplyRigid(source, destination, R, t, true);
}
