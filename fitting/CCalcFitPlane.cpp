#include "fitting/CCalcFitPlane.h"

#include <cstddef>

extern "C" void sgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, float* a,
                        const int* lda, float* s, float* u, const int* ldu, float* vt,
                        const int* ldvt, float* work, const int* lwork, int* info, size_t jobuLen,
                        size_t jobvtLen);

void CCalcFitPlane::CalcPtrsCentroid(const std::vector<CQNLPt*>& points, float* centre)
{
    centre[0] = centre[1] = centre[2] = 0.0f;
    if (points.empty())
        return;
    float lo[3] = {points[0]->x, points[0]->y, points[0]->z};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (const CQNLPt* p : points) {
        const float c[3] = {p->x, p->y, p->z};
        for (int k = 0; k < 3; ++k) {
            if (c[k] < lo[k])
                lo[k] = c[k];
            if (c[k] > hi[k])
                hi[k] = c[k];
        }
    }
    const float b[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    float sum[3] = {0, 0, 0};
    for (const CQNLPt* p : points) {
        sum[0] += p->x - b[0];
        sum[1] += p->y - b[1];
        sum[2] += p->z - b[2];
    }
    const float count = static_cast<float>(points.size());
    for (int k = 0; k < 3; ++k)
        centre[k] = sum[k] / count + b[k];
}

int CCalcFitPlane::FitPlanePtrs(const std::vector<CQNLPt*>& points, float* centre, float* normal)
{
    if (points.size() < 3)
        return -1;
    CalcPtrsCentroid(points, centre);

    float sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (const CQNLPt* p : points) {
        const float dx = p->x - centre[0], dy = p->y - centre[1], dz = p->z - centre[2];
        sxx += dx * dx;
        syy += dy * dy;
        szz += dz * dz;
        sxy += dx * dy;
        sxz += dx * dz;
        syz += dy * dz;
    }
    // Symmetric scatter matrix, column by column.
    float a[9] = {sxx, sxy, sxz, sxy, syy, syz, sxz, syz, szz};
    float s[3], u[9], vt[9], work[100];
    const int three = 3, lwork = 100;
    int info = 0;
    sgesvd_("A", "N", &three, &three, a, &three, s, u, &three, vt, &three, work, &lwork, &info, 1, 1);
    if (info != 0)
        return -1;
    // Singular values come in decreasing order: the third left singular vector is the
    // direction of least spread.
    normal[0] = u[6];
    normal[1] = u[7];
    normal[2] = u[8];
    return 0;
}
