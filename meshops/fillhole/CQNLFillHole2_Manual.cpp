// The manual hole filling's steps on one hole: plain triangulation, bridges and the
// triangulation of the sub-holes they leave, refinement, fairing and the final merge.

#include <algorithm>
#include <exception>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Index of a point of the polyline (its position in the point vector), -1 when it is none.
int IndexOf(const CObjPtCloud* polyline, const CQNLPt* p)
{
    const CQNLPt* first = polyline->m_Points.data();
    // Only an address inside the vector counts, so a copy of a boundary point gives -1.
    if (p < first || p >= first + polyline->m_Points.size())
        return -1;
    return static_cast<int>(p - first);
}

} // namespace

// Keeps both pointers without copying. BoundarySpan, AddBridge and TriangulateHoleStage2 take
// their point indices from this polyline.
void CQNLFillHole2::SetContext(CObjPtCloud* boundary, CObjTriMesh* host)
{
    m_pContext = boundary;
    m_pHost = host;
}

// Clearing the pointer makes a second call harmless and lets RefinePatch and FairPatch answer -1.
void CQNLFillHole2::DeleteCurrentPatch()
{
    delete m_pCurrentPatch;
    m_pCurrentPatch = nullptr;
}

// No refinement or fairing happens here. A patch already held in m_pCurrentPatch is replaced, not
// deleted, so release it first; on failure the member ends up null.
int CQNLFillHole2::TriangulateHole(CObjPtCloud* boundary, CObjTriMesh* host)
{
    if (!boundary || !host)
        return -1;
    m_pCurrentBoundary = boundary;
    m_pHost = host;
    host->UpdateEdges();
    return NewCurrentPatch(false) ? 0 : -1;
}

// Answers 0 if a bridge a - b may be added, else -1. Once bridges exist, both points must lie in
// the same sub-hole, and on different arcs of it if two bridges already bound it, because
// TriangulateHoleStage2 follows a sub-hole across one bridge only.
int CQNLFillHole2::BoundarySpan(const CQNLPt* a, const CQNLPt* b)
{
    if (!m_pContext)
        return -1;
    const int n = m_pContext->GetNumPoints();
    const int c = IndexOf(m_pContext, a), m = IndexOf(m_pContext, b);
    if (c < 0 || m < 0)
        return -1;
    if (m_BridgeEnds.empty())
        return 0;
    auto next = [n](int i) { return (i + 1) % n; };
    std::vector<int> partner(static_cast<size_t>(n), -1);
    for (size_t i = 0; i + 1 < m_BridgeEnds.size(); i += 2) {
        partner[m_BridgeEnds[i]] = m_BridgeEnds[i + 1];
        partner[m_BridgeEnds[i + 1]] = m_BridgeEnds[i];
    }
    // A bridge one position beside an existing one at both ends is refused.
    for (int e = 0; e < n; ++e) {
        const int f = partner[e];
        // With 12 points and a bridge 2 - 8, the pairs 3 - 7 and 1 - 9 are refused.
        if (f >= 0 && ((c == next(e) && f == next(m)) || (e == next(c) && m == next(f))))
            return -1;
    }
    // Walks forward from the successor of start to the first endpoint (returned), noting
    // whether c was passed (up to and including that endpoint).
    auto walk = [&](int start, bool& metC) {
        metC = false;
        int p = next(start);
        for (int steps = 0; steps < n; ++steps, p = next(p)) {
            metC = metC || p == c;
            if (partner[p] >= 0)
                return p;
        }
        return -1;
    };
    bool met;
    const int f = walk(m, met);
    if (f < 0)
        return 0;
    const int g = met ? 0 : -1;
    const int o = walk(partner[f], met);
    const int t = g == -1 && met ? 0 : -1;
    // With 16 points and bridges 2 - 12 and 5 - 9, b = 3 walks to f = 5, then from 9 to o = 12. a
    // = 10 is met on the second walk and gives 0; a = 4 is met on the first, but o differs from f,
    // so the result is -1.
    return o == f && t < g ? g : t;
}

// Stores a bridge as two triangles that share the edge a - b and close the boundary edges a - na
// and b - nb. It does not check the bridge against existing ones; BoundarySpan does. The corners
// point into m_pContext, whose points must not be reallocated before TriangulateHoleStage2 reads
// them.
void CQNLFillHole2::AddBridge(const CQNLPt* a, const CQNLPt* b)
{
    if (!m_pContext || !m_pHost)
        return;
    const int n = m_pContext->GetNumPoints();
    const int i = IndexOf(m_pContext, a), k = IndexOf(m_pContext, b);
    if (i < 0 || k < 0)
        return;
    m_pHost->UpdateEdges();
    const CQNLPt* na = &m_pContext->m_Points[static_cast<size_t>((i + 1) % n)];
    const CQNLPt* nb = &m_pContext->m_Points[static_cast<size_t>((k + 1) % n)];
    // True when the host runs the boundary edge u -> w backwards (w -> u) in the first of u's
    // triangles that holds w.
    auto hostRunsBackwards = [this](const CQNLPt* u, const CQNLPt* w) {
        const int U = HostVertex(u->state), W = HostVertex(w->state);
        if (U < 0 || W < 0)
            return false;
        std::vector<CQNLMeshTri*> around;
        m_pHost->GetEdges()->GetVertexTriangles(U, around);
        for (const CQNLMeshTri* t : around)
            for (int j = 0; j < 3; ++j)
                if (t->v[j] == W)
                    return t->v[(j + 1) % 3] == U;
        return false;
    };
    m_BridgeCorners.push_back(b);
    m_BridgeEnds.push_back(i);
    m_BridgeEnds.push_back(k);
    // Neighbouring triangles agree in orientation when they run their common edge in opposite
    // directions: if the host goes na -> a, the bridge goes a -> na.
    const bool aBack = hostRunsBackwards(a, na);
    m_BridgeCorners.push_back(aBack ? a : na);
    m_BridgeCorners.push_back(aBack ? na : a);
    m_BridgeCorners.push_back(a);
    const bool bBack = hostRunsBackwards(b, nb);
    m_BridgeCorners.push_back(bBack ? b : nb);
    m_BridgeCorners.push_back(bBack ? nb : b);
}

int CQNLFillHole2::TriangulateHoleStage2()
{
    if (!m_pContext || !m_pHost || m_BridgeEnds.size() < 2)
        return -1;
    const int n = m_pContext->GetNumPoints();
    // Bridge corners are later looked up by host vertex, so a boundary point without one stops the
    // work before anything is built.
    for (const CQNLPt& p : m_pContext->m_Points)
        if (HostVertex(p.state) < 0)
            return -1;
    m_pHost->UpdateEdges();
    auto next = [n](int i) { return (i + 1) % n; };
    // Sorting breaks up the pairs of neighbouring entries, so this copy keeps them for partner.
    const std::vector<int> pairs = m_BridgeEnds;
    std::sort(m_BridgeEnds.begin(), m_BridgeEnds.end());
    const std::vector<int>& E = m_BridgeEnds;
    std::vector<int> partner(static_cast<size_t>(n), -1);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        partner[pairs[i]] = pairs[i + 1];
        partner[pairs[i + 1]] = pairs[i];
    }
    auto following = [&E](int endpoint) {
        const auto it = std::upper_bound(E.begin(), E.end(), endpoint);
        return it == E.end() ? E.front() : *it;
    };
    const size_t bridges = pairs.size() / 2;
    std::vector<bool> visited(static_cast<size_t>(n), false);
    std::vector<CObjPtCloud> holes(bridges + 1);
    size_t k = 0;
    for (size_t p = 0; p <= bridges; ++p, ++k) {
        while (k < E.size() && visited[next(E[k])])
            ++k;
        if (k >= E.size())
            break;
        // A sub-hole starts after s, not at it, because a bridge triangle fills the edge s -
        // next(s). With 12 points and the bridge 2 - 8 the sub-holes are 3..8 and 9..2.
        const int s = E[k];
        const int x = k + 1 < E.size() ? E[k + 1] : E[0];
        const int y = partner[x];
        CObjPtCloud& hole = holes[p];
        auto take = [&](int q) {
            hole.m_Points.push_back(m_pContext->m_Points[static_cast<size_t>(q)]);
            visited[q] = true;
        };
        if (partner[s] == x) {
            for (int q = next(s);; q = next(q)) {
                take(q);
                if (q == x)
                    break;
            }
            continue;
        }
        // The sub-hole crosses the bridge x - y and ends at the endpoint after y.
        const int z = following(y);
        // With 16 points and bridges 2 - 12 and 5 - 9, s = 2 gives x = 5, y = 9, z = 12 and the
        // points 3, 4, 5, 10, 11, 12. The step limit ends the loop even if z is not reached.
        for (int q = next(s), steps = 0; steps <= n; ++steps) {
            take(q);
            if (q == z)
                break;
            q = q == x ? next(y) : next(q);
        }
    }

    std::vector<CObjTriMesh*> patches;
    CObjPtCloud* boundary = m_pCurrentBoundary;
    CObjTriMesh* current = m_pCurrentPatch;
    int result = 0;
    for (CObjPtCloud& hole : holes) {
        patches.push_back(new CObjTriMesh);
        m_pCurrentBoundary = &hole;
        m_pCurrentPatch = patches.back();
        try {
            result = TriangulateBestWeight();
        } catch (const std::exception&) {
            result = -1;
        }
        if (result != 0)
            break;
    }
    // The members must be put back before any return: they point at a local sub-hole and at a
    // patch that is deleted below.
    m_pCurrentBoundary = boundary;
    m_pCurrentPatch = current;
    if (result != 0) {
        for (CObjTriMesh* patch : patches)
            delete patch;
        m_pMonitor->Log("Triangulation of a sub-hole failed\n");
        return -1;
    }
    auto* patch = new CObjTriMesh;
    m_MeshFunc.MergeMeshes(patches, patch);
    for (CObjTriMesh* sub : patches)
        delete sub;
    // Has to follow the merge, since the corners of one bridge triangle lie in different
    // sub-patches.
    AddBridgeTriangles(patch, m_BridgeCorners);
    patch->SetDisplayMode(m_pHost->GetDisplayMode());
    m_pCurrentPatch = patch;
    m_pCurrentBoundary = m_pContext;
    return 0;
}

void CQNLFillHole2::AddBridgeTriangles(CObjTriMesh* patch, std::vector<const CQNLPt*> corners)
{
    // The last patch point on each host vertex.
    auto last = [&](const CQNLPt* corner) {
        const int host = HostVertex(corner->state);
        for (int i = patch->GetNumPoints() - 1; host >= 0 && i >= 0; --i)
            if (HostVertex(patch->m_Points[static_cast<size_t>(i)].state) == host)
                return i;
        return -1;
    };
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        CQNLMeshTri t{};
        for (int j = 0; j < 3; ++j)
            t.v[j] = last(corners[i + j]);
        if (t.v[0] < 0 || t.v[1] < 0 || t.v[2] < 0)
            continue;
        t.flag = 0;
        patch->m_Triangles.push_back(t);
        // The normal is computed by triangle index, so the triangle must already be in the vector.
        patch->CalcTriangleNormal(patch->GetNumTriangles() - 1, &patch->m_Triangles.back().nx);
    }
    patch->DeleteEdges();
    patch->CalcBoundingBox();
}

int CQNLFillHole2::RefinePatch(float factor)
{
    if (!m_pCurrentPatch || !m_pHost)
        return -1;
    // The host sets the scale: an average edge of 2.0 and a factor of 0.5 ask for a length of 1.0.
    const float length = m_pHost->GetAverageEdgeLength() * factor;
    return CQNLRefineMesh().Subdivide(m_pCurrentPatch, m_pCurrentPatch, length, m_pHost) < 0 ? -1 : 0;
}

// Solves the linear system without the flatness test of SmoothOrFairPatch. An aborted solve also
// returns 0 and leaves the points where they were.
int CQNLFillHole2::FairPatch()
{
    if (!m_pCurrentPatch || !m_pHost)
        return -1;
    return FairInnerVertices() < 0 ? -1 : 0;
}

void CQNLFillHole2::MergePatchIntoCopy(CObjTriMesh* target)
{
    if (!target || !m_pCurrentPatch || !m_pHost)
        return;
    CObjTriMesh* host = m_pHost;
    // AppendPatch writes to m_pHost, so the target takes its place for the call and the real host
    // is put back at the end.
    m_pHost = target;
    m_pCurrentPatch->CalcBoundingBox();
    m_pCurrentPatch->BuildEdges();
    m_pCurrentPatch->CalcNormals();
    AppendPatch(m_pCurrentPatch);
    target->BuildEdges();
    target->CalcNormals();
    target->CalcBoundingBox();
    m_pHost = host;
}
