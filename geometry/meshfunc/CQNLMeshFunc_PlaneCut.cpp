// The mesh toolbox: cutting a mesh at a plane, polyline crossings and projecting a stretch of
// a polyline onto a mesh.
#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

// The edge of triangle t that joins vertices a and b (either direction), -1 when none.
int EdgeJoining(const CQNLMeshTri& t, int a, int b)
{
    // Edge k runs from v[k] to v[(k + 1) % 3]. Neighbours of equal winding run along their shared
    // edge in opposite directions, hence both orders match: in (4, 7, 9), vertices 9 and 7 give
    // edge 1.
    for (int k = 0; k < 3; ++k) {
        const int p = t.v[k], q = t.v[(k + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return k;
    }
    return -1;
}

CQNLPt PlainPoint(const float* x)
{
    CQNLPt p;
    p.x = x[0], p.y = x[1], p.z = x[2];
    p.nx = p.ny = p.nz = 0.0f;
    p.state = 0;
    return p;
}

} // namespace

// Keeps the side where the signed distance is positive. The source geometry is only read; the
// working copy marks triangles to drop with flag -1 and receives the replacement pieces at its
// end, so triangle indices stay equal in both meshes during the loop.
int CQNLMeshFunc::CutMeshByPlane(CObjTriMesh* mesh, const float* point, const float* normal, CObjTriMesh* output)
{
    CObjTriMesh work;
    work = *mesh;
    // Marks the caller left on the triangles must not decide what the copy keeps.
    for (CQNLMeshTri& t : work.m_Triangles)
        t.flag = 0;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int np = mesh->GetNumPoints(), nt = mesh->GetNumTriangles();
    std::vector<float> d(np);
    const CQNLPt* src = mesh->m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(np))
    for (int i = 0; i < np; ++i) {
        const float p[3] = {src[i].x, src[i].y, src[i].z};
        d[i] = m_MathCore.SignedPlaneDistance(p, point, normal);
    }
    // Slot 3 * t + k holds the point made on edge k of triangle t, so triangle 5, edge 2 uses slot
    // 17. -1 means that no point was made there.
    std::vector<int> edgePoint(3 * static_cast<size_t>(nt), -1);

    // The point an earlier neighbour made on the edge joining vertices a and b, or -1.
    auto neighbourPoint = [&](int t, int k, int a, int b) {
        // Neighbours with a lower index have already been handled, and their decision is binding
        // for the shared edge. This needs the triangles to be processed in ascending order, one at
        // a time.
        const int n = edges->GetNeighbourIndex(t, k);
        if (n < 0 || n >= t)
            return -2; // no earlier neighbour: decide here
        const int j = EdgeJoining(mesh->m_Triangles[n], a, b);
        return j < 0 ? -1 : edgePoint[3 * static_cast<size_t>(n) + j];
    };
    auto makePoint = [&](int t, int k) {
        const CQNLMeshTri& tri = mesh->m_Triangles[t];
        const int a = tri.v[k], b = tri.v[(k + 1) % 3];
        int index = neighbourPoint(t, k, a, b);
        // A point the neighbour already made is reused, so the pieces on both sides of the edge
        // share one vertex and no gap opens between them.
        if (index < 0) {
            const float A[3] = {src[a].x, src[a].y, src[a].z}, B[3] = {src[b].x, src[b].y, src[b].z};
            float X[3];
            // If the segment test reports no intersection despite the signs, the edge's first
            // vertex stands in, so the piece still gets a defined corner.
            if (!m_MathCore.IntersectSegmentPlane(A, B, point, normal, X))
                X[0] = A[0], X[1] = A[1], X[2] = A[2];
            index = work.GetNumPoints();
            work.AddPoint(PlainPoint(X));
        }
        edgePoint[3 * static_cast<size_t>(t) + k] = index;
        return index;
    };
    auto addTriangle = [&](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        t.nx = t.ny = t.nz = 0.0f;
        t.flag = 0;
        work.AddTriangle(t);
    };

    for (int t = 0; t < nt; ++t) {
        const CQNLMeshTri tri = mesh->m_Triangles[t];
        const float dv[3] = {d[tri.v[0]], d[tri.v[1]], d[tri.v[2]]};
        const bool anyNegative = dv[0] < 0 || dv[1] < 0 || dv[2] < 0;
        const bool anyPositive = dv[0] > 0 || dv[1] > 0 || dv[2] > 0;
        // Triangles with no negative corner stay as they are, including those that only touch the
        // plane. Those with no positive corner are dropped whole.
        if (!anyNegative)
            continue;
        if (!anyPositive) {
            work.m_Triangles[t].flag = -1;
            continue;
        }
        bool cut[3];
        int count[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int a = tri.v[k], b = tri.v[(k + 1) % 3];
            const int earlier = neighbourPoint(t, k, a, b);
            // The product must be strictly negative, so a corner exactly on the plane cuts neither
            // of its edges. Distances (0, -1, 2) cut only edge 1.
            cut[k] = earlier == -2 ? dv[k] * dv[(k + 1) % 3] < 0 : earlier >= 0;
            if (cut[k])
                ++count[k], ++count[(k + 1) % 3];
        }
        // The count at a corner is the number of cut edges meeting there. With two cut edges, b
        // ends up as the corner they share, which lies alone on its side.
        int b = 0;
        for (int k = 1; k < 3; ++k)
            if (count[k] >= count[b])
                b = k;
        // One cut edge means the plane runs through the opposite corner, leaving one piece on the
        // positive side. For distances (0, -1, 2), k is 1 and the piece is (P, v[2], v[0]), in the
        // original winding.
        if (count[b] == 1) {
            int k = 0;
            while (!cut[k])
                ++k;
            work.m_Triangles[t].flag = -1;
            const int P = makePoint(t, k);
            if (dv[k] <= 0)
                addTriangle(P, tri.v[(k + 1) % 3], tri.v[(k + 2) % 3]);
            else
                addTriangle(P, tri.v[(k + 2) % 3], tri.v[k]);
        } else if (count[b] == 2) {
            work.m_Triangles[t].flag = -1;
            const int P0 = makePoint(t, (b + 2) % 3), P1 = makePoint(t, b);
            // If the lone corner is negative, a four-sided piece remains and is split in two;
            // otherwise only the tip at b stays. Distances (-1, 2, 3) give b = 0, P0 on edge 2, P1
            // on edge 0, and the pieces (P0, P1, v[1]) and (P0, v[1], v[2]).
            if (dv[b] < 0) {
                addTriangle(P0, P1, tri.v[(b + 1) % 3]);
                addTriangle(P0, tri.v[(b + 1) % 3], tri.v[(b + 2) % 3]);
            } else {
                addTriangle(P0, tri.v[b], P1);
            }
        }
    }
    work.CopyUnmarkedTo(output);
    // Edges and normals are built afresh because the added pieces carry zero normals and the
    // triangle numbering has changed.
    output->CalcBoundingBox();
    output->BuildEdges();
    output->CalcNormals();
    return 0;
}

// Without an output the result is just 1 or 0 for crossing or not; with one, it is the number of
// crossings appended.
int CQNLMeshFunc::IntersectPolylineWithMesh(CObjTriMesh* mesh, CObjPtCloud* polyline, int closed,
                                            CObjPtCloud* output)
{
    const int n = polyline->GetNumPoints();
    if (n < (closed == 1 ? 3 : 2) || mesh->m_Triangles.empty())
        return 0;
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    // Five points give 4 segments when open and 5 when closed, the last one leading back to point
    // 0.
    const int segments = closed == 1 ? n : n - 1;
    const std::vector<CQNLPt>& P = polyline->m_Points;
    // One slot of crossing positions per segment, filled in parallel and read in order; the
    // grid query used here leaves the triangle flags alone.
    std::vector<std::vector<float>> hits(segments);
    int found = -1;
#pragma omp parallel num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(segments)))
    {
        std::vector<CQNLMeshTri*> tris;
        std::vector<int> codes;
#pragma omp for schedule(dynamic, 16)
        for (int s = 0; s < segments; ++s) {
            const CQNLPt &a = P[s], &b = P[(s + 1) % n];
            const float A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z};
            tris.clear();
            codes.clear();
            grid->GetTrianglesOnSegmentMT(A, B, tris, codes, hits[s]);
            // Threads may set the shared result at the same time; they all store the same value,
            // and the atomic write keeps that well defined.
            if (!hits[s].empty()) {
#pragma omp atomic write
                found = 1;
            }
        }
    }
    if (!output)
        return found == 1 ? 1 : 0;
    int count = 0;
    // Each crossing takes three consecutive floats. Points already in the output stay and are not
    // counted.
    for (const std::vector<float>& h : hits)
        for (size_t i = 0; i + 2 < h.size(); i += 3, ++count)
            output->AddPoint(PlainPoint(&h[i]));
    output->CalcBoundingBox();
    return count;
}

// Projects the points from first towards last, wrapping past the end of the polyline, along a
// direction blended from the normals at these two points. Points without a usable hit are left
// out, so the output can be shorter than the stretch.
void CQNLMeshFunc::ProjectPolylineStretch(CObjTriMesh* mesh, CObjPtCloud* polyline, int first, int last,
                                          int closed, CObjPtCloud* output)
{
    const int n = polyline->GetNumPoints();
    if (n == 0 || first < 0 || last < 0 || first >= n || last >= n)
        return;
    // With 10 points, first 8 and last 2, this gives 4 points: 8, 9, 0 and 1. The last point
    // itself is included only when closed is 1.
    const int m = (last - first + n) % n + (closed == 1 ? 1 : 0);
    const CQNLPt &na = polyline->m_Points[first], &nb = polyline->m_Points[last];
    for (int i = 0; i < m; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(m);
        float dir[3] = {(1 - w) * na.nx + w * nb.nx, (1 - w) * na.ny + w * nb.ny, (1 - w) * na.nz + w * nb.nz};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // Opposite end normals can cancel out in the blend; such a point is skipped, as a zero
        // vector cannot be normalized.
        if (len <= 0.0f)
            continue;
        for (float& c : dir)
            c /= len;
        const CQNLPt& p = polyline->m_Points[(first + i) % n];
        const float pos[3] = {p.x, p.y, p.z};
        int tri = -1;
        float hit[3];
        const float dist = mesh->ProjectPoint(pos, dir, tri, hit);
        // Hits more than 2.0 mesh units away are rejected, so a point does not land on a distant
        // part of the mesh.
        if (tri >= 0 && dist <= 2.0f)
            output->AddPoint(PlainPoint(hit));
    }
}
