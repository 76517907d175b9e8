// The library tooth of an anatomic crown: placement from a test library archive and the drag
// transforms that keep the tooth's frame with its mesh.

#include <gtest/gtest.h>

#include <cmath>

#include "casting/archive/CCastIO.h"
#include "casting/crowns/CCastTelCrown.h"
#include "core/math/CQNLQTrafo.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlPaths.h"
#include "tests/casting/CrownFixtures.h"

namespace {

class TelCrownTooth : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = TestTempDir("telcrown-tooth");
        SetQnlProfilePath(m_Folder / "Casting.ini");
        SetQnlProgramFolder(m_Folder);
        MakeLibraryTooth(m_Tooth, 5.0f, 4.0f, 3.0f);
        std::vector<unsigned char> damaged = LitRecord(m_Tooth);
        damaged.resize(damaged.size() / 2);
        ASSERT_TRUE(WriteLibraryArchive(m_Folder, CCastIO::kDefaultLibraryPassword,
                                        {{"A6-U23E-36-V01.lit", LitRecord(m_Tooth)}, {"broken.lit", damaged}}));
        MakeStump(m_Reference, 3.0f, 4.0f, 10.0f);
    }
    void TearDown() override { SetQnlProgramFolder({}); }

    std::filesystem::path m_Folder;
    CObjTriMesh m_Tooth, m_Reference;
    CCastTelCrown crown;
};

void Centre(CObjTriMesh& mesh, float* c)
{
    mesh.m_bCenterValid = false;
    mesh.GetCenter(c);
}

} // namespace

TEST_F(TelCrownTooth, PlacementTurnsAboutTheVerticalAndCentresOnTheReference)
{
    CObjTriMesh tooth;
    ASSERT_EQ(crown.LoadLibraryTooth("A6-U23E-36-V01.lit", -60, &m_Reference, &tooth), 0);
    ASSERT_EQ(tooth.GetNumPoints(), m_Tooth.GetNumPoints());
    const float* f = crown.m_ToothFrame;
    EXPECT_NEAR(f[3], -0.866f, 1e-3f);
    EXPECT_NEAR(f[4], 0.5f, 1e-3f);
    EXPECT_NEAR(f[5], 0.0f, 1e-5f);
    EXPECT_NEAR(f[6], 0.0f, 1e-5f);
    EXPECT_NEAR(f[7], 0.0f, 1e-5f);
    EXPECT_NEAR(f[8], 1.0f, 1e-5f);
    float c[3], r[3];
    Centre(tooth, c);
    Centre(m_Reference, r);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(c[k], r[k], 1e-3f);
        EXPECT_NEAR(f[9 + k], r[k], 1e-3f);
    }
    // The labels come with the tooth.
    EXPECT_EQ(tooth.m_Points[0].state, m_Tooth.m_Points[0].state);
    EXPECT_EQ(tooth.m_nScanId, 0);

    // An unreadable entry: -1, and neither the frame nor the reference moves.
    const std::vector<float> frame(f, f + 12);
    CObjTriMesh broken;
    EXPECT_EQ(crown.LoadLibraryTooth("broken.lit", 30, &m_Reference, &broken), -1);
    EXPECT_EQ(broken.GetNumPoints(), 0);
    EXPECT_EQ(std::vector<float>(f, f + 12), frame);
}

TEST_F(TelCrownTooth, ScalingInModeTwoStretchesTheThirdAxisOnly)
{
    CObjTriMesh tooth;
    ASSERT_EQ(crown.LoadLibraryTooth("A6-U23E-36-V01.lit", 0, &m_Reference, &tooth), 0);
    float before[6], after[6];
    tooth.GetBoundingBox(before[0], before[1], before[2], before[3], before[4], before[5]);
    const std::vector<float> frame(crown.m_ToothFrame, crown.m_ToothFrame + 12);
    crown.ScaleTooth(&tooth, 1.025f, 2);
    tooth.GetBoundingBox(after[0], after[1], after[2], after[3], after[4], after[5]);
    EXPECT_NEAR(after[1] - after[0], before[1] - before[0], 1e-4f);
    EXPECT_NEAR(after[3] - after[2], before[3] - before[2], 1e-4f);
    EXPECT_NEAR(after[5] - after[4], 1.025f * (before[5] - before[4]), 1e-3f);
    EXPECT_EQ(std::vector<float>(crown.m_ToothFrame, crown.m_ToothFrame + 12), frame);
}

TEST_F(TelCrownTooth, DragsFollowTheAlignFactorAndFreezeAtZero)
{
    CObjTriMesh tooth;
    ASSERT_EQ(crown.LoadLibraryTooth("A6-U23E-36-V01.lit", 0, &m_Reference, &tooth), 0);
    const std::vector<CQNLPt> placed = tooth.m_Points;
    CCastTelCrownView view;
    view.width = view.height = 500;
    view.unprojected1[1] = 1.0f;
    const float start[3] = {0, 0, 0}, current[3] = {1.0f, 2.0f, 4.0f};

    crown.m_fAlignFactor = 0.0f;
    crown.DragRotateTooth(&tooth, 120, 100, 100, 100, 3, view);
    crown.DragRotateTooth(&tooth, 120, 100, 130, 100, 0, view);
    crown.DragMoveTooth(&tooth, start, current, 3);
    for (size_t i = 0; i < placed.size(); ++i)
        ASSERT_EQ(tooth.m_Points[i].x, placed[i].x);

    // Half the movement with the default; along the third axis only the vertical part counts.
    crown.m_fAlignFactor = 0.5f;
    crown.DragMoveTooth(&tooth, start, current, 2);
    EXPECT_NEAR(tooth.m_Points[0].z, placed[0].z + 2.0f, 1e-4f);
    EXPECT_NEAR(tooth.m_Points[0].x, placed[0].x, 1e-4f);
    crown.DragMoveTooth(&tooth, start, current, 3);
    EXPECT_NEAR(tooth.m_Points[0].x, placed[0].x + 0.5f, 1e-4f);

    // A free drag turns about the view-plane direction across it, through the frame origin.
    const float origin[3] = {crown.m_ToothFrame[9], crown.m_ToothFrame[10], crown.m_ToothFrame[11]};
    crown.DragRotateTooth(&tooth, 150, 100, 100, 100, 3, view);
    EXPECT_NEAR(crown.m_ToothFrame[9], origin[0], 1e-5f);
    EXPECT_NEAR(crown.m_ToothFrame[7], 0.0f, 1e-5f) << "the third axis turns about the y axis";
    EXPECT_GT(std::fabs(crown.m_ToothFrame[6]), 0.1f);
}
