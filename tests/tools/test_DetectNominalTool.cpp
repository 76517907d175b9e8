// The detection tool around nominal cylinders opened in the second stage of its row: distances
// to the nearest nominal surface, the slider's band, OK fitting the band points, and the empty
// runs that add nothing.
#include "tests/app/ViewTestSupport.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "tools/detection/CFitDetectCylNominalDlg.h"

namespace {

using Nominal = CFitDetectCylNominalDlg;

// The measured points and the nominal cylinders share one axis, so each expected distance is a
// plain difference of radii. Objects go into the document through AddObject, and the tests keep
// raw pointers to them.
class DetectNominalTool : public ViewFixture {
protected:
    // Points on the cylinder of radius 5 about the z axis over z in [0, 10] (alternately 0.1
    // inside and outside), and 20 points above z = 12.
    CObjPointCloud* AddMeasured()
    {
        auto* cloud = new CObjPointCloud(0, true);
        for (int i = 0; i < 400; ++i) {
            // Turning by the golden angle spreads the points round the whole circumference without
            // a seam. Even indices get radius 4.9 and odd ones 5.1.
            const float t = 2.39996323f * i, r = 5.0f + (i % 2 ? 0.1f : -0.1f);
            // The half step keeps z between 0.0125 and 9.9875, so these points lie beside the axis
            // segment of a nominal cylinder and not at its ends.
            cloud->AddPoint(r * std::cos(t), r * std::sin(t), 10.0f * (i + 0.5f) / 400.0f);
        }
        // These take the indices 400 to 419 and lie above the top of a nominal cylinder at z = 10.
        for (int i = 0; i < 20; ++i)
            cloud->AddPoint(static_cast<float>(i), 0.0f, 12.0f);
        cloud->SetName("Measured");
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    CObjCylinder* AddNominal(float radius)
    {
        auto* cylinder = new CObjCylinder(0);
        cylinder->SetBaseCenter(0, 0, 0);
        cylinder->SetTopCenter(0, 0, 10);
        cylinder->SetRadius(radius);
        Doc().AddObject(nullptr, cylinder, 0);
        return cylinder;
    }
    Nominal* Open(CQNLObject* measured, std::vector<CQNLObject*> nominals)
    {
        // The command, its stage and both selections must be in place before the dispatcher runs.
        // The result is null when no tool of this type is active afterwards.
        Doc().m_nPendingCommand = 32963;
        Doc().m_nStage = 2;
        Doc().m_Selection1 = {measured};
        Doc().m_Selection2 = std::move(nominals);
        Doc().ExecutePendingCommand();
        return dynamic_cast<Nominal*>(View().GetActiveElement());
    }
    int InGroup(const std::string& group)
    {
        int count = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            count += o->GetGroupName() == group;
        return count;
    }
};

TEST_F(DetectNominalTool, DistancesBandAndFit)
{
    CObjPointCloud* measured = AddMeasured();
    CObjCylinder* near = AddNominal(5.05f);
    // Same axis and radius as the first, so each distance is a tie and the order of the list has
    // to decide.
    CObjCylinder* far = AddNominal(5.05f);
    Nominal* tool = Open(measured, {near, far});
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetDlgItemText(Nominal::IDC_SEARCH_RADIUS), "3.5");
    // Equal distances go to the earlier cylinder; points beside the axis segment have none.
    EXPECT_NEAR(tool->m_Distances[0], 0.15f, 1e-4f);
    // Index 1 is an outer point, 5.1 - 5.05 = 0.05; index 0 is an inner one, 5.05 - 4.9 = 0.15,
    // which is also the maximum.
    EXPECT_NEAR(tool->m_Distances[1], 0.05f, 1e-4f);
    EXPECT_EQ(tool->m_Nearest[1], 0);
    EXPECT_EQ(tool->m_Distances[410], -1.0f);
    EXPECT_EQ(tool->m_Nearest[410], -1);
    EXPECT_NEAR(tool->m_fMaxDistance, 0.15f, 1e-4f);
    EXPECT_EQ(View().GetExcludedLabelId(), -1) << "no main frame here: the views are the frame's";

    EXPECT_FALSE(tool->InBand(1)) << "slider 0: no point in the band";
    tool->UserMoveSlider(Nominal::IDC_SLIDER, 100);
    EXPECT_EQ(tool->GetDlgItemText(Nominal::IDC_SLIDER_VALUE), "100");
    EXPECT_TRUE(tool->InBand(1));
    // An exact float search works only if the maximum is one of the stored distances; the
    // assertion stops the test before end() could be turned into an index.
    const auto largest = std::find(tool->m_Distances.begin(), tool->m_Distances.end(), tool->m_fMaxDistance);
    ASSERT_NE(largest, tool->m_Distances.end());
    EXPECT_FALSE(tool->InBand(static_cast<int>(largest - tool->m_Distances.begin())))
        << "the largest distance itself is outside the band";
    tool->UserClick(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(InGroup("Detected cylinder 1"), 1);
    EXPECT_EQ(InGroup("Detected cylinder 2"), 0) << "the second cylinder got no points";
    EXPECT_EQ(InGroup("Region Cloud 1"), 1);
    std::string undo;
    Doc().OnUpdateUndo(undo);
    EXPECT_EQ(undo, "Undo Detect Cylinder Using Nominal\tCtrl+Z");
}

TEST_F(DetectNominalTool, SliderAtZeroAddsNothingAndNoNominalIsRefused)
{
    CObjPointCloud* measured = AddMeasured();
    CObjCylinder* nominal = AddNominal(5.0f);
    std::string before;
    Doc().OnUpdateUndo(before);
    const int objects = Doc().m_Objects.GetCount();
    Nominal* tool = Open(measured, {nominal});
    ASSERT_NE(tool, nullptr);
    tool->UserClick(IDOK);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    std::string after;
    Doc().OnUpdateUndo(after);
    // The slider was not moved, so the band is empty; an unchanged text shows that OK pushed no
    // empty undo step.
    EXPECT_EQ(after, before);

    EXPECT_EQ(Open(measured, {}), nullptr);
    // The whole list is compared, so an additional message would fail as well.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please select a nominal cylinder!"});
}

} // namespace
