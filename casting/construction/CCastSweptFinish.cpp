#include "casting/construction/CCastSweptFinish.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastVolume.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitor.h"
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
// can cut the bar, so that the Boolean need not take in the whole scan.
void SurfaceAround(const CObjTriMesh& bar, const CObjTriMesh& surface, float margin, CObjTriMesh* out)
{
    float b[6];
    bar.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int k = 0; k < 3; ++k)
        b[2 * k] -= margin, b[2 * k + 1] += margin;
    std::vector<int> index(surface.m_Points.size(), -1);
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
        if (!overlaps)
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
    }
    out->CalcNormals();
    out->CalcBoundingBox();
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

// Heals the bar and subtracts the surface from it into result.
int HealAndSubtract(CObjTriMesh& bar, CObjTriMesh* surface, CObjTriMesh* result)
{
    CCastMeshHealing().HealMesh(&bar, 0, 1, -1);
    return CCastSweptFinish::SubtractAround(&bar, surface, result);
}

} // namespace

int CCastSweptFinish::SubtractAround(CObjTriMesh* element, CObjTriMesh* surface, CObjTriMesh* result)
{
    if (!element || !surface || !result || element->m_Triangles.empty() || surface->m_Triangles.empty())
        return -1;
    element->CalcBoundingBox();
    CObjTriMesh around;
    SurfaceAround(*element, *surface, 2.0f, &around);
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
        CQNLBoole boole;
        boole.m_nTries = 10;
        if (boole.Difference(&cut, &around, &kept) != 0)
            return -1;
        // No curve: the lone shell crosses nothing after all, and the patch cannot say where
        // it lies.
        if (boole.m_Curves[0].empty()) {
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
