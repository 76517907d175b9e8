// Ring finder: ring clouds from the curves, the test whether an open ring cuts the surface,
// and the widening of an open ring by the sharp edges around it.
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/rings/CHalvex_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Groups of ring curves with fewer vertices give no cloud.
constexpr int kMinCloudVertices = 100;
// A piece of the band about a ring with this many points counts as large.
constexpr int kMinPartPoints = 30;

// The vertices of every double edge of the curve.
template <class Visit> void ForCurveVertices(const CHalvex_Main::CDoubleCurve& curve, Visit&& visit)
{
    // Neighbouring cells share vertices, so the visitor must cope with repeats.
    for (int i = 0; i < curve.Size(); ++i) {
        const CHalvex_Main::CDoubleEdge& d = curve.Edge(i);
        for (int v : {d.F0, d.F1, d.S1, d.S0})
            visit(v);
    }
}

void SetAllStates(CObjTriMesh* mesh, int state)
{
    for (CQNLPt& p : mesh->m_Points)
        p.state = state;
}

// State 2 on the mesh vertices the ring cloud names, 0 elsewhere.
void MarkRing(CObjTriMesh* mesh, const CObjPtCloud* ring)
{
    // Needs the ring's points to hold mesh vertex indices in their state. The mesh's own states
    // are overwritten.
    SetAllStates(mesh, 0);
    for (const CQNLPt& p : ring->m_Points)
        mesh->m_Points[p.state].state = 2;
}

// Takes the sharp edges (mark 1) joining a and b for collecting: mark 2, the first id onto the
// work list.
void TakeSharpEdges(const CQNLMeshEdges* edges, std::vector<int>& edgeMarks, int a, int b, std::vector<int>& work)
{
    // An edge has one id per adjoining triangle, 3 times the triangle plus the side: id 7 is side
    // 1 of triangle 2, from v[1] to v[2]. Both ids are marked together, so testing the first is
    // enough.
    int ids[2];
    const int n = edges->GetEdgesBetween(a, b, ids);
    if (n > 0 && edgeMarks[ids[0]] == 1) {
        edgeMarks[ids[0]] = 2;
        if (n == 2)
            edgeMarks[ids[1]] = 2;
        work.push_back(ids[0]);
    }
}

} // namespace

// Works in three stages: mark the sharp mesh edges, group the curves that meet, then make one
// cloud per group. Clouds that pass are appended to rings and belong to the caller. The tests made
// on the way overwrite the mesh's point states and triangle flags.
void CHalvex_Main::BuildRingClouds(const CurveList& curves, CObjTriMesh* mesh, const std::vector<CHalfEdge*>& sharp,
                                   std::vector<CObjPtCloud*>& rings)
{
    // Edge marks: 1 on the mesh edges of the sharp half-edges.
    std::vector<int> edgeMarks(3 * static_cast<size_t>(mesh->GetNumTriangles()), 0);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (CHalfEdge* h : sharp) {
        int ids[2];
        const int n = edges->GetEdgesBetween(MeshVertex(Start(h)), MeshVertex(End(h)), ids);
        for (int k = 0; k < n; ++k)
            edgeMarks[ids[k]] = 1;
    }

    // Curves that touch each other, or come within one vertex star, form one group.
    const int count = static_cast<int>(curves.size());
    // Here -1 means not grouped yet; in the cloud stage below it means already used up.
    std::vector<int> group(count, -1);
    std::vector<unsigned char> marked(m_Structure.m_Vertices.size(), 0);
    std::vector<int> touched;
    std::vector<CHalfEdgeVertex*> star;
    int nextId = 0;
    for (int i = 0; i < count; ++i) {
        if (group[i] == -1)
            group[i] = nextId++;
        touched.clear();
        // Marks the curve's vertices together with their stars, so a later curve counts as meeting
        // it even when just an edge lies between them.
        ForCurveVertices(*curves[i], [&](int v) {
            star.clear();
            m_Structure.GetVertexStar(&m_Structure.m_Vertices[v], star);
            for (CHalfEdgeVertex* s : star)
                touched.push_back(m_Structure.Index(s));
            touched.push_back(v);
        });
        for (int v : touched)
            marked[v] = 1;
        for (int j = i + 1; j < count; ++j) {
            if (group[j] == group[i])
                continue;
            bool meets = false;
            ForCurveVertices(*curves[j], [&](int v) { meets = meets || marked[v]; });
            if (!meets)
                continue;
            if (group[j] == -1) {
                group[j] = group[i];
            } else {
                // Both curves already have groups, so one group is renamed throughout. Example:
                // curve 0 met curve 2, giving 0, -1, 0; curve 1 then opens group 1 and meets curve
                // 2, and all three end in group 1.
                const int old = group[j];
                for (int& g : group)
                    if (g == old)
                        g = group[i];
            }
        }
        // Undoes just the marks that were set, leaving the array all zero for the next curve and
        // for the cloud stage.
        for (int v : touched)
            marked[v] = 0;
    }

    // One cloud per group: the vertices of its curves, each once, in curve order.
    int counter = 0;
    std::vector<int> collected, vertices;
    for (int p = 0; p < count; ++p) {
        if (group[p] == -1)
            continue;
        vertices.clear();
        bool closed = curves[p]->IsClosed();
        // Adds a curve's vertices not yet in this cloud. The marks are needed because curves of a
        // group can share vertices and a closed curve lists its first rung twice.
        auto take = [&](const CDoubleCurve& curve) {
            collected.clear();
            curve.CollectVertices(collected);
            for (int v : collected)
                if (!marked[v]) {
                    marked[v] = 1;
                    vertices.push_back(v);
                }
        };
        take(*curves[p]);
        for (int q = p + 1; q < count; ++q)
            if (group[q] == group[p]) {
                group[q] = -1;
                take(*curves[q]);
                // One closed curve makes the whole group count as closed, which spares it the
                // penetration test.
                closed = closed || curves[q]->IsClosed();
            }
        group[p] = -1;
        for (int v : vertices)
            marked[v] = 0;

        // Numbered before the size check, so the logged cloud numbers can have gaps.
        const int id = counter++;
        if (static_cast<int>(vertices.size()) < kMinCloudVertices)
            continue;
        m_pMonitor->Log(StrFormat(closed ? "Cloud %d: closed\n" : "Cloud %d: not closed\n", id));
        auto* cloud = new CObjPtCloud;
        for (int v : vertices) {
            CQNLPt pt;
            const float* pos = Pos(v);
            pt.x = pos[0];
            pt.y = pos[1];
            pt.z = pos[2];
            // The cloud point names its mesh vertex here; MarkRing and both steps below index the
            // mesh with it.
            pt.state = MeshVertex(v);
            cloud->AddPoint(pt);
        }
        cloud->CalcBoundingBox();
        // An open ring that fails is widened by the sharp edges around it and tested once more;
        // failing again, it is deleted here, before anyone else holds it.
        if (!closed && PenetrationTest(mesh, cloud) != 0) {
            AddSharpPoints(mesh, cloud, edgeMarks);
            if (PenetrationTest(mesh, cloud) != 0) {
                delete cloud;
                continue;
            }
        }
        rings.push_back(cloud);
    }
}

// Splits the triangles about the ring into parts that do not connect across ring edges, and counts
// the large ones. Parts of 40 and 35 points give two large ones and the result 0; parts of 40 and
// 12 give a single large one and -1. No large part at all also gives 0.
int CHalvex_Main::PenetrationTest(CObjTriMesh* mesh, CObjPtCloud* ring)
{
    MarkRing(mesh, ring);
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;

    // The band: the triangles at the ring's vertices that reach off the ring.
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> band;
    for (const CQNLPt& p : ring->m_Points) {
        const int* first;
        const int n = edges->GetVertexTriangleIndices(p.state, first);
        for (int k = 0; k < n; ++k) {
            CQNLMeshTri& t = mesh->m_Triangles[first[k]];
            // A triangle touching the ring with two vertices is met twice but enters the band
            // once. Those with all three vertices on the ring stay out.
            if (t.flag == 1)
                continue;
            if (mesh->m_Points[t.v[0]].state == 0 || mesh->m_Points[t.v[1]].state == 0 ||
                mesh->m_Points[t.v[2]].state == 0) {
                t.flag = 1;
                band.push_back(first[k]);
            }
        }
    }
    m_pMonitor->Log(StrFormat("Cloud: %d points, surrounding: %d tris\n", ring->GetNumPoints(),
                              static_cast<int>(band.size())));

    int part = 0, large = 0;
    std::vector<int> stack, points;
    // Flag 1 is a band triangle not reached yet, flag 2 one already in a part. The seed has to be
    // flagged before growing, or a neighbour would push it again.
    for (int t : band) {
        if (mesh->m_Triangles[t].flag == 2)
            continue;
        mesh->m_Triangles[t].flag = 2;
        stack.assign(1, t);
        points.clear();
        const int n = GrowTrianglePart(mesh, stack, points);
        m_pMonitor->Log(StrFormat("Part %d, %d points, min = %d\n", part, n, kMinPartPoints));
        ++part;
        if (n >= kMinPartPoints)
            ++large;
    }
    if (large == 1) {
        m_pMonitor->Log("Penetration!\n");
        return -1;
    }
    m_pMonitor->Log("No penetration\n");
    return 0;
}

// Grows one part from the triangles on the stack, which the caller has flagged 2, and appends its
// points. The return value counts the newly appended points; the stack ends empty.
int CHalvex_Main::GrowTrianglePart(CObjTriMesh* mesh, std::vector<int>& stack, std::vector<int>& points)
{
    const size_t before = points.size();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    auto onRing = [&](int v) { return mesh->m_Points[v].state == 2 || mesh->m_Points[v].state == 3; };
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        const CQNLMeshTri& tri = mesh->m_Triangles[t];
        for (int v : tri.v) {
            int& state = mesh->m_Points[v].state;
            // Adding 1 marks a point as counted without losing whether it is on the ring: 0
            // becomes 1, 2 becomes 3.
            if (state == 0 || state == 2) {
                state += 1;
                points.push_back(v);
            }
        }
        for (int k = 0; k < 3; ++k) {
            // A side with both ends on the ring is not crossed; this is what keeps the two sides
            // of a ring apart. State 3 must count as ring too, since this triangle's points were
            // just marked.
            if (onRing(tri.v[k]) && onRing(tri.v[(k + 1) % 3]))
                continue;
            const int nb = edges->GetNeighbourIndex(t, k);
            if (nb >= 0 && mesh->m_Triangles[nb].flag == 1) {
                mesh->m_Triangles[nb].flag = 2;
                stack.push_back(nb);
            }
        }
    }
    // Takes the marks back, so a ring point shared with the next part is counted there as well.
    for (size_t i = before; i < points.size(); ++i)
        mesh->m_Points[points[i]].state -= 1;
    std::vector<int>().swap(stack);
    return static_cast<int>(points.size() - before);
}

// Collects the sharp edges connected to the ring and adds their off-ring end points to it. The
// mesh states are set afresh by MarkRing, and the caller's edge marks are handed back as they
// came.
void CHalvex_Main::AddSharpPoints(CObjTriMesh* mesh, CObjPtCloud* ring, std::vector<int>& edgeMarks)
{
    MarkRing(mesh, ring);
    CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> work, collected;
    std::vector<CQNLPt*> neighbours;
    const CQNLPt* base = mesh->m_Points.data();
    const int ringSize = ring->GetNumPoints();
    for (int i = 0; i < ringSize; ++i) {
        const int e = ring->m_Points[i].state;
        neighbours.clear();
        edges->GetVertexNeighboursKeepState(e, neighbours);
        for (const CQNLPt* u : neighbours) {
            // Edges between two ring vertices are passed over; just those leading off the ring
            // start the flood.
            if (u->state != 2)
                TakeSharpEdges(edges, edgeMarks, e, static_cast<int>(u - base), work);
        }
    }
    FloodSharpEdges(mesh, edgeMarks, work, collected);

    int added = 0;
    for (int id : collected) {
        const CQNLMeshTri& t = mesh->m_Triangles[id / 3];
        for (int v : {t.v[id % 3], t.v[(id % 3 + 1) % 3]}) {
            if (mesh->m_Points[v].state != 0)
                continue;
            // State 1 marks the vertex as added, because several collected edges can share it.
            // Ring vertices have state 2 and are skipped by the same test.
            mesh->m_Points[v].state = 1;
            CQNLPt copy = mesh->m_Points[v];
            // The copied state is the work mark; it is replaced by the vertex index that the
            // second penetration test looks up.
            copy.state = v;
            ring->AddPoint(copy);
            ++added;
        }
    }
    ring->CalcBoundingBox();
    m_pMonitor->Log(StrFormat("Added %d sharp points\n", added));
    // Puts the taken edges back from 2 to 1, so that a later cloud can collect them again. Just
    // one id per edge was collected, hence the lookup of both.
    for (int id : collected) {
        const CQNLMeshTri& t = mesh->m_Triangles[id / 3];
        int ids[2];
        const int n = edges->GetEdgesBetween(t.v[id % 3], t.v[(id % 3 + 1) % 3], ids);
        for (int k = 0; k < n; ++k)
            edgeMarks[ids[k]] = 1;
    }
}

// Follows sharp edges from end to end until no more connect, with no limit on the distance from
// the ring. TakeSharpEdges raises an edge's mark when it enters the work list, so each edge is
// handled once and the loop ends.
void CHalvex_Main::FloodSharpEdges(CObjTriMesh* mesh, std::vector<int>& edgeMarks, std::vector<int>& work,
                                   std::vector<int>& collected)
{
    CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLPt* base = mesh->m_Points.data();
    std::vector<CQNLPt*> neighbours;
    while (!work.empty()) {
        const int id = work.back();
        work.pop_back();
        collected.push_back(id);
        const CQNLMeshTri& t = mesh->m_Triangles[id / 3];
        for (int x : {t.v[id % 3], t.v[(id % 3 + 1) % 3]}) {
            neighbours.clear();
            edges->GetVertexNeighboursKeepState(x, neighbours);
            for (const CQNLPt* y : neighbours) {
                // Same rule as at the start of the flood: an edge with both ends on the ring is
                // left alone, though a ring vertex reached from outside still passes the flood on
                // to its other edges.
                if (mesh->m_Points[x].state != 2 || y->state != 2)
                    TakeSharpEdges(edges, edgeMarks, x, static_cast<int>(y - base), work);
            }
        }
    }
}
