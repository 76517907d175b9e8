// Grey values along a segment of the current slice (a grid walk over its pixels) and between two
// picked points seen along the view direction; navigation to a slice by a typed number.
#include <algorithm>
#include <cmath>

#include "ct/CQNLCTImageStack.h"
#include "platform/StrFormat.h"

int CQNLCTImageStack::GotoImage(const SliceNumberPrompt& ask)
{
    int number = m_nCurrent + 1;
    if (!ask || !ask(number, StrFormat("out of %d", m_nSlices)))
        return -1;
    return GotoSlice(number);
}

float CQNLCTImageStack::CurrentSliceZ() const
{
    return float(m_nCurrent) * m_fSliceSpacing + m_VolumeBox[4];
}

void CQNLCTImageStack::SampleProfile(const float* p, const float* q, std::vector<float>& values)
{
    values.clear();
    const float length = std::hypot(q[0] - p[0], q[1] - p[1]);
    if (!(length > 0) || m_nColumns < 1 || m_nRows < 1)
        return;
    float d[3] = {(q[0] - p[0]) / length, (q[1] - p[1]) / length, 0};
    const int stepX = d[0] < 0 ? -1 : 1, stepY = d[1] < 0 ? -1 : 1;
    const float xMin = m_VolumeBox[0], yMin = m_VolumeBox[2];
    const float sx = m_fSpacingX, sy = m_fSpacingY;
    auto inside = [&](int i, int j) { return i >= 0 && j >= 0 && i < m_nColumns && j < m_nRows; };
    int i = int(std::floor((p[0] - xMin) / sx)), j = int(std::floor((p[1] - yMin) / sy));
    if (!inside(i, j)) {
        float hit[3];
        if (!m_pMath->IntersectRayBox(p, d, m_VolumeBox[0], m_VolumeBox[1], m_VolumeBox[2], m_VolumeBox[3],
                                      m_VolumeBox[4], m_VolumeBox[5], hit, nullptr))
            return;
        i = std::clamp(int(std::floor((hit[0] - xMin) / sx)), 0, m_nColumns - 1);
        j = std::clamp(int(std::floor((hit[1] - yMin) / sy)), 0, m_nRows - 1);
    }
    // Nearly axis-parallel directions get a tiny component with their sign (0 counts as
    // positive), so that both step lengths stay finite.
    const float eps = 0.001f * sx;
    for (int a = 0; a < 2; ++a)
        if (std::fabs(d[a]) < eps)
            d[a] = d[a] < 0 ? -eps : eps;
    const float tDeltaX = sx / std::fabs(d[0]), tDeltaY = sy / std::fabs(d[1]);
    const float pq2 = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]);
    // Squared x-y distance from p to where the ray enters pixel (i, j) (p itself when it lies
    // in the pixel): the walk ends once that entry lies beyond q.
    auto entryDistance2 = [&](int ci, int cj) {
        const float lo[2] = {xMin + float(ci) * sx, yMin + float(cj) * sy};
        const float hi[2] = {lo[0] + sx, lo[1] + sy};
        float tEnter = 0;
        for (int a = 0; a < 2; ++a) {
            const float t0 = (lo[a] - p[a]) / d[a], t1 = (hi[a] - p[a]) / d[a];
            tEnter = std::max(tEnter, std::min(t0, t1));
        }
        const float ex = d[0] * tEnter, ey = d[1] * tEnter;
        return ex * ex + ey * ey;
    };
    if (entryDistance2(i, j) > pq2 + eps)
        return;
    const float borderX = xMin + float(stepX > 0 ? i + 1 : i) * sx;
    const float borderY = yMin + float(stepY > 0 ? j + 1 : j) * sy;
    float tMaxX = (borderX - p[0]) / d[0], tMaxY = (borderY - p[1]) / d[1];
    for (;;) {
        values.push_back(GetGreyValue(i, j));
        if (tMaxY > tMaxX) {
            i += stepX;
            if (i < 0 || i >= m_nColumns)
                break;
            tMaxX += tDeltaX;
        } else {
            j += stepY;
            if (j < 0 || j >= m_nRows)
                break;
            tMaxY += tDeltaY;
        }
        if (entryDistance2(i, j) > pq2 + eps)
            break;
    }
}

bool CQNLCTImageStack::ProfileBetweenRays(const float* a, const float* b, const float* dir, std::vector<float>& values)
{
    values.clear();
    const float plane[3] = {0, 0, CurrentSliceZ()}, normal[3] = {0, 0, 1};
    float p[3], q[3];
    if (!m_pMath->IntersectLinePlane(a, dir, plane, normal, p) || !m_pMath->IntersectLinePlane(b, dir, plane, normal, q))
        return false;
    SampleProfile(p, q, values);
    return true;
}
