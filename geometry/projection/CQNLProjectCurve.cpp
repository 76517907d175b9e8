/*
 * Finds a foot on a triangle mesh for each input point and hands the feet on as point records.
 * ProjectPoints binds the mesh, builds its grid and edge data, then lets one of two searches fill
 * m_Scratch with one record per input point, misses included. Only after the search reports
 * success are the hits copied to the output. The searches read m_pMesh and its prepared data, so
 * calling them directly requires that setup first. The border test and the marker lines belong to
 * the radius search; the direction search casts rays through the grid instead.
 */
#include "geometry/projection/CQNLProjectCurve.h"

#include <algorithm>
#include <cmath>

#include "core/model/CQNLObject.h"
#include "core/math/QnlBoxGrowth.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// An absolute length in mesh units, not scaled to triangle size. It serves both as the tolerance
// for lying on the surface or an edge line and as the length of the nudge, so changing it affects
// both.
constexpr float kInset = 0.001f;

CQNLPt Record(const float* position, const float* normal, int state)
{
    CQNLPt p;
    p.x = position[0], p.y = position[1], p.z = position[2];
    if (normal)
        p.nx = normal[0], p.ny = normal[1], p.nz = normal[2];
    p.state = state;
    return p;
}

} // namespace

CQNLProjectCurve::CQNLProjectCurve() = default;

CQNLProjectCurve::~CQNLProjectCurve()
{
    for (CQNLObject* o : m_OwnedObjects)
        delete o;
}

int CQNLProjectCurve::ProjectPoints(const CObjPtCloud* points, unsigned char, CObjTriMesh* mesh, CObjPtCloud* output,
                                    float radius, const float* direction)
{
    const int timer = m_pMonitor->StartTimer();
    m_pMesh = mesh;
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    mesh->UpdateEdges();
    m_bMarkerLines = 1;
    // Both searches append, so records of an earlier call would otherwise be copied out again.
    m_Scratch.clear();
    const int result = direction ? ProjectPointsAlongDirection(points, m_Scratch, direction)
                                 : ProjectPointsInRadius(points, m_Scratch, radius);
    if (result != 0) {
        m_pMonitor->LogElapsed(timer, "Projecting points");
        return -1;
    }
    // State 0 is a valid hit on triangle 0; only the misses, marked -1, are dropped.
    for (const CQNLPt& p : m_Scratch)
        if (p.state >= 0)
            output->AddPoint(p);
    output->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Projecting points");
    return 0;
}

int CQNLProjectCurve::ProjectPointsInRadius(const CObjPtCloud* points, std::vector<CQNLPt>& output, float radius)
{
    int feet = 0;
    for (const CQNLPt& p : points->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float F[3];
        const CQNLMeshTri* t = ProjectPoint(P, radius, F);
        if (!t) {
            output.push_back(Record(P, nullptr, -1));
            continue;
        }
        const float* tn = &t->nx;
        float n[3] = {P[0] - F[0], P[1] - F[1], P[2] - F[2]};
        // A point on the surface has no offset to take a direction from.
        if (std::fabs(n[0]) <= kInset && std::fabs(n[1]) <= kInset && std::fabs(n[2]) <= kInset) {
            n[0] = tn[0], n[1] = tn[1], n[2] = tn[2];
        } else {
            m_pMath->Normalize(n[0], n[1], n[2]);
            if (n[0] * tn[0] + n[1] * tn[1] + n[2] * tn[2] <= 0.0f)
                n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
        }
        // Pointer subtraction gives the index because t points into m_Triangles. Triangle 7 is
        // recorded as state 21.
        const int index = static_cast<int>(t - m_pMesh->m_Triangles.data());
        output.push_back(Record(F, n, 3 * index));
        ++feet;
    }
    m_pMonitor->LogFormat("#points = %d, #foot points = %d\n", points->GetNumPoints(), feet);
    return feet > 1 ? 0 : -1;
}

int CQNLProjectCurve::ProjectPointsAlongDirection(const CObjPtCloud* points, std::vector<CQNLPt>& output,
                                                  const float* direction)
{
    const float D[3] = {direction[0], direction[1], direction[2]};
    // Not normalised: the records' normals keep the length of the caller's direction.
    const float d[3] = {-D[0], -D[1], -D[2]};
    // The rays start on a box 10 % larger than the mesh's, grown about its centre, so that
    // they meet the surface from outside whichever side of it the point lies on.
    float b[6];
    m_pMesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    QnlGrowBoxAboutCentre(b, 1.1f);
    const CQNLMeshGrid* grid = m_pMesh->GetMeshGrid();
    int feet = 0;
    for (const CQNLPt& p : points->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        // The ray starts where the line through the point leaves the box towards -D (the
        // point itself when it lies beyond), so a point behind the mesh finds it too.
        float start[3] = {P[0], P[1], P[2]};
        float ends[2][3];
        int faces[2];
        if (m_pMath->IntersectLineBox(P, d, b[0], b[1], b[2], b[3], b[4], b[5], ends[0], ends[1], &faces[0], &faces[1])) {
            // Starting at zero ignores box ends on the D side of the point. With d = (0, 0, 1), a
            // point at z = 2 and ends at z = -0.5 and 10.5, the values are -2.5 and 8.5, so the
            // ray starts at 10.5. For a point at z = 12 both are negative and it starts at the
            // point.
            float farthest = 0.0f;
            for (const float* e : ends) {
                const float along = (e[0] - P[0]) * d[0] + (e[1] - P[1]) * d[1] + (e[2] - P[2]) * d[2];
                if (along > farthest)
                    farthest = along, start[0] = e[0], start[1] = e[1], start[2] = e[2];
            }
        }
        int tri = -1;
        float hit[3];
        grid->FirstHitOnRay(start, D, tri, hit);
        // The index check must come first, as -1 cannot index the triangles. A first hit whose
        // normal is over 90 degrees from -D makes the point a miss; triangles farther along the
        // ray are not tried.
        if (tri < 0 || m_pMath->AngleBetween(&m_pMesh->m_Triangles[tri].nx, d) > 1.5707964f) {
            output.push_back(Record(P, nullptr, -1));
            continue;
        }
        const CQNLMeshTri& t = m_pMesh->m_Triangles[tri];
        NudgeIntoTriangle(hit, &m_pMesh->m_Points[t.v[0]].x, &m_pMesh->m_Points[t.v[1]].x, &m_pMesh->m_Points[t.v[2]].x);
        output.push_back(Record(hit, d, 3 * tri));
        ++feet;
    }
    m_pMonitor->LogFormat("#points = %d, #foot points = %d\n", points->GetNumPoints(), feet);
    return feet > 1 ? 0 : -1;
}

bool CQNLProjectCurve::OnBorder(int triangle, int code) const
{
    const CQNLMeshEdges* edges = m_pMesh->GetEdges();
    // Codes 1 to 3 name an edge and 4 to 6 a corner: code 2 tests the neighbour across edge 1,
    // code 5 looks at corner v[1]. Any other code is not on the border.
    if (code >= 1 && code <= 3)
        return edges->GetNeighbourIndex(triangle, code - 1) < 0;
    if (code < 4 || code > 6)
        return false;
    // A vertex of the border: an open edge starts at it in one of its triangles.
    const int v = m_pMesh->m_Triangles[triangle].v[code - 4];
    std::vector<CQNLMeshTri*> fan;
    edges->GetVertexTriangles(v, fan);
    const CQNLMeshTri* base = m_pMesh->m_Triangles.data();
    for (const CQNLMeshTri* T : fan)
        for (int c = 0; c < 3; ++c)
            if (T->v[c] == v && edges->GetNeighbourIndex(static_cast<int>(T - base), c) < 0)
                return true;
    return false;
}

const CQNLMeshTri* CQNLProjectCurve::ProjectPoint(const float* position, float radius, float* foot)
{
    float F[3];
    const CQNLMeshTri* t = m_pMesh->ProjectPoint(position, radius, F);
    if (!t)
        return nullptr;
    const float* A = &m_pMesh->m_Points[t->v[0]].x;
    const float* B = &m_pMesh->m_Points[t->v[1]].x;
    const float* C = &m_pMesh->m_Points[t->v[2]].x;
    int code = 0;
    // Recomputes the foot on the triangle found, to learn whether it lies on an edge or a corner.
    // The code describes the foot before the nudge, so the border test uses the true position.
    m_pMath->PointTriangleDistance(position, A, B, C, F, &code);
    const int index = static_cast<int>(t - m_pMesh->m_Triangles.data());
    if (OnBorder(index, code)) {
        if (m_bMarkerLines)
            QnlViewMarkers().AddMarkerLine(position, F, 1.0f, 0);
        return nullptr;
    }
    NudgeIntoTriangle(F, A, B, C);
    if (m_bMarkerLines)
        QnlViewMarkers().AddMarkerLine(position, F, 1.0f, 2);
    // Written only on success; after a null return the caller's foot is unchanged.
    foot[0] = F[0], foot[1] = F[1], foot[2] = F[2];
    return t;
}

void CQNLProjectCurve::NudgeIntoTriangle(float* point, const float* A, const float* B, const float* C)
{
    const float* corners[3] = {A, B, C};
    float nearest = -1.0f;
    for (int k = 0; k < 3; ++k) {
        float t, f[3];
        const float d = m_pMath->PointLineDistance(point, corners[k], corners[(k + 1) % 3], &t, f);
        if (nearest < 0.0f || d < nearest)
            nearest = d;
    }
    if (nearest > kInset)
        return;
    const float centroid[3] = {(A[0] + B[0] + C[0]) / 3.0f, (A[1] + B[1] + C[1]) / 3.0f, (A[2] + B[2] + C[2]) / 3.0f};
    float v[3] = {centroid[0] - point[0], centroid[1] - point[1], centroid[2] - point[2]};
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Stops the step from overshooting the centroid and keeps the division below away from a zero
    // length.
    if (len < kInset) {
        point[0] = centroid[0], point[1] = centroid[1], point[2] = centroid[2];
        return;
    }
    // For corners (0,0,0), (3,0,0), (0,3,0) the centroid is (1,1,0), so a point at (1,0,0) moves
    // to (1,0.001,0).
    for (int c = 0; c < 3; ++c)
        point[c] += kInset * v[c] / len;
}
