// The reduced-detail copy drawn by the depth-sorted transparent pass.
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshops/decimation/CQNLMeshDecimation.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "geometry/editfunc/CQNLEditFunc.h"

void CObjTriMesh::BuildReducedMesh(float tolerance, bool carryStates)
{
    if (m_pReducedMesh)
        m_pReducedMesh->Clear();
    else
        m_pReducedMesh = new CObjTriMesh;
    CQNLMeshDecimation decimation;
    decimation.m_bVerbose = false;
    if (decimation.Decimate(this, tolerance, 0, 3, -1.0f, 0, m_pReducedMesh) < 0) {
        delete m_pReducedMesh;
        m_pReducedMesh = nullptr;
        return;
    }
    if (!carryStates) {
        // The decimation leaves its work marks in the states; the copy starts clean.
        for (CQNLPt& p : m_pReducedMesh->m_Points)
            p.state = 0;
        return;
    }
    // Each reduced point takes the state of the source vertex nearest to it within 0.005 mm.
    CObjPtCloud vertices;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(this, &vertices);
    vertices.BuildGrid(3 * vertices.GetAvgPointDistance());
    for (CQNLPt& p : m_pReducedMesh->m_Points)
        if (const CQNLPt* nearest = vertices.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 0.005f))
            p.state = nearest->state;
}
