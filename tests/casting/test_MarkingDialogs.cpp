// The Marking Colors dialog (645) and the Retention Beads dialog (601) on the real scan, driven
// through the document's commands and by control id.
#include <gtest/gtest.h>

#include "app/document/CQNLDocCommandSupport.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/commands/finishing/CCastMarkingColorsDlg.h"
#include "casting/commands/finishing/CCastRetentionBeadsDlg.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/casting/AreaFixtures.h"
#include "tests/casting/BrokenLibraryArchive.h"
#include "tests/casting/PaintedSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanElements.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// ---- Marking Colors ---------------------------------------------------------------------------------

class MarkingColors : public PaintedSession {
protected:
    // Runs the menu command and takes whatever element is active afterwards. The cast gives null
    // when that element is not this dialog, so each caller asserts on the result before using it.
    CCastMarkingColorsDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33713));
        return dynamic_cast<CCastMarkingColorsDlg*>(QnlActiveElement());
    }
    // Row 2 is the clasp row. The same index reaches its entry in m_Regions and is the value
    // m_nCurrentRow takes once its field has been edited.
    static constexpr const CCastMarkingColorsDlg::CRowIds& kClasp = CCastMarkingColorsDlg::kRowIds[2];
};

// Drives one row through typed values, then the wheel, then the two ends of the range. The parts
// share one open dialog and depend on their order, since each starts from the value the part
// before it left.
TEST_F(MarkingColors, TolerancesAreClampedAndTheWheelStepsByOne)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    CCastMarkingColorsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(kClasp.edit), "160");
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {{"1000", "765"}, {"-5", "0"}, {"abc", "0"}, {"42", "42"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(dlg->UserSetText(kClasp.edit, c.typed));
        // The tests call the focus handler themselves after setting the text. The clamped value is
        // read back only after this call: "1000" comes down to 765, "-5" rises to 0, and text
        // without a number counts as 0.
        dlg->OnEditFocusLost(kClasp.edit);
        EXPECT_EQ(dlg->GetDlgItemText(kClasp.edit), c.shown) << c.typed;
    }
    // Editing the field made its row the current one. The wheel steps below name no row, so they
    // rely on this.
    EXPECT_EQ(dlg->m_nCurrentRow, 2);
    struct Wheel {
        unsigned flags;
        int delta, shown, consumed;
    } const wheels[] = {{0, 120, 43, 1}, {0, -120, 42, 1}, {0, 99, 42, 1}, {MK_SHIFT, 120, 42, 0}, {0, 240, 44, 1}};
    // The steps run on from the 42 typed last: 120 gives 43, -120 gives 42 again, and 240 is two
    // notches and gives 44. A delta of 99 is less than one notch, so the value stays, yet the
    // event still counts as consumed. With Shift held the dialog returns 0 and leaves the value
    // alone.
    for (const Wheel& w : wheels) {
        EXPECT_EQ(dlg->OnMouseWheel(w.flags, w.delta, 0, 0), w.consumed) << w.delta;
        EXPECT_EQ(dlg->GetDlgItemText(kClasp.edit), std::to_string(w.shown)) << w.delta;
    }
    // A tolerance of 765 catches every model point, 0 only exact colours.
    dlg->UserSetText(kClasp.edit, "765");
    dlg->OnEditFocusLost(kClasp.edit);
    EXPECT_EQ(dlg->m_Regions[2].GetNumPoints(), m_pModel->GetNumPoints());
    dlg->UserSetText(kClasp.edit, "0");
    dlg->OnEditFocusLost(kClasp.edit);
    // An empty region at 0 also means that no vertex of this scan has exactly the clasp row's
    // colour.
    EXPECT_EQ(dlg->m_Regions[2].GetNumPoints(), 0);
    dlg->UserClick(IDCANCEL);
}

// Opens the dialog twice. The first round stores values with OK, the second reads them back,
// resets them in the dialog and leaves by Cancel, so the values of the first round must survive.
TEST_F(MarkingColors, OkStoresTheRowsAndDefaultsThenCancelStoresNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    CCastMarkingColorsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // The clasp row switched off at tolerance 0; the finishing-line row at 30.
    dlg->UserSetText(kClasp.edit, "0");
    // The tolerance has to be 0 before the row is switched off, because that pair is the hard case
    // for the stored form checked below.
    dlg->OnEditFocusLost(kClasp.edit);
    ASSERT_TRUE(dlg->UserClick(kClasp.check));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(kClasp.pick));
    const auto& fl = CCastMarkingColorsDlg::kRowIds[4];
    dlg->UserSetText(fl.edit, "30");
    dlg->OnEditFocusLost(fl.edit);
    ASSERT_TRUE(dlg->UserClick(IDOK));
    // The sign of the stored number carries the off state. Simply negating the tolerance would
    // turn 0 into 0 again and the row would come back switched on, so a row off at 0 needs a value
    // strictly below zero.
    EXPECT_LT(App().m_nCompareClasp, 0) << "a row off at 0 reads back off";
    EXPECT_EQ(App().m_nCompareFL, 30);
    // Both the running application's value and the profile entry are checked. The fallback of 0
    // satisfies neither check, so a missing entry cannot pass as a stored one.
    EXPECT_EQ(QnlProfile().GetProfileInt("CASTCONST", "CompareFL", 0), 30);
    EXPECT_LT(QnlProfile().GetProfileInt("CASTCONST", "CompareClasp", 0), 0);

    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->IsDlgButtonChecked(kClasp.check));
    // Defaults brings back the check mark and the 160 in the dialog's controls only. The stored 30
    // is compared after Cancel to prove that.
    ASSERT_TRUE(dlg->UserClick(3)); // Defaults
    EXPECT_TRUE(dlg->IsDlgButtonChecked(kClasp.check));
    EXPECT_EQ(dlg->GetDlgItemText(kClasp.edit), "160");
    ASSERT_TRUE(dlg->UserClick(IDCANCEL));
    EXPECT_EQ(App().m_nCompareFL, 30) << "Cancel after Defaults writes nothing";
    EXPECT_EQ(QnlProfile().GetProfileInt("CASTCONST", "CompareFL", 0), 30);
}

// Follows one pick from the row's button through mouse moves to ENTER, and checks that the dialog
// is locked in between and released afterwards.
TEST_F(MarkingColors, PickTakesTheColourUnderTheCursorOnEnter)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    // The whole model painted one colour: wherever the cursor lands the pick finds it.
    for (CQNLPt& p : m_pModel->m_Points)
        p.colour = 0x336699;
    // The view is set up before any mouse move, because the pick depends on what lies under the
    // window position. After the fit the middle of the window is expected to be over the model.
    View().m_OpenGLFunc.SetTopView();
    Fit();
    CCastMarkingColorsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // ENTER while not picking does nothing and does not close the dialog.
    EXPECT_TRUE(dlg->PreTranslateKey(VK_RETURN));
    EXPECT_EQ(QnlActiveElement(), dlg);
    ASSERT_TRUE(dlg->UserClick(CCastMarkingColorsDlg::kRowIds[1].pick));
    EXPECT_TRUE(dlg->m_bPicking);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(dlg->m_Regions[0].GetNumPoints(), 0) << "only the picking row's region is shown";
    dlg->OnMouseMove(Width() / 2, Height() / 2, 0);
    dlg->OnMouseMove(0, 0, 0); // off the model: the last colour stays
    // Key 13 is ENTER again, this time with a pick running, so it ends the pick and keeps the
    // colour found at the middle of the window.
    dlg->OnKeyDown(13, 1, 0);
    EXPECT_FALSE(dlg->m_bPicking);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    // The model's 0x336699 holds red 0x33 in its high byte. The row keeps the bytes the other way
    // round: 0x99, 0x66, 0x33.
    EXPECT_EQ(dlg->m_Rows[1].colour, 0x996633) << "a colour reference, red in the low byte";
    // Every vertex has exactly the picked colour, so the region must hold the whole model whatever
    // tolerance the row has.
    EXPECT_EQ(dlg->m_Regions[1].GetNumPoints(), m_pModel->GetNumPoints());
    dlg->UserClick(IDCANCEL);
}

// ---- Retention Beads ----------------------------------------------------------------------------------

class RetentionBeads : public PaintedSession {
protected:
    // A plate of the scan's palate as the element, the border drawn on it, and the dialog opened
    // as the curve-definition dialog opens it; with a small ball as the bead template unless the
    // dialog is to keep the one it read from the library archive.
    CCastRetentionBeadsDlg* OpenOnPlate(bool ownTemplate = true)
    {
        const auto [x, y] = BoxPlace(*m_pModel, 0.5f, 0.62f);
        const CObjPtCloud border = CircleOnScan(*m_pModel, x, y, 4.0f);
        const float centre[3] = {x, y, border.m_Points[0].z};
        auto* plate = new CObjTriMesh;
        if (MakeScanElement(*m_pModel, centre, centre, 6.0f, 0.8f, 0.2f, *plate) != 0) {
            // The plate is not in the document yet, so it has to be freed here. Once AddObject has
            // taken it, this fixture no longer deletes it.
            delete plate;
            return nullptr;
        }
        Doc().AddObject(nullptr, plate, 0);
        plate->SetName("Upper Base");
        plate->SetGroupName("CastConst");
        m_pPlate = plate;
        auto* line = new CObjPtCloud(border);
        Doc().AddObject(nullptr, line, 0);
        line->SetName("RetBeadsArea");
        // The element comes first and its border second in the request.
        CQNLToolRequest request{EQnlTool::kRetentionBeadsDlg, "Retention Beads", 13, {plate, line}};
        CQNLToolEntryPoints::Get().Open(Doc(), request);
        auto* dlg = dynamic_cast<CCastRetentionBeadsDlg*>(QnlActiveElement());
        // The dialog has already been opened with the template from the archive, so after swapping
        // in the ball the preview must be rebuilt to match it.
        if (dlg && ownTemplate) {
            MakeIcosphere(dlg->m_Area.m_BeadTemplate, 2, 1.0f);
            dlg->RebuildPreview();
        }
        return dlg;
    }
    CObjTriMesh* m_pPlate = nullptr;
};

TEST_F(RetentionBeads, DiameterByWheelAndFieldThenOkAddsTheBeadsInOneStep)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    View().m_OpenGLFunc.SetTopView();
    Fit();
    CCastRetentionBeadsDlg* dlg = OpenOnPlate();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(CCastRetentionBeadsDlg::kDiameterEdit), "0.400");
    // Eight notches lead from 0.400 to 0.800, so one notch is 0.05. Eight more would reach 1.200,
    // but the value stops at the upper limit of 1.000.
    for (int notch = 0; notch < 8; ++notch)
        dlg->OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(dlg->GetDlgItemText(CCastRetentionBeadsDlg::kDiameterEdit), "0.800");
    for (int notch = 0; notch < 8; ++notch)
        dlg->OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(dlg->GetDlgItemText(CCastRetentionBeadsDlg::kDiameterEdit), "1.000");
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 0);
    struct Case {
        const char* typed;
        bool accepted;
    } const cases[] = {{"0.149", false}, {"1.001", false}, {"0.15", true}, {"1.0", true}, {"0.5", true}};
    // Messages are cleared for each value so that the count belongs to that value alone. Both
    // limits are themselves accepted, and 0.5 stands last because the checks below build on that
    // diameter.
    for (const Case& c : cases) {
        HeadlessUI().Reset();
        dlg->UserSetText(CCastRetentionBeadsDlg::kDiameterEdit, c.typed);
        dlg->OnEditFocusLost(CCastRetentionBeadsDlg::kDiameterEdit);
        if (c.accepted) {
            EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << c.typed;
        } else {
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << c.typed;
            EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a value between 0.150 and 1.000");
        }
    }
    EXPECT_EQ(dlg->m_fDiameter, 0.5f);
    ASSERT_GT(dlg->m_Preview.GetNumTriangles(), 0);
    // A shift of one diameter or more away from the area centre leaves the origin in place.
    const float origin[3] = {dlg->m_Origin[0], dlg->m_Origin[1], dlg->m_Origin[2]};
    // With a diameter of 0.5 a shift of 5 is too far and is ignored, while the later one of 0.2 is
    // accepted. The far one runs first so that the origin is still the recorded one.
    const float far[3] = {origin[0] + 5, origin[1], origin[2]};
    dlg->ShiftPattern(origin, far);
    EXPECT_EQ(dlg->m_Origin[0], origin[0]);
    const float near[3] = {origin[0] + 0.2f, origin[1], origin[2]};
    dlg->ShiftPattern(origin, near);
    EXPECT_NE(dlg->m_Origin[0], origin[0]);

    const int before = m_pPlate->GetNumTriangles();
    HeadlessUI().Reset();
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Doc().m_Objects.FindByName("RetBeadsArea", 0), nullptr);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "Retention Beads");
    EXPECT_EQ(App().m_fDefRetBeadsDiameter, 0.5f);
    // The element is looked up by name and group after OK and again after Undo, not through
    // m_pPlate, so the check holds even if another object has taken its place.
    auto* beaded = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("Upper Base", "CastConst"));
    ASSERT_NE(beaded, nullptr);
    EXPECT_GT(beaded->GetNumTriangles(), before);
    Doc().OnUndo();
    beaded = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("Upper Base", "CastConst"));
    ASSERT_NE(beaded, nullptr);
    EXPECT_EQ(beaded->GetNumTriangles(), before) << "one Undo gives the element back without beads";
}

// A library archive without the bead template ("NormSphere.ois" left out), one that is missing
// and one cut short: the dialog says it cannot place beads and names the archive and the entry
// (and the log says so), OK stays disabled, and Cancel leaves the element as it was.
TEST_F(RetentionBeads, WithoutTheBeadTemplateTheMessageNamesTheArchiveAndTheEntry)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    CObjTriMesh otherPart;
    MakeIcosphere(otherPart, 1, 1.0f);
    struct Case {
        const char* name;
        EBrokenArchive broken;
        bool entryLeftOut;
    } const cases[] = {
        {"entry left out", EBrokenArchive::kMissing, true},
        {"archive missing", EBrokenArchive::kMissing, false},
        {"archive cut short", EBrokenArchive::kCutShort, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CBrokenLibraryFolder folder(std::string("retention-beads-") + c.name, c.broken);
        // The first case starts from a folder without an archive and writes one that holds just
        // another part. The archive can then be read, and only the entry is missing.
        if (c.entryLeftOut)
            ASSERT_TRUE(WriteLibraryArchive(QnlProgramFolder(), {{"PlatteGrobTex.ois", &otherPart}}));
        const std::string archive = "library archive \"" + folder.Archive() + "\" ";
        const std::string cause = c.entryLeftOut ? archive + "holds no library part \"NormSphere.ois\"."
                                                 : archive + CBrokenLibraryFolder::Fault(c.broken);
        HeadlessUI().Reset();
        // The capture and the cleared message list must be in place before the dialog opens, since
        // the message is raised while it opens.
        CMonitorLogCapture log;
        // Passing false matters here: the fixture's own ball would replace the template whose
        // absence is being tested.
        CCastRetentionBeadsDlg* dlg = OpenOnPlate(false);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        const std::string& message = HeadlessUI().m_Messages[0];
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the sentence.
        EXPECT_EQ(message.rfind("Retention beads cannot be placed without their bead template.", 0), 0u) << message;
        EXPECT_NE(message.find(cause), std::string::npos) << message;
        EXPECT_NE(message.find("\"NormSphere.ois\""), std::string::npos) << message;
        EXPECT_TRUE(log.Has(message)) << log.Text();
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
        const int before = m_pPlate->GetNumTriangles();
        ASSERT_TRUE(dlg->UserClick(IDCANCEL));
        EXPECT_EQ(m_pPlate->GetNumTriangles(), before);
        // Each pass adds a new plate to the same document, so this one is removed before the next
        // is made.
        Doc().m_Objects.DeleteById(m_pPlate->GetId());
    }
}

// Cancel must still clean up: the border drawn for the dialog goes, while the element keeps its
// triangle count.
TEST_F(RetentionBeads, CancelDeletesTheBorderAndLeavesTheElement)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    CCastRetentionBeadsDlg* dlg = OpenOnPlate();
    ASSERT_NE(dlg, nullptr);
    const int before = m_pPlate->GetNumTriangles();
    ASSERT_TRUE(dlg->UserClick(IDCANCEL));
    EXPECT_EQ(Doc().m_Objects.FindByName("RetBeadsArea", 0), nullptr);
    EXPECT_EQ(m_pPlate->GetNumTriangles(), before);
}

} // namespace
