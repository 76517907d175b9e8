#pragma once
// Lines for the curve tool tests: a closed line laid onto a real scan by casting a circle of
// the view plane along the view direction, and planar sheets and clouds built in code.

#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "tests/geometry/PolylineFixtures.h"

namespace curve_tools {

// A view along one axis of the scan: the direction (into the scene), the two axes u and v of
// the view plane, the box centre in them, the depth of the view plane (5 mm in front of the
// scan) and half the smaller box side across the view.
struct CView {
    float dir[3] = {0, 0, 0};
    int u = 0;
    int v = 1;
    int w = 2;
    float centre[2] = {0, 0};
    float depth = 0;
    float half = 0;

    // The view-plane point at radius r and angle a around the centre moved by dx along u.
    void Point(float r, float a, float dx, float* p) const
    {
        p[u] = centre[0] + dx + r * std::cos(a);
        p[v] = centre[1] + r * std::sin(a);
        p[w] = depth;
    }
    // Distance of a point from the centre moved by dx, in the view plane.
    float Radius(const float* p, float dx) const { return std::hypot(p[u] - centre[0] - dx, p[v] - centre[1]); }
};

// The axis view from which the largest area of the scan's faces is seen.
inline CView FrontView(CObjTriMesh& mesh)
{
    double area[6] = {0, 0, 0, 0, 0, 0};
    CQNLMathCore math;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const float A = math.TriangleArea(&mesh.m_Points[t.v[0]].x, &mesh.m_Points[t.v[1]].x, &mesh.m_Points[t.v[2]].x);
        const float n[3] = {t.nx, t.ny, t.nz};
        for (int axis = 0; axis < 3; ++axis) {
            area[2 * axis] += A * std::max(0.0f, n[axis]);      // seen looking along -axis
            area[2 * axis + 1] += A * std::max(0.0f, -n[axis]); // seen looking along +axis
        }
    }
    int best = 0;
    for (int k = 1; k < 6; ++k)
        if (area[k] > area[best])
            best = k;
    CView view;
    view.w = best / 2;
    view.u = (view.w + 1) % 3;
    view.v = (view.w + 2) % 3;
    view.dir[view.w] = best % 2 == 0 ? -1.0f : 1.0f;
    float b[6];
    mesh.CalcBoundingBox();
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    view.centre[0] = (b[2 * view.u] + b[2 * view.u + 1]) / 2;
    view.centre[1] = (b[2 * view.v] + b[2 * view.v + 1]) / 2;
    view.depth = view.dir[view.w] < 0 ? b[2 * view.w + 1] + 5.0f : b[2 * view.w] - 5.0f;
    view.half = std::min(b[2 * view.u + 1] - b[2 * view.u], b[2 * view.v + 1] - b[2 * view.v]) / 2;
    return view;
}

// The view-plane circle of n points of radius fraction x half the smaller side.
inline void ViewCircle(const CView& view, float fraction, int n, CObjPtCloud& circle, float dx = 0.0f)
{
    circle.Clear();
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        view.Point(fraction * view.half, static_cast<float>(2.0 * fixtures::kPi * i / n), dx, &p.x);
        circle.AddPoint(p);
    }
    circle.CalcBoundingBox();
}

// A view-plane circle of n points whose every ray meets a front face of the scan: radii and
// centres are tried until one fits (the tool's spacing is restored). False when none does.
inline bool SurfaceCircle(CQNLPLCorrectionInlay& tool, const CView& view, int n, CObjPtCloud& circle,
                          float& fraction, float& dx)
{
    const float spacing = tool.m_fSpacing;
    tool.m_fSpacing = -1.0f;
    tool.SetViewDirection(view.dir);
    bool found = false;
    for (float f : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f})
        for (float shift : {0.0f, -0.3f, 0.3f, -0.6f, 0.6f}) {
            if (found)
                break;
            ViewCircle(view, f, n, circle, shift * view.half);
            CObjPtCloud hits;
            tool.ProjectStrokeOntoModel(&circle, &hits);
            if (hits.GetNumPoints() == n) {
                fraction = f;
                dx = shift * view.half;
                found = true;
            }
        }
    tool.m_fSpacing = spacing;
    return found;
}

// A scan with a freehand closed line drawn on it: the scan (edges built), the view, the circle
// of the view plane that was carried onto the scan (its radius fraction and shift) and the
// carried line. The tool is initialised on the scan with curve as its current curve.
struct CScanLine {
    CObjTriMesh mesh;
    CView view;
    float fraction = 0;
    float dx = 0;
    CObjPtCloud drawn;
};
inline bool DrawScanLine(const CObjTriMesh& scan, CQNLPLCorrectionInlay& tool, CObjPtCloud& curve, CScanLine& line)
{
    line.mesh = scan;
    line.mesh.UpdateEdges();
    line.view = FrontView(line.mesh);
    tool.InitStump(&curve, &line.mesh);
    CObjPtCloud circle;
    if (!SurfaceCircle(tool, line.view, 400, circle, line.fraction, line.dx))
        return false;
    tool.AppendProjectedStroke(&circle, &line.drawn);
    return line.drawn.GetNumPoints() > 50;
}

// Signed distance from the point to the mesh surface within the limit (negative inside,
// through the mesh's search grid and edges); found is false when no triangle is that near.
inline float SurfaceDistance(const CObjTriMesh& mesh, const float* p, bool& found, float limit = 1.0f)
{
    float s;
    float t;
    float d = 0.0f;
    int code;
    found = mesh.GetMeshGrid() && mesh.GetMeshGrid()->FindClosestTriangle(p, limit, s, t, d, code, 1);
    return d;
}

// Counts of a line's points: near the surface (|d| < 0.05) and inside it (d < -0.05).
struct SurfaceCounts {
    int near = 0;
    int inside = 0;
};
inline SurfaceCounts CountOnSurface(const CObjTriMesh& mesh, const CObjPtCloud& line)
{
    SurfaceCounts counts;
    for (const CQNLPt& p : line.m_Points) {
        bool found;
        const float d = SurfaceDistance(mesh, &p.x, found);
        counts.near += found && std::fabs(d) < 0.05f;
        counts.inside += found && d < -0.05f;
    }
    return counts;
}

} // namespace curve_tools
