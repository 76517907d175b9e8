// The equator line of a stump from its tracked points, its fallback section and its projection
// onto the surface; everything in the axis frame.

#include <cmath>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kMedianFilter = 0;
constexpr int kMeanFilter = 1;
constexpr float kFallbackDepth = 3.5f; // mm below the top
constexpr float kBaseHeight = 3.0f;    // mm of the base dropped from a cloud

} // namespace

// Treats the tracked points of neighbouring half-profiles as one polyline in profile coordinates,
// so radius and height are smoothed around the stump. The median pass comes first to remove single
// outliers, which the mean pass would otherwise spread over their neighbours.
void CQNLCalcEquator::SmoothEquatorPoints(std::vector<CQNLPLInlaySlice>& slices, bool keepRadius)
{
    CObjPtCloud line;
    for (const CQNLPLInlaySlice& slice : slices)
        line.AddPoint(slice.m_LinePt);
    CQNLSmoother smoother;
    CObjPtCloud median = line, mean;
    smoother.SmoothPolyline(&line, kMedianFilter, 3, 1, &median, 1, -1.0f);
    mean = median;
    smoother.SmoothPolyline(&median, kMeanFilter, 2, 1, &mean, 10, m_fSmoothingLimit);
    for (size_t k = 0; k < slices.size(); ++k) {
        // Smoothed point k is matched to slice k by index alone, so both passes have to keep the
        // number and order of the points.
        const CQNLPt& s = mean.m_Points[k];
        CQNLPt p = slices[k].m_LinePt;
        // A tracked point (4.2, 6.0) smoothed to (4.1, 6.1) becomes (4.2, 6.1) with keepRadius and
        // (4.1, 6.1) without it.
        p.x = keepRadius ? slices[k].m_LinePt.x : s.x;
        p.y = s.y;
        // Zero puts the point exactly into the slicing plane, from which the tracked point may lie
        // a little off.
        p.z = 0.0f;
        p.nx = s.nx;
        p.ny = s.ny;
        p.nz = s.nz;
        slices[k].m_SmoothedPt = p;
    }
}

// Appends one point per slice in the order of the records. Their azimuths rise around the full
// circle, so the line runs counter-clockwise seen from above; the first point is not repeated at
// the end. The equator is not cleared here and should come in empty.
int CQNLCalcEquator::BuildEquatorLine(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* equator)
{
    SmoothEquatorPoints(slices, m_bKeepRadius);
    CQNLPtCloudFunc func;
    for (CQNLPLInlaySlice& slice : slices) {
        CQNLPt p = slice.m_SmoothedPt;
        // Undoes the profile frame of the slice: at an azimuth of 90 degrees the profile point
        // (4.1, 6.1, 0) becomes (0, 4.1, 6.1). The record keeps its profile coordinates.
        func.InverseTransformPoint(&slice.m_SmoothedPt, &p, slice.m_Rotation, slice.m_Translation);
        equator->AddPoint(p);
    }
    equator->CalcBoundingBox();
    return 0;
}

void CQNLCalcEquator::CutBottom(CObjPtCloud* cloud, CObjPtCloud* out)
{
    cloud->CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    cloud->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    // A cloud reaching from 0 to 10 keeps the points from 3 to 10; one lower than 3 mm leaves
    // nothing.
    for (const CQNLPt& p : cloud->m_Points)
        if (p.z >= zmin + kBaseHeight && p.z <= zmax)
            out->AddPoint(p);
    out->CalcBoundingBox();
}

void CQNLCalcEquator::FinishFallback(const CObjPtCloud& section, float height, CObjPtCloud* equator)
{
    CQNLPtCloudFunc func;
    equator->Clear();
    func.ResampleByCount(&section, equator, m_nSliceCount);
    // Gives the fallback line the same sense of rotation as a tracked one; the resampling before
    // it uses the configured slice count.
    func.MakeCounterClockwiseXY(equator);
    equator->CalcBoundingBox();
    m_pMonitor->LogFormat("Fallback: Section at %f with %d points\n", height, equator->GetNumPoints());
}

int CQNLCalcEquator::FallbackSectionCloud(CObjPtCloud* cloud, float halfThickness, CObjPtCloud* equator)
{
    float xmin, xmax, ymin, ymax, zmin, zmax;
    cloud->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    // With the top at 12 the section lies at 8.5.
    const float point[3] = {0, 0, zmax - kFallbackDepth};
    const float normal[3] = {0, 0, 1};
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    CObjPtCloud section;
    CQNLPtCloudFunc func;
    func.CloudPlaneSection(cloud, &section, point, normal, halfThickness, -1.0f);
    // Two points or fewer cannot enclose the stump.
    if (section.GetNumPoints() <= 2)
        return -1;
    const float a = section.GetAvgPointDistance();
    CObjPtCloud ordered;
    CQNLSortPoints sorter;
    // Cloud points come out of the cut in no useful order, so they are strung into a line first.
    // The distances scale with the spacing within the section: 0.1 gives 0.75 and 0.5.
    sorter.SortPointsInBestPlane(&section, &ordered, 7.5f * a, 5.0f * a);
    FinishFallback(ordered, point[2], equator);
    return 0;
}

int CQNLCalcEquator::FallbackSectionMesh(CObjTriMesh* mesh, CObjPtCloud* equator)
{
    mesh->CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    mesh->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    const float point[3] = {0, 0, zmax - kFallbackDepth};
    const float normal[3] = {0, 0, 1};
    CObjPtCloud section;
    CQNLMeshFunc meshFunc;
    meshFunc.PlaneSectionNearPlane(mesh, point, normal, &section, -1.0f, true);
    if (section.GetNumPoints() <= 2)
        return -1;
    // The mesh section goes on without sorting, unlike the cloud section.
    FinishFallback(section, point[2], equator);
    return 0;
}

// Lays each equator point onto the plane through its nearest cloud point, perpendicular to the
// normal there. A point without a near neighbour or a normal keeps its place, so the number and
// order of the points do not change.
void CQNLCalcEquator::ProjectEquatorOnCloud(CObjPtCloud* cloud, CObjPtCloud* equator)
{
    const float a = cloud->GetAvgPointDistance();
    cloud->UpdateGrid(3.0f * a);
    const CQNLCloudGrid* grid = cloud->GetGrid();
    for (CQNLPt& p : equator->m_Points) {
        CQNLPt* q = grid ? grid->FindNearestPoint(p.x, p.y, p.z, 1.0f) : nullptr;
        if (!q)
            continue;
        float normal[3];
        // The grid returns a pointer into the cloud's own point array, and the difference from its
        // start is the index needed here.
        if (cloud->CalcNormalAtPoint(static_cast<int>(q - cloud->m_Points.data()), 3.5f * a, normal) < 0)
            continue;
        const float P[3] = {p.x, p.y, p.z}, Q[3] = {q->x, q->y, q->z};
        float foot[3];
        // Using the foot point rather than the neighbour itself keeps the line from jumping
        // between samples: with neighbour (4, 0, 8) and normal (1, 0, 0), the point (4.2, 0.1,
        // 8.1) moves to (4, 0.1, 8.1).
        m_pMath->ProjectPointOnPlane(P, Q, normal, foot);
        p.x = foot[0];
        p.y = foot[1];
        p.z = foot[2];
    }
    equator->CalcBoundingBox();
}

void CQNLCalcEquator::ProjectEquatorOnMesh(CObjTriMesh* mesh, CObjPtCloud* equator)
{
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    for (CQNLPt& p : equator->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        // The horizontal line through the point towards the axis: a surface crossed farther
        // than 0.5 mm away leaves the point where it is.
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        // A point on the axis has no direction towards it, and dividing by r would fail, so the
        // distance test is skipped.
        if (r > 0.0f) {
            // For the point (3, 4, 8), r is 5 and the direction is (-0.6, -0.8, 0).
            const float towardsAxis[3] = {-p.x / r, -p.y / r, 0.0f};
            int triangle = -1;
            float hit[3];
            if (mesh->ProjectPoint(P, towardsAxis, triangle, hit) > 0.5f)
                continue;
        }
        float foot[3];
        // The first projection only decides whether the point may move; the new position comes
        // from this second one, which follows no given direction.
        if (!mesh->ProjectPoint(P, 1.0f, foot))
            continue;
        p.x = foot[0];
        p.y = foot[1];
        p.z = foot[2];
    }
    equator->CalcBoundingBox();
}
