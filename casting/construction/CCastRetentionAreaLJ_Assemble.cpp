// The lower-jaw retention lattice assembled: the rings united one by one, the seams of the
// unions remeshed, the stops joined and room cut for them out of the retention offset body.
#include <optional>
#include <vector>

#include "casting/construction/CCastRetentionArea.h"
#include "casting/construction/CCastRetentionAreaLJ.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/reduction/CQNLReduceBand.h"
#include "platform/StrFormat.h"

namespace {

// A seam point marks the element vertex within this distance.
constexpr float kSeamReach = 0.05f;
// The seam band is reduced within this distance.
constexpr float kSeamTolerance = 0.005f;
// The join test's segment runs on past the bottom centre by this share of its length.
constexpr float kCapReach = 0.01f;

// Each call works with its own CQNLBoole, so no setting or state carries over from one union to
// the next. Callers treat any result but 0 as failure and take over the output only after 0.
int Unite(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* out)
{
    CQNLBoole boole;
    boole.m_nTries = 10;
    return boole.Union(a, b, out);
}

// Box and normals are derived from the points and go stale when a mesh is swapped or rebuilt, so
// this runs on each result before it is handed on.
void Renew(CObjTriMesh* mesh)
{
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
}

} // namespace

// Works as a left fold: with three rings the element becomes ring 0, then 0+1, then (0+1)+2. A
// failure at ring i leaves the element holding rings 0 to i-1, without the seam remeshing and
// without stops.
int CCastRetentionAreaLJ::Assemble(CObjTriMesh* element, std::vector<CObjTriMesh>& stops, CObjTriMesh* offsetBody)
{
    // The unions run silenced from the first ring added on; each addition is logged.
    std::optional<CQNLMonitorSilence> silence;
    // Reset ahead of the early return, so that a -1 from an earlier call cannot outlast a run
    // without rings.
    m_nStopsResult = 0;
    element->Clear();
    if (m_Rings.empty())
        return 0;
    *element = m_Rings[0];
    CObjPtCloud seams;
    for (size_t i = 1; i < m_Rings.size(); ++i) {
        // Created once and held until Assemble returns, so the seam remeshing and the stops run
        // silenced too. A single ring never gets here and leaves the monitor alone.
        if (!silence)
            silence.emplace(m_pMonitor);
        silence->Speak(StrFormat("Adding element %d: ", static_cast<int>(i)));
        CObjTriMesh united;
        if (Unite(element, &m_Rings[i], &united) != 0)
            return -1;
        // The seams are kept as points rather than vertex indices, because the next union may
        // number its vertices differently. ReduceIntersectionArea finds the matching vertices
        // again by position.
        for (const CQNLPt& p : united.m_Points)
            if (p.state >= 0)
                seams.AddPoint(p);
        element->Swap(&united);
    }
    element->CalcBoundingBox();
    // Runs before the stops are joined: the collected points describe ring seams only.
    ReduceIntersectionArea(element, &seams);
    if (!stops.empty())
        m_nStopsResult = JoinStops(element, stops, offsetBody);
    Renew(element);
    return 0;
}

void CCastRetentionAreaLJ::ReduceIntersectionArea(CObjTriMesh* element, CObjPtCloud* seams)
{
    // Drops the states left by the unions, so that only vertices matched below count as seam. This
    // happens even when there are no seam points.
    for (CQNLPt& p : element->m_Points)
        p.state = -1;
    if (seams->m_Points.empty() || element->m_Points.empty())
        return;
    CObjPtCloud vertices;
    vertices.m_Points = element->m_Points;
    vertices.CalcBoundingBox();
    vertices.BuildGrid(3.0f * vertices.GetAvgPointDistance());
    const CQNLCloudGrid* grid = vertices.GetGrid();
    if (!grid)
        return;
    // The cloud is a copy of the element's points in the same order, so the offset of the found
    // point from the start of the copy is also its index in the element; the third point gives 2.
    // Neither array may change size between the copy and this loop.
    for (const CQNLPt& s : seams->m_Points)
        if (const CQNLPt* near = grid->FindNearestPoint(s.x, s.y, s.z, kSeamReach))
            element->m_Points[static_cast<size_t>(near - vertices.m_Points.data())].state = 1;
    // The remeshed band is kept only when the lattice still passes the casting checks (the
    // smoothed band can cut through a neighbouring ring); else the unions' seams stay.
    CObjTriMesh before(*element);
    // The copy was taken after the marking, so a restored element still carries its 1 and -1
    // states.
    if (RemeshSeamArea(element) == 0 && !CheckCastingMesh(element).Passes())
        element->Swap(&before);
}

int CCastRetentionAreaLJ::RemeshSeamArea(CObjTriMesh* element)
{
    const int timer = m_pMonitor->StartTimer();
    int band = 0, reduced = 0;
    if (CQNLReduceBand().Reduce(element, kSeamTolerance, band, reduced) != 0)
        return -1;
    CQNLFillHole filler;
    // Closes whatever openings the band reduction left; with none found the loop does nothing.
    const int holes = filler.FindHoles(element, -1.0f, true);
    for (int h = 0; h < holes; ++h)
        filler.FillHole(h, -1, 1);
    filler.ClearHoles();
    element->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, StrFormat("Reducing intersection area, %d->%d tris", band, reduced));
    return 0;
}

// The order decides what a failure leaves behind. Until the element is cleared below, a -1 leaves
// both element and offset body untouched; after that the element already contains the stops, and
// only the offset body stays as it was.
int CCastRetentionAreaLJ::JoinStops(CObjTriMesh* element, std::vector<CObjTriMesh>& stops, CObjTriMesh* offsetBody)
{
    CCastRetentionArea area;
    CObjTriMesh stopUnion;
    for (size_t i = 0; i < stops.size(); ++i) {
        // Remeshing works on a copy because the caller's stop must keep its vertex layout:
        // MarkJoinedStops reads the two centres by index.
        CObjTriMesh stop(stops[i]);
        if (area.RemeshStop(&stop) != 0)
            return -1;
        if (i == 0) {
            stopUnion.Swap(&stop);
            continue;
        }
        CObjTriMesh united;
        if (Unite(&stopUnion, &stop, &united) != 0)
            return -1;
        stopUnion.Swap(&united);
    }
    Renew(&stopUnion);
    CObjTriMesh joined;
    if (Unite(element, &stopUnion, &joined) != 0)
        return -1;
    element->Clear();
    CQNLMeshFunc().RemoveSmallParts(&joined, element, -1);
    // Has to follow the removal of small parts, since a stop that fell away with them must not
    // count as joined, and has to precede the loop below, which reads the marks.
    MarkJoinedStops(element, stops);

    CObjTriMesh cutOut;
    bool first = true;
    for (CObjTriMesh& stop : stops) {
        if (stop.m_nScanId < 0)
            continue;
        CObjTriMesh thin;
        if (area.ShrinkStop(&stop, &thin) != 0)
            return -1;
        // A flag instead of the index, because the first joined stop need not be the first stop:
        // with marks -1, 1, 1 the second stop starts the cut-out and the third is united with it.
        if (first) {
            cutOut.Swap(&thin);
            first = false;
            continue;
        }
        CObjTriMesh united;
        if (Unite(&cutOut, &thin, &united) != 0)
            return -1;
        cutOut.Swap(&united);
    }
    Renew(&cutOut);
    // With no stop joined there is nothing to cut, which counts as success, as does a null offset
    // body.
    if (cutOut.GetNumTriangles() == 0 || !offsetBody)
        return 0;
    CQNLBoole boole;
    boole.m_nTries = 10;
    CObjTriMesh hollowed;
    if (boole.Difference(offsetBody, &cutOut, &hollowed) != 0)
        return -1;
    offsetBody->Swap(&hollowed);
    Renew(offsetBody);
    return 0;
}

void CCastRetentionAreaLJ::MarkJoinedStops(CObjTriMesh* element, std::vector<CObjTriMesh>& stops)
{
    element->CalcBoundingBox();
    element->BuildMeshGrid(element->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = element->GetMeshGrid();
    // A prism over k outline points has 2k + 2 vertices, so half of them is the index of the
    // bottom centre: 12 points give 26 vertices and h = 13. The value comes from the first stop,
    // so all stops must share the same number of outline points.
    const size_t h = stops.empty() ? 0 : stops[0].m_Points.size() / 2;
    for (CObjTriMesh& stop : stops) {
        stop.m_nScanId = -1;
        if (!grid || h == 0 || stop.m_Points.size() <= h)
            continue;
        const CQNLPt &top = stop.m_Points[0], &bottom = stop.m_Points[h];
        // The bottom centre lies on the stop's own bottom cap, which is part of the element when
        // the stop was kept: the segment reaches a little past it so that the cap counts.
        const float P[3] = {top.x, top.y, top.z};
        // For a top at z = 2 and a bottom at z = 0 the segment ends at z = -0.02.
        const float E[3] = {bottom.x + kCapReach * (bottom.x - top.x), bottom.y + kCapReach * (bottom.y - top.y),
                            bottom.z + kCapReach * (bottom.z - top.z)};
        int triangle = -1;
        float hit[3];
        if (grid->FirstHitOnSegment(P, E, triangle, hit) == 0 && triangle >= 0)
            stop.m_nScanId = 1;
    }
}

// For k = 4 the vertices are 0 (top centre), 1-4 (top loop), 5 (bottom centre) and 6-9 (bottom
// loop). The triangles face outwards when the loop runs counter-clockwise seen from the side n
// points to and length is positive. Fewer than 3 points leave out empty.
void CCastRetentionAreaLJ::BuildStopPrism(const CObjPtCloud& topLoop, const float* n, float length, CObjTriMesh* out)
{
    out->Clear();
    const int k = topLoop.GetNumPoints();
    if (k < 3)
        return;
    CQNLPt centre;
    for (const CQNLPt& p : topLoop.m_Points) {
        centre.x += p.x / static_cast<float>(k);
        centre.y += p.y / static_cast<float>(k);
        centre.z += p.z / static_cast<float>(k);
    }
    centre.state = 0;
    out->AddPoint(centre);
    for (const CQNLPt& p : topLoop.m_Points)
        out->AddPoint(p);
    // The modulo closes the fan: for k = 4 the last triangle is (0, 4, 1).
    for (int j = 1; j <= k; ++j) {
        CQNLMeshTri t;
        t.v[0] = 0;
        t.v[1] = j;
        t.v[2] = j % k + 1;
        out->AddTriangle(t);
    }
    for (int i = 0; i <= k; ++i) {
        // A copy, not a reference, because AddPoint grows the array being read. The distance moved
        // equals length only for a unit n.
        CQNLPt p = out->m_Points[static_cast<size_t>(i)];
        p.x -= length * n[0];
        p.y -= length * n[1];
        p.z -= length * n[2];
        out->AddPoint(p);
    }
    for (int j = 1; j <= k; ++j) {
        const CQNLMeshTri top = out->m_Triangles[static_cast<size_t>(j - 1)];
        CQNLMeshTri bottom;
        // Shifting by k + 1 reaches the bottom vertices, and exchanging two corners turns the face
        // the other way: for k = 4, (0, 1, 2) becomes (5, 7, 6).
        bottom.v[0] = k + 1 + top.v[0];
        bottom.v[1] = k + 1 + top.v[2];
        bottom.v[2] = k + 1 + top.v[1];
        out->AddTriangle(bottom);
    }
    // Two triangles per side face, each running along the shared edge against the cap's direction,
    // so the orientation stays consistent. For k = 4 and j = 4 they are (4, 9, 1) and (9, 6, 1).
    for (int j = 1; j <= k; ++j) {
        const int jn = j % k + 1;
        CQNLMeshTri a, b;
        a.v[0] = j;
        a.v[1] = k + 1 + j;
        a.v[2] = jn;
        b.v[0] = k + 1 + j;
        b.v[1] = k + 1 + jn;
        b.v[2] = jn;
        out->AddTriangle(a);
        out->AddTriangle(b);
    }
    Renew(out);
}
