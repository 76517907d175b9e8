// Joining a mesh border to a closed polyline through a temporary wall strip.
#include "meshops/fillhole/CQNLConnectPolylines.h"

#include <algorithm>
#include <cmath>

#include "coping/FindNearestCloudPoint.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Bridges are sought in this many stretches of the strip border.
constexpr int kStretches = 10;
// A bridge may turn at most 120 degrees away from the wall.
constexpr float kMaxBridgeAngle = 2.0943952f;
// The patch is refined to this many average edge lengths.
constexpr float kRefineFactor = 3.5f;

// The hole filler's smoothing step (each new point to the distance-weighted mean of its ring)
// on a patch made here.
class CPatchSmoother : public CQNLFillHole {
public:
    int Smooth(CObjTriMesh* patch)
    {
        SetPatchContext(nullptr, nullptr, patch);
        return SmoothInnerVertices();
    }
};

bool FinitePoints(const std::vector<CQNLPt>& points)
{
    for (const CQNLPt& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

int StartVertex(const CObjTriMesh* mesh, int halfEdge)
{
    return mesh->m_Triangles[static_cast<size_t>(halfEdge / 3)].v[halfEdge % 3];
}

} // namespace

void CQNLConnectPolylines::AddBridgeTriangle(CObjTriMesh* mesh, int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = StartVertex(mesh, a);
    t.v[1] = StartVertex(mesh, b);
    t.v[2] = StartVertex(mesh, c);
    mesh->AddTriangle(t);
    float n[3];
    mesh->CalcTriangleNormal(mesh->GetNumTriangles() - 1, n);
    CQNLMeshTri& added = mesh->m_Triangles.back();
    added.nx = n[0];
    added.ny = n[1];
    added.nz = n[2];
}

int CQNLConnectPolylines::FindBridges(CObjTriMesh* mesh, const CObjPtCloud* a, const CObjPtCloud* b,
                                      std::vector<int>& bridges)
{
    const int n = a->GetNumPoints();
    const int nb = b->GetNumPoints();
    if (n == 0 || nb == 0)
        return -1;
    const size_t before = bridges.size();
    const int stretch = (n + kStretches - 1) / kStretches;
    for (int k = 0; k < kStretches; ++k) {
        const int from = k * stretch;
        const int to = std::min((k + 1) * stretch, n);
        bool found = false;
        float bestCost = 0.0f;
        int best[4] = {0, 0, 0, 0}; // p, q, b[j], b[m]
        for (int i = from; i < to; ++i) {
            const CQNLPt& p = a->m_Points[static_cast<size_t>(i)];
            const CQNLPt& q = a->m_Points[static_cast<size_t>((i + 1) % n)];
            int j = -1, m = -1;
            const float dp = FindNearestCloudPoint(&p.x, b, j);
            const float dq = FindNearestCloudPoint(&q.x, b, m);
            if (j != (m + 1) % nb)
                continue;
            const CQNLPt& bj = b->m_Points[static_cast<size_t>(j)];
            const CQNLPt& bm = b->m_Points[static_cast<size_t>(m)];
            if (bj.state < 0 || bm.state < 0 || p.state < 0 || q.state < 0)
                continue;
            const CQNLMeshTri& wall = mesh->m_Triangles[static_cast<size_t>(p.state / 3)];
            float bridge[3];
            mesh->CalcNormal(&q.x, &p.x, &bm.x, bridge);
            if (m_pMath->AngleBetween(&wall.nx, bridge) > kMaxBridgeAngle)
                continue;
            const float cost = std::max(dp, dq);
            if (!found || cost < bestCost) {
                found = true;
                bestCost = cost;
                best[0] = p.state;
                best[1] = q.state;
                best[2] = bj.state;
                best[3] = bm.state;
            }
        }
        if (!found)
            continue;
        bridges.insert(bridges.end(), {best[0], best[2], best[3], best[1], best[0], best[3]});
    }
    return bridges.size() > before ? 0 : -1;
}

void CQNLConnectPolylines::MergePatch(CObjTriMesh* mesh, CObjTriMesh* patch)
{
    size_t fresh = 0;
    for (const CQNLPt& p : patch->m_Points)
        fresh += p.state < 0;
    mesh->m_Triangles.reserve(mesh->m_Triangles.size() + patch->m_Triangles.size());
    mesh->m_Points.reserve(mesh->m_Points.size() + fresh);
    for (const CQNLMeshTri& tri : patch->m_Triangles) {
        CQNLMeshTri added = tri;
        for (int k = 0; k < 3; ++k) {
            CQNLPt& p = patch->m_Points[static_cast<size_t>(tri.v[k])];
            if (p.state < 0) {
                mesh->AddPoint(p);
                p.state = mesh->GetNumPoints() - 1;
            }
            added.v[k] = p.state;
        }
        added.flag = mesh->m_nScanId;
        mesh->AddTriangle(added);
    }
}

int CQNLConnectPolylines::ConnectPolyline(CObjTriMesh* mesh, CObjPtCloud* polyline, CObjTriMesh* destination)
{
    if (!mesh || !polyline || !destination || mesh->GetNumTriangles() == 0 || polyline->GetNumPoints() < 3 ||
        !FinitePoints(mesh->m_Points) || !FinitePoints(polyline->m_Points))
        return -1;
    if (destination != mesh)
        *destination = *mesh;
    CObjTriMesh* D = destination;
    CObjPtCloud longest;
    if (CQNLOffset().GetLongestBorder(D, &longest) != 0)
        return -1;

    CObjTriMesh strip;
    CQNLCreateModelNew().BuildWallStrip(polyline, &strip);
    const int t0 = D->GetNumTriangles();
    D->Append(&strip);
    const int t1 = D->GetNumTriangles();
    D->BuildEdges();

    // The mesh's own border, then the strip's top and bottom border.
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(D, borders);
    std::vector<int> bridges;
    const bool bridged = borders.size() == 3 && FindBridges(D, borders[1], borders[0], bridges) == 0;
    for (CObjPtCloud* border : borders)
        delete border;
    if (!bridged)
        return -1;
    for (size_t i = 0; i + 2 < bridges.size(); i += 3)
        AddBridgeTriangle(D, bridges[i], bridges[i + 1], bridges[i + 2]);
    D->DropDerivedData();

    // Bare triangulations of the holes between the bridges; the strip's bottom border lies
    // below the polyline and stays open.
    {
        CQNLFillHole2 filler;
        filler.m_bSmoothingOnly = true;
        filler.m_nSplitDivisor = 400;
        filler.m_fRefineFactor = -1.0f;
        const int holes = filler.FindHoles(D);
        const float level = polyline->m_Points.front().z;
        for (int h = 0; h < holes; ++h) {
            CObjPtCloud* boundary = filler.GetHoleBoundary(h);
            if (!boundary)
                continue;
            boundary->CalcBoundingBox();
            float centre[3];
            boundary->GetCenter(centre);
            if (level > centre[2])
                continue;
            if (filler.FillHole(h, 0, 1) != 0)
                return -1;
        }
    }
    const int t2 = D->GetNumTriangles();

    // The patch: bridges and fills, each point's state naming its vertex in D.
    CObjTriMesh patch;
    patch = *D;
    for (size_t i = 0; i < patch.m_Points.size(); ++i)
        patch.m_Points[i].state = static_cast<int>(i);
    for (int t = 0; t < patch.GetNumTriangles(); ++t)
        patch.m_Triangles[static_cast<size_t>(t)].flag = t < t1 ? -1 : 0;
    patch.DeleteMarkedTriangles();
    D->CalcAvgEdgeLength();
    // Every point of the raw patch lies on its rim (the fills are bare triangulations): with D
    // as reference the refinement's swaps never join two of them, so the patch cannot take an
    // edge that D's own triangles already hold.
    CQNLRefineMesh refiner;
    if (refiner.Subdivide(&patch, &patch, kRefineFactor * D->GetAverageEdgeLength(), D) != 0)
        return -1;
    if (CPatchSmoother().Smooth(&patch) < 0)
        return -1;
    MergePatch(D, &patch);

    // The strip, the raw bridges and the raw fills go; so do the strip's bottom points.
    for (CQNLMeshTri& t : D->m_Triangles)
        t.flag = 0;
    for (int t = t0; t < t2; ++t)
        D->m_Triangles[static_cast<size_t>(t)].flag = -1;
    D->DeleteMarkedTriangles();
    D->BuildEdges();
    D->CalcNormals();
    return 0;
}
