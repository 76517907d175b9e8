// Ordering and analysis of the slice profiles: shuffled profile points come back in profile
// order, chains join at their nearest ends, the corner bucket of a vertex, the top-down
// orientation, merged profile points, turn values and the candidate rules of the trackers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_SliceData.h"

namespace {

// Points (u, v) in a new owning cloud (w = 0), box set.
std::unique_ptr<CTesk_PointCloud> Profile(const std::vector<std::pair<float, float>>& uv)
{
    auto cloud = std::make_unique<CTesk_PointCloud>(true);
    for (const auto& [u, v] : uv)
        cloud->AddPoint(u, v, 0);
    cloud->UpdateBox();
    return cloud;
}

// A cylinder wall of radius 2 about the z axis, 60 points per ring, rings every 0.1 up to 3.
void AddWall(CTesk_PointCloud& cloud)
{
    for (int j = 0; j <= 30; ++j)
        for (int k = 0; k < 60; ++k) {
            const float a = 6.2831855f * (static_cast<float>(k) + 0.5f) / 60;
            cloud.AddPoint(2 * std::cos(a), 2 * std::sin(a), 0.1f * static_cast<float>(j));
        }
    cloud.UpdateBox();
}

// An L-shaped profile in the slice frame: down the wall at radius 3, then out along a ledge,
// every 0.05; the arc length of each point is kept in its key for the check.
std::vector<std::pair<float, float>> LProfile()
{
    std::vector<std::pair<float, float>> uv;
    for (int k = 0; k <= 60; ++k)
        uv.push_back({-6 + 0.05f * static_cast<float>(k), 3});
    for (int k = 1; k <= 40; ++k)
        uv.push_back({-3, 3 + 0.05f * static_cast<float>(k)});
    return uv;
}

TEST(TeskSliceProfiles, ShuffledProfileComesBackInOrder)
{
    const std::vector<std::pair<float, float>> ordered = LProfile();
    std::vector<std::pair<float, float>> shuffled = ordered;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    auto raw = Profile(shuffled);
    CTesk_SliceData data;
    data.SortProfile(*raw, 0.7f, 0.225f);  // 14 and 4.5 times the spacing
    ASSERT_EQ(raw->GetNumPoints(), static_cast<int>(ordered.size()));
    // The order runs from one end to the other: either way round, every point matches.
    const bool forward = raw->GetPoint(0)->x == ordered.front().first && raw->GetPoint(0)->y == ordered.front().second;
    for (size_t k = 0; k < ordered.size(); ++k) {
        const auto& e = forward ? ordered[k] : ordered[ordered.size() - 1 - k];
        EXPECT_EQ(raw->GetPoint(static_cast<int>(k))->x, e.first) << k;
        EXPECT_EQ(raw->GetPoint(static_cast<int>(k))->y, e.second) << k;
    }
}

TEST(TeskSliceProfiles, TinyProfilesKeepTheirOrder)
{
    CTesk_SliceData data;
    auto two = Profile({{1, 1}, {0, 0}});
    data.SortProfile(*two, 0.7f, 0.2f);
    EXPECT_EQ(two->GetPoint(0)->x, 1);
    // All points in one cell: the polyline has one vertex and nothing moves.
    auto cell = Profile({{0.05f, 0.01f}, {0.01f, 0.02f}, {0.03f, 0.0f}});
    data.SortProfile(*cell, 0.7f, 1.0f);
    EXPECT_EQ(cell->GetPoint(0)->x, 0.05f);
    EXPECT_EQ(cell->GetPoint(1)->x, 0.01f);
    EXPECT_EQ(cell->GetPoint(2)->x, 0.03f);
}

// Two chains whose first points are the closest pair: the first chain backwards, then the
// second forwards.
TEST(TeskSliceProfiles, ChainsJoinAtTheirNearestEnds)
{
    CTesk_PointCloud points(true);
    for (float x : {1.0f, 2.0f, 3.0f, -1.0f, -2.0f, -3.0f})
        points.AddPoint(x, 0, 0);
    std::vector<std::unique_ptr<CTesk_PointCloud>> chains;
    for (int c = 0; c < 2; ++c) {
        chains.push_back(std::make_unique<CTesk_PointCloud>(false));
        for (int k = 0; k < 3; ++k)
            chains.back()->PushPoint(points.GetPoint(3 * c + k));
    }
    CTesk_SliceData data;
    data.JoinChains(chains);
    ASSERT_EQ(chains.size(), 1u);
    std::vector<float> xs;
    for (const CTesk_Point* p : chains[0]->GetPoints())
        xs.push_back(p->x);
    EXPECT_EQ(xs, (std::vector<float>{3, 2, 1, -1, -2, -3}));
}

TEST(TeskSliceProfiles, PointOnAMiddleVertexIsInItsCorner)
{
    CTesk_PointCloud polyline(true);
    polyline.AddPoint(0, 0, 0);
    polyline.AddPoint(1, 0, 0);
    polyline.AddPoint(1, 1, 0);
    for (int i = 0; i < 3; ++i)
        polyline.GetPoint(i)->state = i;
    CTesk_SliceData data;
    struct Case {
        float x, y;
        int corner, bucket;
        float key;
    } cases[] = {
        {1, 0, 1, 0, 0},           // on the vertex: corner bucket of vertex 1, key 0
        {0.5f, -0.1f, 0, 1, 0.5f}, // on the segment before: S[1], key along it
        {1.1f, 0.4f, 0, 2, 0.4f},  // on the segment after: S[2]
        {1.2f, -0.2f, 1, 0, 0},    // outside the vertex: corner, key (h + r) / |P - V| = 0
    };
    for (const Case& c : cases) {
        CTesk_Point p(c.x, c.y, 0);
        int bucket = -1;
        EXPECT_EQ(data.ClassifyAtVertex(p, *polyline.GetPoint(0), *polyline.GetPoint(1), *polyline.GetPoint(2), bucket),
                  c.corner)
            << c.x << "," << c.y;
        EXPECT_EQ(bucket, c.bucket) << c.x << "," << c.y;
        EXPECT_NEAR(p.key, c.key, 1e-6) << c.x << "," << c.y;
    }
}

// After the orientation every slice's raw profile runs from its top (smallest u) down.
TEST(TeskSliceProfiles, OrientationRunsTopDown)
{
    CTesk_PointCloud cloud(true);
    AddWall(cloud);
    CTesk_SliceData data;
    ASSERT_EQ(data.SliceCloud(cloud, 8, 0.25f), 0);
    data.SortSlices(1.4f, 0.45f);
    // Turn one profile upside down: the orientation puts it back.
    data.Slice(3).m_pRawPoints->Reverse();
    data.OrientSlices();
    for (int k = 0; k < data.GetNumSlices(); ++k) {
        const CTesk_PointCloud& raw = *data.Slice(k).m_pRawPoints;
        EXPECT_LT(raw.GetPoint(0)->x, raw.GetPoint(raw.GetNumPoints() - 1)->x) << k;
        for (int i = 1; i < raw.GetNumPoints(); ++i)
            EXPECT_LE(raw.GetPoint(i - 1)->x, raw.GetPoint(i)->x + 1e-4f) << k << " " << i;
    }
    // The section's points lie about one reduction cell (0.125) apart, more than half the
    // spacing: the analysis keeps every one of them in the profile.
    data.AnalyseSlices(1.4f);
    EXPECT_GT(data.GetAvgSpacing(), 0.1f);
    EXPECT_LT(data.GetAvgSpacing(), 0.15f);
    for (int k = 0; k < data.GetNumSlices(); ++k) {
        EXPECT_EQ(data.Slice(k).m_pProfile->GetNumPoints(), data.Slice(k).m_pRawPoints->GetNumPoints()) << k;
        EXPECT_EQ(data.Slice(k).m_TurnValues.size(), static_cast<size_t>(data.Slice(k).m_pProfile->GetNumPoints()));
    }
}

// Raw points closer than half the average spacing to a run's first point merge into one profile
// point at their mean (u, v), with the w of the slice's first raw point.
TEST(TeskSliceProfiles, CloseRawPointsMergeAtTheirMean)
{
    CTesk_PointCloud cloud(true);
    AddWall(cloud);
    CTesk_SliceData data;
    ASSERT_EQ(data.SliceCloud(cloud, 2, 0.25f), 0);
    // Slice 0 becomes a row of three close points and two far ones.
    CTesk_PointCloud& raw = *data.Slice(0).m_pRawPoints;
    raw.DeleteAll();
    for (const auto& [u, v] : std::vector<std::pair<float, float>>{{0, 1}, {0.01f, 1.02f}, {0.02f, 1.01f}, {1, 2}, {2, 3}})
        raw.AddPoint(u, v, 0.25f);
    data.AnalyseSlices(5.0f);
    // The spacing averages the slices' mean steps below 5: about 0.71 here, 0.13 on the wall.
    EXPECT_GT(data.GetAvgSpacing(), 0.4f);
    EXPECT_LT(data.GetAvgSpacing(), 0.44f);
    const CTesk_PointCloud& profile = *data.Slice(0).m_pProfile;
    ASSERT_EQ(profile.GetNumPoints(), 3);
    EXPECT_NEAR(profile.GetPoint(0)->x, 0.01f, 1e-6);
    EXPECT_NEAR(profile.GetPoint(0)->y, 1.01f, 1e-6);
    EXPECT_EQ(profile.GetPoint(0)->z, 0.25f);
    EXPECT_EQ(profile.GetPoint(1)->x, 1.0f);
}

// A slice record whose profile has the given radii along a falling height.
std::unique_ptr<CTesk_SliceData::OneSlice> SliceOfRadii(const std::vector<float>& v, CTesk_SliceData& data)
{
    auto slice = std::make_unique<CTesk_SliceData::OneSlice>();
    std::vector<std::pair<float, float>> uv;
    for (size_t k = 0; k < v.size(); ++k)
        uv.push_back({0.1f * static_cast<float>(k), v[k]});
    slice->m_pProfile = Profile(uv);
    slice->m_TurnValues = data.CalcTurnValues(*slice->m_pProfile);
    return slice;
}

TEST(TeskSliceProfiles, TurnValues)
{
    CTesk_SliceData data;
    auto straight = Profile({{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    EXPECT_EQ(data.CalcTurnValues(*straight), (std::vector<float>{-1, 0, 0, -1}));
    // Down and then outwards (a step) turns one way; down and then inwards (a widest point,
    // where the margin lies) turns the other.
    auto out = Profile({{0, 1}, {1, 1}, {1, 2}});
    auto in = Profile({{0, 2}, {1, 2}, {1, 1}});
    EXPECT_NEAR(data.CalcTurnValues(*out)[1], -1, 1e-6);
    EXPECT_NEAR(data.CalcTurnValues(*in)[1], 1, 1e-6);
}

TEST(TeskSliceProfiles, CandidateRules)
{
    CTesk_SliceData data;
    struct Case {
        const char* name;
        std::vector<float> radii;
        int rule;  // 1 widest, 2 corner, 3 corner and step
        std::vector<int> primary, secondary;
    } cases[] = {
        {"widest with six lower after it", {1, 2, 3, 2.9f, 2.8f, 2.7f, 2.6f, 2.5f, 2.4f, 3.5f, 3.4f}, 1, {2, 9}, {}},
        {"growing to the last point", {1, 2, 3, 4, 5}, 1, {}, {}},
        {"short run before a wider point", {1, 3, 2, 2, 4, 3}, 1, {4}, {}},
        {"seven points: only index 0 examined", {1, 2, 3, 4, 3, 2, 1}, 2, {}, {}},
        {"corner at the widest point", {1, 1.5f, 2, 2.5f, 3, 2.5f, 2, 1.5f, 1, 0.5f, 0.4f}, 2, {4}, {}},
        {"straight profile", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, {}, {}},
        {"corner and step", {1, 1.5f, 2, 2.5f, 3, 2.5f, 2, 1.5f, 1, 0.5f, 0.4f}, 3, {4}, {4}},
    };
    for (const Case& c : cases) {
        auto slice = SliceOfRadii(c.radii, data);
        if (c.rule == 1)
            data.FindWidestPoints(*slice);
        else if (c.rule == 2)
            data.FindCornerCandidates(*slice);
        else
            data.FindCornerAndStepCandidates(*slice);
        EXPECT_EQ(slice->m_Primary, c.primary) << c.name;
        EXPECT_EQ(slice->m_Secondary, c.secondary) << c.name;
    }
}

} // namespace
