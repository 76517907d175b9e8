// The reinforced connections of a stitch: type 2 goes from a's border out to a horizontal offset
// of it and on to b's border, type 3 through the offset middle curve between the two borders.
// Both end in ConnectThroughCurve, which merges two strips sharing the curve's points.

#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/QnlVec3.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kCurveColour = 0xC0C0C0;

bool Normalize(float* v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test also catches NaN. A vector of length zero stays as it was, so callers that
    // ignore the result go on with zeros.
    if (!(l > 0.0f))
        return false;
    for (int c = 0; c < 3; ++c)
        v[c] /= l;
    return true;
}

// Unit direction of the closed polyline at point i (central difference).
void CyclicTangent(const CObjPtCloud& line, int i, float* t)
{
    const int n = line.GetNumPoints();
    const CQNLPt& next = line.m_Points[static_cast<size_t>((i + 1) % n)];
    const CQNLPt& prev = line.m_Points[static_cast<size_t>((i - 1 + n) % n)];
    t[0] = next.x - prev.x;
    t[1] = next.y - prev.y;
    t[2] = next.z - prev.z;
    Normalize(t);
}

// The closed polyline filter of the middle curve's border: one median and one mean pass over 5
// points.
void SmoothBorder(CObjPtCloud* line)
{
    CQNLSmoother smoother;
    // The median comes first, so that a single stray point is dropped before the mean could spread
    // it to its neighbours.
    smoother.SmoothPolyline(line, 2, 2, 1, line, 1, -1.0f);
    smoother.SmoothPolyline(line, 1, 2, 1, line, 1, -1.0f);
}

} // namespace

void CQNLStitchMeshes::SmoothLoopNormals(CObjPtCloud* loop)
{
    CQNLSmoother smoother;
    // The third argument is the half width of the window: 2 gives 5 points, 5 gives 11.
    smoother.SmoothPolylineNormals(loop, 2, 2, 1, loop, 1, -1.0f);
    smoother.SmoothPolylineNormals(loop, 1, 5, 1, loop, 10, -1.0f);
}

void CQNLStitchMeshes::SetHorizontalBorderNormals(CObjPtCloud* border)
{
    const int m = border->GetNumPoints();
    std::vector<CQNLPt>& P = border->m_Points;
    std::vector<float> normals(3 * static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const CQNLPt& prev = P[static_cast<size_t>((i - 1 + m) % m)];
        const CQNLPt& next = P[static_cast<size_t>((i + 1) % m)];
        float* n = &normals[3 * static_cast<size_t>(i)];
        // The running direction turned by a quarter in the xy plane: (0, 1) gives (1, 0), which
        // points outward when the loop runs counterclockwise seen from +z. A purely vertical
        // direction leaves a zero normal.
        n[0] = next.y - prev.y;
        n[1] = prev.x - next.x;
        n[2] = 0.0f;
        Normalize(n);
    }
    for (int i = 0; i < m; ++i) {
        P[static_cast<size_t>(i)].nx = normals[3 * static_cast<size_t>(i)];
        P[static_cast<size_t>(i)].ny = normals[3 * static_cast<size_t>(i) + 1];
        P[static_cast<size_t>(i)].nz = normals[3 * static_cast<size_t>(i) + 2];
    }
}

// Shoots a ray from the border points along their normals and, on a near hit on b, aims the normal
// at b's rim instead. Points without such a hit keep the normal they had.
void CQNLStitchMeshes::AimBorderNormals(CObjPtCloud* border, CObjTriMesh* b)
{
    if (b->GetNumTriangles() == 0)
        return;
    b->CalcBoundingBox();
    b->UpdateMeshGrid(3.0f * b->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = b->GetMeshGrid();
    if (!grid)
        return;
    CObjPtCloud rim;
    bool haveRim = false;
    CQNLPtCloudFunc cloudFunc;
    for (CQNLPt& p : border->m_Points) {
        float d[3] = {p.nx, p.ny, p.nz};
        if (!Normalize(d))
            continue;
        const float origin[3] = {p.x, p.y, p.z + 0.03f};
        float hit[3];
        int tri = -1;
        const float distance = grid->FirstHitOnRay(origin, d, tri, hit);
        if (tri < 0 || distance > 2.0f)
            continue;
        if (!haveRim) {
            if (CQNLOffset().GetLongestBorder(b, &rim) != 0)
                continue;
            // Repeating the first point makes the closing segment part of the polyline searched
            // below.
            rim.AddPoint(rim.m_Points.front());
            haveRim = true;
        }
        float foot[3], arc = 0.0f;
        int segment = -1;
        cloudFunc.ClosestPointOnPolyline(hit, &rim, foot, arc, segment, 0);
        if (segment < 0)
            continue;
        float toRim[3] = {foot[0] - hit[0], foot[1] - hit[1], foot[2] - hit[2]};
        Normalize(toRim);
        // Aims slightly past the rim, on the side away from the hit: with the hit at x = 1 and the
        // foot at x = 1.5, the target is x = 1.53.
        float n[3] = {foot[0] + 0.03f * toRim[0] - p.x, foot[1] + 0.03f * toRim[1] - p.y,
                      foot[2] + 0.03f * toRim[2] - p.z};
        if (Normalize(n)) {
            p.nx = n[0];
            p.ny = n[1];
            p.nz = n[2];
        }
    }
}

int CQNLStitchMeshes::ConnectWithOffsetBorder(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* border)
{
    if (!(m_fSpacing > 0.0f))
        return -1;
    CObjPtCloud curve;
    for (const CQNLPt& p : border->m_Points) {
        // Dropping z and normalising again keeps the full horizontal width: a normal of (0.6, 0,
        // 0.8) with reinforcement 0.5 moves the point by 0.5 in x, not by 0.3.
        float h[3] = {p.nx, p.ny, 0.0f};
        Normalize(h);
        const float q[3] = {p.x + m_fReinforcement * h[0], p.y + m_fReinforcement * h[1], p.z};
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        curve.AddPoint(Vec3CurvePoint(q, zero, 0));
    }
    CQNLOffset().ResampleClosedPolyline(&curve, m_fSpacing);
    return ConnectThroughCurve(a, b, &curve);
}

int CQNLStitchMeshes::BuildMiddleCurve(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* middle)
{
    CQNLOffset offset;
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud borderB, borderA, resampled;
    if (offset.GetLongestBorder(b, &borderB) != 0)
        return -1;
    SmoothBorder(&borderB);
    const int nB = borderB.GetNumPoints();
    if (nB < 3)
        return -1;
    // a's border is resampled at the mean point distance of b's: a length of 30 over 150 points
    // gives 0.2.
    const float spacing = cloudFunc.PolylineLength(&borderB, 1) / static_cast<float>(nB);
    if (offset.GetLongestBorder(a, &borderA) != 0 || !(spacing > 0.0f))
        return -1;
    cloudFunc.ResampleBySpacing(&borderA, &resampled, spacing, 0);
    SmoothBorder(&resampled);
    const int m = resampled.GetNumPoints();
    if (m < 3)
        return -1;
    borderB.CalcBoundingBox();
    borderB.UpdateGrid(3.0f * borderB.GetAvgPointDistance());
    const CQNLCloudGrid* grid = borderB.GetGrid();
    CObjPtCloud curve;
    for (int i = 0; i < m; ++i) {
        CQNLPt& ai = resampled.m_Points[static_cast<size_t>(i)];
        const CQNLPt* q = grid ? grid->FindNearestPoint(ai.x, ai.y, ai.z, 2.0f) : nullptr;
        // The grid search ends at 2.0; wider gaps fall back to the search without a radius.
        if (!q)
            q = borderB.FindNearestPoint(ai.x, ai.y, ai.z);
        if (!q)
            continue;
        // Needs q to point into borderB's own point array.
        const int j = static_cast<int>(q - borderB.m_Points.data());
        float ta[3], tb[3], t[3];
        CyclicTangent(resampled, i, ta);
        CyclicTangent(borderB, j, tb);
        // The two loops may run in opposite directions; without the sign, (1, 0, 0) and (-1, 0, 0)
        // would average to zero.
        const float sign = ta[0] * tb[0] + ta[1] * tb[1] + ta[2] * tb[2] > 0.0f ? 1.0f : -1.0f;
        for (int c = 0; c < 3; ++c)
            t[c] = (ta[c] + sign * tb[c]) / 2.0f;
        Normalize(t);
        const float na[3] = {ai.nx, ai.ny, ai.nz};
        float g[3], h[3];
        Vec3Cross(t, na, g);
        Normalize(g);
        float u[3] = {q->x - ai.x, q->y - ai.y, q->z - ai.z};
        Normalize(u);
        // h is perpendicular to both the curve and the line joining the borders; g merely chooses
        // its side. With t along +x, a's normal along +z and the gap along -z, h comes out as +y
        // and g as -y, so h is turned to -y.
        Vec3Cross(t, u, h);
        Normalize(h);
        if (h[0] * g[0] + h[1] * g[1] + h[2] * g[2] < 0.0f)
            for (float& c : h)
                c = -c;
        const float mid[3] = {(ai.x + q->x) / 2.0f, (ai.y + q->y) / 2.0f, (ai.z + q->z) / 2.0f};
        curve.AddPoint(Vec3CurvePoint(mid, h, 0));
    }
    middle->Clear();
    // The midpoints follow whichever points of b were nearest, so their distances vary until this
    // resampling.
    cloudFunc.ResampleBySpacing(&curve, middle, spacing, 0);
    if (middle->GetNumPoints() < 3)
        return -1;
    SmoothLoopNormals(middle);
    return 0;
}

int CQNLStitchMeshes::OffsetCurve(CObjPtCloud* curve, float r, CObjPtCloud* offset)
{
    offset->Clear();
    // The normals have to be perpendicular to the curve first, or a move by r could end nearer to
    // it than r and fail the distance test below.
    CQNLSmoother().OrthogonalizePolylineNormals(curve, 1, curve);
    CObjPtCloud candidates;
    for (const CQNLPt& c : curve->m_Points) {
        CQNLPt p = c;
        p.x += r * c.nx;
        p.y += r * c.ny;
        p.z += r * c.nz;
        p.colour = kCurveColour;
        candidates.AddPoint(p);
    }
    curve->CalcBoundingBox();
    curve->UpdateGrid(3.0f * curve->GetAvgPointDistance());
    const CQNLCloudGrid* grid = curve->GetGrid();
    int deleted = 0;
    for (const CQNLPt& p : candidates.m_Points) {
        // fabs allows a negative r, which moves to the other side. For r = 0.5 the search reaches
        // 0.505 and the nearest curve point must be at least 0.495 away; a candidate 0.3 from
        // another stretch, as in a tight bend, is dropped. Without a grid no candidate is kept and
        // the call fails.
        const CQNLPt* q = grid ? grid->FindNearestPoint(p.x, p.y, p.z, std::fabs(1.01f * r)) : nullptr;
        const float d = q ? std::sqrt((q->x - p.x) * (q->x - p.x) + (q->y - p.y) * (q->y - p.y) +
                                      (q->z - p.z) * (q->z - p.z))
                          : 0.0f;
        if (q && d >= 0.99f * std::fabs(r))
            offset->AddPoint(p);
        else
            ++deleted;
    }
    m_pMonitor->LogFormat("Offset curve: deleted %d points, remaining: %d\n", deleted, offset->GetNumPoints());
    if (offset->GetNumPoints() < 3) {
        offset->Clear();
        return -1;
    }
    offset->CalcBoundingBox();
    return 0;
}

int CQNLStitchMeshes::ConnectThroughCurve(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* curve)
{
    const int nb = b->GetNumPoints();
    CObjPtCloud borderA, borderB;
    CQNLOffset offset;
    if (offset.GetLongestBorder(b, &borderB) != 0 || offset.GetLongestBorder(a, &borderA) != 0)
        return -1;
    ToMergedIndices(a, &borderA, nb);
    ToMergedIndices(b, &borderB, 0);
    m_pReceiving = b;
    m_pAttached = a;
    // The curve's states lie behind the vertices of b and a: with 100 and 50 points, curve point 3
    // gets 153. Being non-negative, they count as loop points in BuildStrip and are left out of
    // the smoothing, so both strips still meet along the curve.
    const int base = a->GetNumPoints() + nb;
    const int nc = curve->GetNumPoints();
    for (int i = 0; i < nc; ++i)
        curve->m_Points[static_cast<size_t>(i)].state = base + i;
    CObjTriMesh first, second;
    if (BuildStrip(&borderA, curve, &first) != 0 || BuildStrip(curve, &borderB, &second) != 0)
        return -1;
    // The curve's points are in both strips: the second strip's copies map onto the first's.
    std::vector<int> shared(static_cast<size_t>(nc), -1);
    for (int i = 0; i < first.GetNumPoints(); ++i) {
        const int s = first.m_Points[static_cast<size_t>(i)].state;
        if (s >= base && s < base + nc)
            shared[static_cast<size_t>(s - base)] = i;
    }
    std::vector<int> map(second.m_Points.size(), -1);
    for (size_t i = 0; i < second.m_Points.size(); ++i) {
        const CQNLPt& p = second.m_Points[i];
        if (p.state >= base && p.state < base + nc) {
            map[i] = shared[static_cast<size_t>(p.state - base)];
            // A curve point the first strip lacks cannot be joined, so the call ends before b is
            // changed.
            if (map[i] < 0)
                return -1;
        } else {
            // Read before AddPoint, so it is the index the point will get. The point keeps its
            // state: a merged index for a border vertex, a negative one for a refinement point.
            map[i] = first.GetNumPoints();
            first.AddPoint(p);
        }
    }
    for (CQNLMeshTri t : second.m_Triangles) {
        for (int& v : t.v)
            v = map[static_cast<size_t>(v)];
        first.AddTriangle(t);
    }
    // The curve's states name no vertex of a or b; -1 makes the merge create these points, once
    // for both strips.
    for (int i : shared)
        if (i >= 0)
            first.m_Points[static_cast<size_t>(i)].state = -1;
    return MergeIntoMesh(a, b, &first);
}
