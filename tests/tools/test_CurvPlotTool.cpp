// The curvature plot of a point cloud opened through its dispatcher row on a wavy sheet of
// points: the controls enabled step by step, the red pre-segmentation at threshold 0, the band
// of the fine segmentation with its bar values, the limits of the band's sliders and edits,
// a band of one curvature, and a threshold change falling back to the pre-segmentation.
#include "tests/app/ViewTestSupport.h"

#include <cmath>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/measuring/CCurvPlotDlg.h"
#include "tests/support/RangedFields.h"

namespace {

class CurvPlotTool : public ViewFixture {
protected:
    CCurvPlotDlg* Open(CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = 32959;
        Doc().ExecutePendingCommand();
        return dynamic_cast<CCurvPlotDlg*>(View().GetActiveElement());
    }
    // A 30 x 30 sheet of points 0.2 apart with waves, so that the curvature varies.
    CObjPointCloud* AddWaves()
    {
        auto* cloud = new CObjPointCloud(0, true);
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j) {
                const float x = 0.2f * i, y = 0.2f * j;
                cloud->AddPoint(x, y, 0.4f * std::sin(x) * std::cos(0.7f * y));
            }
        cloud->CalcBoundingBox();
        cloud->SetName("Waves");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    static void Type(CCurvPlotDlg& tool, int id, const char* text)
    {
        tool.UserSetText(id, text);
        tool.OnEditFocusLost(id);
    }
    // How many points are drawn, and how many of them in red (1, 0, 0).
    static void CountDrawn(const CCurvPlotDlg& tool, int& drawn, int& red)
    {
        drawn = red = 0;
        for (int i = 0; i < tool.m_Plot.PointCount(); ++i) {
            float x, y, z, k, rgb[3];
            tool.m_Plot.GetPointInfo(i, x, y, z, k);
            if (!tool.PointColor(k, rgb))
                continue;
            ++drawn;
            red += rgb[0] == 1.0f && rgb[1] == 0.0f && rgb[2] == 0.0f;
        }
    }
};

TEST_F(CurvPlotTool, CalculationPreAndFineSegmentationOnAWavySheet)
{
    CObjPointCloud* waves = AddWaves();
    CCurvPlotDlg* tool = Open(waves);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Curvature Plot I");
    EXPECT_EQ(tool->GetDlgItemText(CCurvPlotDlg::IDC_PLANE_RADIUS), "3.5");
    EXPECT_NEAR(tool->m_fAvgDistance, 0.2f, 0.01f);
    // Before the calculation only the radius and Calculate are usable, and nothing is drawn.
    EXPECT_TRUE(tool->IsDlgItemEnabled(CCurvPlotDlg::IDC_CALCULATE));
    for (int id : {int(CCurvPlotDlg::IDC_PLOT), int(CCurvPlotDlg::IDC_THRESHOLD_SLIDER), int(CCurvPlotDlg::IDC_THRESHOLD),
                   int(CCurvPlotDlg::IDC_MINIMUM_SLIDER), int(CCurvPlotDlg::IDC_MAXIMUM)})
        EXPECT_FALSE(tool->IsDlgItemEnabled(id)) << id;
    int drawn = 0, red = 0;
    CountDrawn(*tool, drawn, red);
    EXPECT_EQ(drawn, 0);

    ASSERT_TRUE(tool->UserClick(CCurvPlotDlg::IDC_CALCULATE));
    EXPECT_EQ(tool->m_nState, 1);
    EXPECT_EQ(tool->GetDlgItemText(CCurvPlotDlg::IDC_THRESHOLD), "0");
    EXPECT_TRUE(tool->IsDlgItemEnabled(CCurvPlotDlg::IDC_PLOT));
    EXPECT_FALSE(tool->IsDlgItemEnabled(CCurvPlotDlg::IDC_MINIMUM));
    float maxCurvature = -1.0f;
    int valid = 0;
    for (int i = 0; i < tool->m_Plot.PointCount(); ++i) {
        float x, y, z, k;
        tool->m_Plot.GetPointInfo(i, x, y, z, k);
        valid += k >= 0.0f;
        maxCurvature = std::max(maxCurvature, k);
    }
    ASSERT_GT(valid, 800);
    CountDrawn(*tool, drawn, red);
    EXPECT_EQ(drawn, 900) << "the pre-segmentation draws every point";
    EXPECT_GE(red, valid) << "threshold 0: every point with a curvature is red";

    ASSERT_TRUE(tool->UserMoveSlider(CCurvPlotDlg::IDC_THRESHOLD_SLIDER, 50));
    EXPECT_EQ(tool->GetDlgItemText(CCurvPlotDlg::IDC_THRESHOLD), "50");
    CountDrawn(*tool, drawn, red);
    EXPECT_GT(red, valid / 3);
    EXPECT_LT(red, valid * 2 / 3) << "about half the points lie above the median";

    ASSERT_TRUE(tool->UserClick(CCurvPlotDlg::IDC_PLOT));
    EXPECT_EQ(tool->m_nState, 2);
    EXPECT_EQ(tool->GetDlgItemText(CCurvPlotDlg::IDC_MINIMUM), "0");
    EXPECT_EQ(tool->GetDlgItemText(CCurvPlotDlg::IDC_MAXIMUM), "100");
    EXPECT_EQ(tool->GetPos(CCurvPlotDlg::IDC_MAXIMUM_SLIDER), 100);
    EXPECT_TRUE(tool->IsDlgItemEnabled(CCurvPlotDlg::IDC_MINIMUM_SLIDER));
    // The full band draws the points at or above the threshold; the right label is the largest
    // curvature.
    const float threshold = tool->m_Plot.HistogramValue(50);
    int above = 0;
    for (int i = 0; i < tool->m_Plot.PointCount(); ++i) {
        float x, y, z, k;
        tool->m_Plot.GetPointInfo(i, x, y, z, k);
        above += k >= threshold;
    }
    CountDrawn(*tool, drawn, red);
    EXPECT_NEAR(drawn, above, above / 50 + 1);
    EXPECT_NEAR(std::stof(tool->GetDlgItemText(1205)), maxCurvature, 0.002f + 0.01f * maxCurvature);
    EXPECT_LT(std::stof(tool->GetDlgItemText(1200)), std::stof(tool->GetDlgItemText(1202)));

    // The minimum slider cannot pass the maximum slider, nor the maximum the minimum.
    ASSERT_TRUE(tool->UserMoveSlider(CCurvPlotDlg::IDC_MAXIMUM_SLIDER, 40));
    ASSERT_TRUE(tool->UserMoveSlider(CCurvPlotDlg::IDC_MINIMUM_SLIDER, 60));
    EXPECT_EQ(tool->GetPos(CCurvPlotDlg::IDC_MINIMUM_SLIDER), 40);
    EXPECT_EQ(tool->GetDlgItemText(CCurvPlotDlg::IDC_MINIMUM), "40");
    EXPECT_EQ(tool->m_nMinimum, 40);
    // A band of one curvature (h = 0) draws its points without dividing by nothing.
    CountDrawn(*tool, drawn, red);
    for (int i = 0; i < tool->m_Plot.PointCount(); ++i) {
        float x, y, z, k, rgb[3];
        tool->m_Plot.GetPointInfo(i, x, y, z, k);
        if (tool->PointColor(k, rgb))
            EXPECT_TRUE(std::isfinite(rgb[0]) && std::isfinite(rgb[1])) << i;
    }
    ASSERT_TRUE(tool->UserMoveSlider(CCurvPlotDlg::IDC_MINIMUM_SLIDER, 10));
    ASSERT_TRUE(tool->UserMoveSlider(CCurvPlotDlg::IDC_MAXIMUM_SLIDER, 5));
    EXPECT_EQ(tool->m_nMaximum, 10);
    // Typed, the minimum above the maximum and the maximum below the minimum take the other.
    ExpectClampingField(*tool, CCurvPlotDlg::IDC_MINIMUM, {{"30", "10", true}});
    ExpectClampingField(*tool, CCurvPlotDlg::IDC_MAXIMUM, {{"5", "10", true}});

    // Typed values are limited to 0 .. maximum and minimum .. 100.
    struct Case {
        int edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{CCurvPlotDlg::IDC_MAXIMUM, "120", "100"}, {CCurvPlotDlg::IDC_MAXIMUM, "120", "100"},
                          {CCurvPlotDlg::IDC_MINIMUM, "-5", "0"},    {CCurvPlotDlg::IDC_MINIMUM, "xyz", "0"},
                          {CCurvPlotDlg::IDC_MINIMUM, "150", "100"}, {CCurvPlotDlg::IDC_THRESHOLD, "-5", "0"}};
    for (const Case& c : cases) {
        Type(*tool, c.edit, c.typed);
        EXPECT_EQ(tool->GetDlgItemText(c.edit), c.shown) << c.typed;
    }
    EXPECT_EQ(tool->GetPos(CCurvPlotDlg::IDC_MINIMUM_SLIDER), 100);

    // The threshold change above (50 -> 0) fell back to the pre-segmentation.
    EXPECT_EQ(tool->m_nState, 1);
    EXPECT_FALSE(tool->IsDlgItemEnabled(CCurvPlotDlg::IDC_MINIMUM_SLIDER));
    EXPECT_FALSE(tool->IsDlgItemEnabled(CCurvPlotDlg::IDC_FINE_GROUP));
    CountDrawn(*tool, drawn, red);
    EXPECT_EQ(drawn, 900);

    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1) << "the plot adds nothing";
}

TEST_F(CurvPlotTool, OnlyAnIndexedPointCloudOpensIt)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 2, 2);
    Doc().AddObject(nullptr, mesh, 0);
    EXPECT_EQ(Open(mesh), nullptr);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
}

} // namespace
