// The cut planes along the line: the longest circular run of separating tilts, the refusal of a
// near-vertical plane and its interpolation from the neighbours, the slice of a stump point, and
// the cut keeping the points above the line; without any plane of its own the cut fails.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"
#include "tests/meshing/tesk/TeskSliceFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(TeskCutPlanes, MiddleOfTheLongestRunOfTilts)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> runs;  // separating index ranges
        int expected;
    } cases[] = {{"wrapping run 0-4 and 85-89", {{0, 4}, {85, 89}}, 0},
                 {"one run", {{10, 20}}, 15},
                 {"the longer of two", {{2, 5}, {40, 60}}, 50},
                 {"all separate", {{0, 89}}, 0},
                 {"equal runs: the first", {{10, 14}, {50, 54}}, 12}};
    for (const Case& c : cases) {
        bool separates[90] = {};
        for (const auto& [a, b] : c.runs)
            for (int k = a; k <= b; ++k)
                separates[k] = true;
        EXPECT_EQ(CTesk_PrepLineFinder::ChooseTilt(separates), c.expected) << c.name;
    }
}

TEST(TeskCutPlanes, SliceOfAStumpPoint)
{
    CTesk_PrepLineFinder finder;
    SliceCylinder(finder.GetSliceData(), 200);
    struct Case {
        float x, y;
        int slice;
    } cases[] = {{1, 0, 0},       {1, -0.01f, 0},    {1, 0.01f, 199},  {0, -1, 50},
                 {-1, 0.01f, 100}, {-1, -0.01f, 99}, {-0.5f, 1, 135}, {0.2f, -1, 43}};
    for (const Case& c : cases)
        EXPECT_EQ(finder.SliceOfPoint(CTesk_Point(c.x, c.y, 3)), c.slice) << c.x << "," << c.y;
}

// Eight slices in the stump frame whose line points sit on a margin of radius 4 at height 2.
// The profile is given as (radius, height) in the slice's half-plane; index line is the line
// point.
void SetStumpProfile(CTesk_SliceData& data, int k, const std::vector<std::pair<float, float>>& rz, int line)
{
    const float phi = 6.2831855f * static_cast<float>(k) / static_cast<float>(data.GetNumSlices());
    const float rx = std::cos(phi), ry = -std::sin(phi);
    std::vector<std::pair<float, float>> none;
    SetProfile(data, k, none);
    for (const auto& [r, z] : rz)
        data.Slice(k).m_pProfile->AddPoint(r * rx, r * ry, z);
    data.Slice(k).m_nLineIndex = line;
}

const std::vector<std::pair<float, float>> kStumpProfile = {{0.5f, 6},   {1.5f, 5.8f}, {3, 5},      {3, 3.5f}, {3, 3},
                                                            {3.5f, 2.5f}, {4, 2},      {3.8f, 1.5f}, {3.5f, 1}, {3.2f, 0.5f}};
// A peak at the line point: only near-vertical planes (56 to 124 degrees) separate its sides.
const std::vector<std::pair<float, float>> kPeakProfile = {{6, -1}, {5, 0.5f}, {4, 2}, {3, 0.5f}, {2, -1}};

TEST(TeskCutPlanes, RefusedPlaneIsInterpolatedAndTheCutKeepsThePointsAbove)
{
    CTesk_PrepLineFinder finder;
    CTesk_SliceData& data = finder.GetSliceData();
    SliceCylinder(data, 8);
    for (int k = 0; k < 8; ++k)
        if (k == 3)
            SetStumpProfile(data, k, kPeakProfile, 2);
        else
            SetStumpProfile(data, k, kStumpProfile, 6);

    float normal[3];
    bool flag = false;
    int tilt = -1;
    CMonitorLogCapture log;
    EXPECT_TRUE(finder.FindCutPlane(0, normal, flag, tilt));
    EXPECT_TRUE(tilt < 26 || tilt > 65) << tilt;
    EXPECT_FALSE(finder.FindCutPlane(3, normal, flag, tilt));
    EXPECT_TRUE(log.Has("Cut plane seems suspicious and was refused in slice 3\n"));

    // Points round the stump at radius 3.5 above and below the margin, one per slice sector.
    CTesk_PointCloud stump(true), cut(true);
    for (int k = 0; k < 16; ++k) {
        const float a = -6.2831855f * (static_cast<float>(k) + 0.5f) / 16;
        stump.AddPoint(3.5f * std::cos(a), 3.5f * std::sin(a), 3.0f);
        stump.AddPoint(3.5f * std::cos(a), 3.5f * std::sin(a), 1.0f);
    }
    EXPECT_TRUE(finder.CutCloud(stump, cut));
    EXPECT_TRUE(log.Has("Cut plane 3 corrected by middle of nb's\n"));
    ASSERT_EQ(cut.GetNumPoints(), 16);
    for (const CTesk_Point* p : cut.GetPoints())
        EXPECT_EQ(p->z, 3.0f);
}

// Without any plane of its own no slice can be interpolated: the cut fails and stays empty.
TEST(TeskCutPlanes, NoPlaneAnywhereLeavesTheCutEmpty)
{
    CTesk_PrepLineFinder finder;
    CTesk_SliceData& data = finder.GetSliceData();
    SliceCylinder(data, 8);
    for (int k = 0; k < 8; ++k)
        SetStumpProfile(data, k, kPeakProfile, 2);
    CTesk_PointCloud stump(true), cut(true);
    stump.AddPoint(3, 0, 3);
    CMonitorLogCapture log;
    EXPECT_FALSE(finder.CutCloud(stump, cut));
    EXPECT_EQ(cut.GetNumPoints(), 0);
    EXPECT_FALSE(log.Has("corrected by middle"));
}

} // namespace
