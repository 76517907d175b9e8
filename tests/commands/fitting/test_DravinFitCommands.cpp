// The Dravin fit commands through the dispatcher: dialog 336 preset to the XY calibration
// radius, one primitive beside each cloud it fits, "Fitting failed" for the others, one undo
// step.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCylinder.h"
#include "tests/scanmodules/DravinShapes.h"
#include "tools/fitting/CFitCylinderDlg.h"

namespace {

// Puts clouds into the document without a file and finds results by group name, since the commands
// return nothing to the test.
class DravinFitCommands : public MeshCommandFixture {
protected:
    // The fill callback runs before CalcBoundingBox, so the box covers the points it adds. The
    // document receives the raw pointer, and the test keeps it only to select the cloud.
    CObjPtCloud* AddCloud(const std::string& name, const std::function<void(CObjPtCloud&)>& fill)
    {
        auto* cloud = new CObjPtCloud;
        fill(*cloud);
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    std::vector<CQNLObject*> InGroupOf(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
};

// Two points that differ only in x leave infinitely many circles through them, which makes this
// the cloud the circle fit must refuse.
void TwoPoints(CObjPtCloud& cloud)
{
    for (float x : {0.0f, 1.0f}) {
        CQNLPt p;
        p.x = x;
        cloud.AddPoint(p);
    }
}

} // namespace

TEST_F(DravinFitCommands, CircleFitsEachCloudAndSaysWhichFailed)
{
    App().m_DravinOptions.XYCalibRadius = 5.0f;
    CObjPtCloud* arc = AddCloud("Arc", [](CObjPtCloud& c) {
        dravin_shapes::NoisyArc(c, {3, 0, 1}, {0, 0, 1}, 5.0f, 1.5707963f, 100, 0.01f);
    });
    CObjPtCloud* pair = AddCloud("Pair", TwoPoints);
    std::string caption, preset;
    // The script is queued before RunOn because the dialog is answered inside the command. It
    // writes to caption and preset by reference, so both must outlive that call.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        caption = d.GetWindowText();
        EXPECT_FALSE(d.IsDlgButtonChecked(CFitCylinderDlg::IDC_FIXED_RADIUS)) << "the box starts cleared";
        // The box is ticked just to read the radius offered with it, then cleared again, so the
        // fit below still finds its own radius.
        d.UserClick(CFitCylinderDlg::IDC_FIXED_RADIUS);
        preset = d.GetDlgItemText(CFitCylinderDlg::IDC_RADIUS);
        d.UserClick(CFitCylinderDlg::IDC_FIXED_RADIUS); // free radius after all
        d.UserClick(IDOK);
    });
    RunOn(33126, {arc, pair});
    EXPECT_EQ(caption, "Fit Circle");
    EXPECT_EQ(preset, "5.00000");
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Fitting failed"});
    const auto circles = InGroupOf("Fitted circle");
    ASSERT_EQ(circles.size(), 1u);
    auto* circle = static_cast<CObjCircle*>(circles[0]);
    EXPECT_NEAR(circle->GetRadius(), 5.0f, 0.02f);
    // Two clouds and one circle make three; the refused pair adds nothing.
    EXPECT_EQ(Objects().size(), 3u) << "the clouds stay beside the circle";
    EXPECT_EQ(UndoText(), "Undo Fit Circle\tCtrl+Z");
}

TEST_F(DravinFitCommands, CylinderWithTheFixedCalibrationRadius)
{
    App().m_DravinOptions.XYCalibRadius = 5.0f;
    CObjPtCloud* patch = AddCloud("Calib", [](CObjPtCloud& c) {
        dravin_shapes::NoisyCylinderPatch(c, {0, 0, 0}, {0, 0, 1}, 5.0f, 1.5707963f, 8.0f, 0.1f, 0.01f);
    });
    // Starts as a non-empty word, so the empty caption expected below can only come from the
    // dialog script having run.
    std::string caption = "unset";
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        caption = d.GetWindowText();
        d.UserClick(CFitCylinderDlg::IDC_FIXED_RADIUS);
        d.UserClick(IDOK);
    });
    RunOn(33081, {patch});
    EXPECT_EQ(caption, "");
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const auto cylinders = InGroupOf("Fitted cylinder");
    ASSERT_EQ(cylinders.size(), 1u);
    // Compared exactly, because a fixed radius is passed through; the free circle fit above needs
    // a tolerance.
    EXPECT_EQ(static_cast<CObjCylinder*>(cylinders[0])->GetRadius(), 5.0f);
    EXPECT_EQ(UndoText(), "Undo Fit Cylinder\tCtrl+Z");

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(33081, {patch});
    // The one cylinder counted here is the first run's.
    EXPECT_EQ(InGroupOf("Fitted cylinder").size(), 1u) << "Cancel adds nothing";
}
