// Projection of a polyline onto a mesh: foot points, segments, loop removal and checks.

#include "meshops/clip/CQNLClipMesh.h"

#include <cmath>

#include "core/math/QnlBoxGrowth.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/QnlVec3.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjLine.h"
#include "objects/CObjTriMesh.h"


namespace {

constexpr float kFootInset = 0.001f;
constexpr float kHalfPi = 1.5707964f;

} // namespace

// Finds the same edge as seen from the neighbour. Edge k runs from v[k] to v[k + 1], and a
// neighbour with the same turning sense runs it the other way, so v[k] is where its edge ends. For
// t = (5, 8, 9), k = 0 and neighbour (8, 5, 2), corner 5 is w[1], which makes it edge 0. A border
// edge gives -1 and a negative neighbour.
int QnlNeighbourEdge(const CObjTriMesh* mesh, int t, int k, int* neighbour)
{
    const int nb = mesh->GetEdges()->GetNeighbourIndex(t, k);
    if (neighbour)
        *neighbour = nb;
    if (nb < 0)
        return -1;
    const int corner = mesh->m_Triangles[t].v[k];
    const int* w = mesh->m_Triangles[nb].v;
    return w[0] == corner ? 2 : (w[1] == corner ? 0 : 1);
}

CQNLClipMesh::CQNLClipMesh() = default;
CQNLClipMesh::~CQNLClipMesh() = default;

int CQNLClipMesh::ProjectPolyline(CObjPtCloud* polyline, bool closed, CObjTriMesh* mesh, CObjPtCloud* output,
                                  float radius)
{
    const int timer = m_pMonitor->StartTimer();
    if (polyline->GetNumPoints() < 2 || mesh->GetNumTriangles() == 0)
        return -1;
    m_bAStarInitialised = false;
    const float avg = mesh->GetAverageEdgeLength();
    // The grid serves the ray search and the edge topology the neighbour lookups further down, so
    // both are brought up to date before any foot point is sought.
    mesh->UpdateMeshGrid(3.0f * avg);
    mesh->UpdateEdges();

    std::vector<CQNLPt> feet;
    const int found = radius < 0.0f ? FootPointsAlongNormals(polyline, mesh, feet)
                                    : FootPointsInRadius(polyline, mesh, radius, feet);
    if (found != 0)
        return -1;
    if (!m_bClosed && SnapEndsToBorder(polyline, mesh, radius, feet) != 0)
        return -1;

    const int nf = static_cast<int>(feet.size());
    const int segments = closed ? nf : nf - 1;
    std::vector<CQNLPt> crossings;
    CObjPtCloud scratch;
    for (int i = 0; i < segments; ++i) {
        scratch.Clear();
        if (ConnectFootPoints(feet[i], feet[(i + 1) % nf], mesh, &scratch) != 0)
            return -1;
        crossings.insert(crossings.end(), scratch.m_Points.begin(), scratch.m_Points.end());
    }

    const int result = RemoveTripleCrossings(crossings, mesh, output);
    int holes = 0;
    // The check only feeds the log; the return value comes from RemoveTripleCrossings, which may
    // have put points into output even when it reports -1.
    const int check = CheckPolyline(mesh, output, holes);
    m_pMonitor->LogFormat("Check polyline: %d holes, returned %d\n", holes, check);
    m_pMonitor->LogElapsed(timer, "Projecting polyline");
    if (result == 0)
        output->CalcBoundingBox();
    return result;
}

int CQNLClipMesh::FootPointsInRadius(const CObjPtCloud* polyline, CObjTriMesh* mesh, float radius,
                                     std::vector<CQNLPt>& feet)
{
    std::vector<CQNLPt> records;
    for (const CQNLPt& p : polyline->m_Points) {
        const float pos[3] = {p.x, p.y, p.z};
        float foot[3];
        CQNLMeshTri* tri = mesh->ProjectPoint(pos, radius, foot);
        if (!tri)
            continue;
        const int t = static_cast<int>(tri - mesh->m_Triangles.data());
        // Moved a little towards the centroid, the foot lies strictly inside its triangle, so
        // the plane walks that start there never begin on an edge.
        float c[3];
        mesh->GetTriangleCenter(t, c);
        float d[3];
        Vec3Sub(c, foot, d);
        const float len = std::sqrt(Vec3Dot(d, d));
        // A foot closer to the centroid than the inset takes the centroid itself, which also keeps
        // a length of 0 out of the division.
        for (int k = 0; k < 3; ++k)
            foot[k] = len < kFootInset ? c[k] : foot[k] + kFootInset * d[k] / len;
        // The state holds 3 x triangle with edge part 0: a foot lies on no particular edge, and
        // dividing by 3 gives the triangle.
        records.push_back(Vec3CurvePoint(foot, &tri->nx, 3 * t));
    }
    m_pMonitor->LogFormat("#points = %d, #foot points = %d\n", polyline->GetNumPoints(),
                          static_cast<int>(records.size()));
    ClearFootPoints(records, mesh->GetNumTriangles(), feet);
    return feet.size() >= 2 ? 0 : -1;
}

int CQNLClipMesh::FootPointsAlongNormals(const CObjPtCloud* polyline, CObjTriMesh* mesh,
                                         std::vector<CQNLPt>& feet)
{
    // Every ray starts on a box 10 % larger than the mesh's (about its centre), so it meets
    // the surface from the outside whatever side of it the curve point lies on.
    float b[6];
    mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    QnlGrowBoxAboutCentre(b, 1.1f);
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    std::vector<CQNLPt> records;
    for (const CQNLPt& p : polyline->m_Points) {
        const float pos[3] = {p.x, p.y, p.z};
        const float n[3] = {p.nx, p.ny, p.nz};
        // The ray starts where the line along the normal enters the box, behind the point.
        float start[3] = {pos[0], pos[1], pos[2]};
        float hits[2][3] = {{pos[0], pos[1], pos[2]}, {pos[0], pos[1], pos[2]}};
        int faces[2];
        const bool both = m_pMath->IntersectLineBox(pos, n, b[0], b[1], b[2], b[3], b[4], b[5], hits[0],
                                                    hits[1], &faces[0], &faces[1]);
        // Starting at 0 lets only box hits behind the point replace the start. Hits at -4 and 6
        // along the normal move it to -4; hits at 2 and 8 leave it at the curve point, which then
        // already lies before the box.
        float earliest = 0.0f;
        for (int h = 0; h < (both ? 2 : 1); ++h) { // a missed box leaves hits at the point
            float d[3];
            Vec3Sub(hits[h], pos, d);
            const float along = Vec3Dot(d, n);
            if (along < earliest) {
                earliest = along;
                start[0] = hits[h][0], start[1] = hits[h][1], start[2] = hits[h][2];
            }
        }
        int tri = -1;
        float hit[3];
        grid->FirstHitOnRay(start, n, tri, hit);
        if (tri < 0)
            continue;
        // Only a triangle that faces the ray counts.
        if (m_pMath->AngleBetween(n, &mesh->m_Triangles[tri].nx) < kHalfPi)
            continue;
        // Unlike the feet found by radius, this one is not moved inwards and carries the curve's
        // normal instead of the triangle's. When the first triangle met faces away, the point is
        // dropped; the ray is not followed further.
        records.push_back(Vec3CurvePoint(hit, n, 3 * tri));
    }
    m_pMonitor->LogFormat("#points = %d, #foot points = %d\n", polyline->GetNumPoints(),
                          static_cast<int>(records.size()));
    ClearFootPoints(records, mesh->GetNumTriangles(), feet);
    return feet.size() >= 2 ? 0 : -1;
}

// Keeps one foot per triangle, the first along the curve, even when the curve comes back later.
// Feet in triangles 4, 4, 7, 4, 9 become 4, 7, 9.
void CQNLClipMesh::ClearFootPoints(const std::vector<CQNLPt>& records, int triangleCount, std::vector<CQNLPt>& feet)
{
    std::vector<char> used(static_cast<size_t>(triangleCount), 0);
    feet.clear();
    for (const CQNLPt& r : records) {
        char& u = used[static_cast<size_t>(r.state / 3)];
        if (u)
            continue;
        u = 1;
        feet.push_back(r);
    }
    m_pMonitor->LogFormat("Clear foot points: Deleted %d from %d points\n",
                          static_cast<int>(records.size() - feet.size()), static_cast<int>(records.size()));
}

int CQNLClipMesh::RemoveTripleCrossings(std::vector<CQNLPt>& crossings, CObjTriMesh* mesh, CObjPtCloud* output)
{
    // Every crossing lies on an edge and so touches the triangles on both sides of it; a
    // triangle touched more than twice is passed by a loop of the curve. The touches are
    // counted here, not in the mesh's triangle flags: the mesh is only read.
    std::vector<int> touches(mesh->m_Triangles.size(), 0);
    for (const CQNLPt& p : crossings) {
        const int t = p.state / 3;
        ++touches[static_cast<size_t>(t)];
        int nb = -1;
        QnlNeighbourEdge(mesh, t, p.state % 3, &nb);
        if (nb >= 0)
            ++touches[static_cast<size_t>(nb)];
    }
    // The counts are not lowered as loops go. They only pick candidates; RemoveLoopThrough counts
    // the surviving crossings again and leaves the triangle alone when two or fewer are left.
    for (int a = 0; a < mesh->GetNumTriangles(); ++a)
        if (touches[static_cast<size_t>(a)] > 2)
            RemoveLoopThrough(a, crossings, mesh);

    // Removed crossings were only marked with -1, so that indices stayed valid from loop to loop;
    // they are dropped here.
    output->Clear();
    for (const CQNLPt& p : crossings)
        if (p.state != -1)
            output->AddPoint(p);
    const int n = static_cast<int>(crossings.size());
    const int remaining = output->GetNumPoints();
    m_pMonitor->LogFormat("num section Points: %d, deleted triple isect points: %d, remaining: %d\n", n,
                          n - remaining, remaining);
    return remaining > 2 ? 0 : -1;
}

int CQNLClipMesh::EdgeInTriangle(CObjTriMesh* mesh, int code, int a) const
{
    const int t = code / 3, k = code % 3;
    if (t == a)
        return k;
    return QnlNeighbourEdge(mesh, t, k, nullptr);
}

// Finds the outermost touches of triangle a and marks what lies between them. With n = 100,
// touches at 10, 12 and 20 give first 10 and last 20. Touches at 2, 5 and 97 have a gap of 92
// before 97, so the way over the start is shorter: first 97, last 105, which the modulo turns back
// into 5.
void CQNLClipMesh::RemoveLoopThrough(int a, std::vector<CQNLPt>& crossings, CObjTriMesh* mesh)
{
    const int n = static_cast<int>(crossings.size());
    int first = -1, last = -1, touching = 0;
    for (int i = 0; i < n; ++i) {
        const int code = crossings[i].state;
        if (code == -1)
            continue;
        int nb = -1;
        QnlNeighbourEdge(mesh, code / 3, code % 3, &nb);
        if (code / 3 != a && nb != a)
            continue;
        // The loop is the shorter way between the outermost touches, which may run over the
        // curve's start (then last is counted past n).
        if (touching == 0) {
            first = i;
        } else if (touching == 1) {
            last = i;
            if (i - first >= n / 2) {
                last = n + first;
                first = i;
            }
        } else if (last < n) {
            // Once last is past n, further touches fall between first and n and are already inside
            // the loop, so this branch is no longer entered.
            if (i - last < n / 2) {
                last = i;
            } else {
                first = i;
                last += n;
            }
        }
        ++touching;
    }
    if (touching <= 2)
        return;
    // Entering and leaving over different edges is a real pass: keep its two ends. Entering
    // and leaving over the same edge is a detour through the triangle: drop it whole.
    const int e1 = EdgeInTriangle(mesh, crossings[first % n].state, a);
    const int e2 = EdgeInTriangle(mesh, crossings[last % n].state, a);
    // For first 97, last 105 and n = 100 a real pass removes 98, 99 and 0 to 4, and keeps 97 and
    // 5.
    const int from = e1 != e2 ? first + 1 : first;
    const int to = e1 != e2 ? last - 1 : last;
    if (from > to)
        return;
    m_pMonitor->LogFormat("Triple tri %d, deleted points: %d...%d\n", a, from, to);
    for (int i = from; i <= to; ++i)
        crossings[i % n].state = -1;
}

// A crossing can be coded from either side of its edge. When the two codes name different
// triangles, they are rewritten where needed as seen from the shared one: edge 1 of triangle 4,
// with triangle 9 beyond, becomes 27 plus its edge number in 9 if the other crossing is coded in
// 9. Returns -1 when the crossings have no triangle in common.
int CQNLClipMesh::SharedTriangle(CObjTriMesh* mesh, int& a, int& b)
{
    const int ta = a / 3, tb = b / 3;
    int na = -1, nb = -1;
    const int ea = QnlNeighbourEdge(mesh, ta, a % 3, &na);
    const int eb = QnlNeighbourEdge(mesh, tb, b % 3, &nb);
    if (ta == tb)
        return ta;
    if (ta == nb) {
        b = 3 * ta + eb;
        return ta;
    }
    if (tb == na) {
        a = 3 * tb + ea;
        return tb;
    }
    if (na >= 0 && na == nb) {
        a = 3 * na + ea;
        b = 3 * na + eb;
        return na;
    }
    return -1;
}

int CQNLClipMesh::CheckPolyline(CObjTriMesh* mesh, const CObjPtCloud* curve, int& holes)
{
    holes = 0;
    const int n = curve->GetNumPoints();
    if (n == 0)
        return 0;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    int previous = -1;
    // n + 1 pairs: the first pair once more at the end, so its triangle is checked against
    // the closing pair's.
    for (int i = 0; i <= n; ++i) {
        int a = curve->m_Points[i % n].state, b = curve->m_Points[(i + 1) % n].state;
        if (a < 0 || b < 0)
            return -1;
        // Counts pairs with a crossing on the mesh border, not border edges: one such crossing
        // belongs to more than one pair. Forgetting previous skips the adjacency test across the
        // gap.
        if (edges->GetNeighbourIndex(a / 3, a % 3) < 0 || edges->GetNeighbourIndex(b / 3, b % 3) < 0) {
            ++holes;
            previous = -1;
            continue;
        }
        const int shared = SharedTriangle(mesh, a, b);
        if (shared < 0)
            return -1;
        if (previous >= 0) {
            bool adjacent = false;
            // Each crossing leads over an edge into the next triangle, so shared has to be a
            // neighbour of previous; staying in the same triangle fails as well.
            for (int k = 0; k < 3; ++k)
                adjacent = adjacent || edges->GetNeighbourIndex(previous, k) == shared;
            if (!adjacent)
                return -1;
        }
        previous = shared;
    }
    return 0;
}

bool CQNLClipMesh::IsClosed(const CObjPtCloud* polyline)
{
    const int n = polyline->GetNumPoints();
    if (n < 2)
        return false;
    CQNLPtCloudFunc func;
    const float length = func.PolylineLength(polyline, 0);
    const CQNLPt &p = polyline->m_Points.front(), &q = polyline->m_Points.back();
    const float d = std::sqrt(m_pMath->SquaredDistance(&p.x, &q.x));
    // Closed means that the gap between the ends is at most three mean segments: 11 points over a
    // length of 10 have a mean of 1, so a gap up to 3 passes.
    return d <= 3.0f * length / static_cast<float>(n - 1);
}

void CQNLClipMesh::SetTowardsViewer(const float* direction)
{
    for (int k = 0; k < 3; ++k)
        m_TowardsViewer[k] = direction[k];
}

bool CQNLClipMesh::CurveObjectToPolyline(CQNLObject* curve, CObjPtCloud& polyline, bool& closed)
{
    // Towards the viewer: a projection along the normals then hits the surface the user sees.
    const float* dir = m_TowardsViewer;
    polyline.m_Points.clear();
    closed = false;
    switch (curve->GetType()) {
    case CQNLObject::kPtCloud:
        polyline.m_Points = static_cast<CObjPtCloud*>(curve)->m_Points;
        closed = IsClosed(&polyline);
        break;
    case CQNLObject::kLine: {
        const CObjLine* line = static_cast<CObjLine*>(curve);
        CQNLPt p{};
        line->GetStartPoint(p.x, p.y, p.z);
        polyline.AddPoint(p);
        line->GetEndPoint(p.x, p.y, p.z);
        polyline.AddPoint(p);
        break;
    }
    case CQNLObject::kCircle:
        static_cast<CObjCircle*>(curve)->UpdateSamples(1000, &polyline);
        closed = true;
        break;
    default:
        return false;
    }
    // Normals a point cloud brought along are replaced in the copy. They matter to ProjectPolyline
    // only for a negative radius; FootPointsInRadius does not read them.
    for (CQNLPt& p : polyline.m_Points) {
        p.nx = dir[0];
        p.ny = dir[1];
        p.nz = dir[2];
    }
    return true;
}

int CQNLClipMesh::ProjectCurveObject(CQNLObject* curve, CObjTriMesh* mesh, float radius, CObjPtCloud* output)
{
    CObjPtCloud polyline;
    bool closed = false;
    if (!CurveObjectToPolyline(curve, polyline, closed))
        return -1;
    return ProjectPolyline(&polyline, closed, mesh, output, radius);
}

int CQNLClipMesh::SnapEndsToBorder(const CObjPtCloud* polyline, CObjTriMesh* mesh, float radius,
                                   std::vector<CQNLPt>& feet)
{
    CQNLPt ends[2];
    for (int e = 0; e < 2; ++e) {
        const CQNLPt& p = e == 0 ? polyline->m_Points.front() : polyline->m_Points.back();
        const float pos[3] = {p.x, p.y, p.z};
        float foot[3];
        // Along normals the radius is negative: the nearest triangle is then taken unlimited.
        CQNLMeshTri* tri = mesh->ProjectPoint(pos, radius < 0.0f ? 1e30f : radius, foot);
        if (!tri)
            return -1;
        const int t = static_cast<int>(tri - mesh->m_Triangles.data());
        int border[3], nb = 0;
        for (int k = 0; k < 3; ++k)
            if (mesh->GetEdges()->GetNeighbourIndex(t, k) < 0)
                border[nb++] = k;
        // Without a border edge the end cannot be snapped, and a triangle with three has no
        // neighbour the curve could go on into. The feet are changed only after both ends are
        // found, so a failure leaves them as they were.
        if (nb == 0 || nb == 3)
            return -1;
        float best = 1e30f, point[3] = {0, 0, 0};
        int bestEdge = -1;
        for (int i = 0; i < nb; ++i) {
            const int k = border[i];
            const CQNLPt& a = mesh->m_Points[tri->v[k]];
            const CQNLPt& b = mesh->m_Points[tri->v[(k + 1) % 3]];
            const float A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z};
            float ab[3], af[3];
            Vec3Sub(B, A, ab);
            Vec3Sub(foot, A, af);
            const float len2 = Vec3Dot(ab, ab);
            float s = len2 > 0.0f ? Vec3Dot(af, ab) / len2 : 0.0f;
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            float c[3], d[3];
            for (int j = 0; j < 3; ++j)
                c[j] = A[j] + s * ab[j];
            Vec3Sub(c, foot, d);
            const float dist = Vec3Dot(d, d);
            // The distance is compared at the true nearest point and only the stored point is held
            // off the corners: s = 0.02 is judged at 0.02 but placed at 0.1.
            if (dist < best) {
                // Never closer than a tenth of the edge to a corner.
                const float u = s < 0.1f ? 0.1f : (s > 0.9f ? 0.9f : s);
                for (int j = 0; j < 3; ++j)
                    point[j] = (1.0f - u) * A[j] + u * B[j];
                best = dist;
                bestEdge = k;
            }
        }
        // Here the edge part of the state is real, since the end lies on that border edge.
        ends[e] = Vec3CurvePoint(point, &tri->nx, 3 * t + bestEdge);
    }
    // The ends are added after ClearFootPoints has run, so an end may lie in the same triangle as
    // the foot next to it.
    feet.insert(feet.begin(), ends[0]);
    feet.push_back(ends[1]);
    return 0;
}
