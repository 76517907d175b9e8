// The cut of the stump along its line: every slice gets a plane through its line point, tilted
// about the line's horizontal tangent so that it separates the profile above the line from the
// profile below; slices without an acceptable plane take the middle of their neighbours'; every
// stump point is kept when it lies on the upper side of its slice's plane. Everything is in the
// frame whose axis is the z axis.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"

namespace {

constexpr int kTilts = 90;  // tilt index t stands for 2 t degrees

// The middle of two tilt indices the short way round: indices are circular (0 and 89 stand for
// 0 and 178 degrees, nearly the same plane).
int MiddleTilt(int a, int b)
{
    return std::abs(b - a) <= kTilts / 2 ? (a + b) / 2 : ((a + b + kTilts) / 2) % kTilts;
}

} // namespace

const CTesk_Point* CTesk_PrepLineFinder::LinePoint(int i)
{
    const int n = m_SliceData.GetNumSlices();
    int index = -1;
    const CTesk_PointCloud* profile = m_SliceData.GetSlice((i % n + n) % n, index);
    return profile->GetPoint(index);
}

void CTesk_PrepLineFinder::TiltedNormal(int i, int t, float* normal)
{
    const CTesk_Point* P = LinePoint(i);
    const CTesk_Point* Q = LinePoint(i + 1);
    const float D[3] = {P->x - Q->x, P->y - Q->y, P->z - Q->z};
    const float H[3] = {P->x, P->y, 0}, up[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    float T[3];
    m_TeskMath.CrossProduct(up, H, T);
    float S[3] = {H[0], H[1], H[2]};
    m_TeskMath.RotateAboutAxis(S, origin, T, static_cast<float>(2 * t));
    m_TeskMath.CrossProduct(S, D, normal);
}

bool CTesk_PrepLineFinder::FindCutPlane(int i, float* normal, bool& flag, int& tilt)
{
    int L = -1;
    const CTesk_PointCloud& profile = *m_SliceData.GetSlice(i, L);
    const CTesk_Point* P = profile.GetPoint(L);
    const int count = profile.GetNumPoints();
    bool separates[kTilts];
    bool any = false;
    for (int k = 0; k < kTilts; ++k) {
        float N[3];
        TiltedNormal(i, k, N);
        auto side = [&](int x) {
            const CTesk_Point* X = profile.GetPoint(x);
            const float d[3] = {P->x - X->x, P->y - X->y, P->z - X->z};
            return m_TeskMath.DotProduct(d, N);
        };
        // One side for all points above the line and one for all below; the first point below
        // must not lie on the strict side of the last point above.
        auto oneSide = [&](int first, int last) {
            bool negative = false, other = false;
            for (int x = first; x <= last; ++x)
                (side(x) < 0 ? negative : other) = true;
            return !(negative && other);
        };
        bool ok = oneSide(0, L - 1) && oneSide(L + 1, count - 1);
        if (ok && L + 1 < count && L > 0) {
            const float before = side(L - 1), after = side(L + 1);
            ok = !((before < 0 && after < 0) || (before > 0 && after > 0));
        }
        separates[k] = ok;
        any = any || ok;
    }
    if (!any) {
        m_pMonitor->LogFormat("Error! No cut plane found at slice %i\n", i);
        return false;
    }
    const int t = ChooseTilt(separates);
    TiltedNormal(i, t, normal);
    flag = normal[2] < 0;
    if (t >= 26 && t <= 65) {
        m_pMonitor->LogFormat("Cut plane seems suspicious and was refused in slice %i\n", i);
        return false;
    }
    tilt = t;
    return true;
}

int CTesk_PrepLineFinder::ChooseTilt(const bool* separates)
{
    // Two laps, so that a run through index 89 to index 0 is counted whole; a run still open at
    // the end of the second lap does not count.
    int t = 0, best = 0, start = -1;
    for (int step = 0; step < 2 * kTilts; ++step) {
        const bool sep = separates[step % kTilts];
        if (sep && start < 0) {
            start = step;
        } else if (!sep && start >= 0) {
            if (step - start > best) {
                best = step - start;
                t = ((start + step) / 2) % kTilts;
            }
            start = -1;
        }
    }
    return t;
}

void CTesk_PrepLineFinder::InterpolateCutPlane(int a, int b, int j, float* normal, bool& flag)
{
    TiltedNormal(j, MiddleTilt(a, b), normal);
    flag = normal[2] < 0;
}

int CTesk_PrepLineFinder::SliceOfPoint(const CTesk_Point& p) const
{
    const int n = m_SliceData.GetNumSlices();
    float ab[2] = {p.x, p.y};
    m_TeskMath.Normalize2D(ab);
    const float a = ab[0], b = ab[1];
    const float phi = std::acos(std::fabs(a)) * 57.2957763671875f;
    const int g = static_cast<int>(std::floor(phi / (360.0f / static_cast<float>(n))));
    int slice;
    if (a >= 0 && b <= 0)
        slice = g;
    else if (a > 0 && b > 0)
        slice = n - g - 1;
    else if (a <= 0 && b > 0)
        slice = n / 2 + g;
    else
        slice = n / 2 - g - 1;
    return std::clamp(slice, 0, n - 1);
}

bool CTesk_PrepLineFinder::CutCloud(CTesk_PointCloud& stump, CTesk_PointCloud& cut)
{
    const int n = m_SliceData.GetNumSlices();
    std::vector<float> normals(static_cast<size_t>(3 * n), 0.0f);
    std::vector<char> flags(static_cast<size_t>(n), 0), found(static_cast<size_t>(n), 0);
    std::vector<int> tilts(static_cast<size_t>(n), 0);
    int first = -1;
    for (int i = 0; i < n; ++i) {
        bool flag = false;
        found[static_cast<size_t>(i)] = FindCutPlane(i, &normals[static_cast<size_t>(3 * i)], flag, tilts[static_cast<size_t>(i)]);
        flags[static_cast<size_t>(i)] = flag;
        if (found[static_cast<size_t>(i)] && first < 0)
            first = i;
    }
    if (first < 0) {
        // Without any plane of its own there is nothing to interpolate from.
        m_pMonitor->Log("Error! No cut plane found in any slice\n");
        return false;
    }
    auto at = [n](int p) { return static_cast<size_t>(p % n); };
    for (int p = first; p < first + 2 * n; ++p) {
        if (found[at(p)])
            continue;
        int end = p;
        while (!found[at(end)])
            ++end;
        const int before = tilts[at(p - 1 + n)], after = tilts[at(end)];
        for (int q = p; q < end; ++q) {
            bool flag = false;
            InterpolateCutPlane(before, after, static_cast<int>(at(q)), &normals[3 * at(q)], flag);
            flags[at(q)] = flag;
            tilts[at(q)] = MiddleTilt(before, after);
            found[at(q)] = 1;
            m_pMonitor->LogFormat("Cut plane %i corrected by middle of nb's\n", q);
        }
        p = end;
    }
    for (const CTesk_Point* X : stump.GetPoints()) {
        const int s = SliceOfPoint(*X);
        const CTesk_Point* P = LinePoint(s);
        const float* N = &normals[static_cast<size_t>(3 * s)];
        const float d[3] = {P->x - X->x, P->y - X->y, P->z - X->z};
        const float o = m_TeskMath.DotProduct(d, N);
        if ((o >= 0 && flags[static_cast<size_t>(s)]) || (o <= 0 && !flags[static_cast<size_t>(s)]))
            cut.AddPoint(X->x, X->y, X->z);
    }
    return true;
}
