// Radial slicing of a stump: the plane section, the slice numbering and frame, the slicing's
// failure on a thin half-plane, and the two slice files compared byte by byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/services/CQNLProgramSettings.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_SliceData.h"
#include "objects/io/CQNLExportData.h"

namespace {

// A vertical cylinder of radius r about the z axis, rings every 0.1 from z = 0 to 3.
void AddCylinder(CTesk_PointCloud& cloud, float r, int perRing = 120)
{
    for (int j = 0; j <= 30; ++j)
        for (int k = 0; k < perRing; ++k) {
            const float a = 6.2831855f * (static_cast<float>(k) + 0.37f) / static_cast<float>(perRing);
            cloud.AddPoint(r * std::cos(a), r * std::sin(a), 0.1f * static_cast<float>(j));
        }
    cloud.UpdateBox();
}

TEST(TeskSliceData, SliceFrameOfTheFirstSliceAndBack)
{
    CTesk_SliceData data;
    CTesk_PointCloud cloud(true);
    cloud.AddPoint(2, 0, 5);
    cloud.AddPoint(-1, 3, 0.5f);
    const float d[3] = {0, -1, 0};
    data.ToSliceFrame(cloud, d);
    float x, y, z;
    cloud.GetPointCoords(0, x, y, z);
    EXPECT_FLOAT_EQ(x, -5);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 0);
    EXPECT_FLOAT_EQ(cloud.GetBox()[0], -5);  // the box follows the new coordinates
    data.FromSliceFrame(cloud, d);
    cloud.GetPointCoords(1, x, y, z);
    EXPECT_NEAR(x, -1, 1e-6);
    EXPECT_NEAR(y, 3, 1e-6);
    EXPECT_NEAR(z, 0.5f, 1e-6);
    // A direction along z leaves the points as they are.
    const float up[3] = {0, 0, 1};
    data.ToSliceFrame(cloud, up);
    cloud.GetPointCoords(0, x, y, z);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(z, 5);
}

// 199 sections give 200 slices; slice k + 100 is the other half of slice k's plane; every slice
// holds the cylinder's section in its own half-plane, at radius r, in height order of its frame.
TEST(TeskSliceData, OddCountGivesPairedHalfPlanes)
{
    CTesk_PointCloud cloud(true);
    AddCylinder(cloud, 2.0f);
    CTesk_SliceData data;
    ASSERT_EQ(data.SliceCloud(cloud, 199, 0.12f), 0);
    ASSERT_EQ(data.GetNumSlices(), 200);
    for (int k = 0; k < 100; ++k) {
        const float* a = data.Slice(k).m_Direction;
        const float* b = data.Slice(k + 100).m_Direction;
        EXPECT_NEAR(a[0], -b[0], 1e-6) << k;
        EXPECT_NEAR(a[1], -b[1], 1e-6) << k;
        const float phi = 6.2831855f * static_cast<float>(k) / 200;
        EXPECT_NEAR(a[0], -std::sin(phi), 1e-5) << k;
        EXPECT_NEAR(a[1], -std::cos(phi), 1e-5) << k;
    }
    for (int k : {0, 37, 150}) {
        const CTesk_PointCloud& raw = *data.Slice(k).m_pRawPoints;
        ASSERT_GE(raw.GetNumPoints(), 20) << k;
        for (const CTesk_Point* p : raw.GetPoints()) {
            EXPECT_NEAR(p->y, 2.0f, 0.01f) << k;   // radius
            EXPECT_NEAR(p->z, 0.0f, 0.01f) << k;   // on the plane
            EXPECT_LE(p->x, 0.001f) << k;          // u = -z
        }
        EXPECT_EQ(data.Slice(k).m_nLineIndex, -1);
        EXPECT_FALSE(data.Slice(k).m_pProfile);
    }
}

TEST(TeskSliceData, SliceCountsWithoutSlicesAndThinHalfPlanes)
{
    CTesk_PointCloud cloud(true);
    AddCylinder(cloud, 2.0f);
    CTesk_SliceData none;
    EXPECT_EQ(none.SliceCloud(cloud, 0, 0.06f), 0);
    EXPECT_EQ(none.GetNumSlices(), 0);
    EXPECT_EQ(none.SliceCloud(cloud, -3, 0.06f), 0);
    EXPECT_EQ(none.GetNumSlices(), 0);
    // Only the half x > 0.5: the half-planes towards -x stay empty; every plane is still sliced.
    CTesk_PointCloud half(true);
    for (const CTesk_Point* p : cloud.GetPoints())
        if (p->x > 0.5f)
            half.AddPoint(p->x, p->y, p->z);
    half.UpdateBox();
    CTesk_SliceData data;
    EXPECT_EQ(data.SliceCloud(half, 8, 0.12f), -1);
    ASSERT_EQ(data.GetNumSlices(), 8);
    EXPECT_GT(data.Slice(0).m_pRawPoints->GetNumPoints(), 10);  // slice 0 looks along +x
    EXPECT_EQ(data.Slice(4).m_pRawPoints->GetNumPoints(), 0);
}

// The plane section: crossings of opposite band points, on-plane points only beside such
// crossings, one-sided bands give nothing.
TEST(TeskSliceData, PlaneSection)
{
    struct Case {
        const char* name;
        std::vector<float> points;  // x, y, z each
        int expected;
        float x;  // expected x of the first section point
    } cases[] = {
        {"crossing pair", {0, 0, -0.02f, 0, 0, 0.04f}, 1, 0},
        {"one side only", {0, 0, 0.02f, 0.3f, 0, 0.04f}, 0, 0},
        {"on the plane alone", {1, 0, 0}, 0, 0},
        {"on the plane beside a crossing", {0, 0, -0.02f, 0, 0, 0.02f, 1, 0, 0}, 2, 0},
        {"partner too far", {0, 0, -0.02f, 0.5f, 0, 0.02f}, 0, 0},
        {"slanted pair", {0, 0, -0.02f, 0.06f, 0, 0.04f}, 1, 0.02f},
    };
    for (const Case& c : cases) {
        CTesk_PointCloud source(true), target(true);
        for (size_t k = 0; k < c.points.size(); k += 3)
            source.AddPoint(c.points[k], c.points[k + 1], c.points[k + 2]);
        source.UpdateBox();
        CTesk_SliceData data;
        const float p0[3] = {0, 0, 0}, n[3] = {0, 0, 1};
        data.CutCloudByPlane(source, target, p0, n, 0.05f);
        ASSERT_EQ(target.GetNumPoints(), c.expected) << c.name;
        if (c.expected == 1) {
            EXPECT_NEAR(target.GetPoint(0)->x, c.x, 1e-5) << c.name;
            EXPECT_NEAR(target.GetPoint(0)->z, 0, 1e-6) << c.name;
        }
    }
}

std::string g_Folder;

CQNLProgramSettings FolderSettings()
{
    CQNLProgramSettings s;
    s.dataPath = g_Folder;
    return s;
}

std::time_t FixedClock()
{
    return 86400 * 3 + 3661;  // Sunday, January 04, 1970, 01:01:01 UTC
}

// The bytes a point-slice file of these clouds must hold.
std::string ExpectedSliceFile(const std::vector<const CTesk_PointCloud*>& clouds)
{
    std::string bytes(256, ' ');
    const std::string text = "Binary point cloud slices, 01:01:01 Sunday, January 04, 1970";
    bytes.replace(0, text.size(), text);
    auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const int32_t count = static_cast<int32_t>(clouds.size());
    put(&count, 4);
    for (const CTesk_PointCloud* c : clouds) {
        const int32_t n = c ? c->GetNumPoints() : 0;
        put(&n, 4);
        for (int i = 0; i < n; ++i) {
            const CTesk_Point* p = c->GetPoint(i);
            put(&p->x, 4), put(&p->y, 4), put(&p->z, 4);
        }
    }
    return bytes;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both files in the data folder, byte for byte: profiles in "slices.pcr" (none before the
// analysis), raw points in "raw_slices.pcr".
TEST(TeskSliceData, SliceFilesByteForByte)
{
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tesk_slices_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    g_Folder = folder.string();
    SetQnlProgramSettingsSource(FolderSettings);
    CQNLExportData::SetSliceFileClock(FixedClock);

    CTesk_PointCloud cloud(true);
    AddCylinder(cloud, 2.0f, 40);
    CTesk_SliceData data;
    ASSERT_EQ(data.SliceCloud(cloud, 6, 0.35f), 0);
    data.WriteSlices("slices.pcr");
    std::vector<const CTesk_PointCloud*> raw, profiles;
    for (int k = 0; k < data.GetNumSlices(); ++k) {
        raw.push_back(data.Slice(k).m_pRawPoints.get());
        profiles.push_back(nullptr);
    }
    EXPECT_EQ(ReadAll(folder / "raw_slices.pcr"), ExpectedSliceFile(raw));
    EXPECT_EQ(ReadAll(folder / "slices.pcr"), ExpectedSliceFile(profiles));
    data.SortSlices(2.8f, 0.9f);
    data.AnalyseSlices(2.8f);
    data.WriteSlices("other.pcr");
    for (int k = 0; k < data.GetNumSlices(); ++k)
        profiles[static_cast<size_t>(k)] = data.Slice(k).m_pProfile.get();
    EXPECT_EQ(ReadAll(folder / "other.pcr"), ExpectedSliceFile(profiles));

    CQNLExportData::SetSliceFileClock(nullptr);
    SetQnlProgramSettingsSource(nullptr);
    std::filesystem::remove_all(folder);
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TeskSliceData, TrackerConstants)
{
    struct Case {
        int tracker;
        float tolerance;
        int miss, gap;
        float join;
        const char* head;
    } cases[] = {{1, 3, 10, 6, 1.5f, "***Tracker1 statistics\n"},
                 {2, 6, 10, 10, 2.0f, "***Tracker2 statistics\n"},
                 {3, 3, 20, 6, 1.5f, "***Tracker3 statistics\n"}};
    for (const Case& c : cases) {
        const CTesk_TrackerSettings s = CTesk_TrackerSettings::For(c.tracker, 200);
        EXPECT_EQ(s.startFactor, 2) << c.tracker;
        EXPECT_EQ(s.toleranceFactor, c.tolerance) << c.tracker;
        EXPECT_EQ(s.missLimit, c.miss) << c.tracker;
        EXPECT_EQ(s.gapLimit, c.gap) << c.tracker;
        EXPECT_EQ(s.joinFactor, c.join) << c.tracker;
        EXPECT_EQ(s.trimFactor, 5) << c.tracker;
        EXPECT_EQ(s.reach, 2) << c.tracker;
        EXPECT_EQ(s.candidateRun, 6) << c.tracker;
        EXPECT_FLOAT_EQ(s.cornerTurn, 0.015f) << c.tracker;
        EXPECT_FLOAT_EQ(s.stepTurn, 0.04f) << c.tracker;
        EXPECT_STREQ(s.logHead, c.head) << c.tracker;
    }
    // int() truncates: 199 slices give a gap limit of 6 and a miss limit of 9 for tracker 1.
    EXPECT_EQ(CTesk_TrackerSettings::For(1, 199).gapLimit, 6);
    EXPECT_EQ(CTesk_TrackerSettings::For(1, 199).missLimit, 9);
}

} // namespace
