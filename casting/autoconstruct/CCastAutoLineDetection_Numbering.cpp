// Finishing steps of traced curves (surface normals, control-point numbers) and the fitting of a
// marked curve onto the outer layer of a retention offset surface.
#include <cmath>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/autoconstruct/QnlModelGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Finishes curves point by point: normals come from the nearest mesh triangle, control-point
// numbers from the arc length, and a marked curve is moved onto the outer layer of an offset
// surface. The fitting uses the other steps last, because they must see the final points:
// resample, project, smooth, then normals and numbers. In state, -1 means a plain point and 0 or
// more is a control-point number.
void CCastAutoLineDetection::AssignSurfaceNormals(CObjTriMesh* mesh, CObjPtCloud* curve)
{
    const CQNLMeshGrid* grid = nullptr;
    if (mesh->GetNumTriangles() > 0) {
        QnlPrepareModelGrid(mesh);
        grid = mesh->GetMeshGrid();
    }
    for (CQNLPt& p : curve->m_Points) {
        float s, t, distance;
        int code;
        const CQNLMeshTri* tri = grid ? grid->FindClosestTriangle(&p.x, 1.0f, s, t, distance, code, 0) : nullptr;
        if (tri) {
            p.nx = tri->nx;
            p.ny = tri->ny;
            p.nz = tri->nz;
        } else {
            // With no triangle within reach, or a mesh without triangles, the point gets the z
            // axis, so no old normal survives.
            p.nx = p.ny = 0;
            p.nz = 1;
        }
    }
}

void CCastAutoLineDetection::NumberControlPoints(CObjPtCloud* curve, unsigned char open)
{
    std::vector<CQNLPt>& p = curve->m_Points;
    for (CQNLPt& q : p)
        q.state = -1;
    if (p.empty())
        return;
    CQNLPtCloudFunc cloudFunc;
    const float length = cloudFunc.PolylineLength(curve, open == 1 ? 0 : 1);
    const int n = static_cast<int>(length / 5);
    // An open curve of length 23 gives n = 4 and spacing 4.6: points get numbers 0 to 4 on passing
    // 0, 4.6, 9.2, 13.8 and 18.4, and the last point gets 5.
    const float spacing = length / static_cast<float>(n + 1);
    float sum = 0;
    int k = 0;
    for (size_t i = 1; i < p.size() && k <= n; ++i) {
        const float dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y, dz = p[i].z - p[i - 1].z;
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
        // A point takes at most one number, the first one whose distance has been passed.
        if (sum > static_cast<float>(k) * spacing) {
            p[i].state = k;
            ++k;
        }
    }
    if (open == 1)
        p.back().state = k;
}

// Returns -1 if no curve starts close enough to the surface. On entry the scan id of offsetSurface
// must hold its count of outer triangles; the flags of its triangles are overwritten.
int CCastAutoLineDetection::FitCurveToOffsetSurface(CObjTriMesh* offsetSurface, const std::vector<CObjPtCloud*>& curves,
                                                    CObjPtCloud* outCurve, CObjTriMesh* outMesh)
{
    // The curve whose first point lies nearest to the surface, within 1 mm.
    const CObjPtCloud* chosen = nullptr;
    float nearest = 0;
    for (const CObjPtCloud* curve : curves) {
        if (!curve || curve->m_Points.empty())
            continue;
        float s, t, distance;
        if (!offsetSurface->FindNearestTriangle(&curve->m_Points.front().x, 1.0f, s, t, distance))
            continue;
        if (!chosen || distance < nearest) {
            chosen = curve;
            nearest = distance;
        }
    }
    if (!chosen)
        return -1;
    // The work is done on a copy, so the caller's curve keeps its points.
    CObjPtCloud copy;
    copy.m_Points = chosen->m_Points;

    // The outer layer: the leading triangles the scan id counts.
    const int outer = offsetSurface->m_nScanId;
    // With a scan id of 500 and 1200 triangles, 0 to 499 get flag 0 and are copied, 500 to 1199
    // get -1 and stay behind.
    for (int i = 0; i < offsetSurface->GetNumTriangles(); ++i)
        offsetSurface->m_Triangles[static_cast<size_t>(i)].flag = i < outer ? 0 : -1;
    outMesh->Clear();
    offsetSurface->CopyUnmarkedTo(outMesh);
    outMesh->CalcBoundingBox();
    const CQNLMeshGrid* grid = nullptr;
    if (outMesh->GetNumTriangles() > 0) {
        outMesh->BuildEdges();
        outMesh->CalcAvgEdgeLength();
        outMesh->BuildMeshGrid(3 * outMesh->GetAverageEdgeLength());
        grid = outMesh->GetMeshGrid();
    }

    // Twenty points along the curve, moved onto the outer layer where it lies within 3 mm.
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud twenty;
    cloudFunc.ResampleOpenPolyline(&copy, &twenty, 20, 1);
    for (CQNLPt& p : twenty.m_Points) {
        float s, t, distance;
        int code;
        const CQNLMeshTri* tri = grid ? grid->FindClosestTriangle(&p.x, 3.0f, s, t, distance, code, 0) : nullptr;
        // A point out of reach keeps its place, and the spline below joins it to its moved
        // neighbours.
        if (!tri)
            continue;
        const CQNLPt foot = outMesh->PointAt(*tri, s, t);
        p.x = foot.x, p.y = foot.y, p.z = foot.z;
    }
    twenty.CalcBoundingBox();

    CQNLSmoother smoother;
    CObjPtCloud spline;
    smoother.SmoothPolylineBySpline(&twenty, nullptr, nullptr, 0.1f, &spline);
    // Filter type 1 is the mean, any other the median.
    smoother.SmoothPolyline(&spline, 0, 1, 0, outCurve, 1, -1.0f);
    smoother.SmoothPolyline(outCurve, 1, 2, 0, outCurve, 5, -1.0f);
    AssignSurfaceNormals(outMesh, outCurve);
    outCurve->CalcBoundingBox();
    NumberControlPointsOpen(outCurve);
    return 0;
}
