#pragma once
// Slices with profiles written by the test: a cylinder is sliced for the slice records (their
// directions and raw points), then each slice's profile and candidates are replaced.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_SliceData.h"

// n slices of a cylinder of radius 2 (their profiles still unset).
inline void SliceCylinder(CTesk_SliceData& data, int n)
{
    CTesk_PointCloud cloud(true);
    const int perRing = 4 * n;
    for (int j = 0; j <= 10; ++j)
        for (int k = 0; k < perRing; ++k) {
            const float a = 6.2831855f * (static_cast<float>(k) + 0.5f) / static_cast<float>(perRing);
            cloud.AddPoint(2 * std::cos(a), 2 * std::sin(a), 0.1f * static_cast<float>(j));
        }
    cloud.UpdateBox();
    data.SliceCloud(cloud, n, 2.5f * 6.2831855f / static_cast<float>(perRing));
}

// Gives the slice a profile of the (u, v) points (w = 0), flat turn values and the candidates.
inline void SetProfile(CTesk_SliceData& data, int slice, const std::vector<std::pair<float, float>>& uv,
                       std::vector<int> primary = {}, std::vector<int> secondary = {})
{
    CTesk_SliceData::OneSlice& s = data.Slice(slice);
    s.m_pProfile = std::make_unique<CTesk_PointCloud>(true);
    for (const auto& [u, v] : uv)
        s.m_pProfile->AddPoint(u, v, 0);
    s.m_pProfile->UpdateBox();
    s.m_TurnValues.assign(uv.size(), 0.0f);
    s.m_Primary = std::move(primary);
    s.m_Secondary = std::move(secondary);
}

// A column of 41 profile points at radius v, heights u = -3, -2.95, ... -1: index m is at
// u = -3 + 0.05 m (index 20 at u = -2).
inline std::vector<std::pair<float, float>> Column(float v = 4)
{
    std::vector<std::pair<float, float>> uv;
    for (int m = 0; m <= 40; ++m)
        uv.push_back({-3 + 0.05f * static_cast<float>(m), v});
    return uv;
}
