// Retriangulation of the intersected triangles: the curve points become vertices of both work
// meshes, every crossed triangle is cut along its curve pieces into polygons, and the polygons
// are triangulated in place of the triangle, so that afterwards the curves run along edges.

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshing/CQNLMWTriangulation.h"
#include "meshops/intersection/CQNLIntersection.h"

namespace {

// Fields of one entry of the work index list.
enum { kStart = 0, kEntry = 1, kEnd = 2, kExit = 3, kUsed = 4, kEntrySize = 5 };

} // namespace

// Gives every visited curve point a vertex in work mesh m and records its index in vertex[m],
// which the cutting and splitting steps read later. The last entry of each curve is passed over,
// so its record gets a vertex only if it also stands earlier in a curve, as the closing repeat of
// a loop does.
void CQNLIntersection::AddCurveVertices()
{
    for (int m = 0; m < 2; ++m)
        for (const Curve& curve : m_Curves[m])
            for (size_t i = 0; i + 1 < curve.size(); ++i) {
                CQNLIsecPoint& r = m_Points[static_cast<size_t>(curve[i])];
                // A point with a twin gets no vertex of its own; two vertices at one place would
                // leave the cut triangles unconnected there.
                if (r.twin != -1)
                    continue;
                m_Mesh[m].AddPoint(PtOfIsecPoint(r));
                r.vertex[m] = m_Mesh[m].GetNumPoints() - 1;
            }
    // Twins are resolved in a second pass because a twin may stand later in the same curve or on
    // another one, and its vertex number has to exist before it can be copied.
    for (int m = 0; m < 2; ++m)
        for (const Curve& curve : m_Curves[m])
            for (size_t i = 0; i + 1 < curve.size(); ++i) {
                CQNLIsecPoint& r = m_Points[static_cast<size_t>(curve[i])];
                if (r.twin >= 0)
                    r.vertex[m] = m_Points[static_cast<size_t>(r.twin)].vertex[m];
            }
}

// Finds the triangle in which a curve runs between two edge crossings. Edge ids are 3 * triangle +
// edge, so 7 is edge 1 of triangle 2. A result of 1 means that a and b were rewritten as edges of
// one common triangle. A result of 2 means both lie on the same mesh edge, with a and b naming its
// two sides where a neighbour exists. A result of 0 means no common triangle.
int CQNLIntersection::FindCrossingTriangle(CObjTriMesh* mesh, int& a, int& b)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    auto side = [&](int id, int& t, int& k, int& nb, int& kn) {
        t = id / 3;
        k = id % 3;
        nb = edges->GetNeighbourIndex(t, k);
        kn = 1;
        if (nb >= 0) {
            const int u = mesh->m_Triangles[static_cast<size_t>(t)].v[k];
            const int* vn = mesh->m_Triangles[static_cast<size_t>(nb)].v;
            // The neighbour runs along the shared edge in the opposite direction, so this edge's
            // first corner u is the second corner there. With corners 5, 6, 7 and k = 0, u is 5; a
            // neighbour 6, 5, 9 has u at position 1, which makes its edge number 0. This relies on
            // both triangles having the same orientation.
            kn = u == vn[0] ? 2 : u == vn[1] ? 0 : 1;
        }
    };
    int ta, ka, na, kna, tb, kb, nb, knb;
    side(a, ta, ka, na, kna);
    side(b, tb, kb, nb, knb);
    // The two same-edge cases come before the common-triangle tests, which would otherwise accept
    // them and return 1 with a and b equal, hiding that the side is still undecided.
    if (a == b) {
        if (na >= 0)
            b = 3 * na + kna;
        return 2;
    }
    if (na >= 0 && b == 3 * na + kna)
        return 2;
    if (ta == tb) {
        a = 3 * ta + ka;
        b = 3 * ta + kb;
        return 1;
    }
    // Each edge id names just one of the two triangles at its edge, so the common triangle may
    // also be the neighbour of either edge, or of both. The ids are moved over to that triangle,
    // because callers take the triangle from id / 3.
    if (ta == nb) {
        a = 3 * ta + ka;
        b = 3 * ta + knb;
        return 1;
    }
    if (na == tb) {
        a = 3 * tb + kna;
        b = 3 * tb + kb;
        return 1;
    }
    if (na >= 0 && na == nb) {
        a = 3 * na + kna;
        b = 3 * na + knb;
        return 1;
    }
    return 0;
}

// Breaks each curve into crossings, one for each run of points between successive edges of mesh m.
// Points in between lie on edges of the other mesh and hence inside the triangle. It needs the
// vertices v1 and v2 still joined by an edge, so it has to run before any triangle is replaced.
// Any run that fits no triangle ends the whole step with -1.
int CQNLIntersection::BuildCrossings()
{
    for (int m = 0; m < 2; ++m) {
        CObjTriMesh& mesh = m_Mesh[m];
        const CQNLMeshEdges* edges = mesh.GetEdges();
        for (size_t c = 0; c < m_Curves[m].size(); ++c) {
            const Curve& curve = m_Curves[m][c];
            const int n = static_cast<int>(curve.size());
            auto point = [&](int i) -> const CQNLIsecPoint& { return m_Points[static_cast<size_t>(curve[static_cast<size_t>(i)])]; };
            auto edgeId = [&](int i) {
                int ids[2];
                return edges->GetEdgesBetween(point(i).v1, point(i).v2, ids) > 0 ? ids[0] : -1;
            };
            int s = 0;
            // The end of one crossing is the start of the next, so neighbouring triangles share
            // the curve point on their common edge. The first point of the curve is taken as an
            // edge point of m without a test.
            while (s < n - 1) {
                int e = s + 1;
                while (e < n && point(e).edgeMesh != m)
                    ++e;
                if (e >= n)
                    return -1;
                int a = edgeId(s), b = edgeId(e);
                if (a < 0 || b < 0)
                    return -1;
                const int rc = FindCrossingTriangle(&mesh, a, b);
                int entry = a, exit = b;
                if (rc == 0)
                    return -1;
                // The curve enters and leaves through the same edge, so the edges alone leave two
                // candidate triangles. A point in between decides, which is why at least one is
                // needed. Entry and exit then become the same edge id on the chosen side.
                if (rc == 2) {
                    if (e - s < 2)
                        return -1;
                    int inside = -1;
                    for (int i = s + 1; i < e; ++i)
                        if (point(i).twin == -1) {
                            inside = i;
                            break;
                        }
                    if (inside < 0)
                        return -1;
                    const int t = point(inside).tri;
                    // Both ids name the same triangle when the edge has no neighbour, and this
                    // case is refused.
                    if (t == a / 3 && t == b / 3)
                        return -1;
                    if (t == a / 3)
                        entry = exit = a;
                    else if (t == b / 3)
                        entry = exit = b;
                    else
                        return -1;
                }
                m_Crossings.push_back({m, entry, exit, static_cast<int>(c), s, e});
                s = e;
            }
        }
    }
    // SubdivideTriangles takes all crossings of one triangle as a contiguous run, so mesh and
    // triangle must lead the sort key.
    std::sort(m_Crossings.begin(), m_Crossings.end(), [](const CQNLCrossing& x, const CQNLCrossing& y) {
        return std::make_tuple(x.mesh, x.entryEdge / 3, x.curve) < std::make_tuple(y.mesh, y.entryEdge / 3, y.curve);
    });
    return 0;
}

// Cuts one triangle along its crossings into closed polygons. All crossings passed in must share
// the mesh and triangle of the first, and the list must not be empty. It builds directed pieces,
// first the curve chains and then the edge pieces, and links them end to start. Each point's state
// carries its vertex number in the work mesh, and pieces are joined by these numbers, not by
// coordinates.
int CQNLIntersection::GetTrianglePolygons(const std::vector<CQNLCrossing>& crossings, std::vector<CObjPtCloud>& polygons,
                                          bool verbose)
{
    const int mesh = crossings.front().mesh;
    const CObjTriMesh& M = m_Mesh[mesh];
    const CQNLMeshTri& T = M.m_Triangles[static_cast<size_t>(crossings.front().entryEdge / 3)];
    const std::vector<Curve>& curves = m_Curves[mesh];
    m_WorkPoints.clear();
    m_WorkIndices.clear();
    // Start and end are inclusive positions in m_WorkPoints, so the points of a piece must be
    // stored one after another.
    auto pushEntry = [&](int start, int entry, int end, int exit) {
        m_WorkIndices.insert(m_WorkIndices.end(), {start, entry, end, exit, 0});
    };
    // Chains: each crossing's points in both directions; consecutive equal or twinned points
    // appear once.
    auto walk = [&](const Curve& curve, int from, int to, int step) {
        int previous = -1;
        for (int i = from;; i += step) {
            const int idx = curve[static_cast<size_t>(i)];
            const CQNLIsecPoint& r = m_Points[static_cast<size_t>(idx)];
            if (previous >= 0 && (idx == previous || r.twin == previous || m_Points[static_cast<size_t>(previous)].twin == idx)) {
                m_pMonitor->Log("Double points!\n");
            } else {
                CQNLPt p = PtOfIsecPoint(r);
                p.state = r.vertex[mesh];
                m_WorkPoints.push_back(p);
                previous = idx;
            }
            if (i == to)
                break;
        }
    };
    // Each crossing is stored forwards and backwards since it borders a polygon on either side,
    // and each polygon uses up one direction. It also means that both end points appear as a chain
    // start on their edge, which the edge pieces below depend on.
    for (const CQNLCrossing& x : crossings) {
        const Curve& curve = curves[static_cast<size_t>(x.curve)];
        int start = static_cast<int>(m_WorkPoints.size());
        walk(curve, x.first, x.last, 1);
        pushEntry(start, x.entryEdge % 3, static_cast<int>(m_WorkPoints.size()) - 1, x.exitEdge % 3);
        start = static_cast<int>(m_WorkPoints.size());
        walk(curve, x.last, x.first, -1);
        pushEntry(start, x.exitEdge % 3, static_cast<int>(m_WorkPoints.size()) - 1, x.entryEdge % 3);
    }
    const int chains = static_cast<int>(m_WorkIndices.size() / kEntrySize);
    auto entry = [&](int i) { return &m_WorkIndices[static_cast<size_t>(i) * kEntrySize]; };
    auto wp = [&](int i) { return &m_WorkPoints[static_cast<size_t>(i)].x; };
    // Edge pieces: along each triangle edge from corner to corner through the chain starts,
    // ordered by their distance from the edge's first corner.
    for (int k = 0; k < 3; ++k) {
        CQNLPt corner = M.m_Points[static_cast<size_t>(T.v[k])];
        corner.state = T.v[k];
        m_WorkPoints.push_back(corner);
        int pieceStart = static_cast<int>(m_WorkPoints.size()) - 1;
        const float ck[3] = {corner.x, corner.y, corner.z};
        const CQNLPt& c2p = M.m_Points[static_cast<size_t>(T.v[(k + 2) % 3])];
        const float c2[3] = {c2p.x, c2p.y, c2p.z};
        // A start below zero lets a chain that begins exactly on the corner, at distance 0, take
        // part.
        float lastDist = -1.0f;
        for (;;) {
            int chosen = -1;
            float best = 0.0f;
            for (int i = 0; i < chains; ++i) {
                const int* e = entry(i);
                if (e[kEntry] != k || e[kUsed] != 0)
                    continue;
                const float d = m_pMath->SquaredDistance(wp(e[kStart]), ck);
                if (d < lastDist)
                    continue;
                if (chosen < 0 || d < best) {
                    chosen = i;
                    best = d;
                    continue;
                }
                if (d > best)
                    continue;
                const int* ce = entry(chosen);
                if (verbose)
                    m_pMonitor->Log("d = dMin!\n");
                // Two chains start at the same distance, so where they lead decides the order. A
                // chain leaving by the edge before k cuts off the current corner and must come
                // first; one leaving by the edge after k cuts off the next corner and comes later.
                if (e[kExit] == (k + 2) % 3 && ce[kExit] == (k + 1) % 3) {
                    chosen = i;
                } else if (e[kExit] == (k + 1) % 3 && ce[kExit] == (k + 2) % 3) {
                } else {
                    // Both chains leave on the same side, so the one ending nearer the current
                    // corner's side goes first. On the edge after k that is the end nearer to
                    // corner k + 2, otherwise the end nearer to corner k itself.
                    const float* ref = e[kExit] == (k + 1) % 3 ? c2 : ck;
                    if (m_pMath->SquaredDistance(wp(e[kEnd]), ref) <= m_pMath->SquaredDistance(wp(ce[kEnd]), ref)) {
                        chosen = i;
                        if (verbose)
                            m_pMonitor->Log("Found better segment!\n");
                    }
                }
            }
            if (chosen < 0)
                break;
            entry(chosen)[kUsed] = 1;
            // The start point is stored twice, as the end of one edge piece and the beginning of
            // the next. It is held by value because the first push_back may move the array.
            const CQNLPt copy = m_WorkPoints[static_cast<size_t>(entry(chosen)[kStart])];
            m_WorkPoints.push_back(copy);
            pushEntry(pieceStart, k, static_cast<int>(m_WorkPoints.size()) - 1, k);
            m_WorkPoints.push_back(copy);
            pieceStart = static_cast<int>(m_WorkPoints.size()) - 1;
            lastDist = best;
        }
        CQNLPt next = M.m_Points[static_cast<size_t>(T.v[(k + 1) % 3])];
        next.state = T.v[(k + 1) % 3];
        m_WorkPoints.push_back(next);
        pushEntry(pieceStart, k, static_cast<int>(m_WorkPoints.size()) - 1, k);
    }
    const int entries = static_cast<int>(m_WorkIndices.size() / kEntrySize);
    // The used marks served to order the chains along the edges; tracing needs all pieces free
    // again.
    for (int i = 0; i < entries; ++i)
        entry(i)[kUsed] = 0;
    if (verbose) {
        m_pMonitor->LogFormat("num curve segments = %d\n", chains);
        for (int i = 0; i < entries; ++i)
            m_pMonitor->LogFormat("start = %d, end = %d, edge1 = %d, edge2 = %d\n", entry(i)[kStart], entry(i)[kEnd],
                                  entry(i)[kEntry], entry(i)[kExit]);
    }
    // Tracing: from every unused edge piece follow pieces vertex to vertex until the polygon
    // closes.
    auto state = [&](int i) { return m_WorkPoints[static_cast<size_t>(i)].state; };
    // Cuts that do not cross each add one polygon, so n crossings give at most n + 1, which is
    // also the size the caller gives to polygons. With one crossing from X on edge 0 to Y on edge
    // 1, the trace yields the quad c0, X, Y, c2 and the triangle X, c1, Y.
    const int maxPolygons = static_cast<int>(crossings.size()) + 1;
    int count = 0;
    for (int p = chains; p < entries; ++p) {
        int* piece = entry(p);
        if (piece[kUsed])
            continue;
        piece[kUsed] = 1;
        const int firstV = state(piece[kStart]);
        int curV = state(piece[kEnd]);
        int curLen = piece[kEnd] - piece[kStart] + 1;
        int curEdge = piece[kEntry];
        int lastStartV = firstV;
        if (count == maxPolygons) {
            m_pMonitor->Log("Error in mesh polygon!\n");
            return -1;
        }
        CObjPtCloud& poly = polygons[static_cast<size_t>(count++)];
        poly.Clear();
        // The end point of a piece is left out because the next piece, or the first one on
        // closing, begins with the same vertex.
        for (int i = piece[kStart]; i < piece[kEnd]; ++i)
            poly.AddPoint(m_WorkPoints[static_cast<size_t>(i)]);
        while (curV != firstV) {
            int found = -1;
            // Chains stand before edge pieces in the list, so at a cut point the trace turns into
            // the curve before it tries an edge.
            for (int i = 0; i < entries; ++i) {
                const int* e = entry(i);
                if (e[kUsed] || state(e[kStart]) != curV)
                    continue;
                // Skips the reverse copy of the piece just walked, recognised by its end vertex
                // and point count; taking it would lead straight back.
                if (state(e[kEnd]) == lastStartV && e[kEnd] - e[kStart] + 1 == curLen)
                    continue;
                // Going on along the same edge would pass over a cut and merge the polygons on its
                // two sides.
                if (i >= chains && e[kEntry] == curEdge)
                    continue;
                found = i;
                break;
            }
            if (found < 0)
                break;
            int* e = entry(found);
            for (int i = e[kStart]; i < e[kEnd]; ++i)
                poly.AddPoint(m_WorkPoints[static_cast<size_t>(i)]);
            e[kUsed] = 1;
            curEdge = found >= chains ? e[kEntry] : -1;
            lastStartV = state(e[kStart]);
            curV = state(e[kEnd]);
            curLen = e[kEnd] - e[kStart] + 1;
        }
        if (poly.GetNumPoints() < 3) {
            m_pMonitor->Log("Invalid polygon!\n");
            return -1;
        }
        poly.CalcBoundingBox();
    }
    return 0;
}

// Tells whether two curve pieces in one triangle cross each other. Such pieces cannot be cut into
// simple polygons, so this is tested before the polygons are built. A piece is not tested against
// itself.
bool CQNLIntersection::PiecesCross(const std::vector<CQNLCrossing>& crossings) const
{
    if (crossings.size() < 2)
        return false;
    const CObjTriMesh& M = m_Mesh[crossings.front().mesh];
    const CQNLMeshTri& T = M.m_Triangles[static_cast<size_t>(crossings.front().entryEdge / 3)];
    // Seen along the normal: the two coordinates other than the normal's largest.
    const float n[3] = {std::fabs(T.nx), std::fabs(T.ny), std::fabs(T.nz)};
    // Dropping the largest normal component keeps the projected triangle from collapsing to a
    // line. A normal of (0.1, -0.9, 0.3) drops y and leaves z and x as the plane coordinates.
    const int drop = n[0] >= n[1] && n[0] >= n[2] ? 0 : n[1] >= n[2] ? 1 : 2;
    const int u = (drop + 1) % 3, w = (drop + 2) % 3;
    auto at = [&](const CQNLCrossing& x, int i, double* p) {
        const CQNLIsecPoint& r = m_Points[static_cast<size_t>(m_Curves[x.mesh][static_cast<size_t>(x.curve)][static_cast<size_t>(i)])];
        const double c[3] = {r.x, r.y, r.z};
        p[0] = c[u];
        p[1] = c[w];
    };
    // Twice the signed area of a, b, c: its sign tells on which side of the line a-b the point c
    // lies, and it is 0 when c is on the line.
    auto side = [](const double* a, const double* b, const double* c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    // Proper crossings only: pieces that merely touch (a shared end point) are left to the cut.
    for (size_t i = 0; i < crossings.size(); ++i)
        for (size_t j = i + 1; j < crossings.size(); ++j)
            for (int a = crossings[i].first; a < crossings[i].last; ++a)
                for (int b = crossings[j].first; b < crossings[j].last; ++b) {
                    double p0[2], p1[2], q0[2], q1[2];
                    at(crossings[i], a, p0);
                    at(crossings[i], a + 1, p1);
                    at(crossings[j], b, q0);
                    at(crossings[j], b + 1, q1);
                    const double s0 = side(p0, p1, q0), s1 = side(p0, p1, q1);
                    const double t0 = side(q0, q1, p0), t1 = side(q0, q1, p1);
                    if (((s0 > 0 && s1 < 0) || (s0 < 0 && s1 > 0)) && ((t0 > 0 && t1 < 0) || (t0 < 0 && t1 > 0)))
                        return true;
                }
    return false;
}

// Replaces each crossed triangle by the triangulation of its polygons, then compacts both meshes
// and renumbers the vertices stored in the intersection points. New triangles are appended and old
// ones merely marked until the end, so the triangle numbers in the remaining crossings stay valid.
// After a failure the meshes are left partly subdivided.
int CQNLIntersection::SubdivideTriangles()
{
    const int timer = m_pMonitor->StartTimer();
    DropSearchGrid(0);
    DropSearchGrid(1);
    for (CObjTriMesh& M : m_Mesh) {
        for (CQNLMeshTri& T : M.m_Triangles)
            T.flag = 0;
        for (int i = 0; i < M.GetNumPoints(); ++i)
            M.m_Points[static_cast<size_t>(i)].state = i;
    }
    std::vector<CObjPtCloud> polygons;
    std::vector<CQNLCrossing> run;
    CObjTriMesh scratch;
    CQNLMWTriangulation triangulation;
    for (size_t i = 0; i < m_Crossings.size();) {
        const int m = m_Crossings[i].mesh, t = m_Crossings[i].entryEdge / 3;
        size_t j = i;
        while (j < m_Crossings.size() && m_Crossings[j].mesh == m && m_Crossings[j].entryEdge / 3 == t)
            ++j;
        run.assign(m_Crossings.begin() + static_cast<long>(i), m_Crossings.begin() + static_cast<long>(j));
        polygons.resize(run.size() + 1);
        for (CObjPtCloud& p : polygons)
            p.Clear();
        if (PiecesCross(run)) {
            m_pMonitor->LogFormat("Intersection curves cross in triangle %d of mesh %d: the other mesh crosses itself there\n",
                                  t, m);
            m_nSelfCrossing = 1 - m;
            return -1;
        }
        if (GetTrianglePolygons(run, polygons, false) != 0) {
            m_pMonitor->Log("Getting polygons of triangle failed\n");
            return -1;
        }
        CObjTriMesh& M = m_Mesh[m];
        // Taken by value, since AddTriangle may move the triangle array while the new pieces are
        // still being made from it.
        const CQNLMeshTri source = M.m_Triangles[static_cast<size_t>(t)];
        const float normal[3] = {source.nx, source.ny, source.nz};
        for (CObjPtCloud& poly : polygons) {
            scratch.Clear();
            if (triangulation.TriangulateParallel(&poly, normal, &scratch) != 0) {
                m_pMonitor->Log("Min max triangulation failed!\n");
                return -1;
            }
            for (const CQNLMeshTri& s : scratch.m_Triangles) {
                // The pieces lie in the plane of the source and inherit its normal and other
                // attributes; flag and corners are set afresh. Scratch corners index the polygon,
                // whose point states lead back to work mesh vertices.
                CQNLMeshTri n = source;
                n.flag = 0;
                for (int k = 0; k < 3; ++k)
                    n.v[k] = poly.m_Points[static_cast<size_t>(s.v[k])].state;
                M.AddTriangle(n);
            }
        }
        M.m_Triangles[static_cast<size_t>(t)].flag = -1;
        i = j;
    }
    for (int m = 0; m < 2; ++m) {
        CObjTriMesh& M = m_Mesh[m];
        const int old = M.GetNumPoints();
        // Each point carries its old number through the copy, so that the map from old to new
        // numbers can be read off the copied points. Vertices that were not copied stay at -1 in
        // the map.
        for (int i = 0; i < old; ++i)
            M.m_Points[static_cast<size_t>(i)].state = i;
        scratch.Clear();
        M.CopyUnmarkedTo(&scratch);
        std::vector<int> map(static_cast<size_t>(old), -1);
        for (int i = 0; i < scratch.GetNumPoints(); ++i)
            map[static_cast<size_t>(scratch.m_Points[static_cast<size_t>(i)].state)] = i;
        for (CQNLIsecPoint& r : m_Points)
            if (r.vertex[m] >= 0 && r.vertex[m] < old)
                r.vertex[m] = map[static_cast<size_t>(r.vertex[m])];
        M.Swap(&scratch);
        M.CalcBoundingBox();
    }
    m_pMonitor->LogElapsed(timer, "Subdividing triangles");
    return 0;
}
