#include "geometry/CQNLPtCloudFunc.h"

#include "objects/CObjPtCloud.h"

CQNLPtCloudFunc::CQNLPtCloudFunc() = default;

CQNLPtCloudFunc::~CQNLPtCloudFunc() = default;

void CQNLPtCloudFunc::TransformPoint(const CQNLPt* src, CQNLPt* dst, const float* R,
                                     const float* t)
{
    static const float kZero[3] = {0, 0, 0};
    m_pMath->TransformPoint(&src->x, &dst->x, R, t);
    m_pMath->TransformPoint(&src->nx, &dst->nx, R, kZero);
    dst->state = src->state;
}

void CQNLPtCloudFunc::InverseTransformPoint(const CQNLPt* src, CQNLPt* dst, const float* R,
                                            const float* t)
{
    static const float kZero[3] = {0, 0, 0};
    m_pMath->InverseTransformPoint(&src->x, &dst->x, R, t);
    m_pMath->InverseTransformPoint(&src->nx, &dst->nx, R, kZero);
    dst->state = src->state;
}

void CQNLPtCloudFunc::TransformCloud(CObjPtCloud* src, CObjPtCloud* dst, const float* R,
                                     const float* t)
{
    TransformCloudImpl(src, dst, R, t, false);
}

void CQNLPtCloudFunc::InverseTransformCloud(CObjPtCloud* src, CObjPtCloud* dst, const float* R,
                                            const float* t)
{
    TransformCloudImpl(src, dst, R, t, true);
}

void CQNLPtCloudFunc::TransformCloudImpl(CObjPtCloud* src, CObjPtCloud* dst, const float* R,
                                         const float* t, bool inverse)
{
    if (src == dst) {
        for (CQNLPt& p : dst->m_Points) {
            if (inverse)
                InverseTransformPoint(&p, &p, R, t);
            else
                TransformPoint(&p, &p, R, t);
        }
        // The points moved: the grid no longer fits and the centre is stale; the average
        // point distance is unchanged by a rigid motion.
        dst->DeleteGrid();
        dst->m_bCenterValid = false;
        dst->CalcBoundingBox();
        return;
    }
    dst->Clear();
    dst->m_Points.reserve(src->m_Points.size());
    dst->m_fAvgPointDistance = src->GetAvgPointDistance();
    if (!inverse)
        dst->m_nScanId = src->m_nScanId;
    for (const CQNLPt& p : src->m_Points) {
        // The whole record is carried over: colours of a colour scan and the per-point marks
        // belong to the points wherever they are moved.
        CQNLPt q = p;
        if (inverse)
            InverseTransformPoint(&p, &q, R, t);
        else
            TransformPoint(&p, &q, R, t);
        dst->m_Points.push_back(q);
    }
    dst->CalcBoundingBox();
}
