// The parameter dialogs of the framework commands driven by control id: captions, the values
// they open with, range checks that keep the dialog open, and "Keep old data" starts.
#include <gtest/gtest.h>

#include "tests/tools/DialogSession.h"

#include <functional>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLHeadlessSession.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TestSupport.h"
#include "tools/parameters/CDoubleParamDlg.h"
#include "tools/editing/CEditFlipCoordsDlg.h"
#include "tools/editing/CEditIsectDlg.h"
#include "tools/filters/CEditReduceNoiseDlg.h"
#include "tools/filters/CEditRemoveOutliersDlg.h"
#include "tools/editing/CEditRotateUzrDlg.h"
#include "tools/reduction/CEditSpaceSamplingDlg.h"
#include "tools/filters/CFilterMeshDlg.h"
#include "tools/parameters/CKODDlg.h"
#include "tools/filters/CLOPFilterParamDlg.h"
#include "tools/filters/CMeshMetaDlg.h"
#include "tools/editing/CMeshOrgDlg.h"
#include "tools/editing/CMeshSubtractionDlg.h"
#include "tools/filters/CQNLAddNoiseDlg.h"
#include "tools/filters/CTrevoOffsetDlg.h"

namespace {

class EditParamDialogs : public DialogSession {};

TEST_F(EditParamDialogs, KeepOldDataCaptionFallsBackToTheTemplates)
{
    // An empty m_Caption must show "Merge Objects", while a set one is shown as it is. The check
    // reads the last recorded modal caption, because both rounds add to the same list.
    for (const char* caption : {"", "Union"}) {
        CKODDlg dlg;
        dlg.m_Caption = caption;
        Answer([](CQNLDialog& d) { d.UserClick(IDOK); });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(HeadlessDialogs().m_ModalCaptions.back(), *caption ? caption : "Merge Objects");
    }
    // The two-value dialog shows its caption also when it is empty.
    CDoubleParamDlg twin;
    // The handler is registered here but runs inside DoModal below, so m_fValue1 can still be set
    // in between.
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "");
        EXPECT_EQ(d.GetDlgItemText(CDoubleParamDlg::IDC_LABEL1), "") << "an empty text replaces the template's";
        d.UserSetText(CDoubleParamDlg::IDC_VALUE1, "x");
        d.UserClick(IDOK);
        // The OK before this was refused because "x" is not a number, so the dialog is still open
        // and needs the Cancel to end DoModal. The result is therefore IDCANCEL, with one message
        // left behind.
        d.UserClick(IDCANCEL);
    });
    twin.m_fValue1 = 3.0f;
    EXPECT_EQ(twin.DoModal(), IDCANCEL);
    // The refused OK must not have written to the member, so it keeps the 3.0 set before the
    // dialog opened.
    EXPECT_EQ(twin.m_fValue1, 3.0f);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number.");
}

// Every value dialog: template and caption, and each control with the value it opens with.
TEST_F(EditParamDialogs, ValueDialogsOpenWithTheirDefaults)
{
    // A row holds a function that runs the dialog, the template id, the expected caption, and
    // pairs of control id and opening text; check boxes and radio buttons are given as "0" or "1".
    // CMeshOrgDlg appears three times on template 371 because SetDefaults picks both caption and
    // values: control 1359 opens with 4.000 for "Find Border" and 2.000 for "Patch Mesh", and
    // without SetDefaults control 1360 opens with -1.000 instead of 0.000.
    ExpectStarts({
        {[] { CQNLAddNoiseDlg d; return d.DoModal(); }, 370, "Add Noise",
         {{1137, "1.000"}, {1088, "1"}, {1089, "1"}, {1090, "0"}, {1087, "0"}}},
        {[] { CEditFlipCoordsDlg d; return d.DoModal(); }, 383, "Flip", {{1005, "0"}, {1006, "0"}, {1007, "1"}, {1087, "0"}}},
        {[] { CEditIsectDlg d; return d.DoModal(); }, 190, "Cross Section", {{1086, "1.000"}, {1015, "0"}}},
        {[] { CEditRotateUzrDlg d; return d.DoModal(); }, 335, "UZR Rotate", {{1224, "0.000"}, {1226, "0.000"}, {1263, "0.000"}}},
        {[] { CEditSpaceSamplingDlg d; return d.DoModal(); }, 350, "Space Sampling", {{1330, "3.000"}, {1005, "1"}, {1015, "0"}}},
        {[] { CEditRemoveOutliersDlg d; return d.DoModal(); }, 337, "Remove Outliers", {{1330, "2.000"}, {1331, "1000"}, {1015, "0"}}},
        {[] { CEditReduceNoiseDlg d; return d.DoModal(); }, 437, "Reduce Noise",
         {{1557, "0.200"}, {1558, "0.080"}, {1561, "0"}, {1562, "0"}, {1559, "0.050"}, {1560, "0.150"}, {1563, "1.000"},
          {1565, "3.000"}, {1566, "10"}, {1567, "0.050"}, {1568, "60.000"}, {1015, "0"}}},
        {[] { CFilterMeshDlg d; return d.DoModal(); }, 442, "Filter Meshes", {{1586, "50.000"}, {1589, "10"}, {1590, "5"}, {1087, "0"}}},
        {[] { CLOPFilterParamDlg d; return d.DoModal(); }, 443, "LOP Filter",
         {{1591, "0.100"}, {1567, "0.400"}, {1592, "0.300"}, {1587, "10"}, {1087, "0"}}},
        {[] { CMeshMetaDlg d; return d.DoModal(); }, 393, "Mesh Cloud",
         {{1330, "1.000"}, {1284, "1"}, {1288, "1000"}, {1424, "0.005"}, {1425, "7.000"}, {1087, "0"}}},
        {[] { CMeshOrgDlg d; d.SetDefaults("Find Border"); return d.DoModal(); }, 371, "Find Border",
         {{1359, "4.000"}, {1380, "120.000"}, {1360, "0.000"}, {1522, "0"}, {1005, "1"}, {1087, "0"}}},
        {[] { CMeshOrgDlg d; d.SetDefaults("Patch Mesh"); return d.DoModal(); }, 371, "Patch Mesh",
         {{1359, "2.000"}, {1360, "0.000"}, {1005, "0"}}},
        {[] { CMeshOrgDlg d; return d.DoModal(); }, 371, "Mesh Cloud", {{1359, "4.000"}, {1360, "-1.000"}}},
        {[] { CMeshSubtractionDlg d; return d.DoModal(); }, 436, "Mesh Subtraction",
         {{1462, "0.050"}, {1464, "45.000"}, {1466, "1000"}, {1015, "0"}}},
        {[] { CTrevoOffsetDlg d; return d.DoModal(); }, 471, "Trevo Offset",
         {{1601, "150.000"}, {1602, "1.000"}, {1133, "0.600"}, {1603, "1"}, {1087, "0"}}},
    });
    // Checked once after the whole table, so a message box raised by one of the dialogs fails the
    // test even if its values were right.
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

// Values outside a range are refused and the dialog stays open; the members change only on a
// valid OK.
TEST_F(EditParamDialogs, RangeChecksKeepTheDialogOpen)
{
    struct Case {
        // The member comes back as a float so that integer and float dialogs fit one table. The
        // function returns DoModal's result, and the member is read after the dialog has closed.
        std::function<int(float&)> run; // runs the dialog, gives the member back
        int id;
        const char* bad;
        const char* good;
        float expected;
        const char* message;
    };
    // Three rows pair a limit with a value just past it: 1000 passes and 1000.5 does not, 0.5
    // against 0.51, 3 against 4. The fourth is refused for another reason: 2.5 lies between 1 and
    // 1000 but is not an integer, and still gets the range message.
    const Case cases[] = {
        {[](float& v) { CEditIsectDlg d; const int r = d.DoModal(); v = d.m_fNeighborhood; return r; }, 1086, "1000.5",
         "1000", 1000.0f, "Please enter a number between 0 and 1000."},
        {[](float& v) { CLOPFilterParamDlg d; const int r = d.DoModal(); v = d.m_fRepulsion; return r; }, 1592, "0.51",
         "0.5", 0.5f, "Please enter a number between 0 and 0.5."},
        {[](float& v) { CMeshMetaDlg d; const int r = d.DoModal(); v = static_cast<float>(d.m_nSmoothing); return r; },
         1284, "4", "3", 3.0f, "Please enter an integer between 0 and 3."},
        {[](float& v) { CFilterMeshDlg d; const int r = d.DoModal(); v = static_cast<float>(d.m_nIterationsNrv); return r; },
         1589, "2.5", "7", 7.0f, "Please enter an integer between 1 and 1000."},
        // Text without a number names the range too.
        {[](float& v) { CMeshMetaDlg d; const int r = d.DoModal(); v = static_cast<float>(d.m_nSmoothing); return r; },
         1284, "abc", "2", 2.0f, "Please enter an integer between 0 and 3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        // The message list outlives a case, and the count of one below holds only if it starts
        // empty here.
        HeadlessUI().m_Messages.clear();
        bool stayedOpen = false;
        // The handler captures by reference and runs while c.run is inside DoModal, so stayedOpen
        // and c are still alive when it uses them.
        Answer([&](CQNLDialog& d) {
            d.UserSetText(c.id, c.bad);
            d.UserClick(IDOK);
            // This has to be read between the two OK clicks: after the refused one the window must
            // still exist, and after the good one it is expected to close.
            stayedOpen = d.IsWindow();
            d.UserSetText(c.id, c.good);
            d.UserClick(IDOK);
        });
        float value = 0;
        EXPECT_EQ(c.run(value), IDOK);
        EXPECT_TRUE(stayedOpen);
        // Exact comparison works because 1000, 0.5, 3, 7 and 2 have exact float representations.
        EXPECT_EQ(value, c.expected);
        // One message for two OK clicks shows that the bad value was reported once and the good
        // one was accepted silently.
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], c.message);
    }
}

// With the program's keep-old-data default on, every "Keep old data" starts checked except the
// offset dialog's.
TEST_F(EditParamDialogs, KeepOldDataStartsFromTheProgramsDefaultButNotForTheOffset)
{
    // Set before the dialogs are constructed, so the test holds whether they take the default in
    // the constructor or on opening.
    m_pSession->App().m_nKOD = 1;
    // Starting at -1 tells a handler that did not run apart from a box that is unchecked (0) or
    // checked (1).
    int flip = -1, trevo = -1;
    // The two answers are used up in the order they were registered, one per DoModal, so the flip
    // dialog must be run before the offset dialog.
    Answer([&](CQNLDialog& d) {
        flip = d.IsDlgButtonChecked(1087);
        d.UserClick(IDCANCEL);
    });
    Answer([&](CQNLDialog& d) {
        trevo = d.IsDlgButtonChecked(1087);
        d.UserClick(IDCANCEL);
    });
    CEditFlipCoordsDlg flipDlg;
    flipDlg.DoModal();
    CTrevoOffsetDlg trevoDlg;
    trevoDlg.DoModal();
    EXPECT_EQ(flip, 1);
    EXPECT_EQ(trevo, 0);
    // The member must agree with the unchecked box, since a caller reads m_nKeepOldData and not
    // the control.
    EXPECT_EQ(trevoDlg.m_nKeepOldData, 0);
}

} // namespace
