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

// Fixture for the tests that place a tooth. m_Tooth is both the source of the archived record and
// the expected result, m_Reference is what the tooth is centred on, and crown carries the state
// the steps share: LoadLibraryTooth writes m_ToothFrame, which the later drags use and change. The
// frame's twelve floats are three axes at 0, 3 and 6 and the origin at 9.
class TelCrownTooth : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = TestTempDir("telcrown-tooth");
        SetQnlProfilePath(m_Folder / "Casting.ini");
        // The library archive is looked up in the program folder, so this must be the folder
        // WriteLibraryArchive fills below.
        SetQnlProgramFolder(m_Folder);
        MakeLibraryTooth(m_Tooth, 5.0f, 4.0f, 3.0f);
        std::vector<unsigned char> damaged = LitRecord(m_Tooth);
        // Half a record inside an otherwise well-formed archive makes the load fail on the part
        // itself, not on a missing archive or entry name.
        damaged.resize(damaged.size() / 2);
        ASSERT_TRUE(WriteLibraryArchive(m_Folder, CCastIO::kDefaultLibraryPassword,
                                        {{"A6-U23E-36-V01.lit", LitRecord(m_Tooth)}, {"broken.lit", damaged}}));
        MakeStump(m_Reference, 3.0f, 4.0f, 10.0f);
    }
    // The program folder is process-wide, so it is cleared here to keep later tests from looking
    // in this test's folder.
    void TearDown() override { SetQnlProgramFolder({}); }

    std::filesystem::path m_Folder;
    CObjTriMesh m_Tooth, m_Reference;
    CCastTelCrown crown;
};

void Centre(CObjTriMesh& mesh, float* c)
{
    // Clearing the flag makes GetCenter work from the present points instead of a centre kept from
    // before the mesh moved.
    mesh.m_bCenterValid = false;
    mesh.GetCenter(c);
}

} // namespace

TEST_F(TelCrownTooth, PlacementTurnsAboutTheVerticalAndCentresOnTheReference)
{
    CObjTriMesh tooth;
    ASSERT_EQ(crown.LoadLibraryTooth("A6-U23E-36-V01.lit", -60, &m_Reference, &tooth), 0);
    ASSERT_EQ(tooth.GetNumPoints(), m_Tooth.GetNumPoints());
    // f points into the crown, so it shows whatever the latest load left there.
    const float* f = crown.m_ToothFrame;
    // The second axis is expected at (sin a, cos a, 0): for a = -60 degrees that is (-0.866, 0.5,
    // 0). The third axis stays (0, 0, 1), so the turn is about the vertical alone.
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
    // The angle 30 differs from the -60 already placed, so a frame written before the record
    // proved unreadable would show up against the copy. Comparing with f alone would prove
    // nothing, as f follows the crown.
    EXPECT_EQ(crown.LoadLibraryTooth("broken.lit", 30, &m_Reference, &broken), -1);
    EXPECT_EQ(broken.GetNumPoints(), 0);
    EXPECT_EQ(std::vector<float>(f, f + 12), frame);
}

TEST_F(TelCrownTooth, ScalingInModeTwoStretchesTheThirdAxisOnly)
{
    // Placed at 0 degrees the frame's axes run along the world axes, so the bounding box extents
    // measure the scaling of each axis directly.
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
    // Exact equality: scaling changes the mesh only, and the frame's axes keep their length.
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
    // The arguments are current x, start x, current y, start y, then the mode: this is a movement
    // of 20 pixels across and 0 down, the next one 20 across and 30 down.
    crown.DragRotateTooth(&tooth, 120, 100, 100, 100, 3, view);
    crown.DragRotateTooth(&tooth, 120, 100, 130, 100, 0, view);
    crown.DragMoveTooth(&tooth, start, current, 3);
    // Compared exactly, since a factor of 0 must leave the coordinates untouched and not merely
    // close.
    for (size_t i = 0; i < placed.size(); ++i)
        ASSERT_EQ(tooth.m_Points[i].x, placed[i].x);

    // Half the movement with the default; along the third axis only the vertical part counts.
    crown.m_fAlignFactor = 0.5f;
    // The drag is (1, 2, 4). Mode 2 keeps only the 4 along the third axis, and half of it raises z
    // by 2.
    crown.DragMoveTooth(&tooth, start, current, 2);
    EXPECT_NEAR(tooth.m_Points[0].z, placed[0].z + 2.0f, 1e-4f);
    EXPECT_NEAR(tooth.m_Points[0].x, placed[0].x, 1e-4f);
    // Mode 3 is the free move: half of the 1 in x gives 0.5. The move before it left x alone, so
    // the placed x is still the right base.
    crown.DragMoveTooth(&tooth, start, current, 3);
    EXPECT_NEAR(tooth.m_Points[0].x, placed[0].x + 0.5f, 1e-4f);

    // A free drag turns about the view-plane direction across it, through the frame origin.
    const float origin[3] = {crown.m_ToothFrame[9], crown.m_ToothFrame[10], crown.m_ToothFrame[11]};
    crown.DragRotateTooth(&tooth, 150, 100, 100, 100, 3, view);
    EXPECT_NEAR(crown.m_ToothFrame[9], origin[0], 1e-5f);
    EXPECT_NEAR(crown.m_ToothFrame[7], 0.0f, 1e-5f) << "the third axis turns about the y axis";
    // The third axis began at (0, 0, 1). A turn about y gives it an x part and leaves its y part
    // at 0, which these two checks tell apart from a turn about another axis.
    EXPECT_GT(std::fabs(crown.m_ToothFrame[6]), 0.1f);
}

// The table shows the choice of rule. An axis near the view direction uses the larger of dx and
// dy, with the sign set by the side of the origin where the drag began. Any other axis uses dy if
// it lies closer to screen right and dx if closer to screen up, whatever their sizes: the vertical
// axis takes 10 although dy is 20. Reversing the axis reverses the angle.
TEST(TelCrownDrag, RotationAngleFollowsTheAxisAgainstTheCamera)
{
    // 500 x 500 view; the frame origin projects to (250, 250). fy = dy pi / 500, fx = -dx pi / 500.
    constexpr float kPi = 3.1415927f;
    // Each camera's rows are copied in this order into the view's right, up and view vectors.
    const float front[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // right, up, towards the viewer
    const float side[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};  // looking along -x
    struct Case {
        const float (*camera)[3];
        float axis[3];
        float dx, dy, x0, y0;
        float angle; // before the align factor
        const char* rule;
    } const cases[] = {
        {front, {1, 0, 0}, 10, 20, 300, 300, 20 * kPi / 500, "horizontal axis: fy"},
        {front, {-1, 0, 0}, 10, 20, 300, 300, -20 * kPi / 500, "horizontal axis pointing left: -fy"},
        {front, {0.866f, 0, 0.5f}, 10, 20, 300, 300, 20 * kPi / 500, "60 degrees off the view: in the plane"},
        {front, {0.8f, 0.6f, 0}, 10, 20, 300, 300, 20 * kPi / 500, "closer to horizontal: fy"},
        {front, {0, 1, 0}, 10, 20, 300, 300, 10 * kPi / 500, "vertical axis: -fx"},
        {front, {0, -1, 0}, 10, 20, 300, 300, -10 * kPi / 500, "vertical axis pointing down: fx"},
        {front, {0.6f, 0.8f, 0}, 10, 20, 300, 300, 10 * kPi / 500, "closer to vertical: -fx"},
        {front, {0, 0, 1}, 10, 20, 300, 300, -20 * kPi / 500, "along the view, right of the origin: -fy"},
        {front, {0, 0, 1}, 10, 20, 200, 300, 20 * kPi / 500, "along the view, left of the origin: fy"},
        {front, {0, 0, 1}, 30, 5, 300, 300, 30 * kPi / 500, "along the view, below the origin: -fx"},
        {front, {0, 0, 1}, 30, 5, 300, 200, -30 * kPi / 500, "along the view, above the origin: fx"},
        {front, {0, 0, -1}, 10, 20, 300, 300, 20 * kPi / 500, "away from the viewer: negated"},
        {front, {0.5f, 0, 0.866f}, 10, 20, 300, 300, -20 * kPi / 500, "30 degrees off the view: circular"},
        {side, {0, 0, 1}, 10, 20, 300, 300, 10 * kPi / 500, "side camera, world z is screen up: -fx"},
        {side, {0, 1, 0}, 10, 20, 300, 300, 20 * kPi / 500, "side camera, world y is screen right: fy"},
        {side, {1, 0, 0}, 10, 20, 200, 300, 20 * kPi / 500, "side camera, x along the view: circular"},
    };
    CCastTelCrown crown;
    crown.m_fAlignFactor = 0.5f;
    const float origin[3] = {1, 2, 3};
    // An origin away from zero gives the rotation a translation part, so the tx, ty and tz checks
    // can notice a turn about the wrong point.
    std::copy(origin, origin + 3, crown.m_ToothFrame + 9);
    for (const Case& c : cases) {
        CCastTelCrownView view;
        std::copy(c.camera[0], c.camera[0] + 3, view.right);
        std::copy(c.camera[1], c.camera[1] + 3, view.up);
        std::copy(c.camera[2], c.camera[2] + 3, view.view);
        view.width = view.height = 500;
        // Starts at 300 therefore lie right of or below the origin, and starts at 200 left of or
        // above it, as screen y grows downwards.
        view.originX = view.originY = 250;
        CQNLQTrafo q, expected;
        crown.CalcDragRotation(c.dx, c.dy, c.x0, c.y0, c.axis, view, q);
        // The 0.5 is the align factor set above. With the 2.0 the product is the table's angle
        // again, 20 pi / 500 = 0.126 in the first case.
        expected.SetRotationAboutAxis(origin[0], origin[1], origin[2], c.axis[0], c.axis[1], c.axis[2],
                                      c.angle * 0.5 * 2.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(q.R(i, j), expected.R(i, j), 1e-5) << c.rule;
        EXPECT_NEAR(q.tx, expected.tx, 1e-5) << c.rule;
        EXPECT_NEAR(q.ty, expected.ty, 1e-5) << c.rule;
        EXPECT_NEAR(q.tz, expected.tz, 1e-5) << c.rule;
    }
}

TEST_F(TelCrownTooth, AxisDragsTurnAboutTheFrameAxesThroughTheFixedOrigin)
{
    CObjTriMesh tooth;
    // At -60 degrees the first two axes are not world axes, so a drag about a world axis instead
    // of the frame's would fail.
    ASSERT_EQ(crown.LoadLibraryTooth("A6-U23E-36-V01.lit", -60, &m_Reference, &tooth), 0);
    CCastTelCrownView view;
    view.width = view.height = 500;
    view.originX = view.originY = 250;
    // Mode 0 turns about the second axis, 1 the first, 2 the third.
    const int axisOfMode[3] = {1, 0, 2};
    for (int mode = 0; mode < 3; ++mode) {
        // Both snapshots are taken anew in each pass because the drags add up: a mode starts from
        // the tooth and frame the one before it left.
        const std::vector<CQNLPt> before = tooth.m_Points;
        const std::vector<float> frame(crown.m_ToothFrame, crown.m_ToothFrame + 12);
        CQNLQTrafo expected;
        // Computed before the drag, while the crown still holds the frame that the drag will start
        // from.
        crown.CalcDragRotation(40, -25, 300, 280, frame.data() + 3 * axisOfMode[mode], view, expected);
        // The same drag in screen positions: 340 - 300 = 40 across and 255 - 280 = -25 down,
        // starting at (300, 280).
        crown.DragRotateTooth(&tooth, 340, 300, 255, 280, mode, view);
        for (int k = 9; k < 12; ++k)
            EXPECT_EQ(crown.m_ToothFrame[k], frame[static_cast<size_t>(k)]) << "mode " << mode << ": the origin stays";
        // The frame's own axis of the mode stays; the tooth moved as the rotation says.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(crown.m_ToothFrame[3 * axisOfMode[mode] + k], frame[static_cast<size_t>(3 * axisOfMode[mode] + k)], 1e-5f);
        bool turned = false;
        for (size_t i = 0; i < before.size(); i += 37) {
            float x = before[i].x, y = before[i].y, z = before[i].z;
            // TransformPoint overwrites its arguments, hence the local copies of the old position.
            expected.TransformPoint(x, y, z);
            EXPECT_NEAR(tooth.m_Points[i].x, x, 1e-4f);
            EXPECT_NEAR(tooth.m_Points[i].y, y, 1e-4f);
            EXPECT_NEAR(tooth.m_Points[i].z, z, 1e-4f);
            turned = turned || std::fabs(tooth.m_Points[i].x - before[i].x) > 1e-3f;
        }
        // Without this, a drag that did nothing would pass whenever the expected rotation was none
        // as well.
        EXPECT_TRUE(turned) << "mode " << mode;
    }
}
