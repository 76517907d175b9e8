// The floor region of an inlay cavity and its border as the base curve.

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "analysis/detection/CQNLDetectPlane.h"
#include "analysis/detection/CQNLFindBorder.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjPlane.h"
#include "prepline/CQNLPLInlayTools.h"

namespace {

// About 0.866, compared with the absolute z of a unit normal, so a surface tilted more than 30
// degrees from the horizontal is not taken as a floor.
const float kCos30 = std::cos(30.0f * 3.14159265f / 180.0f);
const float kAngle25 = 25.0f * 3.14159265f / 180.0f;

// The smallest horizontal distance of the points from (cx, cy).
float Closeness(const std::vector<CQNLPt>& points, float cx, float cy)
{
    // Empty input returns this maximum; RunProbes asks only for regions of at least 100 points.
    float best = std::numeric_limits<float>::max();
    for (const CQNLPt& p : points)
        best = std::min(best, std::hypot(p.x - cx, p.y - cy));
    return best;
}

// A region with a point less than 1 unit below the top has climbed out of the cavity and is no
// floor. With zmax = 8 a single point at z = 7.2 is enough, since 7.2 > 7.
bool ReachesTop(const std::vector<CQNLPt>& points, float zmax)
{
    for (const CQNLPt& p : points)
        if (p.z > zmax - 1.0f)
            return true;
    return false;
}

// The plane's centre and its normal turned upwards.
void PlaneOf(const CObjPlane& plane, float* centre, float* direction)
{
    plane.GetCenterPoint(centre[0], centre[1], centre[2]);
    // The sign stays as the plane delivers it. RunProbes compares only the absolute z, and the two
    // FindBase methods call TurnUp once a border has been found.
    plane.GetNormal(direction[0], direction[1], direction[2]);
}

void TurnUp(float* direction)
{
    // All three components change sign together, so the axis stays the same; a horizontal normal
    // (z = 0) is left alone.
    if (direction[2] < 0.0f)
        for (int k = 0; k < 3; ++k)
            direction[k] = -direction[k];
}

// The order is xmin, xmax, ymin, ymax, zmin, zmax. The box is read as last computed, so
// CalcBoundingBox has to run after the points change.
std::array<float, 6> BoxOf(const CQNLObject& object)
{
    std::array<float, 6> b;
    object.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b;
}

// The point of the horizontal section plane at 60 % of the height over the box centre.
std::array<float, 3> SectionPoint(const CQNLObject& object)
{
    const std::array<float, 6> b = BoxOf(object);
    // For a box from z = 2 to z = 12 the plane lies at 0.6 * 12 + 0.4 * 2 = 8.
    return {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, 0.6f * b[5] + 0.4f * b[4]};
}

// The centre of the section's box: 0, or -1 for an empty section.
int SectionBoxCentre(CObjPtCloud& section, float& x, float& y)
{
    if (section.m_Points.empty())
        return -1;
    section.CalcBoundingBox();
    const std::array<float, 6> b = BoxOf(section);
    x = (b[0] + b[1]) / 2;
    y = (b[2] + b[3]) / 2;
    return 0;
}

} // namespace

// The first region with points wins at any distance; later ones must have more points and lie at
// most 10 % farther away than the current best. Against a best of 500 points at 1.0, 800 points at
// 1.05 win, while 800 at 1.2 and 400 at 0.1 both lose.
bool CQNLPLInlayTools::CBaseChoice::Offer(int count, float near)
{
    if (points > 0 && near > 1.1f * closeness)
        return false;
    if (count <= points)
        return false;
    points = count;
    // This follows the latest winner, not the smallest distance so far, so the limit can move
    // outwards as larger regions win.
    closeness = near;
    return true;
}

// Indices 0 to 6 spread the probes over the middle 30 % of the box size around (cx, cy), with
// index 3 on the centre itself. For dx = 20 the offsets run from -3 to +3 in steps of 1.
void CQNLPLInlayTools::ProbePosition(int i, int j, float cx, float cy, float dx, float dy, float& x, float& y)
{
    x = cx - 0.15f * dx + static_cast<float>(i) * 0.3f * dx / 6.0f;
    y = cy - 0.15f * dy + static_cast<float>(j) * 0.3f * dy / 6.0f;
}

int CQNLPLInlayTools::FindSectionCentre(CObjPtCloud* cloud, float& x, float& y)
{
    const std::array<float, 3> P = SectionPoint(*cloud);
    const float n[3] = {0, 0, 1};
    CObjPtCloud section;
    CQNLEditFunc().PlaneSection(cloud, &section, P.data(), n, 2.0f * cloud->GetAvgPointDistance());
    return SectionBoxCentre(section, x, y);
}

int CQNLPLInlayTools::FindSectionCentre(CObjTriMesh* mesh, float& x, float& y)
{
    const std::array<float, 3> P = SectionPoint(*mesh);
    const float n[3] = {0, 0, 1};
    CObjPtCloud section;
    CQNLMeshFunc().PlaneSectionNearPlane(mesh, P.data(), n, &section, -1.0f, false);
    return SectionBoxCentre(section, x, y);
}

// Sends 49 vertical probes down from the top of the box and keeps the best region that grow
// delivers. centre and direction are written only when a probe wins, so they stay untouched when
// -1 is returned.
int CQNLPLInlayTools::RunProbes(const CQNLObject& object, float cx, float cy, const GrowAtProbe& grow,
                                float* centre, float* direction)
{
    const std::array<float, 6> box = BoxOf(object);
    const float zmax = box[5];
    CBaseChoice best;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            float x, y;
            ProbePosition(i, j, cx, cy, box[1] - box[0], box[3] - box[2], x, y);
            const float O[3] = {x, y, zmax};
            CProbeRegion region;
            // Offer has to be the last test because it records the candidate as the new best; a
            // rejection after it would leave a best that was never kept.
            if (!grow(O, region) || region.points->size() < 100 || ReachesTop(*region.points, zmax) ||
                std::fabs(region.normal[2]) < kCos30 ||
                !best.Offer(static_cast<int>(region.points->size()), Closeness(*region.points, cx, cy)))
                continue;
            // The winner is saved at once, since the next call of grow overwrites the region
            // buffer that points refers to.
            region.keep();
            std::copy(region.centre, region.centre + 3, centre);
            std::copy(region.normal, region.normal + 3, direction);
        }
    return best.points == 0 ? -1 : 0;
}

int CQNLPLInlayTools::FindBaseRegionInCloud(CObjPtCloud* cloud, CObjPtCloud* base, float* centre, float* direction)
{
    cloud->CalcBoundingBox();
    const float a = cloud->GetAvgPointDistance();
    // The probes below search this grid, so it must exist before RunProbes starts.
    cloud->UpdateGrid(3.0f * a);
    float cx, cy;
    if (FindSectionCentre(cloud, cx, cy) != 0)
        return -1;
    const float zmax = BoxOf(*cloud)[5];
    CObjPtCloud region, bestRegion;
    CObjPlane plane(0);
    auto grow = [&](const float* O, CProbeRegion& out) {
        const float down[3] = {0, 0, -1};
        float originDist2, lineDist2;
        // The limit is the square of 3a, in line with the squared distances returned beside it.
        CQNLPt* hit = cloud->GetGrid()->FindPointClosestToLine(O, down, 9.0f * a * a, originDist2, lineDist2);
        if (!hit || hit->z > zmax - 1.0f)
            return false;
        // The index comes from pointer arithmetic, so the grid must refer to the elements of this
        // very vector, and the vector must not be reallocated while probing.
        const int seed = static_cast<int>(hit - cloud->m_Points.data());
        float normal[3];
        // The local normal is tested before the region is grown, which spares the expensive
        // detection on steep walls.
        if (cloud->CalcNormalAtPoint(seed, 3.5f * a, normal) != 0 || std::fabs(normal[2]) < kCos30)
            return false;
        region.m_Points.clear();
        if (CQNLDetectPlane().DetectInCloudRegion(cloud, seed, 3.5f * a, 4.0f * a, 10.0f * a, kAngle25, &region,
                                                  &plane, true) != 0)
            return false;
        out.points = &region.m_Points;
        PlaneOf(plane, out.centre, out.normal);
        out.keep = [&] { bestRegion.m_Points = region.m_Points; };
        return true;
    };
    if (RunProbes(*cloud, cx, cy, grow, centre, direction) != 0)
        return -1;
    // Only the heights are smoothed.
    bestRegion.CalcBoundingBox();
    CObjPtCloud smoothed;
    CQNLSmoother().SmoothCloudByLocalPlanes(&bestRegion, &smoothed, 3.0f * a, 1, 0);
    base->m_Points = bestRegion.m_Points;
    // x and y stay as scanned. If the smoothed cloud is shorter, the remaining points keep their
    // own heights.
    for (size_t k = 0; k < base->m_Points.size() && k < smoothed.m_Points.size(); ++k)
        base->m_Points[k].z = smoothed.m_Points[k].z;
    base->CalcBoundingBox();
    return 0;
}

int CQNLPLInlayTools::FindBaseRegionInMesh(CObjTriMesh* mesh, CObjTriMesh* base, float* centre, float* direction)
{
    mesh->CalcBoundingBox();
    const float a = mesh->GetAverageEdgeLength();
    mesh->BuildMeshGrid(3.0f * a);
    float cx, cy;
    if (FindSectionCentre(mesh, cx, cy) != 0)
        return -1;
    const float zmax = BoxOf(*mesh)[5];
    CObjTriMesh region;
    CObjPlane plane(0);
    auto grow = [&](const float* O, CProbeRegion& out) {
        const float down[3] = {0, 0, -1};
        int triangle = -1;
        float hit[3];
        mesh->GetMeshGrid()->FirstHitOnRay(O, down, triangle, hit);
        // No hit leaves the index at -1, and this must be tested first because the index is used
        // to reach the triangle's normal.
        if (triangle < 0 || hit[2] > zmax - 1.0f ||
            std::fabs(mesh->m_Triangles[static_cast<size_t>(triangle)].nz) < kCos30)
            return false;
        region.m_Points.clear();
        region.m_Triangles.clear();
        if (CQNLDetectPlane().DetectInMesh(mesh, triangle, 4.0f * a, 10.0f * a, kAngle25, &region, &plane) != 0)
            return false;
        out.points = &region.m_Points;
        PlaneOf(plane, out.centre, out.normal);
        // The winner goes straight into base, so after several wins base holds the last one, which
        // is also the best.
        out.keep = [&] {
            base->m_Points = region.m_Points;
            base->m_Triangles = region.m_Triangles;
        };
        return true;
    };
    if (RunProbes(*mesh, cx, cy, grow, centre, direction) != 0)
        return -1;
    base->CalcBoundingBox();
    return 0;
}

// Works on a thinned copy, so the points of the caller's cloud are not changed. A negative factor
// selects a spacing of 2.5 times the average point distance.
int CQNLPLInlayTools::FindBaseInCloud(CObjPtCloud* cloud, CObjPtCloud* curve, float* centre, float* direction,
                                      float factor)
{
    if (!cloud || !curve || !centre || !direction || cloud->m_Points.size() < 3)
        return -1;
    QnlProgress().SetStatusText("Finding Base...", 0);
    const int timer = m_pMonitor->StartTimer();
    CObjPtCloud thinned;
    cloud->CalcBoundingBox();
    CQNLPtCloudFunc().SpaceSample(cloud, &thinned, cloud->GetAvgPointDistance() * (factor < 0 ? 2.5f : factor), 1,
                                  0);
    thinned.CalcBoundingBox();
    CObjPtCloud region;
    // Thinning can leave fewer than 3 points even though the input had enough, hence the second
    // check.
    int result = thinned.m_Points.size() < 3 ? -1 : FindBaseRegionInCloud(&thinned, &region, centre, direction);
    CObjPtCloud border;
    if (result == 0) {
        result = CQNLFindBorder().FindBorder(&region, 4.0f * region.GetAvgPointDistance(), 120.0f * 3.14159265f / 180.0f,
                                             &border, true);
    }
    if (result == 0) {
        CQNLSmoother().SmoothPolyline(&border, 1, 1, 1, curve, 1, -1.0f);
        // When smoothing yields no points, the raw border serves as the curve.
        if (curve->m_Points.empty())
            curve->m_Points = border.m_Points;
        curve->CalcBoundingBox();
        TurnUp(direction);
        m_pMonitor->LogElapsed(timer, "Find base");
    }
    QnlProgress().SetStatusText("Ready", 0);
    return result;
}

int CQNLPLInlayTools::FindBaseInMesh(CObjTriMesh* mesh, CObjPtCloud* curve, float* centre, float* direction,
                                     float factor)
{
    if (!mesh || !curve || !centre || !direction || mesh->m_Triangles.empty())
        return -1;
    QnlProgress().SetStatusText("Finding Base...", 0);
    const int timer = m_pMonitor->StartTimer();
    CObjTriMesh region;
    CObjPtCloud border;
    int result = FindBaseRegionInMesh(mesh, &region, centre, direction);
    if (result == 0)
        result = CQNLMeshFunc().GetLongestBorder(&region, &border);
    if (result == 0) {
        // Here factor scales the average edge length, with 0.5 for a negative value. An average
        // edge of 0.2 gives a limit of 0.1, handed on squared as 0.01.
        const float limit = mesh->GetAverageEdgeLength() * (factor < 0 ? 0.5f : factor);
        CQNLPtCloudFunc().ThinSequence(&border, curve, limit * limit, 1);
        curve->CalcBoundingBox();
        // This runs only on success; after a failed border search direction may already hold the
        // plane's normal with its original sign.
        TurnUp(direction);
        m_pMonitor->LogElapsed(timer, "Find base");
    }
    QnlProgress().SetStatusText("Ready", 0);
    return result;
}
