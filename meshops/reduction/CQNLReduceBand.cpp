#include "meshops/reduction/CQNLReduceBand.h"

#include <vector>

#include "core/services/CQNLMonitorSilence.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Smoothing passes of the band before its reduction, the reduction's triangle quality and
// passes.
constexpr int kSmoothingPasses = 10;
constexpr float kMinQuality = 0.05f;
constexpr int kReductionPasses = 50;

// The triangles around the marked vertices (flag 1) and around their corners (flag 2), in
// that order; every other triangle gets flag 0.
std::vector<CQNLMeshTri*> CollectBand(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    std::vector<CQNLMeshTri*> band, around;
    auto take = [&](int vertex, int ring) {
        around.clear();
        edges->GetVertexTriangles(vertex, around);
        for (CQNLMeshTri* t : around)
            if (t->flag == 0) {
                t->flag = ring;
                band.push_back(t);
            }
    };
    for (size_t v = 0; v < mesh->m_Points.size(); ++v)
        if (mesh->m_Points[v].state >= 0)
            take(static_cast<int>(v), 1);
    const size_t firstRing = band.size();
    for (size_t i = 0; i < firstRing; ++i)
        for (int k = 0; k < 3; ++k)
            take(band[i]->v[k], 2);
    return band;
}

} // namespace

int CQNLReduceBand::Reduce(CObjTriMesh* mesh, float tolerance, int& bandTriangles, int& reducedTriangles)
{
    bandTriangles = reducedTriangles = 0;
    const std::vector<CQNLMeshTri*> band = CollectBand(mesh);
    if (band.empty())
        return 0;
    CObjTriMesh patch;
    mesh->ExtractTriangles(band, &patch);
    bandTriangles = patch.GetNumTriangles();
    CQNLMeshFunc meshFunc;
    if (meshFunc.HasMultiEdges(&patch))
        return -1;
    CQNLSmoother().SmoothMeshOnSurface(&patch, &patch, kSmoothingPasses, nullptr);
    CObjTriMesh reduced;
    {
        CQNLMonitorSilence silence;
        CReduceSTLFunc reducer;
        reducer.m_bProgress = 0;
        if (reducer.ReduceMesh(&patch, &reduced, tolerance, 0.0f, kMinQuality, 1, kReductionPasses,
                               mesh->GetAverageEdgeLength()) != 0)
            return -1;
    }
    reducedTriangles = reduced.GetNumTriangles();
    meshFunc.AlignNormals(&reduced, &reduced);

    // Cut the band out; the vertices it leaves with state 1 are the rim of the gap.
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    for (const CQNLMeshTri* t : band)
        for (int corner : t->v)
            mesh->m_Points[static_cast<size_t>(corner)].state = 1;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag != 0)
            t.flag = -1;
    mesh->DeleteMarkedTriangles();
    CObjPtCloud rim;
    for (size_t v = 0; v < mesh->m_Points.size(); ++v)
        if (mesh->m_Points[v].state == 1) {
            CQNLPt p = mesh->m_Points[v];
            p.state = static_cast<int>(v);
            rim.AddPoint(p);
        }
    const CQNLCloudGrid* rimGrid = nullptr;
    if (!rim.m_Points.empty()) {
        rim.CalcBoundingBox();
        rim.BuildGrid(3.0f * rim.GetAvgPointDistance());
        rimGrid = rim.GetGrid();
    }

    // Weld the reduced patch in: each of its border vertices becomes the nearest rim vertex
    // within half its longest edge (the reduction kept the border where the rim is); every
    // other vertex is new. An inner vertex near the rim welded onto it would give the
    // welded mesh edges of three or more triangles.
    const int first = mesh->GetNumPoints();
    reduced.CalcMaxEdgeLength();
    const float reach = reduced.GetMaxEdgeLength() / 2.0f;
    CQNLRefineMesh().MarkBorderVertices(&reduced);
    int next = first;
    for (CQNLPt& p : reduced.m_Points) {
        const bool onBorder = p.state < 0;
        const CQNLPt* r = rimGrid && onBorder ? rimGrid->FindNearestPoint(p.x, p.y, p.z, reach) : nullptr;
        p.state = r ? r->state : next++;
    }
    for (const CQNLPt& p : reduced.m_Points)
        if (p.state >= first)
            mesh->AddPoint(p);
    for (CQNLMeshTri t : reduced.m_Triangles) {
        for (int& v : t.v)
            v = reduced.m_Points[static_cast<size_t>(v)].state;
        mesh->AddTriangle(t);
    }
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    return 0;
}
