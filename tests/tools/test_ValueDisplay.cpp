// The per-point value display (367) as its openers use it: the scale it chooses, the legend's
// values, picking across several objects, the resolution edit and slider, ENTER toggling the
// other objects, closing, and the drawn legend in an off-screen view.
#include "tests/app/ViewTestSupport.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/measuring/CDisplayConfValDlg.h"

namespace {

class ValueDisplay : public ViewFixture {
protected:
    // Large enough for the legend's colours to be read beside its labels.
    int Width() const override { return 200; }
    int Height() const override { return 200; }
    void TearDown() override
    {
        if (CDisplayConfValDlg* display = CDisplayConfValDlg::GetOpenDisplay())
            display->DestroyWindow();
        ViewFixture::TearDown();
    }
    // A point list of n points along x, in the document.
    CObjPtCloud* AddLine(const char* name, int n)
    {
        auto* cloud = new CObjPtCloud;
        for (int i = 0; i < n; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i);
            p.state = 250 * i;
            cloud->AddPoint(p);
        }
        cloud->CalcBoundingBox();
        cloud->SetName(name);
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    CDisplayConfValDlg* Open(const std::vector<CQNLObject*>& objects, const std::vector<float>& values,
                             bool hideOthers = false)
    {
        auto* display = new CDisplayConfValDlg;
        display->SetObjects(objects);
        display->m_strCaption = "Display Confidence Values";
        display->m_bHideOthers = hideOthers;
        EXPECT_TRUE(display->SetValues(values));
        EXPECT_TRUE(display->Create(CDisplayConfValDlg::IDD));
        return display;
    }
    static std::vector<std::string> Labels(const CDisplayConfValDlg& display)
    {
        std::vector<std::string> labels;
        for (float v : display.LegendValues())
            labels.push_back(StrFormat("%.4f", v));
        return labels;
    }
};

} // namespace

TEST_F(ValueDisplay, ScaleAndLegendFollowTheValues)
{
    CObjPtCloud* line = AddLine("Line", 9);
    CDisplayConfValDlg* display = Open({line}, {-2, -1, 0, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(display->m_bSigned);
    EXPECT_EQ(Labels(*display), (std::vector<std::string>{"-2.0000", "-1.5000", "-1.0000", "-0.5000", "0.0000", "1.5000",
                                                          "3.0000", "4.5000", "6.0000"}));
    EXPECT_EQ(display->ColorOf(0.0f), (QnlRgb{0, 1, 0}));
    display->m_bZeroWhite = true;
    EXPECT_EQ(display->ColorOf(0.0f), (QnlRgb{1, 1, 1}));
    display->DestroyWindow();

    display = Open({line}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(display->m_bSigned) << "a product of 0 is unsigned";
    EXPECT_EQ(Labels(*display), (std::vector<std::string>{"0.0000", "1.0000", "2.0000", "3.0000", "4.0000", "5.0000",
                                                          "6.0000", "7.0000", "8.0000"}));
    EXPECT_EQ(display->ColorOf(0), (QnlRgb{1, 0, 0}));
    EXPECT_EQ(display->ColorOf(4), (QnlRgb{1, 1, 0}));
    EXPECT_EQ(display->ColorOf(8), (QnlRgb{0, 1, 0}));
    EXPECT_EQ(display->m_nShading, 0) << "no mesh: no shading";
    display->DestroyWindow();

    // Without values the point states give them, in thousandths.
    display = Open({line}, {});
    ASSERT_EQ(display->GetValues().size(), 9u);
    EXPECT_FLOAT_EQ(display->GetValues()[8], 2.0f);
}

TEST_F(ValueDisplay, ShortValueListIsRefused)
{
    CObjPtCloud* line = AddLine("Line", 9);
    CDisplayConfValDlg display;
    display.SetObjects({line});
    EXPECT_FALSE(display.SetValues({1, 2, 3}));
    EXPECT_TRUE(display.GetValues().empty());
    EXPECT_TRUE(display.SetValues(std::vector<float>(9, 1.0f)));
}

TEST_F(ValueDisplay, PickReadsTheValueBehindTheEarlierObjects)
{
    CObjPtCloud* first = AddLine("First", 3);
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 1, 1);
    mesh->SetName("Sheet");
    Doc().AddObject(nullptr, mesh, 0);
    CDisplayConfValDlg* display = Open({first, mesh}, {0.5f, 1.5f, 2.5f, 10, 11, 12, 13});
    EXPECT_EQ(display->m_nShading, 1);
    EXPECT_EQ(display->IsDlgButtonChecked(CDisplayConfValDlg::IDC_SHADING), 1);
    float hit[3] = {0.9f, 0.1f, 0};
    display->OnPick(mesh, 1, 0, hit, 4);
    EXPECT_EQ(display->m_PickText, "Object Sheet, point with index 1, confidence value: 11.000000");
    EXPECT_TRUE(display->m_bMarkerShown);
    display->OnPick(first, 2, -1, hit, 4);
    EXPECT_EQ(display->m_PickText, "Object First, point with index 2, confidence value: 2.500000");
}

TEST_F(ValueDisplay, ResolutionEditAndSliderAgree)
{
    CObjPtCloud* line = AddLine("Line", 2);
    CDisplayConfValDlg* display = Open({line}, {1, 2});
    EXPECT_EQ(display->GetDlgItemText(CDisplayConfValDlg::IDC_RESOLUTION), "4");
    for (const char* text : {"0", "11", "abc"}) {
        HeadlessUI().m_Messages.clear();
        display->UserSetText(CDisplayConfValDlg::IDC_RESOLUTION, text);
        display->UserLeaveEdit(CDisplayConfValDlg::IDC_RESOLUTION);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 1 and 10"}) << text;
        EXPECT_EQ(display->GetDlgItemText(CDisplayConfValDlg::IDC_RESOLUTION), "4") << text;
    }
    display->UserSetText(CDisplayConfValDlg::IDC_RESOLUTION, "7");
    display->UserLeaveEdit(CDisplayConfValDlg::IDC_RESOLUTION);
    EXPECT_EQ(display->m_nResolution, 7);
    EXPECT_EQ(display->GetPos(CDisplayConfValDlg::IDC_RESOLUTION_SLIDER), 7);
    display->UserMoveSlider(CDisplayConfValDlg::IDC_RESOLUTION_SLIDER, 2);
    EXPECT_EQ(display->m_nResolution, 2);
    EXPECT_EQ(display->GetDlgItemText(CDisplayConfValDlg::IDC_RESOLUTION), "2");
}

TEST_F(ValueDisplay, EnterTogglesTheOthersAndClosingRestoresEverything)
{
    CObjPtCloud* line = AddLine("Line", 2);
    CObjPtCloud* shown = AddLine("Shown", 2);
    CObjPtCloud* hidden = AddLine("Hidden", 2);
    hidden->SetVisible(0);
    CDisplayConfValDlg* display = Open({line}, {1, 2});
    EXPECT_FALSE(line->IsVisible()) << "the display draws its objects itself";
    EXPECT_TRUE(shown->IsVisible());
    display->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_FALSE(shown->IsVisible());
    display->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    display->OnKeyDown(VK_RETURN, 1, 0);
    // ESC reaching the dialog window ends the tool as in the view.
    display->UserKey(VK_ESCAPE);
    EXPECT_EQ(CDisplayConfValDlg::GetOpenDisplay(), nullptr);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
}

TEST_F(ValueDisplay, LegendBarIsDrawnAtTheRightEdge)
{
    QNL_REQUIRE_VIEW_GL();
    CObjPtCloud* line = AddLine("Line", 3);
    CDisplayConfValDlg* display = Open({line}, {-1, 0, 1});
    ASSERT_NE(display, nullptr);
    Fit();
    CQNLViewImage image;
    ASSERT_TRUE(View().RenderImage(image, false));
    // The bar spans x 9.5 .. 9.75 of 10; red at the top end (y 9), blue at the bottom (y 1).
    auto pixel = [&](float x, float y) {
        const int px = static_cast<int>(x / 10.0f * image.width), py = static_cast<int>(y / 10.0f * image.height);
        const uint8_t* p = &image.pixels[static_cast<size_t>(py) * image.rowBytes + 3 * px];
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    // The hint banner covers the view's bottom fifth; the bar's lower part above it is blue.
    const auto top = pixel(9.62f, 8.8f), middle = pixel(9.62f, 5.0f), bottom = pixel(9.62f, 2.25f);
    EXPECT_GT(middle[1], 240);
    EXPECT_LT(middle[0] + middle[2], 40);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 60);
}
