// Local clipping for connectors: an element cut open along a band around a curve drawn on it
// (or around two curves at once), and a connector tube shortened meridian by meridian.
#include <algorithm>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Cuts meshes by marking triangles with flag -1 and keeping the unmarked rest. For curves,
// ClipCurvesOut projects them onto the mesh, marks the triangles they hit and lets GrowClipRegion
// spread the marks; ClipAroundCurve and ClipBetweenCurves then choose among the remaining parts.
// For a tube, CutConnectorBands finds its triangles by meridian and ring number instead. Triangle
// flags are scratch space for marks as well as part labels, so neither outlasts the next step that
// writes them.
int MeridiansOf(const CQNLObject* o) { return o->m_nScanId & 0xFFFF; }
// The grid size is packed into m_nScanId, meridians in the low 16 bits and rings in the high 16:
// 100 + (52 << 16) means 100 meridians and 52 rings.
int RingsOf(const CQNLObject* o) { return (o->m_nScanId >> 16) & 0xFFFF; }

struct Box {
    float lo[3], hi[3];
};

Box BoxOf(const CQNLObject& o)
{
    Box b;
    o.GetBoundingBox(b.lo[0], b.hi[0], b.lo[1], b.hi[1], b.lo[2], b.hi[2]);
    return b;
}

// The mesh's parts (labels in the triangle flags, sizes by part) for which keep holds.
void KeepParts(CObjTriMesh& mesh, const std::vector<int>& sizes, CObjTriMesh* out, bool (*keep)(int, int), int size)
{
    // The range test comes before the lookup, so a triangle with no valid label is dropped. Labels
    // are overwritten with 0 or -1, so a mesh can be filtered only once per labelling.
    for (CQNLMeshTri& t : mesh.m_Triangles)
        t.flag = t.flag >= 0 && t.flag < static_cast<int>(sizes.size()) && keep(sizes[t.flag], size) ? 0 : -1;
    // out must not be mesh itself, because it is emptied before the copy.
    out->Clear();
    mesh.CopyUnmarkedTo(out);
    out->CalcBoundingBox();
}

} // namespace

// Only the three corners are measured, against the squared radius and with a strict comparison. An
// empty cloud gives false.
bool CVorlo_GlueTool::IsNearClipPoint(const CObjTriMesh* mesh, const CQNLMeshTri* triangle, float radiusSq,
                                      const CObjPtCloud* clipPoints) const
{
    for (const CQNLPt& c : clipPoints->m_Points)
        for (int k = 0; k < 3; ++k)
            if (m_pMath->SquaredDistance(&c.x, &mesh->m_Points[triangle->v[k]].x) < radiusSq)
                return true;
    return false;
}

// Flood fill over edge neighbours. The stack must hold triangles already flagged -1, and the mesh
// edges must be up to date. A surface that lies within the radius but is not connected through
// other near triangles stays untouched.
void CVorlo_GlueTool::GrowClipRegion(CObjTriMesh* mesh, std::vector<int>& stack, float radiusSq,
                                     const CObjPtCloud* clipPoints) const
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        for (int e = 0; e < 3; ++e) {
            const int n = edges->GetNeighbourIndex(t, e);
            if (n < 0)
                continue;
            CQNLMeshTri& N = mesh->m_Triangles[n];
            // The flag doubles as the visited mark: setting it before the push means no triangle
            // enters the stack twice, so the loop ends.
            if (N.flag == 0 && IsNearClipPoint(mesh, &N, radiusSq, clipPoints)) {
                N.flag = -1;
                stack.push_back(n);
            }
        }
    }
}

int CVorlo_GlueTool::ClipCurvesOut(CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& curves, CObjTriMesh* result,
                                   float projectionRadius, float clipRadius)
{
    CObjPtCloud clipPoints;
    for (CObjPtCloud* curve : curves) {
        CQNLClipMesh clip;
        CObjPtCloud projected;
        // A failed projection returns before any flag or the result is touched.
        if (clip.ProjectPolyline(curve, true, mesh, &projected, projectionRadius) != 0)
            return -1;
        clipPoints.Append(&projected);
    }
    mesh->UpdateEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    std::vector<int> stack;
    // The projection names each crossing by the mesh edge it lies on (3 x triangle + edge).
    for (const CQNLPt& p : clipPoints.m_Points) {
        // State 17, for example, is edge 2 of triangle 5. Several crossings can name one triangle;
        // the flag test lets it seed the stack once.
        const int t = p.state / 3;
        if (t < 0 || t >= mesh->GetNumTriangles() || mesh->m_Triangles[t].flag == -1)
            continue;
        mesh->m_Triangles[t].flag = -1;
        stack.push_back(t);
    }
    m_pMonitor->LogFormat("ClipPoints: %d, Initial ClipTriangles: %d\n", clipPoints.GetNumPoints(),
                          static_cast<int>(stack.size()));
    GrowClipRegion(mesh, stack, clipRadius * clipRadius, &clipPoints);
    // Counted now because result may be mesh, whose triangles are about to be deleted.
    const int before = mesh->GetNumTriangles();
    // In place, the marked triangles are deleted directly, since Clear would destroy the source.
    // Otherwise mesh keeps its triangles, but its flags still hold the marks.
    if (result == mesh) {
        mesh->DeleteMarkedTriangles();
    } else {
        result->Clear();
        mesh->CopyUnmarkedTo(result);
    }
    result->CalcBoundingBox();
    m_pMonitor->LogFormat("Deleted %d tris\n", before - result->GetNumTriangles());
    CQNLMeshFunc meshFunc;
    meshFunc.ClearSingleVertexConnections(result, result, 0);
    return 0;
}

int CVorlo_GlueTool::ClipAroundCurve(CObjTriMesh* mesh, CObjPtCloud* curve, CObjTriMesh* result,
                                     float projectionRadius, float clipRadius)
{
    if (ClipCurvesOut(mesh, {curve}, result, projectionRadius, clipRadius) != 0)
        return -1;
    CQNLMeshFunc meshFunc;
    meshFunc.RemovePartsSmallerThan(result, result, -1);
    return 0;
}

int CVorlo_GlueTool::ClipBetweenCurves(CObjTriMesh* mesh, CObjPtCloud* A, CObjPtCloud* B, CObjTriMesh* result,
                                       float projectionRadius, float clipRadius)
{
    if (ClipCurvesOut(mesh, {A, B}, result, projectionRadius, clipRadius) != 0)
        return -1;
    result->CalcBoundingBox();
    const Box all = BoxOf(*result);
    CQNLMeshFunc meshFunc;
    std::vector<int> sizes;
    meshFunc.LabelParts(result, sizes);
    // Two separate bands across an element leave at least three pieces: one beyond each curve and
    // one between them. With fewer, the call fails although result already holds the cut mesh.
    if (sizes.size() < 3)
        return -1;
    const size_t first = static_cast<size_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    const int f = sizes[first];
    // Filtering runs on a copy, so the part labels in result survive for the second choice below.
    CObjTriMesh work(*result), largest;
    KeepParts(work, sizes, &largest, [](int s, int f) { return s == f; }, f);
    const Box one = BoxOf(largest);
    bool spans = true;
    // The largest part counts as spanning the element if its box comes within 0.5 of the whole box
    // on all six sides. It is then kept alone.
    for (int k = 0; k < 3; ++k)
        spans = spans && one.lo[k] < all.lo[k] + 0.5f && one.hi[k] > all.hi[k] - 0.5f;
    if (spans) {
        *result = largest;
        return 0;
    }
    // Otherwise the second largest size becomes the threshold. Sizes 900, 400 and 50 give m = 400,
    // which keeps the first two parts; parts tied at m are all kept.
    int m = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (i != first)
            m = std::max(m, sizes[i]);
    CObjTriMesh labelled(*result);
    KeepParts(labelled, sizes, result, [](int s, int m) { return s >= m; }, m);
    return 0;
}

int CVorlo_GlueTool::CutConnectorBands(CObjTriMesh* connector, const CObjPtCloud* firstLimits,
                                       const CObjPtCloud* lastLimits, CObjTriMesh* result)
{
    const int M = MeridiansOf(connector), R = RingsOf(connector);
    // The indexing below relies on 2 * M triangles per band and R - 1 bands. The 2LL makes the
    // product 64-bit, so it cannot overflow int.
    if (M <= 0 || R < 2 || firstLimits->GetNumPoints() < M || lastLimits->GetNumPoints() < M ||
        connector->GetNumTriangles() < 2LL * M * (R - 1))
        return -1;
    for (CQNLMeshTri& t : connector->m_Triangles)
        t.flag = 0;
    // Each band and meridian owns two consecutive triangles. With M = 100, band 3 and j = 5 give
    // triangles 610 and 611.
    auto flag = [&](int band, int j) {
        connector->m_Triangles[2 * M * band + 2 * j].flag = -1;
        connector->m_Triangles[2 * M * band + 2 * j + 1].flag = -1;
    };
    for (int j = 0; j < M; ++j) {
        const int next = (j + 1) % M;
        // A strip lies between two meridians, so the stricter limit wins at both ends. First
        // limits 4 and 6 remove bands 0 to 5; last limits 40 and 38 remove band 38 onwards.
        // Clamping keeps the band numbers inside the tube.
        const int r = std::max(std::min(firstLimits->m_Points[j].state, R - 1),
                               std::min(firstLimits->m_Points[next].state, R - 1));
        for (int band = 0; band < r; ++band)
            flag(band, j);
        const int g = std::min(std::max(lastLimits->m_Points[j].state, 0), std::max(lastLimits->m_Points[next].state, 0));
        for (int band = g; band < R - 1; ++band)
            flag(band, j);
    }
    result->Clear();
    connector->CopyUnmarkedTo(result);
    CQNLMeshFunc meshFunc;
    meshFunc.ClearSingleVertexConnections(result, result, 0);
    meshFunc.RemovePartsSmallerThan(result, result, -1);
    result->SetName(connector->GetName());
    result->CalcBoundingBox();
    return 0;
}
