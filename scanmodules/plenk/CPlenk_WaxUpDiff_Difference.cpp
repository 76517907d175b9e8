// The wax shell between a wax-up and its stump: both refined, the part of each that the other
// does not cover grown from the tooth's top, cut out along its smoothed border, and the two
// parts stitched into one mesh whose seam is smoothed.
#include <algorithm>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"

namespace {

// The filter types of CQNLSmoother's window filters.
constexpr int kMedianFilter = 2;
constexpr int kMeanFilter = 1;
// Points of the resampled cutting curve.
constexpr int kCurvePoints = 200;

// The vertex indices of a border loop whose point states are corner codes (3 x triangle +
// corner), each shifted by the offset; codes outside the mesh are left out.
std::vector<int> BorderVertices(const CObjTriMesh* mesh, const CObjPtCloud& border, int offset)
{
    std::vector<int> vertices;
    vertices.reserve(border.m_Points.size());
    const long long codes = 3LL * mesh->GetNumTriangles();
    for (const CQNLPt& p : border.m_Points)
        if (p.state >= 0 && p.state < codes)
            vertices.push_back(mesh->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3] + offset);
    return vertices;
}

// The triangle holding the highest vertex used by any triangle (the first such triangle in
// triangle order), or -1 for a mesh without triangles.
int TopTriangle(const CObjTriMesh* mesh)
{
    int best = -1, vertex = -1;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int v : mesh->m_Triangles[static_cast<size_t>(t)].v)
            if (vertex < 0 || mesh->m_Points[static_cast<size_t>(v)].z > mesh->m_Points[static_cast<size_t>(vertex)].z) {
                vertex = v;
                best = t;
            }
    return best;
}

} // namespace

int CPlenk_WaxUpDiff::CalcWaxUpDifference(CObjTriMesh* waxUp, CObjTriMesh* stump, CObjTriMesh* result,
                                          float distance)
{
    const int timer = m_pMonitor->StartTimer();
    if (waxUp->GetNumTriangles() == 0 || stump->GetNumTriangles() == 0)
        return -1;
    CObjTriMesh W, S;
    CQNLRefineMesh().Subdivide(waxUp, &W, 2.0f * waxUp->GetAverageEdgeLength(), nullptr);
    CQNLRefineMesh().Subdivide(stump, &S, 2.0f * stump->GetAverageEdgeLength(), nullptr);

    CObjTriMesh part, waxPart, stumpPart;
    if (GrowPartSurface(&W, &S, &part, distance) != 0 || CutAlongPartBorder(&W, &part, &waxPart) != 0)
        return -1;
    part.Clear();
    if (GrowPartSurface(&S, &W, &part, distance) != 0 || CutAlongPartBorder(&S, &part, &stumpPart) != 0)
        return -1;

    // The stump part is attached turned over, so that the shell's normals point out of the wax.
    if (CQNLStitchMeshes().Stitch(&stumpPart, &waxPart, result, 0, 0.75f * distance, 3) < 0)
        return -1;
    if (SmoothSeam(&waxPart, &stumpPart, result) != 0)
        return -1;
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    m_pMonitor->LogElapsed(timer, "Wax-Up Difference");
    return 0;
}

int CPlenk_WaxUpDiff::GrowPartSurface(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* result, float distance)
{
    const int timer = m_pMonitor->StartTimer();
    A->BuildEdges();
    PrepareSearchGrid(B);
    for (CQNLMeshTri& T : A->m_Triangles)
        T.flag = -1;
    for (CQNLMeshTri& T : B->m_Triangles)
        T.flag = 0;

    const int seed = TopTriangle(A);
    std::vector<int> stack;
    if (seed >= 0)
        stack.push_back(seed);
    const CQNLMeshEdges* edges = A->GetEdges();
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        CQNLMeshTri& T = A->m_Triangles[static_cast<size_t>(t)];
        // Taken already through another neighbour: its neighbours are on the stack.
        if (T.flag == 0)
            continue;
        // A near triangle keeps -1 and may be tested again from another side.
        if (NearMesh(&T, A, B, distance, kNoNormalTest, nullptr))
            continue;
        T.flag = 0;
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(t, k);
            if (n >= 0 && A->m_Triangles[static_cast<size_t>(n)].flag == -1)
                stack.push_back(n);
        }
    }
    A->CopyUnmarkedTo(result);
    m_pMonitor->LogElapsed(timer, "Growing part surface");
    return result->GetNumTriangles() > 0 ? 0 : -1;
}

int CPlenk_WaxUpDiff::CutAlongPartBorder(CObjTriMesh* mesh, CObjTriMesh* part, CObjTriMesh* result)
{
    const float e = mesh->GetAverageEdgeLength();
    CObjTriMesh cleaned;
    CQNLMeshFunc().ClearSingleVertexConnections(part, &cleaned, 0);
    CObjPtCloud border;
    if (GetLongestBorder(&cleaned, &border) != 0)
        return -1;

    CQNLSmoother smoother;
    smoother.SmoothPolyline(&border, kMedianFilter, 1, 1, &border, 1, -1.0f);
    smoother.SmoothPolyline(&border, kMeanFilter, 2, 1, &border, 1, -1.0f);
    CObjPtCloud curve;
    CQNLPtCloudFunc().ResampleOpenPolyline(&border, &curve, kCurvePoints, 0);

    // The border runs counter-clockwise round the part seen from its normals' side, so the
    // part lies on the inner side of the cut.
    CObjTriMesh outer;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(mesh, &curve, true, result, &outer, &projected, 0, 0, 5.0f * e) != 0)
        return -1;
    if (result->GetNumTriangles() == 0)
        return -1;
    const float shortEdge = 0.5f * result->GetAverageEdgeLength();
    return CQNLCollapseEdge().CollapseShortEdges(result, result, shortEdge, true, 0) == 0 ? 0 : -1;
}

int CPlenk_WaxUpDiff::GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* result)
{
    mesh->BuildEdges();
    return CQNLMeshFunc().GetLongestBorder(mesh, result);
}

int CPlenk_WaxUpDiff::SmoothSeam(CObjTriMesh* waxPart, CObjTriMesh* stumpPart, CObjTriMesh* stitched)
{
    CObjPtCloud waxBorder, stumpBorder;
    if (GetLongestBorder(waxPart, &waxBorder) != 0 || GetLongestBorder(stumpPart, &stumpBorder) != 0)
        return -1;
    std::vector<int> seam = BorderVertices(waxPart, waxBorder, 0);
    const std::vector<int> stumpSeam = BorderVertices(stumpPart, stumpBorder, waxPart->GetNumPoints());
    seam.insert(seam.end(), stumpSeam.begin(), stumpSeam.end());
    CObjTriMesh work;
    SmoothVertices(stitched, seam, &work);
    *stitched = work;
    return 0;
}

int CPlenk_WaxUpDiff::SmoothVertices(CObjTriMesh* mesh, const std::vector<int>& vertices, CObjTriMesh* result)
{
    *result = *mesh;
    mesh->BuildEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<CQNLPt*> ring;
    for (int v : vertices) {
        if (v < 0 || v >= mesh->GetNumPoints())
            continue;
        ring.clear();
        if (edges->GetVertexNeighboursKeepState(v, ring) == 0)
            continue;
        float mean[3] = {0, 0, 0};
        for (const CQNLPt* p : ring) {
            mean[0] += p->x;
            mean[1] += p->y;
            mean[2] += p->z;
        }
        CQNLPt& q = result->m_Points[static_cast<size_t>(v)];
        q.x = mean[0] / static_cast<float>(ring.size());
        q.y = mean[1] / static_cast<float>(ring.size());
        q.z = mean[2] / static_cast<float>(ring.size());
    }
    result->DropDerivedData();
    return 0;
}
