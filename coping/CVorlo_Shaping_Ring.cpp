// The operations of one ring while a shape is marched: putting points onto the mesh,
// tangents, resampling and the clean-ups that keep the ring a simple curve on the surface
// (cusps, self-intersections, the crease correction).
#include <algorithm>
#include <cmath>

#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_ShapingVectors.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/QnlVec3.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

namespace {

using vorlo::UnitFromTo;
using vorlo::Wrap;

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// R is a 3 x 3 matrix stored row by row. The output must not be the input vector, because v is
// still read after out[0] is written.
void Apply(const float* R, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = R[3 * r] * v[0] + R[3 * r + 1] * v[1] + R[3 * r + 2] * v[2];
}

} // namespace

// Fills one unit tangent per point. A point for which no direction is found keeps the tangent it
// had, or zero if its entry is new.
void CVorlo_Shaping::CRing::CalcTangents(bool poleRing, int halfWindow)
{
    const int n = GetNumPoints();
    std::vector<CQNLPt>& P = m_Points.m_Points;
    m_Tangents.resize(3 * static_cast<size_t>(n), 0.0f);
    if (n == 0)
        return;
    // At the pole all points coincide and no chord has a direction, so a vector perpendicular to
    // the normal is turned by a full circle / n from point to point: with n = 4 the tangents lie
    // 90 degrees apart.
    if (poleRing) {
        const float axis[3] = {P[0].nx, P[0].ny, P[0].nz};
        float v[3];
        if (m_pMath->PerpendicularVector(axis, v) != 0)
            return;
        const float origin[3] = {0, 0, 0};
        float R[9], t[3];
        m_pMath->RotationAboutAxis(origin, axis, 2.0f * 3.14159265f / static_cast<float>(n), R, t);
        for (int i = 0; i < n; ++i) {
            std::copy(v, v + 3, &m_Tangents[3 * i]);
            float w[3];
            Apply(R, v, w);
            std::copy(w, w + 3, v);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        float dir[3];
        bool found = false;
        // The widest chord is tried first, as it evens out local jitter: a half window of 3 takes
        // i - 3 to i + 3, then i - 2 to i + 2, then the direct neighbours.
        for (int k = halfWindow; k >= 1 && !found; --k)
            found = UnitFromTo(&P[Wrap(i - k, n)].x, &P[Wrap(i + k, n)].x, dir);
        if (!found)
            found = UnitFromTo(&P[Wrap(i - 1, n)].x, &P[i].x, dir);
        if (found)
            std::copy(dir, dir + 3, &m_Tangents[3 * i]);
    }
}

// Puts p on the closest triangle and gives it that triangle's normal and index. Returns 1 on a
// border edge, 0 elsewhere and -1 on failure, with p then untouched. The mesh grid must have been
// built beforehand, and without the edge table no point is reported as border.
int CVorlo_Shaping::CRing::ProjectOnMesh(CQNLPt& p) const
{
    const CQNLMeshGrid* grid = m_pMesh ? m_pMesh->GetMeshGrid() : nullptr;
    if (!grid)
        return -1;
    float s = 0, t = 0, dist = 0;
    int code = 0;
    const CQNLMeshTri* tri = grid->FindClosestTriangle(&p.x, 3.0f, s, t, dist, code, 0);
    if (!tri)
        return -1;
    // The index comes from pointer arithmetic, so the grid's triangles have to be elements of
    // m_Triangles itself.
    const int index = static_cast<int>(tri - m_pMesh->m_Triangles.data());
    const CQNLPt at = m_pMesh->PointAt(*tri, s, t);
    float foot[3] = {at.x, at.y, at.z};
    int result = 0;
    const bool onEdge = code >= 1 && code <= 3;
    const CQNLMeshEdges* edges = m_pMesh->GetEdges();
    // Codes 1 to 3 name the triangle's edges, stored from 0; a negative neighbour means that no
    // triangle lies across the edge.
    const bool borderEdge = onEdge && edges && edges->GetNeighbourIndex(index, code - 1) < 0;
    if (borderEdge) {
        result = 1;
    } else if (code != 0) {
        // On an inner edge or a vertex the point would belong to several triangles: move it
        // a little into the triangle found, so that its triangle index is unambiguous.
        float centroid[3];
        m_pMesh->GetTriangleCenter(index, centroid);
        const float d[3] = {centroid[0] - foot[0], centroid[1] - foot[1], centroid[2] - foot[2]};
        const float L = std::sqrt(Vec3Dot(d, d));
        if (L == 0.0f)
            return -1;
        // The step is 0.003 long but ends at the centroid at the latest: L = 0.3 gives w = 0.01,
        // while L = 0.001 gives w = 1.
        const float w = std::min(0.003f / L, 1.0f);
        for (int k = 0; k < 3; ++k)
            foot[k] += w * d[k];
    }
    p.x = foot[0];
    p.y = foot[1];
    p.z = foot[2];
    p.nx = tri->nx;
    p.ny = tri->ny;
    p.nz = tri->nz;
    p.state = index;
    return result;
}

// Spaces the points evenly along the ring, then projects them, since the new points lie on chords
// and may be off the surface. A failure leaves the ring partly projected, which is why BuildShape
// works on a copy.
int CVorlo_Shaping::CRing::Resample()
{
    const int n = GetNumPoints();
    CObjPtCloud resampled;
    CQNLPtCloudFunc func;
    func.ResampleByCount(&m_Points, &resampled, n);
    if (resampled.GetNumPoints() == n)
        m_Points.m_Points = resampled.m_Points;
    for (int i = 0; i < n; ++i) {
        const int where = ProjectOnMesh(m_Points.m_Points[i]);
        if (where < 0)
            return -1;
        // Border flags are only added here; a point that lands inside keeps the flag it had.
        if (where == 1)
            m_Flags[i] = kBorderPoint;
    }
    return 0;
}

// Marks ring points where the curve turns back by a right angle or more, for RepairMarkedRuns to
// replace. The angle is measured at the vertex, so a straight run gives 180 degrees.
int CVorlo_Shaping::CRing::FindCusps()
{
    const int n = GetNumPoints();
    if (n < 3)
        return 0;
    const std::vector<CQNLPt>& P = m_Points.m_Points;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& a = P[i];
        const int v = Wrap(i + 1, n);
        const CQNLPt& b = P[Wrap(i + 2, n)];
        // Where the outer normals oppose each other the surface itself folds, and a sharp turn of
        // the ring there is not taken for a cusp.
        if (a.nx * b.nx + a.ny * b.ny + a.nz * b.nz < 0.0f)
            continue;
        const float angle = m_pMath->AngleAtVertex(&a.x, &P[v].x, &b.x);
        if (angle <= 1.5707964f) {
            m_pMonitor->LogFormat("Found cusp! Angle = %.1f\xC2\xB0\n", angle * 180.0f / 3.1415927f);
            m_Flags[v] = kRepairPoint;
            ++count;
            // The vertex after a marked one is not tested: i = 4 marks point 5, and the loop goes
            // on with i = 6, which tests point 7.
            ++i;
        }
    }
    return count;
}

// Marks the points of each loop the ring makes with itself. The result counts all points marked
// for repair, not crossings, and so includes marks set earlier. Below four points every two
// segments are neighbours and none can cross.
int CVorlo_Shaping::CRing::FindSelfIntersections()
{
    const int n = GetNumPoints();
    if (n < 4)
        return static_cast<int>(std::count(m_Flags.begin(), m_Flags.end(), kRepairPoint));
    const std::vector<CQNLPt>& P = m_Points.m_Points;
    // A dense copy of the ring: the radius query then finds every segment passing near a
    // segment's midpoint, whatever the segments' lengths.
    CObjPtCloud dense;
    dense.m_Points.reserve(12 * static_cast<size_t>(n));
    float maxLen = 0.0f;
    for (int s = 0; s < n; ++s) {
        const CQNLPt& a = P[s];
        const CQNLPt& b = P[Wrap(s + 1, n)];
        maxLen = std::max(maxLen, Distance(a, b));
        // Both ends are included, so a shared ring point occurs once for each of its two segments
        // and a query can find either.
        for (int j = 0; j <= 11; ++j) {
            const float f = static_cast<float>(j) / 11.0f;
            CQNLPt q;
            q.x = a.x + f * (b.x - a.x);
            q.y = a.y + f * (b.y - a.y);
            q.z = a.z + f * (b.z - a.z);
            q.state = s;
            dense.AddPoint(q);
        }
    }
    dense.CalcBoundingBox();
    dense.UpdateGrid(3.0f * dense.GetAvgPointDistance());
    // Compared with a squared distance, this is a gap of a tenth of the longest segment: at a
    // length of 0.5 the limit is 0.0025, a gap of 0.05.
    const float limit = 0.01f * maxLen * maxLen;
    std::vector<char> seen(n, 0);
    std::vector<CQNLPt*> near;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& a = P[i];
        const CQNLPt& b = P[Wrap(i + 1, n)];
        // Neighbouring segments share an end point and would be at distance 0, so they are ruled
        // out before the query.
        seen[Wrap(i - 1, n)] = seen[i] = seen[Wrap(i + 1, n)] = 1;
        near.clear();
        dense.GetGrid()->GetPointsInRadius((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, near,
                                           0.6f * Distance(a, b));
        for (const CQNLPt* q : near) {
            const int j = q->state;
            // A pair is tested only from its lower segment, and once, though the query may return
            // many points of segment j.
            if (j < i || seen[j])
                continue;
            seen[j] = 1;
            float s = 0, t = 0, mid[3];
            const float d2 = m_pMath->SegmentSegmentClosest(&a.x, &b.x, &P[j].x, &P[Wrap(j + 1, n)].x, &s, &t, mid);
            if (d2 < 0.0f || d2 > limit)
                continue;
            // The loop between the crossing segments is cut off; take the shorter side.
            int first = i + 1, last = j;
            // With n = 100, segments 10 and 20 mark points 11 to 20; segments 10 and 90 mark 91 to
            // 110 instead, which wraps to 91..99 and 0..10.
            if (j - i + 1 > n / 2) {
                first = j + 1;
                last = i + n;
            }
            m_pMonitor->LogFormat("self-intersection: point %d -> %d\n", Wrap(first, n), Wrap(last, n));
            for (int k = first; k <= last; ++k)
                m_Flags[Wrap(k, n)] = kRepairPoint;
        }
        std::fill(seen.begin(), seen.end(), 0);
    }
    return static_cast<int>(std::count(m_Flags.begin(), m_Flags.end(), kRepairPoint));
}

// Collects the runs of equal flags as pairs of begin and end, the end exclusive. The search starts
// at a true run start, so a run across index 0 stays whole: with n = 8 and flags at 6, 7 and 0 the
// pair is 6, 9. Ends may exceed n, and callers have to wrap them.
int CVorlo_Shaping::CRing::FindFlagRuns(int value, std::vector<int>& runs) const
{
    runs.clear();
    const int n = static_cast<int>(m_Flags.size());
    int start = -1;
    for (int i = 0; i < n && start < 0; ++i)
        if (m_Flags[i] == value && m_Flags[Wrap(i - 1, n)] != value)
            start = i;
    // No run start means that either no point has the value or the whole ring has it, which is one
    // run from 0 to n.
    if (start < 0) {
        if (n > 0 && m_Flags[0] == value) {
            runs.push_back(0);
            runs.push_back(n);
        }
        return static_cast<int>(runs.size() / 2);
    }
    for (int i = start; i < start + n; ++i) {
        const bool in = m_Flags[Wrap(i, n)] == value;
        if (in && (i == start || m_Flags[Wrap(i - 1, n)] != value))
            runs.push_back(i);
        if (in && m_Flags[Wrap(i + 1, n)] != value)
            runs.push_back(i + 1);
    }
    return static_cast<int>(runs.size() / 2);
}

// Replaces each marked run by an even bridge between the points beside it, keeping the number of
// points, so that meridian k stays at index k. All marked points are then projected and flagged
// afresh as border or inner.
int CVorlo_Shaping::CRing::RepairMarkedRuns()
{
    const int n = GetNumPoints();
    std::vector<int> runs;
    FindFlagRuns(kRepairPoint, runs);
    std::vector<CQNLPt>& P = m_Points.m_Points;
    CQNLPtCloudFunc func;
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
        const int s = runs[r], e = runs[r + 1], g = e - s;
        // Each side lends 15 percent of the gap, at least 5 points: a gap of 20 takes 5, one of
        // 100 takes 15. Another marked run ends the context early.
        const int contextMax = 0.15f * static_cast<float>(g) < 5.0f ? 5 : static_cast<int>(0.15f * static_cast<float>(g));
        std::vector<int> before, after;
        for (int k = 1; k <= contextMax && m_Flags[Wrap(s - k, n)] != kRepairPoint; ++k)
            before.push_back(Wrap(s - k, n));
        for (int k = 0; k < contextMax && m_Flags[Wrap(e + k, n)] != kRepairPoint; ++k)
            after.push_back(Wrap(e + k, n));
        const int context = static_cast<int>(before.size() + after.size());
        // With the whole ring marked there is nothing to bridge from; its points are only
        // projected below.
        if (context == 0)
            continue;
        CObjPtCloud line, bridge;
        // The points before the gap were gathered walking away from it, so they are reversed to
        // make the line run along the ring.
        for (auto it = before.rbegin(); it != before.rend(); ++it)
            line.AddPoint(P[*it]);
        for (int k : after)
            line.AddPoint(P[k]);
        func.ResampleOpenPolyline(&line, &bridge, g + context, 1);
        if (bridge.GetNumPoints() != g + context)
            continue;
        const int from = s - static_cast<int>(before.size());
        for (int k = 0; k < g + context; ++k) {
            CQNLPt& p = P[Wrap(from + k, n)];
            p.x = bridge.m_Points[k].x;
            p.y = bridge.m_Points[k].y;
            p.z = bridge.m_Points[k].z;
            // The context points have moved off the mesh too, and this mark sends them through the
            // projection below.
            m_Flags[Wrap(from + k, n)] = kRepairPoint;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (m_Flags[i] != kRepairPoint)
            continue;
        const int where = ProjectOnMesh(P[i]);
        if (where < 0)
            return -1;
        m_Flags[i] = where == 1 ? kBorderPoint : kInnerPoint;
    }
    return 0;
}

// Moves one ring point onto the edge that the ring cuts across, at the segment whose normals
// oppose most. BuildShape calls it after the repairs, whose resampling would shift the point
// again.
void CVorlo_Shaping::CRing::SnapToCrease()
{
    const int n = GetNumPoints();
    if (n < 3 || !m_pMesh)
        return;
    std::vector<CQNLPt>& P = m_Points.m_Points;
    int a = -1;
    float best = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int j = Wrap(i + 1, n);
        if (m_Flags[i] == kBorderPoint && m_Flags[j] == kBorderPoint)
            continue;
        const float dot = P[i].nx * P[j].nx + P[i].ny * P[j].ny + P[i].nz * P[j].nz;
        if (dot <= 0.0f && (a < 0 || dot < best)) {
            a = i;
            best = dot;
        }
    }
    if (a < 0)
        return;
    CQNLPt& p = P[a];
    CQNLPt& q = P[Wrap(a + 1, n)];
    float d1[3], d2[3], d[3];
    if (!UnitFromTo(&P[Wrap(a - 1, n)].x, &p.x, d1) || !UnitFromTo(&P[Wrap(a + 2, n)].x, &q.x, d2))
        return;
    const float zero[3] = {0, 0, 0};
    // The ring is extended from both sides and the directions averaged. Sides of (0.6, 0, 0.8) and
    // (-0.6, 0, 0.8) give (0, 0, 1), up to the ridge; on a straight ring they cancel and nothing
    // is moved.
    const float sum[3] = {(d1[0] + d2[0]) / 2, (d1[1] + d2[1]) / 2, (d1[2] + d2[2]) / 2};
    if (!UnitFromTo(zero, sum, d))
        return;
    const float mid[3] = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
    int tri = -1;
    float hit[3];
    if (m_pMesh->ProjectPoint(mid, d, tri, hit) < 0 || tri < 0)
        return;
    const CQNLMeshTri& T = m_pMesh->m_Triangles[tri];
    const float tn[3] = {T.nx, T.ny, T.nz};
    // A triangle facing against the search direction is not the crease seen from within, so the
    // ring stays as it is.
    if (Vec3Dot(tn, d) < 0.0f)
        return;
    CQNLPt hitPoint;
    hitPoint.x = hit[0];
    hitPoint.y = hit[1];
    hitPoint.z = hit[2];
    CQNLPt& moved = Distance(q, hitPoint) < Distance(p, hitPoint) ? q : p;
    moved.x = hit[0];
    moved.y = hit[1];
    moved.z = hit[2];
    // Normal and triangle index change with the position, because the next steps read them
    // together.
    moved.nx = T.nx;
    moved.ny = T.ny;
    moved.nz = T.nz;
    moved.colour = 0xC0C0C0;
    moved.state = tri;
}
