// The "Curvature Plot" commands on a real scan through the document's selection road: 33314
// asks for the section parameters (dialog 400, driven by control id) and shows the section
// curvatures in the modeless curvature display 401; 32989 shows the vertex heights in the value display
// 367, which draws the mesh itself and hides the other objects while it is open. Cancel and a first object that is not a
// mesh do nothing.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <algorithm>

#include "analysis/CQNLCurvatures.h"
#include "objects/CObjPtCloud.h"
#include "platform/QnlVirtualKeys.h"
#include "tools/measuring/CCurvaturePlotDlg.h"
#include "tools/measuring/CDisplayConfValDlg.h"
#include "tools/measuring/CSpiderCurvatureDlg.h"

namespace {

class CurvatureCommands : public MeshCommandFixture {
protected:
    void TearDown() override
    {
        // The display windows the commands left open.
        if (CCurvaturePlotDlg* plot = CCurvaturePlotDlg::GetOpenPlot())
            plot->DestroyWindow();
        if (CDisplayConfValDlg* display = CDisplayConfValDlg::GetOpenDisplay())
            display->DestroyWindow();
        MeshCommandFixture::TearDown();
    }
};

// Records the texts of the message pane while installed (the headless default still keeps them).
class StatusRecorder : public CHeadlessUserInterface {
public:
    StatusRecorder() { SetQnlUI(this); }
    ~StatusRecorder() override { SetQnlUI(nullptr); }
    void SetStatusText(const std::string& text, int pane) override
    {
        if (pane == 0)
            texts.push_back(text);
        HeadlessUI().SetStatusText(text, pane);
    }
    std::vector<std::string> texts;
};

// Whether the texts hold these ones in this order (others may stand between).
bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted)
{
    size_t k = 0;
    for (const std::string& t : texts)
        if (k < wanted.size() && t == wanted[k])
            ++k;
    return k == wanted.size();
}


} // namespace

TEST_F(CurvatureCommands, SectionCurvaturesAreShownWithTheChosenParameters)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    std::vector<std::string> shown;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        shown = {d.GetWindowText(), d.GetDlgItemText(CSpiderCurvatureDlg::IDC_SECTIONS),
                 d.GetDlgItemText(CSpiderCurvatureDlg::IDC_LENGTH)};
        d.UserSetText(CSpiderCurvatureDlg::IDC_SECTIONS, "6");
        d.UserSetText(CSpiderCurvatureDlg::IDC_LENGTH, "1.2");
        d.UserClick(IDOK);
    });
    StatusRecorder status;
    Run(33314);
    EXPECT_TRUE(InOrder(status.texts, {"Calculating curvature...", "Ready"}));
    ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{400});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Spider Curvature");
    EXPECT_EQ(std::stoi(shown[1]), 4);
    EXPECT_FLOAT_EQ(std::stof(shown[2]), 0.8f);

    auto* dlg = CCurvaturePlotDlg::GetOpenPlot();
    ASSERT_NE(dlg, nullptr) << "the curvature display is open";
    EXPECT_EQ(dlg->GetWindowText(), "Curvatures");
    EXPECT_EQ(dlg->GetObjects(), std::vector<CQNLObject*>{lower});
    EXPECT_FALSE(lower->IsVisible()) << "the display draws the mesh itself";
    // The records of the chosen parameters, one line per vertex.
    CObjTriMesh scan;
    ReadScan("lower_full_16k.stl", scan);
    std::vector<CSliceCurvature> expected;
    CQNLCurvatures curv;
    ASSERT_EQ(curv.CalcSliceCurvatures(&scan, 6, 1.2f, expected), 0);
    const std::vector<CSliceCurvature>& got = dlg->GetCurvatures();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i += 97) {
        EXPECT_EQ(got[i].mean, expected[i].mean) << i;
        EXPECT_EQ(got[i].valid, expected[i].valid) << i;
    }
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_TRUE(m_pLog->Has("Invalid curvatures: ")) << m_pLog->Text();
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 1);
    // ESC ends the window, deletes it and shows the mesh again.
    dlg->OnEscape(VK_ESCAPE, 1, 0);
    EXPECT_EQ(CCurvaturePlotDlg::GetOpenPlot(), nullptr);
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 0);
    EXPECT_TRUE(lower->IsVisible());
}

TEST_F(CurvatureCommands, CancelOrAFirstObjectThatIsNoMeshDoesNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    Run(33314);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{400});
    EXPECT_EQ(CCurvaturePlotDlg::GetOpenPlot(), nullptr);
    EXPECT_FALSE(m_pLog->Has("Invalid curvatures: "));

    auto* cloud = new CObjPtCloud;
    cloud->AddPoint(CQNLPt());
    Doc().AddObject(nullptr, cloud, 0);
    for (int command : {33314, 32989}) {
        RunOn(command, {cloud, lower});
        EXPECT_EQ(CCurvaturePlotDlg::GetOpenPlot(), nullptr) << command;
        EXPECT_EQ(CDisplayConfValDlg::GetOpenDisplay(), nullptr) << command;
    }
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{400}) << "no further dialog";
}

TEST_F(CurvatureCommands, HeightPlotShowsScaledHeightsAndHidesTheOthers)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    CObjTriMesh* upper = AddScan("upper_gap_16k_ascii.stl", "Upper");
    StatusRecorder status;
    RunOn(32989, {lower});
    EXPECT_EQ(status.texts, (std::vector<std::string>{"Calculating curvature...", "Ready"}));
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());
    auto* dlg = CDisplayConfValDlg::GetOpenDisplay();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetObjects(), std::vector<CQNLObject*>{lower});
    EXPECT_FALSE(dlg->IsWindowVisible()) << "the display works from the view";
    EXPECT_EQ(dlg->GetTemplateId(), 367);
    EXPECT_EQ(dlg->GetWindowText(), "Curvature Plot");
    const std::vector<float>& values = dlg->GetValues();
    ASSERT_EQ(values.size(), lower->m_Points.size());
    EXPECT_EQ(*std::min_element(values.begin(), values.end()), 0.0f);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 1.0f);
    // The highest vertex has the value 1.
    const auto top = std::max_element(lower->m_Points.begin(), lower->m_Points.end(),
                                       [](const CQNLPt& a, const CQNLPt& b) { return a.z < b.z; });
    EXPECT_EQ(values[static_cast<size_t>(top - lower->m_Points.begin())], 1.0f);
    EXPECT_FALSE(lower->IsVisible()) << "drawn by the display itself";
    EXPECT_FALSE(upper->IsVisible()) << "hidden while the display is open";
    dlg->UserClick(IDOK);
    EXPECT_EQ(CDisplayConfValDlg::GetOpenDisplay(), nullptr);
    EXPECT_TRUE(lower->IsVisible());
    EXPECT_TRUE(upper->IsVisible()) << "shown again when it closes";
}
