// The clipping stage of an offset surface: collapse, smoothing, the cut along the image of
// the source's border, and a last collapse of the new border.
#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// Deletes the loops of a vector on leaving.
struct CLoops {
    // The struct owns these clouds, so loops are freed on every return path. It must not be
    // copied, or both copies would delete the same pointers.
    std::vector<CObjPtCloud*> v;
    ~CLoops()
    {
        for (CObjPtCloud* c : v)
            delete c;
    }
};

} // namespace

// Maps f from 0 to 1 onto the part of the bar after m_fProgressShare. With a share of 0.5, f =
// 0.33 reports 665 of 1000.
void CQNLOffset::ClipProgress(double f) const
{
    if (m_bNoProgress == 1)
        return;
    const double share = m_fProgressShare;
    Progress(static_cast<float>(std::min((share + (1.0 - share) * f) * 1000.0, 1000.0)));
}

// Copies the border loop with the most points, not the greatest length; on a tie the first one
// wins. Returns -1 and leaves border alone if the mesh has no boundary.
int CQNLOffset::GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* border)
{
    // Scans whose border runs through a folded spot still give their whole border.
    mesh->UpdateEdges();
    CLoops loops;
    CQNLMeshBoundaries().GetBoundaries(mesh, loops.v, true);
    if (loops.v.empty())
        return -1;
    const CObjPtCloud* longest = loops.v[0];
    for (const CObjPtCloud* loop : loops.v)
        if (loop->GetNumPoints() > longest->GetNumPoints())
            longest = loop;
    *border = *longest;
    return 0;
}

// Appends copies of the two largest border loops, the larger first. The caller owns the copies and
// must delete them. With fewer than two loops it returns -1 and appends nothing.
int CQNLOffset::GetBordersSorted(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& borders)
{
    mesh->UpdateEdges();
    CLoops loops;
    CQNLMeshBoundaries().GetBoundaries(mesh, loops.v, true);
    if (loops.v.size() < 2)
        return -1;
    // Size is the product of the first two extents of the bounding box, so the third extent and
    // the point count play no part.
    auto size = [](CObjPtCloud* loop) {
        loop->CalcBoundingBox();
        float box[6];
        loop->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        return (box[1] - box[0]) * (box[3] - box[2]);
    };
    int first = -1, second = -1;
    // The second pass skips the winner of the first. As there are at least two loops, best is a
    // valid index after both passes.
    for (int pass = 0; pass < 2; ++pass) {
        int best = -1;
        float bestSize = 0.0f;
        for (int i = 0; i < static_cast<int>(loops.v.size()); ++i) {
            if (i == first)
                continue;
            const float s = size(loops.v[i]);
            if (best < 0 || s > bestSize) {
                best = i;
                bestSize = s;
            }
        }
        (pass == 0 ? first : second) = best;
        borders.push_back(new CObjPtCloud(*loops.v[best]));
    }
    return 0;
}

void CQNLOffset::LimitNormalElevation(CObjPtCloud* polyline, float angle)
{
    const float s = std::sin(angle);
    for (CQNLPt& p : polyline->m_Points) {
        // The threshold is the sine of the angle: for 30 degrees, normals with nz of 0.5 or more
        // stay as they are.
        if (p.nz >= s)
            continue;
        const float f = std::sqrt((p.nx * p.nx + p.ny * p.ny) * (1.0f - s * s));
        p.nx *= f;
        p.ny *= f;
        p.nz = s;
    }
}

// Finds the image of the border on the offset surface by a ray from each border point along its
// normal. The points' state must already hold source vertex indices, as PrepareBorder leaves them,
// because VertexOffset is asked with it. Feet keep the border's order, and points without a usable
// hit are left out.
int CQNLOffset::ProjectBorderOntoOffset(CObjPtCloud* border, CObjTriMesh* surface, CObjPtCloud* feet)
{
    feet->m_Points.reserve(border->m_Points.size());
    surface->CalcBoundingBox();
    surface->UpdateEdges();
    surface->CalcNormals();
    surface->UpdateMeshGrid(3.0f * surface->GetAverageEdgeLength());
    if (m_bSampleMode)
        m_pSource->UpdateEdges();
    const CQNLMeshGrid* grid = surface->GetMeshGrid();
    for (const CQNLPt& point : border->m_Points) {
        float h;
        if (!VertexOffset(point.state, h))
            return -1;
        CQNLPt foot;
        const float P[3] = {point.x, point.y, point.z};
        const float N[3] = {point.nx, point.ny, point.nz};
        // For an offset this small the border point serves as its own foot. A ray would have next
        // to no length to work with, as hits beyond twice the offset are refused below.
        if (std::fabs(h) < 0.5f * m_fResolution) {
            foot.x = P[0];
            foot.y = P[1];
            foot.z = P[2];
        } else {
            // A negative offset lies on the other side of the source, so the ray runs against the
            // normal.
            const float dir[3] = {h >= 0 ? N[0] : -N[0], h >= 0 ? N[1] : -N[1], h >= 0 ? N[2] : -N[2]};
            int tri = -1;
            float hit[3];
            if (grid->FirstHitOnRay(P, dir, tri, hit) < 0.0f || tri < 0)
                continue;
            const CQNLMeshTri& t = surface->m_Triangles[tri];
            const float tn[3] = {t.nx, t.ny, t.nz};
            // The comparison is with N, not with dir: for a negative offset too, the surface hit
            // must face the same way as the source. This refuses hits on a sheet turned the other
            // way.
            if (m_pMath->AngleBetween(N, tn) > kHalfPi)
                continue;
            const float dx = hit[0] - P[0], dy = hit[1] - P[1], dz = hit[2] - P[2];
            // Refuses hits farther away than twice the offset. With h = 2 a hit at 3.9 is kept and
            // one at 4.1 dropped, since it probably belongs to another part of the surface.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) - std::fabs(h) > std::fabs(h))
                continue;
            foot.x = hit[0];
            foot.y = hit[1];
            foot.z = hit[2];
        }
        foot.state = 0;
        feet->AddPoint(foot);
    }
    m_pMonitor->LogFormat("#points = %d, #foot points = %d\n", border->GetNumPoints(), feet->GetNumPoints());
    if (feet->GetNumPoints() < 2)
        return -1;
    feet->CalcBoundingBox();
    return 0;
}

// Replaces the polyline by an evenly resampled one with its self-intersections removed. The
// spacing must be greater than 0, as it divides the length.
void CQNLOffset::ResampleClosedPolyline(CObjPtCloud* polyline, float spacing)
{
    if (polyline->m_Points.empty())
        return;
    // The resampler takes an open polyline, so the first point is repeated at the end to include
    // the closing segment.
    polyline->AddPoint(polyline->m_Points.front());
    CQNLPtCloudFunc func;
    const int n = static_cast<int>(func.PolylineLength(polyline, 1) / spacing);
    CObjPtCloud resampled;
    func.ResampleOpenPolyline(polyline, &resampled, n, 0);
    polyline->Clear();
    func.RemoveSelfIntersections(&resampled, polyline, spacing * 0.5f, 1);
}

namespace {

// Smooths the border normals, limits their elevation and turns each point's corner id into the
// source vertex at that corner.
void PrepareBorder(CQNLOffset& offset, CObjTriMesh* source, CObjPtCloud* border, float elevationLimit)
{
    CQNLSmoother smoother;
    smoother.SmoothPolylineNormals(border, 2, 2, 1, border, 1, -1.0f);
    smoother.SmoothPolylineNormals(border, 1, 5, 1, border, 10, -1.0f);
    // A limit of 0 or less leaves the normals as smoothed.
    if (elevationLimit > 0.0f)
        offset.LimitNormalElevation(border, elevationLimit);
    // A corner id is three times the triangle plus the corner: 17 means corner 2 of triangle 5.
    // This may run only once per border, because a second pass would read vertex indices as corner
    // ids.
    for (CQNLPt& p : border->m_Points)
        p.state = source->m_Triangles[p.state / 3].v[p.state % 3];
}

} // namespace

// Cuts the surface along the projected border and leaves the wanted part in inner. The border is
// changed in place: its normals are smoothed and its states become vertex indices, which the
// fallback needs too.
int CQNLOffset::CutAtLongestBorder(CObjTriMesh* source, CObjTriMesh* surface, float resolution, CObjTriMesh* inner,
                                   CObjPtCloud* border, float elevationLimit)
{
    const int timer = m_pMonitor->StartTimer();
    PrepareBorder(*this, source, border, elevationLimit);
    CObjPtCloud feet;
    if (ProjectBorderOntoOffset(border, surface, &feet) != 0)
        return -1;
    ResampleClosedPolyline(&feet, resolution);
    CObjTriMesh outer;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(surface, &feet, true, inner, &outer, &projected, -1, -1, resolution) != 0) {
        // Where the offset is 0 at the border, the offset surface meets the skirt right at the
        // border, and the image of the border runs along that crease: projected onto the
        // surface it can step from one side to the other, and the cut separates nothing. The
        // skirt is then cut off by its nearest source points.
        if (CutOffBeyondBorder(source, surface, *border, inner) != 0)
            return -1;
    }
    m_pMonitor->LogElapsed(timer, "Cutting at boundaries");
    return 0;
}

int CQNLOffset::CutOffBeyondBorder(CObjTriMesh* source, const CObjTriMesh* surface, const CObjPtCloud& border,
                                   CObjTriMesh* inner)
{
    source->UpdateEdges();
    // The closest-triangle search below runs on the source's grid, so one is built if the source
    // has none.
    if (!source->GetMeshGrid()) {
        source->CalcAvgEdgeLength();
        source->UpdateMeshGrid(3.0f * source->GetAverageEdgeLength());
    }
    std::vector<char> onBorder(source->m_Points.size(), 0);
    for (const CQNLPt& p : border.m_Points)
        onBorder[static_cast<size_t>(p.state)] = 1;
    // The reach bounds the search for the nearest source triangle: a largest offset of 5 and a
    // resolution of 0.5 give 11.
    if (CutOffNearestToBorder(*source, *surface, onBorder, 2.0f * (m_fMaxAbsOffset + m_fResolution), inner) != 0)
        return -1;
    inner->CalcBoundingBox();
    inner->UpdateEdges();
    inner->CalcCreaseNormals();
    return 0;
}

// Drops each surface triangle whose centre has its nearest source point on the marked border, as
// such triangles lie beyond the source's edge. Works on a copy, so surface stays unchanged; if
// nothing remains, it returns -1 before touching kept.
int CQNLOffset::CutOffNearestToBorder(const CObjTriMesh& source, const CObjTriMesh& surface,
                                      const std::vector<char>& marked, float reach, CObjTriMesh* kept)
{
    const CQNLMeshGrid* grid = source.GetMeshGrid();
    CObjTriMesh cut(surface);
    cut.DeleteEdges();
    for (CQNLMeshTri& T : cut.m_Triangles) {
        const CQNLPt &A = cut.m_Points[static_cast<size_t>(T.v[0])], &B = cut.m_Points[static_cast<size_t>(T.v[1])],
                     &C = cut.m_Points[static_cast<size_t>(T.v[2])];
        const float P[3] = {(A.x + B.x + C.x) / 3, (A.y + B.y + C.y) / 3, (A.z + B.z + C.z) / 3};
        float s = 0, t = 0, d = 0;
        int code = 0;
        const CQNLMeshTri* tri = grid->FindClosestTriangle(P, reach, s, t, d, code, 0);
        // A triangle with no source triangle within reach gets 0 and is kept.
        T.flag = tri && CQNLMeshBoundaries::OnMarkedBorder(source, *tri, s, t, marked) ? -1 : 0;
    }
    cut.DeleteMarkedTriangles();
    if (cut.GetNumTriangles() == 0)
        return -1;
    kept->Clear();
    CQNLMeshFunc().RemoveSmallParts(&cut, kept, -1);
    // The flags served only as deletion marks here and are reset so that later steps do not meet
    // them.
    for (CQNLMeshTri& T : kept->m_Triangles)
        T.flag = 0;
    return 0;
}

// Cuts the surface twice, the second time on what the first cut kept. The list must hold at least
// two borders, as GetBordersSorted ensures. There is no fallback here: a failed split fails the
// whole cut.
int CQNLOffset::CutAtTwoBorders(CObjTriMesh* source, CObjTriMesh* surface, float resolution, CObjTriMesh* inner,
                                std::vector<CObjPtCloud*>& borders, float elevationLimit)
{
    const int timer = m_pMonitor->StartTimer();
    for (CObjPtCloud* border : borders)
        PrepareBorder(*this, source, border, elevationLimit);
    CObjPtCloud feet[2];
    // Both borders are projected before the first cut, so that each ray meets the whole surface.
    for (int b = 0; b < 2; ++b)
        if (ProjectBorderOntoOffset(borders[b], surface, &feet[b]) != 0)
            return -1;
    for (CObjPtCloud& f : feet)
        ResampleClosedPolyline(&f, resolution);
    CObjTriMesh partA, outer;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(surface, &feet[0], true, &partA, &outer, &projected, -1, -1, resolution) != 0)
        return -1;
    outer.Clear();
    projected.Clear();
    if (CQNLClipMesh().SplitMesh(&partA, &feet[1], true, inner, &outer, &projected, -1, -1, resolution) != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Cutting at boundaries");
    return 0;
}

// Runs the whole stage, with work and m_pResult taking turns as input and output of the steps.
// Mode 1 cuts at the longest border, any other value at the two largest. A result passed in
// replaces m_pResult and stays set after the call.
int CQNLOffset::ClipAndConnect(float elevationLimit, CObjTriMesh* result, unsigned char mode)
{
    const int timer = m_pMonitor->StartTimer();
    if (result)
        m_pResult = result;
    ClipProgress(0.0);
    CObjTriMesh work;
    CQNLCollapseEdge collapse;
    if (collapse.CollapseShortEdges(m_pResult, &work, m_fResolution * 0.5f, false, -1) != 0) {
        m_pMonitor->Log("Edge collapse failed!!\n");
        return -1;
    }
    ClipProgress(0.33);
    const int smoothing = m_pMonitor->StartTimer();
    CQNLSmoother().SmoothMeshOnSurface(&work, m_pResult, 1, nullptr);
    m_pMonitor->LogElapsed(smoothing, "Smoothing");
    ClipProgress(0.67);

    // A source without enough borders is no failure: the collapsed and smoothed surface is
    // finished off uncut and 0 is returned.
    auto uncut = [&] {
        m_pResult->CalcBoundingBox();
        m_pResult->BuildEdges();
        m_pResult->CalcNormals();
        if (m_bNoProgress != 1)
            Progress(0);
        return 0;
    };
    int cut;
    if (mode == 1) {
        CObjPtCloud border;
        if (GetLongestBorder(m_pSource, &border) != 0)
            return uncut();
        // Until here work held the collapsed mesh; the smoothed one is now in m_pResult, so work
        // is free to receive the cut part.
        work.Clear();
        cut = CutAtLongestBorder(m_pSource, m_pResult, m_fResolution, &work, &border, elevationLimit);
    } else {
        CLoops borders;
        if (GetBordersSorted(m_pSource, borders.v) != 0)
            return uncut();
        work.Clear();
        cut = CutAtTwoBorders(m_pSource, m_pResult, m_fResolution, &work, borders.v, elevationLimit);
    }
    if (cut != 0) {
        m_pMonitor->Log("Clipping failed!!\n");
        return -1;
    }
    ClipProgress(0.83);
    // The cut leaves short edges along the new border, so those under half the resolution are
    // collapsed again, this time from work back into m_pResult.
    if (CQNLCollapseEdge().CollapseShortEdges(&work, m_pResult, m_fResolution * 0.5f, true, -1) != 0) {
        m_pMonitor->Log("Border collapse failed!!\n");
        return -1;
    }
    if (m_bNoProgress != 1)
        Progress(1000);
    m_pMonitor->Log("Result after cut and collapse:\n");
    m_pMonitor->LogFormat("  #tris: %d\n", m_pResult->GetNumTriangles());
    m_pResult->CalcAvgEdgeLength();
    m_pMonitor->LogFormat("  avg edge length: %5.4f\n", m_pResult->GetAverageEdgeLength());
    m_pMonitor->LogElapsed(timer, "Clip and connect");
    return 0;
}
