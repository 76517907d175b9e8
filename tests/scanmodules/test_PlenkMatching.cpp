// The Plenk simultaneous matching and its working data: presets, quality steps, the minimum
// pairs, records of other objects, the active pairs between full passes, the fixed first scan
// of a part; no overlap and an isolated scan; command 33234 through the dispatcher; and shots
// of a real scan placed by slightly wrong poses and matched back within 0.05 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_Matching.h"
#include "scanmodules/plenk/CPlenk_MatchingData.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/VeltScanSeries.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"

using namespace velt_series;

namespace {

// Places shots of a scan at known poses, matches them and measures how far the result is from the
// truth. PlaceSeries fills m_Shots, m_Placed and m_Scans in parallel, so one index names the same
// shot in all three, and WorstRms joins them with the returned transforms. The tests of the
// working data call it in the order the matching needs: PrepareClouds, SetSearchRadii,
// FindProjections, then BuildParts before ApplySolution. The remaining tests go through Match or
// command 33234.
class PlenkMatching : public MeshCommandFixture {
protected:
    // The shots are taken of the shared intra-oral scan, which is not part of the project.
    void SetUp() override
    {
        // The skip returns from SetUp at once and gtest then leaves out the test body, so no test
        // has to check for the scan itself.
        if (!std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.stl")))
            GTEST_SKIP() << "shared scan folder absent: upper_ios_100k.stl";
        MeshCommandFixture::SetUp();
    }
    // Shots of the intra-oral scan with grid normals, placed by their true poses moved by a
    // small error, added to the document.
    void PlaceSeries(const std::vector<std::pair<int, int>>& positions, bool withError = true)
    {
        CObjTriMesh scan;
        ReadScan("upper_ios_100k.stl", scan);
        m_Shots = ShootSeries(scan, positions);
        for (size_t i = 0; i < m_Shots.size(); ++i) {
            // The normals are made on the local cloud before it is transformed, because the
            // transformed copy is what gets matched and correspondences need normals that agree.
            GridNormals(m_Shots[i].local, m_Shots[i].width, m_Shots[i].height);
            // After applies its argument first: a point goes through the true pose and then
            // through the small error.
            const Pose placed = withError ? ErrorOf(static_cast<int>(i)).After(m_Shots[i].pose) : m_Shots[i].pose;
            auto* cloud = new CObjPtCloud;
            CQNLPtCloudFunc().TransformCloud(&m_Shots[i].local, cloud, placed.R, placed.t);
            cloud->SetName("shot " + std::to_string(i));
            cloud->CalcBoundingBox();
            Doc().AddObject(nullptr, cloud, 0);
            m_Scans.push_back(cloud);
            m_Placed.push_back(placed);
        }
    }
    // Worst RMS distance of a shot's points between where the matching put them and where the
    // true pose puts them, both seen from the reference shot 0.
    double WorstRms(const std::vector<float>& transforms) const
    {
        // Matching finds positions relative to shot 0, not absolute ones. The gauge carries true
        // positions into the frame in which shot 0 was placed; for i = 0 it gives exactly
        // m_Placed[0], so an unmoved shot 0 has no error.
        const Pose gauge = m_Placed[0].After(m_Shots[0].pose.Inverse());
        double worst = 0.0;
        for (size_t i = 0; i < m_Shots.size(); ++i) {
            // Each scan has 12 floats, and its transform moves the cloud from where it was placed,
            // hence it comes after the placed pose.
            const Pose matched = Pose::FromTransform12(&transforms[12 * i]).After(m_Placed[i]);
            worst = std::max(worst, RmsBetween(m_Shots[i].local, matched, gauge.After(m_Shots[i].pose)));
        }
        return worst;
    }
    std::vector<Shot> m_Shots;
    std::vector<Pose> m_Placed;
    std::vector<CQNLObject*> m_Scans;
};

} // namespace

// A plain TEST without the fixture, so these rules are checked even where the shared scan is
// absent.
TEST(PlenkMatchingRules, PresetsAndQualitySteps)
{
    struct Preset {
        int preset;
        CPlenk_Precision expected;
    };
    const Preset presets[] = {
        {1, {200, {5, 40}, {100, 100}, {5, 40}, {0.001f, 0.001f}}},
        {2, {500, {20, 20}, {250, 250}, {10, 10}, {0.0005f, 0.0002f}}},
        {3, {1000, {20, 20}, {500, 500}, {20, 20}, {0.00001f, 0.00001f}}},
        {4, {500, {20, 30}, {250, 250}, {10, 20}, {0.0005f, 0.0001f}}},
        {6, {20, {20, 20}, {20, 20}, {20, 20}, {0.01f, 0.01f}}},
    };
    for (const Preset& p : presets) {
        const CPlenk_Precision got = CPlenk_Matching::GetPrecision(p.preset);
        EXPECT_EQ(got.total, p.expected.total) << p.preset;
        for (int level = 0; level < 2; ++level) {
            EXPECT_EQ(got.minimum[level], p.expected.minimum[level]) << p.preset;
            EXPECT_EQ(got.maximum[level], p.expected.maximum[level]) << p.preset;
            EXPECT_EQ(got.stable[level], p.expected.stable[level]) << p.preset;
            EXPECT_FLOAT_EQ(got.limit[level], p.expected.limit[level]) << p.preset;
        }
    }
    for (const auto& [distance, quality] :
         std::vector<std::pair<float, int>>{{0.03f, 10}, {0.042f, 8}, {0.08f, 4}, {0.2f, 1}})
        EXPECT_EQ(CPlenk_Matching::QualityOf(distance, 1), quality) << distance;
    // Two separate groups force quality 0, although 0.01 is a smaller distance than the 0.03 that
    // earns 10 with one group.
    EXPECT_EQ(CPlenk_Matching::QualityOf(0.01f, 2), 0);
}

TEST_F(PlenkMatching, MinimumPairsAndRecordsOfOtherObjects)
{
    PlaceSeries({{40, 0}, {40, 36}}, false);
    CObjTriMesh mesh;
    ReadScan("upper_ios_100k.stl", mesh);
    // The mesh stands between the clouds so that records have to follow the position in the
    // selection: the second cloud is record 2, not record 1.
    std::vector<CQNLObject*> objects = {m_Scans[0], &mesh, m_Scans[1]};
    // The minimum is raised to 3 and larger values are kept, and the threshold for an active pair
    // is three times the result: 1 gives 3 and 9, 4 gives 4 and 12.
    for (const auto& [given, kept] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {4, 4}, {7, 7}}) {
        CPlenk_MatchingData data;
        data.PrepareClouds(objects, 200, given, false);
        EXPECT_EQ(data.m_nMinPairs, kept) << given;
        EXPECT_EQ(data.m_nActiveThreshold, 3 * kept) << given;
    }
    CPlenk_MatchingData data;
    data.PrepareClouds(objects, 200, 5, false);
    EXPECT_EQ(data.m_Records[1].cloud, nullptr) << "the mesh keeps a default record";
    EXPECT_EQ(data.m_Records[1].sampleCount, 0);
    EXPECT_EQ(data.m_Records[0].sampleCount, 200);
    // The mesh takes no samples, so scan 0 has samples 0 to 199 and scan 2 has 200 to 399 of the
    // common sample cloud.
    EXPECT_EQ(data.m_Records[2].sampleStart, 200);
    EXPECT_EQ(data.m_SampleCloud.GetNumPoints(), 400);
    data.SetSearchRadii(10.0f);

    // Between full passes only the pairs active at the last full pass are searched.
    EXPECT_EQ(data.FindProjections(true), 0) << "no pair was active yet";
    EXPECT_EQ(data.m_Projections.Get(0, 2), nullptr);
    // The full pass finds the pair (0, 2) and marks it active, which is why the restricted pass
    // below now has something to search.
    EXPECT_GT(data.FindProjections(false), 0);
    EXPECT_NE(data.m_Projections.Get(0, 2), nullptr);
    EXPECT_EQ(data.m_Projections.Get(0, 1), nullptr);
    EXPECT_EQ(data.m_Projections.Get(1, 2), nullptr);
    EXPECT_EQ(data.m_ActivePairs.At(0, 2), 1);
    EXPECT_GT(data.FindProjections(true), 0);
    ASSERT_EQ(data.BuildParts(), 1);
    EXPECT_EQ(data.m_Records[1].partIndex, -1);
    EXPECT_EQ(data.UnmatchedClouds(), 0) << "the mesh is not a cloud";

    // The part's first scan stays; the other turns its samples by Rz Ry Rx about the centre
    // and moves them, never their normals.
    std::vector<CQNLPt> before = data.m_SampleCloud.m_Points;
    // Six unknowns suffice for a part of two scans, as its first scan is fixed. Entries 0 to 2 are
    // the translation and 3 to 5 the angles about x, y and z.
    CMathFloatVector step(6);
    step[0] = 0.5f, step[3] = 0.01f, step[4] = 0.02f, step[5] = 0.03f;
    data.ApplySolution(0, step);
    {
        const float* c = data.m_Centre;
        // Sample 300 lies in 200 to 399 and so belongs to the scan that moves.
        const CQNLPt& p = before[300];
        double v[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
        auto turn = [&v](int axis, double a) {
            // The two other axes in cyclic order give a right-handed turn: axis 0 turns y towards
            // z, axis 1 turns z towards x.
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            const double x = v[i], y = v[j];
            v[i] = std::cos(a) * x - std::sin(a) * y;
            v[j] = std::sin(a) * x + std::cos(a) * y;
        };
        turn(0, 0.01), turn(1, 0.02), turn(2, 0.03); // x first, z last
        const CQNLPt& q = data.m_SampleCloud.m_Points[300];
        EXPECT_NEAR(q.x, v[0] + c[0] + 0.5, 1e-3);
        EXPECT_NEAR(q.y, v[1] + c[1], 1e-3);
        EXPECT_NEAR(q.z, v[2] + c[2], 1e-3);
    }
    // Twelve floats for each of the three selected objects, the mesh included. Scan 2 therefore
    // starts at 24, and its x translation is at 24 + 9.
    float T[36];
    data.GetTransforms(T);
    EXPECT_EQ(T[0], 1.0f);
    EXPECT_EQ(T[9], 0.0f) << "scan 0 keeps its transform";
    EXPECT_NE(T[24 + 9], 0.0f) << "scan 2 moved";
    for (int k = 0; k < 200; ++k)
        EXPECT_EQ(data.m_SampleCloud.m_Points[static_cast<size_t>(k)].x, before[static_cast<size_t>(k)].x);
    const CQNLPt& moved = data.m_SampleCloud.m_Points[250];
    EXPECT_NE(moved.x, before[250].x);
    EXPECT_EQ(moved.nx, before[250].nx);
    EXPECT_EQ(moved.nz, before[250].nz);

    // Steps below the samples' rounding (1e-7 mm, under half the float spacing at the scan's
    // coordinates) still move them: each sample stays its transform's image of where it was taken.
    step.SetZero();
    step[0] = 1e-7f, step[1] = -1e-7f, step[2] = 1e-7f;
    // 400 steps of 1e-7 add up to 4e-5 mm, four times the tolerance below. Samples that lost each
    // step in rounding would stay behind their transform and fail.
    for (int it = 0; it < 400; ++it)
        data.ApplySolution(0, step);
    data.GetTransforms(T);
    const float* t = T + 24; // scan 2: column by column, then the translation
    for (size_t k = 200; k < 400; ++k) {
        // The taken positions date from before the first step, so the transform has to hold that
        // step and the 400 small ones together. The pointer reads x, y and z as consecutive
        // floats.
        const float* p = &before[k].x;
        const float* q = &data.m_SampleCloud.m_Points[k].x;
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(q[r], t[r] * double(p[0]) + t[3 + r] * double(p[1]) + t[6 + r] * double(p[2]) + t[9 + r], 1e-5)
                << "sample " << k << ", coordinate " << r;
    }
}

TEST_F(PlenkMatching, CorrespondencesNeedNormalsThatAgree)
{
    PlaceSeries({{40, 0}, {40, 36}}, false);
    // The unflipped pass has to come first, because flipping changes the cloud in place for the
    // rest of the test.
    for (bool flipped : {false, true}) {
        auto* turned = static_cast<CObjPtCloud*>(m_Scans[1]);
        if (flipped)
            for (CQNLPt& p : turned->m_Points)
                p.nx = -p.nx, p.ny = -p.ny, p.nz = -p.nz;
        // The working data is built anew in each pass, so the samples come from the cloud with its
        // current normals.
        CPlenk_MatchingData data;
        data.PrepareClouds(m_Scans, 200, 5, false);
        data.SetSearchRadii(10.0f);
        data.FindProjections(false);
        EXPECT_EQ(data.m_Projections.Get(0, 1) != nullptr, !flipped)
            << (flipped ? "opposite normals never correspond" : "the scans overlap");
    }
}

TEST_F(PlenkMatching, ScansWithoutOverlapAndAnIsolatedScan)
{
    PlaceSeries({{40, 0}, {40, 36}}, false);
    auto* far = new CObjPtCloud(*static_cast<CObjPtCloud*>(m_Scans[0]));
    for (CQNLPt& p : far->m_Points)
        p.x += 500.0f;
    // The points were moved directly, so the box still describes the old place until it is
    // computed again.
    far->CalcBoundingBox();
    Doc().AddObject(nullptr, far, 0);
    CPlenk_Matching matching;
    // The filler value shows whether Match wrote anything. There is room for three scans; the
    // first call needs 24 of the 36 floats.
    std::vector<float> transforms(36, -7.0f);
    int quality = -1;
    // The copy lies 500 mm away while the search radius is 10 mm, so no pair is found and the run
    // ends in its first iteration with -3.
    EXPECT_EQ(matching.Match({m_Scans[0], far}, 10.0f, 200, 4, 5, true, transforms.data(), quality), -3);
    EXPECT_TRUE(m_pLog->Has("JUST SINGLE OBJECTS, NO MATCHING!!!!\n"));
    EXPECT_EQ(transforms[0], -7.0f) << "nothing written";
    EXPECT_EQ(matching.m_nIterations, 1);

    // With a third scan the overlapping pair can be matched, so the call succeeds, but the two
    // groups bring the quality down to 0.
    ASSERT_EQ(matching.Match({m_Scans[0], m_Scans[1], far}, 10.0f, 200, 4, 5, true, transforms.data(), quality), 0);
    EXPECT_EQ(quality, 0) << "the isolated scan is a group of its own";
    EXPECT_LE(matching.m_nIterations, 500);
    EXPECT_EQ(transforms[24], 1.0f) << "the isolated scan stays";
}

TEST_F(PlenkMatching, PerturbedShotsAreMatchedBack)
{
    PlaceSeries(std::vector<std::pair<int, int>>(kTenPositions.begin(), kTenPositions.begin() + 8));
    CPlenk_Matching matching;
    std::vector<float> transforms(12 * m_Scans.size());
    int quality = 0;
    ASSERT_EQ(matching.Match(m_Scans, 10.0f, 200, 4, 5, true, transforms.data(), quality), 0);
    // The worst shot counts, not the average, so one shot that was not pulled back fails the test.
    EXPECT_LT(WorstRms(transforms), 0.05);
    EXPECT_GE(quality, 7);
    EXPECT_LE(matching.m_nIterations, 500) << "preset 4 ends by iteration 500";
    EXPECT_TRUE(m_pLog->Has("\n--- Level 2 ---\n"));
    EXPECT_TRUE(m_pLog->Has("Quality of matching: "));
}

TEST_F(PlenkMatching, CommandReadsTheDialogAndReplacesTheClouds)
{
    PlaceSeries({{40, 0}, {40, 36}, {40, 72}});
    RunOn(33234, {m_Scans[0]});
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty()) << "one object: no dialog";

    // The script has to be queued before the command starts, because the dialog is modal and RunOn
    // returns after it has closed.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 354);
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_SEARCH_RADIUS), "10");
        // The three fields read next belong to the part that this button switches. Their values,
        // 200, 5 and 4, are the ones the tests above pass to Match directly.
        d.UserClick(CVeltMatchingDlg::IDC_MORE_LESS);
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_SAMPLE_SIZE), "200");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_OVERLAP_MINIMUM), "5");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_PRECISION), "4");
        d.UserClick(IDOK);
    });
    RunOn(33234, m_Scans);
    EXPECT_TRUE(m_pLog->Has("Matching Time"));
    // Counting by group name keeps the check independent of the order in which the replaced clouds
    // stand.
    int matched = 0;
    for (CQNLObject* o : Objects())
        matched += o->GetGroupName() == "Matched" ? 1 : 0;
    EXPECT_EQ(matched, 3);
    EXPECT_EQ(UndoText(), "Undo Matching\tCtrl+Z");
}
