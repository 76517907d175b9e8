// Removal of self-intersections: cut out, fill, smooth, drop small parts.
#include "meshops/repair/CQNLRepairMesh.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Passes of the surface smoothing around the filled gaps, and its reach in average edge
// lengths from a new vertex.
constexpr int kSmoothingPasses = 10;
constexpr float kSmoothingReach = 3.0f;
// Rounds of cutting and filling at most.
constexpr int kMaxRounds = 5;

} // namespace

int CQNLRepairMesh::RemoveSelfIntersections(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit)
{
    const int timer = m_pMonitor->StartTimer();
    int crossings = 0;
    m_nDeletedTriangles = 0;
    m_bLeftClean = false;
    if (QnlProgress().SetProgress(1))
        return Cancelled();
    m_nDeletedTriangles = RepairRound(source, destination, smallPartLimit, -1, crossings);
    // A search that failed found nothing to repair and says so.
    if (crossings < 0) {
        QnlProgress().SetProgress(0);
        return -1;
    }
    // A patch can cross what is left of the surface near it; further rounds cut it out again
    // from a wider gap, as long as the number of crossings goes down.
    for (int round = 1, deleted = m_nDeletedTriangles; round < kMaxRounds && deleted > 0; ++round) {
        if (QnlProgress().SetProgress(round * 1000 / kMaxRounds))
            return Cancelled();
        deleted = RepairRound(destination, destination, smallPartLimit, crossings, crossings);
        m_nDeletedTriangles += deleted;
    }
    // The last round searched the destination as it is now; 0 crossings: it left it alone.
    m_bLeftClean = crossings == 0;
    QnlProgress().SetProgress(0);
    m_pMonitor->LogElapsed(timer, "**** Total ****");
    return 0;
}

int CQNLRepairMesh::RemoveSelfIntersectionsSparing(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit,
                                                   int sparedState)
{
    m_bSparing = true;
    m_nSparedState = sparedState;
    const int result = RemoveSelfIntersections(source, destination, smallPartLimit);
    m_bSparing = false;
    return result;
}

int CQNLRepairMesh::Cancelled()
{
    QnlProgress().SetProgress(0);
    m_pMonitor->LogFormat("Self-intersection repair: cancelled\n");
    return -2;
}

int CQNLRepairMesh::RepairRound(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit,
                                int crossingLimit, int& crossingCount)
{
    const int timer = m_pMonitor->StartTimer();
    CQNLMeshFunc func;
    CObjPtCloud crossings;
    // Builds the box, search grid and edges of the source; -1 (a failed search) changes nothing.
    crossingCount = func.FindSelfIntersections(source, &crossings);
    if (m_bSparing && crossingCount > 0) {
        DropSparedCrossings(source, crossings);
        crossingCount = crossings.GetNumPoints();
    }
    if (crossingCount <= 0 || (crossingLimit >= 0 && crossingCount >= crossingLimit)) {
        if (destination != source)
            *destination = *source;
        m_pMonitor->LogElapsed(timer, "**** 0 SIs");
        return 0;
    }

    const std::vector<unsigned char> cut = CrossingTriangles(source, crossings);
    int first = 0;
    const int deleted = CutAndFill(source, destination, cut, first);
    m_pMonitor->LogElapsed(timer, StrFormat("**** %d SIs", deleted));
    SmoothNewVertices(destination, first, smallPartLimit);
    return deleted;
}

int CQNLRepairMesh::CutAndFill(CObjTriMesh* source, CObjTriMesh* destination, const std::vector<unsigned char>& cut,
                               int& first)
{
    const int nPoints = source->GetNumPoints(), nTris = source->GetNumTriangles();
    // Vertices on the open borders the mesh has now: holes around them are not ours to close.
    std::vector<unsigned char> oldBorder(nPoints, 0);
    if (!source->GetEdges())
        source->BuildEdges();
    const CQNLMeshEdges* edges = source->GetEdges();
    for (int t = 0; t < nTris; ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                oldBorder[source->m_Triangles[t].v[k]] = 1;
                oldBorder[source->m_Triangles[t].v[(k + 1) % 3]] = 1;
            }

    std::vector<unsigned char> cutHere(cut);
    CutOrphanedFragments(source, cutHere);

    // The point states carry each vertex's source index through the deletion (which may move
    // points when it works in place); the caller's states are put back afterwards.
    std::vector<int> states(nPoints);
    for (int i = 0; i < nPoints; ++i) {
        states[i] = source->m_Points[i].state;
        source->m_Points[i].state = i;
    }
    for (int t = 0; t < nTris; ++t)
        source->m_Triangles[t].flag = cutHere[t] ? -1 : 0;
    source->CopyUnmarkedTo(destination);
    const int deleted = nTris - destination->GetNumTriangles();
    if (destination != source)
        for (int i = 0; i < nPoints; ++i)
            source->m_Points[i].state = states[i];
    first = destination->GetNumPoints();
    std::vector<unsigned char> keptOnBorder(first);
    for (int i = 0; i < first; ++i) {
        CQNLPt& p = destination->m_Points[i];
        keptOnBorder[i] = oldBorder[p.state];
        p.state = states[p.state];
    }
    destination->CalcBoundingBox();
    m_pMonitor->LogFormat("Deleted %d tris\n", deleted);

    FillNewGaps(destination, keptOnBorder);
    for (size_t i = first; i < destination->m_Points.size(); ++i)
        destination->m_Points[i].state = 0;
    return deleted;
}

void CQNLRepairMesh::CutOrphanedFragments(const CObjTriMesh* mesh, std::vector<unsigned char>& cut)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int nTris = mesh->GetNumTriangles();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    std::vector<unsigned char> onCut(mesh->m_Points.size(), 0);
    for (int t = 0; t < nTris; ++t)
        if (cut[t])
            for (int v : tris[t].v)
                onCut[v] = 1;
    auto inGap = [&](int t) { return !cut[t] && onCut[tris[t].v[0]] && onCut[tris[t].v[1]] && onCut[tris[t].v[2]]; };
    // Groups of such triangles over kept edges; a group that reaches any other kept triangle
    // is part of the surface that stays.
    std::vector<unsigned char> seen(nTris, 0);
    std::vector<int> group, stack;
    for (int s = 0; s < nTris; ++s) {
        if (seen[s] || !inGap(s))
            continue;
        group.clear();
        stack.assign(1, s);
        seen[s] = 1;
        bool orphaned = true;
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            group.push_back(t);
            for (int k = 0; k < 3; ++k) {
                const int n = edges->GetNeighbourIndex(t, k);
                if (n < 0 || cut[n])
                    continue;
                if (!inGap(n)) {
                    orphaned = false;
                } else if (!seen[n]) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
            }
        }
        if (orphaned)
            for (int t : group)
                cut[t] = 1;
    }
}

int CQNLRepairMesh::SmoothNewVertices(CObjTriMesh* mesh, int first, int smallPartLimit)
{
    int timer = m_pMonitor->StartTimer();
    const bool smoothing = mesh->GetNumPoints() > first;
    if (smoothing) {
        CObjPtCloud added;
        added.m_Points.assign(mesh->m_Points.begin() + first, mesh->m_Points.end());
        std::vector<CQNLPt*> moving;
        AppendVerticesNear(mesh, &added, kSmoothingReach * mesh->GetAverageEdgeLength(), nullptr, moving);
        m_pMonitor->LogElapsed(timer, StrFormat("**** %d LAVs", static_cast<int>(moving.size())));
        timer = m_pMonitor->StartTimer();
        CQNLSmoother smoother;
        smoother.SmoothMeshOnSurface(mesh, mesh, kSmoothingPasses, &moving);
        m_pMonitor->LogElapsed(timer, "**** Smoothing");
        timer = m_pMonitor->StartTimer();
    }
    CQNLMeshFunc func;
    const size_t points = mesh->m_Points.size(), triangles = mesh->m_Triangles.size();
    func.RemovePartsSmallerThan(mesh, mesh, static_cast<float>(smallPartLimit));
    m_pMonitor->LogElapsed(timer, "**** Removing small parts");
    // The smoothing ends with the edges and normals of the mesh as it leaves it: only a removal
    // (or a mesh without smoothing) needs them again.
    if (!smoothing || !mesh->GetEdges() || mesh->m_Points.size() != points || mesh->m_Triangles.size() != triangles) {
        mesh->BuildEdges();
        mesh->CalcNormals();
    }
    return 0;
}

void CQNLRepairMesh::DropSparedCrossings(CObjTriMesh* mesh, CObjPtCloud& crossings) const
{
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    const auto spared = [&](const CQNLMeshTri& T) {
        for (int v : T.v)
            if (mesh->m_Points[static_cast<size_t>(v)].state != m_nSparedState)
                return false;
        return true;
    };
    std::vector<CQNLPt> kept;
    std::vector<CQNLMeshTri*> crossed;
    std::vector<int> codes;
    std::vector<float> hits;
    for (const CQNLPt& p : crossings.m_Points) {
        const int t = p.state / 3, k = p.state % 3;
        if (spared(tris[t]))
            continue;
        crossed.clear(), codes.clear(), hits.clear();
        grid->GetTrianglesOnEdgeMT(tris[t].v[k], tris[t].v[(k + 1) % 3], crossed, codes, hits);
        if (std::none_of(crossed.begin(), crossed.end(), [&](const CQNLMeshTri* o) { return spared(*o); }))
            kept.push_back(p);
    }
    crossings.m_Points = std::move(kept);
    crossings.CalcBoundingBox();
}

std::vector<unsigned char> CQNLRepairMesh::CrossingTriangles(CObjTriMesh* mesh, const CObjPtCloud& crossings)
{
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();

    // An edge that crosses several triangles gives several points: each edge once.
    std::vector<int> ids;
    ids.reserve(crossings.m_Points.size());
    for (const CQNLPt& p : crossings.m_Points)
        ids.push_back(p.state);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    // The triangles each piercing edge passes through, one slot per edge.
    const int nIds = static_cast<int>(ids.size());
    std::vector<std::vector<int>> pierced(nIds);
#pragma omp parallel for schedule(dynamic, 64) num_threads(CObjTriMesh::ThreadCount(ids.size()))
    for (int e = 0; e < nIds; ++e) {
        const int t = ids[e] / 3, k = ids[e] % 3;
        std::vector<CQNLMeshTri*> crossed;
        std::vector<int> codes;
        std::vector<float> hits;
        grid->GetTrianglesOnEdgeMT(tris[t].v[k], tris[t].v[(k + 1) % 3], crossed, codes, hits);
        for (const CQNLMeshTri* o : crossed)
            pierced[e].push_back(static_cast<int>(o - tris));
    }

    const int nTris = mesh->GetNumTriangles();
    std::vector<unsigned char> core(nTris, 0);
    for (int e = 0; e < nIds; ++e) {
        const int t = ids[e] / 3, k = ids[e] % 3;
        core[t] = 1;
        const int across = edges->GetNeighbourIndex(t, k);
        if (across >= 0)
            core[across] = 1;
        for (int o : pierced[e])
            core[o] = 1;
    }
    // One ring: every triangle sharing a vertex with a crossing triangle.
    std::vector<unsigned char> touched(mesh->m_Points.size(), 0);
    for (int t = 0; t < nTris; ++t)
        if (core[t])
            for (int v : tris[t].v)
                touched[v] = 1;
    std::vector<unsigned char> cut(nTris, 0);
    for (int t = 0; t < nTris; ++t)
        cut[t] = touched[tris[t].v[0]] || touched[tris[t].v[1]] || touched[tris[t].v[2]];
    return cut;
}

void CQNLRepairMesh::FillNewGaps(CObjTriMesh* mesh, const std::vector<unsigned char>& oldBorder)
{
    CQNLFillHole2 filler;
    const int holes = filler.FindHoles(mesh);
    for (int i = 0; i < holes; ++i) {
        const CObjPtCloud* boundary = filler.GetHoleBoundary(i);
        if (!boundary || boundary->m_Points.empty())
            continue;
        int old = 0;
        for (const CQNLPt& p : boundary->m_Points)
            old += oldBorder[mesh->m_Triangles[p.state / 3].v[p.state % 3]];
        // A loop mostly made of old border vertices was open before: it stays open.
        if (2 * old >= boundary->GetNumPoints())
            continue;
        filler.FillHole(i, 0, 0);
    }
    filler.MergeAllPatches();
}

void CQNLRepairMesh::AppendVerticesNear(CObjTriMesh* mesh, CObjPtCloud* cloud, float radius,
                                        const std::vector<unsigned char>* skip, std::vector<CQNLPt*>& list)
{
    if (cloud->m_Points.empty())
        return;
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
    const CQNLCloudGrid* grid = cloud->GetGrid();
    const int n = mesh->GetNumPoints();
    std::vector<unsigned char> near(n, 0);
    const CQNLPt* pts = mesh->m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(n)))
    for (int i = 0; i < n; ++i)
        near[i] = grid->FindNearestPoint(pts[i].x, pts[i].y, pts[i].z, radius) != nullptr;
    for (int i = 0; i < n; ++i)
        if (near[i] && !(skip && (*skip)[i]))
            list.push_back(&mesh->m_Points[i]);
}
