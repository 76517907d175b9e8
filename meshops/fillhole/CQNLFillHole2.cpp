#include "meshops/fillhole/CQNLFillHole2.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Boundaries this long are left to FillHole: the triangulation's cost grows with the cube of
// the boundary length.
constexpr int kMaxAutoBoundaryPoints = 500;

}  // namespace

CQNLFillHole2::CQNLFillHole2() = default;

CQNLFillHole2::~CQNLFillHole2()
{
    ClearHoles();
}

int CQNLFillHole2::FindHoles(CObjTriMesh* mesh)
{
    // Boundaries and patches of an earlier search are freed here rather than leaked.
    ClearHoles();
    m_pHost = mesh;
    if (!mesh)
        return 0;
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> loops;
    m_MeshFunc.GetBorders(mesh, loops);

    for (CObjPtCloud* loop : loops) {
        if (IsIsland(mesh, loop)) {
            delete loop;
            continue;
        }
        HoleElement element;
        element.m_fSize = m_PtCloudFunc.AreaOfClosedPolyline(loop);
        element.m_pBoundary = loop;
        m_Holes.push_back(element);
    }
    std::stable_sort(m_Holes.begin(), m_Holes.end(),
                     [](const HoleElement& a, const HoleElement& b) { return a.m_fSize < b.m_fSize; });
    for (size_t i = 0; i < m_Holes.size(); ++i) {
        m_Holes[i].m_pBoundary->SetGroupName(StrFormat("Boundary %d", static_cast<int>(i)));
        m_Holes[i].m_pBoundary->m_nScanId = static_cast<int>(i);
    }
    return static_cast<int>(m_Holes.size());
}

bool CQNLFillHole2::IsIsland(CObjTriMesh* mesh, CObjPtCloud* loop)
{
    // The outline of one or two free triangles is no hole.
    const int n = loop->GetNumPoints();
    if (n != 3 && n != 4)
        return false;
    std::vector<int> sides(static_cast<size_t>(n), -1);
    return m_MeshFunc.CountRepeatedBorderTriangles(mesh, loop, sides.data()) >= 2;
}

int CQNLFillHole2::FillHole(int index, int maxBoundaryPoints, int merge)
{
    m_pCurrentBoundary = GetHoleBoundary(index);
    if (!m_pCurrentBoundary || !m_pHost)
        return -1;
    if (maxBoundaryPoints > 0 && m_pCurrentBoundary->GetNumPoints() >= maxBoundaryPoints)
        return -1;
    if (BuildElementPatch(index) != 0)
        return -1;
    if (merge == 1) {
        MergeElement(index, true);
        m_pHost->CalcBoundingBox();
        m_pHost->CalcNormals();
    }
    return 0;
}

int CQNLFillHole2::FillHoles(int first, int end, int maxBoundaryPoints)
{
    if (!m_pHost)
        return 0;
    // A patch is built from the host's positions and, when faired, from its edge list; the
    // host triangle normals it weighs are computed from the positions, not read. So the
    // host's box and normals, which follow from its positions and topology, are brought up to
    // date once after the last merge, and so is its edge list when no patch reads it: the
    // host ends as merging the holes one by one with FillHole leaves it.
    const bool edgesPerHole = m_fRefineFactor > 0.0f && !m_bSmoothingOnly;
    const bool current = HostEdgesCurrent();
    int merged = 0;
    for (int i = std::max(first, 0); i < end && i < static_cast<int>(m_Holes.size()); ++i) {
        m_pCurrentBoundary = m_Holes[static_cast<size_t>(i)].m_pBoundary;
        if (maxBoundaryPoints > 0 && m_pCurrentBoundary->GetNumPoints() >= maxBoundaryPoints)
            continue;
        if (BuildElementPatch(i) != 0)
            continue;
        MergeElement(i, edgesPerHole);
        ++merged;
    }
    if (merged == 0)
        return 0;
    if (!edgesPerHole)
        UpdateHostEdges(current);
    m_pHost->CalcBoundingBox();
    m_pHost->CalcNormals();
    return merged;
}

void CQNLFillHole2::MergeElement(int index, bool updateEdges)
{
    HoleElement& element = m_Holes[static_cast<size_t>(index)];
    const bool current = HostEdgesCurrent();
    AppendPatch(element.m_pPatch);
    element.m_bMerged = true;
    element.m_pBoundary->Clear();
    if (updateEdges)
        UpdateHostEdges(current);
}

bool CQNLFillHole2::HostEdgesCurrent() const
{
    const CQNLMeshEdges* edges = m_pHost->GetEdges();
    return edges && edges->MatchesMesh();
}

void CQNLFillHole2::UpdateHostEdges(bool wereCurrent)
{
    // Patches are only appended: edges that were current before are brought up to the appended
    // triangles (as a rebuild would give them) instead of built again.
    if (wereCurrent)
        m_pHost->GetEdges()->ExtendOverAppended();
    else
        m_pHost->BuildEdges();
}

int CQNLFillHole2::FillHolesUpToSize(float maxArea, int& considered, int& filled,
                                     std::vector<int>& filledIndices, int merge)
{
    considered = filled = 0;
    filledIndices.assign(m_Holes.size(), -1);
    const int timer = m_pMonitor->StartTimer();
    CQNLMonitorSilence silence(m_pMonitor);
    bool cancelled = false;
    for (size_t i = 0; i < m_Holes.size() && !cancelled; ++i) {
        HoleElement& element = m_Holes[i];
        if (element.m_pPatch || !(element.m_fSize < maxArea))
            continue;
        if (QnlProgress().SetProgress(static_cast<int>(i * 1000 / m_Holes.size()))) {
            cancelled = true;
            break;
        }
        ++considered;
        m_pCurrentBoundary = element.m_pBoundary;
        if (!m_pCurrentBoundary || !m_pHost || m_pCurrentBoundary->GetNumPoints() >= kMaxAutoBoundaryPoints)
            continue;
        if (BuildElementPatch(static_cast<int>(i)) == 0)
            filledIndices[static_cast<size_t>(filled++)] = static_cast<int>(i);
    }
    silence.End();
    QnlProgress().SetProgress(0);
    if (cancelled) {
        // ESC: the patches of this call go again; the host was not touched.
        for (int j = 0; j < filled; ++j) {
            HoleElement& element = m_Holes[static_cast<size_t>(filledIndices[static_cast<size_t>(j)])];
            if (m_pCurrentPatch == element.m_pPatch)
                m_pCurrentPatch = nullptr;
            delete element.m_pPatch;
            element.m_pPatch = nullptr;
        }
        considered = filled = 0;
        filledIndices.assign(m_Holes.size(), -1);
        m_pMonitor->LogFormat("Filling holes: cancelled\n");
        return -2;
    }
    m_pMonitor->LogElapsed(timer, StrFormat("Filling holes: calculated %d/%d patches", filled, considered));
    if (filled == 0 || merge != 1)
        return 0;

    // Edges that are current are extended over the patches (as a rebuild would give them) for
    // the host's next user; others are dropped. Either way the crease data is no longer valid.
    const bool current = HostEdgesCurrent();
    if (!current)
        m_pHost->DeleteEdges();
    m_pHost->DeleteMeshGrid();
    const int mergeTimer = m_pMonitor->StartTimer();
    size_t newPoints = 0, newTriangles = 0;
    for (int j = 0; j < filled; ++j) {
        const CObjTriMesh* patch = m_Holes[static_cast<size_t>(filledIndices[static_cast<size_t>(j)])].m_pPatch;
        newTriangles += patch->m_Triangles.size();
        newPoints += static_cast<size_t>(std::count_if(patch->m_Points.begin(), patch->m_Points.end(),
                                                       [](const CQNLPt& p) { return p.state < 0; }));
    }
    m_pHost->m_Points.reserve(m_pHost->m_Points.size() + newPoints);
    m_pHost->m_Triangles.reserve(m_pHost->m_Triangles.size() + newTriangles);
    for (int j = 0; j < filled; ++j) {
        HoleElement& element = m_Holes[static_cast<size_t>(filledIndices[static_cast<size_t>(j)])];
        AppendPatch(element.m_pPatch);
        element.m_pBoundary->Clear();
        if (m_pCurrentPatch == element.m_pPatch)
            m_pCurrentPatch = nullptr;
        delete element.m_pPatch;
        element.m_pPatch = nullptr;
    }
    if (current) {
        UpdateHostEdges(true);
        m_pHost->m_bCreaseValid = false;
    }
    m_pMonitor->LogElapsed(mergeTimer, StrFormat("Filling holes, added %d pts, %d tris",
                                                 static_cast<int>(newPoints), static_cast<int>(newTriangles)));
    m_pHost->CalcBoundingBox();
    return 0;
}

int CQNLFillHole2::FillAllHoles(CObjTriMesh* src, CObjTriMesh* dst, float maxArea)
{
    if (!src || !dst)
        return -1;
    ClearHoles();
    if (dst != src)
        *dst = *src;
    int holes = FindHoles(dst);
    int considered = 0, filled = 0;
    std::vector<int> indices;
    if (FillHolesUpToSize(maxArea, considered, filled, indices, 1) != 0)
        return -2;
    m_pMonitor->LogFormat("Holes: %d, filled %d of %d\n", holes, filled, considered);

    // Clearing single vertex connections may drop degenerated triangles and so open holes.
    const int triangles = dst->GetNumTriangles();
    m_MeshFunc.ClearSingleVertexConnections(dst, dst, 0);
    if (dst->GetNumTriangles() != triangles) {
        ClearHoles();
        holes = FindHoles(dst);
        if (FillHolesUpToSize(maxArea, considered, filled, indices, 1) != 0)
            return -2;
        m_pMonitor->LogFormat("Pass II, Holes: %d, filled %d of %d\n", holes, filled, considered);
        m_MeshFunc.ClearSingleVertexConnections(dst, dst, 0);
        dst->BuildEdges();
        dst->CalcNormals();
    }
    return 0;
}

void CQNLFillHole2::MergeAllPatches()
{
    if (!m_pHost)
        return;
    const bool current = HostEdgesCurrent();
    for (HoleElement& element : m_Holes) {
        if (element.m_pPatch && !element.m_bMerged) {
            AppendPatch(element.m_pPatch);
            element.m_bMerged = true;
        }
    }
    UpdateHostEdges(current);
    m_pHost->CalcNormals();
    m_pHost->CalcBoundingBox();
}

CObjPtCloud* CQNLFillHole2::GetHoleBoundary(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Holes.size()))
        return nullptr;
    return m_Holes[static_cast<size_t>(index)].m_pBoundary;
}

CObjTriMesh* CQNLFillHole2::GetHolePatch(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Holes.size()))
        return nullptr;
    return m_Holes[static_cast<size_t>(index)].m_pPatch;
}

float CQNLFillHole2::GetHoleSize(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Holes.size()))
        return -1.0f;
    return m_Holes[static_cast<size_t>(index)].m_fSize;
}

void CQNLFillHole2::ClearHoles()
{
    for (HoleElement& element : m_Holes) {
        if (m_pCurrentBoundary == element.m_pBoundary)
            m_pCurrentBoundary = nullptr;
        if (m_pCurrentPatch == element.m_pPatch)
            m_pCurrentPatch = nullptr;
        delete element.m_pBoundary;
        delete element.m_pPatch;
    }
    m_Holes.clear();
}
