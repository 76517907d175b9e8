// The surface walk of the ring marching: a point moves a given length over the mesh within a
// plane, triangle by triangle across the edges the plane cuts.
#include <cmath>

#include "coping/CVorlo_Shaping.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"

namespace {

// The sign tells the side of the plane through c with normal w. The value scales with the length
// of w, which cancels out in EdgeCut's ratio.
float PlaneDistance(const CObjTriMesh* mesh, int vertex, const float* c, const float* w)
{
    float d[3];
    Vec3Sub(&mesh->m_Points[vertex].x, c, d);
    return Vec3Dot(d, w);
}

// The point where the plane cuts the edge from a to b (their plane distances of opposite sign).
void EdgeCut(const float* pa, float ea, const float* pb, float eb, float* out)
{
    // Distances of -1 and 3 give f = 0.25, a quarter of the way from a. Callers turn away zero
    // distances first, so the sum is not zero.
    const float f = std::fabs(ea) / (std::fabs(ea) + std::fabs(eb));
    for (int k = 0; k < 3; ++k)
        out[k] = pa[k] + f * (pb[k] - pa[k]);
}

bool OppositeSigns(float a, float b)
{
    // Zero counts as positive here, another reason why vertices lying in the plane are refused
    // before this is asked.
    return (a < 0.0f) != (b < 0.0f);
}

float Length3(const float* a, const float* b)
{
    float d[3];
    Vec3Sub(a, b, d);
    return std::sqrt(Vec3Dot(d, d));
}

void SetResult(const CObjTriMesh* mesh, const float* position, int triangle, CQNLPt& out)
{
    const CQNLMeshTri& T = mesh->m_Triangles[triangle];
    out.x = position[0];
    out.y = position[1];
    out.z = position[2];
    out.nx = T.nx;
    out.ny = T.ny;
    out.nz = T.nz;
    // WalkOnSection reads its starting triangle from state, so a result can serve as the start of
    // another walk.
    out.state = triangle;
}

// The edge of the triangle joining vertices a and b, or -1.
int EdgeOf(const CQNLMeshTri& T, int a, int b)
{
    // Edge k runs from corner k to corner k + 1, the numbering the neighbour lookup is given. Both
    // directions match, as adjoining triangles may list a shared edge either way round.
    for (int k = 0; k < 3; ++k) {
        const int u = T.v[k], v = T.v[(k + 1) % 3];
        if ((u == a && v == b) || (u == b && v == a))
            return k;
    }
    return -1;
}

} // namespace

// Returns 0 when the full length was walked, 1 when the mesh's edge stopped it early, with out at
// that edge, and -1 on failure, with out untouched. The start must carry its triangle's index in
// state.
int CVorlo_Shaping::WalkOnSection(CObjTriMesh* mesh, const CQNLPt& start, const float* w, float length, CQNLPt& out)
{
    const int t = start.state;
    if (t < 0 || t >= mesh->GetNumTriangles())
        return -1;
    mesh->UpdateEdges();
    const float c[3] = {start.x, start.y, start.z};
    const CQNLMeshTri& T = mesh->m_Triangles[t];
    float e[3];
    for (int k = 0; k < 3; ++k) {
        e[k] = PlaneDistance(mesh, T.v[k], c, w);
        if (e[k] == 0.0f) {
            m_pMonitor->LogFormat("triIdx = %d\n", t);
            m_pMonitor->Log("Vertex Hit!\n");
            return -1;
        }
    }
    float cuts[3][3];
    int cutEdge[3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;
        if (!OppositeSigns(e[k], e[k1]))
            continue;
        EdgeCut(&mesh->m_Points[T.v[k]].x, e[k], &mesh->m_Points[T.v[k1]].x, e[k1], cuts[count]);
        cutEdge[count++] = k;
    }
    // Three non-zero signs change either twice or not at all round the triangle, so this catches a
    // plane that misses it, as when the start does not lie in the triangle named.
    if (count != 2) {
        m_pMonitor->LogFormat("%d section points!", count);
        return -1;
    }
    const float n[3] = {T.nx, T.ny, T.nz};
    float dir[3], chord[3];
    // w x n lies in both the plane and the triangle and sets the heading; negating w walks the
    // other way. With w along y and n along z, the walk goes towards +x.
    Vec3Cross(w, n, dir);
    Vec3Sub(cuts[1], cuts[0], chord);
    const int pick = Vec3Dot(chord, dir) > 0.0f ? 1 : 0;
    const float* X = cuts[pick];
    const int edge = cutEdge[pick];
    const float r = Length3(X, c);
    if (length < r) {
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = c[k] + length / r * (X[k] - c[k]);
        SetResult(mesh, p, t, out);
        return 0;
    }
    const int next = mesh->GetEdges()->GetNeighbourIndex(t, edge);
    if (next < 0) {
        SetResult(mesh, X, t, out);
        return 1;
    }
    // The step carries the crossed edge with its end distances, which always differ in sign, so
    // the next triangle needs just one new distance.
    CSectionStep step;
    step.triangle = next;
    step.a = T.v[edge];
    step.b = T.v[(edge + 1) % 3];
    step.ea = e[edge];
    step.eb = e[(edge + 1) % 3];
    std::copy(X, X + 3, step.X);
    step.walked = r;
    // The limit ends a walk that would otherwise keep circling or creeping over tiny triangles.
    for (int i = 0; i < m_nWalkStepLimit; ++i) {
        const int result = NextSectionPoint(mesh, step, c, w, length);
        if (result < 0) {
            m_pMonitor->Log("Next section point failed!");
            return -1;
        }
        if (result > 0) {
            SetResult(mesh, step.X, step.triangle, out);
            return result == 2 ? 0 : 1;
        }
    }
    m_pMonitor->Log("Infinite loop!\n");
    return -1;
}

// Crosses one triangle from the entry point X. Returns 2 when the length ends inside it, 1 at an
// edge without a neighbour, 0 when step is ready for the next triangle, and -1 on failure.
int CVorlo_Shaping::NextSectionPoint(CObjTriMesh* mesh, CSectionStep& step, const float* c, const float* w,
                                     float length) const
{
    const CQNLMeshTri& T = mesh->m_Triangles[step.triangle];
    int v = -1;
    for (int k = 0; k < 3; ++k)
        if (T.v[k] != step.a && T.v[k] != step.b)
            v = T.v[k];
    if (v < 0)
        return -1;
    const float ev = PlaneDistance(mesh, v, c, w);
    if (ev == 0.0f)
        return -1;
    const float* pv = &mesh->m_Points[v].x;
    float Y[3];
    // The plane leaves through the edge joining v to whichever entry corner lies on the other
    // side. With ea = -1, eb = 2 and ev = 3 that is the edge from a to v, so v replaces b and the
    // signs still differ.
    if (OppositeSigns(step.ea, ev)) {
        EdgeCut(pv, ev, &mesh->m_Points[step.a].x, step.ea, Y);
        step.b = v;
        step.eb = ev;
    } else if (OppositeSigns(step.eb, ev)) {
        EdgeCut(pv, ev, &mesh->m_Points[step.b].x, step.eb, Y);
        step.a = v;
        step.ea = ev;
    } else {
        return -1;
    }
    const float d = Length3(Y, step.X);
    step.walked += d;
    if (step.walked > length) {
        const float back = step.walked - length;
        // Steps back from Y by the overshoot. With 9 walked, d = 4 and length = 10, back is 3, and
        // X ends a quarter of the way to Y.
        for (int k = 0; k < 3; ++k)
            step.X[k] = Y[k] - back * (Y[k] - step.X[k]) / d;
        step.walked = length;
        return 2;
    }
    std::copy(Y, Y + 3, step.X);
    // a and b already name the exit edge here, so this finds the side to leave by. Without a
    // neighbour, step.triangle stays on the last triangle, which the caller reports.
    const int edge = EdgeOf(T, step.a, step.b);
    const int next = edge < 0 ? -1 : mesh->GetEdges()->GetNeighbourIndex(step.triangle, edge);
    if (next < 0)
        return 1;
    step.triangle = next;
    return 0;
}
