// Intersection curves: the walk joining the points into closed loops, the split of triangles
// that hold a whole loop, and the two rotated copies of the curves that the cutting needs.

#include <algorithm>
#include <cmath>
#include <omp.h>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshops/decimation/CQNLDelaunay.h"
#include "meshops/intersection/CQNLIntersection.h"

namespace {

// The order of the ends is ignored because two neighbouring triangles with the same winding list
// their shared edge in opposite directions.
bool SameEdge(int a, int b, int c, int d)
{
    return (a == c && b == d) || (a == d && b == c);
}

} // namespace

// A point is the crossing of an edge of mesh w with triangle H of the other mesh. The walk holds
// w, H and the edge as side k of triangle B, and goes from point to point by stepping over that
// edge. New loops are appended to m_Curves[0], so a caller that builds again must empty it first,
// as ResolveSingleTriangleCurves does. Returns -1 as soon as one walk cannot go on, leaving the
// partial curve in the list.
int CQNLIntersection::BuildCurves()
{
    // The marks of an earlier run must go, or its points would be passed over as seeds and would
    // end the new walks early.
    for (CQNLIsecPoint& p : m_Points)
        p.inCurve = 0;
    std::vector<Curve>& curves = m_Curves[0];
    // Seeds come from the map and not from m_Points: records whose key was erased by
    // ResolveSingleTriangleCurves stay in the vector but must not start a curve.
    for (const auto& [key, seed] : m_PointMap) {
        if (m_Points[static_cast<size_t>(seed)].inCurve)
            continue;
        curves.emplace_back();
        Curve& curve = curves.back();
        const CQNLIsecPoint S = m_Points[static_cast<size_t>(seed)];
        int w = S.edgeMesh, H = S.tri;
        int ids[2];
        if (m_Mesh[w].GetEdges()->GetEdgesBetween(S.v1, S.v2, ids) == 0) {
            m_pMonitor->Log("Getting seed edge failed!\n");
            return -1;
        }
        // An edge id packs triangle and side as 3 * triangle + side: id 17 is side 2 of triangle
        // 5.
        int B = ids[0] / 3, k = ids[0] % 3;
        int cur;
        {
            const int* v = m_Mesh[w].m_Triangles[static_cast<size_t>(B)].v;
            cur = FindPoint(w, v[k], v[(k + 1) % 3], H);
        }
        if (cur < 0) {
            m_pMonitor->Log("Getting seed point failed!\n");
            return -1;
        }
        // The walk ends at the first point already marked, which for a closed loop is its seed.
        // The seed is therefore stored once and the curve is not yet closed by a repeated point;
        // StoreCurves adds that.
        while (m_Points[static_cast<size_t>(cur)].inCurve == 0) {
            m_Points[static_cast<size_t>(cur)].inCurve = 1;
            curve.push_back(cur);
            // Beyond side k the curve runs on in the neighbour M, still within H. A border edge
            // has no neighbour, so a curve that reaches one cannot be followed.
            const int M = m_Mesh[w].GetEdges()->GetNeighbourIndex(B, k);
            if (M < 0) {
                m_pMonitor->Log("Bordered Mesh!\n");
                return -1;
            }
            const int* vb = m_Mesh[w].m_Triangles[static_cast<size_t>(B)].v;
            const int ea = vb[k], eb = vb[(k + 1) % 3];
            const int* vm = m_Mesh[w].m_Triangles[static_cast<size_t>(M)].v;
            int next = -1;
            for (int j = 0; j < 3 && next < 0; ++j) {
                // The edge just crossed also belongs to M. Without this skip the lookup could
                // return the current point again and end the walk at once.
                if (SameEdge(vm[j], vm[(j + 1) % 3], ea, eb))
                    continue;
                next = FindPoint(w, vm[j], vm[(j + 1) % 3], H);
                if (next >= 0) {
                    B = M;
                    k = j;
                }
            }
            // No other side of M crosses H, so the curve leaves H before it leaves M, and the next
            // point must be a side of H crossing M.
            if (next < 0) {
                const int* vh = m_Mesh[1 - w].m_Triangles[static_cast<size_t>(H)].v;
                for (int j = 0; j < 3 && next < 0; ++j) {
                    next = FindPoint(1 - w, vh[j], vh[(j + 1) % 3], M);
                    if (next >= 0) {
                        // The meshes change roles. With w = 0, H = 7 and M = 9, and side 1 of
                        // triangle 7 crossing triangle 9, the state becomes w = 1, B = 7, k = 1, H
                        // = 9, and the next step goes over side 1 of triangle 7. H must be copied
                        // to B before it is overwritten by M.
                        w = 1 - w;
                        B = H;
                        k = j;
                        H = M;
                    }
                }
            }
            if (next < 0) {
                m_pMonitor->Log("Finding edge of M2 intersecting M1 in nbTri1 failed!\n");
                m_pMonitor->LogFormat("cloud = %d, point = %d\n", static_cast<int>(curves.size()),
                                      static_cast<int>(curve.size()));
                return -1;
            }
            cur = next;
        }
    }
    m_pMonitor->LogFormat("Build curves: %d curves\n", static_cast<int>(curves.size()));
    return 0;
}

// Only the mesh and the two end vertices of the record matter for the search. Each triangle hit
// yields its own copy with a new position, triangle and code, so one record may add several points
// or none.
void CQNLIntersection::RetestEdge(const CQNLIsecPoint& record)
{
    const int m = record.edgeMesh;
    const CObjTriMesh& A = m_Mesh[m];
    const CObjTriMesh& B = m_Mesh[1 - m];
    const CQNLPt& pa = A.m_Points[static_cast<size_t>(record.v1)];
    const CQNLPt& pb = A.m_Points[static_cast<size_t>(record.v2)];
    const float P[3] = {pa.x, pa.y, pa.z}, E[3] = {pb.x, pb.y, pb.z};
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    SearchGrid(1 - m)->GetTrianglesOnSegmentMT(P, E, tris, codes, pts);
    for (size_t i = 0; i < tris.size(); ++i) {
        CQNLIsecPoint r = record;
        r.x = pts[3 * i];
        r.y = pts[3 * i + 1];
        r.z = pts[3 * i + 2];
        // The index comes from pointer distance, so the search grid must refer to the current
        // triangle array of B; a grid built before the array changed would give wrong indices.
        r.tri = static_cast<int>(tris[i] - B.m_Triangles.data());
        r.type = static_cast<unsigned char>(codes[i]);
        r.twin = -1;
        AddIntersectionPoint(r);
    }
}

// The walk changes H only when the meshes swap roles, so a curve whose points all have the same
// edgeMesh lies inside one triangle, as where a thin spike pierces a large face. StoreCurves needs
// a change of mesh in every curve, so such triangles are split here at a point inside each loop,
// the affected crossings are searched again and all curves are rebuilt.
int CQNLIntersection::ResolveSingleTriangleCurves()
{
    struct Single {
        int curve, f, g;
    };
    std::vector<Single> singles;
    std::vector<Curve>& curves = m_Curves[0];
    for (size_t c = 0; c < curves.size(); ++c) {
        const Curve& curve = curves[c];
        if (curve.empty())
            continue;
        const int e = m_Points[static_cast<size_t>(curve[0])].edgeMesh;
        if (std::all_of(curve.begin(), curve.end(), [&](int p) { return m_Points[static_cast<size_t>(p)].edgeMesh == e; }))
            singles.push_back({static_cast<int>(c), 1 - e, m_Points[static_cast<size_t>(curve[0])].tri});
    }
    m_pMonitor->LogFormat("%d/%d single triangle intersection curves\n", static_cast<int>(singles.size()),
                          static_cast<int>(curves.size()));
    if (singles.empty())
        return 0;
    // The value -1 marks triangles as untouched; after the subdivision the flag tells which
    // crossings have to be searched again.
    for (CObjTriMesh& M : m_Mesh)
        for (CQNLMeshTri& T : M.m_Triangles)
            T.flag = -1;
    std::vector<CQNLIsecPoint> retest;
    CObjPtCloud seeds[2];
    std::vector<bool> done(singles.size(), false);
    for (size_t i = 0; i < singles.size(); ++i) {
        if (done[i])
            continue;
        std::vector<int> group;
        // Loops in the same triangle of the same mesh are handled together, and each can add its
        // own seed, so two loops in one face give two points to split it by.
        for (size_t j = i; j < singles.size(); ++j)
            if (!done[j] && singles[j].f == singles[i].f && singles[j].g == singles[i].g) {
                group.push_back(singles[j].curve);
                done[j] = true;
            }
        const int f = singles[i].f, g = singles[i].g;
        CalcLoopSeedPoints(group, &m_Mesh[f], g, &seeds[f]);
        m_pMonitor->LogFormat("Curves in mesh %d, triangle %d:\n", f, g);
        for (size_t j = 0; j < group.size(); ++j)
            m_pMonitor->LogFormat(j + 1 < group.size() ? "  %d,\n" : "  %d\n", group[j]);
    }
    for (int l = 0; l < 2; ++l) {
        if (seeds[l].GetNumPoints() == 0)
            continue;
        CObjTriMesh& M = m_Mesh[l];
        const int u = M.GetNumPoints();
        CQNLMeshFunc func;
        func.SubdivideWithPoints(&M, &seeds[l]);
        M.CalcBoundingBox();
        M.BuildEdges();
        M.CalcAvgEdgeLength();
        // The old grid refers to the triangles from before the split, and RetestEdge depends on it
        // matching the new array.
        DropSearchGrid(l);
        SearchGrid(l);
        for (const CQNLMeshTri& T : M.m_Triangles)
            for (int k = 0; k < 3; ++k) {
                const int a = T.v[k], b = T.v[(k + 1) % 3];
                // Only edges that touch a new vertex need a search, and a < b takes each from one
                // of its two triangles. With u = 100, triangle (5, 9, 100) gives 9-100; 5-9 is
                // old, and 100-5 is left to the neighbour that lists it as 5-100.
                if (a < b && (a >= u || b >= u)) {
                    CQNLIsecPoint r;
                    r.edgeMesh = static_cast<unsigned char>(l);
                    r.v1 = a;
                    r.v2 = b;
                    retest.push_back(r);
                }
            }
    }
    curves.clear();
    // Crossings on a split triangle lose their key, so BuildCurves can no longer find them. They
    // are copied to retest first, since RetestEdge adds points and must not run while m_Points is
    // being iterated.
    for (const CQNLIsecPoint& r : m_Points) {
        if (m_Mesh[1 - r.edgeMesh].m_Triangles[static_cast<size_t>(r.tri)].flag != -1) {
            retest.push_back(r);
            m_PointMap.erase(CQNLIsecKey(r.edgeMesh, r.v1, r.v2, r.tri));
        }
    }
    for (CObjTriMesh& M : m_Mesh)
        for (CQNLMeshTri& T : M.m_Triangles)
            T.flag = 0;
    for (const CQNLIsecPoint& r : retest)
        RetestEdge(r);
    return BuildCurves();
}

// Adds at most one seed for each loop, a point inside it on the plane of triangle T. The loop is
// meshed and the centre of the patch triangle nearest the middle of the bounding box is taken. The
// middle itself would not do: for an L-shaped loop it can fall outside. A loop that gives no patch
// triangles adds no seed.
void CQNLIntersection::CalcLoopSeedPoints(const std::vector<int>& curveIndices, CObjTriMesh* W, int T, CObjPtCloud* seeds)
{
    const CQNLMeshTri& tri = W->m_Triangles[static_cast<size_t>(T)];
    const float n[3] = {tri.nx, tri.ny, tri.nz};
    for (int c : curveIndices) {
        CObjPtCloud polyline;
        for (int p : m_Curves[0][static_cast<size_t>(c)]) {
            CQNLPt q = PtOfIsecPoint(m_Points[static_cast<size_t>(p)]);
            q.nx = n[0];
            q.ny = n[1];
            q.nz = n[2];
            polyline.AddPoint(q);
        }
        polyline.CalcBoundingBox();
        CObjTriMesh patch;
        CQNLMeshPolygon mesher;
        mesher.MeshPolygon(&polyline, &patch, n);
        if (patch.GetNumTriangles() == 0)
            continue;
        CQNLDelaunay delaunay;
        delaunay.FlipEdges(&patch, 0, &patch);
        patch.CalcBoundingBox();
        float box[6];
        patch.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
        float best = INFINITY, seed[3] = {0, 0, 0};
        for (int t = 0; t < patch.GetNumTriangles(); ++t) {
            float g[3];
            patch.GetTriangleCenter(t, g);
            const float d = m_pMath->SquaredDistance(g, centre);
            if (d < best) {
                best = d;
                std::copy(g, g + 3, seed);
            }
        }
        CQNLPt s;
        s.x = seed[0];
        s.y = seed[1];
        s.z = seed[2];
        s.nx = n[0];
        s.ny = n[1];
        s.nz = n[2];
        s.colour = 0xC0C0C0;
        // The seed carries the index of the triangle it lies in.
        s.state = T;
        seeds->AddPoint(s);
    }
}

// Copy m of each loop starts where a run of points on edges of mesh m begins, so that no run of
// that mesh is cut in two by the ends of the list. The curves are replaced only after all have
// passed; on failure m_Curves stays as it was.
int CQNLIntersection::StoreCurves()
{
    const int nc = static_cast<int>(m_Curves[0].size());
    std::vector<Curve> first(static_cast<size_t>(nc)), second(static_cast<size_t>(nc));
    for (int c = 0; c < nc; ++c) {
        const Curve& p = m_Curves[0][static_cast<size_t>(c)];
        const int n = static_cast<int>(p.size());
        auto meshOf = [&](int i) { return m_Points[static_cast<size_t>(p[static_cast<size_t>(i)])].edgeMesh; };
        int start[2] = {0, 0};
        int i = 1;
        while (i < n && meshOf(i) == meshOf(0))
            ++i;
        if (i >= n) {
            m_pMonitor->LogFormat("Building curve %d/%d: search for first change failed\n", c, nc);
            return -1;
        }
        // For edgeMesh values 0 0 1 1 0, i stops at 2 and j at 4, so start[1] = 2 and start[0] =
        // 4. The first copy takes the points 4 0 1 2 3 4, keeping the run 4 0 1 whole, and the
        // second 2 3 4 0 1 2.
        start[meshOf(i)] = i;
        int j = i + 1;
        while (j < n && meshOf(j) == meshOf(i))
            ++j;
        if (j >= n) {
            m_pMonitor->LogFormat("Building curve %d/%d: search for next change failed\n", c, nc);
            return -1;
        }
        start[meshOf(j)] = j;
        for (int m = 0; m < 2; ++m) {
            Curve& out = m == 0 ? first[static_cast<size_t>(c)] : second[static_cast<size_t>(c)];
            out.reserve(static_cast<size_t>(n) + 1);
            for (int q = 0; q < n; ++q)
                out.push_back(p[static_cast<size_t>((start[m] + q) % n)]);
            // The first point is repeated to close the loop, so n points are stored as n + 1 and
            // consecutive entries give every segment.
            out.push_back(out.front());
        }
    }
    m_Curves[0] = std::move(first);
    m_Curves[1] = std::move(second);
    m_pMonitor->Log("Store curves: success!\n");
    return 0;
}

void CQNLIntersection::GetIntersectionCurves(std::vector<CObjPtCloud>& out)
{
    out.resize(m_Curves[0].size());
    for (size_t c = 0; c < m_Curves[0].size(); ++c) {
        const Curve& curve = m_Curves[0][c];
        // The closing repeat is left out, so the curves must already have been through
        // StoreCurves; otherwise a real point would be lost.
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            out[c].AddPoint(PtOfIsecPoint(m_Points[static_cast<size_t>(curve[i])]));
        }
        out[c].CalcBoundingBox();
    }
}

// Finds the curves without cutting or joining the meshes. A return of 0 also covers meshes with no
// crossing points, and then out is not touched, nor is it on -1.
int CQNLIntersection::IntersectionCurves(const CObjTriMesh* a, const CObjTriMesh* b, std::vector<CObjPtCloud>& out)
{
    CObjTriMesh scratch;
    SetMeshes(a, b, &scratch);
    SeparateTouchingVertices();
    if (CalcIntersectionPoints() == 0)
        return 0;
    // The order matters: each step works on what the one before left, and the first failure stops
    // the rest.
    if (ResolveVertexHits() != 0 || ResolveEdgeEdgeHits() != 0 || BuildCurves() != 0 ||
        ResolveSingleTriangleCurves() != 0 || StoreCurves() != 0)
        return -1;
    GetIntersectionCurves(out);
    m_pMonitor->LogFormat("%d intersection curves\n", static_cast<int>(out.size()));
    m_pResult = nullptr;
    return 0;
}
