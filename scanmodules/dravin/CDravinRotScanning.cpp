#include "scanmodules/dravin/CDravinRotScanning.h"

#include <cmath>

void CDravinRotScanning::GetScanTransform(float angle, float* R, float* t) const
{
    const float* C = m_pCalibration->C;
    const float* c = m_pCalibration->c;
    const float co = std::cos(angle), si = std::sin(angle);
    const float Rz[9] = {co, -si, 0, si, co, 0, 0, 0, 1};
    // R = C Rz C^T; t = c - R c (into the axis frame, about its z axis, back).
    float CRz[9];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            CRz[3 * r + k] = C[3 * r] * Rz[k] + C[3 * r + 1] * Rz[3 + k] + C[3 * r + 2] * Rz[6 + k];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            R[3 * r + k] = CRz[3 * r] * C[3 * k] + CRz[3 * r + 1] * C[3 * k + 1] + CRz[3 * r + 2] * C[3 * k + 2];
    for (int r = 0; r < 3; ++r)
        t[r] = c[r] - (R[3 * r] * c[0] + R[3 * r + 1] * c[1] + R[3 * r + 2] * c[2]);
}
