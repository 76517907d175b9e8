// Subvoxel refinement of the slices: around every cell that the iso surface crosses, the grey
// values of the 2R neighbourhood are shifted so that the midpoint of its darkest and brightest
// voxel falls onto the global level, scaled by the calibration factor; each voxel's refined
// value is the mean of its own value and all such contributions. Slice k is refined by the cell
// layers k - R .. k + R - 1; each work image lists the layers it still lacks, so consecutive
// slices reuse what their neighbours already applied.
#include <algorithm>

#include "ct/CQNLCTImageStack.h"

CQNLCTImageStack::WorkEntry* CQNLCTImageStack::GetWorkImage(int k)
{
    for (const auto& entry : m_WorkCache)
        if (entry->slice == k)
            return entry.get();
    const CQNLCTImage* org = GetOrgImage(k);
    if (!org)
        return nullptr;
    auto entry = std::make_unique<WorkEntry>();
    entry->slice = k;
    entry->image.SetSizeLike(*org);
    entry->image.CopyFrom(*org);
    entry->counts.assign(org->m_Values.size(), 1);
    const int R = m_nSubvoxel;
    if (R > 0)
        for (int l = std::max(k - R, 0); l <= std::min(k + R - 1, m_nSlices - 2); ++l)
            entry->pending.push_back(l);
    while (!m_WorkCache.empty() && int(m_WorkCache.size()) >= m_nCacheCapacity)
        m_WorkCache.pop_front();
    m_WorkCache.push_back(std::move(entry));
    return m_WorkCache.back().get();
}

void CQNLCTImageStack::TrimCaches(int low, int high)
{
    auto outside = [&](const auto& entry) { return entry->slice < low || entry->slice > high; };
    m_OrgCache.erase(std::remove_if(m_OrgCache.begin(), m_OrgCache.end(), outside), m_OrgCache.end());
    m_WorkCache.erase(std::remove_if(m_WorkCache.begin(), m_WorkCache.end(), outside), m_WorkCache.end());
}

void CQNLCTImageStack::ApplyLayer(int layer, const CQNLCTImage& a, const CQNLCTImage& b)
{
    const int R = m_nSubvoxel;
    const float t = m_fIsoLevel;
    const float g = m_fCalibration;
    const int k0 = std::max(layer - R + 1, 0), k1 = std::min(layer + R, m_nSlices - 1);
    float v[8];
    for (int c = 0; c + 1 < m_nColumns; ++c) {
        for (int r = 0; r + 1 < m_nRows; ++r) {
            GetCellCorners(a, b, c, r, v);
            const bool allAbove = std::all_of(v, v + 8, [](float x) { return x > 0; });
            const bool allBelow = std::all_of(v, v + 8, [](float x) { return x < 0; });
            if (allAbove || allBelow)
                continue;
            const int c0 = std::max(c - R + 1, 0), c1 = std::min(c + R, m_nColumns - 1);
            const int r0 = std::max(r - R + 1, 0), r1 = std::min(r + R, m_nRows - 1);
            float lo = 1e30f, hi = -1e30f;
            for (int k = k0; k <= k1; ++k) {
                const CQNLCTImage* org = GetOrgImage(k);
                if (!org)
                    continue;
                for (int m = c0; m <= c1; ++m)
                    for (int y = r0; y <= r1; ++y) {
                        lo = std::min(lo, org->Value(m, y));
                        hi = std::max(hi, org->Value(m, y));
                    }
            }
            for (int k = k0; k <= k1; ++k) {
                WorkEntry* work = GetWorkImage(k);
                const CQNLCTImage* org = GetOrgImage(k);
                if (!work || !org || std::find(work->pending.begin(), work->pending.end(), layer) == work->pending.end())
                    continue;
                for (int m = c0; m <= c1; ++m)
                    for (int y = r0; y <= r1; ++y) {
                        const float M = std::clamp((org->Value(m, y) - (lo + hi) / 2 + t) * g, 0.0f, 1.0f);
                        const size_t i = size_t(m) + size_t(y) * size_t(m_nColumns);
                        int& n = work->counts[i];
                        float& p = work->image.m_Values[i];
                        p = (float(n) * p + M) / float(n + 1);
                        ++n;
                    }
            }
        }
    }
}

const CQNLCTImage* CQNLCTImageStack::GetRefinedImage(int a)
{
    WorkEntry* w = GetWorkImage(a);
    if (!w)
        return nullptr;
    if (w->pending.empty())
        return &w->image;
    const std::vector<int> layers = w->pending;
    const int R = m_nSubvoxel;
    TrimCaches(std::max(a - R - 1, 0), std::min(a + R + 1, m_nSlices - 1));
    for (int l : layers) {
        // Copies: the slices of the box are fetched through the caches while the layer runs.
        const CQNLCTImage* pa = GetOrgImage(l);
        if (!pa)
            return nullptr;
        CQNLCTImage lower;
        lower.SetSizeLike(*pa);
        lower.CopyFrom(*pa);
        const CQNLCTImage* pb = GetOrgImage(l + 1);
        if (!pb)
            return nullptr;
        CQNLCTImage upper;
        upper.SetSizeLike(*pb);
        upper.CopyFrom(*pb);
        ApplyLayer(l, lower, upper);
    }
    for (int l : layers)
        for (int j = std::max(l - R + 1, 0); j <= std::min(l + R, m_nSlices - 1); ++j)
            if (WorkEntry* work = GetWorkImage(j)) {
                auto it = std::find(work->pending.begin(), work->pending.end(), l);
                if (it != work->pending.end())
                    work->pending.erase(it);
            }
    w = GetWorkImage(a);
    return w ? &w->image : nullptr;
}
