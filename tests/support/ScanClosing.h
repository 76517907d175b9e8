#pragma once
// Closes an open scan for the volume tests and benchmarks: every boundary loop (the base rim of
// an intraoral scan and any hole) gets a fan of triangles around the centroid of its points,
// oriented against the border edges so that the result is closed and consistently oriented.
// The caps may cut through the scan (a curved rim); scan conversion keeps the outer envelope.

#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

inline int CloseScanWithCaps(CObjTriMesh& mesh)
{
    CQNLFillHole2 holes;
    const int n = holes.FindHoles(&mesh);
    std::vector<CQNLMeshTri> caps;
    for (int h = 0; h < n; ++h) {
        const CObjPtCloud* loop = holes.GetHoleBoundary(h);
        if (!loop || loop->GetNumPoints() < 3)
            continue;
        double c[3] = {0, 0, 0};
        for (const CQNLPt& p : loop->m_Points)
            c[0] += p.x, c[1] += p.y, c[2] += p.z;
        CQNLPt centre;
        centre.x = static_cast<float>(c[0] / loop->GetNumPoints());
        centre.y = static_cast<float>(c[1] / loop->GetNumPoints());
        centre.z = static_cast<float>(c[2] / loop->GetNumPoints());
        const int ci = mesh.GetNumPoints();
        mesh.AddPoint(centre);
        for (const CQNLPt& p : loop->m_Points) {
            const CQNLMeshTri& t = mesh.m_Triangles[p.state / 3];
            const int k = p.state % 3;
            CQNLMeshTri cap;
            cap.v[0] = t.v[(k + 1) % 3];
            cap.v[1] = t.v[k];
            cap.v[2] = ci;
            caps.push_back(cap);
        }
    }
    holes.ClearHoles();
    for (const CQNLMeshTri& t : caps)
        mesh.AddTriangle(t);
    mesh.DropDerivedData();
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
    return n;
}
