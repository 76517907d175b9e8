// Model creation: the caps of the stumps and the jaw model with one socket per cap root.
#include "platform/StrFormat.h"
#include "meshops/modelling/CQNLCreateModelNew.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/modelling/ModelMeshBuilding.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The unit root direction of pair k of a socket rim: from the lower point up to the rim point.
void PairDirection(const CObjPtCloud& rim, int k, const CQNLMathCore& math, float* d)
{
    // A rim stores its points in pairs, the upper at 2k and the lower at 2k + 1, so pair 3 is
    // points 6 and 7.
    const CQNLPt& top = rim.m_Points[static_cast<size_t>(2 * k)];
    const CQNLPt& low = rim.m_Points[static_cast<size_t>(2 * k + 1)];
    d[0] = top.x - low.x;
    d[1] = top.y - low.y;
    d[2] = top.z - low.z;
    math.Normalize(d[0], d[1], d[2]);
}

void DeleteAll(std::vector<CObjPtCloud*>& clouds)
{
    for (CObjPtCloud* c : clouds)
        delete c;
    clouds.clear();
}

} // namespace

// All caps are built first, each leaving its socket rim behind, and the jaw is then cut with the
// complete list of rims. The rims are owned here and end with the call, while finished caps belong
// to the caller. After a failure, the caps completed before it are still in the list.
int CQNLCreateModelNew::BuildStumpModels(const std::vector<CQNLObject*>& stumps, CObjTriMesh* jaw, float rootLength,
                                         float rootAngle, float distance, float enlargement, int coneAxis,
                                         int manufacturingType, float thickness, float holeRadius,
                                         std::vector<CObjTriMesh*>& caps, CObjTriMesh* jawModel)
{
    m_Failure.Clear();
    caps.reserve(stumps.size());
    std::vector<std::unique_ptr<CObjPtCloud>> rims;
    std::vector<CObjPtCloud*> rimList;
    for (CQNLObject* object : stumps) {
        auto* stump = dynamic_cast<CObjTriMesh*>(object);
        if (!stump)
            return m_Failure.Fail(StrFormat("%s is no stump mesh", object->GetName().c_str()));
        rims.push_back(std::make_unique<CObjPtCloud>());
        rimList.push_back(rims.back().get());
        auto cap = std::make_unique<CObjTriMesh>();
        if (BuildStumpCap(stump, cap.get(), rims.back().get(), rootLength, rootAngle, distance, enlargement, coneAxis,
                          manufacturingType, thickness, holeRadius) < 0) {
            // The inner reason is copied before the clear, because the new message quotes it after
            // the stump's name.
            const std::string why = m_Failure.Text();
            m_Failure.Clear();
            return m_Failure.Fail(StrFormat("the cap of %s: %s", stump->GetName().c_str(),
                                            why.empty() ? "its construction failed" : why.c_str()));
        }
        // Ownership passes on only once the cap is complete; a cap that fails is freed by its
        // unique_ptr.
        caps.push_back(cap.release());
    }
    return BuildJawWithSockets(jaw, jawModel, rimList) < 0 ? -1 : 0;
}

// Works in two passes: every opening is cut before the first socket is built. The edge collapse
// and the spike removal in between act on the whole model, so no finished socket passes through
// them. The outlines link the passes: outlines[i] holds the ray hits of rims[i], so both lists
// must keep the same order.
int CQNLCreateModelNew::BuildJawWithSockets(CObjTriMesh* jaw, CObjTriMesh* model, const std::vector<CObjPtCloud*>& rims)
{
    // Measured once on the uncut jaw, so that each opening is cut with the same search radius.
    const float edge = jaw->GetAverageEdgeLength();
    std::vector<std::unique_ptr<CObjPtCloud>> outlines;
    *model = *jaw;
    for (CObjPtCloud* rim : rims) {
        outlines.push_back(std::make_unique<CObjPtCloud>());
        if (CutSocketOpening(model, rim, outlines.back().get(), edge) < 0)
            return -1;
    }
    if (CQNLCollapseEdge().CollapseShortEdges(model, model, 0.5f * model->GetAverageEdgeLength(), true, -1) != 0)
        return m_Failure.Fail("collapsing the short edges of the jaw with its socket openings failed");
    RemoveSpikes(model);
    for (size_t i = 0; i < rims.size(); ++i)
        if (BuildSocket(model, rims[i], outlines[i].get()) < 0)
            return m_Failure.Fail("a socket could not be built into its opening");
    model->UpdateEdges();
    model->CalcNormals();
    model->CalcBoundingBox();
    return 0;
}

// Shoots a ray from the lower point of each rim pair along the pair's direction. The first hits,
// in pair order, form the closed outline along which the model is split.
int CQNLCreateModelNew::CutSocketOpening(CObjTriMesh* model, CObjPtCloud* rim, CObjPtCloud* outline, float searchRadius)
{
    // Grid and edges are brought up to date for each socket, since the cut before it replaced the
    // model.
    model->UpdateMeshGrid(3.0f * model->GetAverageEdgeLength());
    model->UpdateEdges();
    const CQNLMeshGrid* grid = model->GetMeshGrid();
    if (!grid)
        return m_Failure.Fail("the jaw has no triangles to cut the socket into");
    const int pairs = rim->GetNumPoints() / 2;
    int missed = 0;
    for (int k = 0; k < pairs; ++k) {
        float d[3];
        PairDirection(*rim, k, *m_pMath, d);
        const CQNLPt& low = rim->m_Points[static_cast<size_t>(2 * k + 1)];
        const float origin[3] = {low.x, low.y, low.z};
        float hit[3];
        int triangle = -1;
        grid->FirstHitOnRay(origin, d, triangle, hit);
        // Every pair needs its point on the opening: a missed ray fails the socket.
        if (triangle < 0) {
            // The loop goes on after a miss so that the message can give the total, such as 12 of
            // 100.
            ++missed;
            continue;
        }
        outline->AddPoint(QnlModelPoint(hit[0], hit[1], hit[2]));
    }
    if (missed > 0)
        return m_Failure.Fail(StrFormat("%d of the %d rays from the root's rim miss the jaw, so no socket opening is "
                                        "cut (the stump lies at or beyond the jaw's edge)",
                                        missed, pairs));
    outline->CalcBoundingBox();
    // The piece with more triangles becomes the model, and on equal counts it is the outer one.
    // The smaller piece, the plug over the root, is dropped.
    CObjTriMesh inner, outer;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(model, outline, true, &inner, &outer, &projected, -1, -1, searchRadius) != 0)
        return m_Failure.Fail("the jaw could not be cut along the socket opening");
    *model = inner.GetNumTriangles() > outer.GetNumTriangles() ? inner : outer;
    return 0;
}

// Turns the rim into a cup that is closed below and joins its open edge to the opening in the
// model. The rim is changed on the way: its upper points move and a centre point is appended, so a
// rim serves for one socket only.
int CQNLCreateModelNew::BuildSocket(CObjTriMesh* model, CObjPtCloud* rim, CObjPtCloud* outline)
{
    const int pairs = rim->GetNumPoints() / 2;
    // Fewer than three pairs enclose no area. The counts must agree because outline point k is
    // taken as the hit of pair k.
    if (pairs < 3 || outline->GetNumPoints() != pairs)
        return -1;
    float centre[3] = {0, 0, 0};
    for (int k = 0; k < pairs; ++k) {
        float d[3];
        PairDirection(*rim, k, *m_pMath, d);
        CQNLPt& top = rim->m_Points[static_cast<size_t>(2 * k)];
        const CQNLPt& o = outline->m_Points[static_cast<size_t>(k)];
        // The upper point goes 0.3 short of the hit: with direction (0, 0, 1) and a hit at z = 10
        // it lies at z = 9.7. This leaves a narrow gap between cup and opening for the stitching
        // to bridge.
        top.x = o.x - 0.3f * d[0];
        top.y = o.y - 0.3f * d[1];
        top.z = o.z - 0.3f * d[2];
        const CQNLPt& low = rim->m_Points[static_cast<size_t>(2 * k + 1)];
        centre[0] += low.x;
        centre[1] += low.y;
        centre[2] += low.z;
    }
    const float count = static_cast<float>(pairs);
    rim->AddPoint(QnlModelPoint(centre[0] / count, centre[1] / count, centre[2] / count));
    // Packs the grid size for MeshColumnGrid, columns in the low part and points per column above
    // it: 100 pairs give 100 + 131072 = 131172. The centre must already be the last point.
    rim->m_nScanId = pairs + 2 * 65536;
    CObjTriMesh cup;
    MeshColumnGrid(rim, &cup);
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&cup, borders);
    // A proper cup has one border, the ring of its upper points. With another count there is no
    // single ring to join to the jaw.
    if (borders.size() != 1) {
        DeleteAll(borders);
        return -1;
    }
    CObjPtCloud matching;
    const int found = FindMatchingBorder(model, borders.front(), &matching);
    int rc = -1;
    if (found >= 0)
        rc = CQNLStitchMeshes().ConnectBorders(&cup, model, borders.front(), &matching) < 0 ? -1 : 0;
    DeleteAll(borders);
    return rc;
}

// The model can have several borders, such as the jaw's own edge and openings still waiting for
// their socket, so the one nearest to the polyline is chosen. The winner is copied out before the
// list is freed.
int CQNLCreateModelNew::FindMatchingBorder(CObjTriMesh* mesh, CObjPtCloud* polyline, CObjPtCloud* border)
{
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(mesh, borders);
    if (borders.empty())
        return -1;
    size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t j = 0; j < borders.size(); ++j) {
        const float d = MeanSquaredBorderDistance(polyline, borders[j]);
        if (d < bestDistance) {
            bestDistance = d;
            best = j;
        }
    }
    *border = *borders[best];
    DeleteAll(borders);
    return 0;
}

float CQNLCreateModelNew::MeanSquaredBorderDistance(const CObjPtCloud* a, const CObjPtCloud* b)
{
    // An empty cloud gets the largest distance, which never beats another border, and the early
    // return also keeps the sample count below from being zero.
    if (a->m_Points.empty() || b->m_Points.empty())
        return std::numeric_limits<float>::max();
    double sum = 0;
    int samples = 0;
    // Every tenth point of a is a sample, so 100 points give the ten samples 0, 10, ..., 90.
    // Distances go to the points of b, not to its segments, and only from a to b: stretches of b
    // far from a do not count.
    for (size_t i = 0; i < a->m_Points.size(); i += 10) {
        const CQNLPt& p = a->m_Points[i];
        float nearest = std::numeric_limits<float>::max();
        for (const CQNLPt& q : b->m_Points) {
            const float d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
            nearest = d < nearest ? d : nearest;
        }
        sum += nearest;
        ++samples;
    }
    return static_cast<float>(sum / samples);
}
