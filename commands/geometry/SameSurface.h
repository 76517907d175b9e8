#pragma once
// Whether a command's result is its input again: a cloud with the same points (positions and
// normals) in the same order, a mesh with the same points and the same triangles in the same
// order, or (QnlSameGeometryWithin) an object of the same kind whose points lie within a
// tolerance of the input's in any order. A command whose result is its input changed nothing and
// says so in place of leaving an undo step that holds a copy.
#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLObject;

// Whether b is a again by its geometry: both point lists or both meshes, with as many points
// (and triangles); each point of b lies within tolerance (in every coordinate) of a point of a,
// and every point of a is so met; a mesh's triangles are the same over the points so paired,
// each by its corners in turn from any corner, in any order. With normals, a point list's paired
// points also turn their normals by no more than normalTolerance in any component. The order of
// points and triangles does not count: a result built anew from its input in another order is
// the input again all the same.
bool QnlSameGeometryWithin(const CQNLObject& a, const CQNLObject& b, float tolerance, bool normals = false,
                           float normalTolerance = 0.001f);

inline bool QnlSamePoints(const CObjPtCloud& a, const CObjPtCloud& b)
{
    return std::equal(a.m_Points.begin(), a.m_Points.end(), b.m_Points.begin(), b.m_Points.end(),
                      [](const CQNLPt& p, const CQNLPt& q) {
                          return p.x == q.x && p.y == q.y && p.z == q.z && p.nx == q.nx && p.ny == q.ny && p.nz == q.nz;
                      });
}

inline bool QnlSameTriangles(const CObjTriMesh& a, const CObjTriMesh& b)
{
    return std::equal(a.m_Triangles.begin(), a.m_Triangles.end(), b.m_Triangles.begin(), b.m_Triangles.end(),
                      [](const CQNLMeshTri& s, const CQNLMeshTri& t) {
                          return s.v[0] == t.v[0] && s.v[1] == t.v[1] && s.v[2] == t.v[2];
                      });
}

// The same triangles, each point within tolerance (in every coordinate) of its counterpart: a
// result that moves its input by no more than the rounding of the computation that made it.
inline bool QnlSameSurfaceWithin(const CObjTriMesh& a, const CObjTriMesh& b, float tolerance)
{
    return std::equal(a.m_Points.begin(), a.m_Points.end(), b.m_Points.begin(), b.m_Points.end(),
                      [tolerance](const CQNLPt& p, const CQNLPt& q) {
                          return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance &&
                                 std::fabs(p.z - q.z) <= tolerance;
                      }) &&
           QnlSameTriangles(a, b);
}

// The same triangles over the same point positions.
inline bool QnlSameSurface(const CObjTriMesh& a, const CObjTriMesh& b)
{
    return QnlSameSurfaceWithin(a, b, 0.0f);
}
