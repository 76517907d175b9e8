#pragma once
// The volume a closed mesh encloses, by the divergence theorem: positive when its triangles
// face outward, negative when they face inward. Products in double precision, so scans far
// from the origin keep their digits.

#include "objects/CObjTriMesh.h"

inline double EnclosedVolume(const CObjTriMesh& mesh)
{
    double v = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const CQNLPt& a = mesh.m_Points[static_cast<size_t>(t.v[0])];
        const CQNLPt& b = mesh.m_Points[static_cast<size_t>(t.v[1])];
        const CQNLPt& c = mesh.m_Points[static_cast<size_t>(t.v[2])];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
    }
    return v;
}
