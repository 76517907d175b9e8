// "Mesh Slices (Vusk)" (32935) through the dispatcher: the slice count asked, the stump's
// slices meshed from the found line up to the cap into a "Meshed" triangulated cloud, the
// move-point tool opened on it; the failures change nothing.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "meshing/CStructuredTriangulation.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "tests/meshing/tesk/StumpFixtures.h"
#include "tools/framework/CMovePLPointDlg.h"

namespace {

// Drives the command without a selection dialog: AddCloud puts a source cloud into the document,
// AnswerSlices queues the reply to the count dialog, and RunOn executes the command on a given
// selection. AnswerSlices has to come before RunOn, because the modal dialog is answered while the
// command runs.
class MeshSlicesCommand : public ViewFixture {
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with the tool still open, so it is closed here while
        // the view still exists.
        if (auto* tool = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            tool->DestroyWindow();
        ViewFixture::TearDown();
    }
    CObjPointCloud* AddCloud(const char* name, bool stump)
    {
        auto* cloud = new CObjPointCloud(0, true);
        if (stump) {
            CTesk_PointCloud points(true);
            BuildStump(StumpShape{}, points);
            for (const CTesk_Point* p : points.GetPoints())
                cloud->AddPoint(p->x, p->y, p->z);
        } else {
            // A flat 60 x 60 grid at z = 0, from 0 to 5.9 in x and y: points enough, but no closed
            // line to find.
            for (int i = 0; i < 60; ++i)
                for (int j = 0; j < 60; ++j)
                    cloud->AddPoint(0.1f * i, 0.1f * j, 0.0f);
        }
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // The slice count typed into the one-value dialog, "Keep old data" as given, OK.
    static void AnswerSlices(const std::string& count, int keep)
    {
        // The count and the flag are captured by value, since the lambda runs only after this
        // function has returned.
        HeadlessDialogs().m_ModalScript.push_back([count, keep](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Mesh Slices (Vusk)");
            d.UserSetText(1137, count);
            // A click toggles the box, so it is clicked only when its state differs from the
            // wanted one.
            if (d.IsDlgButtonChecked(1087) != keep)
                d.UserClick(1087);
            d.UserClick(IDOK);
        });
    }
    void RunOn(const std::vector<CQNLObject*>& selection)
    {
        Doc().m_nPendingCommand = 32935;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
    }
};

} // namespace

TEST_F(MeshSlicesCommand, StumpIsMeshedFromItsLineAndTheMoveToolOpens)
{
    CObjPointCloud* stump = AddCloud("Stump 14", true);
    // Counted with the stump already added, so one more object later is the result alone.
    const int objects = Doc().m_Objects.GetCount();
    AnswerSlices("120", 1);
    RunOn({stump});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    auto* tool = dynamic_cast<CMovePLPointDlg*>(View().GetActiveElement());
    ASSERT_NE(tool, nullptr);
    CObjTriangCloud* result = tool->m_pResult;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetGroupName(), "Meshed");
    EXPECT_EQ(result->GetName(), "Stump 14");
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects + 1) << "the source is kept";
    EXPECT_EQ(stump->IsVisible(), 0) << "and hidden while the tool is open";
    const CStructuredTriangulation& t = *tool->m_pTriangulation;
    ASSERT_EQ(t.m_Slices.size(), 120u);
    ASSERT_EQ(t.m_PLIndices.size(), 120u);
    // Each strip has pA + pB triangles and its cap triangle.
    int expected = 0;
    // The strips form a ring: the modulo pairs slice 119 with slice 0. If every index were 10,
    // each strip would have 10 + 10 + 1 = 21 triangles, 2520 in all.
    for (size_t i = 0; i < 120; ++i)
        expected += t.m_PLIndices[i] + t.m_PLIndices[(i + 1) % 120] + 1;
    EXPECT_EQ(result->GetNumTriangles(), expected);
    EXPECT_EQ(t.m_MeshedPLIndices, t.m_PLIndices);
    EXPECT_EQ(result->GetPoints().back(), t.m_pCapPoint);

    tool->DestroyWindow();
    EXPECT_NE(stump->IsVisible(), 0) << "shown again when the tool ends";
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}

TEST_F(MeshSlicesCommand, FailuresAndBadCountsChangeNothing)
{
    CObjPointCloud* flat = AddCloud("Flat", false);
    CObjPointCloud* stump = AddCloud("Stump", true);
    const int objects = Doc().m_Objects.GetCount();
    // 200 is within the accepted 4 to 3600, so the message comes from the shape of the cloud and
    // not from the count.
    AnswerSlices("200", 0);
    RunOn({flat});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"No closed PL could be found!!!"});
    // One below the lower bound, a negative number and one above the upper bound.
    for (const char* count : {"3", "-5", "100000"}) {
        SCOPED_TRACE(count);
        // Emptied for each count, so that the single message expected below belongs to this run.
        HeadlessUI().m_Messages.clear();
        AnswerSlices(count, 0);
        RunOn({stump});
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_NE(HeadlessUI().m_Messages[0].find("between 4 and 3600"), std::string::npos);
    }
    // Two selected clouds: nothing is asked.
    RunOn({flat, stump});
    EXPECT_TRUE(HeadlessDialogs().m_ModalScript.empty());
    // Both clouds were in the document when the count was taken, so this covers all five runs
    // above.
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
}
