// Building one hole's patch (triangulate, refine, smooth or fair) and appending patches to the
// host mesh.

#include <algorithm>
#include <exception>

#include "coping/CVorlo_MATriangulation.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int CQNLFillHole2::BuildCurrentPatch()
{
    if (TriangulateBestWeight() != 0)
        return -1;
    return RefineAndFairPatch();
}

// An edge id is 3 * triangle + corner: 14 means corner 2 of triangle 4. A negative or too large
// id, or no host, gives -1.
int CQNLFillHole2::HostVertex(int edgeId) const
{
    if (!m_pHost || edgeId < 0 || edgeId / 3 >= m_pHost->GetNumTriangles())
        return -1;
    return m_pHost->m_Triangles[static_cast<size_t>(edgeId / 3)].v[edgeId % 3];
}

void CQNLFillHole2::SetPatchContext(CObjTriMesh* host, CObjPtCloud* boundary, CObjTriMesh* patch)
{
    m_pHost = host;
    m_pCurrentBoundary = boundary;
    m_pCurrentPatch = patch;
}

int CQNLFillHole2::SmoothOrFairPatch()
{
    // Evaluated even with m_bSmoothingOnly set, so its log lines appear either way.
    const bool flat = IsFlatBorder();
    return (flat || m_bSmoothingOnly ? SmoothInnerVertices() : FairInnerVertices()) < 0 ? -1 : 0;
}

int CQNLFillHole2::RefineAndFairPatch()
{
    // Refinement comes first because it supplies the inner points that the second step moves. A
    // factor of 0 or less skips both.
    if (m_fRefineFactor > 0.0f && (RefinePatch(m_fRefineFactor) != 0 || SmoothOrFairPatch() != 0))
        return -1;
    m_pCurrentPatch->CalcBoundingBox();
    m_pCurrentPatch->BuildEdges();
    m_pCurrentPatch->CalcNormals();
    return 0;
}

// On success the result and m_pCurrentPatch are the same object, which the caller must take over
// or delete; on failure it is already deleted and both are null.
CObjTriMesh* CQNLFillHole2::NewCurrentPatch(bool refineAndFair)
{
    CObjTriMesh* patch = new CObjTriMesh;
    m_pCurrentPatch = patch;
    int result = -1;
    try {
        result = refineAndFair ? BuildCurrentPatch() : TriangulateBestWeight();
    } catch (const std::exception&) {
        // Out of memory or a failure inside the solver: the hole stays open.
        result = -1;
    }
    if (result != 0) {
        delete patch;
        m_pCurrentPatch = nullptr;
        return nullptr;
    }
    patch->SetDisplayMode(m_pHost->GetDisplayMode());
    return patch;
}

int CQNLFillHole2::BuildElementPatch(int index)
{
    HoleElement& element = m_Holes[static_cast<size_t>(index)];
    CObjTriMesh* patch = NewCurrentPatch(true);
    if (!patch)
        return -1;
    // With three holes the ids are 0, 1 and -2.
    patch->m_nScanId = index == static_cast<int>(m_Holes.size()) - 1 ? -2 : index;
    // The old patch goes only after the new one has succeeded, so a failure leaves the element
    // unchanged.
    delete element.m_pPatch;
    element.m_pPatch = patch;
    element.m_bMerged = false;
    return 0;
}

int CQNLFillHole2::RemoveDegeneratedTriangles(CObjTriMesh* patch)
{
    // Corners are compared by host vertex; new points (no edge id) count as distinct.
    auto key = [&](int point) {
        const int host = HostVertex(patch->m_Points[static_cast<size_t>(point)].state);
        // Point 0 gives -1 and point 5 gives -6, which cannot equal a host vertex or each other.
        return host >= 0 ? host : -1 - point;
    };
    std::vector<CQNLMeshTri>& tris = patch->m_Triangles;
    int removed = 0;
    for (size_t i = 0; i < tris.size();) {
        const int a = key(tris[i].v[0]), b = key(tris[i].v[1]), c = key(tris[i].v[2]);
        if (a == b || b == c || c == a) {
            // The last triangle fills the gap and i stays put so that it is tested too; the
            // triangle order is not kept.
            tris[i] = tris.back();
            tris.pop_back();
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

void CQNLFillHole2::AppendPatch(CObjTriMesh* patch)
{
    if (patch && m_pHost)
        CVorlo_MATriangulation::AppendPatchMesh(m_pHost, patch);
}
