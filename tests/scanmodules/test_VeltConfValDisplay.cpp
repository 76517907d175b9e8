// The confidence display of a scan's point states (353): its colour ramp, scale texts, the
// point-size edit and slider, the range edits and the picks.
#include "tests/app/ViewTestSupport.h"

#include <array>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/measuring/CDisplayConfValDlg.h"
#include "tools/scanmodules/CVeltConfValDisplayDlg.h"

namespace {

using Dlg = CVeltConfValDisplayDlg;

// Tests reach the display through Open, which keeps it in m_pDisplay so that Scale can read it and
// TearDown can close it. The view is 100 by 100 pixels.
class VeltConfValDisplay : public ViewFixture {
protected:
    int Width() const override { return 100; }
    int Height() const override { return 100; }
    void TearDown() override
    {
        // The display is closed before the base fixture is torn down. After a refused Open the
        // pointer is null and there is nothing to close.
        if (m_pDisplay)
            m_pDisplay->DestroyWindow();
        ViewFixture::TearDown();
    }
    // A 11 x 11 grid of spacing 0.1 with states 0 .. 100 (state = 10 x column + row % 10, the
    // last point 100), normals +z, in the document.
    CObjPtCloud* AddScan()
    {
        auto* cloud = new CObjPtCloud;
        cloud_fixtures::MakeGrid(*cloud, 11, 0.1f);
        // The 121 points count from 0 to 99 and start again: index 60 gets 60, index 100 gets 0
        // and index 119 gets 19.
        for (size_t i = 0; i < cloud->m_Points.size(); ++i)
            cloud->m_Points[i].state = static_cast<int>(i % 100);
        // Without this the highest state would be 99, and the tests that expect a maximum of 100
        // would fail.
        cloud->m_Points.back().state = 100;
        cloud->SetName("Scan");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    Dlg* Open(const std::vector<CQNLObject*>& selection)
    {
        // ExecutePendingCommand takes no arguments, so command, stage and selection must be in the
        // document before it runs.
        Doc().m_nPendingCommand = 33155;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
        // The cast gives null when no element is active or when it is of another type, which is
        // how a refused opening shows.
        m_pDisplay = dynamic_cast<Dlg*>(View().GetActiveElement());
        return m_pDisplay;
    }
    // Lists the five scale texts from left to right, which is from the maximum down to the
    // minimum.
    std::vector<std::string> Scale() const
    {
        std::vector<std::string> texts;
        for (int id : {Dlg::IDC_SCALE_LEFT, Dlg::IDC_SCALE_75, Dlg::IDC_SCALE_MIDDLE, Dlg::IDC_SCALE_25,
                       Dlg::IDC_SCALE_RIGHT})
            texts.push_back(m_pDisplay->GetDlgItemText(id));
        return texts;
    }
    Dlg* m_pDisplay = nullptr;
};

} // namespace

TEST(VeltConfValDisplayColours, RampFromRedOverYellowToGreenWithinTheRange)
{
    // With 0 .. 100 the middle is 50. State 49 lies below it, so red is full and green is 49 / 50
    // = 0.98; state 75 lies above it, so green is full and red is (100 - 75) / 50 = 0.5. Below the
    // minimum a point is grey, above the maximum dark green.
    const struct {
        int state, minimum, maximum;
        QnlRgb colour;
    } cases[] = {
        {49, 0, 100, {1, 0.98f, 0}},  {75, 0, 100, {0.5f, 1, 0}}, {0, 0, 100, {1, 0, 0}},
        {100, 0, 100, {0, 1, 0}},     {-1, 0, 100, {0.5f, 0.5f, 0.5f}}, {61, 0, 60, {0, 0.3f, 0}},
        {5, 5, 6, {1, 1, 0}}, // a range narrower than 2 has no half range
    };
    for (const auto& c : cases) {
        const QnlRgb got = Dlg::ColorOf(c.state, c.minimum, c.maximum);
        EXPECT_NEAR(got[0], c.colour[0], 1e-6f) << c.state;
        EXPECT_NEAR(got[1], c.colour[1], 1e-6f) << c.state;
        EXPECT_NEAR(got[2], c.colour[2], 1e-6f) << c.state;
    }
}

TEST_F(VeltConfValDisplay, OpensOnACloudWithItsRangeAndEditsThem)
{
    CObjPtCloud* scan = AddScan();
    Dlg* dlg = Open({scan});
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "Display Confidence Values");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::IDC_MIN_VALUE), "0");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::IDC_MAX_VALUE), "100");
    // The inner texts are the quarters of the range, here in steps of 25.
    EXPECT_EQ(Scale(), (std::vector<std::string>{"100", "75", "50", "25", "0"}));
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::IDC_POINT_SIZE), "2");

    // The point size: 10 is taken, 0 and 11 and no number are refused with the message.
    for (const char* typed : {"0", "11", "x"}) {
        // Cleared in each round, so the comparison with a list of one proves that this text alone
        // raised exactly one message.
        HeadlessUI().m_Messages.clear();
        dlg->UserSetText(Dlg::IDC_POINT_SIZE, typed);
        dlg->OnEditFocusLost(Dlg::IDC_POINT_SIZE);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 1 and 10"}) << typed;
        // A refused text does not stay in the edit: the last accepted size comes back.
        EXPECT_EQ(dlg->GetDlgItemText(Dlg::IDC_POINT_SIZE), "2");
    }
    dlg->UserSetText(Dlg::IDC_POINT_SIZE, "10");
    dlg->OnEditFocusLost(Dlg::IDC_POINT_SIZE);
    EXPECT_EQ(dlg->m_nPointSize, 10);
    // Edit and slider follow each other: the typed 10 moves the slider here, and the slider's 3
    // appears in the edit below.
    EXPECT_EQ(dlg->GetPos(Dlg::IDC_POINT_SIZE_SLIDER), 10);
    dlg->OnSliderMoved(Dlg::IDC_POINT_SIZE_SLIDER, 3);
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::IDC_POINT_SIZE), "3");

    // The range: a maximum of 60 is taken; one below the minimum changes nothing.
    dlg->UserSetText(Dlg::IDC_MAX_VALUE, "60");
    dlg->OnEditFocusLost(Dlg::IDC_MAX_VALUE);
    EXPECT_EQ(dlg->m_nMaxValue, 60);
    EXPECT_EQ(Scale(), (std::vector<std::string>{"60", "45", "30", "15", "0"}));
    // 70 would fit the first range of 0 .. 100, but the maximum is 60 by now, so the minimum stays
    // 0.
    dlg->UserSetText(Dlg::IDC_MIN_VALUE, "70");
    dlg->OnEditFocusLost(Dlg::IDC_MIN_VALUE);
    EXPECT_EQ(dlg->m_nMinValue, 0);
    // A range of one step is taken without a message: its points are drawn yellow.
    HeadlessUI().m_Messages.clear();
    dlg->UserSetText(Dlg::IDC_MIN_VALUE, "59");
    dlg->OnEditFocusLost(Dlg::IDC_MIN_VALUE);
    EXPECT_EQ(dlg->m_nMinValue, 59);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // The quarters of 59 .. 60 are 59.75, 59.5 and 59.25. They are shown cut to whole numbers;
    // rounding would turn the first into 60.
    EXPECT_EQ(Scale(), (std::vector<std::string>{"60", "59", "59", "59", "59"}));
    dlg->UserSetText(Dlg::IDC_MIN_VALUE, "60");
    dlg->OnEditFocusLost(Dlg::IDC_MIN_VALUE);
    EXPECT_EQ(dlg->m_nMinValue, 59) << "a minimum not below the maximum changes nothing";
    EXPECT_EQ(scan->m_Points.size(), 121u) << "the display changes no object";
}

TEST_F(VeltConfValDisplay, PicksShowTheStateAndWithCtrlTheNormalsAround)
{
    CObjPtCloud* scan = AddScan();
    auto* mesh = new CObjTriMesh;
    MakeCube(*mesh);
    Doc().AddObject(nullptr, mesh, 0);
    Dlg* dlg = Open({scan, mesh});
    ASSERT_NE(dlg, nullptr);
    // Point 60 = 5 x 11 + 5 is the middle of the grid, 0.5 from its edges.
    float hit[3] = {0.5f, 0.5f, 0.0f};
    dlg->OnPick(mesh, 0, 0, hit, 0);
    EXPECT_FALSE(dlg->m_bPicked) << "a pick on a mesh shows nothing";
    dlg->OnPick(scan, 60, 0, hit, 4);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Cloud Scan, point with index 60, confidence value: 60");
    EXPECT_TRUE(dlg->m_bPicked);
    EXPECT_TRUE(dlg->m_Neighbours.empty());
    // The flags differ from the pick before by the added 8, and that brings the neighbours. The
    // corners are about 0.71 away from the middle, well within 1.5, so all points count, the
    // picked one included.
    dlg->OnPick(scan, 60, 0, hit, 8 | 4);
    // Within 15 average point distances (1.5 mm) of the picked point: the whole grid.
    EXPECT_EQ(dlg->m_Neighbours.size(), 121u);
}

// The first selected object decides: a mesh alone or an empty selection opens nothing, while the
// pick test opens with a scan followed by a mesh.
TEST_F(VeltConfValDisplay, OpensOnlyOnAPointListFirst)
{
    auto* mesh = new CObjTriMesh;
    MakeCube(*mesh);
    Doc().AddObject(nullptr, mesh, 0);
    EXPECT_EQ(Open({mesh}), nullptr);
    EXPECT_EQ(Open({}), nullptr);
}

TEST_F(VeltConfValDisplay, DisplayConfidenceValuesShowsTheNormalXOfEveryPoint)
{
    CObjPtCloud* a = AddScan();
    CObjPtCloud* b = AddScan();
    // One index serves both clouds because AddScan gives each the same 121 points.
    for (size_t i = 0; i < a->m_Points.size(); ++i)
        a->m_Points[i].nx = 0.01f * static_cast<float>(i), b->m_Points[i].nx = -0.5f;
    Doc().m_nPendingCommand = 33566;
    Doc().m_nStage = 1;
    Doc().SetStageSelection({a, b});
    Doc().ExecutePendingCommand();
    CDisplayConfValDlg* display = CDisplayConfValDlg::GetOpenDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetWindowText(), "Display Confidence Values");
    // The values of both clouds stand in one list in selection order: 0 .. 120 belong to the
    // first, and index 121 is the first point of the second.
    ASSERT_EQ(display->GetValues().size(), 242u);
    EXPECT_EQ(display->GetValues()[5], a->m_Points[5].nx);
    EXPECT_EQ(display->GetValues()[121], -0.5f);
    // Open was not used here, so m_pDisplay is null and TearDown would not close this window.
    display->DestroyWindow();
}

TEST_F(VeltConfValDisplay, DrawsThePointsInTheColourOfTheirState)
{
    QNL_REQUIRE_VIEW_GL();
    auto* cloud = new CObjPtCloud;
    cloud_fixtures::MakeGrid(*cloud, 80, 0.05f);
    // One state nearly everywhere gives the centre a known colour. The first and last point, far
    // from the centre, set the range to 0 .. 100.
    for (CQNLPt& p : cloud->m_Points)
        p.state = 49;
    cloud->m_Points.front().state = 0;
    cloud->m_Points.back().state = 100;
    cloud->SetName("Scan");
    Doc().AddObject(nullptr, cloud, 0);
    Dlg* dlg = Open({cloud});
    ASSERT_NE(dlg, nullptr);
    // Larger points overlap in the small view, so the pixel read below shows a point and not the
    // background.
    dlg->OnSliderMoved(Dlg::IDC_POINT_SIZE_SLIDER, 6);
    // Renders anew on each call, so it sees the current range. Rows are stepped by rowBytes, which
    // may be more than 3 bytes per pixel times the width. The bytes are stored blue first, so they
    // are turned round to red, green, blue.
    auto centre = [&] {
        Fit();
        CQNLViewImage image;
        EXPECT_TRUE(View().RenderImage(image, false));
        const uint8_t* p = &image.pixels[static_cast<size_t>(image.height / 2) * image.rowBytes + 3 * (image.width / 2)];
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    const auto yellowish = centre();
    EXPECT_EQ(yellowish[0], 255);
    // 0.98 x 255 = 249.9.
    EXPECT_NEAR(yellowish[1], 250, 2) << "49 of 0 .. 100: (1, 0.98, 0)";
    EXPECT_LT(yellowish[2], 3);
    // With a maximum of 40 the state 49 lies above the range, and its green becomes 0.3 x 255 =
    // 76.5.
    dlg->UserSetText(Dlg::IDC_MAX_VALUE, "40");
    dlg->OnEditFocusLost(Dlg::IDC_MAX_VALUE);
    const auto above = centre();
    EXPECT_LT(above[0], 3);
    EXPECT_NEAR(above[1], 77, 2) << "above the maximum: dark green";
}
