#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

#include <omp.h>

#include "core/services/QnlThreads.h"

#include "objects/CObjPtCloud.h"

namespace {

// One thread for small clouds, all processors otherwise (the program-wide rule).
int ThreadsFor(size_t count)
{
    return QnlThreads::For(count);
}

} // namespace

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
    const int n = static_cast<int>(src->m_Points.size());
    // Every point is moved on its own: the loop writes pre-sized slots in parallel.
    auto move = [&](const CQNLPt& p, CQNLPt& q) {
        if (inverse)
            InverseTransformPoint(&p, &q, R, t);
        else
            TransformPoint(&p, &q, R, t);
    };
    if (src == dst) {
        std::vector<CQNLPt>& P = dst->m_Points;
#pragma omp parallel for num_threads(ThreadsFor(P.size()))
        for (int i = 0; i < n; ++i)
            move(P[i], P[i]);
        // The points moved: the grid no longer fits and the centre is stale; the average
        // point distance is unchanged by a rigid motion.
        dst->DeleteGrid();
        dst->m_bCenterValid = false;
        dst->CalcBoundingBox();
        return;
    }
    dst->Clear();
    dst->m_fAvgPointDistance = src->GetAvgPointDistance();
    if (!inverse)
        dst->m_nScanId = src->m_nScanId;
    // The whole record is carried over: colours of a colour scan and the per-point marks
    // belong to the points wherever they are moved.
    dst->m_Points = src->m_Points;
    std::vector<CQNLPt>& P = dst->m_Points;
#pragma omp parallel for num_threads(ThreadsFor(P.size()))
    for (int i = 0; i < n; ++i)
        move(P[i], P[i]);
    dst->CalcBoundingBox();
}
