// The transition curve's smoothing and its ring and meridian coordinates on the shape mesh.
#include <algorithm>
#include <cmath>

#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Smooths a copy of the curve and takes the result over for the points of state -1 alone. The
// other points still weigh in on their neighbours' smoothed positions but stay put, so
// CalcGridCoordinates can read their coordinates from the state. A curve under five points, or a
// smoothed copy of another length, leaves the curve as it was.
int CVorlo_FindRedArea::SmoothTransitionCurve(CObjPtCloud* curve)
{
    if (curve->GetNumPoints() < 5)
        return 0;
    CObjPtCloud smoothed;
    CQNLSmoother smoother;
    // The median goes first so that a single outlier is dropped before the mean could spread it
    // over its neighbours.
    smoother.SmoothPolyline(curve, 0, 2, 1, &smoothed, 1, -1.0f); // median
    smoother.SmoothPolyline(&smoothed, 1, 2, 1, &smoothed, 3, -1.0f); // mean
    if (smoothed.GetNumPoints() != curve->GetNumPoints())
        return 0;
    for (int i = 0; i < curve->GetNumPoints(); ++i) {
        CQNLPt& p = curve->m_Points[i];
        if (p.state != -1)
            continue;
        const CQNLPt& s = smoothed.m_Points[i];
        p.x = s.x, p.y = s.y, p.z = s.z;
        p.nx = s.nx, p.ny = s.ny, p.nz = s.nz;
    }
    return 0;
}

float CVorlo_FindRedArea::SnapToGrid(float coordinate)
{
    const float whole = std::round(coordinate);
    // 3.97 lies 0.03 from 4 and becomes 4; 3.9 lies 0.1 away and stays 3.9.
    return std::fabs(coordinate - whole) < 0.05f ? whole : coordinate;
}

int CVorlo_FindRedArea::CalcCellFractions(const CQNLPt* const corners[4], const float* q, float& ringFraction,
                                          float& meridianFraction)
{
    auto dist = [&](const CQNLPt* A, const CQNLPt* B) {
        const float a[3] = {A->x, A->y, A->z};
        float d[3] = {B->x - A->x, B->y - A->y, B->z - A->z};
        m_pMath->Normalize(d[0], d[1], d[2]);
        float t = 0, foot[3];
        return m_pMath->ProjectPointOnLine(q, a, d, &t, foot);
    };
    const float a = dist(corners[0], corners[1]), b = dist(corners[2], corners[3]);
    const float c = dist(corners[0], corners[2]), d = dist(corners[1], corners[3]);
    // Each fraction is the distance to one side over the sum of the distances to both: 1 from
    // meridian m and 3 from meridian m + 1 give 0.25. A sum of 0 gives 0 instead of a division by
    // zero.
    meridianFraction = a + b > 0.0f ? a / (a + b) : 0.0f;
    ringFraction = c + d > 0.0f ? c / (c + d) : 0.0f;
    return 0;
}

int CVorlo_FindRedArea::ProjectToGridCell(CObjTriMesh* mesh, CQNLPt& point, int closed, float& meridian, float& ring)
{
    CVorlo_Tools tools;
    const int M = vorlo::GridMeridians(mesh->m_nScanId);
    const float p[3] = {point.x, point.y, point.z};
    const float n[3] = {point.nx, point.ny, point.nz};
    int tri = -1;
    float hit[3];
    // The normal serves as the projection direction, so this has to run before CalcGridCoordinates
    // overwrites it with coordinates.
    if (mesh->ProjectPoint(p, n, tri, hit) < 0.0f || tri < 0)
        return -1;
    point.x = hit[0], point.y = hit[1], point.z = hit[2];
    // The cell's lowest ring and meridian among the triangle's corners. The poles carry
    // meridian 0 whatever cell they close, so they do not choose the meridian, and a triangle
    // across the seam between meridian M - 1 and 0 lies in the cell of meridian M - 1.
    const int last = mesh->GetNumPoints() - 1;
    int r = INT32_MAX, mMin = INT32_MAX, mMax = -1;
    for (int k = 0; k < 3; ++k) {
        const int vertex = mesh->m_Triangles[tri].v[k];
        const int state = mesh->m_Points[vertex].state;
        r = std::min(r, (state >> 16) & 0xFFFF);
        if (vertex == 0 || (closed && vertex == last))
            continue;
        mMin = std::min(mMin, state & 0xFFFF);
        mMax = std::max(mMax, state & 0xFFFF);
    }
    // Still -1 when every corner is a pole, which names no meridian.
    if (mMax < 0)
        return -1;
    // With M = 60, corners on meridians 0 and 59 give cell 59, whose far side wraps to 0 through
    // the modulo below, while the coordinate itself runs on towards 60.
    const int m = (mMin == 0 && mMax == M - 1 && M > 2) ? M - 1 : mMin;
    const CQNLPt* corners[4] = {tools.GetShapeVertex(mesh, r, m, closed), tools.GetShapeVertex(mesh, r + 1, m, closed),
                                tools.GetShapeVertex(mesh, r, (m + 1) % M, closed),
                                tools.GetShapeVertex(mesh, r + 1, (m + 1) % M, closed)};
    for (const CQNLPt* corner : corners)
        if (!corner)
            return -1;
    float ringFraction = 0, meridianFraction = 0;
    CalcCellFractions(corners, hit, ringFraction, meridianFraction);
    meridian = SnapToGrid(static_cast<float>(m) + meridianFraction);
    ring = SnapToGrid(static_cast<float>(r) + ringFraction);
    return 0;
}

int CVorlo_FindRedArea::CalcGridCoordinates(CObjTriMesh* mesh, CObjPtCloud* curve, int closed)
{
    mesh->CalcAvgEdgeLength();
    // The average edge length has to be current first, as the grid's cell size is taken from it.
    mesh->UpdateMeshGrid(0.5f * mesh->GetAverageEdgeLength());
    for (CQNLPt& p : curve->m_Points) {
        if (p.state >= 0) {
            // The ring sits in the upper 16 bits, the meridian in the lower: state 196613 (3 x
            // 65536 + 5) is ring 3, meridian 5.
            const int state = p.state;
            p.nx = static_cast<float>(state & 0xFFFF);
            p.ny = static_cast<float>((state >> 16) & 0xFFFF);
            p.nz = 1.0f;
            continue;
        }
        float meridian = 0, ring = 0;
        if (ProjectToGridCell(mesh, p, closed, meridian, ring) != 0)
            return -1;
        p.nx = meridian;
        p.ny = ring;
        p.nz = -1.0f;
    }
    return 0;
}
