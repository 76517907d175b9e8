#include "casting/construction/CCastSweptFinish.h"

#include <algorithm>
#include <vector>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastVolume.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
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

// Heals the bar and subtracts the surface from it into result.
int HealAndSubtract(CObjTriMesh& bar, CObjTriMesh* surface, CObjTriMesh* result)
{
    CCastMeshHealing().HealMesh(&bar, 0, 1, -1);
    return CCastSweptFinish::SubtractAround(&bar, surface, result);
}

void EnsureGrid(CObjTriMesh* mesh, float factor)
{
    mesh->CalcBoundingBox();
    mesh->UpdateMeshGrid(factor * mesh->GetAverageEdgeLength());
}

} // namespace

int CCastSweptFinish::SubtractAround(CObjTriMesh* element, CObjTriMesh* surface, CObjTriMesh* result)
{
    if (!element || !surface || !result || element->m_Triangles.empty())
        return -1;
    element->CalcBoundingBox();
    CObjTriMesh around;
    SurfaceAround(*element, *surface, 2.0f, &around);
    if (around.m_Triangles.empty())
        return -1;
    CQNLBoole boole;
    boole.m_nTries = 10;
    CObjTriMesh difference;
    if (boole.Difference(element, &around, &difference) != 0 || difference.m_Triangles.empty())
        return -1;
    *result = difference;
    result->CalcBoundingBox();
    return 0;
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
