#include "meshops/CEditRotate.h"

#include "objects/CObjPtCloud.h"

int CEditRotate::RotatePolyline(const CObjPtCloud* source, CObjPtCloud* output, const float* A, const float* B,
                                float angle)
{
    float axis[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    if (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f)
        return -1;
    m_pMath->Normalize(axis[0], axis[1], axis[2]);
    float R[9], t[3];
    m_pMath->RotationAboutAxis(B, axis, angle * 3.14159265358979f / 180.0f, R, t);
    output->m_Points.reserve(output->m_Points.size() + source->m_Points.size());
    for (const CQNLPt& p : source->m_Points) {
        CQNLPt q;
        q.x = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
        q.y = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
        q.z = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
        output->AddPoint(q);
    }
    output->CalcBoundingBox();
    return 0;
}
