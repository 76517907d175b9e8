#pragma once
// Laying one curve point onto a mesh: the nearest triangle within a distance (through the
// mesh's search grid) gives the point its normal and, unless the point lies on the outer side
// and only points below are to move, its position (the nearest surface point). Shared by the
// correction tool and the curve slider.

#include "core/math/CQNLMathCore.h"
#include "core/model/CQNLPt.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

// True when a triangle lies within maxDist (the grid must exist); false leaves the point as is.
inline bool SnapPointToMesh(const CObjTriMesh& mesh, const CQNLMathCore& math, float maxDist, bool onlyBelow,
                            CQNLPt& p)
{
    float s;
    float t;
    float distance;
    int code;
    const CQNLMeshTri* tri = mesh.GetMeshGrid()->FindClosestTriangle(&p.x, maxDist, s, t, distance, code, onlyBelow ? 1 : 0);
    if (!tri)
        return false;
    p.nx = tri->nx;
    p.ny = tri->ny;
    p.nz = tri->nz;
    if (!onlyBelow || distance <= 0.0f)
        math.BarycentricPoint(&mesh.m_Points[static_cast<size_t>(tri->v[0])].x,
                              &mesh.m_Points[static_cast<size_t>(tri->v[1])].x,
                              &mesh.m_Points[static_cast<size_t>(tri->v[2])].x, s, t, &p.x);
    return true;
}
