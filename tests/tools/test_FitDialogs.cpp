// The fit commands' parameter dialogs driven by control id: the fixed-radius dialog keeps its
// edit and OK consistent with the box, and the min/max constraint dialog offers the rows and
// fit types of its shape kind and mirrors the N / S / F choices in its modes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tools/fitting/CFitCylinderDlg.h"
#include "tools/fitting/CFitObjectDlg.h"
#include "tools/fitting/CFitValueDlgs.h"

namespace {

// The dialogs here need no view or document. A test sets the input members, Run plays the user
// while DoModal is running, and the members are read back after it returns.
class FitDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are counted in one of the tests, so none may be left over from an earlier one.
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
    }
    void TearDown() override { HeadlessDialogs().Reset(); }

    // Runs the dialog with the script as the user; returns DoModal's answer.
    template <class Dlg>
    static int Run(Dlg& dlg, std::function<void(Dlg&)> user)
    {
        // The script is queued before DoModal, which has no real user to wait for. It ignores the
        // base-class argument and uses the captured dialog, so tests get the concrete type.
        // Capturing by reference holds because the script runs before Run returns.
        HeadlessDialogs().m_ModalScript.push_back([&dlg, user](CQNLDialog&) { user(dlg); });
        return dlg.DoModal();
    }
};

using Cyl = CFitCylinderDlg;

TEST_F(FitDialogs, FixedRadiusShowsTheRadiusOnlyWhileTicked)
{
    Cyl dlg;
    dlg.m_WindowTitle = "Fit Circle";
    // The dialog type is named explicitly because a lambda is not a std::function, so the compiler
    // could not deduce the type from it.
    const int answer = Run<Cyl>(dlg, [](Cyl& d) {
        EXPECT_EQ(d.GetWindowText(), "Fit Circle");
        EXPECT_EQ(d.GetDlgItemText(Cyl::IDC_RADIUS_LABEL), "Radius:");
        EXPECT_EQ(d.GetDlgItemText(Cyl::IDC_FIXED_LABEL), "Fixed Radius");
        EXPECT_EQ(d.GetDlgItemText(Cyl::IDC_RADIUS), "");
        EXPECT_FALSE(d.IsDlgItemEnabled(Cyl::IDC_RADIUS));
        EXPECT_TRUE(d.IsDlgItemEnabled(IDOK));
        d.UserClick(Cyl::IDC_FIXED_RADIUS);
        EXPECT_EQ(d.GetDlgItemText(Cyl::IDC_RADIUS), "1.00000");
        EXPECT_TRUE(d.IsDlgItemEnabled(Cyl::IDC_RADIUS));
        // Emptying the edit has to disable OK at once, not just when OK is pressed.
        d.UserSetText(Cyl::IDC_RADIUS, "");
        EXPECT_FALSE(d.IsDlgItemEnabled(IDOK)) << "a fixed radius needs a value";
        d.UserSetText(Cyl::IDC_RADIUS, "2");
        EXPECT_TRUE(d.IsDlgItemEnabled(IDOK));
        d.UserClick(Cyl::IDC_FIXED_RADIUS);
        EXPECT_EQ(d.GetDlgItemText(Cyl::IDC_RADIUS), "");
        EXPECT_TRUE(d.IsDlgItemEnabled(IDOK));
        d.UserClick(IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    // Without the tick the radius comes back as -1, not as the 2 typed before the box was cleared.
    EXPECT_EQ(dlg.m_fRadius, -1.0f);
    EXPECT_EQ(dlg.m_nFixedRadius, 0);
}

TEST_F(FitDialogs, FixedRadiusRefusesTextThatIsNoNumber)
{
    Cyl dlg;
    const int answer = Run<Cyl>(dlg, [](Cyl& d) {
        EXPECT_EQ(d.GetWindowText(), "");
        d.UserClick(Cyl::IDC_FIXED_RADIUS);
        // Text that is no number is caught when OK is pressed: one message appears, DoModal keeps
        // running, and the same script can correct the entry.
        d.UserSetText(Cyl::IDC_RADIUS, "four");
        d.UserClick(IDOK);
        EXPECT_TRUE(d.IsWindow()) << "the dialog stays open";
        EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
        d.UserSetText(Cyl::IDC_RADIUS, "4.25");
        d.UserClick(IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dlg.m_fRadius, 4.25f);
    EXPECT_EQ(dlg.m_nFixedRadius, 1);
}

using Obj = CFitObjectDlg;

// True only if all of the row's buttons are enabled. A false answer thus means that at least one
// is disabled, not that they all are.
bool RowButtonsEnabled(const Obj& d, int row)
{
    bool all = true;
    for (int id : Obj::Ids(row).buttons)
        all = all && d.IsDlgItemEnabled(id);
    return all;
}
// The first edit stands for the whole row; further edits of a row are not looked at.
bool RowEditsEnabled(const Obj& d, int row)
{
    return d.IsDlgItemEnabled(Obj::Ids(row).edits[0]);
}
bool Chosen(const Obj& d, int row, int choice)
{
    return d.IsDlgButtonChecked(Obj::Ids(row).buttons[choice]) != 0;
}

TEST_F(FitDialogs, ConeCircumscribingFixesThePositionAndFreesRadiusAndAngle)
{
    Obj dlg;
    dlg.m_nShapeKind = 7;
    const int answer = Run<Obj>(dlg, [](Obj& d) {
        EXPECT_EQ(d.GetWindowText(), "Fit Cone");
        EXPECT_FALSE(d.IsDlgItemEnabled(Obj::IDC_TANGENTIAL));
        EXPECT_TRUE(RowButtonsEnabled(d, Obj::kHalfAngle));
        // Choosing this fit type takes the N / S / F choice away from three rows. The position is
        // set to F and its edits stay open for the apex, while radius and half angle are set to N
        // with their edits closed.
        d.UserClick(Obj::IDC_CIRCUMSCRIBING);
        EXPECT_TRUE(Chosen(d, Obj::kPosition, Obj::kF));
        EXPECT_TRUE(RowEditsEnabled(d, Obj::kPosition));
        EXPECT_FALSE(RowButtonsEnabled(d, Obj::kPosition));
        EXPECT_TRUE(d.IsDlgItemEnabled(Obj::Ids(Obj::kPosition).labels[0]));
        for (int row : {Obj::kRadius, Obj::kHalfAngle}) {
            EXPECT_TRUE(Chosen(d, row, Obj::kN)) << row;
            EXPECT_FALSE(RowButtonsEnabled(d, row)) << row;
            EXPECT_FALSE(RowEditsEnabled(d, row)) << row;
        }
        // Modes number the choices: N is 0, S is 1 and F is 2.
        EXPECT_EQ(d.m_nModes[Obj::kPosition], 2);
        // Another constraint click keeps the apex fixed.
        d.UserClick(Obj::Ids(Obj::kDirection1).buttons[Obj::kS]);
        EXPECT_EQ(d.m_nModes[Obj::kPosition], 2);
        EXPECT_EQ(d.m_nModes[Obj::kDirection1], 1);
        // Leaving the enclosing fit gives the buttons back and resets the forced position from F
        // to N, so mode 2 becomes 0.
        d.UserClick(Obj::IDC_CHEBYSHEV);
        for (int row : {Obj::kPosition, Obj::kRadius, Obj::kHalfAngle})
            EXPECT_TRUE(RowButtonsEnabled(d, row)) << row;
        EXPECT_TRUE(Chosen(d, Obj::kPosition, Obj::kN));
        EXPECT_TRUE(Chosen(d, Obj::kRadius, Obj::kN));
        EXPECT_TRUE(Chosen(d, Obj::kHalfAngle, Obj::kN));
        EXPECT_EQ(d.m_nModes[Obj::kPosition], 0);
        // Inscribing forces the position as circumscribing does, so OK must return mode 2 although
        // it was 0 a moment before.
        d.UserClick(Obj::IDC_INSCRIBING);
        d.UserClick(IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dlg.m_nFitType, 2);
    EXPECT_EQ(dlg.m_nModes[Obj::kPosition], 2);
}

TEST_F(FitDialogs, ShapeKindsOfferTheirFitTypes)
{
    struct Case {
        int kind;
        const char* caption;
        bool enclosing, tangential, direction2, radius;
    };
    // Kinds 1 to 3 offer the tangential fit, kinds 4 to 6 the two enclosing fits and a radius, and
    // kind 9 both groups but no radius. The second direction is open for kind 1 alone. Kind 7, the
    // cone, has its own test above.
    const Case cases[] = {
        {1, "Fit Line", false, true, true, false},  {2, "Fit Line 3D", false, true, false, false},
        {3, "Fit Plane", false, true, false, false}, {4, "Fit Circle", true, false, false, true},
        {5, "Fit Cylinder", true, false, false, true}, {6, "Fit Sphere", true, false, false, true},
        {9, "Fit Object", true, true, false, false},
    };
    for (const Case& c : cases) {
        Obj dlg;
        dlg.m_nShapeKind = c.kind;
        Run<Obj>(dlg, [&c](Obj& d) {
            EXPECT_EQ(d.GetWindowText(), c.caption);
            EXPECT_EQ(d.IsDlgItemEnabled(Obj::IDC_CIRCUMSCRIBING), c.enclosing) << c.kind;
            EXPECT_EQ(d.IsDlgItemEnabled(Obj::IDC_INSCRIBING), c.enclosing) << c.kind;
            EXPECT_EQ(d.IsDlgItemEnabled(Obj::IDC_TANGENTIAL), c.tangential) << c.kind;
            EXPECT_EQ(RowButtonsEnabled(d, Obj::kDirection2), c.direction2) << c.kind;
            EXPECT_EQ(d.IsDlgItemEnabled(Obj::Ids(Obj::kRadius).labels[0]), c.radius) << c.kind;
            d.UserClick(IDCANCEL);
        });
    }
}

TEST_F(FitDialogs, ConstraintChoiceEnablesTheRowAndOkTakesTheValues)
{
    Obj dlg;
    dlg.m_nShapeKind = 4;
    dlg.m_dDirection1[2] = 1.0;
    dlg.m_dRadius = 1.0;
    const int answer = Run<Obj>(dlg, [](Obj& d) {
        EXPECT_EQ(d.m_nFitType, 0);
        for (int row = 0; row < Obj::kRowCount; ++row)
            EXPECT_FALSE(RowEditsEnabled(d, row)) << row;
        const int s = Obj::Ids(Obj::kDirection1).buttons[Obj::kS];
        const int n = Obj::Ids(Obj::kDirection1).buttons[Obj::kN];
        d.UserClick(s);
        EXPECT_TRUE(RowEditsEnabled(d, Obj::kDirection1));
        EXPECT_EQ(d.m_nModes[Obj::kDirection1], 1);
        // The typed text must survive the return to N: the row's edits are closed but not cleared,
        // and OK still reads 0.5 from them.
        d.SetDlgItemText(Obj::Ids(Obj::kDirection1).edits[0], "0.5");
        d.UserClick(n);
        EXPECT_FALSE(RowEditsEnabled(d, Obj::kDirection1));
        EXPECT_EQ(d.m_nModes[Obj::kDirection1], 0);
        EXPECT_EQ(d.GetDlgItemText(Obj::Ids(Obj::kDirection1).edits[0]), "0.5");
        d.UserClick(Obj::Ids(Obj::kRadius).buttons[Obj::kF]);
        d.UserSetText(Obj::Ids(Obj::kRadius).edits[0], "2.5");
        d.UserSetText(Obj::IDC_PROBE_RADIUS, "-0.5");
        d.UserClick(IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dlg.m_nModes[Obj::kRadius], 2);
    // 2.5, -0.5 and 0.5 are exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(dlg.m_dRadius, 2.5);
    EXPECT_EQ(dlg.m_dProbeRadius, -0.5);
    EXPECT_EQ(dlg.m_dDirection1[0], 0.5) << "disabled edits are taken back too";
}

TEST_F(FitDialogs, ConstrainedBoxOfTheSmoothingDialogCannotBeChanged)
{
    CFitSSplineDlg2 dlg;
    dlg.m_nConstrained = 1;
    dlg.m_nDegree = 3;
    dlg.m_dSmoothing = 0.1;
    const int answer = Run<CFitSSplineDlg2>(dlg, [](CFitSSplineDlg2& d) {
        // A click on the box is not accepted, so the flag set before opening comes back as 1. The
        // degree, which the script does not touch, must also come back unchanged.
        EXPECT_FALSE(d.UserClick(CFitSSplineDlg2::IDC_CONSTRAINED));
        d.UserSetText(CFitSSplineDlg2::IDC_SMOOTHING, "0.25");
        d.UserClick(IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dlg.m_nConstrained, 1);
    EXPECT_EQ(dlg.m_nDegree, 3);
    EXPECT_EQ(dlg.m_dSmoothing, 0.25);
}

} // namespace
