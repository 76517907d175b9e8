// Projected-sample meshing: the region is taken over unchanged, the samples it covers are
// dropped in parallel, and an advancing front grows triangles from the region's border over
// the remaining samples. The front always advances its edge of largest angle at the best third
// point; a third point must face the edge's triangle, lie in front of the edge, keep both end
// angles within the maximum, close no directed edge twice and overlap no output triangle.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <omp.h>
#include <stdexcept>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshing/CQNLMeshingUC.h"
#include "meshing/QnlAnglePick.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kPi = 3.1415927f;
// Output triangles turned more than 30 degrees from the new one are not tested for overlap.
const float kOverlapCosine = std::cos(0.5235988f);

float Dot(const float* u, const float* v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

void Cross(const float* u, const float* v, float* w)
{
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
}

// Whether the plane segments p0-p1 and q0-q1 cross (parameters within 0.01 .. 0.99).
bool SegmentsCross(const float* p0, const float* p1, const float* q0, const float* q1)
{
    const float dx = p1[0] - p0[0], dy = p1[1] - p0[1], ex = q1[0] - q0[0], ey = q1[1] - q0[1];
    const float det = dx * ey - dy * ex;
    if (std::fabs(det) < 1e-6f)
        return false;
    const float fx = q0[0] - p0[0], fy = q0[1] - p0[1];
    const float ns = fx * ey - fy * ex, nt = fx * dy - fy * dx;
    // A parameter ns / det (or nt / det) lies within 0.01 .. 0.99 only when its numerator has
    // det's sign and is smaller than det (a rounded quotient of at least 1 stays at least 1).
    const bool positive = det > 0.0f;
    if ((ns > 0.0f) != positive || (nt > 0.0f) != positive || std::fabs(ns) >= std::fabs(det) ||
        std::fabs(nt) >= std::fabs(det))
        return false;
    const float s = ns / det, t = nt / det;
    return s >= 0.01f && s <= 0.99f && t >= 0.01f && t <= 0.99f;
}

} // namespace

CQNLMeshingUC::CQNLMeshingUC() = default;
CQNLMeshingUC::~CQNLMeshingUC() = default;

int CQNLMeshingUC::Mesh(CObjTriMesh* region, CObjPtCloud* samples, CObjPtCloud* border, float radius, float maxAngle,
                        CObjTriMesh* output)
{
    const int total = m_pMonitor->StartTimer();
    int timer = m_pMonitor->StartTimer();
    m_nInserted = 0;
    m_fRadius = radius;
    m_fMaxAngle = maxAngle;
    m_fMaxCosine = std::cos(maxAngle);
    m_pOutput = output;
    const float start = m_nProgressStart * 0.01f, end = m_nProgressEnd * 0.01f, mid = start + (end - start) * 0.5f;
    if (InitMeshing(region, samples, border, start, mid) != 0) {
        m_nInserted = 0;
        return -1;
    }
    m_pMonitor->LogElapsed(timer, "Ini meshing");
    timer = m_pMonitor->StartTimer();
    const int n = m_WorkCloud.GetNumPoints() - output->GetNumPoints();

    CEdges::CKey key{};
    while (m_Edges.PopFront(key)) {
        const int a = key.from, b = key.to;
        const bool listed = m_Edges.TakeList(a, b, m_Scratch.neighbours);
        const float value = n > 0 ? static_cast<float>(m_nInserted) / n * (end - mid) + mid : mid;
        if (QnlProgress().SetProgress(static_cast<int>(value * 1000.0f)))
            throw CCancelException();
        const int behind = ~key.triangle;
        if (behind < 0 || behind >= output->GetNumTriangles())
            continue;
        const CQNLMeshTri& t = output->m_Triangles[static_cast<size_t>(behind)];
        const float normal[3] = {t.nx, t.ny, t.nz};
        const int c = FindCandidateChecked(a, b, normal, m_Scratch, listed);
        if (c < 0)
            continue;
        float m[3];
        WorkNormal(a, b, c, m);
        // The searches of the two new front edges gather their neighbours; the lists are kept
        // with the edges that wait in the front, for their own search later. A new edge whose
        // twin waits in the front already closes it instead (the store keeps edges in pairs):
        // its candidate and list would go unused, and it is not searched.
        int c1 = -1, c2 = -1;
        if (!m_Edges.Find(b, c)) {
            c1 = FindCandidate(c, b, m, m_Scratch);
            m_NewLists[0].swap(m_Scratch.neighbours);
        }
        if (!m_Edges.Find(c, a)) {
            c2 = FindCandidate(a, c, m, m_Scratch);
            m_NewLists[1].swap(m_Scratch.neighbours);
        }
        const int added = output->GetNumTriangles();
        m_Edges.AddFrontTriangle(a, b, c, c1, c2, added);
        AddMeshTriangle(a, b, c);
        const int newEdge[2][3] = {{c, b, c1}, {a, c, c2}};
        for (int k = 0; k < 2; ++k) {
            const CEdges::CEntry* e = m_Edges.Find(newEdge[k][0], newEdge[k][1]);
            if (e && e->triangle == ~added && e->candidate >= 0)
                m_Edges.KeepList(newEdge[k][0], newEdge[k][1], m_NewLists[k]);
        }
    }
    m_pMonitor->LogElapsed(timer, "Meshing iteration");
    output->CalcBoundingBox();
    output->BuildEdges();
    output->CalcNormals();
    output->DeleteMeshGrid();
    output->CalcAvgEdgeLength();
    m_pMonitor->LogElapsed(total, "Meshing");
    m_pMonitor->LogFormat("In: %d tris, %d sample points, %d border points, out: %d tris\n",
                          region->GetNumTriangles(), samples->GetNumPoints(), border ? border->GetNumPoints() : 0,
                          output->GetNumTriangles());
    m_nInserted = 0;
    return output->GetNumTriangles() > 0 ? 0 : -1;
}

int CQNLMeshingUC::InitMeshing(CObjTriMesh* region, CObjPtCloud* samples, CObjPtCloud* border, float start, float mid)
{
    CObjTriMesh* output = m_pOutput;
    const float L = region->GetAverageEdgeLength();
    const float rc = 0.5f * L, rp = 2.0f * L;
    *output = *region;
    m_WorkCloud.m_Points.clear();
    m_WorkCloud.m_Points.reserve(output->m_Points.size());
    for (CQNLPt& p : output->m_Points)
        p.state = -1;
    m_Edges.Init(&m_WorkCloud, output, output->m_Points.size() + samples->m_Points.size());

    // The region's vertices into the work cloud, in the order its triangles reach them; an edge
    // shared by two region triangles is closed by the second, so only the reverses of the
    // region's border edges stay in the front.
    std::vector<int> workOf(output->m_Points.size(), -1);
    const int triangles = output->GetNumTriangles();
    for (int t = 0; t < triangles; ++t) {
        if (triangles > 1 && t % 4096 == 0 &&
            QnlProgress().SetProgress(static_cast<int>(
                (start + ((start + mid) / 2 - start) * static_cast<float>(t) / static_cast<float>(triangles - 1)) * 1000.0f)))
            throw CCancelException();
        const CQNLMeshTri& tri = output->m_Triangles[static_cast<size_t>(t)];
        for (int v : tri.v)
            if (workOf[static_cast<size_t>(v)] < 0) {
                CQNLPt p = output->m_Points[static_cast<size_t>(v)];
                p.state = v;
                workOf[static_cast<size_t>(v)] = m_WorkCloud.GetNumPoints();
                m_WorkCloud.AddPoint(p);
            }
        const float normal[3] = {tri.nx, tri.ny, tri.nz};
        for (int k = 0; k < 3; ++k)
            m_Edges.AddHalfEdge(workOf[static_cast<size_t>(tri.v[k])], workOf[static_cast<size_t>(tri.v[(k + 1) % 3])],
                                normal, -1, t);
    }

    for (CQNLPt& p : samples->m_Points)
        p.state = -1;
    output->BuildEdges();
    const CQNLMeshEdges* edges = output->GetEdges();
    samples->CalcBoundingBox();
    samples->CalcAvgPointDistance();
    if (samples->GetNumPoints() > 0)
        samples->UpdateGrid(3.0f * samples->m_fAvgPointDistance);

    // Samples next to the open border are dropped; the border vertices are flagged.
    std::vector<int> borderVertex(output->m_Points.size(), 0);
    std::vector<CQNLPt*> near;
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            const CQNLMeshTri& tri = output->m_Triangles[static_cast<size_t>(t)];
            const int p = tri.v[k], q = tri.v[(k + 1) % 3];
            borderVertex[static_cast<size_t>(p)] = borderVertex[static_cast<size_t>(q)] = 1;
            if (samples->GetNumPoints() == 0)
                continue;
            const float* P = &output->m_Points[static_cast<size_t>(p)].x;
            const float* Q = &output->m_Points[static_cast<size_t>(q)].x;
            const float M[3] = {0.5f * (P[0] + Q[0]), 0.5f * (P[1] + Q[1]), 0.5f * (P[2] + Q[2])};
            const float half = 0.5f * std::sqrt(m_pMath->SquaredDistance(P, Q));
            near.clear();
            samples->GetGrid()->GetPointsInRadius(M[0], M[1], M[2], near, half + rc);
            for (CQNLPt* s : near) {
                const float* S = &s->x;
                if (m_pMath->IsInsideCylinder(S, P, Q, rc) || m_pMath->SquaredDistance(S, P) <= rc * rc ||
                    m_pMath->SquaredDistance(S, Q) <= rc * rc)
                    s->state = -2;
            }
        }
    if (triangles > 0)
        output->UpdateMeshGrid(3.0f * output->GetAverageEdgeLength());
    m_pMonitor->LogFormat("Ini meshing, projecting sample points: %d threads\n", omp_get_num_procs());
    if (ProjectSamples(samples, borderVertex, rp) != 0)
        return -1;
    m_pMonitor->Log("Projection done\n");
    if (QnlProgress().SetProgress(static_cast<int>(mid * 1000.0f)))
        throw CCancelException();

    int kept = 0;
    for (const CQNLPt& s : samples->m_Points)
        kept += s.state != -2;
    m_WorkCloud.m_Points.reserve(m_WorkCloud.m_Points.size() + static_cast<size_t>(kept));
    for (const CQNLPt& s : samples->m_Points)
        if (s.state != -2) {
            CQNLPt p = s;
            p.state = -1;
            m_WorkCloud.AddPoint(p);
        }
    m_WorkCloud.CalcBoundingBox();
    m_WorkCloud.CalcAvgPointDistance();
    m_WorkCloud.BuildGrid(3.0f * m_WorkCloud.m_fAvgPointDistance);
    float tolerance = 0.0f;
    const bool haveBorder = border && border->GetNumPoints() > 0;
    if (haveBorder) {
        border->CalcBoundingBox();
        border->UpdateGrid(3.0f * m_WorkCloud.m_fAvgPointDistance);
        tolerance = 0.001f * m_WorkCloud.m_fAvgPointDistance;
    }

    // Open-edge counts of the region's vertices; from here on the store keeps them.
    for (CQNLPt& p : output->m_Points)
        p.state = 0;
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                const CQNLMeshTri& tri = output->m_Triangles[static_cast<size_t>(t)];
                ++output->m_Points[static_cast<size_t>(tri.v[k])].state;
                ++output->m_Points[static_cast<size_t>(tri.v[(k + 1) % 3])].state;
            }
    m_Edges.EndRegion();

    // First candidates of the border edges; edges whose ends both lie on border points stay
    // dead, so the mesh never grows across them.
    // Which open-border vertices lie on border points (looked up once each, in parallel).
    std::vector<char> onBorder(output->m_Points.size(), 0);
    if (haveBorder) {
        const int vertices = output->GetNumPoints();
        const CQNLCloudGrid* borderGrid = border->GetGrid();
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(vertices), 2048))
        for (int v = 0; v < vertices; ++v)
            if (borderVertex[static_cast<size_t>(v)] == 1) {
                const CQNLPt& p = output->m_Points[static_cast<size_t>(v)];
                onBorder[static_cast<size_t>(v)] = borderGrid->FindNearestPoint(p.x, p.y, p.z, tolerance) != nullptr;
            }
    }
    FirstCandidates(onBorder, workOf);
    return 0;
}

void CQNLMeshingUC::FirstCandidates(const std::vector<char>& onBorder, const std::vector<int>& workOf)
{
    CObjTriMesh* output = m_pOutput;
    const CQNLMeshEdges* edges = output->GetEdges();
    struct CFirst {
        int a, b, triangle, c;
    };
    // The open edges in triangle order; an edge whose ends both lie on border points stays
    // dead, so the mesh never grows across it.
    std::vector<CFirst> first;
    const int triangles = output->GetNumTriangles();
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            const CQNLMeshTri& tri = output->m_Triangles[static_cast<size_t>(t)];
            const int p = tri.v[k], q = tri.v[(k + 1) % 3];
            if (onBorder[static_cast<size_t>(p)] && onBorder[static_cast<size_t>(q)])
                continue;
            const int a = workOf[static_cast<size_t>(q)], b = workOf[static_cast<size_t>(p)];
            CEdges::CEntry* it = m_Edges.Find(a, b);
            if (!it)
                continue;
            // Alive from here on; a search reads only its own edge's entry and counts and
            // triangles that stay as they are until every search is done.
            it->candidate = -2;
            first.push_back(CFirst{a, b, t, -1});
        }
    const int count = static_cast<int>(first.size());
    const int threads = QnlThreads::For(static_cast<size_t>(count), 256);
    std::vector<CScratch> scratch(static_cast<size_t>(threads));
    // Each search's neighbour list, kept with its edge for the search when the edge leaves
    // the front.
    std::vector<std::vector<CQNLPt*>> lists(static_cast<size_t>(count));
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads)
    for (int i = 0; i < count; ++i) {
        CFirst& f = first[static_cast<size_t>(i)];
        const CQNLMeshTri& tri = output->m_Triangles[static_cast<size_t>(f.triangle)];
        const float normal[3] = {tri.nx, tri.ny, tri.nz};
        CScratch& x = scratch[static_cast<size_t>(omp_get_thread_num())];
        f.c = FindCandidateChecked(f.a, f.b, normal, x);
        if (f.c >= 0)
            lists[static_cast<size_t>(i)].swap(x.neighbours);
    }
    for (size_t i = 0; i < first.size(); ++i) {
        const CFirst& f = first[i];
        CEdges::CEntry& e = *m_Edges.Find(f.a, f.b);
        if (f.c >= 0 && e.triangle < 0)
            m_Edges.KeepList(f.a, f.b, lists[i]);
        e.candidate = f.c;
        const int oldAngle = e.angle;
        e.angle = f.c < 0 || e.triangle >= 0 ? 180 : m_Edges.FrontAngle(f.a, f.b, f.c);
        m_Edges.EraseFrontKey(f.a, f.b, oldAngle);
        m_Edges.InsertFront(CEdges::CKey{f.a, f.b, e.candidate, e.triangle, e.angle});
    }
}

int CQNLMeshingUC::ProjectSamples(CObjPtCloud* samples, const std::vector<int>& borderVertex, float rp)
{
    const CQNLMeshGrid* grid = m_pOutput->GetMeshGrid();
    const int count = samples->GetNumPoints();
    if (!grid || count == 0 || m_pOutput->GetNumTriangles() == 0)
        return 0;
    std::atomic<int> status{0};
    const CQNLMeshTri* first = m_pOutput->m_Triangles.data();
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(count), 256))
    for (int i = 0; i < count; ++i) {
        if (status.load(std::memory_order_relaxed) != 0)
            continue;
        try {
            CQNLPt& s = samples->m_Points[static_cast<size_t>(i)];
            if (s.state == -2)
                continue;
            const float P[3] = {s.x, s.y, s.z};
            float u, v, distance;
            int code = -1;
            const CQNLMeshTri* nearest = grid->FindClosestTriangle(P, rp, u, v, distance, code, 0);
            if (nearest && IsCoveredByRegion(m_pOutput, static_cast<int>(nearest - first), code, borderVertex))
                s.state = -2;
        } catch (const CCancelException&) {
            status = 2;
        } catch (...) {
            status = 3;
        }
    }
    if (status == 2) {
        m_pMonitor->Log("Cancel exception exception!!\n");
        throw CCancelException();
    }
    if (status == 3) {
        // A failure is reported as such, not as a cancellation.
        m_pMonitor->Log("Unknown exception!!\n");
        return -1;
    }
    return 0;
}

bool CQNLMeshingUC::IsCoveredByRegion(const CObjTriMesh* output, int triangle, int code,
                                      const std::vector<int>& borderVertex)
{
    if (code >= 1 && code <= 3)
        return output->GetEdges()->GetNeighbourIndex(triangle, code - 1) >= 0;
    if (code >= 4 && code <= 6)
        return borderVertex[static_cast<size_t>(output->m_Triangles[static_cast<size_t>(triangle)].v[code - 4])] != 1;
    return true;
}

int CQNLMeshingUC::OpenEdges(int c) const
{
    const int vertex = m_WorkCloud.m_Points[static_cast<size_t>(c)].state;
    return vertex >= 0 ? m_pOutput->m_Points[static_cast<size_t>(vertex)].state : -1;
}

float CQNLMeshingUC::AngleAt(const CQNLPt& P, const CQNLPt& A, const CQNLPt& B) const
{
    return m_pMath->AngleAtVertex(&A.x, &P.x, &B.x);
}

bool CQNLMeshingUC::WithinMaxAngle(const CQNLPt& P, const CQNLPt& A, const CQNLPt& B) const
{
    // The cosine of the unit directions, as the angle's own measure starts. Where the angle is
    // the arc cosine of it (|cosine| < 0.7) and the cosine lies clearly (1e-3, a milliradian
    // or more in angle, far beyond either's rounding) on one side of the maximum's, that
    // decides; a cosine of 0.7 or more means at most a right angle.
    float a[3] = {A.x - P.x, A.y - P.y, A.z - P.z}, b[3] = {B.x - P.x, B.y - P.y, B.z - P.z};
    m_pMath->Normalize(a[0], a[1], a[2]);
    m_pMath->Normalize(b[0], b[1], b[2]);
    const float c = Dot(a, b);
    if (c > -0.7f && c < 0.7f) {
        if (c > m_fMaxCosine + 1e-3f)
            return true;
        if (c < m_fMaxCosine - 1e-3f)
            return false;
    } else if (c >= 0.7f && m_fMaxAngle >= 1.5708f) {
        return true;
    }
    return AngleAt(P, A, B) <= m_fMaxAngle;
}

void CQNLMeshingUC::WorkNormal(int a, int b, int c, float* m) const
{
    const CQNLPt& A = m_WorkCloud.m_Points[static_cast<size_t>(a)];
    const CQNLPt& B = m_WorkCloud.m_Points[static_cast<size_t>(b)];
    const CQNLPt& C = m_WorkCloud.m_Points[static_cast<size_t>(c)];
    const float u[3] = {B.x - A.x, B.y - A.y, B.z - A.z}, v[3] = {C.x - A.x, C.y - A.y, C.z - A.z};
    Cross(u, v, m);
    m_pMath->Normalize(m[0], m[1], m[2]);
}

bool CQNLMeshingUC::GatherNeighbours(int a, int b, const float* n, float* w, CScratch& x, bool listed) const
{
    const CEdges::CEntry* entry = m_Edges.Find(a, b);
    if (entry && entry->candidate == -1)
        return false;
    const CQNLPt& Pa = m_WorkCloud.m_Points[static_cast<size_t>(a)];
    const CQNLPt& Pb = m_WorkCloud.m_Points[static_cast<size_t>(b)];
    float d[3] = {Pb.x - Pa.x, Pb.y - Pa.y, Pb.z - Pa.z};
    m_pMath->Normalize(d[0], d[1], d[2]);
    Cross(n, d, w);
    if (listed)
        return true;
    x.neighbours.clear();
    // The work points never move once the grid is built: their filed positions serve.
    m_WorkCloud.GetGrid()->GetFiledPointsInRadius(0.5f * (Pa.x + Pb.x), 0.5f * (Pa.y + Pb.y), 0.5f * (Pa.z + Pb.z),
                                                  x.neighbours, m_fRadius);
    return true;
}

int CQNLMeshingUC::FindCandidateChecked(int a, int b, const float* n, CScratch& x, bool listed) const
{
    float w[3];
    if (!GatherNeighbours(a, b, n, w, x, listed))
        return -1;
    const CQNLPt& Pa = m_WorkCloud.m_Points[static_cast<size_t>(a)];
    const CQNLPt& Pb = m_WorkCloud.m_Points[static_cast<size_t>(b)];
    const float h = Dot(w, &Pa.x);
    // The points that face the edge's triangle and lie in front of it, with their keys.
    if (x.scored.size() < x.neighbours.size())
        x.scored.resize(x.neighbours.size());
    CScored* scored = x.scored.data();
    size_t count = 0;
    const CQNLPt* base = m_WorkCloud.m_Points.data();
    for (CQNLPt* P : x.neighbours) {
        const int c = static_cast<int>(P - base);
        if (P->state == -2 || c == a || c == b)
            continue;
        const float normal[3] = {P->nx, P->ny, P->nz};
        if (Dot(normal, n) < 0.0f || Dot(w, &P->x) < h)
            continue;
        if (P->state >= 0 && OpenEdges(c) < 1)
            continue;
        CScored& e = scored[count++];
        e.c = c;
        WorkNormal(a, b, c, e.m);
        e.turned = Dot(e.m, n) < 0.0f;
        e.key = QnlAnglePick::Key(&P->x, &Pb.x, &Pa.x, e.turned);
        e.measured = false;
    }
    auto measure = [&](CScored& e) {
        e.s = AngleAt(base[e.c], Pb, Pa);
        if (e.turned)
            e.s -= kPi;
        e.measured = true;
    };
    // A score is NaN only where its key is (the vectors are then not finite).
    bool finite = true;
    for (size_t i = 0; i < count; ++i)
        if (CScored& e = scored[i]; std::isnan(e.key)) {
            measure(e);
            finite = finite && !std::isnan(e.s);
        }
    // The third point is the one of highest score (the last listed of equal ones) that passes
    // the costly checks: they are run from the highest score down and stop at the first pass.
    auto passes = [&](const CScored& e) {
        const CQNLPt& P = base[e.c];
        return WithinMaxAngle(Pa, P, Pb) && WithinMaxAngle(Pb, Pa, P) && m_Edges.FindEdge(b, e.c) &&
               m_Edges.FindEdge(e.c, a) && !Overlaps(a, b, e.c, e.m, x);
    };
    if (!finite) {
        // NaN scores do not order: the points in their listed order, each better or equal one
        // checked.
        float best = -6.2831855f;
        int result = -1;
        for (size_t i = 0; i < count; ++i) {
            CScored& e = scored[i];
            if (!e.measured)
                measure(e);
            if (e.s < best || !passes(e))
                continue;
            result = e.c;
            best = e.s;
        }
        return result;
    }
    const int pick = QnlAnglePick::Pick(scored, count, true, x.failed, measure, passes);
    return pick < 0 ? -1 : scored[pick].c;
}

int CQNLMeshingUC::FindCandidate(int a, int b, const float* n, CScratch& x) const
{
    float w[3];
    if (!GatherNeighbours(a, b, n, w, x, false))
        return -1;
    const CQNLPt& Pa = m_WorkCloud.m_Points[static_cast<size_t>(a)];
    const CQNLPt& Pb = m_WorkCloud.m_Points[static_cast<size_t>(b)];
    const float h = Dot(w, &Pa.x);
    // The first point of largest angle that passes: only the best ones pay for the checks.
    if (x.scored.size() < x.neighbours.size())
        x.scored.resize(x.neighbours.size());
    CScored* scored = x.scored.data();
    size_t count = 0;
    const CQNLPt* base = m_WorkCloud.m_Points.data();
    for (CQNLPt* P : x.neighbours) {
        const int c = static_cast<int>(P - base);
        if (c == a || c == b || P->state == -2)
            continue;
        if (P->state >= 0 && OpenEdges(c) < 1)
            continue;
        if (Dot(w, &P->x) < h)
            continue;
        CScored& e = scored[count++];
        e.c = c;
        e.turned = false;
        e.key = QnlAnglePick::Key(&P->x, &Pa.x, &Pb.x, false);
        e.measured = false;
    }
    const int pick = QnlAnglePick::Pick(
        scored, count, false, x.failed,
        [&](CScored& e) {
            e.s = AngleAt(base[e.c], Pa, Pb);
            e.measured = true;
        },
        [&](const CScored& e) {
            const CQNLPt& P = base[e.c];
            return WithinMaxAngle(Pa, P, Pb) && WithinMaxAngle(Pb, Pa, P) && m_Edges.FindEdge(b, e.c) &&
                   m_Edges.FindEdge(e.c, a);
        });
    return pick < 0 ? -1 : scored[pick].c;
}

bool CQNLMeshingUC::Overlaps(int a, int b, int c, const float* m, CScratch& x) const
{
    const std::vector<CQNLPt>& work = m_WorkCloud.m_Points;
    const CQNLPt* corner[3] = {&work[static_cast<size_t>(a)], &work[static_cast<size_t>(b)], &work[static_cast<size_t>(c)]};
    std::vector<int>& triangles = x.nearTriangles;
    triangles.clear();
    m_Edges.CollectTriangles(a, triangles);
    m_Edges.CollectTriangles(b, triangles);
    m_Edges.CollectTriangles(c, triangles);
    float centre[3], normal[3], radius;
    if (m_pMath->Circumcircle(&corner[0]->x, &corner[1]->x, &corner[2]->x, centre, normal, &radius) == 0) {
        const CQNLPt* base = work.data();
        for (const CQNLPt* Q : x.neighbours) {
            const int q = static_cast<int>(Q - base);
            if (q == a || q == b || q == c || Q->state < 0)
                continue;
            if (m_pMath->SquaredDistance(centre, &Q->x) < radius * radius)
                m_Edges.CollectTriangles(q, triangles);
        }
    }
    if (triangles.empty())
        return false;
    // Each triangle once (the answer does not depend on their order).
    x.seen.resize(static_cast<size_t>(m_pOutput->GetNumTriangles()), 0);
    if (++x.seenMark == 0) {
        std::fill(x.seen.begin(), x.seen.end(), 0u);
        x.seenMark = 1;
    }
    // The kept triangles' records are fetched while the list is made, and each triangle's
    // corners while the one before it is tested.
    const CQNLMeshTri* records = m_pOutput->m_Triangles.data();
    const CQNLPt* vertices = m_pOutput->m_Points.data();
    size_t kept = 0;
    for (int index : triangles)
        if (x.seen[static_cast<size_t>(index)] != x.seenMark) {
            x.seen[static_cast<size_t>(index)] = x.seenMark;
            triangles[kept++] = index;
            __builtin_prefetch(&records[index]);
        }
    triangles.resize(kept);

    // The plane frame: m turned onto +z about Pa, heights measured from Pa.
    const float up[3] = {0, 0, 1};
    float R[9];
    m_pMath->RotationFromTo(m, up, R);
    auto toPlane = [&](const float* p, float* out) {
        const float v[3] = {p[0] - corner[0]->x, p[1] - corner[0]->y, p[2] - corner[0]->z};
        for (int i = 0; i < 3; ++i)
            out[i] = R[3 * i] * v[0] + R[3 * i + 1] * v[1] + R[3 * i + 2] * v[2];
    };
    float T[3][3];
    for (int k = 0; k < 3; ++k)
        toPlane(&corner[k]->x, T[k]);
    const int vertexOf[3] = {corner[0]->state, corner[1]->state, corner[2]->state};
    const float delta = 0.5f * m_WorkCloud.m_fAvgPointDistance;
    for (size_t next = 1; next <= kept; ++next) {
        if (next < kept)
            for (int v : records[triangles[next]].v)
                __builtin_prefetch(&vertices[v]);
        const CQNLMeshTri& U = records[triangles[next - 1]];
        int shared = 0;
        for (int v : U.v)
            shared += v == vertexOf[0] || v == vertexOf[1] || v == vertexOf[2];
        if (shared >= 2)
            continue;
        const float un[3] = {U.nx, U.ny, U.nz};
        if (Dot(un, m) < kOverlapCosine)
            continue;
        float V[3][3];
        int above = 0, below = 0;
        for (int k = 0; k < 3; ++k) {
            toPlane(&vertices[U.v[k]].x, V[k]);
            above += V[k][2] > delta;
            below += V[k][2] < -delta;
        }
        if (above == 3 || below == 3)
            continue;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (SegmentsCross(T[i], T[(i + 1) % 3], V[j], V[(j + 1) % 3]))
                    return true;
    }
    return false;
}

void CQNLMeshingUC::AddMeshTriangle(int a, int b, int c)
{
    CQNLMeshTri t;
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        CQNLPt& p = m_WorkCloud.m_Points[static_cast<size_t>(corners[k])];
        if (p.state < 0) {
            CQNLPt vertex = p;
            vertex.state = 2;
            p.state = m_pOutput->GetNumPoints();
            m_pOutput->AddPoint(vertex);
            ++m_nInserted;
        }
        t.v[k] = p.state;
    }
    float m[3];
    WorkNormal(a, b, c, m);
    t.nx = m[0], t.ny = m[1], t.nz = m[2];
    t.flag = 0;
    m_pOutput->AddTriangle(t);
}
