// The entry-curve connector: on every meridian of a connector the points where it enters the
// two elements, a tube built straight across the gap between the elements just inside those
// entry curves, and its open ends closed by flat caps welded onto the tube.
#include <algorithm>
#include <cmath>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The low 16 bits of the size word are the meridians and the high 16 the rings. A tube of 50 rings
// with 120 points each carries (50 << 16) + 120 = 3276920.
int MeridiansOf(const CQNLObject* o) { return o->m_nScanId & 0xFFFF; }
int RingsOf(const CQNLObject* o) { return (o->m_nScanId >> 16) & 0xFFFF; }

// For entry points the state holds the ring index at which the hit was found. SelectEntryPoints
// compares these indices between meridians, so they must not be replaced before the selection.
CQNLPt HitPoint(const float* p, int state)
{
    CQNLPt q;
    q.x = p[0];
    q.y = p[1];
    q.z = p[2];
    q.nx = q.ny = q.nz = 0;
    q.colour = 0xC0C0C0;
    q.state = state;
    return q;
}

// The element's surface point within tolerance of the segment's far end, else the first
// crossing of the segment; false without either.
bool SegmentHit(CQNLMathCore* math, CObjTriMesh* element, const float* from, const float* to, float tolerance,
                float* hit)
{
    // The grid must be up to date already; OrderElements builds it for both elements.
    CQNLMeshGrid* grid = element->GetMeshGrid();
    float s = 0, t = 0, d = 0;
    int code = 0;
    // The far end is tried first, so a meridian that just touches the surface, or ends shortly
    // before it, still yields a hit without a real crossing.
    if (const CQNLMeshTri* T = grid->FindClosestTriangle(to, tolerance, s, t, d, code, 1)) {
        math->BarycentricPoint(&element->m_Points[T->v[0]].x, &element->m_Points[T->v[1]].x,
                               &element->m_Points[T->v[2]].x, s, t, hit);
        return true;
    }
    std::vector<CQNLMeshTri*> crossed;
    std::vector<int> codes;
    std::vector<float> pts;
    grid->GetTrianglesOnSegment(from, to, crossed, codes, pts);
    if (crossed.empty())
        return false;
    // The list holds three floats per crossing, and only the first crossing is used.
    std::copy(pts.begin(), pts.begin() + 3, hit);
    return true;
}

} // namespace

// Reduces the hits of each meridian to one point, appended in meridian order. With choice 1 it is
// the first hit. Otherwise it is the hit whose ring is nearest to the median ring of the
// neighbourhood, which passes over stray early hits. Each meridian must have at least one hit, as
// front() is taken unchecked.
void CVorlo_GlueTool::SelectEntryPoints(const std::vector<std::vector<CQNLPt>>& hits, CObjPtCloud* out, int choice)
{
    const int M = static_cast<int>(hits.size());
    for (int i = 0; i < M; ++i) {
        if (choice == 1 || M == 0) {
            out->AddPoint(hits[i].front());
            continue;
        }
        std::vector<int> window;
        // The window of 21 meridians wraps round the connector. Adding M before the second modulo
        // handles negative indices: with M = 64 and i = 3, k = -7 becomes 57.
        for (int k = i - 10; k <= i + 10; ++k)
            window.push_back(hits[static_cast<size_t>(((k % M) + M) % M)].front().state);
        std::sort(window.begin(), window.end());
        const int median = window[10];
        // With a median of 16, hits at rings 4 and 17 are 12 and 1 away, so the second is taken.
        // On equal distance the earlier hit stays.
        const CQNLPt* best = &hits[i].front();
        for (const CQNLPt& h : hits[i])
            if (std::abs(h.state - median) < std::abs(best->state - median))
                best = &h;
        out->AddPoint(*best);
    }
    out->CalcBoundingBox();
}

// F must be the element holding the connector's first ring and L the one holding the last, as
// OrderElements arranges. Each meridian is walked towards the element in question, so its first
// hit is where it enters. On success both curves have one point per meridian, with equal indices
// belonging together.
int CVorlo_GlueTool::FindEntryPoints(CObjTriMesh* F, CObjTriMesh* L, CObjTriMesh* connector, CObjPtCloud* onF,
                                     CObjPtCloud* onL, float tolerance, int choice)
{
    const int M = MeridiansOf(connector), R = RingsOf(connector);
    if (M <= 0 || R < 2 || connector->GetNumPoints() < static_cast<long long>(R) * M)
        return -1;
    // The flags of both elements are cleared for the search. Once they are saved, each way out has
    // to call restore, or the elements would come back with their flags lost.
    std::vector<int> savedF, savedL;
    for (CQNLMeshTri& t : F->m_Triangles) {
        savedF.push_back(t.flag);
        t.flag = 0;
    }
    for (CQNLMeshTri& t : L->m_Triangles) {
        savedL.push_back(t.flag);
        t.flag = 0;
    }
    auto restore = [&] {
        for (size_t i = 0; i < savedF.size(); ++i)
            F->m_Triangles[i].flag = savedF[i];
        for (size_t i = 0; i < savedL.size(); ++i)
            L->m_Triangles[i].flag = savedL[i];
    };
    std::vector<std::vector<CQNLPt>> hitsF(M), hitsL(M);
    for (int i = 0; i < M; ++i) {
        auto P = [&](int k) { return &connector->m_Points[static_cast<size_t>(k * M + i)].x; };
        float hit[3];
        // The walk does not end at the first hit, since SelectEntryPoints may need a later one.
        for (int k = 0; k + 1 < R; ++k)
            if (SegmentHit(m_pMath, L, P(k), P(k + 1), tolerance, hit))
                hitsL[i].push_back(HitPoint(hit, k));
        // One meridian without a hit is enough to fail, because a gap would break the pairing of
        // the curves by index.
        if (hitsL[i].empty()) {
            m_pMonitor->Log("No intersection of meridian with element1!\n");
            restore();
            return -1;
        }
        // The same search from the last ring down. The segment runs from ring k + 1 to ring k, so
        // k + 1 is stored as its starting ring.
        for (int k = R - 2; k >= 0; --k)
            if (SegmentHit(m_pMath, F, P(k + 1), P(k), tolerance, hit))
                hitsF[i].push_back(HitPoint(hit, k + 1));
        if (hitsF[i].empty()) {
            m_pMonitor->Log("No intersection of meridian with element2!\n");
            restore();
            return -1;
        }
    }
    SelectEntryPoints(hitsF, onF, choice);
    SelectEntryPoints(hitsL, onL, choice);
    restore();
    return 0;
}

// Sends rays from the centre around the axis, takes the nearest entry curve on each and hands
// points just inside it to CollectGapPairs. The curves must lie in the plane through the centre
// across the axis, or the rays would pass them by.
int CVorlo_GlueTool::ProbeGapsAroundAxis(const float* centre, const float* axis, CObjTriMesh* mesh, CObjPtCloud* A,
                                         CObjPtCloud* B, CObjPtCloud* out)
{
    CObjPtCloud circle;
    AxisCircle(centre, axis, 1.0f, &circle);
    CObjPtCloud starts;
    for (const CQNLPt& q : circle.m_Points) {
        float dir[3] = {q.x - centre[0], q.y - centre[1], q.z - centre[2]};
        m_pMath->Normalize(dir[0], dir[1], dir[2]);
        const float end[3] = {centre[0] + 100 * dir[0], centre[1] + 100 * dir[1], centre[2] + 100 * dir[2]};
        // s is the fraction of the ray, at most 1, so the starting value 2 means that no curve was
        // met and the direction is dropped below.
        float bestS = 2.0f, best[3] = {0, 0, 0};
        for (const CObjPtCloud* line : {A, B}) {
            // The modulo joins the last point to the first, so the curves count as closed.
            const int n = line->GetNumPoints();
            for (int k = 0; k < n; ++k) {
                float s = 0, u = 0, mid[3];
                if (m_pMath->SegmentSegmentClosest(centre, end, &line->m_Points[k].x, &line->m_Points[(k + 1) % n].x, &s,
                                                   &u, mid) < 0)
                    continue;
                if (s < bestS) {
                    bestS = s;
                    std::copy(mid, mid + 3, best);
                }
            }
        }
        if (bestS > 1.0f)
            continue;
        // Steps back 0.05 towards the centre. A hit at s = 0.03 on the ray of length 100 lies 3.0
        // out, and the start goes to 2.95.
        const float p[3] = {best[0] - 0.05f * dir[0], best[1] - 0.05f * dir[1], best[2] - 0.05f * dir[2]};
        starts.AddPoint(HitPoint(p, 0));
    }
    // Fewer than 50 starting points are too few for a tube, and the gaps are then not probed at
    // all.
    if (starts.GetNumPoints() > 49 && CollectGapPairs(mesh, &starts, axis, out) == 0)
        return 0;
    return -1;
}

// Welds a cap onto T. A cap point whose state is a corner code, 3 * triangle + corner, takes over
// that vertex of T; the others are added as new ones. The states are then reused as the table from
// cap points to vertices of T, so a cap can be appended only once.
void CVorlo_GlueTool::AppendWithSharedVertices(CObjTriMesh* T, CObjTriMesh* cap)
{
    const int n = T->GetNumTriangles();
    for (CQNLPt& p : cap->m_Points) {
        if (p.state >= 0 && p.state / 3 < n) {
            // State 17, for example, names corner 2 of triangle 5.
            p.state = T->m_Triangles[p.state / 3].v[p.state % 3];
            continue;
        }
        CQNLPt copy = p;
        T->AddPoint(copy);
        p.state = T->GetNumPoints() - 1;
    }
    for (const CQNLMeshTri& c : cap->m_Triangles) {
        CQNLMeshTri t = c;
        for (int k = 0; k < 3; ++k)
            t.v[k] = cap->m_Points[c.v[k]].state;
        t.flag = cap->m_nScanId;
        T->AddTriangle(t);
    }
    // Edges and box still describe T without the cap and have to be made anew.
    T->DropDerivedData();
    T->BuildEdges();
    T->CalcBoundingBox();
}

// Sets F to the element around the connector's first ring and L to the one around its last. One
// element that holds an end ring settles both, the other being assigned the opposite end. Only if
// neither holds one is the result false, with F and L unset.
bool CVorlo_GlueTool::OrderElements(CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second, CObjTriMesh*& F,
                                    CObjTriMesh*& L)
{
    const int a = FindInsideEnd(first, connector);
    if (a == 1 || a == 0) {
        F = a == 1 ? second : first;
        L = a == 1 ? first : second;
    } else {
        const int b = FindInsideEnd(second, connector);
        if (b < 0)
            return false;
        F = b == 1 ? first : second;
        L = b == 1 ? second : first;
    }
    // The entry-point search walks the elements' grids and edges.
    for (CObjTriMesh* e : {F, L}) {
        e->CalcAvgEdgeLength();
        e->UpdateMeshGrid(0.5f * e->GetAverageEdgeLength());
        e->UpdateEdges();
    }
    return true;
}

int CVorlo_GlueTool::BuildEntryCurveConnector(CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second,
                                              CObjTriMesh* result)
{
    CObjTriMesh* F = nullptr;
    CObjTriMesh* L = nullptr;
    if (!OrderElements(connector, first, second, F, L))
        return -1;
    CObjPtCloud onF, onL;
    if (FindEntryPoints(F, L, connector, &onF, &onL, 0.01f, 0) != 0)
        return -1;
    // The z axis stays in force if CalcConnectorAxis cannot determine a direction.
    float c[3], d[3] = {0, 0, 1};
    connector->CalcBoundingBox();
    connector->GetCenter(c);
    CalcConnectorAxis(connector, d);
    // Flattens both curves into the plane through the centre across the axis, where the probing
    // rays run.
    for (CObjPtCloud* entry : {&onF, &onL})
        for (CQNLPt& p : entry->m_Points) {
            float foot[3];
            m_pMath->ProjectPointOnPlane(&p.x, c, d, foot);
            p.x = foot[0];
            p.y = foot[1];
            p.z = foot[2];
        }
    CObjTriMesh merged;
    MergeTwoParts(F, L, &merged);
    CObjPtCloud pairs;
    if (ProbeGapsAroundAxis(c, d, &merged, &onF, &onL, &pairs) != 0)
        return -1;
    // The pairs come as consecutive points, two to a gap line, so half their number is the number
    // of meridians.
    const int t = pairs.GetNumPoints() / 2;
    std::vector<CObjPtCloud> segments;
    if (!ResamplePairs(pairs, segments))
        return -1;
    CObjPtCloud grid;
    // Sample j of every line forms ring j, so rings must be the outer loop to give the r * M + j
    // layout. 60 lines make 50 rings of 60 points, 3000 in all.
    for (int j = 0; j < 50; ++j)
        for (int k = 0; k < t; ++k)
            grid.AddPoint(segments[k].m_Points[j]);
    grid.m_nScanId = t + (50 << 16);
    CVorlo_Tools tools;
    if (tools.MeshConnector(&grid, result) < 0)
        return -1;
    FaceOutwards(result);
    result->CalcAvgEdgeLength();
    const float edge = result->GetAverageEdgeLength();
    CQNLMeshFunc meshFunc;
    std::vector<CObjPtCloud*> borders;
    meshFunc.GetBorders(result, borders);
    for (CObjPtCloud* border : borders) {
        CObjTriMesh cap;
        // Messages of the polygon mesher are suppressed, and the previous setting is put back
        // before the outcome is looked at.
        const bool enabled = m_pMonitor->m_bEnabled;
        m_pMonitor->m_bEnabled = false;
        CQNLMeshPolygon polygon;
        const int meshed = polygon.MeshPolygon(border, &cap, d);
        m_pMonitor->m_bEnabled = enabled;
        // A border that cannot be meshed is skipped and stays open, and the function still returns
        // 0.
        if (meshed != 0)
            continue;
        meshFunc.InvertNormals(&cap);
        CQNLRefineMesh refine;
        refine.Subdivide(&cap, &cap, edge, result);
        // Appending puts new triangles behind the existing ones, so the corner codes held by the
        // borders still to come remain valid.
        AppendWithSharedVertices(result, &cap);
    }
    for (CObjPtCloud* border : borders)
        delete border;
    result->CalcNormals();
    return 0;
}
