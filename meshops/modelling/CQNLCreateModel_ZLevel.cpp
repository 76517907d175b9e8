// Z-level unification of stumps: the clip at the level, and the top and bottom loops of the wall
// cleaned of steep steps, concave notches and crossings.
#include "meshops/modelling/CQNLCreateModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "meshops/reduction/CQNLPriorityQueue.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Replaces the part of a stump below a given height with a wall that ends flat at that height.
// Triangles reaching below the level are dropped, the longest boundary of the rest becomes the
// upper loop, and its projection onto the level the lower loop. Three passes then thin out both
// loops together, because the wall joins point k of one to point k of the other. The upper points
// remember their index in the full boundary, which is needed to close the gaps and weld the wall
// to the mesh.
constexpr double kHalfPi = 1.57079632679489661923;

// 0 for a horizontal segment a -> b, 1 for a vertical one.
double Steepness(const CQNLPt& a, const CQNLPt& b)
{
    double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The step from (0, 0, 0) to (1, 0, 1) has z = 0.707, an angle of 45 degrees and thus a
    // steepness of 0.5. Points that coincide count as horizontal, and the clamp keeps rounding
    // from leaving the range of asin.
    const double z = length > 0 ? std::clamp(d[2] / length, -1.0, 1.0) : 0.0;
    return std::clamp(std::fabs(std::asin(z)) / kHalfPi, 0.0, 1.0);
}

// The loop rebuilt from the kept indices in their order.
void KeepOnly(CObjPtCloud* loop, const std::vector<int>& kept)
{
    const std::vector<CQNLPt> old = loop->m_Points;
    loop->m_Points.clear();
    for (int i : kept)
        loop->m_Points.push_back(old[static_cast<size_t>(i)]);
    loop->CalcBoundingBox();
}

} // namespace

// Returns 0 on success, -1 when clipping, collapsing or the boundary search fails, and -2 when too
// few loop points are left. With justClipping set, the clipped mesh is the result.
int CQNLCreateModel::UnifyStump(CObjTriMesh* stump, float level, int justClipping, CObjTriMesh* out)
{
    if (ClipBelowLevel(stump, level, out) < 0)
        return -1;
    if (justClipping)
        return 0;
    if (CQNLCollapseEdge().CollapseShortEdges(out, out, 0.5f, true, -1) != 0)
        return -1;
    CObjPtCloud q;
    if (CQNLMeshBoundaries().GetLongestBoundary(out, &q) < 0)
        return -1;
    // The boundary search stores a triangle corner as 3 * triangle + corner, so 37 is corner 1 of
    // triangle 12. It is replaced by the vertex index, which the merge needs.
    for (CQNLPt& p : q.m_Points)
        p.state = out->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3];
    // q stays complete, while r and s get thinned; the state of their points is the way back to
    // the index in q.
    CObjPtCloud r = q, s;
    for (int i = 0; i < r.GetNumPoints(); ++i)
        r.m_Points[static_cast<size_t>(i)].state = i;
    s = r;
    for (CQNLPt& p : s.m_Points)
        p.z = level;
    s.CalcBoundingBox();
    DeleteSteepAreas(&r, &s);
    RemoveConcaveAreas(&r, &s);
    RemoveLoopCrossings(&r, &s);
    // One or two points left cannot carry a wall: the stump fails instead of getting a
    // degenerate one.
    if (r.GetNumPoints() < 3) {
        m_pMonitor->LogFormat("Z-Level: %d border points left, no wall\n", r.GetNumPoints());
        return -2;
    }
    CObjTriMesh wall;
    BuildWall(&r, &s, &wall);
    FillWallGaps(&q, &r, &wall);
    // Turns boundary indices into vertex indices of the mesh, so that the merge welds these points
    // instead of adding them. New points keep their -1.
    for (CQNLPt& p : wall.m_Points)
        if (p.state >= 0)
            p.state = q.m_Points[static_cast<size_t>(p.state)].state;
    const float spacing = CQNLPtCloudFunc().PolylineLength(&s, 1) / static_cast<float>(s.GetNumPoints());
    CObjTriMesh refined;
    // The wall is refined to the mean point spacing of the lower loop. If that does not succeed,
    // the coarse wall is merged.
    if (CQNLRefineMesh().Subdivide(&wall, &refined, spacing, nullptr) == 0)
        wall = refined;
    MergeIntoMesh(&wall, 1, out);
    out->CalcBoundingBox();
    out->DropDerivedData();
    out->UpdateEdges();
    out->CalcNormals();
    return 0;
}

// One corner below the level is enough to drop a triangle, and a corner exactly on it is not
// below. The cut follows whole triangles, so the new border is jagged and lies at or above the
// level. The marks are set in the input mesh.
int CQNLCreateModel::ClipBelowLevel(CObjTriMesh* mesh, float level, CObjTriMesh* out)
{
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        bool below = false;
        for (int v : t.v)
            below = below || mesh->m_Points[static_cast<size_t>(v)].z < level;
        t.flag = below ? -1 : 0;
    }
    mesh->CopyUnmarkedTo(out);
    return CQNLCollapseEdge().CollapseShortEdges(out, out, 0.5f * mesh->GetAverageEdgeLength(), true, -1);
}

// Works greedily from the steepest segment down: entry i in the queue stands for the segment from
// i to its current successor. Segments of 45 degrees or more are queued, and for each the higher
// end is deleted until none is left or a single point remains.
int CQNLCreateModel::DeleteSteepAreas(CObjPtCloud* r, CObjPtCloud* s)
{
    const int n = r->GetNumPoints();
    if (n == 0)
        return 0;
    // The queue holds pointers into this vector and the index is recovered from them, so it must
    // not change size while the queue is in use.
    std::vector<CQNLPt> ring = r->m_Points;
    std::vector<int> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        prev[static_cast<size_t>(i)] = (i - 1 + n) % n;
        next[static_cast<size_t>(i)] = (i + 1) % n;
        ring[static_cast<size_t>(i)].state = -1;
    }
    CQNLPriorityQueue<CQNLPt> queue;
    auto rate = [&](int i) {
        const double key = 1.0 - Steepness(ring[static_cast<size_t>(i)], ring[static_cast<size_t>(next[static_cast<size_t>(i)])]);
        if (key <= 0.5)
            queue.Push(&ring[static_cast<size_t>(i)], key);
    };
    for (int i = 0; i < n; ++i)
        rate(i);
    std::vector<bool> deleted(static_cast<size_t>(n), false);
    int count = n;
    while (!queue.IsEmpty() && count > 1) {
        CQNLPt* top = queue.Top();
        const int i = static_cast<int>(top - ring.data());
        queue.Remove(top);
        const int m = next[static_cast<size_t>(i)];
        int kept;
        // With z = 2 at i and z = 5 at its successor, the successor goes. Otherwise i goes, and
        // its predecessor gets a new segment. The queue entry of the segment that vanished is
        // removed first, then the changed one is rated again.
        if (ring[static_cast<size_t>(m)].z > ring[static_cast<size_t>(i)].z) {
            queue.Remove(&ring[static_cast<size_t>(m)]);
            deleted[static_cast<size_t>(m)] = true;
            next[static_cast<size_t>(i)] = next[static_cast<size_t>(m)];
            prev[static_cast<size_t>(next[static_cast<size_t>(m)])] = i;
            kept = i;
        } else {
            const int p = prev[static_cast<size_t>(i)];
            queue.Remove(&ring[static_cast<size_t>(p)]);
            deleted[static_cast<size_t>(i)] = true;
            next[static_cast<size_t>(p)] = m;
            prev[static_cast<size_t>(m)] = p;
            kept = p;
        }
        --count;
        if (count > 1)
            rate(kept);
    }
    m_pMonitor->LogFormat("Deleted steep areas: %d -> %d points\n", n, count);
    std::vector<int> keptIndices;
    for (int i = 0; i < n; ++i)
        if (!deleted[static_cast<size_t>(i)])
            keptIndices.push_back(i);
    for (size_t k = 0; k < keptIndices.size() && keptIndices.size() > 1; ++k) {
        const int a = keptIndices[k], b = keptIndices[(k + 1) % keptIndices.size()];
        if ((b - a + n) % n != 1)
            m_pMonitor->LogFormat("Steep area hole: [%d,%d]\n", a, b);
    }
    // Both loops keep the same indices, so their points still match one to one.
    KeepOnly(r, keptIndices);
    KeepOnly(s, keptIndices);
    return 0;
}

// Compares the lower loop with its own offset at 2.0. Where the offset can follow the loop the
// distance stays near 2.0, but in a narrow notch it is larger, and beyond 2.3 the point is marked.
// If the offset fails, both loops stay unchanged.
int CQNLCreateModel::RemoveConcaveAreas(CObjPtCloud* r, CObjPtCloud* s)
{
    const int n = s->GetNumPoints();
    if (n < 3)
        return 0;
    CQNLPtCloudFunc cloud;
    const float spacing = cloud.PolylineLength(s, 1) / static_cast<float>(n);
    CObjPtCloud offset;
    if (CQNLOffsetPolyline().OffsetPolyline2D(s, 2.0f, spacing, spacing, 1, &offset) != 0 || offset.GetNumPoints() < 2)
        return -1;
    std::vector<bool> marked(static_cast<size_t>(n), false);
    int concave = 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = s->m_Points[static_cast<size_t>(i)];
        const float pos[3] = {p.x, p.y, p.z};
        marked[static_cast<size_t>(i)] = cloud.DistanceToPolyline(pos, &offset, 1) > 2.3f;
        concave += marked[static_cast<size_t>(i)];
    }
    m_pMonitor->LogFormat("Found %d concave points\n", concave);
    // The angle test runs only if at least three points are unmarked. With 18 of 20 marked, all 18
    // are removed, and UnifyStump then stops for lack of points.
    if (concave >= 1 && concave <= n - 3) {
        // Runs start after an unmarked point; begin the walk at one so no run wraps unseen.
        int start = 0;
        while (marked[static_cast<size_t>(start)])
            ++start;
        for (int k = 1; k <= n; ++k) {
            const int first = (start + k) % n;
            // Only the first point of a run passes, so each run is handled once, between the
            // unmarked points a and b on either side.
            if (!marked[static_cast<size_t>(first)] || marked[static_cast<size_t>((first - 1 + n) % n)] == true)
                continue;
            const int a = (first - 1 + n) % n;
            int b = first;
            std::vector<int> run;
            while (marked[static_cast<size_t>(b)]) {
                run.push_back(b);
                b = (b + 1) % n;
            }
            m_pMonitor->LogFormat("Area [%d,%d]\n", a, b);
            const CQNLPt& A = s->m_Points[static_cast<size_t>(a)];
            const CQNLPt& B = s->m_Points[static_cast<size_t>(b)];
            const float pa[3] = {A.x, A.y, A.z}, pb[3] = {B.x, B.y, B.z};
            float w = static_cast<float>(2.0 * kHalfPi);
            for (int v : run) {
                const CQNLPt& V = s->m_Points[static_cast<size_t>(v)];
                const float pv[3] = {V.x, V.y, V.z};
                // The smallest angle under which a point of the run sees a and b measures how
                // sharp the notch is. Above 45 degrees it is shallow, and the whole run is kept.
                w = std::fmin(w, m_pMath->AngleAtVertex(pa, pv, pb));
            }
            const double degrees = w * 90.0 / kHalfPi;
            m_pMonitor->LogFormat("  min angle = %.1f\xC2\xB0, limit = %.1f\xC2\xB0\n", degrees, 45.0);
            if (degrees > 45.0)
                for (int v : run)
                    marked[static_cast<size_t>(v)] = false;
        }
    }
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (!marked[static_cast<size_t>(i)])
            kept.push_back(i);
    KeepOnly(r, kept);
    KeepOnly(s, kept);
    return 0;
}

// Crossings are looked for in the lower loop only. Its states are swapped for running indices, so
// that the survivors tell which points to keep in the upper loop, and are then restored.
void CQNLCreateModel::RemoveLoopCrossings(CObjPtCloud* r, CObjPtCloud* s)
{
    std::vector<int> saved;
    for (int j = 0; j < s->GetNumPoints(); ++j) {
        saved.push_back(s->m_Points[static_cast<size_t>(j)].state);
        s->m_Points[static_cast<size_t>(j)].state = j;
    }
    CQNLPtCloudFunc().RemoveSelfIntersections(s, s, -1.0f, 1);
    std::vector<int> kept;
    for (CQNLPt& p : s->m_Points) {
        const int old = p.state;
        kept.push_back(old >= 0 && old < static_cast<int>(saved.size()) ? old : 0);
        p.state = saved[static_cast<size_t>(kept.back())];
    }
    KeepOnly(r, kept);
}
