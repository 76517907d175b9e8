#pragma once
// Small building steps the model creation meshes share: a point at a position (default normal,
// colour and state) and a triangle by its three vertex indices.

#include "core/model/CQNLPt.h"
#include "objects/CObjTriMesh.h"

inline CQNLPt QnlModelPoint(float x, float y, float z)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

inline void QnlAddModelTriangle(CObjTriMesh* mesh, int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    mesh->AddTriangle(t);
}
