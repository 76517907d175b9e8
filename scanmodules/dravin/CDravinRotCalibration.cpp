/*
 * Holds the process-wide calibration record and the pointer to the source that fills it, and
 * checks whether the record can place scans. Readers share the record by pointer, so a later load
 * reaches them too.
 */
#include "scanmodules/dravin/CDravinRotCalibration.h"

#include <cmath>

namespace {
CDravinCalibrationSource* g_pSource = nullptr;
} // namespace

CDravinRotCalibration* GetRotScanStaticCell()
{
    static CDravinRotCalibration record{};
    return &record;
}

void SetQnlDravinCalibrationSource(CDravinCalibrationSource* source)
{
    g_pSource = source;
}

int QnlLoadDravinCalibration()
{
    return g_pSource ? g_pSource->FillCalibration(*GetRotScanStaticCell()) : -1;
}

void QnlDravinDisplacementDirection(const CDravinRotCalibration& r, float* d)
{
    for (int i = 0; i < 3; ++i)
        d[i] = r.A[i] * r.v[0] + r.A[3 + i] * r.v[1] + r.A[6 + i] * r.v[2];
}

bool QnlDravinCalibrationUsable(const CDravinRotCalibration& r)
{
    float d[3];
    QnlDravinDisplacementDirection(r, d);
    // Written as a negated comparison so that a NaN direction is refused along with the zero one.
    if (!(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 0.0f))
        return false;
    for (int row = 0; row < 3; ++row) {
        const float* C = r.C + 3 * row;
        if (std::fabs(C[0] * C[0] + C[1] * C[1] + C[2] * C[2] - 1.0f) > 1e-3f)
            return false;
    }
    return true;
}
