#pragma once
// Whether a command's result is its input again: a cloud with the same points (positions and
// normals) in the same order, a mesh with the same points and the same triangles in the same
// order. A command whose result is its input changed nothing and says so in place of leaving an
// undo step that holds a copy.
#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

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
