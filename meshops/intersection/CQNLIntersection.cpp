// Set-up of a mesh pair, separation of touching vertices, the intersection points with their
// corner and edge-edge cases, and the order of steps of Intersect.

#include "meshops/intersection/CQNLIntersection.h"

#include <algorithm>
#include <cmath>
#include <omp.h>

#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"

namespace {

// Indexed by the EQnlFootPoint value, so the order must follow that enum: entry 2 is
// FOOT_PT_EDGE23. Used for log text only.
const char* const kTypeNames[] = {"FOOT_PT_INNER",   "FOOT_PT_EDGE12",  "FOOT_PT_EDGE23", "FOOT_PT_EDGE31",
                                  "FOOT_PT_VERTEX1", "FOOT_PT_VERTEX2", "FOOT_PT_VERTEX3"};

const char* TypeName(int type)
{
    return type >= 0 && type <= 6 ? kTypeNames[type] : "?";
}

// Contiguous blocks of [0, n) for the threads of a parallel loop: block i is
// [bounds[i], bounds[i + 1]). Joining per-block results in block order gives the sequential
// order whatever the number of blocks.
std::vector<size_t> Blocks(size_t n, int threads)
{
    std::vector<size_t> bounds(static_cast<size_t>(threads) + 1);
    // Multiplying before dividing spreads the remainder and makes the last bound exactly n: n = 10
    // with 4 threads gives 0, 2, 5, 7, 10. With fewer items than threads some blocks are simply
    // empty, as in 0, 0, 1, 1, 2 for n = 2.
    for (int i = 0; i <= threads; ++i)
        bounds[static_cast<size_t>(i)] = n * static_cast<size_t>(i) / static_cast<size_t>(threads);
    return bounds;
}

} // namespace

// keep is called from several threads at once, so it must not change shared state. Each pointer it
// receives addresses a corner's x, with y and z read as the floats that follow. The flags are
// bytes because neighbouring entries of a packed vector<bool> could not be written from different
// threads.
std::vector<unsigned char> CQNLIntersection::TriangleMask(const CObjTriMesh& mesh,
                                                          const std::function<bool(const float*, const float*, const float*)>& keep)
{
    const int n = mesh.GetNumTriangles();
    std::vector<unsigned char> mask(static_cast<size_t>(n), 0);
    const int threads = CObjTriMesh::ThreadCount(static_cast<size_t>(n));
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int t = 0; t < n; ++t) {
        const CQNLMeshTri& T = mesh.m_Triangles[static_cast<size_t>(t)];
        mask[static_cast<size_t>(t)] = keep(&mesh.m_Points[static_cast<size_t>(T.v[0])].x, &mesh.m_Points[static_cast<size_t>(T.v[1])].x,
                                            &mesh.m_Points[static_cast<size_t>(T.v[2])].x)
                                           ? 1
                                           : 0;
    }
    return mask;
}

// Works on boxes in a coarse bitmap: the cells around O's triangles are marked, then a triangle of
// M is kept when its box touches a marked cell. The answer errs towards keeping: a triangle may be
// kept although it is not really near. The cell size must be positive, or the sizing loop below
// cannot end.
std::vector<unsigned char> CQNLIntersection::NearSurfaceMask(const CObjTriMesh& M, const CObjTriMesh& O, float cell)
{
    const int n = M.GetNumTriangles();
    std::vector<unsigned char> keep(static_cast<size_t>(n), 0);
    auto pointBox = [](const CObjTriMesh& mesh, float* b) {
        // The box starts inverted, so a mesh without points leaves it inverted and the overlap
        // test below returns the all-zero mask.
        b[0] = b[2] = b[4] = INFINITY;
        b[1] = b[3] = b[5] = -INFINITY;
        for (const CQNLPt& p : mesh.m_Points) {
            const float c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                b[2 * a] = std::min(b[2 * a], c[a]);
                b[2 * a + 1] = std::max(b[2 * a + 1], c[a]);
            }
        }
    };
    // The bitmap covers the common part of both boxes, widened by two cells.
    float bm[6], bo[6], box[6];
    pointBox(M, bm);
    pointBox(O, bo);
    long long count = 1;
    int dims[3];
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = std::max(bm[2 * a], bo[2 * a]) - 2 * cell;
        box[2 * a + 1] = std::min(bm[2 * a + 1], bo[2 * a + 1]) + 2 * cell;
        if (!(box[2 * a] <= box[2 * a + 1]))
            return keep; // apart (or not finite): nothing comes near
    }
    // Doubles the cell until the bitmap has at most 2^24 cells of one byte. A cube of side 1000
    // with cell 1 needs 1001^3 cells, with cell 2 still 501^3, and with cell 4 it stops at 251^3,
    // about 15.8 million. Larger cells only widen the reach, so no near triangle is lost. The
    // limit of 1e6 per axis keeps the conversion to int in range and the product within 64 bits.
    for (;;) {
        count = 1;
        for (int a = 0; a < 3; ++a) {
            dims[a] = static_cast<int>(std::min(1e6f, std::ceil((box[2 * a + 1] - box[2 * a]) / cell))) + 1;
            count *= dims[a];
        }
        if (count <= (1 << 24))
            break;
        cell *= 2.0f;
    }
    std::vector<unsigned char> marked(static_cast<size_t>(count), 0);
    // Cell range of a triangle's box, widened by `grow` cells and clamped; false when it lies
    // outside the bitmap.
    auto range = [&](const float* A, const float* B, const float* C, int grow, int* lo, int* hi) {
        for (int a = 0; a < 3; ++a) {
            const float mn = std::min({A[a], B[a], C[a]}), mx = std::max({A[a], B[a], C[a]});
            // Written as a negated test so that a NaN bound also counts as outside.
            if (!(mx >= box[2 * a] && mn <= box[2 * a + 1]))
                return false;
            lo[a] = std::max(0, static_cast<int>(std::floor((mn - box[2 * a]) / cell)) - grow);
            hi[a] = std::min(dims[a] - 1, static_cast<int>(std::floor((mx - box[2 * a]) / cell)) + grow);
        }
        return true;
    };
    auto corner = [](const CObjTriMesh& mesh, const CQNLMeshTri& T, int k) {
        return &mesh.m_Points[static_cast<size_t>(T.v[k])].x;
    };
    // The margin of one cell is applied here only; M's triangles are looked up without growth.
    // With cell 1 and the box starting at 0, a triangle of O from x = 3.2 to 4.1 marks cells 2 to
    // 5, so a point of M at 2.3, which is 0.9 away, falls into marked cell 2.
    for (const CQNLMeshTri& T : O.m_Triangles) {
        int lo[3], hi[3];
        if (!range(corner(O, T, 0), corner(O, T, 1), corner(O, T, 2), 1, lo, hi))
            continue;
        for (int i = lo[0]; i <= hi[0]; ++i)
            for (int j = lo[1]; j <= hi[1]; ++j)
                for (int k = lo[2]; k <= hi[2]; ++k)
                    marked[(static_cast<size_t>(i) * dims[1] + j) * dims[2] + k] = 1;
    }
    const int threads = CObjTriMesh::ThreadCount(static_cast<size_t>(n));
#pragma omp parallel for num_threads(threads) schedule(static)
    // The bitmap is only read from here on and each iteration writes just its own flag, so the
    // loop needs no locking.
    for (int t = 0; t < n; ++t) {
        const CQNLMeshTri& T = M.m_Triangles[static_cast<size_t>(t)];
        int lo[3], hi[3];
        if (!range(corner(M, T, 0), corner(M, T, 1), corner(M, T, 2), 0, lo, hi))
            continue;
        bool near = false;
        for (int i = lo[0]; i <= hi[0] && !near; ++i)
            for (int j = lo[1]; j <= hi[1] && !near; ++j)
                for (int k = lo[2]; k <= hi[2] && !near; ++k)
                    near = marked[(static_cast<size_t>(i) * dims[1] + j) * dims[2] + k] != 0;
        keep[static_cast<size_t>(t)] = near ? 1 : 0;
    }
    return keep;
}

// The reuse test compares cube sizes only and cannot notice moved vertices, so code that moves a
// work mesh has to call DropSearchGrid. The grid stays owned by this object; the returned pointer
// dies with the next drop or rebuild.
CQNLMeshGrid* CQNLIntersection::SearchGrid(int m)
{
    CObjTriMesh& M = m_Mesh[m];
    const float size = M.GetAverageEdgeLength();
    std::unique_ptr<CQNLMeshGrid>& grid = m_pSearchGrid[m];
    // An existing grid of nearly the cube size serves, as the mesh's own grid would.
    if (grid && std::fabs(grid->GetCubeSize() - size) <= 0.001f)
        return grid.get();
    grid = std::make_unique<CQNLMeshGrid>(&M, size, NearMask(m));
    return grid.get();
}

const std::vector<unsigned char>& CQNLIntersection::NearMask(int m)
{
    std::vector<unsigned char>& mask = m_NearMask[m];
    // An unequal size is the only sign of a stale mask, which is why DropSearchGrid empties it. A
    // changed mesh with the same triangle count would otherwise keep its old flags.
    if (mask.size() != m_Mesh[m].m_Triangles.size()) {
        // A query of the crossing search or of the separation looks at a point on the other
        // mesh's surface or within 0.001 of it, and the other mesh moves by at most 0.0003
        // while the mask serves (the separation); cells of two average edges and at least
        // 0.02 reach far beyond.
        const float size = m_Mesh[m].GetAverageEdgeLength();
        // An average edge of 0.5 gives cells of 1.0, and one of 0.004 is raised from 0.008 to
        // 0.02. An average that is zero or not finite is replaced by 1, giving cells of 2.
        const float cell = std::max(2.0f * (size > 0 && std::isfinite(size) ? size : 1.0f), 0.02f);
        mask = NearSurfaceMask(m_Mesh[m], m_Mesh[1 - m], cell);
    }
    return mask;
}

// Grid and mask go together because the grid is built from the mask. Grid pointers and mask
// references obtained earlier must not be used afterwards.
void CQNLIntersection::DropSearchGrid(int m)
{
    m_pSearchGrid[m].reset();
    m_NearMask[m].clear();
}

CQNLIntersection::CQNLIntersection() = default;

CQNLIntersection::~CQNLIntersection() = default;

void CQNLIntersection::LogAlways(const char* text)
{
    const bool enabled = m_pMonitor->m_bEnabled;
    m_pMonitor->m_bEnabled = true;
    m_pMonitor->Log(text);
    m_pMonitor->m_bEnabled = enabled;
}

// Only the result's pointer is stored; that mesh is neither cleared nor owned here and must
// outlive the steps that use it.
void CQNLIntersection::SetMeshes(const CObjTriMesh* a, const CObjTriMesh* b, CObjTriMesh* result)
{
    m_Mesh[0] = *a;
    m_Mesh[1] = *b;
    m_pResult = result;
    m_PointMap.clear();
    m_Points.clear();
    m_Curves[0].clear();
    m_Curves[1].clear();
    m_Crossings.clear();
    m_Parts[0].clear();
    m_Parts[1].clear();
    m_WorkPoints.clear();
    m_WorkIndices.clear();
    // Reset here and not in Intersect, so the one shift allowed by ResolveVertexHits counts per
    // pair of meshes set.
    m_nVertexHitRounds = 0;
    m_nSelfCrossing = -1;
    // Needed even when the new meshes resemble the old: a mask is accepted by triangle count and a
    // grid by cube size, so both could pass for the new pair.
    DropSearchGrid(0);
    DropSearchGrid(1);
}

// A return of 0 does not mean that curves exist: meshes that do not cross give no points and end
// here with empty curve lists, which the caller has to check.
int CQNLIntersection::Intersect()
{
    SeparateTouchingVertices();
    if (CalcIntersectionPoints() == 0)
        return 0;
    // Corner hits come first because their cure shifts a mesh and discards every point, which
    // would also throw away the twin links made for edge-edge hits. The chain stops at the first
    // failing step.
    if (ResolveVertexHits() != 0 || ResolveEdgeEdgeHits() != 0 || BuildCurves() != 0 ||
        ResolveSingleTriangleCurves() != 0)
        return -1;
    if (!m_bDropLowestCurve)
        return 0;
    if (m_Curves[0].size() < 2)
        return 1;
    return RemoveLowestCurve() == 0 ? 0 : -1;
}

// Each pass moves vertices of one mesh against the other, and the second pass already sees the
// first mesh in its moved state. A vertex is placed relative to its foot point on the other
// surface, so its old offset of up to 0.0001 does not add to the new one.
void CQNLIntersection::SeparateTouchingVertices()
{
    for (int pass = 0; pass < 2; ++pass) {
        CObjTriMesh& M = m_Mesh[pass];
        CObjTriMesh& O = m_Mesh[1 - pass];
        const CQNLMeshGrid* grid = SearchGrid(1 - pass);
        O.UpdateEdges();
        M.UpdateEdges();
        const int n = M.GetNumPoints();
        // The nearest triangle of O does not depend on the moves in M, so it is searched for
        // every vertex in parallel; the moves, which read the neighbours' current positions,
        // follow in index order.
        std::vector<int> nearest(static_cast<size_t>(n), -1);
        std::vector<float> st(2 * static_cast<size_t>(n), 0.0f);
        // Only the vertices of triangles near the other mesh can lie within 0.0001 of it.
        std::vector<unsigned char> close(static_cast<size_t>(n), 0);
        const std::vector<unsigned char>& near = NearMask(pass);
        for (size_t t = 0; t < M.m_Triangles.size(); ++t)
            if (near[t])
                for (int v : M.m_Triangles[t].v)
                    close[static_cast<size_t>(v)] = 1;
        if (grid && O.GetNumTriangles() > 0) {
            const int threads = CObjTriMesh::ThreadCount(static_cast<size_t>(n));
#pragma omp parallel for num_threads(threads) schedule(static)
            for (int v = 0; v < n; ++v) {
                if (!close[static_cast<size_t>(v)])
                    continue;
                const CQNLPt& p = M.m_Points[static_cast<size_t>(v)];
                const float P[3] = {p.x, p.y, p.z};
                float s = 0, t = 0, d = 0;
                int code = 0;
                // The grid's distance carries a rounding error far above 0.0001 squared on
                // large triangles, so the search reaches farther and the foot point decides.
                CQNLMeshTri* T = grid->FindClosestTriangle(P, 0.001f, s, t, d, code, 1);
                if (T) {
                    float f[3];
                    m_pMath->BarycentricPoint(&O.m_Points[T->v[0]].x, &O.m_Points[T->v[1]].x, &O.m_Points[T->v[2]].x,
                                              s, t, f);
                    const double dx = double(P[0]) - f[0], dy = double(P[1]) - f[1], dz = double(P[2]) - f[2];
                    // Compares squares: 1e-8 is 0.0001 squared. A distance of 0.00005 gives 2.5e-9
                    // and is accepted, 0.0002 gives 4e-8 and is left alone.
                    if (dx * dx + dy * dy + dz * dz > 1e-8)
                        continue;
                    // The grid hands back a pointer into O's triangle vector, so the difference to
                    // its start is the triangle index.
                    nearest[static_cast<size_t>(v)] = static_cast<int>(T - O.m_Triangles.data());
                    st[2 * static_cast<size_t>(v)] = s;
                    st[2 * static_cast<size_t>(v) + 1] = t;
                }
            }
        }
        int changed = 0;
        std::vector<CQNLPt*> ring;
        for (int v = 0; v < n; ++v) {
            const int ti = nearest[static_cast<size_t>(v)];
            if (ti < 0)
                continue;
            const CQNLMeshTri& T = O.m_Triangles[static_cast<size_t>(ti)];
            const CQNLPt& c0 = O.m_Points[T.v[0]];
            const CQNLPt& c1 = O.m_Points[T.v[1]];
            const CQNLPt& c2 = O.m_Points[T.v[2]];
            const float nrm[3] = {T.nx, T.ny, T.nz};
            // Offset of the triangle's plane along its normal, averaged over the three corners. A
            // neighbour with a smaller product lies below the plane.
            const float h = (nrm[0] * (c0.x + c1.x + c2.x) + nrm[1] * (c0.y + c1.y + c2.y) + nrm[2] * (c0.z + c1.z + c2.z)) / 3.0f;
            ring.clear();
            M.GetEdges()->GetVertexNeighboursKeepState(v, ring);
            int below = 0;
            for (const CQNLPt* q : ring)
                if (nrm[0] * q->x + nrm[1] * q->y + nrm[2] * q->z < h)
                    ++below;
            const float A[3] = {c0.x, c0.y, c0.z}, B[3] = {c1.x, c1.y, c1.z}, C[3] = {c2.x, c2.y, c2.z};
            float f[3];
            m_pMath->BarycentricPoint(A, B, C, st[2 * static_cast<size_t>(v)], st[2 * static_cast<size_t>(v) + 1], f);
            // The vertex goes to the side holding most of its neighbours, and a tie goes to the
            // normal's side. With 6 neighbours, 3 below gives +1 and 4 below gives -1; with 5, the
            // change comes between 2 and 3. A neighbour exactly in the plane does not count as
            // below.
            const float sign = below <= static_cast<int>(ring.size()) / 2 ? 1.0f : -1.0f;
            CQNLPt& p = M.m_Points[static_cast<size_t>(v)];
            p.x = f[0] + 0.0002f * sign * nrm[0];
            p.y = f[1] + 0.0002f * sign * nrm[1];
            p.z = f[2] + 0.0002f * sign * nrm[2];
            ++changed;
        }
        m_pMonitor->LogFormat("Mesh %d: changed %d/%d vertices\n", pass, changed, n);
        if (changed > 0) {
            M.CalcBoundingBox();
            M.DeleteMeshGrid();
            // Only the moved mesh loses its grid and mask. The other mesh's mask was made against
            // the old positions but still holds, since a vertex moves by at most 0.0001 + 0.0002
            // while the cells measure at least 0.02.
            DropSearchGrid(pass);
            M.CalcAvgEdgeLength();
            M.CalcMaxEdgeLength();
            M.InvalidateDisplayList();
        }
    }
    // Moved corners tilt their triangles, so the normals are renewed once both passes are done.
    m_Mesh[0].CalcTriangleNormals();
    m_Mesh[1].CalcTriangleNormals();
}

// Sends each edge of mesh m near the other mesh through that mesh's grid. Every thread fills its
// own list for a contiguous block of triangles, and the lists are joined afterwards. Edges of both
// meshes must be up to date, and hits are appended to out.
void CQNLIntersection::CollectCrossings(int m, std::vector<CQNLIsecPoint>& out, int& edgeHits, int& vertexHits)
{
    CObjTriMesh& A = m_Mesh[m];
    CObjTriMesh& B = m_Mesh[1 - m];
    const CQNLMeshEdges* edges = A.GetEdges();
    const CQNLMeshGrid* grid = SearchGrid(1 - m);
    // A triangle far from the other mesh has no edge that crosses it.
    const std::vector<unsigned char>& near = NearMask(m);
    const size_t nt = A.m_Triangles.size();
    const int threads = CObjTriMesh::ThreadCount(nt);
    const std::vector<size_t> bounds = Blocks(nt, threads);
    std::vector<std::vector<CQNLIsecPoint>> found(static_cast<size_t>(threads));
    std::vector<int> edgeCounts(static_cast<size_t>(threads), 0), vertexCounts(static_cast<size_t>(threads), 0);
#pragma omp parallel num_threads(threads)
    {
        const int id = omp_get_thread_num();
        std::vector<CQNLMeshTri*> tris;
        std::vector<int> codes;
        std::vector<float> pts;
        std::vector<CQNLIsecPoint>& mine = found[static_cast<size_t>(id)];
        for (size_t t = bounds[static_cast<size_t>(id)]; t < bounds[static_cast<size_t>(id) + 1]; ++t) {
            if (!near[t])
                continue;
            const CQNLMeshTri& T = A.m_Triangles[t];
            for (int k = 0; k < 3; ++k) {
                int a = T.v[k], b = T.v[(k + 1) % 3];
                if (b < a) {
                    // An edge shared by two triangles is tested once, from the triangle that runs
                    // through it upwards. For triangles (3,7,9) and (7,3,5) the first tests edge
                    // 3-7 and the second skips it. A border edge has no neighbour to do the work,
                    // so it is tested even when it runs downwards. This counts on neighbours
                    // running through their common edge in opposite directions.
                    if (edges->GetNeighbourIndex(static_cast<int>(t), k) >= 0)
                        continue;
                    // The segment runs from the smaller to the larger vertex index whichever
                    // triangle supplies it, so rounding cannot depend on the triangle.
                    std::swap(a, b);
                }
                const CQNLPt& pa = A.m_Points[static_cast<size_t>(a)];
                const CQNLPt& pb = A.m_Points[static_cast<size_t>(b)];
                const float P[3] = {pa.x, pa.y, pa.z}, E[3] = {pb.x, pb.y, pb.z};
                tris.clear();
                codes.clear();
                pts.clear();
                grid->GetTrianglesOnSegmentMT(P, E, tris, codes, pts);
                // The three lists run in parallel: one triangle and one code per hit, but three
                // floats in pts.
                for (size_t i = 0; i < tris.size(); ++i) {
                    CQNLIsecPoint r;
                    r.x = pts[3 * i];
                    r.y = pts[3 * i + 1];
                    r.z = pts[3 * i + 2];
                    r.edgeMesh = static_cast<unsigned char>(m);
                    r.v1 = a;
                    r.v2 = b;
                    r.tri = static_cast<int>(tris[i] - B.m_Triangles.data());
                    r.type = static_cast<unsigned char>(codes[i]);
                    r.twin = 0;
                    r.vertex[0] = r.vertex[1] = 0;
                    if (codes[i] >= 1 && codes[i] <= 3)
                        ++edgeCounts[static_cast<size_t>(id)];
                    else if (codes[i] >= 4)
                        ++vertexCounts[static_cast<size_t>(id)];
                    mine.push_back(r);
                }
            }
        }
    }
    // Joining in block order restores triangle order. This matters because the points are numbered
    // in the order in which they are added.
    edgeHits = vertexHits = 0;
    for (int i = 0; i < threads; ++i) {
        out.insert(out.end(), found[static_cast<size_t>(i)].begin(), found[static_cast<size_t>(i)].end());
        edgeHits += edgeCounts[static_cast<size_t>(i)];
        vertexHits += vertexCounts[static_cast<size_t>(i)];
    }
}

// Adds to the map and the vector without emptying them; the caller must have cleared both, or old
// keys would keep new positions out. Both grids are built up front, and CollectCrossings then
// finds them ready.
int CQNLIntersection::CalcIntersectionPoints()
{
    const int timer = m_pMonitor->StartTimer();
    for (CObjTriMesh& M : m_Mesh)
        for (CQNLMeshTri& T : M.m_Triangles)
            T.flag = 0;
    int t = m_pMonitor->StartTimer();
    m_Mesh[0].UpdateEdges();
    m_Mesh[1].UpdateEdges();
    m_pMonitor->LogElapsed(t, "Edges");
    for (int m = 0; m < 2; ++m) {
        t = m_pMonitor->StartTimer();
        const float res = m_Mesh[m].GetAverageEdgeLength();
        SearchGrid(m);
        m_pMonitor->LogElapsed(t, m == 0 ? "Grid1" : "Grid2");
        m_pMonitor->LogFormat(m == 0 ? "grid1 res = %f\n" : "grid2 res = %f\n", res);
    }
    for (int m = 0; m < 2; ++m) {
        std::vector<CQNLIsecPoint> found;
        int edgeHits = 0, vertexHits = 0;
        // Without triangles on the other side nothing can be crossed, so its grid is not queried.
        if (m_Mesh[1 - m].GetNumTriangles() > 0)
            CollectCrossings(m, found, edgeHits, vertexHits);
        for (const CQNLIsecPoint& r : found)
            AddIntersectionPoint(r);
        m_pMonitor->LogFormat("Mesh intersection: %d intersection points, %d edge , %d vertex, %d active\n",
                              static_cast<int>(found.size()), edgeHits, vertexHits, 0);
    }
    m_pMonitor->LogElapsed(timer, "Calculating points");
    return static_cast<int>(m_Points.size());
}

int CQNLIntersection::AddIntersectionPoint(const CQNLIsecPoint& point)
{
    const CQNLIsecKey key(point.edgeMesh, point.v1, point.v2, point.tri);
    // The vector's size before the push is the index the record is about to get: with 12 records
    // stored, the map receives 12 and the record lands at position 12. For an existing key emplace
    // changes nothing, so the first record wins.
    auto [it, inserted] = m_PointMap.emplace(key, static_cast<int>(m_Points.size()));
    if (!inserted)
        return -1;
    m_Points.push_back(point);
    return it->second;
}

// The key sorts its two vertices, so the edge may be given in either direction.
int CQNLIntersection::FindPoint(int mesh, int a, int b, int tri) const
{
    auto it = m_PointMap.find(CQNLIsecKey(mesh, a, b, tri));
    return it == m_PointMap.end() ? -1 : it->second;
}

// On the first corner hit the counter becomes 1, the second mesh is shifted and all points are
// computed again. If corner hits remain, the counter reaches 2 and the method gives up.
int CQNLIntersection::ResolveVertexHits()
{
    for (;;) {
        int hits = 0;
        for (const auto& [key, index] : m_PointMap)
            if (m_Points[static_cast<size_t>(index)].type > 3)
                ++hits;
        m_pMonitor->LogFormat("%d vertex-triangle intersections\n", hits);
        if (hits == 0)
            return 0;
        if (++m_nVertexHitRounds >= 2)
            return -1;
        CObjTriMesh& M = m_Mesh[1];
        // Every vertex moves by the same vector, about 0.0033 long, so shape, normals and edge
        // lengths stay as they are and only position data has to be renewed.
        for (CQNLPt& p : M.m_Points) {
            p.x -= 0.001893f;
            p.y -= 0.001893f;
            p.z -= 0.001893f;
        }
        M.CalcBoundingBox();
        M.m_bCenterValid = false;
        M.DeleteMeshGrid();
        // Both masks depend on where the meshes lie relative to each other, and this shift is
        // larger than the 0.0003 they allow for, so both sides are dropped although only one mesh
        // moved.
        DropSearchGrid(0);
        DropSearchGrid(1);
        M.InvalidateDisplayList();
        m_PointMap.clear();
        m_Points.clear();
        // Losing every crossing through the shift counts as a failure, unlike the first
        // computation in Intersect, where no points is a valid answer.
        if (CalcIntersectionPoints() == 0)
            return -1;
    }
}

// Where edge p1-p2 of one mesh meets edge P1-P2 of the other, up to four records describe one
// place: p1-p2 with T1 and T2, and P1-P2 with t1 and t2. Two are kept, (p1,p2,T1) and (P1,P2,t2),
// so the curve has one unambiguous path: from t1 and T1 over the first into t2 and T1, then over
// the second into t2 and T2.
int CQNLIntersection::ResolveEdgeEdgeHits()
{
    // CollectCrossings leaves twin at 0, which would read as a link to point 0.
    for (CQNLIsecPoint& p : m_Points)
        p.twin = -1;
    bool any = false;
    auto it = m_PointMap.begin();
    while (it != m_PointMap.end()) {
        const CQNLIsecKey keyX = it->first;
        const int xi = it->second;
        const int type = m_Points[static_cast<size_t>(xi)].type;
        if (type < 1 || type > 3) {
            ++it;
            continue;
        }
        any = true;
        // Types 1 to 3 map to edges 0 to 2 of the crossed triangle: FOOT_PT_EDGE23 is 2 and gives
        // edge 1, from corner 1 to corner 2.
        const int o = type - 1;
        m_pMonitor->Log("Edge-edge intersection\n");
        // A copy, because AddIntersectionPoint below may reallocate m_Points and leave a reference
        // dangling.
        const CQNLIsecPoint X = m_Points[static_cast<size_t>(xi)];
        const int m = X.edgeMesh, H = 1 - m;
        CObjTriMesh& Mm = m_Mesh[m];
        CObjTriMesh& MH = m_Mesh[H];
        int ids[2];
        const int found = Mm.GetEdges()->GetEdgesBetween(X.v1, X.v2, ids);
        if (found == 0)
            return -1;
        // Edge ids divided by 3 give the triangles on both sides of the edge: id 14 is edge 2 of
        // triangle 4. A border edge has only one, marked by t2 = -1.
        int t1 = ids[0] / 3, t2 = found > 1 ? ids[1] / 3 : -1;
        const int T1 = X.tri;
        const CQNLMeshTri& TT1 = MH.m_Triangles[static_cast<size_t>(T1)];
        const int T2 = MH.GetEdges()->GetNeighbourIndex(T1, o);
        const int P1 = TT1.v[o], P2 = TT1.v[(o + 1) % 3];
        // The curve must continue from the crossing inside both t1 and T1.
        auto continuesIn = [&](int tm) {
            const CQNLMeshTri& t = Mm.m_Triangles[static_cast<size_t>(tm)];
            for (int k = 0; k < 3; ++k) {
                const int a = t.v[k], b = t.v[(k + 1) % 3];
                // The keys serve only to sort the two vertices; their mesh and triangle values
                // play no part.
                if (CQNLIsecKey(0, a, b, 0).a == std::min(X.v1, X.v2) && CQNLIsecKey(0, a, b, 0).b == std::max(X.v1, X.v2))
                    continue;
                if (FindPoint(m, a, b, T1) >= 0)
                    return true;
            }
            for (int k = 0; k < 3; ++k) {
                if (k == o)
                    continue;
                if (FindPoint(H, TT1.v[k], TT1.v[(k + 1) % 3], tm) >= 0)
                    return true;
            }
            return false;
        };
        // After the swap t1 can be -1 when p1-p2 is a border edge, hence the check before t1 is
        // used below.
        if (!continuesIn(t1)) {
            std::swap(t1, t2);
            m_pMonitor->Log("  Swapped t1/t2\n");
        }
        m_pMonitor->LogFormat("  p1 = %d, p2 = %d, t1 = %d, t2 = %d\n", X.v1, X.v2, t1, t2);
        m_pMonitor->LogFormat("  P1 = %d, P2 = %d, T1 = %d, T2 = %d\n", P1, P2, T1, T2);
        m_Points[static_cast<size_t>(xi)].type = FOOT_PT_INNER;
        m_pMonitor->Log("  Changed type of (p1,p2,T1) to FOOT_PT_INNER\n");
        if (T2 >= 0) {
            auto e = m_PointMap.find(CQNLIsecKey(m, X.v1, X.v2, T2));
            if (e != m_PointMap.end()) {
                m_pMonitor->LogFormat("  Erased (p1,p2,T2), type = %s\n", TypeName(m_Points[static_cast<size_t>(e->second)].type));
                m_PointMap.erase(e);
            } else {
                m_pMonitor->Log("  (p1,p2,T2) not existing\n");
            }
        }
        if (t1 >= 0) {
            auto e = m_PointMap.find(CQNLIsecKey(H, P1, P2, t1));
            if (e != m_PointMap.end()) {
                m_pMonitor->LogFormat("  Erased (P1,P2,t1), type = %s\n", TypeName(m_Points[static_cast<size_t>(e->second)].type));
                m_PointMap.erase(e);
            } else {
                m_pMonitor->Log("  (P1,P2,t1) not existing\n");
            }
        }
        if (t2 >= 0) {
            // Starting from X gives the twin exactly the same coordinates, so the step between the
            // two points has length zero.
            CQNLIsecPoint Y = X;
            Y.edgeMesh = static_cast<unsigned char>(H);
            Y.v1 = P1;
            Y.v2 = P2;
            Y.tri = t2;
            Y.type = FOOT_PT_INNER;
            Y.inCurve = 0;
            Y.twin = -1;
            int yi = AddIntersectionPoint(Y);
            if (yi >= 0) {
                m_pMonitor->Log("  Added (P1,P2,t2) with type FOOT_PT_INNER\n");
            } else {
                yi = FindPoint(H, P1, P2, t2);
                // An existing record keeps its own coordinates. Making it inner also stops this
                // loop from handling the same pair of edges again from the other mesh's side.
                m_Points[static_cast<size_t>(yi)].type = FOOT_PT_INNER;
                m_pMonitor->Log("  Changed type of (P1,P2,t2) to FOOT_PT_INNER\n");
            }
            // The link is stored in X only. Without a t2 the edge is a border and X stays without
            // a twin.
            m_Points[static_cast<size_t>(xi)].twin = yi;
        }
        // Continues behind X by key, whatever was erased or added above. A twin inserted further
        // on is still visited but skipped, being an inner point.
        it = m_PointMap.upper_bound(keyX);
    }
    if (!any)
        m_pMonitor->Log("No edge-edge intersections\n");
    return 0;
}

int CQNLIntersection::RemoveLowestCurve()
{
    std::vector<Curve>& curves = m_Curves[0];
    if (curves.size() < 2)
        return -1;
    size_t lowest = 0;
    // A curve's height is its lowest point. On equal heights the earlier curve is chosen, and a
    // curve without points keeps INFINITY and is not picked.
    float lowestZ = INFINITY;
    for (size_t c = 0; c < curves.size(); ++c) {
        float z = INFINITY;
        for (int p : curves[c])
            z = std::min(z, m_Points[static_cast<size_t>(p)].z);
        if (z < lowestZ) {
            lowestZ = z;
            lowest = c;
        }
    }
    for (int p : curves[lowest]) {
        const CQNLIsecPoint& r = m_Points[static_cast<size_t>(p)];
        // The points leave the map but their records stay. The repeated closing index of a curve
        // does no harm, since erasing an absent key does nothing.
        m_PointMap.erase(CQNLIsecKey(r.edgeMesh, r.v1, r.v2, r.tri));
    }
    // The last curve takes the freed place: of four curves with number 1 lowest, number 3 moves to
    // 1. Curve numbers noted before this call no longer hold.
    std::swap(curves[lowest], curves.back());
    curves.pop_back();
    return 0;
}
