// The mesh curvature display on a small sheet with chosen section records: the arrays taken
// from the records, the scale's limits at opening and after edits, the vertex colours on the
// scale, the legend's middle label, the pick text and the mesh's visibility around the tool.
#include "tests/app/ViewTestSupport.h"

#include <cmath>
#include <limits>

#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/measuring/CCurvaturePlotDlg.h"

namespace {

CSliceCurvature Record(float mean, float highestPositive, float lowestNonPositive, float lowestPositive,
                       float highestNonPositive, bool valid = true)
{
    return {mean, highestPositive, lowestNonPositive, lowestPositive, highestNonPositive, valid};
}

void ExpectColor(const QnlRgb& got, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(got[0], r, 1e-5f) << what;
    EXPECT_NEAR(got[1], g, 1e-5f) << what;
    EXPECT_NEAR(got[2], b, 1e-5f) << what;
}

class CurvaturePlotDisplay : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pMesh = new CObjTriMesh;
        MakeSheet(*m_pMesh, 2, 1); // six vertices
        m_pMesh->SetName("Sheet");
        Doc().AddObject(nullptr, m_pMesh, 0);
    }
    // The records of the six vertices: convex, flat-ish, concave, invalid, not a number, convex.
    static std::vector<CSliceCurvature> Records()
    {
        return {Record(0.4f, 0.8f, 1.0f, 0.05f, 1.0f),     Record(0.02f, 0.05f, -0.01f, 0.01f, -0.001f),
                Record(-0.3f, 0.2f, -0.6f, 0.1f, -0.1f),    Record(0.9f, 2.0f, -2.0f, 0.5f, -0.5f, false),
                Record(std::numeric_limits<float>::quiet_NaN(), 0.3f, -0.2f, 0.1f, -0.05f),
                Record(0.1f, 0.4f, 1.0f, 0.2f, 1.0f)};
    }
    CCurvaturePlotDlg* Open()
    {
        auto* plot = new CCurvaturePlotDlg;
        plot->SetObjects({m_pMesh});
        plot->SetCurvatures(Records());
        if (!plot->Create(CCurvaturePlotDlg::IDD)) {
            delete plot;
            return nullptr;
        }
        plot->ShowWindow(SW_SHOW);
        return plot;
    }
    static void Type(CCurvaturePlotDlg& plot, int id, const char* text)
    {
        plot.UserSetText(id, text);
        plot.UserLeaveEdit(id);
    }
    CObjTriMesh* m_pMesh = nullptr;
};

TEST_F(CurvaturePlotDisplay, RecordsFillTheThreeArraysByTheSignOfTheirMean)
{
    CCurvaturePlotDlg plot;
    plot.SetCurvatures(Records());
    EXPECT_EQ(plot.m_Average[0], 0.4f);
    EXPECT_EQ(plot.m_Maximum[0], 0.8f) << "a convex vertex shows its largest positive section";
    EXPECT_EQ(plot.m_Minimum[0], 0.05f);
    EXPECT_EQ(plot.m_Maximum[2], -0.6f) << "a concave vertex shows its most negative section";
    EXPECT_EQ(plot.m_Minimum[2], -0.1f);
    EXPECT_EQ(plot.m_Maximum[4], -0.2f) << "a mean that is not a number takes the negative side";
    EXPECT_EQ(plot.m_Minimum[4], -0.05f);
    EXPECT_FALSE(plot.m_Valid[3]);
    EXPECT_EQ(plot.m_Average[3], 0.0f);
    EXPECT_EQ(plot.m_Maximum[3], 0.0f) << "invalid vertices keep 0";
    EXPECT_EQ(plot.m_Minimum[3], 0.0f);
}

TEST_F(CurvaturePlotDisplay, OpeningShowsTheMaximaWithLimitsFromTheirExtremes)
{
    CCurvaturePlotDlg* plot = Open();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->GetWindowText(), "Curvatures");
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStatePicking);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "SHIFT + LMB to pick, mouse to transform view, ESC to end");
    EXPECT_FALSE(m_pMesh->IsVisible()) << "the display draws the mesh itself";
    EXPECT_EQ(plot->GetCheckedRadioButton(CCurvaturePlotDlg::IDC_AVERAGE, CCurvaturePlotDlg::IDC_MINVALS),
              CCurvaturePlotDlg::IDC_MAXVALS);
    EXPECT_EQ(plot->GetDlgItemText(CCurvaturePlotDlg::IDC_PLUS_MAX), "0.8000");
    EXPECT_EQ(plot->GetDlgItemText(CCurvaturePlotDlg::IDC_PLUS_MIN), "0.0000");
    EXPECT_EQ(plot->GetDlgItemText(CCurvaturePlotDlg::IDC_MINUS_MAX), "-0.6000");
    EXPECT_EQ(plot->GetDlgItemText(CCurvaturePlotDlg::IDC_MINUS_MIN), "0.0000");
    float box[6];
    ASSERT_TRUE(plot->GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]));
    EXPECT_EQ(box[1], 2.0f);

    // With +Min = -Min = 0 only the invalid vertex is grey; the middle label is one value.
    for (int i = 0; i < 6; ++i) {
        const QnlRgb c = plot->VertexColor(i);
        const bool grey = c[0] == 0.75f && c[1] == 0.75f && c[2] == 0.75f;
        EXPECT_EQ(grey, i == 3) << i;
    }
    ExpectColor(plot->VertexColor(0), 1, 0, 0, "+Max is red");
    ExpectColor(plot->VertexColor(2), 0, 0, 1, "-Max is blue");
    EXPECT_EQ(plot->LegendTexts()[4], "0.0000");
    EXPECT_EQ(plot->LegendTexts()[8], "0.8000");
    EXPECT_EQ(plot->LegendTexts()[0], "-0.6000");

    // Closing gives the mesh its visibility back.
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(CCurvaturePlotDlg::GetOpenPlot(), nullptr);
    EXPECT_TRUE(m_pMesh->IsVisible());
    EXPECT_EQ(View().GetActiveElement(), nullptr);
}

TEST_F(CurvaturePlotDisplay, TypedLimitsChangeTheScaleAndTheMiddleLabel)
{
    CCurvaturePlotDlg* plot = Open();
    ASSERT_NE(plot, nullptr);
    Type(*plot, CCurvaturePlotDlg::IDC_PLUS_MIN, "0.1");
    EXPECT_EQ(plot->m_fPlusMin, 0.1f);
    ExpectColor(plot->VertexColor(1), 0.75f, 0.75f, 0.75f, "0.05 lies below +Min: grey");
    EXPECT_EQ(plot->LegendTexts()[4], "0.1000 / 0.0000") << "+Min first, then -Min";

    // The negative side from -Max = -0.6 to -Min = -0.2: cyan halfway, green at -Min.
    Type(*plot, CCurvaturePlotDlg::IDC_MINUS_MIN, "-0.2");
    ExpectColor(plot->VertexColor(4), 0, 1, 0, "a value at -Min is green");
    plot->m_Maximum[4] = -0.4f;
    ExpectColor(plot->VertexColor(4), 0, 1, 1, "halfway between -Max and -Min is cyan");
    plot->m_Maximum[4] = -0.1f;
    ExpectColor(plot->VertexColor(4), 0.75f, 0.75f, 0.75f, "between -Min and 0 is grey");

    // Lowering +Max below the largest value: that vertex becomes dark red (over range).
    Type(*plot, CCurvaturePlotDlg::IDC_PLUS_MAX, "0.5");
    ExpectColor(plot->VertexColor(0), 0.45f, 0, 0, "above +Max");
    EXPECT_GT(plot->m_fOverallMax, plot->m_fPlusMax);
    // Text that is no number keeps the limit.
    Type(*plot, CCurvaturePlotDlg::IDC_PLUS_MAX, "abc");
    EXPECT_EQ(plot->m_fPlusMax, 0.5f);

    // Switching the array resets all four limits from the new array's extremes.
    plot->UserClick(CCurvaturePlotDlg::IDC_AVERAGE);
    EXPECT_EQ(plot->m_Shown, CCurvaturePlotDlg::EArray::kAverage);
    EXPECT_EQ(plot->m_fPlusMin, 0.0f);
    EXPECT_EQ(plot->m_fMinusMin, 0.0f);
    EXPECT_EQ(plot->GetDlgItemText(CCurvaturePlotDlg::IDC_PLUS_MAX), "0.4000");
    EXPECT_EQ(plot->GetDlgItemText(CCurvaturePlotDlg::IDC_MINUS_MAX), "-0.3000");
    plot->OnCancel();
}

TEST_F(CurvaturePlotDisplay, APickShowsTheShownValueOfTheNearestVertex)
{
    CCurvaturePlotDlg* plot = Open();
    ASSERT_NE(plot, nullptr);
    float hit[3] = {0.9f, 0.1f, 0.0f};
    plot->OnPick(m_pMesh, 0, 0, hit, 4);
    EXPECT_EQ(plot->m_PickText, "Object Sheet, point with index 0, curvature value: 0.800000");
    EXPECT_TRUE(plot->m_bPicked);
    EXPECT_EQ(plot->m_Picked[0], 0.9f);
    plot->OnPick(m_pMesh, 3, 0, hit, 4);
    EXPECT_EQ(plot->m_PickText, "Object Sheet, point with index 3, curvature value: 0.000000")
        << "an invalid vertex reports its 0";
    plot->UserClick(CCurvaturePlotDlg::IDC_MINVALS);
    plot->OnPick(m_pMesh, 2, 0, hit, 4);
    EXPECT_EQ(plot->m_PickText, "Object Sheet, point with index 2, curvature value: -0.100000");
    // The drawing runs with the mesh hidden from the view's own pass.
    Fit();
    Paint();
    plot->OnCancel();
}

TEST_F(CurvaturePlotDisplay, AMeshHiddenBeforeOpeningStaysHiddenAfterClosing)
{
    m_pMesh->SetVisible(0);
    CCurvaturePlotDlg* plot = Open();
    ASSERT_NE(plot, nullptr);
    plot->OnCancel();
    EXPECT_FALSE(m_pMesh->IsVisible());
}

} // namespace
