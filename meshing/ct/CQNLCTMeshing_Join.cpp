// Joining the block meshes of the block-parallel CT meshing into one mesh: seams welded block
// by block in parallel, vertices and triangles copied in block order, and the orientation left
// as the cells made it when it is already consistent.
#include <omp.h>

#include <algorithm>

#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/ct/CQNLCTMeshing.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

CQNLCTMeshing::CBlockSurface CQNLCTMeshing::SurfaceOf(const CObjTriMesh& mesh)
{
    return {mesh.m_Points.data(), mesh.m_Points.size(), mesh.m_Triangles.data(), mesh.m_Triangles.size()};
}

namespace {

// The output's records of a block's records: a mesh's as they are, the cells' as the mesh holds them.
const CQNLPt& OutputPoint(const CQNLPt& p) { return p; }
CQNLPt OutputPoint(const CQNLCTMeshing::CCTMeshBlock::CCellVertex& v) { return v.Point(); }
const CQNLMeshTri& OutputTriangle(const CQNLMeshTri& t) { return t; }
CQNLMeshTri OutputTriangle(const CQNLCTMeshing::CCTMeshBlock::CCellTriangle& c) { return c.Triangle(); }

} // namespace

template <class Surface>
void CQNLCTMeshing::WeldSeam(const Surface& below, const Surface& above, float z, float sliceDistance,
                             std::vector<int>& partner)
{
    partner.assign(above.pointCount, -1);
    const float g = 0.0015f * sliceDistance;
    CObjPtCloud seam;
    for (size_t i = 0; i < below.pointCount; ++i) {
        const float pz = below.points[i].z;
        if (pz >= z - g && pz <= z + g) {
            CQNLPt copy;
            copy.x = below.points[i].x;
            copy.y = below.points[i].y;
            copy.z = pz;
            copy.state = int(i);
            seam.AddPoint(copy);
        }
    }
    if (seam.GetNumPoints() == 0)
        return;
    seam.CalcBoundingBox();
    seam.UpdateGrid(3 * sliceDistance);
    const CQNLCloudGrid* grid = seam.GetGrid();
    for (size_t i = 0; i < above.pointCount; ++i) {
        const auto& p = above.points[i];
        if (p.z >= z + g)
            continue;
        if (const CQNLPt* match = grid->FindNearestPoint(p.x, p.y, p.z, g))
            partner[i] = match->state;
    }
}

void CQNLCTMeshing::JoinBlockMeshes(const std::vector<CObjTriMesh>& blocks, const std::vector<Range>& meshing,
                                    float zMin, float sliceDistance, CObjTriMesh& output)
{
    std::vector<CBlockSurface> surfaces;
    surfaces.reserve(blocks.size());
    for (const CObjTriMesh& block : blocks)
        surfaces.push_back(SurfaceOf(block));
    JoinBlockMeshes(surfaces, meshing, zMin, sliceDistance, output);
}

template <class Surface>
void CQNLCTMeshing::JoinBlockMeshes(const std::vector<Surface>& blocks, const std::vector<Range>& meshing,
                                    float zMin, float sliceDistance, CObjTriMesh& output)
{
    const int count = int(blocks.size());
    auto used = [&](int b) { return blocks[size_t(b)].pointCount > 0 && blocks[size_t(b)].triangleCount > 0; };
    // Vertex b, i goes to index[b][i] of the output: its own new vertex, or the vertex of the
    // block below it was welded to on the seam plane they share.
    std::vector<std::vector<int>> index(static_cast<size_t>(count));
    std::vector<size_t> points(size_t(count) + 1, 0), triangles(size_t(count) + 1, 0);
    // The output's room: every triangle, and at most every vertex (the welded ones are dropped
    // at the end). Its fresh pages are touched by all threads; then, while the others weld the
    // seams, one thread sizes the triangles and another the vertices (value-initialising a
    // vector runs on one thread, so the two and the welds go side by side).
    size_t pointBound = output.m_Points.size(), triangleTotal = output.m_Triangles.size();
    for (int b = 0; b < count; ++b)
        if (used(b)) {
            pointBound += blocks[size_t(b)].pointCount;
            triangleTotal += blocks[size_t(b)].triangleCount;
        }
    const size_t firstPoint = output.m_Points.size(), firstTriangle = output.m_Triangles.size();
    const int threads = std::max(1, omp_get_max_threads());
    QnlThreads::TouchPages(output.m_Points, pointBound, threads);
    QnlThreads::TouchPages(output.m_Triangles, triangleTotal, threads);
#pragma omp parallel num_threads(threads)
    {
        const int team = omp_get_num_threads();
        const int me = omp_get_thread_num();
        if (me == 0)
            output.m_Triangles.resize(triangleTotal);
        if (me == std::min(1, team - 1))
            output.m_Points.resize(pointBound);
#pragma omp for schedule(dynamic) nowait
        for (int b = 0; b < count; ++b) {
            std::vector<int>& map = index[size_t(b)];
            if (!used(b))
                continue;
            if (b > 0 && used(b - 1))
                WeldSeam(blocks[size_t(b) - 1], blocks[size_t(b)], float(meshing[size_t(b)].first) * sliceDistance + zMin,
                         sliceDistance, map);
            else
                map.assign(blocks[size_t(b)].pointCount, -1);
            size_t own = 0;
            for (int w : map)
                own += w < 0;
            points[size_t(b) + 1] = own;
            triangles[size_t(b) + 1] = blocks[size_t(b)].triangleCount;
        }
    }
    points[0] = firstPoint;
    triangles[0] = firstTriangle;
    for (int b = 0; b < count; ++b) {
        points[size_t(b) + 1] += points[size_t(b)];
        triangles[size_t(b) + 1] += triangles[size_t(b)];
    }
    output.m_Points.resize(points.back());
    // Own vertices first (each block in parallel), then the welded ones in block order: a
    // welded vertex's partner is an own vertex of the block below.
#pragma omp parallel for schedule(dynamic)
    for (int b = 0; b < count; ++b) {
        std::vector<int>& map = index[size_t(b)];
        size_t next = points[size_t(b)];
        for (size_t i = 0; i < map.size(); ++i)
            if (map[i] < 0) {
                output.m_Points[next] = OutputPoint(blocks[size_t(b)].points[i]);
                map[i] = int(next++);
            } else {
                map[i] = -2 - map[i];
            }
    }
    // The triangles with their normals, each block in parallel: a welded corner takes its
    // partner's index from the block below, which the pass above has made final (partners are
    // never welded).
    const CQNLPt* placed = output.m_Points.data();
#pragma omp parallel for schedule(dynamic)
    for (int b = 0; b < count; ++b) {
        const std::vector<int>& map = index[size_t(b)];
        const int* below = b > 0 ? index[size_t(b) - 1].data() : nullptr;
        size_t next = triangles[size_t(b)];
        const Surface& block = blocks[size_t(b)];
        for (size_t i = 0; i < block.triangleCount; ++i) {
            CQNLMeshTri t = OutputTriangle(block.triangles[i]);
            for (int& v : t.v) {
                const int w = map[size_t(v)];
                v = w >= 0 ? w : below[-2 - w];
            }
            output.CalcNormal(&placed[t.v[0]].x, &placed[t.v[1]].x, &placed[t.v[2]].x, &t.nx);
            output.m_Triangles[next++] = t;
        }
    }
}

template void CQNLCTMeshing::JoinBlockMeshes(const std::vector<CBlockSurface>&, const std::vector<Range>&, float, float,
                                             CObjTriMesh&);
template void CQNLCTMeshing::JoinBlockMeshes(const std::vector<CCellSurface>&, const std::vector<Range>&, float, float,
                                             CObjTriMesh&);

namespace {

// Whether every edge of the mesh joins at most two triangles which run it in opposite
// directions, no triangle repeating a corner: then aligning the parts' orientation flips
// nothing. Needs the edges built. The neighbour across an edge is the last other triangle on
// it, so an edge of three or more triangles shows as a neighbour that does not point back from
// the edge's first triangle, whose neighbour is the edge's last; an edge of two triangles is
// run alike by both or by neither. So each edge is checked from the triangle of lower index
// only. In the same pass every triangle gets the flag 2 (done), as the alignment leaves it when
// it flips nothing (where it flips, it sets the flags anew).
bool OrientedAlikeMarkingDone(CObjTriMesh& mesh)
{
    const CQNLMeshEdges* edges = mesh.GetEdges();
    CQNLMeshTri* tris = mesh.m_Triangles.data();
    const int m = mesh.GetNumTriangles();
    int faults = 0;
#pragma omp parallel for schedule(dynamic, 16384) reduction(+ : faults)
    for (int t = 0; t < m; ++t) {
        tris[t].flag = 2;
        const int* v = tris[t].v;
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
            ++faults;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int q = edges->GetNeighbourIndex(t, k);
            if (q <= t)
                continue;
            const int a = v[k], b = v[(k + 1) % 3];
            const int* w = tris[q].v;
            int back = -1;
            for (int c = 0; c < 3; ++c)
                if (w[c] == b && w[(c + 1) % 3] == a)
                    back = c;
            faults += back < 0 || edges->GetNeighbourIndex(q, back) != t;
        }
    }
    return faults == 0;
}

} // namespace

void CQNLCTMeshing::AlignOrientation(CObjTriMesh& mesh, bool triangleNormals)
{
    // What the alignment leaves when it flips nothing: the triangles' normals, the edges as
    // built, vertex and crease normals (made in the edge build's pass over the vertices), the
    // triangles marked done and the box. Where the check fails the alignment makes all of it
    // anew.
    if (!triangleNormals)
        mesh.CalcTriangleNormals();
    mesh.BuildEdgesWithVertexAndCreaseNormals();
    if (!OrientedAlikeMarkingDone(mesh)) {
        CQNLMeshFunc func;
        func.AlignNormals(&mesh, &mesh);
        return;
    }
    mesh.InvalidateDisplayList();
    mesh.CalcBoundingBox();
}
