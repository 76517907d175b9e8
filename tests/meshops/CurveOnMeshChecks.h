#pragma once
// Checks shared by the tests of curves that lie on mesh edges (projected curves, offset curves).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace curve_checks {

// Distance of p from the mesh edge named by the edge id (triangle x 3 + local edge); a large
// value for an id outside the mesh.
inline double DistanceToEdge(const CObjTriMesh& mesh, const CQNLPt& p, int edgeId)
{
    if (edgeId < 0 || edgeId >= 3 * mesh.GetNumTriangles())
        return 1e9;
    const CQNLMeshTri& t = mesh.m_Triangles[edgeId / 3];
    const CQNLPt& a = mesh.m_Points[t.v[edgeId % 3]];
    const CQNLPt& b = mesh.m_Points[t.v[(edgeId % 3 + 1) % 3]];
    const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double ap[3] = {double(p.x) - a.x, double(p.y) - a.y, double(p.z) - a.z};
    const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    double s = l2 > 0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / l2 : 0.0;
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d += (ap[k] - s * ab[k]) * (ap[k] - s * ab[k]);
    return std::sqrt(d);
}

// Every point of the curve lies on the mesh edge its state names.
inline void ExpectPointsOnTheirEdges(const CObjTriMesh& mesh, const CObjPtCloud& curve, double tol = 1e-4)
{
    for (int i = 0; i < curve.GetNumPoints(); ++i)
        EXPECT_LT(DistanceToEdge(mesh, curve.m_Points[i], curve.m_Points[i].state), tol)
            << "point " << i << " state " << curve.m_Points[i].state;
}

// A circle of the radius (n points) 5 mm above the scan's farthest point towards its occlusal
// side (the axis, sign +1 or -1), counter-clockwise seen from there, with normals pointing down
// onto the scan: in the plane of u = x-axis x up and v = x-axis (u x v = up). tip and up get
// that point and that direction.
inline CObjPtCloud CircleAboveCusp(const CObjTriMesh& scan, int axis, float sign, double radius, int n, float* tip,
                                   float* up)
{
    up[0] = up[1] = up[2] = 0;
    up[axis] = sign;
    float best = -1e30f;
    for (const CQNLPt& p : scan.m_Points) {
        const float h = sign * (&p.x)[axis];
        if (h > best)
            best = h, tip[0] = p.x, tip[1] = p.y, tip[2] = p.z;
    }
    const double v[3] = {1, 0, 0};
    const double u[3] = {v[1] * up[2] - v[2] * up[1], v[2] * up[0] - v[0] * up[2], v[0] * up[1] - v[1] * up[0]};
    CObjPtCloud c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, cu = radius * std::cos(a), sv = radius * std::sin(a);
        CQNLPt p{};
        p.x = static_cast<float>(tip[0] + 5 * up[0] + cu * u[0] + sv * v[0]);
        p.y = static_cast<float>(tip[1] + 5 * up[1] + cu * u[1] + sv * v[1]);
        p.z = static_cast<float>(tip[2] + 5 * up[2] + cu * u[2] + sv * v[2]);
        p.nx = -up[0], p.ny = -up[1], p.nz = -up[2];
        p.colour = 0xC0C0C0;
        c.m_Points.push_back(p);
    }
    return c;
}

// A closed curve on a lower arch scan (occlusal side +y) around its highest cusp: a circle of
// 3 mm laid onto the surface along its normals. False when the projection fails.
inline bool LoopAroundCusp(const CObjTriMesh& scan, CObjPtCloud& loop)
{
    CObjTriMesh copy(scan);
    copy.CalcNormals();
    float tip[3], up[3];
    CObjPtCloud circle = CircleAboveCusp(copy, 1, 1.0f, 3.0, 120, tip, up);
    return CQNLClipMesh().ProjectPolyline(&circle, true, &copy, &loop, -1.0f) == 0;
}

} // namespace curve_checks
