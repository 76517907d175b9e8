#pragma once
// Scans for the model-preparation tests: the shared arch scans turned so that their occlusal
// side faces +z (as the insertion-direction step leaves the working model), rigid motions, and
// the vertices a test picks on them.

#include <cmath>
#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CastingMeshes.h"

// The scan of the shared "dental" folder turned by 90 degrees about x (its +y occlusal side to
// +z); false when unreadable.
inline bool ReadOrientedScan(const std::string& file, CObjTriMesh& mesh)
{
    if (!ReadDentalScan(file, mesh))
        return false;
    const float R[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    const float t[3] = {0, 0, 0};
    CQNLMeshFunc().TransformMesh(&mesh, &mesh, R, t);
    mesh.DropDerivedData();
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
    return true;
}

// Rotation by the angle (radians) about z, row by row.
inline void RotationAboutZ(float angle, float* R)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        R[i] = r[i];
}

// The highest vertex of the mesh within the x range (a cusp of the tooth there).
inline int HighestVertexIn(const CObjTriMesh& mesh, float x0, float x1, float y0 = -1e9f, float y1 = 1e9f)
{
    int best = -1;
    for (int i = 0; i < mesh.GetNumPoints(); ++i) {
        const CQNLPt& p = mesh.m_Points[static_cast<size_t>(i)];
        if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1)
            continue;
        if (best < 0 || p.z > mesh.m_Points[static_cast<size_t>(best)].z)
            best = i;
    }
    return best;
}

// A pick record at the vertex with the given normal.
inline CQNLPt PickAt(const CQNLPt& p, const float* n)
{
    CQNLPt q = p;
    q.nx = n[0];
    q.ny = n[1];
    q.nz = n[2];
    q.colour = 0xC0C0C0;
    q.state = 0;
    return q;
}
