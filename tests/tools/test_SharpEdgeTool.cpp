// "Sharp edges" (32971) through the dispatcher: the tool opens on the cloud with only its first
// step enabled, Calculate opens segmentation and tracking (the cloud hidden, the tool drawing
// its points), Track Edges finds the roof's ridge and enables the filter and OK, and OK adds
// the edges long enough as "Sharp Edge %d" in one undo step; the filter stops at the longest
// edge, and Cancel adds nothing and leaves the previous undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPointCloud.h"
#include "app/document/CQNLDoc.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/app/ViewTestSupport.h"
#include "tools/detection/CSharpEdgeDetectionDlg.h"
#include "tests/support/RangedFields.h"

namespace {

// A roof of two planes of slope 0.5 meeting at the ridge x = 0, points 0.05 apart with a small
// fixed ripple.
CObjPointCloud* Roof()
{
    // 61 by 81 points covering x from -1.5 to 1.5 and y from -2 to 2, so the ridge is 4 long.
    // Ownership goes to the caller, which passes the cloud to Add.
    auto* cloud = new CObjPointCloud(0, true);
    for (int j = -40; j <= 40; ++j)
        for (int i = -30; i <= 30; ++i) {
            const float x = 0.05f * static_cast<float>(i), y = 0.05f * static_cast<float>(j);
            // Computed from the indices, so the cloud is the same in every run. The remainder
            // takes the sign of its left operand: for i = -1, j = 0 it is -7 % 5 = -2, giving
            // 0.002 * -4 = -0.008. The ripple thus lies between -0.012 and 0.004, small against
            // the roof's drop of 0.75 at the eaves.
            const float ripple = 0.002f * static_cast<float>(((i * 7 + j * 13) % 5) - 2);
            cloud->AddPoint(x, y, -0.5f * std::fabs(x) + ripple);
        }
    cloud->CalcBoundingBox();
    return cloud;
}

// Opens the tool by filling in the document's pending command and selection, then works it through
// the dialog's own user actions.
class SharpEdgeTool : public ViewFixture {
protected:
    CObjPointCloud* Add(CObjPointCloud* cloud, const char* name)
    {
        cloud->SetName(name);
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    CSharpEdgeDetectionDlg* Open(CQNLObject* cloud)
    {
        // Command, stage and selection must all be set before ExecutePendingCommand, which acts on
        // them.
        Doc().m_nPendingCommand = 32971;
        Doc().m_nStage = 1;
        Doc().m_Selection1 = {cloud};
        Doc().ExecutePendingCommand();
        // Yields null when no tool or a different one became active, so each test asserts the
        // pointer before using it.
        return dynamic_cast<CSharpEdgeDetectionDlg*>(View().GetActiveElement());
    }
    std::vector<CQNLObject*> InGroup(const char* group)
    {
        std::vector<CQNLObject*> out;
        Doc().m_Objects.CollectByGroup(group, out);
        return out;
    }
};

} // namespace

TEST_F(SharpEdgeTool, TheStepsLeadToTheRidgeAsASharpEdge)
{
    CObjPointCloud* roof = Add(Roof(), "Roof");
    // Counted after the roof is added and before the tool opens, so the same number must return
    // after undo.
    const int before = Doc().m_Objects.GetCount();
    CSharpEdgeDetectionDlg* tool = Open(roof);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_PLANE_RADIUS), "4.5");
    EXPECT_TRUE(tool->IsDlgItemEnabled(CSharpEdgeDetectionDlg::IDC_CALCULATE));
    EXPECT_FALSE(tool->IsDlgItemEnabled(CSharpEdgeDetectionDlg::IDC_TRACK));
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDOK));

    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_CALCULATE));
    EXPECT_EQ(tool->m_nState, 1);
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_PRE_EDIT), "85");
    EXPECT_EQ(tool->GetPos(CSharpEdgeDetectionDlg::IDC_PRE_SLIDER), 85);
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_CORR_RADIUS), "3.0");
    EXPECT_TRUE(tool->IsDlgItemEnabled(CSharpEdgeDetectionDlg::IDC_TRACK));
    EXPECT_FALSE(tool->IsDlgItemEnabled(CSharpEdgeDetectionDlg::IDC_MIN_SLIDER));
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 50));
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_FINE_EDIT), "50");

    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_TRACK));
    EXPECT_EQ(tool->m_nState, 2);
    // At 0.05 between points the ridge spans about 80 steps. The bound of 20 only demands a
    // substantial edge, not an exact length.
    ASSERT_GE(tool->m_nLargestEdge, 20) << "the 4 mm ridge";
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDOK));
    // A filter of half the longest edge keeps the ridge.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_MIN_SLIDER, 50));
    // The extra 0.01 keeps the cut to an integer from landing one too low when the product comes
    // out just under a whole number. For a longest edge of 80 it gives 40.008 and so 40.
    EXPECT_EQ(tool->m_nMinEdgeLength, static_cast<int>(50.01f / 100.0f * tool->m_nLargestEdge));
    // Changing the segmentation drops the edges: back to state 1.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 60));
    EXPECT_EQ(tool->m_nState, 1);
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDOK));
    // The slider change discarded the edges, so tracking has to run again before the filter and OK
    // can be used. The filter is set after tracking because it is measured against the new longest
    // edge.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 50));
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_TRACK));
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_MIN_SLIDER, 50));
    ASSERT_TRUE(tool->UserClick(IDOK));

    // The numbered text is the group; the object itself keeps the name of the cloud it was found
    // on.
    const std::vector<CQNLObject*> edges = InGroup("Sharp Edge 1");
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0]->GetColor(), 0xFFFF);
    EXPECT_EQ(edges[0]->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(edges[0]->GetName(), "Roof");
    auto* ridge = dynamic_cast<CObjPointCloud*>(edges[0]);
    ASSERT_NE(ridge, nullptr);
    // Every point must lie within one point spacing of x = 0, so an edge wandering onto one of the
    // planes fails.
    for (const CQNLPoint* p : ridge->m_Points)
        EXPECT_LT(std::fabs(p->x), 0.05f) << "on the ridge";
    EXPECT_GT(Doc().m_Objects.GetCount(), before);
    // A single undo must remove all the edges that OK added, however many there were.
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}

TEST_F(SharpEdgeTool, TheFilterStopsAtTheLongestEdgeAndCancelAddsNothing)
{
    CObjPointCloud* roof = Add(Roof(), "Roof");
    // The serial identifies the current undo step. Finding it unchanged after Cancel shows that no
    // step was begun, which the object count alone would not.
    const unsigned serial = Doc().GetUndoStep().GetStepSerial();
    const int before = Doc().m_Objects.GetCount();
    CSharpEdgeDetectionDlg* tool = Open(roof);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_CALCULATE));
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 50));
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_TRACK));
    ASSERT_TRUE(tool->UserSetText(CSharpEdgeDetectionDlg::IDC_MIN_EDIT, "100000"));
    // UserSetText only types the text; leaving the field is what triggers the clamping, so this
    // call has to follow.
    tool->OnEditFocusLost(CSharpEdgeDetectionDlg::IDC_MIN_EDIT);
    EXPECT_EQ(tool->m_nMinEdgeLength, tool->m_nLargestEdge) << "clamped to the longest edge";
    EXPECT_EQ(tool->GetPos(CSharpEdgeDetectionDlg::IDC_MIN_SLIDER), 100);
    // Typed, within the field's 0..100 but beyond the longest edge, it takes the longest edge.
    ASSERT_LT(tool->m_nLargestEdge, 100);
    ExpectClampingField(*tool, CSharpEdgeDetectionDlg::IDC_MIN_EDIT,
                        {{"100", std::to_string(tool->m_nLargestEdge), true}, {"0", "0"}});
    ASSERT_TRUE(tool->UserClick(IDCANCEL));
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_EQ(Doc().GetUndoStep().GetStepSerial(), serial);
    EXPECT_EQ(View().GetActiveElement(), nullptr) << "the tool closed";
}

TEST_F(SharpEdgeTool, TypedPercentagesAreClampedAndSegmentationChangesResetTheLaterSteps)
{
    CObjPointCloud* roof = Add(Roof(), "Roof");
    CSharpEdgeDetectionDlg* tool = Open(roof);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_CALCULATE));
    struct Case {
        int edit;
        const char* typed;
        const char* shown;
    };
    // The repeated 150 matters: the second time the value is already 100, so nothing changes
    // inside the tool, yet the typed text must still be replaced. Text that is not a number counts
    // as 0.
    const Case cases[] = {
        {CSharpEdgeDetectionDlg::IDC_FINE_EDIT, "150", "100"}, {CSharpEdgeDetectionDlg::IDC_FINE_EDIT, "150", "100"},
        {CSharpEdgeDetectionDlg::IDC_FINE_EDIT, "-5", "0"},    {CSharpEdgeDetectionDlg::IDC_FINE_EDIT, "abc", "0"},
        {CSharpEdgeDetectionDlg::IDC_PRE_EDIT, "150", "100"},  {CSharpEdgeDetectionDlg::IDC_PRE_EDIT, "-5", "0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tool->UserSetText(c.edit, c.typed));
        tool->OnEditFocusLost(c.edit);
        EXPECT_EQ(tool->GetDlgItemText(c.edit), c.shown) << c.typed;
        // The slider must follow its own edit, so the one to read is chosen by the edit of the
        // case.
        EXPECT_EQ(tool->GetPos(c.edit == CSharpEdgeDetectionDlg::IDC_FINE_EDIT ? CSharpEdgeDetectionDlg::IDC_FINE_SLIDER
                                                                                : CSharpEdgeDetectionDlg::IDC_PRE_SLIDER),
                  std::stoi(c.shown))
            << c.typed;
    }
    // A pre-segmentation change puts the fine segmentation back to 0.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_PRE_SLIDER, 85));
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 50));
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_PRE_SLIDER, 80));
    EXPECT_EQ(tool->m_nFineSegmentation, 0);
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_FINE_EDIT), "0");

    // In state 1 a typed radius stays; in state 2 a segmentation change puts both back.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 50));
    ASSERT_TRUE(tool->UserSetText(CSharpEdgeDetectionDlg::IDC_TRACK_RADIUS, "6.0"));
    // No edges have been tracked yet, so this change has no later step to reset and the typed 6.0
    // must survive.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 55));
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_TRACK_RADIUS), "6.0");
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_TRACK));
    ASSERT_EQ(tool->m_nState, 2);
    ASSERT_TRUE(tool->UserSetText(CSharpEdgeDetectionDlg::IDC_CORR_RADIUS, "2.0"));
    // Has to differ from the current 55 to count as a change. Now that edges exist, it drops them
    // and restores both radii, the tracking radius from 6.0 and the other from 2.0.
    ASSERT_TRUE(tool->UserMoveSlider(CSharpEdgeDetectionDlg::IDC_FINE_SLIDER, 50));
    EXPECT_EQ(tool->m_nState, 1);
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_TRACK_RADIUS), "4.5");
    EXPECT_EQ(tool->GetDlgItemText(CSharpEdgeDetectionDlg::IDC_CORR_RADIUS), "3.0");

    // Calculate again in state 2 drops the edges and resets the segmentation to 85 and 0.
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_TRACK));
    ASSERT_EQ(tool->m_nState, 2);
    ASSERT_GT(tool->m_nLargestEdge, 0);
    // The segmentation stands at 80 and 50 here, so reading 85 and 0 afterwards proves a real
    // reset and not values that were there before.
    ASSERT_TRUE(tool->UserClick(CSharpEdgeDetectionDlg::IDC_CALCULATE));
    EXPECT_EQ(tool->m_nState, 1);
    EXPECT_EQ(tool->m_nPreSegmentation, 85);
    EXPECT_EQ(tool->m_nFineSegmentation, 0);
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDOK));
    ASSERT_TRUE(tool->UserClick(IDCANCEL));
}
