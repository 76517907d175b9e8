// The one-value dialog lays its row out to its texts: label, edit and unit side by side, the
// dialog exactly as wide as they need, its right edge on the active view's right edge and its
// top one pixel above the view's top (test pane at 100..164, 50..114; the headless font
// measures 6 x 13 pixels a character; the template's edit is 75 pixels wide, the check box
// 180 and the buttons 75).
#include "tests/app/ViewTestSupport.h"

#include "platform/headless/CHeadlessDialogPeer.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

using SingleParamLayout = ViewFixture;

TEST_F(SingleParamLayout, WidthFollowsLabelAndUnitAndTheRightEdgeStaysOnTheView)
{
    struct Case {
        const char* label;
        const char* unit;
    };
    const Case cases[] = {
        {"Search Radius:", "mm              "}, // a unit padded with blanks widens the dialog
        {"Maximum distance between neighbouring points:", "mm"},
        {"Size of Sample:", ""}, // no unit: W = lw + ew + 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HeadlessDialogs().Reset();
        const int lw = 6 * static_cast<int>(std::string(c.label).size());
        const int uw = 6 * static_cast<int>(std::string(c.unit).size());
        const int ew = 75;
        const int width = lw + ew + uw + 31;
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            int left, top, right, bottom;
            d.GetWindowRect(left, top, right, bottom);
            EXPECT_EQ(right, 164);
            EXPECT_EQ(right - left, width);
            EXPECT_EQ(top, 49) << "one pixel above the view";
            const CQNLRect label = d.GetDlgItemRect(1136), edit = d.GetDlgItemRect(1137),
                           unit = d.GetDlgItemRect(1248), check = d.GetDlgItemRect(1087),
                           ok = d.GetDlgItemRect(IDOK), cancel = d.GetDlgItemRect(IDCANCEL);
            EXPECT_EQ(label.left, 7);
            EXPECT_EQ(label.Width(), lw);
            EXPECT_EQ(label.Height(), 13);
            EXPECT_EQ(edit.left, lw + 12);
            EXPECT_EQ(edit.Width(), ew);
            EXPECT_EQ(unit.left, lw + ew + 17);
            EXPECT_EQ(unit.Width(), uw);
            EXPECT_EQ(check.left, (width - check.Width()) / 2);
            EXPECT_EQ(ok.left, 14);
            EXPECT_EQ(cancel.left, width - cancel.Width() - 21);
            EXPECT_EQ(edit.top, 8 * 13 / 8) << "rows stay where the template has them";
            d.UserClick(IDCANCEL);
        });
        CSingleParamInputDlg dlg;
        dlg.m_Label = c.label;
        dlg.m_Unit = c.unit;
        dlg.m_fValue = 2.5f;
        dlg.m_nKeepOldData = 1;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_fValue, 2.5f) << "Cancel leaves the caller's value";
        EXPECT_EQ(dlg.m_nKeepOldData, 1);
    }
    HeadlessDialogs().Reset();
}

} // namespace
