#pragma once
// Checks shared by the tests of curves that lie on mesh edges (projected curves, offset curves).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

} // namespace curve_checks
