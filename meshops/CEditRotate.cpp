/*
 * Turns points by a matrix R and a shift t, built once per call from the two axis points and the
 * angle. The cloud is changed in place, while the polyline and the mesh go point by point through
 * Turn into an output object. Derived data such as boxes, grids, edges and normals is refreshed or
 * dropped after the points have moved.
 */
#include "meshops/CEditRotate.h"

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

bool CEditRotate::Rotation(const float* A, const float* B, float angle, float* R, float* t) const
{
    // Swapping A and B keeps the axis line but reverses the sense of the turn. A zero vector has
    // no direction to normalise, hence the exact test.
    float axis[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    if (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f)
        return false;
    m_pMath->Normalize(axis[0], axis[1], axis[2]);
    m_pMath->RotationAboutAxis(B, axis, angle * 3.1415927f / 180.0f, R, t);
    return true;
}

CQNLPt CEditRotate::Turn(const CQNLPt& p, const float* R, const float* t)
{
    CQNLPt q = p;
    q.x = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
    q.y = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
    q.z = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
    // Normals are directions, so the shift t is left out.
    q.nx = R[0] * p.nx + R[1] * p.ny + R[2] * p.nz;
    q.ny = R[3] * p.nx + R[4] * p.ny + R[5] * p.nz;
    q.nz = R[6] * p.nx + R[7] * p.ny + R[8] * p.nz;
    return q;
}

int CEditRotate::RotatePointCloud(CObjPointCloud* cloud, const float* A, const float* B, float angle)
{
    float R[9], t[3];
    if (!Rotation(A, B, angle, R, t))
        return -1;
    for (int i = 0; i < cloud->GetNumPoints(); ++i) {
        CQNLPoint* p = cloud->GetPoint(i);
        // The old coordinates are copied first because each new one needs all three.
        const float x = p->x, y = p->y, z = p->z;
        p->x = R[0] * x + R[1] * y + R[2] * z + t[0];
        p->y = R[3] * x + R[4] * y + R[5] * z + t[1];
        p->z = R[6] * x + R[7] * y + R[8] * z + t[2];
    }
    cloud->CalcBoundingBox();
    cloud->DeleteGrids();
    return 0;
}

int CEditRotate::RotatePolyline(const CObjPtCloud* source, CObjPtCloud* output, const float* A, const float* B,
                                float angle)
{
    float R[9], t[3];
    if (!Rotation(A, B, angle, R, t))
        return -1;
    output->m_Points.reserve(output->m_Points.size() + source->m_Points.size());
    for (const CQNLPt& p : source->m_Points)
        output->AddPoint(Turn(p, R, t));
    output->CalcBoundingBox();
    return 0;
}

int CEditRotate::RotateMesh(CObjTriMesh* source, CObjTriMesh* output, const float* A, const float* B, float angle)
{
    float R[9], t[3];
    if (!Rotation(A, B, angle, R, t))
        return -1;
    output->Clear();
    // The indices stay valid because the points are added to the emptied output in source order.
    output->m_Triangles = source->m_Triangles;
    output->m_Points.reserve(source->m_Points.size());
    for (const CQNLPt& p : source->m_Points)
        output->AddPoint(Turn(p, R, t));
    output->CalcBoundingBox();
    // A turn keeps every edge's length: the output's average is the source's.
    source->GetAverageEdgeLength();
    output->CalcAvgEdgeLength();
    output->UpdateEdges();
    output->CalcNormals();
    return 0;
}
