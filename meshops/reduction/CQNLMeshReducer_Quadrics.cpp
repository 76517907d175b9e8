// Quadric edge-collapse reduction: face and vertex quadrics, collapse positions and costs.
#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/math/QNLLapack.h"
#include "meshops/reduction/CQNLMeshReducer.h"
#include "objects/CObjTriMesh.h"

void CQNLMeshReducer::CalcFaceQuadric(const CObjTriMesh* mesh, int t, const float* p0, int sizeWeighted, CQuadric& out)
{
    const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
    const float nx = tri.nx, ny = tri.ny, nz = tri.nz;
    // The plane through p0 as n·x + d = 0, with x relative to m_vShift like all positions a
    // quadric is evaluated at. For the normal (0, 0, 1), a p0 height of 5 and a shift of 3, d is
    // -2, so zz = 1, bz = -2, c = 4; CalcCollapseCost at height 5 then gives 4 - 8 + 4 = 0.
    const float d = -((p0[0] - m_vShift[0]) * nx + (p0[1] - m_vShift[1]) * ny + (p0[2] - m_vShift[2]) * nz);
    out.xx = nx * nx, out.xy = nx * ny, out.xz = nx * nz;
    out.yy = ny * ny, out.yz = ny * nz, out.zz = nz * nz;
    out.bx = d * nx, out.by = d * ny, out.bz = d * nz;
    out.c = d * d;
    if (!sizeWeighted)
        return;
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    // All ten values take the same factor: the plane's own zero stays where it is and only its
    // weight against other faces in a sum changes.
    const double area = m_pMath->TriangleArea(&pts[tri.v[0]].x, &pts[tri.v[1]].x, &pts[tri.v[2]].x);
    for (double* v : {&out.xx, &out.xy, &out.xz, &out.yy, &out.yz, &out.zz, &out.bx, &out.by, &out.bz, &out.c})
        *v *= area;
}

void CQNLMeshReducer::Midpoint(int a, int b, float* position) const
{
    float pa[3], pb[3];
    m_HalfEdges.GetVertexPosition(a, pa[0], pa[1], pa[2]);
    m_HalfEdges.GetVertexPosition(b, pb[0], pb[1], pb[2]);
    for (int i = 0; i < 3; ++i)
        position[i] = (pa[i] + pb[i]) * 0.5f;
}

int CQNLMeshReducer::SolveQuadric(float threshold, const float* packed, const float* b, float* position)
{
    const int n = 3, one = 1;
    float ap[6];
    for (int i = 0; i < 6; ++i)
        ap[i] = packed[i];
    // The norm has to be taken before spptrf_ overwrites ap with its factor, as sppcon_ needs the
    // norm of the original matrix. A is symmetric, so its largest row sum is also its 1-norm.
    const float anorm = std::max({std::fabs(ap[0]) + std::fabs(ap[1]) + std::fabs(ap[2]),
                                  std::fabs(ap[1]) + std::fabs(ap[3]) + std::fabs(ap[4]),
                                  std::fabs(ap[2]) + std::fabs(ap[4]) + std::fabs(ap[5])});
    int info = 0;
    // The upper triangle row by row is the lower triangle column by column, which is the layout
    // "L" asks for. Coplanar faces give a matrix of rank one, which fails here or, when rounding
    // lets it through, at the condition test.
    spptrf_("L", &n, ap, &info, 1);
    if (info != 0)
        return -1;
    float rcond = 0.0f, work[9];
    int iwork[3];
    sppcon_("L", &n, ap, &anorm, &rcond, work, iwork, &info, 1);
    if (info != 0 || rcond < threshold)
        return -1;
    // The minimum of Q lies where its gradient 2(Ax + b) is zero, hence the negated b; spptrs_
    // replaces it by the solution.
    float x[3] = {-b[0], -b[1], -b[2]};
    spptrs_("L", &n, &one, ap, x, &n, &info, 1);
    if (info != 0)
        return -1;
    // position is written only after every step has succeeded, and in mesh coordinates again.
    for (int i = 0; i < 3; ++i)
        position[i] = x[i] + m_vShift[i];
    return 0;
}

void CQNLMeshReducer::CalcOptimalPosition(int a, int b, float* position)
{
    // The sum is formed in double and narrowed only for the solve, so small contributions are not
    // lost while adding.
    const CQuadric q = m_vQuadrics[static_cast<size_t>(a)] + m_vQuadrics[static_cast<size_t>(b)];
    const float packed[6] = {static_cast<float>(q.xx), static_cast<float>(q.xy), static_cast<float>(q.xz),
                             static_cast<float>(q.yy), static_cast<float>(q.yz), static_cast<float>(q.zz)};
    const float vb[3] = {static_cast<float>(q.bx), static_cast<float>(q.by), static_cast<float>(q.bz)};
    if (SolveQuadric(1e-6f, packed, vb, position) != 0)
        Midpoint(a, b, position);
}

void CQNLMeshReducer::CollapsePosition(CHalfEdge* h, float* position)
{
    int s, e;
    m_HalfEdges.GetHalfEdgeVertexIndices(h, s, e);
    switch (m_HalfEdges.CountBorderEnds(h)) {
    case 0:
        if (m_nPlacement == 1)
            CalcOptimalPosition(s, e, position);
        else
            Midpoint(s, e, position);
        return;
    case 1: {
        // Exactly one end is a border vertex here, so when s is not, e must be. Merging at that
        // end keeps the mesh's outline where it is.
        const int border = m_HalfEdges.m_Vertices[static_cast<size_t>(s)].m_nState == 4 ? s : e;
        m_HalfEdges.GetVertexPosition(border, position[0], position[1], position[2]);
        return;
    }
    default:
        Midpoint(s, e, position);
    }
}

double CQNLMeshReducer::CalcCollapseCost(const float* position, int a, int b, bool verbose)
{
    const CQuadric& qa = m_vQuadrics[static_cast<size_t>(a)];
    const CQuadric& qb = m_vQuadrics[static_cast<size_t>(b)];
    const CQuadric q = qa + qb;
    // The caller passes mesh coordinates; the quadrics only hold relative to the shift.
    const double dx = position[0] - m_vShift[0], dy = position[1] - m_vShift[1], dz = position[2] - m_vShift[2];
    const double value = 2 * q.xy * dx * dy + q.xx * dx * dx + 2 * q.xz * dx * dz + q.yy * dy * dy +
                         2 * q.yz * dy * dz + q.zz * dz * dz + 2 * q.bx * dx + 2 * q.by * dy + 2 * q.bz * dz + q.c;
    if (verbose) {
        m_pMonitor->LogFormat("Edge %d,%d:\n", a, b);
        qa.Log("Quadric 1");
        qb.Log("Quadric 2");
        q.Log("Quadric 1+2");
        m_pMonitor->LogFormat("p (shifted) = %.10f, %.10f, %.10f\n", dx, dy, dz);
        m_pMonitor->LogFormat("cost = %.10f\n", value);
    }
    // Near a perfect fit rounding can leave a tiny negative value; the absolute value keeps the
    // cost a valid queue key.
    return std::fabs(value);
}

bool CQNLMeshReducer::IsCollapsibleBorderEdge(CHalfEdge* h)
{
    if (h->m_pTwin || !h->m_pTarget)
        return false;
    std::vector<CHalfEdge*> fan;
    m_HalfEdges.GetVertexFan(h->m_pTarget, fan);
    // One half-edge of another triangle is enough. If the whole fan lies in one triangle the
    // answer is false, and an empty fan never reaches front().
    for (CHalfEdge* f : fan)
        if (m_HalfEdges.Triangle(f) != m_HalfEdges.Triangle(fan.front()))
            return true;
    return false;
}
