// Z-level unification of stumps: the wall between the top and bottom loops, the patches that
// close the gaps between its top edge and the real boundary, and the merge into the stump.
#include "meshops/modelling/CQNLCreateModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "meshing/CQNLMWTriangulation.h"
#include "meshops/modelling/ModelMeshBuilding.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Builds a wall between two loops of equal length, closes the openings between its top edge and
// the full boundary, and merges the result into the stump's mesh. The state of a point carries the
// links: a value of 0 or more names a point that already exists, and -1 marks a new one. The top
// loop must come first in the wall, because the patches address its points by their place in that
// loop. Between filling the gaps and merging, the caller has to turn the states from boundary
// indices into mesh indices.
int CQNLCreateModel::BuildWall(CObjPtCloud* r, CObjPtCloud* s, CObjTriMesh* wall)
{
    const int n = r->GetNumPoints();
    for (const CQNLPt& p : r->m_Points)
        wall->AddPoint(p);
    for (CQNLPt p : s->m_Points) {
        p.state = -1;
        wall->AddPoint(p);
    }
    for (int j = 0; j < n; ++j) {
        const int next = (j + 1) % n;
        QnlAddModelTriangle(wall, j, n + j, n + next);
        QnlAddModelTriangle(wall, j, n + next, next);
    }
    wall->CalcBoundingBox();
    wall->CalcTriangleNormals();
    wall->DeleteEdges();
    return 0;
}

// The loop r holds the boundary points that were kept, with their index in q as state. Where two
// neighbours in r are not neighbours in q, the skipped stretch of q and the wall's edge enclose a
// polygon, which is triangulated and added.
int CQNLCreateModel::FillWallGaps(CObjPtCloud* q, CObjPtCloud* r, CObjTriMesh* wall)
{
    const int N = q->GetNumPoints(), n = r->GetNumPoints();
    if (N == 0 || n == 0)
        return 0;
    // Each boundary point leads to its successor at first, then kept points are redirected to the
    // next kept one. With points 2 and 5 kept in a row, next[2] becomes 5 and the step of 3 shows
    // the gap.
    std::vector<int> next(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i)
        next[static_cast<size_t>(i)] = (i + 1) % N;
    for (int k = 0; k < n; ++k)
        next[static_cast<size_t>(r->m_Points[static_cast<size_t>(k)].state)] =
            r->m_Points[static_cast<size_t>((k + 1) % n)].state;
    int i = r->m_Points.front().state;
    int hole = 0;
    for (int j = 0; j < n; ++j) {
        const int e = next[static_cast<size_t>(i)];
        if ((e + N - i) % N != 1) {
            // Counts both ends and works across the end of the loop: from 8 to 1 with N = 10 gives
            // 4, the points 8, 9, 0 and 1.
            const int points = (e - i + N) % N + 1;
            m_pMonitor->LogFormat("Hole %d: %d points, idx: %d...%d\n", hole, points, i, e);
            ++hole;
            CObjPtCloud polygon;
            for (int k = 0; k < points; ++k) {
                const int index = (i + k) % N;
                CQNLPt p = q->m_Points[static_cast<size_t>(index)];
                // The two ends are already wall points j and j + 1. Points between them are added
                // to the wall with their boundary index as state, while the polygon's copy holds
                // the place in the wall, which the patch triangles need.
                if (k == 0) {
                    p.state = j;
                } else if (k == points - 1) {
                    p.state = (j + 1) % n;
                } else {
                    CQNLPt added = p;
                    added.state = index;
                    wall->AddPoint(added);
                    p.state = wall->GetNumPoints() - 1;
                }
                polygon.AddPoint(p);
            }
            CObjTriMesh patch;
            {
                CQNLMonitorSilence silence;
                CQNLMWTriangulation().Triangulate(&polygon, &patch, 7);
            }
            for (const CQNLMeshTri& t : patch.m_Triangles)
                QnlAddModelTriangle(wall, polygon.m_Points[static_cast<size_t>(t.v[0])].state,
                            polygon.m_Points[static_cast<size_t>(t.v[1])].state,
                            polygon.m_Points[static_cast<size_t>(t.v[2])].state);
        }
        i = e;
    }
    return 0;
}

void CQNLCreateModel::MergeIntoMesh(CObjTriMesh* patch, int smooth, CObjTriMesh* target)
{
    std::vector<int> index(patch->m_Points.size());
    std::vector<int> added;
    for (size_t k = 0; k < patch->m_Points.size(); ++k) {
        const CQNLPt& p = patch->m_Points[k];
        if (p.state >= 0) {
            index[k] = p.state;
            continue;
        }
        target->AddPoint(p);
        index[k] = target->GetNumPoints() - 1;
        added.push_back(index[k]);
    }
    for (const CQNLMeshTri& t : patch->m_Triangles) {
        CQNLMeshTri merged = t;
        for (int& v : merged.v)
            v = index[static_cast<size_t>(v)];
        merged.flag = 0;
        target->AddTriangle(merged);
    }
    target->DeleteEdges();
    if (smooth != 1)
        return;
    target->UpdateEdges();
    // From here on the state serves as a mark for fixed points, so the links stored in it are
    // given up.
    for (CQNLPt& p : target->m_Points)
        p.state = 0;
    // Both ends of every open edge stay: the bottom border at the level keeps its place.
    std::vector<std::pair<int, int>> edges;
    // The smaller index goes first, so (7, 3) and (3, 7) become the same pair and meet after
    // sorting. A pair that occurs once is an open edge.
    for (const CQNLMeshTri& t : target->m_Triangles)
        for (int k = 0; k < 3; ++k)
            edges.emplace_back(std::min(t.v[k], t.v[(k + 1) % 3]), std::max(t.v[k], t.v[(k + 1) % 3]));
    std::sort(edges.begin(), edges.end());
    for (size_t k = 0; k < edges.size();) {
        size_t end = k;
        while (end < edges.size() && edges[end] == edges[k])
            ++end;
        if (end - k == 1) {
            target->m_Points[static_cast<size_t>(edges[k].first)].state = 1;
            target->m_Points[static_cast<size_t>(edges[k].second)].state = 1;
        }
        k = end;
    }
    // Only points added by this merge may move, and the scan's own points stay. The pointers
    // remain valid because no point is added after they are taken.
    std::vector<CQNLPt*> free;
    for (int v : added)
        if (target->m_Points[static_cast<size_t>(v)].state == 0)
            free.push_back(&target->m_Points[static_cast<size_t>(v)]);
    if (!free.empty())
        CQNLSmoother().SmoothMeshLaplacian(target, target, 3, &free);
}
