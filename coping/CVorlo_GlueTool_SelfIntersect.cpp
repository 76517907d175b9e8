// The bridge tool's self-intersection routines: the points where the edges of one mesh pierce
// another, the self-intersecting triangles of a connector cut out and refilled, and a
// connector grid's corrupt meridians interpolated between the nearest valid ones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The returned pointer is used as an array of three floats, which relies on x, y and z lying next
// to each other in the point.
const float* Pos(const CQNLPt& p) { return &p.x; }

// Meridian and ring counts of a grid size word.
int MeridiansOf(const CQNLObject* o) { return o->m_nScanId & 0xFFFF; }
// The high 16 bits hold the rings and the low 16 bits the meridians: 0x00140168 means 20 rings of
// 360 meridians.
int RingsOf(const CQNLObject* o) { return (o->m_nScanId >> 16) & 0xFFFF; }

} // namespace

// Tests A's edges against B's triangles and not the reverse, so a caller that also needs B's edges
// through A has to call again with the meshes swapped. With a null cloud it is a yes/no query that
// returns 1 at the first hit. With a cloud it appends every hit and returns the cloud's total,
// including points that were there before.
int CVorlo_GlueTool::IntersectionPoints(CObjTriMesh* A, CObjTriMesh* B, CObjPtCloud* cloud)
{
    const int timer = m_pMonitor->StartTimer();
    A->UpdateEdges();
    B->CalcAvgEdgeLength();
    // The average edge length sets the grid's cell size, so it has to be computed first.
    B->UpdateMeshGrid(B->GetAverageEdgeLength());
    for (CQNLMeshTri& t : B->m_Triangles)
        t.flag = 0;
    CQNLMeshGrid* grid = B->GetMeshGrid();
    const CQNLMeshEdges* edges = A->GetEdges();
    std::vector<CQNLMeshTri*> near;
    for (int ti = 0; ti < A->GetNumTriangles(); ++ti) {
        const CQNLMeshTri& T = A->m_Triangles[ti];
        const float* P[3] = {Pos(A->m_Points[T.v[0]]), Pos(A->m_Points[T.v[1]]), Pos(A->m_Points[T.v[2]])};
        float centre[3], normal[3], radius = 0.0f;
        // The sphere around the circumcentre with the circumradius contains the whole triangle, so
        // one grid query serves all three edges.
        if (m_pMath->Circumcircle(P[0], P[1], P[2], centre, normal, &radius) < 0) {
            // A degenerate triangle has no circumcircle: its bounding sphere covers it.
            float lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min({P[0][k], P[1][k], P[2][k]});
                hi[k] = std::max({P[0][k], P[1][k], P[2][k]});
                centre[k] = 0.5f * (lo[k] + hi[k]);
            }
            // Half the diagonal of the bounding box: a 3 x 4 x 0 box gives a radius of 2.5.
            radius = 0.5f * std::sqrt(m_pMath->SquaredDistance(lo, hi));
        }
        near.clear();
        grid->GetTrianglesInRadius(centre[0], centre[1], centre[2], near, radius + 0.01f);
        for (int e = 0; e < 3; ++e) {
            const int a = T.v[e], b = T.v[(e + 1) % 3];
            // An inner edge occurs in two triangles, in opposite directions if they are wound
            // alike, and is tested only where it runs from the lower to the higher index: 5-9 is
            // tested, 9-5 skipped. A border edge has no second triangle, so it is tested whichever
            // way it runs.
            if (b < a && edges->GetNeighbourIndex(ti, e) >= 0)
                continue;
            for (CQNLMeshTri* nb : near) {
                float X[3], w[3];
                // The test takes B's stored triangle normals, so they must match B's current
                // points.
                const float n[3] = {nb->nx, nb->ny, nb->nz};
                if (!m_pMath->IntersectSegmentTriangleN(Pos(A->m_Points[a]), Pos(A->m_Points[b]),
                                                        Pos(B->m_Points[nb->v[0]]), Pos(B->m_Points[nb->v[1]]),
                                                        Pos(B->m_Points[nb->v[2]]), n, X, w))
                    continue;
                if (!cloud) {
                    m_pMonitor->LogElapsed(timer, "Found intersection");
                    return 1;
                }
                CQNLPt p;
                p.x = X[0];
                p.y = X[1];
                p.z = X[2];
                p.colour = 0xC0C0C0;
                p.state = 0;
                cloud->AddPoint(p);
            }
        }
    }
    m_pMonitor->LogElapsed(timer, "Intersection");
    if (!cloud)
        return 0;
    if (cloud->GetNumPoints() > 0)
        cloud->CalcBoundingBox();
    return cloud->GetNumPoints();
}

// Appends to the list and returns its full size, earlier entries included. Once an intersection
// was found, the mesh's points carry state 4 on a border and 0 elsewhere, which
// RefillSelfIntersections relies on. The collected pointers point into the mesh's triangle array
// and become invalid when that array is reallocated.
int CVorlo_GlueTool::CollectSelfIntersectingTriangles(CObjTriMesh* mesh, float /*areaSize*/,
                                                      std::vector<CQNLMeshTri*>& list)
{
    CQNLMeshFunc meshFunc;
    CObjPtCloud points;
    if (meshFunc.FindSelfIntersections(mesh, &points) <= 0 || points.GetNumPoints() == 0)
        return static_cast<int>(list.size());
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int e = 0; e < 3; ++e)
            if (edges->GetNeighbourIndex(t, e) < 0) {
                mesh->m_Points[mesh->m_Triangles[t].v[e]].state = 4;
                mesh->m_Points[mesh->m_Triangles[t].v[(e + 1) % 3]].state = 4;
            }
    // Flag -1 marks a triangle as already listed, so none enters twice. Triangles touching a
    // border vertex are refused, which keeps a later cut away from the open ends.
    auto take = [&](int t) {
        if (t < 0)
            return;
        CQNLMeshTri& T = mesh->m_Triangles[t];
        if (T.flag == -1)
            return;
        for (int k = 0; k < 3; ++k)
            if (mesh->m_Points[T.v[k]].state == 4)
                return;
        T.flag = -1;
        list.push_back(&T);
    };
    const size_t first = list.size();
    for (const CQNLPt& p : points.m_Points) {
        // The state encodes an edge as 3 x triangle + edge number: 17 is edge 2 of triangle 5.
        // Both triangles at that edge are taken.
        const int t = p.state / 3, e = p.state % 3;
        if (t < 0 || t >= mesh->GetNumTriangles())
            continue;
        take(t);
        take(edges->GetNeighbourIndex(t, e));
    }
    // The count is fixed before the list grows, so exactly one ring of neighbours is added around
    // the seeds. The loop goes by index because push_back may move the list's storage.
    const size_t seeded = list.size();
    for (size_t i = first; i < seeded; ++i) {
        const int t = static_cast<int>(list[i] - mesh->m_Triangles.data());
        for (int e = 0; e < 3; ++e)
            take(edges->GetNeighbourIndex(t, e));
    }
    for (CQNLMeshTri* t : list)
        t->flag = 0;
    return static_cast<int>(list.size());
}

// Works on a copy and tries the milder remedy first: smoothing the affected vertices, then cutting
// and filling if intersections remain. On -1 the result has not been written.
int CVorlo_GlueTool::RefillSelfIntersections(CObjTriMesh* source, float areaSize, CObjTriMesh* result)
{
    CObjTriMesh copy(*source);
    copy.BuildEdges();
    std::vector<CQNLMeshTri*> collected;
    if (CollectSelfIntersectingTriangles(&copy, areaSize, collected) == 0) {
        *result = *source;
        return 0;
    }
    std::vector<CQNLPt*> vertices;
    for (CQNLMeshTri* t : collected)
        for (int k = 0; k < 3; ++k) {
            CQNLPt& p = copy.m_Points[t->v[k]];
            // State 1 marks a vertex as gathered, so one shared by several triangles is listed
            // once. State 4 must survive, since the hole test further down reads it.
            if (p.state != 1 && p.state != 4) {
                p.state = 1;
                vertices.push_back(&p);
            }
        }
    // Triangle indices survive the smoothing (it moves points only); the pointers may not.
    std::vector<int> indices;
    for (CQNLMeshTri* t : collected)
        indices.push_back(static_cast<int>(t - copy.m_Triangles.data()));
    CQNLSmoother smoother;
    smoother.SmoothMeshOnSurface(&copy, &copy, 10, &vertices);
    CQNLMeshFunc meshFunc;
    // With a null cloud only the outcome matters, and smoothing alone may already have been
    // enough.
    if (meshFunc.FindSelfIntersections(&copy, nullptr) == 0) {
        *result = copy;
        return 0;
    }
    const int before = copy.GetNumTriangles();
    // Flags left from elsewhere are cleared first, as each triangle marked -1 is about to be
    // deleted.
    for (CQNLMeshTri& t : copy.m_Triangles)
        t.flag = 0;
    for (int t : indices)
        copy.m_Triangles[t].flag = -1;
    copy.DeleteMarkedTriangles();
    m_pMonitor->LogFormat("num tris = %d, before: %d\n", copy.GetNumTriangles(), before);
    CQNLFillHole2 filler;
    const int holes = filler.FindHoles(&copy);
    // Boundaries are copied before the first fill: filling merges patches into the mesh.
    std::vector<bool> skip(holes, false);
    for (int h = 0; h < holes; ++h) {
        const CObjPtCloud* boundary = filler.GetHoleBoundary(h);
        if (!boundary || boundary->GetNumPoints() == 0)
            continue;
        // The boundary's first point names its vertex by the border edge starting there; a
        // hole along a border the mesh had before the cut (a connector's open end) stays open.
        const int edge = boundary->m_Points[0].state;
        // One vertex decides for the whole hole: no collected triangle touches a state 4 vertex,
        // so the rim of a cut has none. An edge value of 22 names corner 1 of triangle 7, counted
        // after the deletion.
        if (edge >= 0 && edge / 3 < copy.GetNumTriangles())
            skip[h] = copy.m_Points[copy.m_Triangles[edge / 3].v[edge % 3]].state == 4;
    }
    for (int h = 0; h < holes; ++h)
        if (!skip[h])
            filler.FillHole(h, -1, 1);
    // A fill can itself run through other parts of the mesh, so the repaired copy is checked again
    // before it is handed out.
    if (meshFunc.FindSelfIntersections(&copy, nullptr) != 0)
        return -1;
    *result = copy;
    return 0;
}

// Returns how many meridians lie outside the longest run of valid ones, 0 if no intersection was
// found, or -1 if the grid size does not fit or no meridian is valid. gapStart is the first
// meridian after that run and runStart its first; both are -1 when nothing was found.
int CVorlo_GlueTool::FindValidMeridians(CObjTriMesh* mesh, int& gapStart, int& runStart)
{
    const int M = MeridiansOf(mesh), R = RingsOf(mesh);
    // Points are stored ring by ring, so a point's index is ring x M + meridian. The product is
    // formed in long long because two 16-bit counts can exceed an int.
    if (M <= 0 || R <= 0 || mesh->GetNumPoints() != static_cast<long long>(R) * M)
        return -1;
    gapStart = -1;
    runStart = -1;
    CQNLMeshFunc meshFunc;
    CObjPtCloud points;
    if (meshFunc.FindSelfIntersections(mesh, &points) <= 0 || points.GetNumPoints() == 0)
        return 0;
    std::vector<bool> valid(M, true);
    for (const CQNLPt& p : points.m_Points) {
        const int t = p.state / 3, e = p.state % 3;
        if (t < 0 || t >= mesh->GetNumTriangles())
            continue;
        // The remainder drops the ring: with M = 100, vertex 734 lies on meridian 34. A single
        // intersection on any ring spoils the meridian over its full height.
        valid[mesh->m_Triangles[t].v[e] % M] = false;
        valid[mesh->m_Triangles[t].v[(e + 1) % 3] % M] = false;
    }
    if (std::none_of(valid.begin(), valid.end(), [](bool v) { return v; }))
        return -1;
    auto ok = [&](int j) { return valid[((j % M) + M) % M]; };
    int bestStart = -1, bestEnd = -1, bestLength = 0;
    int firstStart = -1;
    int h = 0;
    while (true) {
        int start = -1;
        // A run starts where a valid meridian follows an invalid one. From h = 0 the step from M -
        // 1 to 0 is not examined, so if no start is found in the first pass, the run must begin at
        // 0.
        for (int d = h + 1; d <= h + M - 1; ++d)
            if (!ok(d - 1) && ok(d)) {
                start = d;
                break;
            }
        if (start < 0) {
            if (firstStart >= 0)
                break;
            start = 0;
        }
        if (firstStart >= 0 && start % M == firstStart % M)
            break;
        if (firstStart < 0)
            firstStart = start;
        // Indices run on past M without wrapping, so a run across the seam stays in one piece; the
        // limit stops it after one full turn.
        int end = start;
        while (end + 1 < start + M && ok(end + 1))
            ++end;
        const int length = end - start + 1;
        if (length > bestLength) {
            bestLength = length;
            bestStart = start;
            bestEnd = end;
        }
        if (end > firstStart + M)
            break;
        h = end + 1;
        if (h >= 2 * M)
            break;
    }
    m_pMonitor->LogFormat("Valid meridians: %d...%d, %d of %d, %.1f%%, min: %.1f%%\n", bestStart, bestEnd % M,
                          bestLength, M, bestLength * 100.0f / M, 60.0f);
    // With M = 100 and meridians 50 to 89 corrupt, the run is 90 to 149. That gives gapStart 50,
    // runStart 90 and a return value of 40.
    gapStart = (bestEnd + 1) % M;
    runStart = bestStart % M;
    return M - bestLength;
}

// The result starts as a plain copy, and stays one when nothing is corrupt (0) or when the repair
// is refused (-1). The margin widens the replaced window on both sides, so meridians close to the
// damage are replaced too.
int CVorlo_GlueTool::InterpolateCorruptMeridians(CObjTriMesh* mesh, int margin, CObjTriMesh* result)
{
    const int timer = m_pMonitor->StartTimer();
    *result = *mesh;
    int G = -1, S = -1;
    const int c = FindValidMeridians(mesh, G, S);
    if (c <= 0)
        return c;
    const int M = MeridiansOf(mesh);
    // At least 60% of the meridians must form the valid run; with M = 100, up to 40 may be
    // corrupt.
    if (M * 0.6f > static_cast<float>(M - c))
        return -1;
    const int e = ((G - margin) % M + M) % M;
    int d = (S + margin) % M;
    if (d < e)
        d += M;
    // Meridians a and b are the kept neighbours of the window. With M = 100, gap start 50, run
    // start 90 and margin 3, the window is 47 to 92, a = 46, b = 93, s = 47 and w = 46.
    const int a = (e + M - 1) % M;
    const int b = d % M;
    const int s = (M + d - a) % M;
    const int w = c + 2 * margin;
    if (s <= 0)
        return -1;
    for (int i = 0; i < result->GetNumPoints(); ++i) {
        const int k = i / M, j = i % M;
        if ((j - e + M) % M >= w)
            continue;
        // The weight counts steps from a, wrapping at the seam: in that example meridian 47 gets
        // 1/47 and meridian 92 gets 46/47. Each point is blended within its own ring k.
        const float t = static_cast<float>((M - a + j) % M) / static_cast<float>(s);
        const CQNLPt& A = mesh->m_Points[k * M + a];
        const CQNLPt& B = mesh->m_Points[k * M + b];
        CQNLPt& P = result->m_Points[i];
        P.x = (1 - t) * A.x + t * B.x;
        P.y = (1 - t) * A.y + t * B.y;
        P.z = (1 - t) * A.z + t * B.z;
    }
    // The points have moved, so data derived from the old positions goes before edges and normals
    // are rebuilt.
    result->DropDerivedData();
    result->BuildEdges();
    result->CalcNormals();
    m_pMonitor->LogElapsed(timer, "Find+remove self-intersections");
    return 0;
}
