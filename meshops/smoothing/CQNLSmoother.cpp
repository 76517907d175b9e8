/*
 * Smooths an ordered polyline by replacing each point, and each normal, with the mean or median of
 * a window along the line. A pass copies the current values into m_X, m_Y and m_Z, filters them
 * into m_Out and writes them back, so no point sees a neighbour already smoothed in the same pass.
 * Positions and normals share these buffers, so one must be written back before the other is
 * loaded, and one object must not serve two threads at once.
 */
#include "meshops/smoothing/CQNLSmoother.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"

CQNLSmoother::CQNLSmoother() = default;

CQNLSmoother::~CQNLSmoother() = default;

void CQNLSmoother::GatherWindow(int i, int closed, int b, const std::vector<float>& x,
                                const std::vector<float>& y, const std::vector<float>& z,
                                std::vector<float>& wx, std::vector<float>& wy,
                                std::vector<float>& wz)
{
    wx.clear();
    wy.clear();
    wz.clear();
    const int n = static_cast<int>(x.size());
    if (n == 0 || i < 0 || i >= n)
        return;
    b = std::max(b, 0);
    int from, to;
    // A closed line wraps round: with 10 points, b = 2 and i = 0 the window is 8, 9, 0, 1, 2.
    if (closed != 0) {
        from = i - b;
        to = i + b;
    } else {
        // On an open line the window shrinks equally on both sides: with 10 points, b = 3 and i =
        // 1 it covers 0 to 2. End points get a window of one and keep their place, and the point
        // itself remains in the middle, as WindowMean expects.
        const int h = std::min({b, i, n - 1 - i});
        from = i - h;
        to = i + h;
    }
    for (int k = from; k <= to; ++k) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again: -2 with n = 10 gives 8.
        const int j = ((k % n) + n) % n;
        wx.push_back(x[j]);
        wy.push_back(y[j]);
        wz.push_back(z[j]);
    }
}

void CQNLSmoother::WindowMean(const std::vector<float>& wx, const std::vector<float>& wy,
                              const std::vector<float>& wz, float limit, float* out)
{
    const size_t count = wx.size();
    if (count == 0)
        return;
    float sx = 0, sy = 0, sz = 0;
    for (size_t k = 0; k < count; ++k) {
        sx += wx[k];
        sy += wy[k];
        sz += wz[k];
    }
    const float c = static_cast<float>(count);
    out[0] = sx / c;
    out[1] = sy / c;
    out[2] = sz / c;
    // A negative limit means unlimited movement, while 0 holds the point where it was.
    if (limit < 0.0f)
        return;
    // GatherWindow fills an odd number of entries, so the middle one is the unsmoothed point.
    const size_t mid = count / 2;
    const float dx = out[0] - wx[mid], dy = out[1] - wy[mid], dz = out[2] - wz[mid];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Too long a move is shortened along its direction: an offset of (3, 4, 0) with limit 2
    // becomes (1.2, 1.6, 0). As d exceeds a limit of at least 0, the division is never by zero.
    if (d > limit) {
        out[0] = wx[mid] + dx / d * limit;
        out[1] = wy[mid] + dy / d * limit;
        out[2] = wz[mid] + dz / d * limit;
    }
}

void CQNLSmoother::WindowMedian(std::vector<float>& wx, std::vector<float>& wy,
                                std::vector<float>& wz, float* out)
{
    // Needs a non-empty window and reorders it. Each coordinate is chosen separately, so the
    // result need not be one of the window's points.
    const size_t mid = wx.size() / 2;
    std::nth_element(wx.begin(), wx.begin() + mid, wx.end());
    std::nth_element(wy.begin(), wy.begin() + mid, wy.end());
    std::nth_element(wz.begin(), wz.begin() + mid, wz.end());
    out[0] = wx[mid];
    out[1] = wy[mid];
    out[2] = wz[mid];
}

void CQNLSmoother::FilterPass(const std::vector<float>& x, const std::vector<float>& y,
                              const std::vector<float>& z, int filterType, int b, int closed,
                              float limit, std::vector<float>& out)
{
    const int n = static_cast<int>(x.size());
    out.resize(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        GatherWindow(i, closed, b, x, y, z, m_Wx, m_Wy, m_Wz);
        // Type 1 is the mean and every other value the median; limit acts on the mean only.
        if (filterType == 1)
            WindowMean(m_Wx, m_Wy, m_Wz, limit, &out[3 * i]);
        else
            WindowMedian(m_Wx, m_Wy, m_Wz, &out[3 * i]);
    }
}

bool CQNLSmoother::FilterNormalsPass(CObjPtCloud& work, int filterType, int b, int closed,
                                     float limit)
{
    std::vector<CQNLPt>& P = work.m_Points;
    const size_t n = P.size();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = P[i];
        const float len2 = p.nx * p.nx + p.ny * p.ny + p.nz * p.nz;
        // Accepts lengths of roughly 0.95 to 1.05. The test runs during loading, before any normal
        // is written, so a single unsuitable normal leaves all of them unchanged for this pass.
        if (len2 < 0.9f || len2 > 1.1f)
            return false;
        m_X[i] = p.nx;
        m_Y[i] = p.ny;
        m_Z[i] = p.nz;
    }
    FilterPass(m_X, m_Y, m_Z, filterType, b, closed, limit, m_Out);
    for (size_t i = 0; i < n; ++i) {
        float* v = &m_Out[3 * i];
        // Averaging unit vectors that differ gives a shorter one, and separate medians need not
        // have unit length; without this step the next pass could fail the length test.
        m_pMath->Normalize(v[0], v[1], v[2]);
        P[i].nx = v[0];
        P[i].ny = v[1];
        P[i].nz = v[2];
    }
    return true;
}

int CQNLSmoother::SmoothPolyline(CObjPtCloud* src, int filterType, int b, int closed,
                                 CObjPtCloud* dst, int iterations, float limit, bool stopOnEsc)
{
    return SmoothPolylineImpl(src, MoveCheck(), filterType, b, closed, dst, iterations, limit, stopOnEsc);
}

int CQNLSmoother::SmoothPolylineImpl(CObjPtCloud* src, const MoveCheck& allowMove,
                                     int filterType, int b, int closed, CObjPtCloud* dst,
                                     int iterations, float limit, bool stopOnEsc)
{
    // A negative half window would leave empty windows: it is taken as 0.
    b = std::max(b, 0);
    const int n = src->GetNumPoints();
    // With fewer points than one full window, such as under 7 for b = 3, dst is left untouched and
    // the result is 0.
    if (n < 2 * b + 1)
        return 0;
    CObjPtCloud work;
    // Working on a copy keeps src intact while the passes run and allows dst to be the same
    // object.
    work = *src;
    // Sharing the limit over the passes bounds the total move of the mean filter: 0.6 over 3
    // passes allows 0.2 each. A negative limit stays negative, so it still means unlimited.
    const float limitPerPass = iterations > 0 ? limit / static_cast<float>(iterations) : limit;
    m_X.resize(n);
    m_Y.resize(n);
    m_Z.resize(n);
    m_Wx.reserve(2 * b + 1);
    m_Wy.reserve(2 * b + 1);
    m_Wz.reserve(2 * b + 1);
    std::vector<CQNLPt>& P = work.m_Points;
    // A pass is short, so the bar's moves (a thousand at most) are where ESC is looked for.
    CQNLProgressSteps steps(stopOnEsc);
    for (int pass = 0; pass < iterations; ++pass) {
        // Stopping returns before dst is assigned, so no half-smoothed line gets out.
        if (pass > 0 && steps.Show(pass, iterations))
            return kQnlStopped;
        for (int i = 0; i < n; ++i) {
            m_X[i] = P[i].x;
            m_Y[i] = P[i].y;
            m_Z[i] = P[i].z;
        }
        FilterPass(m_X, m_Y, m_Z, filterType, b, closed, limitPerPass, m_Out);
        for (int i = 0; i < n; ++i) {
            const float* q = &m_Out[3 * i];
            if (allowMove) {
                const float old[3] = {m_X[i], m_Y[i], m_Z[i]};
                // A refused point keeps its position for this pass only and is tried again in the
                // next. Its neighbours' results are already computed, so they do not depend on the
                // refusal.
                if (!allowMove(old, q))
                    continue;
            }
            P[i].x = q[0];
            P[i].y = q[1];
            P[i].z = q[2];
        }
        // Must follow the write-back of positions, because it overwrites m_X, m_Y, m_Z and m_Out.
        // Its result is ignored: positions are smoothed even when the normals are not suitable.
        FilterNormalsPass(work, filterType, b, closed, limitPerPass);
    }
    *dst = work;
    // The points have moved, so the grid, centre and box belonging to the old positions cannot be
    // kept.
    dst->DeleteGrid();
    dst->m_bCenterValid = false;
    dst->CalcBoundingBox();
    return 0;
}

void CQNLSmoother::SmoothPolylineNormals(CObjPtCloud* src, int filterType, int b, int closed,
                                         CObjPtCloud* dst, int iterations, float limit)
{
    b = std::max(b, 0);
    const int n = src->GetNumPoints();
    if (n < 2 * b + 1)
        return;
    CObjPtCloud work;
    work.m_Points = src->m_Points;
    const float limitPerPass = iterations > 0 ? limit / static_cast<float>(iterations) : limit;
    // FilterNormalsPass writes these by index and does not size them itself.
    m_X.resize(n);
    m_Y.resize(n);
    m_Z.resize(n);
    for (int pass = 0; pass < iterations; ++pass)
        FilterNormalsPass(work, filterType, b, closed, limitPerPass);
    if (dst == src) {
        // Only normals changed: the grid and the box of the polyline stay valid.
        for (int i = 0; i < n; ++i) {
            dst->m_Points[i].nx = work.m_Points[i].nx;
            dst->m_Points[i].ny = work.m_Points[i].ny;
            dst->m_Points[i].nz = work.m_Points[i].nz;
        }
        return;
    }
    // work received only the points, so the remaining data must be added before the assignment
    // replaces dst.
    work.m_fAvgPointDistance = src->m_fAvgPointDistance;
    work.m_bHasNormals = src->m_bHasNormals;
    work.CopyAttributes(src);
    *dst = work;
}
