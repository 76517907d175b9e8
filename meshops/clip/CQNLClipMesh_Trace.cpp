// Connecting two foot points on a mesh by the edge crossings of a plane section between them.

#include "meshops/clip/CQNLClipMesh.h"

#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"

namespace {

// The three trials tilt the section plane by -10, -3.33 and +3.33 degrees about the chord, so the
// untilted plane itself is not among them.
constexpr float kFirstTilt = -0.17453294f; // -10 degrees
constexpr float kTiltStep = 0.11635529f;   // +6.6667 degrees
constexpr float kMinSingleAngle = 0.5235988f; // 30 degrees
constexpr float kMaxSingleAngle = 2.6179938f; // 150 degrees
constexpr int kMaxSteps = 1000;

// R holds the matrix row by row. The old components are copied first because v is overwritten in
// place.
void Rotate(const float* R, float* v)
{
    const float x = v[0], y = v[1], z = v[2];
    v[0] = R[0] * x + R[1] * y + R[2] * z;
    v[1] = R[3] * x + R[4] * y + R[5] * z;
    v[2] = R[6] * x + R[7] * y + R[8] * z;
}

} // namespace

// The shortest usable trace of the trial planes replaces the points of output, while the path
// search used when none is usable appends to them, so the two agree only for an output that
// arrives empty. The result is -1 only when no plane can be set up; 0 does not prove that
// crossings were found.
int CQNLClipMesh::ConnectFootPoints(const CQNLPt& A, const CQNLPt& B, CObjTriMesh* mesh, CObjPtCloud* output)
{
    float n[3] = {A.nx + B.nx, A.ny + B.ny, A.nz + B.nz};
    if (m_pMath->Normalize(n[0], n[1], n[2]) != 0)
        return -1;
    float d[3];
    Vec3Sub(&B.x, &A.x, d);
    float m[3];
    Vec3Cross(d, n, m);
    // Fails when the foot points coincide or the chord runs along the summed normal, since neither
    // case defines a plane.
    if (m_pMath->Normalize(m[0], m[1], m[2]) != 0)
        return -1;
    float u[3] = {d[0], d[1], d[2]};
    m_pMath->Normalize(u[0], u[1], u[2]);
    mesh->UpdateEdges();

    // m is a direction, so it turns about the origin and the translation t goes unused.
    static const float kOrigin[3] = {0, 0, 0};
    float R[9], t[3], step[9];
    m_pMath->RotationAboutAxis(kOrigin, u, kFirstTilt, R, t);
    Rotate(R, m);
    m_pMath->RotationAboutAxis(kOrigin, u, kTiltStep, step, t);

    bool found = false;
    float best = 0.0f;
    for (int trial = 0; trial < 3; ++trial) {
        if (trial > 0)
            Rotate(step, m);
        m_WorkPolyline.Clear();
        const float length = TracePlaneSection(mesh, A, B, m, &m_WorkPolyline);
        if (length < 0.0f)
            continue;
        if (m_WorkPolyline.GetNumPoints() == 1) {
            // Neighbouring triangles: a plane that grazes the shared edge's triangle gives an
            // unreliable crossing.
            const CQNLMeshTri& tri = mesh->m_Triangles[m_WorkPolyline.m_Points[0].state / 3];
            // An angle near 0 or 180 degrees means that the plane lies almost flat in the
            // triangle; at 90 degrees it cuts straight through.
            const float angle = m_pMath->AngleBetween(&tri.nx, m);
            if (angle < kMinSingleAngle || angle > kMaxSingleAngle)
                continue;
        }
        if (!found || length < best) {
            output->m_Points = m_WorkPolyline.m_Points;
            best = length;
            found = true;
        }
    }
    if (found)
        return 0;
    // No plane traces the segment (it runs along edges, through a vertex or stays in one
    // triangle): the shortest path over edge nodes connects it instead. When even that finds
    // nothing the segment stays without crossings and the check of the curve reports the gap.
    if (!m_bAStarInitialised) {
        m_AStar.Init(mesh, 3, true);
        m_bAStarInitialised = true;
    }
    m_WorkPolyline.Clear();
    const float a[3] = {A.x, A.y, A.z}, b[3] = {B.x, B.y, B.z};
    m_AStar.Search(A.state / 3, a, B.state / 3, b, &m_WorkPolyline);
    m_AStar.Reset();
    const int count = m_WorkPolyline.GetNumPoints();
    // Only the inner points of the path are appended: indices 1 to 3 of five points, none of two.
    for (int i = 1; i + 1 < count; ++i)
        output->m_Points.push_back(m_WorkPolyline.m_Points[i]);
    return 0;
}

// Walks from A's triangle over one crossed edge after another until the next triangle is B's. The
// second pass leaves the start triangle the other way, which can still reach B round a closed
// section. When both passes fail, output is emptied and the result is -1.
float CQNLClipMesh::TracePlaneSection(CObjTriMesh* mesh, const CQNLPt& A, const CQNLPt& B, const float* m,
                                      CObjPtCloud* output)
{
    const int start = A.state / 3, goal = B.state / 3;
    if (mesh->GetMaxEdgeLength() < 0.0f)
        mesh->CalcMaxEdgeLength();
    const float tolerance = 0.1f * mesh->GetMaxEdgeLength();
    const float chord = std::sqrt(m_pMath->SquaredDistance(&A.x, &B.x));
    for (int pass = 0; pass < 2; ++pass) {
        const bool forward = pass == 0;
        output->Clear();
        int current = start, edge = -1;
        float length = 0.0f;
        const CQNLPt& from = forward ? A : B;
        float previous[3] = {from.x, from.y, from.z};
        for (int steps = 0; steps < kMaxSteps; ++steps) {
            float X[3];
            int nextEntry = -1;
            // edge goes in as the entry edge, -1 in the start triangle, and comes back as the exit
            // edge; nextEntry is that same edge in the neighbour's numbering.
            const int next = CrossTriangle(mesh, current, &A.x, &B.x, m, tolerance, X, edge, nextEntry, forward);
            if (next < 0)
                break;
            // The state packs triangle and edge: edge 1 of triangle 12 gives 37, and 37 / 3 is 12
            // again. It needs current before the walk moves on.
            output->AddPoint(Vec3CurvePoint(X, nullptr, edge + 3 * current));
            length += std::sqrt(m_pMath->SquaredDistance(previous, X));
            for (int c = 0; c < 3; ++c)
                previous[c] = X[c];
            // Gives up on long detours: with a chord of 3 the walk ends once its length exceeds
            // 15.
            if (length > 5.0f * chord)
                break;
            if (next == goal)
                return length;
            if (next == start)
                break;
            current = next;
            edge = nextEntry;
        }
    }
    output->Clear();
    return -1.0f;
}

int CQNLClipMesh::CrossTriangle(CObjTriMesh* mesh, int triangle, const float* A, const float* B, const float* m,
                                float tolerance, float* X, int& edge, int& nextEntry, bool forward)
{
    const CQNLMeshTri& tri = mesh->m_Triangles[triangle];
    const float* V[3];
    float s[3];
    for (int k = 0; k < 3; ++k) {
        V[k] = &mesh->m_Points[tri.v[k]].x;
        // With a tolerance of 0.2, a distance of 0.05 becomes 0.2 and 0 becomes -0.2. This keeps
        // crossings off the corners and the divisor of w above zero.
        s[k] = m_pMath->SignedPlaneDistance(V[k], A, m);
        // No corner lies on the plane: one there counts as below it.
        if (s[k] > 0.0f && s[k] < tolerance)
            s[k] = tolerance;
        else if (s[k] <= 0.0f && s[k] >= -tolerance)
            s[k] = -tolerance;
    }
    const int entry = edge;
    int exit = -1;
    float bestParam = 0.0f;
    float exitPoint[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;
        // Three signs give either no crossed edge or two, so an entered triangle has one way out
        // besides its entry.
        if (k == entry || (s[k] > 0.0f) == (s[k1] > 0.0f))
            continue;
        // Distances of 0.2 and -0.6 give w = 0.25, a quarter of the way from corner k to k1.
        const float w = std::fabs(s[k]) / (std::fabs(s[k]) + std::fabs(s[k1]));
        float P[3];
        for (int c = 0; c < 3; ++c)
            P[c] = V[k][c] + (V[k1][c] - V[k][c]) * w;
        if (entry >= 0) {
            // An entered triangle is left over its first other crossed edge.
            exit = k;
            for (int c = 0; c < 3; ++c)
                exitPoint[c] = P[c];
            break;
        }
        // In the start triangle the walk leaves towards B (forwards) or away from it.
        float param = 0.0f, foot[3];
        if (forward)
            m_pMath->PointLineDistance(P, A, B, &param, foot);
        else
            m_pMath->PointLineDistance(P, B, A, &param, foot);
        // The first crossing is taken whatever its parameter, which may be negative; the second
        // must beat it.
        if (exit < 0 || param > bestParam) {
            exit = k;
            bestParam = param;
            for (int c = 0; c < 3; ++c)
                exitPoint[c] = P[c];
        }
    }
    if (exit < 0)
        return -1;
    int neighbour = -1;
    const int e = QnlNeighbourEdge(mesh, triangle, exit, &neighbour);
    if (neighbour < 0)
        return -1;
    for (int c = 0; c < 3; ++c)
        X[c] = exitPoint[c];
    edge = exit;
    nextEntry = e;
    return neighbour;
}
