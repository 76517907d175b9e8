// Merging into the working model: a registered scan meshed in around the picked crowns, and a
// gingiva mask put in place of the model's gingiva region.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "casting/preparation/CCastImproveModel.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingUC.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// The vertices of the mesh with a point of the cloud within the distance (pointers into the
// mesh's points).
std::vector<CQNLPt*> VerticesNear(CObjTriMesh* mesh, CObjPtCloud* cloud, float distance)
{
    std::vector<CQNLPt*> near;
    if (cloud->m_Points.empty())
        return near;
    cloud->CalcBoundingBox();
    const CQNLCloudGrid grid(cloud, 3.0f * cloud->GetAvgPointDistance());
    for (CQNLPt& p : mesh->m_Points)
        if (grid.FindNearestPoint(p.x, p.y, p.z, distance))
            near.push_back(&p);
    return near;
}

// The gingiva mask's border filter: mean over 7 points, three passes, closed.
void SmoothMaskBorder(CObjPtCloud* border)
{
    CQNLSmoother().SmoothPolyline(border, 1, 3, 1, border, 3, -1.0f);
}

// The mask vertex farthest from the mask's border (up to 10 mm): a point of the band itself.
CQNLPt BandPoint(CObjTriMesh* mask)
{
    CObjPtCloud border;
    std::vector<bool> onBorder;
    CQNLMeshBoundaries().CollectBorderPoints(mask, &border, &onBorder);
    CQNLPt best = mask->m_Points.front();
    if (border.m_Points.empty())
        return best;
    const CQNLCloudGrid grid(&border, 3.0f * border.GetAvgPointDistance());
    float bestDistance = -1.0f;
    for (size_t i = 0; i < mask->m_Points.size(); ++i) {
        if (onBorder[i])
            continue;
        const CQNLPt& p = mask->m_Points[i];
        const CQNLPt* q = grid.FindNearestPoint(p.x, p.y, p.z, 10.0f);
        const float d = q ? std::hypot(p.x - q->x, p.y - q->y, p.z - q->z) : 10.0f;
        if (d > bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

float DistanceToVertices(const CObjTriMesh& mesh, const CQNLPt& p)
{
    float best = -1.0f;
    for (const CQNLPt& q : mesh.m_Points) {
        const float d = std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
        if (best < 0.0f || d < best)
            best = d;
    }
    return best < 0.0f ? 1e30f : best;
}

// Splits the mesh along the closed curve into the part under the mask's band and the other
// part, whichever way the curve runs. 0 or -1.
int SplitAtMask(CQNLClipMesh& clip, CObjTriMesh* mesh, CObjPtCloud* curve, float radius, const CQNLPt& band,
                CObjTriMesh* underBand, CObjTriMesh* other)
{
    CObjTriMesh left, right;
    CObjPtCloud cut;
    if (clip.SplitMesh(mesh, curve, true, &left, &right, &cut, 0, 0, radius) != 0)
        return -1;
    const bool leftUnder = DistanceToVertices(left, band) <= DistanceToVertices(right, band);
    *underBand = leftUnder ? left : right;
    *other = leftUnder ? right : left;
    return 0;
}

// The colour most of the mesh's vertices have (the ground the markings are painted on); the
// smallest such colour when several are as common.
int MostCommonColour(const CObjTriMesh& mesh)
{
    std::map<int, size_t> counts;
    for (const CQNLPt& p : mesh.m_Points)
        ++counts[p.colour];
    int best = 0;
    size_t most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            best = colour;
        }
    return best;
}

} // namespace

void CCastImproveModel::CutSeamBand(CObjTriMesh* model, CObjPtCloud* seam, CObjTriMesh* out)
{
    std::vector<bool> marked(model->m_Points.size(), false);
    for (const CQNLPt& p : seam->m_Points)
        if (p.state >= 0 && p.state < model->GetNumPoints())
            marked[static_cast<size_t>(p.state)] = true;
    // CollectTrianglesInRadius takes state 1 / flag 1 as "not visited".
    for (CQNLPt& p : model->m_Points)
        p.state = 1;
    for (CQNLMeshTri& t : model->m_Triangles)
        t.flag = 1;
    model->UpdateEdges();
    std::vector<bool> removed(model->m_Triangles.size(), false);
    std::vector<CQNLPt*> points;
    std::vector<CQNLMeshTri*> triangles;
    for (size_t i = 0; i < model->m_Triangles.size(); ++i) {
        CQNLMeshTri& t = model->m_Triangles[i];
        if (!marked[static_cast<size_t>(t.v[0])] && !marked[static_cast<size_t>(t.v[1])] &&
            !marked[static_cast<size_t>(t.v[2])])
            continue;
        removed[i] = true;
        points.clear();
        triangles.clear();
        model->CollectTrianglesInRadius(&t, points, triangles, 0.5f);
        for (CQNLMeshTri* r : triangles)
            removed[static_cast<size_t>(r - model->m_Triangles.data())] = true;
    }
    for (size_t i = 0; i < model->m_Triangles.size(); ++i)
        model->m_Triangles[i].flag = removed[i] ? -1 : 0;
    out->Clear();
    model->CopyUnmarkedTo(out);
    out->CalcBoundingBox();
}

void CCastImproveModel::SmoothSeam(CObjTriMesh* mesh, CObjPtCloud* seam)
{
    std::vector<CQNLPt*> listed = VerticesNear(mesh, seam, 0.1f);
    if (!listed.empty())
        CQNLSmoother().SmoothMeshLaplacian(mesh, mesh, 1, &listed);
}

int CCastImproveModel::DoMerging(CObjTriMesh* model, CObjTriMesh* scan, CObjPtCloud* modelPicks, CObjTriMesh* out)
{
    if (!model || !scan || !modelPicks || !out || model->GetNumTriangles() == 0 || scan->GetNumTriangles() == 0)
        return -1;
    const int timer = m_pMonitor->StartTimer();
    const float s = 0.75f * model->GetAverageEdgeLength();
    CObjPtCloud border, inner, outer;
    CQNLMeshBoundaries().CollectBorderPoints(model, &border);
    SplitBorderByCylinders(&border, modelPicks, 10.0f, &inner, &outer);
    scan->CalcBoundingBox();
    scan->UpdateMeshGrid(3.0f * scan->GetAverageEdgeLength());
    CObjPtCloud seam;
    for (const CQNLPt& p : inner.m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float u = 0.0f, v = 0.0f, d = 0.0f;
        int code = 0;
        if (scan->GetMeshGrid()->FindClosestTriangle(P, 0.05f, u, v, d, code, 0))
            seam.AddPoint(p);
    }
    CObjTriMesh cut;
    CutSeamBand(model, &seam, &cut);
    CObjPtCloud samples;
    if (CQNLMeshFunc().SampleMeshSpaced(scan, s, &samples) != 0)
        return -1;
    if (scan->m_bVertexColors) {
        CObjPtCloud vertices;
        CQNLEditFunc().CopyMeshVerticesToPtCloud(scan, &vertices);
        TransferColors(&samples, &vertices, 2.0f);
    } else if (model->m_bVertexColors) {
        // An uncoloured scan: the merged part takes the model's ground colour, so that the
        // model keeps its colours (the pencil markings) and the new part marks nothing.
        const int ground = MostCommonColour(*model);
        for (CQNLPt& p : samples.m_Points)
            p.colour = ground;
    }
    CQNLMeshingUC mesher;
    mesher.m_nProgressStart = 0;
    mesher.m_nProgressEnd = 100;
    out->Clear();
    if (mesher.Mesh(&cut, &samples, &outer, 2.0f * s, 2.0f * 3.14159265f / 3.0f, out) != 0)
        return -1;
    SmoothSeam(out, &seam);
    CQNLMeshFunc().RemoveSmallParts(out, out, -1);
    out->m_bVertexColors = model->m_bVertexColors;
    out->CalcBoundingBox();
    out->CalcNormals();
    m_pMonitor->LogElapsed(timer, "DoMerging");
    QnlProgress().SetProgress(0);
    return 0;
}

namespace {

constexpr const char* kOuterSeam = "The gingiva mask could not be joined to the model along its outer border.";
constexpr const char* kInnerSeam = "The teeth could not be joined to the gingiva mask along its inner border.";

} // namespace

int CCastImproveModel::MergeGingivaMask(CObjTriMesh* model, CObjTriMesh* mask, CObjTriMesh* out, std::string* why)
{
    const auto failed = [why](const std::string& text) {
        if (why)
            *why = text;
        return -1;
    };
    if (!model || !mask || !out || model->GetNumTriangles() == 0 || mask->GetNumTriangles() == 0)
        return failed("The model or the gingiva mask has no triangles.");
    const float e = 5.0f * model->GetAverageEdgeLength();
    const float w = 0.75f * mask->GetAverageEdgeLength();
    CObjPtCloud outerBorder, innerBorder;
    if (GetTwoLongestBorders(mask, &outerBorder, &innerBorder) != 0) {
        std::vector<CObjPtCloud*> borders;
        CQNLMeshFunc().GetBorders(mask, borders);
        const int count = static_cast<int>(borders.size());
        for (CObjPtCloud* border : borders)
            delete border;
        return failed(StrFormat("The gingiva mask has %d border%s: it must be a band with two borders, the outer "
                                "one on the model's gingiva and the inner one round the teeth.",
                                count, count == 1 ? "" : "s"));
    }
    // The outer border, laid onto the model and moved 0.25 mm off the mask, cuts the model.
    SmoothMaskBorder(&outerBorder);
    CQNLClipMesh clip;
    CQNLMeshFunc meshFunc;
    CObjPtCloud projected, offset;
    if (clip.ProjectCurveObject(&outerBorder, model, e, &projected) != 0 ||
        meshFunc.OffsetCurveOnMesh(&projected, 0, model, 0.25f, &offset) != 0)
        return failed("The outer border of the gingiva mask could not be laid onto the model: the mask must lie "
                      "on the model's gingiva.");
    // The side of each cut the mask lies on, found from a point of the mask's band (the cut
    // lines run whichever way the mask's borders ran).
    const CQNLPt band = BandPoint(mask);
    CObjTriMesh inside, outside;
    if (SplitAtMask(clip, model, &offset, e, band, &inside, &outside) != 0)
        return failed("The model could not be cut along the outer border of the gingiva mask.");
    CQNLCollapseEdge collapse;
    CObjTriMesh maskCopy(*mask);
    if (collapse.CollapseShortEdges(&outside, &outside, w, true, 0) != 0 ||
        collapse.CollapseShortEdges(&maskCopy, &maskCopy, w, true, 0) != 0)
        return failed(kOuterSeam);
    CObjPtCloud reference, rim;
    if (meshFunc.GetLongestBorder(&maskCopy, &reference) != 0 || meshFunc.GetLongestBorder(&outside, &rim) != 0)
        return failed(kOuterSeam);
    reference.Append(&rim);
    meshFunc.InvertNormals(&maskCopy);
    if (CQNLStitchMeshes().ConnectLongestBorders(&maskCopy, &outside) != 0)
        return failed(kOuterSeam);
    *out = outside;
    std::vector<CQNLPt*> seamVertices = VerticesNear(out, &reference, 4.0f * w);
    if (!seamVertices.empty())
        CQNLSmoother().SmoothMeshOnSurface(out, out, 3, &seamVertices);
    // The inner border cuts the crowns out of the model's inner part; they join the mask.
    SmoothMaskBorder(&innerBorder);
    CObjTriMesh replaced, crowns;
    if (SplitAtMask(clip, &inside, &innerBorder, e, band, &replaced, &crowns) != 0)
        return failed("The teeth could not be cut out of the model along the inner border of the gingiva mask.");
    if (collapse.CollapseShortEdges(&crowns, &crowns, w, true, 0) != 0)
        return failed(kInnerSeam);
    meshFunc.InvertNormals(&crowns);
    CQNLStitchMeshes fairStitch;
    fairStitch.m_bFairTransition = 1;
    if (fairStitch.ConnectLongestBorders(&crowns, out) != 0)
        return failed(kInnerSeam);
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    const int holes = filler.FindHoles(out);
    for (int i = 0; i < holes; ++i)
        filler.FillHole(i, 0, 1);
    filler.ClearHoles();
    TransferVertexStates(model, out);
    out->m_bVertexColors = model->m_bVertexColors;
    out->CalcBoundingBox();
    out->CalcNormals();
    return 0;
}
