// Offset Mesh: the inner mesh thickened towards the outer one into a closed shell.

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/sharpening/CQNLMeshSharpening.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "meshops/trevo/CTrevo_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Thickens an open inner mesh into a closed shell. OffsetMesh drives the work: it turns and
// repairs a copy of the inner mesh, fills its border notches, gets an offset distance per vertex
// from BuildDistanceTable, offsets the copy by that table, smooths the result and stitches both
// surfaces along their longest borders. In the table a negative value means "not known yet"; such
// entries near the border or without a ray hit are filled ring by ring by BlurTable and
// PropagateOffsets. The steps use the point states of the working mesh as scratch flags, so
// earlier states are lost.
constexpr float kHalfPi = 1.5707963f;
constexpr float kResolution = 0.15f;
constexpr float kFeatureAngle = 0.87266463f; // 50 degrees

void Position(const CQNLPt& p, float* out)
{
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

// The longest border with its states turned from border-edge ids into vertex indices.
int LongestBorderVertices(CObjTriMesh* mesh, CObjPtCloud& border)
{
    CQNLMeshFunc func;
    if (func.GetLongestBorder(mesh, &border) != 0)
        return -1;
    // An edge id is three times the triangle index plus the corner: 23 gives corner 2 of triangle
    // 7.
    for (CQNLPt& p : border.m_Points)
        p.state = mesh->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3];
    return 0;
}

// Projects P onto the line a-b and clamps to the segment. With a = (0,0,0), b = (2,0,0), P =
// (3,4,0), t is 6 / 4 = 1.5, clamped to 1, and the result is 1 + 16 = 17. Coinciding end points
// leave t at 0.
float SegmentDistanceSq(const float* P, const CQNLPt& a, const CQNLPt& b)
{
    const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float w[3] = {P[0] - a.x, P[1] - a.y, P[2] - a.z};
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = dd > 0.0f ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    float s = 0.0f;
    for (int k = 0; k < 3; ++k)
        s += (w[k] - t * d[k]) * (w[k] - t * d[k]);
    return s;
}

} // namespace

// Cuts border corners of at most maxAngle with one new triangle each. The vertex loop B shrinks at
// once, while the triangles wait in added, so out may be the same mesh. Returns -1 when the border
// search fails.
int CTrevo_Main::CloseBorderNotches(CObjTriMesh* mesh, float maxAngle, int passes, CObjTriMesh* out)
{
    mesh->BuildEdges();
    CObjPtCloud border;
    if (LongestBorderVertices(mesh, border) != 0)
        return -1;
    std::vector<int> B;
    for (const CQNLPt& p : border.m_Points)
        B.push_back(p.state);
    std::vector<CQNLMeshTri> added;
    int ran = 0;
    for (int pass = 0; pass < passes && B.size() >= 3; ++pass) {
        ++ran;
        bool changed = false;
        // After a cut, i moves on to the former k, so the new corner that starts at i is tried
        // only in the next pass.
        for (size_t i = 0; i < B.size() && B.size() >= 3; ++i) {
            const size_t mb = B.size(), j = (i + 1) % mb, k = (i + 2) % mb;
            float Pi[3], Pj[3], Pk[3];
            Position(mesh->m_Points[static_cast<size_t>(B[i])], Pi);
            Position(mesh->m_Points[static_cast<size_t>(B[j])], Pj);
            Position(mesh->m_Points[static_cast<size_t>(B[k])], Pk);
            if (m_pMath->AngleAtVertex(Pi, Pj, Pk) > maxAngle)
                continue;
            // The normal of (k, j, i) must not point against the vertex normal at j.
            const float u[3] = {Pj[0] - Pk[0], Pj[1] - Pk[1], Pj[2] - Pk[2]};
            const float v[3] = {Pi[0] - Pk[0], Pi[1] - Pk[1], Pi[2] - Pk[2]};
            float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 0.0f)
                for (float& c : n)
                    c /= length;
            const CQNLPt& J = mesh->m_Points[static_cast<size_t>(B[j])];
            if (n[0] * J.nx + n[1] * J.ny + n[2] * J.nz < 0.0f)
                continue;
            m_pMonitor->LogFormat("(%d,%d,%d)\n", static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
            CQNLMeshTri t;
            t.v[0] = B[k], t.v[1] = B[j], t.v[2] = B[i];
            t.nx = n[0], t.ny = n[1], t.nz = n[2];
            added.push_back(t);
            B.erase(B.begin() + static_cast<std::ptrdiff_t>(j));
            changed = true;
        }
        if (!changed)
            break;
    }
    if (out != mesh)
        *out = *mesh;
    m_pMonitor->LogFormat("num iterations: %d/%d, num new tris: %d\n", ran, passes, static_cast<int>(added.size()));
    for (const CQNLMeshTri& t : added)
        out->AddTriangle(t);
    // Edges and grid built earlier do not contain the added triangles.
    if (!added.empty()) {
        out->DeleteEdges();
        out->DeleteMeshGrid();
        out->CalcAvgEdgeLength(); // the new triangles' edges count
    }
    return 0;
}

// Lists the vertices on the longest border and, separately, the others closer to it than
// transition. Returns the size of nearBorder, or -1 with both lists empty when the border search
// fails. Leaves state 1 on border vertices and 0 elsewhere.
int CTrevo_Main::FindTransitionVertices(CObjTriMesh* mesh, float transition, std::vector<int>& nearBorder,
                                        std::vector<int>& border)
{
    nearBorder.clear();
    border.clear();
    CObjPtCloud Q;
    mesh->BuildEdges();
    if (LongestBorderVertices(mesh, Q) != 0)
        return -1;
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    for (const CQNLPt& q : Q.m_Points)
        mesh->m_Points[static_cast<size_t>(q.state)].state = 1;
    const int m = Q.GetNumPoints();
    CQNLPtCloudFunc func;
    const float s = func.PolylineLength(&Q, 1) / static_cast<float>(m);
    Q.CalcBoundingBox();
    Q.BuildGrid(3.0f * s);
    const CQNLCloudGrid* grid = Q.GetGrid();
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
        if (p.state == 1) {
            border.push_back(v);
            continue;
        }
        // The nearest border point can be farther away than the nearest segment, hence the extra
        // two mean spacings: s = 0.4 and transition = 2 search up to 2.8.
        const CQNLPt* q = grid->FindNearestPoint(p.x, p.y, p.z, 2.0f * s + transition);
        if (!q)
            continue;
        const int j = static_cast<int>(q - Q.m_Points.data());
        const float P[3] = {p.x, p.y, p.z};
        float best = -1.0f;
        // Eleven segments around the nearest point are measured, since the closest one need not
        // touch it. The double modulo wraps negative indices: j = 2, i = -5, m = 40 gives -3, then
        // 37.
        for (int i = -5; i <= 5; ++i) {
            const CQNLPt& a = Q.m_Points[static_cast<size_t>(((j + i) % m + m) % m)];
            const CQNLPt& b = Q.m_Points[static_cast<size_t>(((j + i + 1) % m + m) % m)];
            const float d = SegmentDistanceSq(P, a, b);
            best = best < 0.0f ? d : std::min(best, d);
        }
        if (best < transition * transition)
            nearBorder.push_back(v);
    }
    return static_cast<int>(nearBorder.size());
}

// Gives each front vertex the mean of its neighbours' known values, or leaves it unchanged if
// there are none. Unknown neighbours with state 0 are marked and queued as the next front. The
// mesh's edges must be built.
void CTrevo_Main::PropagateOffsets(CObjTriMesh* mesh, std::vector<float>& table, std::vector<int>& front)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const size_t n = front.size();
    std::vector<float> values(n);
    std::vector<CQNLPt*> ring;
    const CQNLPt* base = mesh->m_Points.data();
    for (size_t f = 0; f < n; ++f) {
        const int v = front[f];
        ring.clear();
        edges->GetVertexNeighboursKeepState(v, ring);
        float sum = 0.0f;
        int count = 0;
        for (CQNLPt* q : ring) {
            const int u = static_cast<int>(q - base);
            if (table[static_cast<size_t>(u)] >= 0.0f) {
                sum += table[static_cast<size_t>(u)];
                ++count;
            } else if (q->state == 0) {
                q->state = 1;
                front.push_back(u);
            }
        }
        values[f] = count > 0 ? sum / static_cast<float>(count) : table[static_cast<size_t>(v)];
    }
    // Written only after the whole front is averaged, so no mean depends on the order of the
    // front.
    for (size_t f = 0; f < n; ++f)
        table[static_cast<size_t>(front[f])] = values[f];
    // Keeps just the vertices queued in this round, in reverse: with n = 2, the front 4, 7, 9, 12
    // becomes 12, 9.
    std::vector<int> next(front.rbegin(), front.rend() - static_cast<std::ptrdiff_t>(n));
    front.swap(next);
}

void CTrevo_Main::BlurTable(CObjTriMesh* mesh, std::vector<float>& table)
{
    mesh->BuildEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    std::vector<int> front;
    std::vector<CQNLPt*> ring;
    const CQNLPt* base = mesh->m_Points.data();
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        // A value of exactly 0 counts as known to its neighbours, yet can enter the front and be
        // averaged itself.
        if (table[static_cast<size_t>(v)] > 0.0f)
            continue;
        ring.clear();
        edges->GetVertexNeighboursKeepState(v, ring);
        if (std::any_of(ring.begin(), ring.end(),
                        [&](const CQNLPt* q) { return table[static_cast<size_t>(q - base)] >= 0.0f; }))
            front.push_back(v);
    }
    // Each round reaches one ring deeper into a gap; vertices beyond 100 rings keep their negative
    // value.
    for (int r = 0; r < 100 && !front.empty(); ++r)
        PropagateOffsets(mesh, table, front);
}

int CTrevo_Main::BuildDistanceTable(CObjTriMesh* mesh, CObjTriMesh* outer, float factor, float transition, float wall,
                                    std::vector<float>& table)
{
    const int timer = m_pMonitor->StartTimer();
    table.assign(static_cast<size_t>(mesh->GetNumPoints()), 1.0f);
    outer->CalcBoundingBox();
    outer->BuildMeshGrid(outer->GetAverageEdgeLength());
    std::vector<int> nearBorder, border;
    FindTransitionVertices(mesh, transition, nearBorder, border);
    for (int v : nearBorder)
        table[static_cast<size_t>(v)] = -1.0f;
    const CQNLMeshGrid* grid = outer->GetMeshGrid();
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        if (table[static_cast<size_t>(v)] < 0.0f)
            continue;
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
        const float O[3] = {p.x, p.y, p.z}, d[3] = {p.nx, p.ny, p.nz};
        int triangle = -1;
        float hit[3];
        const float distance = grid->FirstHitOnRay(O, d, triangle, hit);
        table[static_cast<size_t>(v)] = triangle < 0 ? -1.0f : factor * distance;
    }
    // Set after the rays, because border vertices are not in nearBorder and got a ray distance
    // too, and before the blur, which spreads wall into the transition band.
    for (int v : border)
        table[static_cast<size_t>(v)] = wall;
    m_pMonitor->LogElapsed(timer, "Vertex table");
    const int blur = m_pMonitor->StartTimer();
    BlurTable(mesh, table);
    m_pMonitor->LogElapsed(blur, "Blurring table");
    return 0;
}

// Returns 0, -2 when the repaired inner mesh intersects itself, or -1 for other failures. The
// inner mesh is only copied. Failures up to the distance table leave result as it was; later ones
// do not.
int CTrevo_Main::OffsetMesh(CObjTriMesh* inner, CObjTriMesh* outer, float factor, float transition, float wall,
                            int smoothing, CObjTriMesh* result)
{
    const int total = m_pMonitor->StartTimer();
    CQNLMeshFunc meshFunc;
    CObjTriMesh P(*inner);
    // The rays of the distance table follow these normals, which have to point towards the outer
    // mesh.
    meshFunc.InvertNormals(&P);
    if (meshFunc.CorrectFoldOvers(&P, kHalfPi, &P) != 0)
        return -1;
    if (CloseBorderNotches(&P, kHalfPi, 5, &P) != 0)
        return -1;
    P.CalcNormals();
    const int crossings = meshFunc.FindSelfIntersections(&P, nullptr);
    if (crossings < 0)
        return -1;
    if (crossings > 0) {
        m_pMonitor->Log("Found self-intersection in inner mesh!\n");
        return -2;
    }
    CQNLSmoother smoother;
    // Done before the table is built, since the smoothed normals set the ray directions.
    smoother.SmoothMeshNormals(&P, &P, 10);
    const int tableTimer = m_pMonitor->StartTimer();
    std::vector<float> table;
    if (BuildDistanceTable(&P, outer, factor, transition, wall, table) != 0)
        return -1;
    m_pMonitor->LogElapsed(tableTimer, "Distance table");
    CQNLOffsetParallel offset;
    result->Clear();
    if (offset.Offset(&P, result, kResolution, &table, -1.0f, 0.75f, 1, 1) != 0 || result->GetNumTriangles() == 0)
        return -1;
    {
        const int timer = m_pMonitor->StartTimer();
        CQNLMonitorSilence silence(m_pMonitor);
        CObjTriMesh smoothed;
        smoother.SmoothMeshOnSurface(result, &smoothed, 10, nullptr);
        *result = smoothed;
        // Ended here so that the elapsed time is logged after the silence.
        silence.End();
        m_pMonitor->LogElapsed(timer, "Smoothing result");
    }
    if (smoothing == 1) {
        CQNLMeshSharpening sharpening;
        sharpening.m_bShowProgress = false;
        sharpening.FilterMesh(result, kFeatureAngle, 10, 5, result);
    }
    // Measured before stitching, while P and result are still separate surfaces.
    const float areaP = meshFunc.Area(&P), areaR = meshFunc.Area(result);
    m_pMonitor->LogFormat("surface area: %.1f -> %.1f, factor = %.2f\n", areaP, areaR, areaP > 0 ? areaR / areaP : 0.0f);
    const int stitchTimer = m_pMonitor->StartTimer();
    // The inner surface enters the shell facing as the user's inner mesh does.
    meshFunc.InvertNormals(&P);
    int stitched;
    {
        CQNLMonitorSilence silence(m_pMonitor);
        CQNLStitchMeshes stitch;
        stitch.m_bRefineStrip = 1;
        stitch.m_bFairTransition = 0;
        stitched = stitch.ConnectLongestBorders(&P, result);
    }
    m_pMonitor->LogElapsed(stitchTimer, "Stitching");
    if (stitched != 0)
        return -1;
    // Stitching changed the surface, so its edges, normals and box are renewed.
    result->BuildEdges();
    result->CalcNormals();
    result->CalcBoundingBox();
    m_pMonitor->LogElapsed(total, "Trevo offset total");
    return 0;
}
