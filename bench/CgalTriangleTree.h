#pragma once
// CGAL's AABB tree over the triangles of a mesh, the reference of the closest-point benchmarks
// (built only when CGAL is installed; the program never uses CGAL).
#include <vector>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include "objects/CObjTriMesh.h"

namespace cgal_tree {

using K = CGAL::Simple_cartesian<double>;
using Triangles = std::vector<K::Triangle_3>;
using Primitive = CGAL::AABB_triangle_primitive<K, Triangles::iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

// The mesh's triangles in CGAL's form, in triangle order.
inline Triangles TrianglesOf(const CObjTriMesh& mesh)
{
    Triangles t;
    t.reserve(mesh.m_Triangles.size());
    for (const CQNLMeshTri& tri : mesh.m_Triangles) {
        const CQNLPt& a = mesh.m_Points[tri.v[0]];
        const CQNLPt& b = mesh.m_Points[tri.v[1]];
        const CQNLPt& c = mesh.m_Points[tri.v[2]];
        t.emplace_back(K::Point_3(a.x, a.y, a.z), K::Point_3(b.x, b.y, b.z), K::Point_3(c.x, c.y, c.z));
    }
    return t;
}

} // namespace cgal_tree
