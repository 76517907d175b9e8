// Short-edge collapse on an index-based half-edge form of a copy of the mesh.
#include "meshops/decimation/CQNLCollapseEdge.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "platform/CQNLUserInterface.h"

namespace {

// About 1.15 degrees; the 2 radians of kMaxTurn are about 115 degrees.
constexpr float kMinAngle = 0.02f;  // radians: smallest angle a collapse may leave behind
constexpr float kMaxTurn = 2.0f;    // radians: largest turn between two adjacent triangles
// The walks follow twin links until they return or meet a border; the bound ends them if the links
// do neither.
constexpr int kMaxFanSteps = 100;   // bound of each fan walk
constexpr int kMaxPasses = 10;

bool FinitePoints(const CObjTriMesh* mesh)
{
    for (const CQNLPt& p : mesh->m_Points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

} // namespace

// Copies the source and links each half-edge to its twin. Half-edge 3 * t + k runs from corner k
// of triangle t to the next corner; a twin of -1 marks an open edge. An empty mesh, a negative or
// non-finite length or a non-finite coordinate is refused before the work mesh is touched.
bool CQNLCollapseEdge::Prepare(CObjTriMesh* source, float length, int progress)
{
    if (source->GetNumTriangles() == 0 || !std::isfinite(length) || length < 0.0f || !FinitePoints(source))
        return false;
    if (progress > 0)
        QnlUI().ShowProgress(progress * 10);
    // The copy keeps the source's indices, so neighbours looked up in the source and vertex
    // offsets taken from it fit the work mesh.
    m_WorkMesh = *source;
    const int m = source->GetNumTriangles();
    m_Twins.clear();
    m_Twins.reserve(3 * static_cast<size_t>(m));
    source->UpdateEdges();
    const CQNLMeshEdges* edges = source->GetEdges();
    for (int t = 0; t < m; ++t)
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(t, k);
            if (n < 0) {
                m_Twins.push_back(-1);
                continue;
            }
            // The half-edge of the neighbour that ends at corner k of t.
            const int c = source->m_Triangles[t].v[k];
            // The twin runs the opposite way and so ends where this half-edge starts. If that
            // vertex is corner 0 of neighbour 7, the twin is its half-edge 2, number 23.
            const int* nv = source->m_Triangles[n].v;
            m_Twins.push_back(3 * n + (c == nv[0] ? 2 : c == nv[1] ? 0 : 1));
        }
    return true;
}

// Rebuilds the marks from the open half-edges of live triangles; points that touch none keep state
// 5.
void CQNLCollapseEdge::MarkBorderVertices()
{
    for (CQNLPt& p : m_WorkMesh.m_Points)
        p.state = 5;
    m_Border.assign(m_WorkMesh.m_Points.size(), 0);
    const int m = m_WorkMesh.GetNumTriangles();
    for (int t = 0; t < m; ++t) {
        // A removed triangle keeps its outdated twin entries, which must not count as border.
        if (m_WorkMesh.m_Triangles[t].flag == -1)
            continue;
        for (int k = 0; k < 3; ++k)
            if (m_Twins[3 * t + k] == -1) {
                MarkBorder(Start(3 * t + k));
                MarkBorder(End(3 * t + k));
            }
    }
}

int CQNLCollapseEdge::CollapseShortEdges(CObjTriMesh* source, CObjTriMesh* destination, float length, bool borderOnly,
                                         int progress)
{
    if (!Prepare(source, length, progress))
        return -1;
    if (borderOnly) {
        // Every triangle is live here, so this marks the source's border.
        for (CQNLMeshTri& t : m_WorkMesh.m_Triangles)
            t.flag = 1;
        MarkBorderVertices();
    }
    return Collapse(destination, length, borderOnly, progress);
}

int CQNLCollapseEdge::CollapseShortEdgesMarked(CObjTriMesh* source, CObjTriMesh* destination, float length,
                                               const std::vector<CQNLPt*>& collapse, const std::vector<CQNLPt*>& fixed,
                                               int progress)
{
    if (!Prepare(source, length, progress))
        return -1;
    m_bMarkedMode = true;
    for (CQNLPt& p : m_WorkMesh.m_Points)
        p.state = -1;
    const CQNLPt* base = source->m_Points.data();
    const size_t n = source->m_Points.size();
    // The lists point into the source's vertex array, and the offset there finds the copy's
    // vertex. Pointers outside that array are ignored. fixed is marked last, so a vertex in both
    // lists stays fixed.
    auto mark = [&](const std::vector<CQNLPt*>& list, int state) {
        for (const CQNLPt* p : list)
            if (p >= base && p < base + n)
                m_WorkMesh.m_Points[p - base].state = state;
    };
    mark(collapse, 1);
    mark(fixed, -2);
    return Collapse(destination, length, false, progress);
}

// Sweeps over the triangles until a pass collapses nothing, two passes in a row collapse equally
// many edges, or kMaxPasses is reached. Triangles and points are only marked or moved meanwhile,
// so indices stay valid until the live part is copied out.
int CQNLCollapseEdge::Collapse(CObjTriMesh* destination, float length, bool border, int progress)
{
    const int timer = m_pMonitor->StartTimer();
    if (progress > 0)
        QnlUI().ShowProgress(progress * 10);
    for (CQNLMeshTri& t : m_WorkMesh.m_Triangles)
        t.flag = 1;
    if (!border)
        m_Border.clear();
    // Squared lengths are compared, saving the root: a length of 5 gives 25, and an edge (3, 4, 0)
    // just qualifies. A length of 0 leaves only edges whose ends coincide.
    const float limit = length * length;
    const int m = m_WorkMesh.GetNumTriangles();
    int last = -1, before = -2;
    for (int pass = 0; pass < kMaxPasses && last != 0 && last != before; ++pass) {
        int count = 0;
        for (int t = 0; t < m; ++t) {
            const CQNLMeshTri& tri = m_WorkMesh.m_Triangles[t];
            if (tri.flag == -1)
                continue;
            // In border mode an edge collapses only with a border end: the compact border
            // marks pass over the inner triangles without touching their points.
            if (border && !m_Border[tri.v[0]] && !m_Border[tri.v[1]] && !m_Border[tri.v[2]])
                continue;
            for (int k = 0; k < 3; ++k) {
                const float* a = Pos(Start(3 * t + k));
                const float* b = Pos(End(3 * t + k));
                const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
                if (dx * dx + dy * dy + dz * dz <= limit && TryCollapseEdge(3 * t + k, border) == 0) {
                    ++count;
                    // The collapse has removed this triangle, so its other edges must not be
                    // tried.
                    break;
                }
            }
        }
        m_pMonitor->LogFormat("%d: collapses: %d\n", pass, count);
        before = last;
        last = count;
    }
    // Border mode needs the marks kept up to date during the collapses to find thin triangles; the
    // other modes used the states differently or not at all, so they are replaced by border marks
    // here.
    if (border)
        RemoveThinBorderTriangles(length);
    else
        MarkBorderVertices();
    m_WorkMesh.CopyUnmarkedTo(destination);
    destination->CalcBoundingBox();
    destination->BuildEdges();
    destination->CalcNormals();
    m_pMonitor->LogElapsed(timer, "Collapse");
    return 0;
}

// Collects into m_Fan the half-edges that touch the start vertex of h, both incoming and outgoing.
// An inner vertex with six triangles gives twelve entries. The next call overwrites the list.
int CQNLCollapseEdge::GatherFan(int h)
{
    m_Fan.clear();
    m_Fan.push_back(h);
    int current = h;
    bool open = true;
    for (int step = 0; step < kMaxFanSteps; ++step) {
        const int x = m_Twins[current];
        if (x == -1)
            break;
        // x ends at the shared vertex, so the half-edge after it starts there again, one triangle
        // further on.
        const int y = Next(x);
        m_Fan.push_back(x);
        if (y == h) {
            open = false;
            break;
        }
        m_Fan.push_back(y);
        current = y;
    }
    if (open) {
        // Border (or a fan too long to close): walk the other way from h as well.
        int last = Prev(h);
        m_Fan.push_back(last);
        for (int step = 0; step < kMaxFanSteps; ++step) {
            const int x = m_Twins[last];
            if (x == -1)
                break;
            m_Fan.push_back(x);
            last = Prev(x);
            m_Fan.push_back(last);
        }
    }
    return static_cast<int>(m_Fan.size());
}

// Tests the triangle of x with its corner v moved to target. Triangles t and f vanish in the
// collapse and are skipped. A bad angle is accepted if it improves: 0.01 to 0.015 passes, 0.05 to
// 0.015 does not.
int CQNLCollapseEdge::TestMinAngle(int x, int v, const float* target, int t, int f)
{
    const int tri = x / 3;
    if (!Live(x) || tri == t || tri == f)
        return 0;
    const int* tv = m_WorkMesh.m_Triangles[tri].v;
    const int c = tv[0] == v ? 0 : tv[1] == v ? 1 : 2;
    const float* u = Pos(tv[(c + 1) % 3]);
    const float* w = Pos(tv[(c + 2) % 3]);
    const float before = m_pMath->MinTriangleAngle(Pos(v), u, w);
    const float after = m_pMath->MinTriangleAngle(target, u, w);
    return after <= before && after < kMinAngle ? -1 : 0;
}

// Compares the two triangles on either side of x after v has moved to target. Only the result
// counts, so a fold that already existed also blocks the collapse if it stays above kMaxTurn.
int CQNLCollapseEdge::TestNormalFlip(int x, int v, const float* target, int t, int f)
{
    const int y = m_Twins[x];
    if (!Live(x) || y == -1 || !Live(y))
        return 0;
    const int t1 = x / 3, t2 = y / 3;
    if (t1 == t || t1 == f || t2 == t || t2 == f)
        return 0;
    float n[2][3];
    int i = 0;
    for (int tri : {t1, t2}) {
        const int* tv = m_WorkMesh.m_Triangles[tri].v;
        const int c = tv[0] == v ? 0 : tv[1] == v ? 1 : 2;
        // Starting at v's corner and going on in index order keeps each triangle's winding,
        // without which the two normals could not be compared.
        m_pMath->TriangleNormal(target, Pos(tv[(c + 1) % 3]), Pos(tv[(c + 2) % 3]), n[i++]);
    }
    return m_pMath->AngleBetween(n[0], n[1]) > kMaxTurn ? -1 : 0;
}

// Merges end d of half-edge h into its start c and removes the triangles on both sides of the
// edge. All refusals come before the first change to the mesh, so -1 leaves points, triangles and
// twins as they were.
int CQNLCollapseEdge::TryCollapseEdge(int h, bool border)
{
    const int t = h / 3;
    const int c = Start(h), d = End(h), M = Opposite(h);
    std::vector<CQNLPt>& pts = m_WorkMesh.m_Points;
    if (border && pts[c].state != 4 && pts[d].state != 4)
        return -1;
    // One end must be marked 1 and neither may be fixed: states 1 and -1 pass, 1 and -2 or -1 and
    // -1 do not.
    if (m_bMarkedMode && ((pts[c].state != 1 && pts[d].state != 1) || pts[c].state == -2 || pts[d].state == -2))
        return -1;

    // The outer twins of both vanishing triangles are read now, as they are needed to close the
    // gaps later. Across an open edge there is no second triangle and f, e, a and b stay -1.
    const int g = m_Twins[h];
    int f = -1, e = -1, a = -1, b = -1;
    if (g != -1) {
        f = g / 3;
        e = Opposite(g);
        a = m_Twins[Next(g)];
        b = m_Twins[Prev(g)];
    }
    const int p = m_Twins[Next(h)], q = m_Twins[Prev(h)];

    // Where the kept vertex c ends: 0 stays, 1 on d, 2 at the midpoint.
    int kind = 2;
    float target[3];
    const bool cBorder = pts[c].state == 4, dBorder = pts[d].state == 4;
    // With a single border end the merged vertex goes exactly there, so the outline does not shift
    // inwards. Two border ends meet at the midpoint.
    if (border && cBorder != dBorder) {
        kind = dBorder ? 1 : 0;
        const CQNLPt& keep = dBorder ? pts[d] : pts[c];
        target[0] = keep.x;
        target[1] = keep.y;
        target[2] = keep.z;
    } else {
        target[0] = 0.5f * (pts[c].x + pts[d].x);
        target[1] = 0.5f * (pts[c].y + pts[d].y);
        target[2] = 0.5f * (pts[c].z + pts[d].z);
    }

    GatherFan(h);
    // The neighbours of c but the two across the edge (a fan is short: a list beats a set).
    m_Ring.clear();
    for (int x : m_Fan) {
        if (!Live(x))
            continue;
        const int v = Start(x) == c ? End(x) : Start(x);
        if (v != M && v != e)
            m_Ring.push_back(v);
    }
    // Triangles at c change shape only if c moves; those at d are tested below unless the target
    // is d itself.
    if (kind != 0) {
        for (int x : m_Fan)
            if (TestMinAngle(x, c, target, t, f) != 0)
                return -1;
        for (int x : m_Fan)
            if (TestNormalFlip(x, c, target, t, f) != 0)
                return -1;
    }

    // Link condition: the ends share no neighbour but the two vertices across the edge.
    GatherFan(Next(h));
    // A shared neighbour beyond those two would leave two edges between the same pair of vertices.
    // If c and d both also touch vertex 8, the collapse is refused.
    for (int x : m_Fan) {
        if (!Live(x))
            continue;
        const int v = Start(x) == d ? End(x) : Start(x);
        if (std::find(m_Ring.begin(), m_Ring.end(), v) != m_Ring.end())
            return -1;
    }
    if (kind != 1) {
        for (int x : m_Fan)
            if (TestMinAngle(x, d, target, t, f) != 0)
                return -1;
        for (int x : m_Fan)
            if (TestNormalFlip(x, d, target, t, f) != 0)
                return -1;
    }

    m_WorkMesh.m_Triangles[t].flag = -1;
    if (f != -1)
        m_WorkMesh.m_Triangles[f].flag = -1;
    // m_Fan still holds d's fan: every other triangle at d now uses c.
    for (int x : m_Fan) {
        const int tri = x / 3;
        if (tri != t && tri != f && Start(x) == d)
            m_WorkMesh.m_Triangles[tri].v[x % 3] = c;
    }
    // Each vanished triangle leaves two outer edges that now coincide, and their twins are joined
    // directly. If one side was open, the other receives -1 and becomes border itself.
    if (p != -1)
        m_Twins[p] = q;
    if (q != -1)
        m_Twins[q] = p;
    if (a != -1)
        m_Twins[a] = b;
    if (b != -1)
        m_Twins[b] = a;
    if (kind != 0) {
        pts[c].x = target[0];
        pts[c].y = target[1];
        pts[c].z = target[2];
    }
    // c now stands for d as well, so it takes over the border mark that later border tests read.
    if (dBorder)
        MarkBorder(c);
    return 0;
}

// Removes live triangles with three border corners and at least two open edges if a height is
// below length. The twins are not updated, so a removal does not turn its neighbour into a
// candidate within this sweep.
void CQNLCollapseEdge::RemoveThinBorderTriangles(float length)
{
    int candidates = 0, deleted = 0;
    const int m = m_WorkMesh.GetNumTriangles();
    for (int t = 0; t < m; ++t) {
        CQNLMeshTri& tri = m_WorkMesh.m_Triangles[t];
        if (tri.flag == -1)
            continue;
        const CQNLPt* p = m_WorkMesh.m_Points.data();
        if (p[tri.v[0]].state != 4 || p[tri.v[1]].state != 4 || p[tri.v[2]].state != 4)
            continue;
        const int open = (m_Twins[3 * t] == -1) + (m_Twins[3 * t + 1] == -1) + (m_Twins[3 * t + 2] == -1);
        if (open < 2)
            continue;
        ++candidates;
        const float area = m_pMath->TriangleArea(Pos(tri.v[0]), Pos(tri.v[1]), Pos(tri.v[2]));
        for (int k = 0; k < 3; ++k) {
            const float* a = Pos(tri.v[k]);
            const float* b = Pos(tri.v[(k + 1) % 3]);
            const float edge = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                         (b[2] - a[2]) * (b[2] - a[2]));
            // Twice the area over an edge is the height on it. Sides 3, 4 and 5 have area 6 and a
            // smallest height of 2.4, so a length of 2.5 deletes the triangle.
            if (2.0f * area / edge < length) {
                tri.flag = -1;
                ++deleted;
                break;
            }
        }
    }
    m_pMonitor->LogFormat("deleted %d/%d border tris having small height\n", deleted, candidates);
}
