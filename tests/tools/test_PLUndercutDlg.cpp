// The undercut viewer of the preparation-line detection, driven by control id: its scale, the
// colours of the plot, the resolution and what it does to the stump it hides.
#include "tests/app/ViewTestSupport.h"

#include <array>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tools/prepline/CPLUndercutDlg.h"

namespace {

// Each Open adds one more stump to the document and points m_pStump at it, so the member names the
// latest stump only. The tests close every viewer with IDOK.
class PLUndercutDlg : public ViewFixture {
protected:
    // The stump in the document and a cloud of its points with their values and flags.
    CPLUndercutDlg* Open(const std::vector<float>& values, const std::vector<unsigned char>& flags, int points = -1)
    {
        // The stump is handed to the document; the fixture keeps a plain pointer and never deletes
        // it.
        m_pStump = new CObjTriMesh;
        m_pStump->SetName("Stump");
        Doc().AddObject(nullptr, m_pStump, 0);
        CObjPtCloud cloud;
        // Without a count there is one point per value. A larger count makes the cloud longer than
        // its lists: Open({5}, {}, 3) gives three points, one value and no flag.
        for (int i = 0; i < (points < 0 ? static_cast<int>(values.size()) : points); ++i) {
            CQNLPt p;
            // The index is the x coordinate, so the last index is also the cloud's largest x,
            // which the extents are checked against later.
            p.x = static_cast<float>(i);
            cloud.AddPoint(p);
        }
        cloud.CalcBoundingBox();
        CObjPtCloud line;
        line.AddPoint(CQNLPt());
        auto* dlg = new CPLUndercutDlg;
        // The cloud and the line are locals that end with Open, while the tests go on using the
        // dialog. Nothing in it may depend on the passed pointer afterwards.
        dlg->SetData(m_pStump, &cloud, line, flags, values);
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns a pointer.
        EXPECT_TRUE(dlg->Create(CPLUndercutDlg::IDD));
        return dlg;
    }
    static std::array<float, 3> Colour(const CPLUndercutDlg& dlg, int i)
    {
        // The colours are compared with ==, so the expected components must match exactly and not
        // within a tolerance.
        std::array<float, 3> rgb{};
        dlg.PointColour(i, rgb.data());
        return rgb;
    }
    std::vector<std::string> Labels(const CPLUndercutDlg& dlg) const
    {
        std::vector<std::string> out;
        for (const int id : {CPLUndercutDlg::IDC_LABEL_0, CPLUndercutDlg::IDC_LABEL_25, CPLUndercutDlg::IDC_LABEL_50,
                             CPLUndercutDlg::IDC_LABEL_75, CPLUndercutDlg::IDC_LABEL_100})
            out.push_back(dlg.GetDlgItemText(id));
        return out;
    }
    CObjTriMesh* m_pStump = nullptr;
};

using Rgb = std::array<float, 3>;

} // namespace

TEST_F(PLUndercutDlg, TheScaleRunsFromGreenThroughYellowToRedAndLeavesOutPointsBelowTheLine)
{
    // Points 0..4 above the line with 0, 1, 2, 4, 3; point 5 below it with the largest value 8.
    CPLUndercutDlg* dlg = Open({0, 1, 2, 4, 3, 8}, {1, 1, 1, 1, 1, 0});
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "Display Undercuts");
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLUndercutDlg::IDC_IGNORE_BELOW), 1);
    // The 8 has flag 0 and is left out, so the maximum is the 4 of point 3, which is not the last
    // value in the list.
    EXPECT_EQ(dlg->GetMaximum(), 4.0f);
    // The lowest label is a plain "0.0"; the others are quarters of the maximum with four
    // decimals.
    EXPECT_EQ(Labels(*dlg), (std::vector<std::string>{"0.0", "1.0000", "2.0000", "3.0000", "4.0000"}));
    EXPECT_EQ(Colour(*dlg, 0), (Rgb{0.0f, 0.7f, 0.0f})) << "no undercut";
    // The value 1 is a quarter of 4: green is already full and red is half way to its 1.0 at
    // yellow.
    EXPECT_EQ(Colour(*dlg, 1), (Rgb{0.5f, 1.0f, 0.0f}));
    EXPECT_EQ(Colour(*dlg, 2), (Rgb{1.0f, 1.0f, 0.0f})) << "half the maximum is yellow";
    EXPECT_EQ(Colour(*dlg, 3), (Rgb{1.0f, 0.0f, 0.0f})) << "the maximum is red";
    EXPECT_EQ(Colour(*dlg, 5), (Rgb{0.0f, 0.5f, 0.5f})) << "below the line";
    // Off: the point below the line joins the scale and raises every label.
    dlg->UserClick(CPLUndercutDlg::IDC_IGNORE_BELOW);
    // With 8 as the maximum, point 3 keeps its value 4 but drops from the end of the scale to its
    // middle, from red to yellow.
    EXPECT_EQ(dlg->GetMaximum(), 8.0f);
    EXPECT_EQ(Labels(*dlg), (std::vector<std::string>{"0.0", "2.0000", "4.0000", "6.0000", "8.0000"}));
    EXPECT_EQ(Colour(*dlg, 5), (Rgb{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Colour(*dlg, 3), (Rgb{1.0f, 1.0f, 0.0f}));
    dlg->UserClick(IDOK);
}

TEST_F(PLUndercutDlg, AllZeroValuesReadZeroAndAreGreen)
{
    CPLUndercutDlg* dlg = Open({0, 0, 0}, {1, 1, 1});
    // A maximum of 0 gives no ratio to place a value by; every point must still come out in the
    // green of no undercut.
    EXPECT_EQ(dlg->GetMaximum(), 0.0f);
    EXPECT_EQ(Labels(*dlg), (std::vector<std::string>{"0.0", "0.0000", "0.0000", "0.0000", "0.0000"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Colour(*dlg, i), (Rgb{0.0f, 0.7f, 0.0f}));
    dlg->UserClick(IDOK);
}

TEST_F(PLUndercutDlg, TheResolutionStaysBetweenOneAndTen)
{
    CPLUndercutDlg* dlg = Open({1, 2}, {1, 1});
    int lo = 0, hi = 0;
    dlg->GetRange(CPLUndercutDlg::IDC_RESOLUTION_SLIDER, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(dlg->GetPos(CPLUndercutDlg::IDC_RESOLUTION_SLIDER), 3);
    EXPECT_EQ(dlg->GetDlgItemText(CPLUndercutDlg::IDC_RESOLUTION), "3");
    // One below the range, one above it, a negative number and no number at all. Each must bring
    // back the 3 and leave one message, hence the four counted below.
    for (const char* typed : {"0", "11", "-3", "x"}) {
        dlg->UserSetText(CPLUndercutDlg::IDC_RESOLUTION, typed);
        dlg->UserLeaveEdit(CPLUndercutDlg::IDC_RESOLUTION);
        EXPECT_EQ(dlg->GetDlgItemText(CPLUndercutDlg::IDC_RESOLUTION), "3") << typed;
        EXPECT_EQ(dlg->GetResolution(), 3);
    }
    // ASSERT, since the next line indexes the list.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 4u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between 1 and 10");
    dlg->UserSetText(CPLUndercutDlg::IDC_RESOLUTION, "7");
    dlg->UserLeaveEdit(CPLUndercutDlg::IDC_RESOLUTION);
    EXPECT_EQ(dlg->GetResolution(), 7);
    EXPECT_EQ(dlg->GetPos(CPLUndercutDlg::IDC_RESOLUTION_SLIDER), 7);
    dlg->UserMoveSlider(CPLUndercutDlg::IDC_RESOLUTION_SLIDER, 2);
    EXPECT_EQ(dlg->GetResolution(), 2);
    EXPECT_EQ(dlg->GetDlgItemText(CPLUndercutDlg::IDC_RESOLUTION), "2");
    // The accepted 7 and the slider move added no message.
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 4u);
    dlg->UserClick(IDOK);
}

TEST_F(PLUndercutDlg, TheStumpIsHiddenWhileOpenAndKeepsItsOwnVisibility)
{
    // The detection hands over fewer values and flags than points: the rest count as 0 below
    // the line, and nothing beyond the lists is read.
    CPLUndercutDlg* dlg = Open({5}, {}, 3);
    ASSERT_NE(dlg->GetColouredObject(), nullptr);
    // Point 2 has neither a value nor a flag, so it takes the colour of points below the line.
    EXPECT_EQ(Colour(*dlg, 2), (Rgb{0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(dlg->GetLine().GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(dlg->GetLine().m_DisplayFlags & (CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D),
              CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D);
    EXPECT_EQ(m_pStump->IsVisible(), 0);
    float b[6];
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    // Index 1 is the largest x: three points at 0, 1 and 2.
    EXPECT_EQ(b[1], 2.0f);
    // Written while the viewer is open, so that closing it would show any overwriting of the
    // status text.
    HeadlessUI().m_StatusText[0] = "Undercuts of the stump";
    dlg->UserClick(IDOK);
    EXPECT_EQ(m_pStump->IsVisible(), 1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Undercuts of the stump") << "the status bar keeps its text";
    EXPECT_EQ(Doc().m_nToolActive, 0);

    // A stump that was hidden before stays hidden; one deleted while the viewer is open is
    // not touched.
    dlg = Open({1}, {1});
    // Kept apart because the next Open puts another stump into m_pStump.
    CObjTriMesh* second = m_pStump;
    dlg->UserClick(IDOK);
    // Hidden only after the close, which has just made the stump visible again.
    second->SetVisible(0);
    // Built by hand, since Open would add a new visible stump instead of using this hidden one.
    auto* hidden = new CPLUndercutDlg;
    CObjPtCloud cloud, line;
    cloud.AddPoint(CQNLPt());
    hidden->SetData(second, &cloud, line, {1}, {1});
    ASSERT_TRUE(hidden->Create(CPLUndercutDlg::IDD));
    hidden->UserClick(IDOK);
    EXPECT_EQ(second->IsVisible(), 0);
    dlg = Open({1}, {1});
    // The viewer still has this stump to show again on closing; by then its id is no longer in the
    // document.
    Doc().m_Objects.DeleteById(m_pStump->GetId());
    dlg->UserClick(IDOK);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}
