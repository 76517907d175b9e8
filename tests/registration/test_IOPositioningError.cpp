// The random positioning error: the motion depends on the point count only, stays within its
// bounds, turns about the cloud's centre and logs its four values; the command through the
// document replaces the clouds in "Positioned" under one step, and Cancel changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "registration/CIOScanSimulation.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A box-shaped cloud of n points with normals along z.
CObjPtCloud* MakeCloud(int n, float offset = 0.0f)
{
    // The caller takes ownership: the tests put the cloud in a unique_ptr or hand it to the
    // document.
    auto* cloud = new CObjPtCloud;
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        // The points fill layers of 7 by 5. For i = 40 the remainders give column 5, row 0 and
        // layer 1, so the point is (5, 0, 0.5) plus the offset in x.
        p.x = offset + static_cast<float>(i % 7);
        p.y = static_cast<float>((i / 7) % 5) * 1.5f;
        p.z = static_cast<float>(i / 35) * 0.5f;
        p.nz = 1.0f;
        cloud->AddPoint(p);
    }
    cloud->CalcBoundingBox();
    return cloud;
}

struct CMotionSeen {
    float R[9], t[3];
};

// The rigid motion that took a onto b, read back from b's placement (a has identity placement).
CMotionSeen Placement(const CObjPtCloud& b)
{
    CMotionSeen m;
    b.GetRotation(m.R);
    b.GetTranslation(m.t);
    return m;
}

float RotationAngle(const float* R)
{
    // The trace of a rotation is 1 + 2 cos(angle), so the identity gives (3 - 1) / 2 = 1 and angle
    // 0. Rounding can push the value slightly past 1, where acos would return NaN; the clamp
    // prevents that.
    return std::acos(std::clamp((R[0] + R[4] + R[8] - 1.0f) / 2.0f, -1.0f, 1.0f));
}

} // namespace

TEST(IOPositioningError, EqualPointCountsGiveEqualMotionsWithinTheBounds)
{
    MeshTestDocument();
    CIOScanSimulation sim;
    const float maxAngle = 20.0f * 3.14159265f / 180.0f, maxShift = 10.0f;
    // a and b differ in position but not in count, and c has one point more, which separates the
    // influence of the count from that of the coordinates.
    std::unique_ptr<CObjPtCloud> a(MakeCloud(200)), b(MakeCloud(200, 50.0f)), c(MakeCloud(201));
    CObjPtCloud qa, qb, qc, qa2;
    ASSERT_EQ(sim.ApplyPositioningError(a.get(), maxAngle, maxShift, &qa), 0);
    ASSERT_EQ(sim.ApplyPositioningError(b.get(), maxAngle, maxShift, &qb), 0);
    ASSERT_EQ(sim.ApplyPositioningError(c.get(), maxAngle, maxShift, &qc), 0);
    // Repeated after the runs on b and c, so a generator state carried over from call to call
    // would show up.
    ASSERT_EQ(sim.ApplyPositioningError(a.get(), maxAngle, maxShift, &qa2), 0);
    const CMotionSeen ma = Placement(qa), mb = Placement(qb), mc = Placement(qc), ma2 = Placement(qa2);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ma.R[i], mb.R[i]) << "same count, same rotation";
        EXPECT_EQ(ma.R[i], ma2.R[i]) << "again the same";
    }
    // The translation is compared for the same cloud only. A turn about the centre puts the centre
    // into t, so b, lying 50 further along X, gets another t from the same rotation and shift.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ma.t[i], ma2.t[i]);
    EXPECT_NE(ma.R[1], mc.R[1]) << "another count, another draw";
    ASSERT_EQ(qa.GetNumPoints(), 200);
    for (const CMotionSeen& m : {ma, mc}) {
        EXPECT_LE(RotationAngle(m.R), maxAngle + 1e-4f);
        EXPECT_GT(RotationAngle(m.R), 0.0f);
    }
    // The points moved by the placement; the normals only turned.
    CQNLMathCore math;
    float p[3];
    math.TransformPoint(&a->m_Points[17].x, p, ma.R, ma.t);
    EXPECT_NEAR(qa.m_Points[17].x, p[0], 1e-4f);
    EXPECT_NEAR(qa.m_Points[17].z, p[2], 1e-4f);
    // The normal was (0, 0, 1), so its turned z component is the last element of R; the shift must
    // not enter.
    EXPECT_NEAR(qa.m_Points[17].nz, ma.R[8], 1e-5f);
    // The shift is the centre's motion (the turn is about the centre): at most the maximum.
    float before[3], after[3];
    a->GetCenter(before);
    qa.GetCenter(after);
    EXPECT_LE(std::hypot(after[0] - before[0], after[1] - before[1], after[2] - before[2]), maxShift + 1e-3f);
}

TEST(IOPositioningError, NoShiftKeepsTheCentreAndZeroBoundsKeepEveryPointWithFourLogLines)
{
    MeshTestDocument();
    CIOScanSimulation sim;
    std::unique_ptr<CObjPtCloud> a(MakeCloud(120));
    float before[3], after[3];
    a->GetCenter(before);
    CObjPtCloud turned;
    // The angle is in radians, about 28.6 degrees. With no shift allowed, a centre that moves
    // would mean a turn about some other point.
    sim.ApplyPositioningError(a.get(), 0.5f, 0.0f, &turned);
    turned.GetCenter(after);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-4f);
    EXPECT_GT(RotationAngle(Placement(turned).R), 0.0f);

    CMonitorLogCapture log;
    CObjPtCloud unmoved;
    sim.ApplyPositioningError(a.get(), 0.0f, 0.0f, &unmoved);
    // Must stop the test on a mismatch, because the loop below indexes both clouds by the same
    // count.
    ASSERT_EQ(unmoved.GetNumPoints(), a->GetNumPoints());
    for (int i = 0; i < a->GetNumPoints(); ++i) {
        EXPECT_NEAR(unmoved.m_Points[i].x, a->m_Points[i].x, 1e-5f);
        EXPECT_NEAR(unmoved.m_Points[i].z, a->m_Points[i].z, 1e-5f);
    }
    // Axis and shift direction are checked by their prefix alone, since zero bounds don't fix
    // their values; angle and length must be exactly zero.
    for (const char* start : {"Rotation axis = ", "Rotation angle = 0.000000\u00b0\n", "Shift dir = ", "Shift len = 0.000000\n"})
        EXPECT_TRUE(log.Has(start)) << start << " in " << log.Text();
}

namespace {

// Adds nothing to the fixture but gives these tests a suite name of their own.
class PositioningErrorCommand : public MeshCommandFixture {};

} // namespace

TEST_F(PositioningErrorCommand, OkReplacesEveryCloudInOneStepAndCancelChangesNothing)
{
    CObjPtCloud* a = MakeCloud(70);
    CObjPtCloud* b = MakeCloud(90, 20.0f);
    a->SetName("ScanA");
    b->SetName("ScanB");
    Doc().AddObject(nullptr, a, 0);
    Doc().AddObject(nullptr, b, 0);
    // The answer has to be queued before the command runs, because the modal dialog is answered
    // from the script while the command waits for it.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 483);
        EXPECT_EQ(d.GetWindowText(), "Add Positioning Error");
        EXPECT_EQ(d.GetDlgItemText(1624), "20");
        EXPECT_EQ(d.GetDlgItemText(1625), "10");
        d.UserClick(IDCANCEL);
    });
    CIOScanSimulation().AddPositioningError({a, b});
    // Compared by pointer: a replacement with equal content and the same name would still fail
    // here.
    EXPECT_EQ(Doc().m_Objects.FindByName("ScanA", 1), a);
    EXPECT_EQ(Doc().m_Objects.FindByName("ScanB", 1), b);

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        // Zero bounds make the outcome predictable, so the replaced cloud can be compared with its
        // source.
        d.UserSetText(1624, "0");
        d.UserSetText(1625, "0");
        d.UserClick(IDOK);
    });
    CIOScanSimulation().AddPositioningError({a, b});
    std::vector<CQNLObject*> positioned;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext()) {
        EXPECT_NE(o, a);
        EXPECT_NE(o, b);
        if (o->GetGroupName() == "Positioned")
            positioned.push_back(o);
    }
    ASSERT_EQ(positioned.size(), 2u);
    // The replacement keeps the name of its source, so the same lookup now finds another object.
    auto* movedA = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("ScanA", 1));
    ASSERT_NE(movedA, nullptr);
    ASSERT_EQ(movedA->GetNumPoints(), 70);
    // The original is out of the document here but can still be read, since the undo step keeps it
    // for the restore below.
    EXPECT_NEAR(movedA->m_Points[5].x, a->m_Points[5].x, 1e-5f) << "zero bounds: an unmoved copy";
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Add Positioning Error");
    // A single undo must bring back both originals, the same objects as before, which shows that
    // the two replacements share one step.
    Doc().OnEditUndo();
    EXPECT_EQ(Doc().m_Objects.FindByName("ScanA", 1), a);
    EXPECT_EQ(Doc().m_Objects.FindByName("ScanB", 1), b);
}
