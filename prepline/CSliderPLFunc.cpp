/*
 * Turns an offset into a moved curve in two stages. Binding a curve resamples it and traces, for
 * each sample, the mesh section on both sides of the curve into m_Sections. MoveCurve then only
 * walks along those stored sections, so repeated moves need no new tracing. Init has to come
 * before SetCurve, which takes its section radius from m_fSectionRadius2, while SetCurveOnModel
 * brings its own mesh and radius. A sample's index travels in the state field through the
 * clean-up, which is how control points find their samples again after loops have been cut out.
 */
#include "prepline/CSliderPLFunc.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"
#include "prepline/PLSurfaceSnap.h"

namespace {
constexpr int kSamples = 100;
// A trace gives up after this many steps (the test comes before the count is raised, so a
// trace takes at most one more).
constexpr int kMaxSteps = 50;
constexpr float kStartTriangleDistance = 0.1f;
constexpr float kSnapDistance = 0.5f;
constexpr float kNoMove = 0.001f;
// Eleven steps put 12 points on a segment, both ends included, so neighbouring points lie 1/11 of
// its length apart.
constexpr int kSubSteps = 11;

const float* Pos(const CObjPtCloud* cloud, int i) { return &cloud->m_Points[static_cast<size_t>(i)].x; }
const float* Vertex(const CObjTriMesh* mesh, int v) { return &mesh->m_Points[static_cast<size_t>(v)].x; }

// Positive on the side T points to. It is a true length only for a unit T, which BuildSections
// provides; the tracing itself relies on the signs and on ratios.
float SignedDistance(const float* V, const float* F, const float* T)
{
    const float d[3] = {V[0] - F[0], V[1] - F[1], V[2] - F[2]};
    return Vec3Dot(d, T);
}

// The crossing of the plane on edge (a, b): a + (b - a) |da| / (|da| + |db|).
CQNLPt Crossing(const float* a, const float* b, float da, float db)
{
    // The distances must have opposite signs and must not both be 0, or the division fails; the
    // callers reject zeros beforehand. With da = 1 and db = -3, f is 0.25, a quarter of the way
    // from a to b.
    const float f = std::fabs(da) / (std::fabs(da) + std::fabs(db));
    CQNLPt p;
    p.x = a[0] + (b[0] - a[0]) * f;
    p.y = a[1] + (b[1] - a[1]) * f;
    p.z = a[2] + (b[2] - a[2]) * f;
    return p;
}
} // namespace

// For r = 2, position 0 gives 4 - 2 = 2, position 25 gives 2 - 2 = 0 and position 50 gives 0 - 2 =
// -2.
float CSliderPLFunc::SliderOffset(int position, float r)
{
    return 2.0f * r * static_cast<float>(50 - position) / 50.0f - r;
}

// Tracing needs both structures: the edges to step from triangle to triangle, the grid for the
// final snap. A null mesh is accepted; every sample then stays unmovable.
void CSliderPLFunc::PrepareMesh(CObjTriMesh* mesh)
{
    m_pMesh = mesh;
    if (!mesh)
        return;
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    mesh->UpdateEdges();
}

void CSliderPLFunc::Init(CObjTriMesh* mesh, float r)
{
    PrepareMesh(mesh);
    m_fSectionRadius2 = r * r;
}

// The curve is both source and output, so its points are copied before any move overwrites them.
// Only the pointer is kept for output, so the cloud must outlive the moves.
void CSliderPLFunc::SetCurve(CObjPtCloud* curve, bool closed)
{
    m_SourceCurve.Clear();
    m_ResampledCurve.Clear();
    m_Sections.clear();
    m_bClosed = closed;
    m_SourceCurve.m_Points = curve->m_Points;
    m_pOutput = curve;
    BuildSections(m_fSectionRadius2);
    m_bParamsOutdated = true;
}

// Closedness is not a parameter here: m_bClosed keeps the value it had. The radius goes straight
// to the tracing and is not stored in m_fSectionRadius2.
void CSliderPLFunc::SetCurveOnModel(CObjTriMesh* mesh, CObjPtCloud* curve, CObjPtCloud* output, float r)
{
    PrepareMesh(mesh);
    m_SourceCurve.Clear();
    m_ResampledCurve.Clear();
    m_Sections.clear();
    m_SourceCurve.m_Points = curve->m_Points;
    m_pOutput = output;
    BuildSections(r * r);
    m_bParamsOutdated = true;
}

void CSliderPLFunc::BuildSections(float radius2)
{
    CQNLPtCloudFunc func;
    if (m_bClosed)
        func.ResampleByCount(&m_SourceCurve, &m_ResampledCurve, kSamples);
    else
        func.ResampleOpenPolyline(&m_SourceCurve, &m_ResampledCurve, kSamples, 1);
    const int N = m_ResampledCurve.GetNumPoints();
    m_Sections.clear();
    m_Sections.resize(static_cast<size_t>(N));
    for (int j = 0; j < N && m_pMesh; ++j) {
        // The tangent is the chord between the two neighbours. A closed curve wraps round, so
        // sample 0 uses N - 1 and 1; an open end uses itself as the missing neighbour, which gives
        // a one-sided chord.
        const int prev = j > 0 ? j - 1 : (m_bClosed ? N - 1 : 0);
        const int next = j < N - 1 ? j + 1 : (m_bClosed ? 0 : N - 1);
        const float* A = Pos(&m_ResampledCurve, prev);
        const float* B = Pos(&m_ResampledCurve, next);
        float T[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        m_pMath->Normalize(T[0], T[1], T[2]);
        SliderSection& section = m_Sections[static_cast<size_t>(j)];
        // A failed trace leaves the section empty and unmovable, and MoveCurve skips that sample.
        section.m_bMovable = TraceLocalSection(m_pMesh, Pos(&m_ResampledCurve, j), T, section, radius2) == 0;
    }
    // The winding is taken from the source in the XY plane, so that the sign of an offset means
    // the same side whichever way the curve was drawn.
    m_bClockwise = !func.HasPositiveAreaXY(&m_SourceCurve);
}

// Both directions are compared because the callers pass the vertices in no particular order. Edge
// e runs from v[e] to v[e + 1], and the neighbour lookup uses the same edge number.
int CSliderPLFunc::NeighbourAcross(const CObjTriMesh* mesh, int t, int a, int b)
{
    const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
    for (int e = 0; e < 3; ++e) {
        const int p = tri.v[e];
        const int q = tri.v[(e + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return mesh->GetEdges()->GetNeighbourIndex(t, e);
    }
    return -1;
}

// The trace enters the triangle through edge (i, j), whose ends lie on opposite sides of the
// plane. The third vertex k lies on one of these sides, so the plane leaves through the edge from
// k to the end on the other side, and that edge becomes the new (i, j).
int CSliderPLFunc::TraceSectionStep(CObjTriMesh* mesh, Trace& trace, const float* F, const float* T, float radius2)
{
    // The previous step left through a border edge. Its crossing is already stored, so the trace
    // ends normally and is just shorter than the radius.
    if (trace.triangle < 0)
        return 1;
    if (trace.steps > kMaxSteps)
        return -1;
    ++trace.steps;
    const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(trace.triangle)];
    int k = -1;
    for (int v : tri.v)
        if (v != trace.i && v != trace.j)
            k = v;
    if (k < 0)
        return -1;
    const float dk = SignedDistance(Vertex(mesh, k), F, T);
    // A plane through a vertex has no single exit edge, so the trace fails here.
    if (dk == 0.0f)
        return -1;
    CQNLPt X;
    int a;
    // With di = 2, dj = -1 and dk = -3, the plane leaves between k and i, and k takes the place of
    // j. The pair keeps opposite signs for the next step.
    if (trace.di * dk < 0.0f) {
        X = Crossing(Vertex(mesh, k), Vertex(mesh, trace.i), dk, trace.di);
        a = trace.i;
        trace.j = k;
        trace.dj = dk;
    } else if (trace.dj * dk < 0.0f) {
        X = Crossing(Vertex(mesh, k), Vertex(mesh, trace.j), dk, trace.dj);
        a = trace.j;
        trace.i = k;
        trace.di = dk;
    } else {
        return -1;
    }
    trace.triangle = NeighbourAcross(mesh, trace.triangle, a, k);
    trace.points->AddPoint(X);
    // The point beyond the radius is kept, so the section reaches past it and a walk as long as
    // the radius does not run out of points early.
    return m_pMath->SquaredDistance(&X.x, F) > radius2 ? 2 : 0;
}

int CSliderPLFunc::TraceLocalSection(CObjTriMesh* mesh, const float* P, const float* T, SliderSection& section,
                                     float radius2)
{
    float F[3];
    const CQNLMeshTri* t0 = mesh->ProjectPoint(P, kStartTriangleDistance, F);
    if (!t0 || !mesh->GetEdges())
        return -1;
    // ProjectPoint hands back a pointer into m_Triangles, so the difference to its start is the
    // triangle index.
    const int triangle = static_cast<int>(t0 - mesh->m_Triangles.data());
    float e[3];
    for (int c = 0; c < 3; ++c) {
        e[c] = SignedDistance(Vertex(mesh, t0->v[c]), F, T);
        if (e[c] == 0.0f)
            return -1;
    }
    const int order[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    CObjPtCloud traces[2];
    Trace state[2];
    int found = 0;
    for (const auto& edge : order) {
        const int a = edge[0];
        const int b = edge[1];
        // With no zero among the three distances, a plane that cuts the triangle crosses exactly
        // two of its edges. Each crossing starts one trace, heading away from the curve on its own
        // side.
        if (e[a] * e[b] >= 0.0f)
            continue;
        if (found == 2)
            return -1;
        Trace& trace = state[found];
        trace.points = &traces[found];
        trace.points->AddPoint(Crossing(Vertex(mesh, t0->v[a]), Vertex(mesh, t0->v[b]), e[a], e[b]));
        trace.i = t0->v[a];
        trace.j = t0->v[b];
        trace.di = e[a];
        trace.dj = e[b];
        trace.triangle = NeighbourAcross(mesh, triangle, trace.i, trace.j);
        ++found;
    }
    if (found != 2)
        return -1;
    // Codes 1 and 2 both end a trace successfully. One failed side rejects the whole section, and
    // nothing has been written to it by then.
    for (Trace& trace : state) {
        int code = 0;
        while (code == 0)
            code = TraceSectionStep(mesh, trace, F, T, radius2);
        if (code < 0)
            return -1;
    }
    float N0[3];
    mesh->CalcTriangleNormal(triangle, N0);
    float W[3];
    Vec3Cross(T, N0, W);
    const float* A0 = Pos(&traces[0], 0);
    const float* B0 = Pos(&traces[1], 0);
    const float AB[3] = {A0[0] - B0[0], A0[1] - B0[1], A0[2] - B0[2]};
    // The half lying against T x N0 becomes m_First. For T = (1, 0, 0) and N0 = (0, 0, 1) the
    // product is (0, -1, 0), so m_First is the half towards +y.
    const bool aFirst = Vec3Dot(AB, W) < 0.0f;
    section.m_First.m_Points = traces[aFirst ? 0 : 1].m_Points;
    section.m_Second.m_Points = traces[aFirst ? 1 : 0].m_Points;
    section.m_First.CalcBoundingBox();
    section.m_Second.CalcBoundingBox();
    return 0;
}

// A parameter is the segment index plus the fraction along it: 12.25 lies a quarter of the way
// from sample 12 to 13. On equal distances the lower segment wins.
void CSliderPLFunc::ComputeControlParameters(const CObjPtCloud* curve, const CObjPtCloud* resampled,
                                             std::vector<float>& params)
{
    std::vector<int> controls;
    for (int k = 0; k < curve->GetNumPoints(); ++k)
        if (curve->m_Points[static_cast<size_t>(k)].state >= 0)
            controls.push_back(k);
    params.assign(controls.size(), 0.0f);
    const int N = resampled->GetNumPoints();
    const int S = m_bClosed ? N : N - 1;
    for (size_t c = 0; c < controls.size(); ++c) {
        const float* P = Pos(curve, controls[c]);
        double best = -1.0;
        for (int j = 0; j < S; ++j) {
            float t;
            float foot[3];
            const double d = m_pMath->PointSegmentDistanceSq(P, Pos(resampled, j), Pos(resampled, (j + 1) % N), &t, foot);
            if (best < 0.0 || d < best) {
                best = d;
                params[c] = static_cast<float>(j) + t;
            }
        }
    }
}

void CSliderPLFunc::WalkAlongSection(const float* P, const SliderSection& section, float offset, float* Y) const
{
    Y[0] = P[0];
    Y[1] = P[1];
    Y[2] = P[2];
    // A clockwise curve swaps the halves, which cancels the reversed tangent.
    const bool first = (offset > 0.0f) != m_bClockwise;
    const CObjPtCloud& half = first ? section.m_First : section.m_Second;
    const float d = std::fabs(offset);
    float walked = 0.0f;
    for (const CQNLPt& Q : half.m_Points) {
        float u[3] = {Q.x - Y[0], Q.y - Y[1], Q.z - Y[2]};
        const float s = walked + std::sqrt(Vec3Dot(u, u));
        // walked never exceeds d here, so a zero-length piece cannot pass this test and u is never
        // normalised from zero. With pieces of 1 and 1 and d = 1.5, the first is consumed and the
        // rest of 0.5 is taken along the second. If the section is too short, Y stays on its last
        // point.
        if (d < s) {
            m_pMath->Normalize(u[0], u[1], u[2]);
            const float rest = d - walked;
            Y[0] += rest * u[0];
            Y[1] += rest * u[1];
            Y[2] += rest * u[2];
            return;
        }
        Y[0] = Q.x;
        Y[1] = Q.y;
        Y[2] = Q.z;
        walked = s;
    }
}

void CSliderPLFunc::SnapPointsToMesh(CObjPtCloud* curve)
{
    if (!m_pMesh || !m_pMesh->GetMeshGrid())
        return;
    for (CQNLPt& p : curve->m_Points)
        SnapPointToMesh(*m_pMesh, *m_pMath, kSnapDistance, false, p);
}

// L and out must be different clouds, since out is cleared before the kept points are copied from
// L.
int CSliderPLFunc::RemoveSelfIntersections(const CObjPtCloud* L, CObjPtCloud* out)
{
    const int n = L->GetNumPoints();
    const int segments = m_bClosed ? n : n - 1;
    if (segments <= 0 || n < 2)
        return 0;
    CObjPtCloud work;
    float D = 0.0f;
    for (int s = 0; s < segments; ++s) {
        const float* A = Pos(L, s);
        const float* B = Pos(L, (s + 1) % n);
        D = std::max(D, m_pMath->SquaredDistance(A, B));
        for (int i = 0; i <= kSubSteps; ++i) {
            const float f = static_cast<float>(i) / kSubSteps;
            CQNLPt p;
            p.x = A[0] + (B[0] - A[0]) * f;
            p.y = A[1] + (B[1] - A[1]) * f;
            p.z = A[2] + (B[2] - A[2]) * f;
            // The state names the segment a point was put on, so a hit in the grid leads back to
            // its segment.
            p.state = s;
            work.AddPoint(p);
        }
    }
    work.CalcBoundingBox();
    work.UpdateGrid(3.0f * work.GetAvgPointDistance());
    // D is a squared length, so this is the longest segment. A segment crossing this one has a
    // work point within about 0.55 of that length from the midpoint, well inside the search.
    const float radius = std::sqrt(D);
    std::vector<bool> removed(static_cast<size_t>(n), false);
    std::vector<bool> visited(static_cast<size_t>(n), false);
    std::vector<CQNLPt*> near;
    for (int a = 0; a < segments; ++a) {
        std::fill(visited.begin(), visited.end(), false);
        // The segment itself and its neighbours share end points and would always count as
        // touching.
        visited[static_cast<size_t>(a)] = true;
        visited[static_cast<size_t>((a + 1) % n)] = true;
        visited[static_cast<size_t>((a - 1 + n) % n)] = true;
        const float* A = Pos(L, a);
        const float* B = Pos(L, (a + 1) % n);
        near.clear();
        work.GetGrid()->GetPointsInRadius((A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2, near, radius);
        for (const CQNLPt* q : near) {
            const int b = q->state;
            // Skipping b below a handles each pair once.
            if (b < a || visited[static_cast<size_t>(b)])
                continue;
            visited[static_cast<size_t>(b)] = true;
            float s;
            float t;
            float mid[3];
            const float d = m_pMath->SegmentSegmentClosest(A, B, Pos(L, b), Pos(L, (b + 1) % n), &s, &t, mid);
            if (d < 0.0f || d > 0.01f * D)
                continue;
            int lo = std::min(a, b);
            int hi = std::max(a, b);
            // Points lo + 1 to hi form the loop between the two segments. With n = 100, segments
            // 10 and 14 remove points 11 to 14. Segments 5 and 97 span more than half, so the
            // range becomes 97 to 105 and removes 98, 99 and 0 to 5.
            if (hi - lo + 1 > n * 0.5f) {
                const int oldLo = lo;
                lo = hi;
                hi = n + oldLo;
            }
            m_pMonitor->LogFormat("self-intersection: point %d -> %d\n", (lo + 1) % n, hi % n);
            for (int k = lo + 1; k <= hi; ++k)
                removed[static_cast<size_t>(k % n)] = true;
        }
    }
    out->m_Points.clear();
    for (int k = 0; k < n; ++k)
        if (!removed[static_cast<size_t>(k)])
            out->AddPoint(L->m_Points[static_cast<size_t>(k)]);
    out->CalcBoundingBox();
    return out->GetNumPoints();
}

void CSliderPLFunc::MoveCurve(float offset)
{
    if (!m_pOutput)
        return;
    // This must run before the output is cleared, because the control points are read from it. It
    // runs once per bound curve, as the output holds a moved line afterwards.
    if (m_bParamsOutdated) {
        ComputeControlParameters(m_pOutput, &m_ResampledCurve, m_ControlParams);
        m_bParamsOutdated = false;
    }
    m_pOutput->m_Points.clear();
    if (std::fabs(offset) < kNoMove) {
        m_pOutput->m_Points = m_SourceCurve.m_Points;
        m_pOutput->CalcBoundingBox();
        return;
    }
    CObjPtCloud moved;
    const int N = m_ResampledCurve.GetNumPoints();
    for (int j = 0; j < N && j < static_cast<int>(m_Sections.size()); ++j) {
        if (!m_Sections[static_cast<size_t>(j)].m_bMovable)
            continue;
        CQNLPt p = m_ResampledCurve.m_Points[static_cast<size_t>(j)];
        WalkAlongSection(Pos(&m_ResampledCurve, j), m_Sections[static_cast<size_t>(j)], offset, &p.x);
        // The sample index survives the clean-up in state, while positions in the list shift.
        p.state = j;
        moved.AddPoint(p);
    }
    CObjPtCloud cleaned;
    RemoveSelfIntersections(&moved, &cleaned);

    // The control points ride on the moved samples around them.
    std::vector<CQNLPt> controls;
    const int m = cleaned.GetNumPoints();
    for (float h : m_ControlParams) {
        const int o = static_cast<int>(h);
        int at = -1;
        for (int k = 0; k < m && at < 0; ++k)
            if (cleaned.m_Points[static_cast<size_t>(k)].state == o)
                at = k;
        if (at < 0)
            continue;
        const CQNLPt& A = cleaned.m_Points[static_cast<size_t>(at)];
        if (!m_bClosed && o + 1 == m) {
            controls.push_back(A);
            continue;
        }
        const CQNLPt& B = cleaned.m_Points[static_cast<size_t>((at + 1) % m)];
        // The next sample was cut away or could not be moved, so there is no segment left to carry
        // this control point and it is dropped.
        if (B.state != (o + 1) % N)
            continue;
        const float f = h - static_cast<float>(o);
        CQNLPt c = A;
        c.x = A.x + (B.x - A.x) * f;
        c.y = A.y + (B.y - A.y) * f;
        c.z = A.z + (B.z - A.z) * f;
        controls.push_back(c);
    }

    // Without a control point to carry (none, or all cut away) the moved line comes back with
    // the source point count and no marks.
    CQNLPtCloudFunc func;
    const int count = m_SourceCurve.GetNumPoints();
    if (m > 0) {
        if (m_bClosed)
            func.ResampleByCount(&cleaned, m_pOutput, count);
        else
            func.ResampleOpenPolyline(&cleaned, m_pOutput, count, 1);
    }
    std::vector<CQNLPt>& out = m_pOutput->m_Points;
    // Any state of 0 or more left on these points would read as a control point.
    for (CQNLPt& p : out)
        p.state = -1;
    const int last = static_cast<int>(out.size()) - 1;
    for (size_t k = 0; k < controls.size() && !out.empty(); ++k) {
        int nearest = 0;
        float best = -1.0f;
        for (int i = 0; i <= last; ++i) {
            const float d = m_pMath->SquaredDistance(&controls[k].x, &out[static_cast<size_t>(i)].x);
            if (best < 0.0f || d < best) {
                best = d;
                nearest = i;
            }
        }
        // Marks are numbered in the order of the surviving control points. If two share the
        // nearest point, the later one keeps it; on a closed line the last point is not marked.
        if (!(m_bClosed && nearest == last))
            out[static_cast<size_t>(nearest)].state = static_cast<int>(k);
    }
    SnapPointsToMesh(m_pOutput);
    m_pOutput->CalcBoundingBox();
}
