// The Velt simultaneous matching: the precision presets, default sample sizes and quality
// steps; the signed stop test; no overlap; the short preset; command 33154 through the
// dispatcher (dialog values, "Matched" replacing the sources, undo, the failed matching that
// keeps the previous step); and a series of ".3d" shots of a real scan, read, placed by their
// slightly wrong poses and matched back within 0.05 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/math/CConvCheck.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/velt/CVeltMatching.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/VeltScanSeries.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"

using namespace velt_series;

namespace {

class VeltMatching : public MeshCommandFixture {
protected:
    // The shots are taken of the shared intra-oral scan, which is not part of the project: a
    // test that reads it is skipped without it.
    static bool ScanAbsent() { return !std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.stl")); }
    // Shots of the intra-oral scan, read back from their ".3d" files with the poses written
    // into them (the true ones moved by a small error) and placed by those poses.
    void ReadSeries(const std::vector<std::pair<int, int>>& positions)
    {
        CObjTriMesh scan;
        ReadScan("upper_ios_100k.stl", scan);
        m_Shots = ShootSeries(scan, positions);
        const std::filesystem::path dir = TestTempDir("velt-series");
        for (size_t i = 0; i < m_Shots.size(); ++i) {
            const Pose written = ErrorOf(static_cast<int>(i)).After(m_Shots[i].pose);
            const std::string path = (dir / ("shot" + std::to_string(i) + ".3d")).string();
            WriteShot(path, m_Shots[i], written);
            auto* scanCloud = new CObjPtCloud;
            ASSERT_TRUE(ReadPlacedShot(path, m_Shots[i], *scanCloud)) << path;
            scanCloud->SetName("shot " + std::to_string(i));
            scanCloud->CalcBoundingBox();
            Doc().AddObject(nullptr, scanCloud, 0);
            m_Scans.push_back(scanCloud);
            m_Written.push_back(written);
        }
    }
    // Worst RMS distance of a shot's points between where the matching put them and where the
    // true pose puts them, both seen from the reference shot 0 (whose own error stays).
    double WorstRms(const std::vector<float>& transforms) const
    {
        const Pose gauge = m_Written[0].After(m_Shots[0].pose.Inverse());
        double worst = 0.0;
        for (size_t i = 0; i < m_Shots.size(); ++i) {
            const Pose matched = Pose::FromTransform12(&transforms[12 * i]).After(m_Written[i]);
            worst = std::max(worst, RmsBetween(m_Shots[i].local, matched, gauge.After(m_Shots[i].pose)));
        }
        return worst;
    }

    // The transforms of a matching that moved nothing.
    std::vector<float> Unmoved() const
    {
        std::vector<float> identity(12 * m_Shots.size(), 0.0f);
        for (size_t i = 0; i < m_Shots.size(); ++i)
            identity[12 * i] = identity[12 * i + 4] = identity[12 * i + 8] = 1.0f;
        return identity;
    }

    std::vector<Shot> m_Shots;
    std::vector<Pose> m_Written;
    std::vector<CQNLObject*> m_Scans;
};

} // namespace

TEST_F(VeltMatching, PrecisionPresetsSampleSizesAndQuality)
{
    struct Preset {
        int preset, scans;
        CVeltPrecision expected;
    };
    const Preset presets[] = {
        {1, 5, {200, {5, 40}, {100, 100}, {5, 40}, {0.001f, 0.001f}}},
        {2, 5, {500, {20, 20}, {250, 250}, {10, 10}, {0.0005f, 0.0002f}}},
        {3, 5, {1000, {20, 20}, {500, 500}, {20, 20}, {0.00001f, 0.00001f}}},
        {4, 5, {180, {20, 50}, {80, 100}, {10, 10}, {0.0005f, 0.00001f}}},
        {5, 5, {500, {50, 70}, {250, 250}, {10, 10}, {0.0005f, 0.0002f}}},
        {6, 20, {250, {40, 50}, {125, 125}, {25, 25}, {0.00035f, 0.00015f}}},
        {6, 4, {300, {50, 60}, {150, 150}, {30, 30}, {0.0002f, 0.0001f}}},
        {6, 45, {200, {30, 40}, {100, 100}, {20, 20}, {0.0005f, 0.0002f}}},
        {0, 5, {20, {20, 20}, {20, 20}, {20, 20}, {0.01f, 0.01f}}},
        {7, 5, {20, {20, 20}, {20, 20}, {20, 20}, {0.01f, 0.01f}}},
    };
    CVeltMatching matching;
    for (const Preset& p : presets) {
        const CVeltPrecision got = matching.GetPrecision(p.preset, p.scans);
        EXPECT_EQ(got.total, p.expected.total) << p.preset << "/" << p.scans;
        for (int level = 0; level < 2; ++level) {
            EXPECT_EQ(got.minimum[level], p.expected.minimum[level]) << p.preset << "/" << p.scans << " " << level;
            EXPECT_EQ(got.maximum[level], p.expected.maximum[level]) << p.preset << "/" << p.scans << " " << level;
            EXPECT_EQ(got.stable[level], p.expected.stable[level]) << p.preset << "/" << p.scans << " " << level;
            EXPECT_FLOAT_EQ(got.limit[level], p.expected.limit[level]) << p.preset << "/" << p.scans << " " << level;
        }
    }
    int total = 0, minimum[2], maximum[2], stable[2];
    float limit[2];
    matching.SetPrecision(6, 20, total, minimum, maximum, stable, limit);
    EXPECT_EQ(total, 250);
    EXPECT_NE(m_pLog->Text().find("Precision:\nLevel1: 25 (40 - 125) having less difference than 0.000350\n"
                                  "Level2: 25 (50 - 125) having less difference than 0.000150\n\n"),
              std::string::npos)
        << m_pLog->Text();

    for (const auto& [scans, size] : std::vector<std::pair<int, int>>{{20, 200}, {5, 300}, {40, 100}, {10, 300}, {30, 100}, {25, 150}})
        EXPECT_EQ(CVeltMatching::GetSampleSize(scans), size) << scans;

    // 9 never occurs: the steps below 0.05 end at 8, 0.04 and below give 10.
    for (const auto& [distance, quality] : std::vector<std::pair<float, int>>{
             {0.2f, 1}, {0.1f, 1}, {0.08f, 4}, {0.06f, 6}, {0.05f, 7}, {0.045f, 7}, {0.042f, 8}, {0.0401f, 8},
             {0.04f, 10}, {0.0f, 10}})
        EXPECT_EQ(CVeltMatching::QualityOf(distance, 1), quality) << distance;
    EXPECT_EQ(CVeltMatching::QualityOf(0.01f, 2), 0) << "two parts";
    EXPECT_EQ(CVeltMatching::QualityOf(0.01f, 0), 0);
}

// The stop test is signed: a distance that rises counts as stable, so a matching that gets
// worse stops as soon as one that settles.
TEST_F(VeltMatching, RisingDistancesCountAsStable)
{
    CConvCheck signedCheck, absoluteCheck;
    signedCheck.Init(0, 100, 3, 0.001f, false, false);
    absoluteCheck.Init(0, 100, 3, 0.001f, false, true);
    int signedStop = -1, absoluteStop = -1;
    for (int i = 0; i < 10; ++i) {
        const float distance = 0.1f + 0.01f * static_cast<float>(i);
        if (signedStop < 0 && signedCheck.Update(distance) == 0)
            signedStop = i;
        if (absoluteStop < 0 && absoluteCheck.Update(distance) == 0)
            absoluteStop = i;
    }
    EXPECT_EQ(signedStop, 3);
    EXPECT_EQ(absoluteStop, -1);
}

// Two scans far apart: -3 at the first iteration with the log line; nothing written.
TEST_F(VeltMatching, ScansWithoutOverlapAreNotMatched)
{
    if (ScanAbsent())
        GTEST_SKIP() << "shared scan folder absent: upper_ios_100k.stl";
    CObjTriMesh scan;
    ReadScan("upper_ios_100k.stl", scan);
    std::vector<Shot> shots = ShootSeries(scan, {{40, 0}, {40, 180}});
    for (CQNLPt& p : shots[1].local.m_Points)
        p.x += 500.0f;
    shots[1].local.CalcBoundingBox();
    CVeltMatching matching;
    std::vector<float> transforms(24, 42.0f);
    int quality = -1;
    EXPECT_EQ(matching.Match({&shots[0].local, &shots[1].local}, 5.0f, 100, 6, 5, true, transforms.data(), quality), -3);
    EXPECT_NE(m_pLog->Text().find("JUST SINGLE OBJECTS, NO MATCHING!!!!"), std::string::npos);
    EXPECT_EQ(transforms[0], 42.0f);
    EXPECT_EQ(quality, -1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

// Preset 0 gives 20 iterations, all of them at level 1 unless it stops earlier; the level-2
// window then shows an empty range. The shots come back to their true places.
TEST_F(VeltMatching, ShortPresetStaysAtLevelOne)
{
    if (ScanAbsent())
        GTEST_SKIP() << "shared scan folder absent: upper_ios_100k.stl";
    QNL_REQUIRE_SHARED_DATA();
    ReadSeries({{30, 0}, {30, 60}, {45, 120}});
    CVeltMatching matching;
    std::vector<float> transforms(36);
    int quality = 0;
    ASSERT_EQ(matching.Match(m_Scans, 5.0f, 300, 0, 5, true, transforms.data(), quality), 0);
    EXPECT_EQ(matching.m_Curve.size(), 20u);
    EXPECT_EQ(matching.m_nLastLevel1, 19) << "the level-2 window shows 20 .. 19, nothing";
    EXPECT_NE(m_pLog->Text().find("*** Iteration 19:"), std::string::npos);
    EXPECT_EQ(m_pLog->Text().find("*** Iteration 20:"), std::string::npos);
    EXPECT_NE(m_pLog->Text().find("Quality of matching: "), std::string::npos);
    EXPECT_LT(WorstRms(transforms), WorstRms(Unmoved()) / 2);
}

// Ten shots from tilts 10 to 65 at rotations all round, each pose off by about 1 degree and
// 0.3 mm: the default preset recovers every pose within 0.05 mm RMS with a quality of 7 or
// more.
TEST_F(VeltMatching, SeriesOfShotsIsMatchedBackToItsTruePoses)
{
    if (ScanAbsent())
        GTEST_SKIP() << "shared scan folder absent: upper_ios_100k.stl";
    QNL_REQUIRE_SHARED_DATA();
    ReadSeries(kTenPositions);
    for (const Shot& s : m_Shots)
        ASSERT_GT(s.local.GetNumPoints(), 1000);
    EXPECT_GT(WorstRms(Unmoved()), 0.8) << "the written poses are off";
    CVeltMatching matching;
    std::vector<float> transforms(12 * m_Shots.size());
    int quality = 0;
    ASSERT_EQ(matching.Match(m_Scans, 5.0f, CVeltMatching::GetSampleSize(10), 6, 5, true, transforms.data(), quality),
              0);
    EXPECT_LT(WorstRms(transforms), 0.05);
    EXPECT_GE(quality, 7);
    EXPECT_EQ(matching.m_nLevel, 2);
    EXPECT_GT(matching.m_nLastLevel1, 0);
    EXPECT_LE(matching.m_Curve.size(), 300u);
}

// Command 33154: one scan does nothing; the dialog opens with the callers' values (fast
// matching: sample 50, preset 2); the matched scans replace their sources in "Matched" under
// one undo step, with the convergence windows; a failed matching says so and keeps the
// previous undo step; Cancel changes nothing.
TEST_F(VeltMatching, MatchingCommandReplacesTheScans)
{
    if (ScanAbsent())
        GTEST_SKIP() << "shared scan folder absent: upper_ios_100k.stl";
    QNL_REQUIRE_SHARED_DATA();
    ReadSeries({{30, 0}, {40, 90}});
    m_Scans[1]->m_DisplayFlags = 0;
    RunOn(33154, {m_Scans[0]});
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty()) << "one scan: nothing is asked";

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(33154, m_Scans);
    EXPECT_EQ(Objects(), m_Scans);

    App().m_VeltOptions.FastMatching = 1;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_SEARCH_RADIUS), "5");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_SAMPLE_SIZE), "50");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_PRECISION), "2");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_OVERLAP_MINIMUM), "5");
        // Back to the standard values for two scans.
        d.UserClick(CVeltMatchingDlg::IDC_MORE_LESS);
        d.UserSetText(CVeltMatchingDlg::IDC_SAMPLE_SIZE, std::to_string(CVeltMatching::GetSampleSize(2)));
        d.UserSetText(CVeltMatchingDlg::IDC_PRECISION, "6");
        d.UserClick(IDOK);
    });
    const int windows = HeadlessDialogs().m_nOpenModeless;
    RunOn(33154, m_Scans);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), 354);
    const std::vector<CQNLObject*> matched = Objects();
    ASSERT_EQ(matched.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(matched[i]->GetGroupName(), "Matched");
        EXPECT_EQ(matched[i]->GetName(), m_Scans[i]->GetName());
        EXPECT_EQ(matched[i]->m_DisplayFlags & 1u, m_Scans[i]->m_DisplayFlags & 1u) << i;
    }
    EXPECT_EQ(UndoText(), "Undo Matching\tCtrl+Z");
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, windows + 2) << "the two convergence windows";
    EXPECT_NE(m_pLog->Text().find("Matching Time"), std::string::npos);
    // The second scan now lies where the true pose (seen from scan 0) puts it.
    const Pose gauge = m_Written[0].After(m_Shots[0].pose.Inverse());
    auto* second = static_cast<CObjPtCloud*>(matched[1]);
    float expected[3];
    gauge.After(m_Shots[1].pose).Apply(&m_Shots[1].local.m_Points[0].x, expected);
    EXPECT_NEAR(second->m_Points[0].x, expected[0], 0.1f);
    EXPECT_NEAR(second->m_Points[0].z, expected[2], 0.1f);

    // Two scans far apart: the matching fails, says so, and the step before stays.
    auto* far = new CObjPtCloud(*static_cast<CObjPtCloud*>(matched[1]));
    for (CQNLPt& p : far->m_Points)
        p.x += 500.0f;
    far->CalcBoundingBox();
    Doc().AddObject(nullptr, far, 0);
    HeadlessUI().Reset();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    RunOn(33154, {matched[0], far});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("Matching failed"), std::string::npos);
    EXPECT_EQ(UndoText(), "Undo Matching\tCtrl+Z");
    EXPECT_EQ(Objects().size(), 3u);
    Doc().OnUndo();
    const std::vector<CQNLObject*> back = Objects();
    EXPECT_NE(std::find(back.begin(), back.end(), m_Scans[0]), back.end()) << "undo still brings the sources back";
    EXPECT_NE(std::find(back.begin(), back.end(), m_Scans[1]), back.end());
}
