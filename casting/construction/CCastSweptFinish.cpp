#include "casting/construction/CCastSweptFinish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastVolume.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// The triangles of the surface whose box meets the bar's box grown by the margin: all that
// can cut the bar, so that the Boolean need not take in the whole scan. Unless null, sources[i]
// is the surface triangle that out's triangle i copies (corners in the same order).
void SurfaceAround(const CObjTriMesh& bar, const CObjTriMesh& surface, float margin, CObjTriMesh* out,
                   std::vector<int>* sources = nullptr)
{
    float b[6];
    bar.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int k = 0; k < 3; ++k)
        b[2 * k] -= margin, b[2 * k + 1] += margin;
    std::vector<int> index(surface.m_Points.size(), -1);
    if (sources)
        sources->clear();
    // A triangle a scan holds twice (the same three corners) would make each of its edges one of
    // four triangles in the difference: it goes in once.
    std::set<std::array<int, 3>> taken;
    for (const CQNLMeshTri& t : surface.m_Triangles) {
        bool overlaps = true;
        for (int k = 0; k < 3 && overlaps; ++k) {
            float lo = 1e30f, hi = -1e30f;
            for (const int v : t.v) {
                const CQNLPt& p = surface.m_Points[static_cast<size_t>(v)];
                const float c = k == 0 ? p.x : k == 1 ? p.y : p.z;
                lo = std::min(lo, c), hi = std::max(hi, c);
            }
            overlaps = hi >= b[2 * k] && lo <= b[2 * k + 1];
        }
        std::array<int, 3> corners = {t.v[0], t.v[1], t.v[2]};
        std::sort(corners.begin(), corners.end());
        if (!overlaps || !taken.insert(corners).second)
            continue;
        CQNLMeshTri copy = t;
        for (int& v : copy.v) {
            int& mapped = index[static_cast<size_t>(v)];
            if (mapped < 0) {
                mapped = out->GetNumPoints();
                out->AddPoint(surface.m_Points[static_cast<size_t>(v)]);
            }
            v = mapped;
        }
        out->AddTriangle(copy);
        if (sources)
            sources->push_back(static_cast<int>(&t - surface.m_Triangles.data()));
    }
    out->CalcNormals();
    out->CalcBoundingBox();
}

// How far the surface is carried on past its open edge for the difference: farther than the
// thickest swept bar reaches past it.
constexpr float kOpenEdgeReach = 3.0f;

// How often the outward directions are averaged with their neighbours' along the open edge.
constexpr int kOutwardSmoothing = 20;

// The outward direction at each vertex of the open edges averaged with its neighbours' along
// them, kOutwardSmoothing times. A scan's open edge is ragged: the plane of each last triangle
// turns from one to the next, and strips carried 3 mm out in those planes cross one another
// (the difference then fails on a surface that crosses itself). Smoothed, neighbouring strips
// run side by side.
void SmoothAlongBorder(const std::vector<std::array<int, 2>>& open, std::vector<std::array<float, 3>>& outward)
{
    std::vector<std::vector<int>> along(outward.size());
    for (const auto& [a, b] : open) {
        along[static_cast<size_t>(a)].push_back(b);
        along[static_cast<size_t>(b)].push_back(a);
    }
    auto unit = [](std::array<float, 3> d) {
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (l > 0)
            for (float& c : d)
                c /= l;
        return d;
    };
    for (int pass = 0; pass < kOutwardSmoothing; ++pass) {
        std::vector<std::array<float, 3>> next(outward);
        for (size_t v = 0; v < outward.size(); ++v) {
            if (along[v].empty())
                continue;
            std::array<float, 3> sum = unit(outward[v]);
            for (const int w : along[v]) {
                const std::array<float, 3> u = unit(outward[static_cast<size_t>(w)]);
                for (size_t c = 0; c < 3; ++c)
                    sum[c] += u[c];
            }
            next[v] = sum;
        }
        outward = std::move(next);
    }
}

// The patch carried on past the surface's open edge: every edge of the patch that is an open
// edge of the whole surface too (sources as SurfaceAround gives them) gets a strip of triangles
// reaching kOpenEdgeReach further out, in the plane of its triangle and square to the edge (at
// a vertex the mean of its open edges' directions, smoothed along the edge). An element that reaches past the open edge
// then crosses the patch in closed curves, as the difference needs. False (the patch
// unchanged) when it holds no open edge of the surface.
bool CarryPastOpenEdge(CObjTriMesh* patch, const std::vector<int>& sources, CObjTriMesh* surface)
{
    surface->UpdateEdges();
    const CQNLMeshEdges* edges = surface->GetEdges();
    const std::vector<CQNLPt>& P = patch->m_Points;
    std::vector<std::array<float, 3>> outward(P.size(), {0.0f, 0.0f, 0.0f});
    std::vector<std::array<int, 2>> open;
    for (size_t t = 0; t < patch->m_Triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(sources[t], k) >= 0)
                continue;
            const int* v = patch->m_Triangles[t].v;
            const CQNLPt &a = P[static_cast<size_t>(v[k])], &b = P[static_cast<size_t>(v[(k + 1) % 3])],
                         &c = P[static_cast<size_t>(v[(k + 2) % 3])];
            const float e[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, in[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            const float ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
            if (!(ee > 0))
                continue;
            const float along = (in[0] * e[0] + in[1] * e[1] + in[2] * e[2]) / ee;
            const float d[3] = {along * e[0] - in[0], along * e[1] - in[1], along * e[2] - in[2]};
            const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (!(l > 0))
                continue;
            for (const int end : {v[k], v[(k + 1) % 3]})
                for (size_t c3 = 0; c3 < 3; ++c3)
                    outward[static_cast<size_t>(end)][c3] += d[c3] / l;
            open.push_back({v[k], v[(k + 1) % 3]});
        }
    if (open.empty())
        return false;
    SmoothAlongBorder(open, outward);
    // Rows about as wide as the patch's edges are long: the cut triangulates long thin
    // triangles badly.
    const int rows = std::clamp(static_cast<int>(std::ceil(kOpenEdgeReach / patch->GetAverageEdgeLength())), 1, 10);
    // carried[v][r - 1]: vertex v carried r rows out.
    std::vector<std::vector<int>> carried(P.size());
    auto carry = [&](int v, int row) {
        if (row == 0)
            return v;
        std::vector<int>& at = carried[static_cast<size_t>(v)];
        if (at.empty()) {
            const std::array<float, 3> d = outward[static_cast<size_t>(v)];
            const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const CQNLPt from = patch->m_Points[static_cast<size_t>(v)];
            for (int r = 1; r <= rows; ++r) {
                CQNLPt p = from;
                const float s = l > 0 ? kOpenEdgeReach * static_cast<float>(r) / static_cast<float>(rows) / l : 0.0f;
                p.x += s * d[0], p.y += s * d[1], p.z += s * d[2];
                at.push_back(patch->GetNumPoints());
                patch->AddPoint(p);
            }
        }
        return at[static_cast<size_t>(row - 1)];
    };
    for (const auto& [a, b] : open)
        for (int r = 0; r < rows; ++r) {
            // The strip runs round the edge the other way than the triangle inside it.
            const int a1 = carry(a, r), b1 = carry(b, r), a2 = carry(a, r + 1), b2 = carry(b, r + 1);
            CQNLMeshTri t1, t2;
            t1.v[0] = b1, t1.v[1] = a1, t1.v[2] = a2;
            t2.v[0] = b1, t2.v[1] = a2, t2.v[2] = b2;
            for (CQNLMeshTri* t : {&t1, &t2}) {
                t->nx = t->ny = t->nz = 0.0f;
                t->flag = 0;
                patch->AddTriangle(*t);
            }
        }
    patch->DropDerivedData();
    patch->CalcNormals();
    patch->CalcBoundingBox();
    return true;
}

// Whether the meshes cross: an edge of one passes through a triangle of the other (a vertex
// that only touches the other surface is first moved off it, as the Boolean does).
bool MeshesCross(const CObjTriMesh& a, const CObjTriMesh& b)
{
    if (a.m_Triangles.empty() || b.m_Triangles.empty())
        return false;
    CQNLIntersection intersection;
    CObjTriMesh scratch;
    intersection.SetMeshes(&a, &b, &scratch);
    intersection.SeparateTouchingVertices();
    return intersection.CalcIntersectionPoints() > 0;
}

void EnsureGrid(CObjTriMesh* mesh, float factor)
{
    mesh->CalcBoundingBox();
    mesh->UpdateMeshGrid(factor * mesh->GetAverageEdgeLength());
}

// How many vertices, spread over a part, vote on the side of the surface it lies on.
constexpr int kSideVotes = 64;

// Whether most of the voting vertices of a part lie behind the surface: their signed distance to the nearest triangle of the whole surface is negative (the side
// its normals turn away from; corners and edges by the normals around them).
bool VotesBehind(const CObjTriMesh& part, CObjTriMesh* surface)
{
    if (part.m_Points.empty() || surface->m_Triangles.empty())
        return false;
    EnsureGrid(surface, 3);
    surface->UpdateEdges();
    const CQNLMeshGrid* grid = surface->GetMeshGrid();
    // Far enough to reach the surface from any point of the part.
    float a[6], b[6] = {part.m_Points[0].x, part.m_Points[0].x, part.m_Points[0].y,
                        part.m_Points[0].y, part.m_Points[0].z, part.m_Points[0].z};
    surface->GetBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
    for (const CQNLPt& p : part.m_Points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
            b[2 * k] = std::min(b[2 * k], c[k]), b[2 * k + 1] = std::max(b[2 * k + 1], c[k]);
    }
    double span = 0;
    for (int k = 0; k < 3; ++k) {
        const double extent = std::max(a[2 * k + 1], b[2 * k + 1]) - std::min(a[2 * k], b[2 * k]);
        span += extent * extent;
    }
    const float reach = static_cast<float>(std::sqrt(span)) + 1.0f;
    const size_t step = std::max<size_t>(1, part.m_Points.size() / kSideVotes);
    int votes = 0, behind = 0;
    for (size_t v = 0; v < part.m_Points.size(); v += step) {
        const CQNLPt& p = part.m_Points[v];
        const float P[3] = {p.x, p.y, p.z};
        float s = 0, t = 0, d = 0;
        int code = 0;
        if (!grid->FindClosestTriangle(P, reach, s, t, d, code, 1))
            continue;
        ++votes;
        if (d < 0)
            ++behind;
    }
    return votes > 0 && 2 * behind > votes;
}

// The element minus the patch (10 tries) into kept; crosses says whether they met in a curve.
int Difference(CObjTriMesh& element, CObjTriMesh& patch, CObjTriMesh& kept, bool& crosses)
{
    CQNLBoole boole;
    boole.m_nTries = 10;
    const int code = boole.Difference(&element, &patch, &kept);
    crosses = code == 0 && !boole.m_Curves[0].empty();
    return code;
}

// Heals the bar and subtracts the surface from it into result.
int HealAndSubtract(CObjTriMesh& bar, CObjTriMesh* surface, CObjTriMesh* result)
{
    CCastMeshHealing().HealMesh(&bar, 0, 1, -1);
    return CCastSweptFinish::SubtractAround(&bar, surface, result, true);
}

} // namespace

int CCastSweptFinish::SubtractAround(CObjTriMesh* element, CObjTriMesh* surface, CObjTriMesh* result,
                                     bool pastOpenEdge)
{
    if (!element || !surface || !result || element->m_Triangles.empty() || surface->m_Triangles.empty())
        return -1;
    element->CalcBoundingBox();
    CObjTriMesh around;
    std::vector<int> sources;
    SurfaceAround(*element, *surface, 2.0f, &around, &sources);
    // The element's shells (a part hollowed to a wall has two). A lone shell goes into the
    // Boolean as it is; of several, those that cross the surface go in together (the wall
    // between them is one body) and the others are judged apart.
    CQNLMeshFunc func;
    CObjTriMesh split(*element);
    std::vector<CObjTriMesh*> parts;
    func.SplitIntoParts(&split, parts);
    std::vector<std::unique_ptr<CObjTriMesh>> shells;
    for (CObjTriMesh* part : parts) {
        shells.emplace_back(part);
        part->CalcBoundingBox();
        part->CalcNormals();
    }
    std::vector<CObjTriMesh*> crossing, apart;
    for (const std::unique_ptr<CObjTriMesh>& shell : shells)
        (shells.size() == 1 || MeshesCross(*shell, around) ? crossing : apart).push_back(shell.get());
    CObjTriMesh kept;
    if (!crossing.empty() && !around.m_Triangles.empty()) {
        CObjTriMesh cut;
        func.MergeMeshes(crossing, &cut);
        cut.CalcNormals();
        bool crosses = false;
        if (Difference(cut, around, kept, crosses) != 0) {
            // Where the element reaches past the surface's open edge its curves with the patch
            // end at that edge and do not close: with the surface carried on past the edge they
            // do.
            if (!pastOpenEdge || !CarryPastOpenEdge(&around, sources, surface) ||
                Difference(cut, around, kept, crosses) != 0)
                return -1;
        }
        // No curve: the lone shell crosses nothing after all, and the patch cannot say where
        // it lies.
        if (!crosses) {
            kept.Clear();
            apart.insert(apart.end(), crossing.begin(), crossing.end());
        }
    } else {
        apart.insert(apart.end(), crossing.begin(), crossing.end());
    }
    std::vector<CObjTriMesh*> pieces;
    if (!kept.m_Triangles.empty())
        pieces.push_back(&kept);
    for (CObjTriMesh* shell : apart)
        if (!VotesBehind(*shell, surface))
            pieces.push_back(shell);
    result->Clear();
    if (pieces.empty())
        return kNothingOutside;
    func.MergeMeshes(pieces, result);
    result->CalcBoundingBox();
    return 0;
}

bool CCastSweptFinish::LiesBehind(const CObjTriMesh& part, CObjTriMesh* surface)
{
    if (!surface || part.m_Triangles.empty())
        return false;
    CObjTriMesh placed(part);
    placed.CalcBoundingBox();
    CObjTriMesh around;
    SurfaceAround(placed, *surface, 2.0f, &around);
    return !MeshesCross(placed, around) && VotesBehind(placed, surface);
}

bool CCastSweptFinish::ReachesPastBorder(const CObjTriMesh& part, CObjTriMesh* surface)
{
    if (!surface || part.m_Triangles.empty() || surface->m_Triangles.empty())
        return false;
    CObjTriMesh closed(part);
    closed.CalcBoundingBox();
    float b[6];
    closed.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const CQNLMeshGrid grid(&closed, 3 * closed.GetAverageEdgeLength());
    const float far[3] = {b[0] - 1.0f, 0.5f * (b[2] + b[3]), 0.5f * (b[4] + b[5])};
    surface->UpdateEdges();
    const CQNLMeshEdges* edges = surface->GetEdges();
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> points;
    for (int t = 0; t < surface->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            const CQNLPt& p = surface->m_Points[static_cast<size_t>(surface->m_Triangles[static_cast<size_t>(t)].v[k])];
            if (p.x < b[0] || p.x > b[1] || p.y < b[2] || p.y > b[3] || p.z < b[4] || p.z > b[5])
                continue;
            const float P[3] = {p.x, p.y, p.z};
            tris.clear(), codes.clear(), points.clear();
            grid.GetTrianglesOnSegmentMT(P, far, tris, codes, points);
            if (tris.size() % 2 == 1)
                return true;
        }
    return false;
}

bool CCastSweptFinish::MostlyBehind(const CObjTriMesh& part, CObjTriMesh* surface)
{
    return surface && VotesBehind(part, surface);
}
int CCastSweptFinish::FinalizeOnModel(const CObjTriMesh& element, CObjTriMesh* model, CObjTriMesh* result)
{
    if (!model || !result || element.m_Triangles.empty())
        return -1;
    CObjTriMesh bar(element);
    return HealAndSubtract(bar, model, result);
}

int CCastSweptFinish::FinalizeOnOffset(CCastVolume& volume, const CObjPtCloud& smoothed, int smoothing,
                                       CObjTriMesh* model, float distance, CObjTriMesh* result)
{
    if (!model || !result)
        return -1;
    const std::vector<float> offsets(model->m_Points.size(), distance);
    CObjTriMesh surface;
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    if (offsetter.Offset(model, &surface, model->GetAverageEdgeLength(), &offsets, -1.0f, 1.0f, 1, 1) < 0 ||
        surface.m_Triangles.empty())
        return -1;
    surface.CalcNormals();
    CObjPtCloud moved;
    if (ProjectCurveOnOffset(smoothed, &moved, &surface, smoothing) != 0)
        return -1;
    // A failure leaves the volume's curve on the model, so that the preview can still be changed.
    const CObjPtCloud controlCurve(volume.m_ControlCurve);
    const std::vector<float> angles(volume.m_Angles);
    CObjTriMesh bar;
    volume.RebuildAlongCurve(&moved, &bar);
    if (!bar.m_Triangles.empty() && HealAndSubtract(bar, &surface, result) == 0)
        return 0;
    volume.m_ControlCurve = controlCurve;
    volume.m_Angles = angles;
    return -1;
}

std::string CCastSweptFinish::Unsoundness(CObjTriMesh* bar)
{
    if (!bar || bar->m_Triangles.empty())
        return "no triangles";
    const CCastMeshCheckResult checks = CheckCastingMesh(bar);
    if (checks.Passes())
        return "";
    std::string faults;
    const auto count = [&](int n, const char* what) {
        if (n > 0)
            faults += StrFormat("%s%d %s", faults.empty() ? "" : ", ", n, what);
    };
    count(checks.openEdges, "open edges");
    count(checks.multiNeighbourEdges, "edges shared by more than two triangles");
    count(checks.singleVertexConnections, "parts joined at a single vertex");
    count(checks.inconsistentNormals, "wrongly oriented triangles");
    count(checks.selfIntersections, "crossing triangles");
    return faults;
}

bool CCastSweptFinish::ModelCrossesItselfUnder(const CObjTriMesh& bar, CObjTriMesh* model, CObjTriMesh* finished)
{
    if (!model || bar.m_Triangles.empty())
        return false;
    CObjTriMesh placed(bar);
    placed.CalcBoundingBox();
    CObjTriMesh around;
    SurfaceAround(placed, *model, 0.5f, &around);
    if (around.m_Triangles.empty())
        return false;
    CQNLMonitorSilence silence;
    CQNLMeshFunc func;
    CObjPtCloud folds;
    if (func.FindSelfIntersections(&around, &folds) <= 0)
        return false;
    CObjTriMesh within(finished && !finished->m_Triangles.empty() ? *finished : placed);
    CObjPtCloud crossings;
    if (func.FindSelfIntersections(&within, &crossings) <= 0) {
        // Nothing of the bar crosses: the model's crossings matter where they lie in its box.
        float b[6];
        placed.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        return std::any_of(folds.m_Points.begin(), folds.m_Points.end(), [&](const CQNLPt& p) {
            return p.x >= b[0] && p.x <= b[1] && p.y >= b[2] && p.y <= b[3] && p.z >= b[4] && p.z <= b[5];
        });
    }
    constexpr float kNear = 1.0f;
    return std::all_of(crossings.m_Points.begin(), crossings.m_Points.end(), [&](const CQNLPt& q) {
        return std::any_of(folds.m_Points.begin(), folds.m_Points.end(), [&](const CQNLPt& p) {
            const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            return dx * dx + dy * dy + dz * dz <= kNear * kNear;
        });
    });
}

namespace {

constexpr const char* kModelCrossesItself = "the model's surface crosses itself under the line (a fold of the scan)";

} // namespace

std::string CCastSweptFinish::RefusalOfUnsound(const std::string& element, const std::string& faults,
                                               bool modelCrosses)
{
    if (modelCrosses)
        return StrFormat("The %s swept along the line is not sound once the model is subtracted (%s) and cannot be "
                         "cast: %s, and the bar cut against it crosses itself there too; repair the model there, "
                         "or draw the line again elsewhere.",
                         element.c_str(), faults.c_str(), kModelCrossesItself);
    return StrFormat("The %s swept along the line is not sound once the model is subtracted (%s) and cannot be "
                     "cast: draw the line again a little elsewhere, or shorter.",
                     element.c_str(), faults.c_str());
}

std::string CCastSweptFinish::FailureCause(const CObjTriMesh& bar, CObjTriMesh* model)
{
    if (ModelCrossesItselfUnder(bar, model))
        return std::string(kModelCrossesItself) + "; repair the model there, or draw the line again elsewhere";
    if (model && !bar.m_Triangles.empty()) {
        CObjTriMesh healed(bar);
        CCastMeshHealing().HealMesh(&healed, 0, 1, -1);
        if (ReachesPastBorder(healed, model))
            return "the bar reaches past the edge of the scan, where the model ends, and cannot be cut there; end "
                   "the line a little before the scan's edge";
    }
    return "";
}

int CCastSweptFinish::ProjectAlongNormals(const CObjPtCloud& curve, CObjTriMesh* surface, CObjPtCloud* out)
{
    EnsureGrid(surface, 3);
    const CQNLMeshGrid* grid = surface->GetMeshGrid();
    int hits = 0;
    for (const CQNLPt& p : curve.m_Points) {
        const float origin[3] = {p.x - 0.1f * p.nx, p.y - 0.1f * p.ny, p.z - 0.1f * p.nz};
        const float direction[3] = {p.nx, p.ny, p.nz};
        int triangle = -1;
        float hit[3];
        grid->FirstHitOnRay(origin, direction, triangle, hit);
        if (triangle < 0)
            continue;
        CQNLPt foot;
        foot.x = hit[0], foot.y = hit[1], foot.z = hit[2];
        foot.colour = 0xC0C0C0;
        foot.state = 0;
        out->AddPoint(foot);
        ++hits;
    }
    CQNLMonitor::GetInstance()->Log(StrFormat("#points = %d, #foot points = %d\n", curve.GetNumPoints(), hits));
    return hits;
}

int CCastSweptFinish::ProjectCurveOnOffset(const CObjPtCloud& smoothed, CObjPtCloud* out, CObjTriMesh* offsetSurface,
                                           int smoothing)
{
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud dense;
    cloudFunc.ResampleByStep(&smoothed, &dense, 0.2f);
    CQNLSmoother smoother;
    smoother.SmoothPolylineNormals(&dense, 0, 2, 0, &dense, 1, -1.0f);
    smoother.SmoothPolylineNormals(&dense, 1, 5, 0, &dense, 10, -1.0f);
    CObjPtCloud feet;
    if (ProjectAlongNormals(dense, offsetSurface, &feet) < 2)
        return -1;
    cloudFunc.RemoveSelfIntersections(&feet, &feet, -1.0f, 0);
    out->Clear();
    cloudFunc.ResampleOpenPolyline(&feet, out, smoothed.GetNumPoints(), 1);
    const CQNLMeshGrid* grid = offsetSurface->GetMeshGrid();
    for (CQNLPt& p : out->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float s, t, d;
        int code;
        const CQNLMeshTri* tri = grid->FindClosestTriangle(P, 0.1f, s, t, d, code, 0);
        if (tri) {
            p.nx = tri->nx, p.ny = tri->ny, p.nz = tri->nz;
        } else {
            p.nx = 0, p.ny = 0, p.nz = 1;
        }
    }
    out->CalcBoundingBox();
    if (smoothing > 0)
        CCastAutoLineDetection().SmoothCurveOnModel(out, offsetSurface, smoothing);
    return out->GetNumPoints() >= 2 ? 0 : -1;
}
