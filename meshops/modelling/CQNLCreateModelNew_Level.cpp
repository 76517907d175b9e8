// Model creation: cutting the scan at the level, filling its holes but the base opening, and
// joining the base border to its projection onto the level plane.
#include "meshops/modelling/CQNLCreateModelNew.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/offset/CQNLOffset.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Index of the point of the cloud within tolerance of p (the nearest), -1 when none. Border
// polylines of a scan hold a few thousand points at most, so a plain scan is quick enough.
int NearestWithin(const CObjPtCloud& cloud, const CQNLPt& p, float tolerance)
{
    int best = -1;
    float bestD = tolerance * tolerance;
    for (size_t i = 0; i < cloud.m_Points.size(); ++i) {
        const CQNLPt& q = cloud.m_Points[i];
        const float d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
        if (d <= bestD) {
            if (best < 0 || d < bestD)
                best = static_cast<int>(i);
            bestD = d;
        }
    }
    return best;
}

// The mesh vertex an edge reference 3 t + k names; -1 when it lies outside the mesh.
int VertexOfReference(const CObjTriMesh& mesh, int reference)
{
    if (reference < 0 || reference / 3 >= mesh.GetNumTriangles())
        return -1;
    return mesh.m_Triangles[static_cast<size_t>(reference / 3)].v[reference % 3];
}

} // namespace

int CQNLCreateModelNew::ClipBelowLevel(CObjTriMesh* source, float level, CObjTriMesh* out)
{
    for (CQNLMeshTri& t : source->m_Triangles) {
        bool below = false;
        for (int v : t.v)
            below = below || source->m_Points[static_cast<size_t>(v)].z < level;
        t.flag = below ? -1 : 0;
    }
    source->CopyUnmarkedTo(out);
    CQNLMeshFunc().RemoveMultiEdges(out, out);
    const float length = 2.0f * source->GetAverageEdgeLength();
    return CQNLCollapseEdge().CollapseShortEdges(out, out, length, true, -1);
}

int CQNLCreateModelNew::FillHolesExceptBase(CObjTriMesh* mesh)
{
    CQNLMeshFunc meshFunc;
    meshFunc.ClearSingleVertexConnections(mesh, mesh, 0);
    meshFunc.RemoveSmallParts(mesh, mesh, -1);
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    const int holes = filler.FindHoles(mesh);
    filler.FillHoles(0, holes - 1, -1);
    if (holes == 0)
        return 0;
    const CObjPtCloud* largest = filler.GetHoleBoundary(holes - 1);
    return largest ? largest->GetNumPoints() : 0;
}

int CQNLCreateModelNew::ExtendBorderToLevel(CObjTriMesh* mesh, float level)
{
    CObjPtCloud border;
    if (CQNLOffset().GetLongestBorder(mesh, &border) < 0)
        return -1;
    CObjPtCloud projection;
    projection.m_Points.reserve(border.m_Points.size());
    for (const CQNLPt& b : border.m_Points) {
        CQNLPt p;
        p.x = b.x;
        p.y = b.y;
        p.z = level;
        p.state = b.state;
        projection.AddPoint(p);
    }
    projection.CalcBoundingBox();
    CObjPtCloud cleaned;
    CQNLPtCloudFunc().FindSelfIntersection2D(&projection, &cleaned);
    return ConnectBorderToLevel(mesh, &border, &projection, &cleaned) < 0 ? -1 : 0;
}

int CQNLCreateModelNew::ConnectBorderToLevel(CObjTriMesh* mesh, CObjPtCloud* border, CObjPtCloud* projection,
                                             CObjPtCloud* cleaned)
{
    CObjTriMesh band;
    BuildWallStrip(cleaned, &band);
    const int firstBandVertex = mesh->GetNumPoints();
    const int firstBandTriangle = mesh->GetNumTriangles();
    mesh->Append(&band);
    const int endBandTriangle = mesh->GetNumTriangles();

    // Which projected points survived the loop removal.
    std::vector<bool> kept(projection->m_Points.size(), false);
    for (const CQNLPt& c : cleaned->m_Points) {
        const int i = NearestWithin(*projection, c, 0.01f);
        if (i >= 0)
            kept[static_cast<size_t>(i)] = true;
    }
    // Strip vertices name their mesh vertex in their state: the cleaned projection's points are
    // the band's top ring, the border's points the vertices their edge references name.
    for (size_t i = 0; i < cleaned->m_Points.size(); ++i)
        cleaned->m_Points[i].state = firstBandVertex + static_cast<int>(i);
    for (CQNLPt& b : border->m_Points)
        b.state = VertexOfReference(*mesh, b.state);
    CObjPtCloud keptBorder;
    for (size_t i = 0; i < border->m_Points.size() && i < kept.size(); ++i)
        if (kept[i])
            keptBorder.AddPoint(border->m_Points[i]);
    keptBorder.CalcBoundingBox();

    CObjTriMesh strip;
    if (CQNLMeshingStructured().MeshBetweenPolylines(&keptBorder, cleaned, &strip, 1, 0) != 0)
        return -1;
    MarkShortcutTriangles(&strip, border);
    for (const CQNLMeshTri& s : strip.m_Triangles) {
        if (s.flag == -1)
            continue;
        CQNLMeshTri t;
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            t.v[k] = strip.m_Points[static_cast<size_t>(s.v[k])].state;
            valid = valid && t.v[k] >= 0 && t.v[k] < mesh->GetNumPoints();
        }
        if (valid)
            mesh->AddTriangle(t);
    }
    mesh->DeleteMeshGrid();
    mesh->CalcBoundingBox();
    mesh->BuildEdges();

    // Every gap between strip and band closes; the largest hole, the band's bottom, stays. The
    // filling reads positions and edges only and computes the normals after its last merge;
    // without a merge they are computed here.
    {
        CQNLFillHole2 filler;
        filler.m_bSmoothingOnly = true;
        filler.m_fRefineFactor = -1.0f;
        if (filler.FillHoles(0, filler.FindHoles(mesh) - 1, -1) == 0)
            mesh->CalcNormals();
    }
    // The band goes again: the model now ends at its top ring, the cleaned projection.
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    for (int t = firstBandTriangle; t < endBandTriangle; ++t)
        mesh->m_Triangles[static_cast<size_t>(t)].flag = -1;
    mesh->DeleteMarkedTriangles();
    return 0;
}

void CQNLCreateModelNew::MarkShortcutTriangles(CObjTriMesh* strip, CObjPtCloud* border)
{
    for (CQNLMeshTri& t : strip->m_Triangles)
        t.flag = 0;
    const int n = border->GetNumPoints();
    for (CQNLMeshTri& t : strip->m_Triangles) {
        int found[3];
        int count = 0;
        for (int v : t.v) {
            const int i = NearestWithin(*border, strip->m_Points[static_cast<size_t>(v)], 0.01f);
            if (i >= 0)
                found[count++] = i;
        }
        if (count != 2)
            continue;
        const int d = std::abs(found[0] - found[1]);
        if (d != 1 && d + 1 != n)
            t.flag = -1;
    }
}

void CQNLCreateModelNew::BuildWallStrip(const CObjPtCloud* polyline, CObjTriMesh* strip)
{
    const int n = polyline->GetNumPoints();
    const int first = strip->GetNumPoints();
    strip->m_Points.reserve(strip->m_Points.size() + 2 * static_cast<size_t>(n));
    strip->m_Triangles.reserve(strip->m_Triangles.size() + 2 * static_cast<size_t>(n));
    for (const CQNLPt& p : polyline->m_Points)
        strip->AddPoint(p);
    for (const CQNLPt& p : polyline->m_Points) {
        CQNLPt low;
        low.x = p.x;
        low.y = p.y;
        low.z = p.z - 0.5f;
        strip->AddPoint(low);
    }
    const auto add = [&](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = first + a;
        t.v[1] = first + b;
        t.v[2] = first + c;
        strip->AddTriangle(t);
    };
    for (int j = 1; j <= n; ++j) {
        add(j % n, j - 1, n + j - 1);
        add(j % n, n + j - 1, n + j % n);
    }
    strip->CalcBoundingBox();
    strip->UpdateEdges();
    strip->CalcNormals();
}
