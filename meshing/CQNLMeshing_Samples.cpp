// Extending a mesh over sample points: the mesh is copied, samples near its border or on its
// surface are excluded, its open edges become the front and the front grows into the samples.

#include <cmath>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshing/CQNLMeshing.h"

namespace {
// Progress at the fraction (0..1); ESC cancels.
void Report(float fraction)
{
    // The bar takes thousandths, so 0.25 is sent as 250. The exception passes straight through
    // PrepareSamples and MeshSamples, so their remaining steps do not run after a cancel.
    if (QnlProgress().SetProgress(static_cast<int>(fraction * 1000.0f)))
        throw CCancelException();
}

// fraction of the way from a to b after i of n steps.
float Between(float a, float b, int i, int n)
{
    // For n = 0 the start a comes back instead of a division by zero. The callers pass i below n,
    // so b itself is not reached: a = 0, b = 0.5, i = 3, n = 4 give 0.375.
    return n > 0 ? a + (b - a) * static_cast<float>(i) / static_cast<float>(n) : a;
}
} // namespace

// PrepareSamples fills the first half of the progress range and Advance the second. The border
// cloud may be null or empty; base, samples and result are dereferenced unchecked.
int CQNLMeshing::MeshSamples(CObjTriMesh* base, CObjPtCloud* samples, int exclusionMode, CObjPtCloud* border,
                             float radius, float maxAngle, CObjTriMesh* result)
{
    const int total = m_pMonitor->StartTimer();
    int timer = m_pMonitor->StartTimer();
    m_fSearchRadius = radius;
    m_fMaxAngle = maxAngle;
    // Progress bounds are kept in thousandths: 200 and 600 give s = 0.2, e = 0.6 and mid = 0.4.
    const float s = m_nProgressStart * 0.001f, e = m_nProgressEnd * 0.001f, mid = s + (e - s) * 0.5f;
    PrepareSamples(base, samples, exclusionMode, border, result, s, mid);
    // Both counts are taken before Advance runs, so the divisor W - V in its progress callback
    // stays fixed. W = 1400, V = 1000 and m_nCreated = 100 give done = 0.25.
    const int W = m_pCloud->GetNumPoints(), V = result->GetNumPoints();
    m_pMonitor->LogElapsed(timer, "Ini meshing");

    timer = m_pMonitor->StartTimer();
    m_PartPoints.clear();
    Advance([&] {
        const float done = W > V ? static_cast<float>(m_nCreated) / static_cast<float>(W - V) : 0.0f;
        Report(done * (e - mid) + mid);
    }, false);
    m_PartPoints.clear();
    m_pMonitor->LogElapsed(timer, "Meshing iteration");
    // The edges and grid from PrepareSamples describe the mesh before it grew, so they are dropped
    // before box, edges and normals are computed from the final triangles.
    result->DropDerivedData();
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    m_pMonitor->LogElapsed(total, "Meshing");
    m_pMonitor->LogFormat("In: %d tris, %d sample points, %d border points, out: %d tris\n", base->GetNumTriangles(),
                          samples->GetNumPoints(), border ? border->GetNumPoints() : 0, result->GetNumTriangles());
    m_nCreated = 0;
    return 0;
}

// The state field changes its meaning on the way. In samples, -1 is kept and -2 excluded. In the
// work cloud it is the result vertex a point was copied from, or -1 for a sample. In the result it
// is the work index until step 6 replaces it with the open-edge count.
void CQNLMeshing::PrepareSamples(CObjTriMesh* base, CObjPtCloud* samples, int exclusionMode, CObjPtCloud* border,
                                 CObjTriMesh* result, float start, float end)
{
    // Step 1 reports up to midpoint, step 3 up to threeQuarters and step 4 up to end; a range of 0
    // to 0.5 is split at 0.25 and 0.375.
    const float midpoint = start + (end - start) * 0.5f, threeQuarters = 0.25f * start + 0.75f * end;

    // Step 1: the base mesh into the result and its vertices into the own work cloud.
    int timer = m_pMonitor->StartTimer();
    const float L = base->GetAverageEdgeLength();
    *result = *base;
    m_pMesh = result;
    m_OwnCloud.Clear();
    m_pCloud = &m_OwnCloud;
    m_OwnCloud.m_Points.reserve(result->m_Points.size());
    for (CQNLPt& p : result->m_Points)
        p.state = -1;
    const int triangles = result->GetNumTriangles();
    // Maps a result vertex to its work index. Vertices that no triangle uses stay at -1 and do not
    // enter the work cloud. If the first triangle is (5, 2, 7), these vertices become work points
    // 0, 1 and 2.
    std::vector<int> workOf(result->m_Points.size(), -1);
    for (int t = 0; t < triangles; ++t) {
        Report(Between(start, midpoint, t, triangles));
        for (int v : result->m_Triangles[static_cast<size_t>(t)].v)
            if (workOf[static_cast<size_t>(v)] < 0) {
                CQNLPt copy = result->m_Points[static_cast<size_t>(v)];
                copy.state = v;
                workOf[static_cast<size_t>(v)] = m_OwnCloud.GetNumPoints();
                result->m_Points[static_cast<size_t>(v)].state = m_OwnCloud.GetNumPoints();
                m_OwnCloud.AddPoint(copy);
            }
    }
    m_pMonitor->LogElapsed(timer, "  Step 1");

    // Step 2: samples near a border edge are excluded.
    timer = m_pMonitor->StartTimer();
    // Marks left by an earlier run on the same samples would otherwise count as exclusions.
    for (CQNLPt& p : samples->m_Points)
        p.state = -1;
    result->BuildEdges();
    const CQNLMeshEdges* edges = result->GetEdges();
    const bool haveSamples = samples->GetNumPoints() > 0;
    if (haveSamples) {
        samples->CalcBoundingBox();
        samples->CalcAvgPointDistance();
        samples->BuildGrid(3.0f * samples->m_fAvgPointDistance);
    }
    // Edge k runs from corner k to corner (k + 1) % 3, so edge 2 joins v[2] and v[0]. A negative
    // neighbour index means that no triangle lies on the other side.
    auto isBorderEdge = [&](int t, int k) { return edges->GetNeighbourIndex(t, k) < 0; };
    std::vector<CQNLPt*> near;
    if (haveSamples)
        for (int t = 0; t < triangles; ++t)
            for (int k = 0; k < 3; ++k) {
                if (!isBorderEdge(t, k))
                    continue;
                const CQNLMeshTri& tri = result->m_Triangles[static_cast<size_t>(t)];
                // A and B are read as arrays of three floats, which relies on x, y and z lying
                // next to each other in CQNLPt.
                const float* A = &result->m_Points[static_cast<size_t>(tri.v[k])].x;
                const float* B = &result->m_Points[static_cast<size_t>(tri.v[(k + 1) % 3])].x;
                const float centre[3] = {0.5f * (A[0] + B[0]), 0.5f * (A[1] + B[1]), 0.5f * (A[2] + B[2])};
                float dir[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
                const float l = std::sqrt(m_pMath->SquaredDistance(A, B));
                m_pMath->Normalize(dir[0], dir[1], dir[2]);
                near.clear();
                CQNLCloudGrid* grid = samples->GetGrid();
                // The cylinder along the edge and the balls at its two ends form a capsule of
                // radius 0.5 L, so samples just beyond a corner are caught as well. The three
                // queries share one list, cleared once per edge; a sample found twice is merely
                // marked twice.
                grid->GetPointsInCylinder(centre, dir, near, 0.5f * L, 0.5f * l, -2.0f);
                grid->GetPointsInRadius(A[0], A[1], A[2], near, 0.5f * L);
                grid->GetPointsInRadius(B[0], B[1], B[2], near, 0.5f * L);
                // The marks take effect because the grid hands out pointers to the points of
                // samples themselves, whose state steps 3 and 4 read.
                for (CQNLPt* p : near)
                    p->state = -2;
            }
    m_pMonitor->LogElapsed(timer, "  Step 2");

    // Step 3: samples the base already covers are excluded.
    timer = m_pMonitor->StartTimer();
    // With another exclusionMode only the marks of step 2 count, and samples lying on the base
    // surface are kept.
    if (exclusionMode == 1 && haveSamples && triangles > 0) {
        std::vector<char> borderVertex(result->m_Points.size(), 0);
        for (int t = 0; t < triangles; ++t)
            for (int k = 0; k < 3; ++k)
                if (isBorderEdge(t, k)) {
                    const CQNLMeshTri& tri = result->m_Triangles[static_cast<size_t>(t)];
                    borderVertex[static_cast<size_t>(tri.v[k])] = 1;
                    borderVertex[static_cast<size_t>(tri.v[(k + 1) % 3])] = 1;
                }
        result->UpdateMeshGrid(3.0f * result->GetAverageEdgeLength());
        const CQNLMeshGrid* grid = result->GetMeshGrid();
        const int n = samples->GetNumPoints();
        for (int i = 0; i < n; ++i) {
            Report(Between(midpoint, threeQuarters, i, n));
            CQNLPt& p = samples->m_Points[static_cast<size_t>(i)];
            if (p.state == -2)
                continue;
            float u = 0.0f, v = 0.0f, d = 0.0f;
            int code = -1;
            // The code tells where on the triangle the closest point lies: 0 in the face, 1 to 3
            // on edge code - 1, 4 to 6 at corner code - 4. On a border edge or border vertex the
            // sample may lie outside the outline, where the mesh is to grow, so it is kept. Code 2
            // means edge 1, which covers the sample only if that edge has a neighbour.
            const CQNLMeshTri* hit = grid->FindClosestTriangle(&p.x, 2.0f * L, u, v, d, code, 0);
            if (!hit)
                continue;
            // The index comes from pointer subtraction, so the grid must return elements of
            // result->m_Triangles.
            const int t = static_cast<int>(hit - result->m_Triangles.data());
            bool covered = code == 0;
            if (code >= 1 && code <= 3)
                covered = !isBorderEdge(t, code - 1);
            else if (code >= 4 && code <= 6)
                covered = !borderVertex[static_cast<size_t>(hit->v[code - 4])];
            if (covered)
                p.state = -2;
        }
    }
    int kept = 0;
    for (const CQNLPt& p : samples->m_Points)
        kept += p.state == -1 ? 1 : 0;
    m_pMonitor->LogElapsed(timer, "  Step 3");

    // Step 4: the kept samples join the work cloud; the result's open edges form the front.
    timer = m_pMonitor->StartTimer();
    // Samples are appended behind the base vertices, so the indices in workOf stay valid. The grid
    // is built only after the last point is in.
    m_OwnCloud.m_Points.reserve(m_OwnCloud.m_Points.size() + static_cast<size_t>(kept));
    for (const CQNLPt& p : samples->m_Points)
        if (p.state == -1)
            m_OwnCloud.AddPoint(p);
    m_Edges.Init(&m_OwnCloud, result);
    for (int t = 0; t < triangles; ++t) {
        Report(Between(threeQuarters, end, t, triangles));
        const CQNLMeshTri& tri = result->m_Triangles[static_cast<size_t>(t)];
        const float n[3] = {tri.nx, tri.ny, tri.nz};
        // Half-edges are entered with work indices, not result vertex indices, because m_Edges was
        // initialised on the work cloud.
        for (int m = 0; m < 3; ++m)
            m_Edges.AddHalfEdge(workOf[static_cast<size_t>(tri.v[m])], workOf[static_cast<size_t>(tri.v[(m + 1) % 3])],
                                n, -1, t);
    }
    for (int w = 0; w < m_OwnCloud.GetNumPoints(); ++w) {
        const int s = m_OwnCloud.m_Points[static_cast<size_t>(w)].state;
        if (s >= 0)
            result->m_Points[static_cast<size_t>(s)].state = w;
    }
    if (m_OwnCloud.GetNumPoints() > 0) {
        m_OwnCloud.CalcBoundingBox();
        m_OwnCloud.CalcAvgPointDistance();
        m_OwnCloud.BuildGrid(3.0f * m_OwnCloud.m_fAvgPointDistance);
    }
    const bool haveBorder = border && border->GetNumPoints() > 0;
    // Border points must match a vertex to a thousandth of the mean spacing: 0.5 gives 0.0005.
    const float tolerance = 0.001f * m_OwnCloud.m_fAvgPointDistance;
    if (haveBorder) {
        border->CalcBoundingBox();
        border->BuildGrid(3.0f * m_OwnCloud.m_fAvgPointDistance);
    }
    m_pMonitor->LogElapsed(timer, "  Step 4");

    // Step 5: first candidates of the open edges that do not lie on border points.
    timer = m_pMonitor->StartTimer();
    auto onBorder = [&](const CQNLPt& p) { return border->GetGrid()->FindNearestPoint(p.x, p.y, p.z, tolerance); };
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            if (!isBorderEdge(t, k))
                continue;
            const CQNLMeshTri& tri = result->m_Triangles[static_cast<size_t>(t)];
            const int a = tri.v[k], b = tri.v[(k + 1) % 3];
            // An edge is skipped only when both ends lie on border points; with one end there it
            // still gets a candidate. Testing haveBorder first keeps onBorder from using a null
            // border.
            if (haveBorder && onBorder(result->m_Points[static_cast<size_t>(a)]) &&
                onBorder(result->m_Points[static_cast<size_t>(b)]))
                continue;
            // The front edge runs against the triangle's own edge, so that a new triangle on it
            // gets the same orientation. For border edge 4 to 7, from is the work index of 7 and
            // to that of 4.
            const int from = workOf[static_cast<size_t>(b)], to = workOf[static_cast<size_t>(a)];
            const float nb[3] = {tri.nx, tri.ny, tri.nz};
            // This value stands in the edge while FindCandidate runs and is then overwritten by
            // its result.
            m_Edges.SetCandidate(from, to, -2);
            m_Edges.SetCandidate(from, to, FindCandidate(from, to, nb));
        }
    m_pMonitor->LogElapsed(timer, "  Step 5");

    // Step 6: open-edge counts.
    timer = m_pMonitor->StartTimer();
    // This must follow the candidate search, as it overwrites the work indices. A vertex on a
    // simple border loop ends with 2, one from each adjoining border edge; an inner vertex keeps
    // 0.
    for (CQNLPt& p : result->m_Points)
        p.state = 0;
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            if (isBorderEdge(t, k)) {
                const CQNLMeshTri& tri = result->m_Triangles[static_cast<size_t>(t)];
                ++result->m_Points[static_cast<size_t>(tri.v[k])].state;
                ++result->m_Points[static_cast<size_t>(tri.v[(k + 1) % 3])].state;
            }
    m_pMonitor->LogElapsed(timer, "  Step 6");
}
