// The Plenk artefact filter: its steps (normal averaging by weight and normal cone, single
// measurements dropped, parts kept by size, the quadric test of single measurements), its two
// chains as the options choose them, and command 33236 through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"
#include "scanmodules/plenk/PlenkOptions.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

using cloud_fixtures::AddStatePlane;

// Installs an option block for the test's lifetime.
class ScopedPlenkOptions {
public:
    ScopedPlenkOptions(int useQuadrics, int splitLimit)
    {
        m_Options.UseQuadrics = useQuadrics;
        m_Options.SplitLimit = splitLimit;
        SetQnlPlenkOptions(&m_Options);
    }
    ~ScopedPlenkOptions() { SetQnlPlenkOptions(nullptr); }

private:
    PlenkOptions m_Options;
};

} // namespace

TEST(PlenkFilterArtefacts, SplitKeepsPartsBySizeAndRestoresTheStates)
{
    // Three separate patches of 9, 16 and 16 points (1 mm apart inside, 10 mm between them).
    const struct {
        int limit;
        int kept;
        const char* lines;
    } cases[] = {
        {0, 41, "Keeping part 0 (9 points)\nKeeping part 1 (16 points)\nKeeping part 2 (16 points)\n"},
        {-1, 32, "Result: 3 parts\nKeeping part 1 (16 points)\nKeeping part 2 (16 points)\n"},
        {10, 32, "Keeping part 1 (16 points)\n"},
        {17, 0, "Result: 3 parts\n"},
    };
    for (const auto& c : cases) {
        CMonitorLogCapture log;
        CObjPtCloud cloud, kept;
        AddStatePlane(cloud, 3, 3, 1.0f, 3);
        AddStatePlane(cloud, 4, 4, 1.0f, 2, 20.0f);
        AddStatePlane(cloud, 4, 4, 1.0f, 5, 40.0f);
        ASSERT_EQ(CPlenk_FilterArtefacts().SplitParts(&cloud, &kept, 1.5f, c.limit), 0);
        EXPECT_EQ(kept.GetNumPoints(), c.kept) << c.limit;
        EXPECT_TRUE(log.Has(c.lines)) << c.limit << "\n" << log.Text();
        EXPECT_TRUE(log.Has("Splitting")) << c.limit;
        EXPECT_EQ(cloud.m_Points[0].state, 3);
        EXPECT_EQ(cloud.m_Points[20].state, 2);
        EXPECT_EQ(cloud.m_Points[40].state, 5);
        if (c.kept == 32) {
            EXPECT_EQ(kept.m_Points[0].state, 2) << "the kept points carry their own states";
        }
    }
}

TEST(PlenkFilterArtefacts, AverageNormalsWeighsByStateWithinTheNormalCone)
{
    // Three points together: (0,0,1) of weight 1, (1,0,1)/sqrt2 of weight 3, and one facing
    // away (outside the 60 degree cone of the others); a fourth point far off alone.
    CObjPtCloud cloud, out;
    const float s = 1.0f / std::sqrt(2.0f);
    const float points[4][7] = {
        {0, 0, 0, 0, 0, 1, 1}, {0.1f, 0, 0, s, 0, s, 3}, {0, 0.1f, 0, 0, 0, -1, 7}, {50, 0, 0, 0, 0, 1, 1}};
    for (const auto& v : points) {
        CQNLPt p;
        p.x = v[0], p.y = v[1], p.z = v[2], p.nx = v[3], p.ny = v[4], p.nz = v[5];
        p.state = static_cast<int>(v[6]);
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
    ASSERT_EQ(CPlenk_FilterArtefacts().AverageNormals(&cloud, &out, 1.0f, 2), 0);
    ASSERT_EQ(out.GetNumPoints(), 2) << "the lone points have fewer than two neighbours";
    const double n[3] = {3.0 * s, 0.0, 1.0 + 3.0 * s}, len = std::sqrt(n[0] * n[0] + n[2] * n[2]);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.nx, n[0] / len, 1e-5);
        EXPECT_NEAR(p.nz, n[2] / len, 1e-5);
    }
    EXPECT_FLOAT_EQ(out.m_Points[1].x, 0.1f) << "positions stay";
}

TEST(PlenkFilterArtefacts, QuadricStepTestsSingleMeasurementsOnly)
{
    // A 9 x 9 plane of single measurements at 0.1 mm with its centre lifted 0.05 mm, and a
    // confirmed point (state 2) lifted 0.2 mm; a single point off to the side with five
    // neighbours only.
    CObjPtCloud cloud;
    AddStatePlane(cloud, 9, 9, 0.1f, 1);
    cloud.m_Points[40].z = 0.05f;
    cloud.m_Points[20].z = 0.2f, cloud.m_Points[20].state = 2;
    AddStatePlane(cloud, 5, 1, 0.1f, 1, 5.0f);
    const CQNLPt centre = cloud.m_Points[40], confirmed = cloud.m_Points[20];
    CPlenk_FilterArtefacts filter;

    CObjPtCloud tight;
    filter.QuadricFilter(&cloud, &tight, 0.45f, 6, 0.02f);
    EXPECT_EQ(tight.GetNumPoints(), 80) << "the lifted centre and the five side points go";
    CObjPtCloud loose;
    filter.QuadricFilter(&cloud, &loose, 0.45f, 6, 0.1f);
    EXPECT_EQ(loose.GetNumPoints(), 81);
    for (const CObjPtCloud* out : {&tight, &loose}) {
        bool found = false;
        for (const CQNLPt& p : out->m_Points)
            if (p.x == confirmed.x && p.y == confirmed.y) {
                found = true;
                EXPECT_FLOAT_EQ(p.z, 0.2f) << "a confirmed point passes unchanged";
                EXPECT_EQ(p.state, 2);
            }
        EXPECT_TRUE(found);
    }

    // A negative limit keeps every tested point with its distance in hundredths as state.
    CObjPtCloud shown;
    filter.QuadricFilter(&cloud, &shown, 0.45f, 6, -1.0f);
    ASSERT_EQ(shown.GetNumPoints(), 81);
    for (const CQNLPt& p : shown.m_Points) {
        if (p.x == centre.x && p.y == centre.y) {
            EXPECT_GE(p.state, 3) << "about 0.04 mm off its neighbours' quadric";
            EXPECT_LE(p.state, 5);
        } else if (p.x == confirmed.x && p.y == confirmed.y) {
            EXPECT_EQ(p.state, 0);
        }
    }
}

TEST(PlenkFilterArtefacts, ChainsFollowTheOptions)
{
    // Start values: the chain without quadrics; single measurements only give an empty cloud.
    {
        CMonitorLogCapture log;
        CObjPtCloud cloud, out;
        AddStatePlane(cloud, 10, 10, 0.1f, 1);
        ASSERT_EQ(CPlenk_FilterArtefacts().FilterCloud(&cloud, &out), 0);
        EXPECT_EQ(out.GetNumPoints(), 0);
        EXPECT_TRUE(log.Has("Factor outlier removal: 3.0\n"));
        EXPECT_EQ(cloud.GetNumPoints(), 100) << "the source keeps its points";
    }
    // Without quadrics: a confirmed patch stays, single measurements and a small confirmed
    // island go when the limit asks for the largest part.
    {
        ScopedPlenkOptions options(0, -1);
        CObjPtCloud cloud, out;
        AddStatePlane(cloud, 10, 10, 0.1f, 2);
        AddStatePlane(cloud, 10, 10, 0.1f, 1, 1.0f);
        AddStatePlane(cloud, 2, 2, 0.1f, 2, 5.0f);
        ASSERT_EQ(CPlenk_FilterArtefacts().FilterSimple(&cloud, &out), 0);
        EXPECT_EQ(out.GetNumPoints(), 100);
        for (const CQNLPt& p : out.m_Points) {
            EXPECT_LT(p.x, 0.95f);
            EXPECT_EQ(p.state, 2);
        }
    }
    // With quadrics: a stray single measurement 0.3 mm above a plane of single measurements
    // goes, the plane stays.
    {
        ScopedPlenkOptions options(1, 0);
        CObjPtCloud cloud, out;
        AddStatePlane(cloud, 20, 20, 0.1f, 1);
        cloud.m_Points[210].z = 0.3f;
        ASSERT_EQ(CPlenk_FilterArtefacts().FilterCloud(&cloud, &out), 0);
        EXPECT_GE(out.GetNumPoints(), 390);
        EXPECT_LT(out.GetNumPoints(), 400);
        for (const CQNLPt& p : out.m_Points)
            EXPECT_LT(std::fabs(p.z), 0.01f);
    }
}

namespace {
class PlenkFilterCommand : public MeshCommandFixture {};
} // namespace

TEST_F(PlenkFilterCommand, ReplacesEachCloudAndKeepsOneThatWouldEmpty)
{
    ScopedPlenkOptions options(0, 0);
    auto* confirmed = new CObjPtCloud;
    AddStatePlane(*confirmed, 12, 12, 0.1f, 2);
    confirmed->SetName("Confirmed");
    confirmed->SetDisplayMode(CQNLObject::kPoints);
    Doc().AddObject(nullptr, confirmed, 0);
    auto* single = new CObjPtCloud;
    AddStatePlane(*single, 12, 12, 0.1f, 1);
    single->SetName("Single");
    Doc().AddObject(nullptr, single, 0);

    RunOn(33236, {confirmed, single});
    ASSERT_EQ(Objects().size(), 2u);
    int filtered = 0;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Filtered") {
            ++filtered;
            EXPECT_EQ(static_cast<CObjPtCloud*>(o)->GetNumPoints(), 144);
            EXPECT_EQ(o->GetDisplayMode(), CQNLObject::kPoints);
        } else {
            EXPECT_EQ(o, single) << "the cloud whose result is empty stays";
        }
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error filtering Object Single"});
    EXPECT_TRUE(m_pLog->Has("Filtered cloud contains 144 points\n\n"));
    EXPECT_TRUE(m_pLog->Has("Filtered cloud contains 0 points\n\n"));
    EXPECT_TRUE(m_pLog->Has("Filtering Artefacts"));
    std::string undo;
    Doc().OnUpdateUndo(undo);
    EXPECT_EQ(undo, "Undo Filter Artefacts\tCtrl+Z");
}
