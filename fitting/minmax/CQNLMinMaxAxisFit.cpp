/*
 * Supplies the shared geometry for fits whose element is the z axis of the working frame: the
 * radius comes from working x and y, the height along the axis from working z.
 */
#include "fitting/minmax/CQNLMinMaxAxisFit.h"

#include <algorithm>
#include <cmath>

void CQNLMinMaxAxisFit::CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination)
{
    float A[3], U[3], W[3] = {0, 0, 0};
    FrameOrigin(A);
    FrameAxis(U);
    if (source != destination)
        *destination = *source;
    // W gives points exactly on the axis, where rho is 0, a direction to move in.
    PerpendicularVector(U, W);
    for (CQNLPt& p : destination->m_Points) {
        const float r = ProbeRadius(p);
        float t = 0.0f, F[3];
        const float rho = m_pMath->ProjectPointOnLine(&p.x, A, U, &t, F);
        if (rho > 0.0f) {
            p.x += (p.x - F[0]) * r / rho, p.y += (p.y - F[1]) * r / rho, p.z += (p.z - F[2]) * r / rho;
        } else {
            p.x += W[0] * r, p.y += W[1] * r, p.z += W[2] * r;
        }
    }
    destination->CalcBoundingBox();
}

int CQNLMinMaxAxisFit::AxisGradient(const float* point, std::vector<float>& row) const
{
    float q[3];
    ToWorking(point, q);
    const float s = q[0] * q[0] + q[1] * q[1];
    if (s < m_fDegenerateLimit)
        return -1;
    const float rho = std::sqrt(s);
    // For q = (3, 4, 10), rho is 5 and the row is (8, -6, -0.6, -0.8); the angle entries grow with
    // the height.
    row[0] = q[1] * q[2] / rho;
    row[1] = -q[0] * q[2] / rho;
    row[2] = -q[0] / rho;
    row[3] = -q[1] / rho;
    return 0;
}

void CQNLMinMaxAxisFit::HeightRange(CObjPtCloud* cloud, float& zMin, float& zMax) const
{
    zMin = zMax = 0.0f;
    // The first point sets both limits, so heights from 5 to 8 yield 5 and 8, not 0 and 8; an
    // empty cloud yields 0 and 0.
    bool first = true;
    for (const CQNLPt& p : cloud->m_Points) {
        float q[3];
        ToWorking(&p.x, q);
        zMin = first ? q[2] : std::min(zMin, q[2]);
        zMax = first ? q[2] : std::max(zMax, q[2]);
        first = false;
    }
}

float CQNLMinMaxAxisFit::AxisDistance(const float* point, float* q) const
{
    ToWorking(point, q);
    return std::sqrt(q[0] * q[0] + q[1] * q[1]);
}
