// The user's tools on a CT image stack: Goto Image through its dialog, Voxel Info's grey value
// of a picked pixel and the grey-value profile window between two picked points.
#include "tests/app/ViewTestSupport.h"

#include <filesystem>
#include <unistd.h>

#include "ct/CQNLCTImageStack.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/support/CtVolumes.h"
#include "tools/ct/CTGreyvalueProfile.h"
#include "platform/QnlVirtualKeys.h"
#include "tools/editing/CEditOneIntersectDlg.h"
#include "tools/editing/EditToolRows.h"
#include "tools/framework/CShowHistogramWnd.h"
#include "tools/measuring/CEditPointInfoDlg.h"

namespace {

namespace fs = std::filesystem;

// A 6 x 5 x 4 8-bit stack at 0.1 mm whose voxel (c, r, k) is 40 k + 5 r + c of 255.
class CTStackTools : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_Path = fs::temp_directory_path() / ("qnl_ctstacktools_" + std::to_string(::getpid()) + ".rek");
        const ct_volume::Volume v = ct_volume::MakeVolume(6, 5, 4, 8, [](int c, int r, int k) {
            return float(40 * k + 5 * r + c) / 255.0f;
        });
        ct_volume::WriteBytes(m_Path, ct_volume::RekBytes(v, 100, 100));
        m_pStack = new CQNLCTImageStack();
        ASSERT_EQ(m_pStack->OpenVoxelFile(m_Path), 0);
        m_pStack->SetName("Skull");
        Doc().AddObject(nullptr, m_pStack, 0);
        m_pStack->SetName("Skull");
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        fs::remove(m_Path);
    }
    // The pixel centre (c, r) of the current slice.
    void PixelPoint(int c, int r, float* p) const
    {
        const float* box = m_pStack->GetVolumeBox();
        p[0] = box[0] + 0.1f * float(c);
        p[1] = box[2] + 0.1f * float(r);
        p[2] = m_pStack->CurrentSliceZ();
    }
    // Runs Goto Image on the stack with a script that types the text (or cancels with null)
    // and returns what the dialog showed: the preset number and the text behind it.
    std::pair<std::string, std::string> GotoImage(const char* typed)
    {
        HeadlessDialogs().Reset();
        std::pair<std::string, std::string> shown;
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Goto Slice");
            shown = {d.GetDlgItemText(1137), d.GetDlgItemText(1381)};
            if (!typed) {
                d.UserClick(IDCANCEL);
                return;
            }
            d.UserSetText(1137, typed);
            d.UserClick(IDOK);
        });
        Doc().m_Selection1 = {m_pStack};
        Doc().m_nPendingCommand = 33207;
        Doc().ExecutePendingCommand();
        return shown;
    }

    fs::path m_Path;
    CQNLCTImageStack* m_pStack = nullptr;
};

TEST_F(CTStackTools, GotoImageTakesANumberFromOneToTheCountAndElseChangesNothing)
{
    EXPECT_EQ(GotoImage("3"), (std::pair<std::string, std::string>("1", "out of 4")));
    EXPECT_EQ(m_pStack->GetCurrentIndex(), 2);
    for (const char* refused : std::initializer_list<const char*>{"0", "5", nullptr}) {
        SCOPED_TRACE(refused ? refused : "Cancel");
        EXPECT_EQ(GotoImage(refused).first, "3") << "the current slice counted from 1";
        EXPECT_EQ(m_pStack->GetCurrentIndex(), 2);
    }
    GotoImage("1");
    EXPECT_EQ(m_pStack->GetCurrentIndex(), 0);
}

TEST_F(CTStackTools, VoxelInfoShowsThePickedPixelsGreyValue)
{
    RegisterEditToolOpeners();
    auto* tool = dynamic_cast<CEditPointInfoDlg*>(QnlOpenEditTool(new CEditPointInfoDlg, {m_pStack}));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(m_pStack->GotoSlice(3), 0); // index 2
    // The pick through the stack's own picking: a view ray straight down onto pixel (4, 3).
    float origin[3], dir[3] = {0, 0, -1}, hit[3];
    PixelPoint(4, 3, origin);
    origin[2] += 10;
    int column = -1, row = -1;
    ASSERT_GT(m_pStack->PickDistance(origin, dir, 0.01f, column, row, hit), 0);
    tool->OnPick(m_pStack, column, row, hit, 4);
    EXPECT_EQ(tool->m_Text, "Cloud name: Skull,  Point Idx: 4/3,  Greyval: 0.388235, Abs: 99");
    EXPECT_FLOAT_EQ(tool->m_Marker[2], m_pStack->CurrentSliceZ());
    tool->OnCancel();
}

TEST_F(CTStackTools, GreyvalueProfileWindowShowsTheValuesBetweenTheTwoPickedPoints)
{
    ASSERT_EQ(m_pStack->GotoSlice(3), 0); // index 2
    // Two points picked above the slice and seen obliquely: both view lines meet the slice on
    // row 1, from the middle of pixel 1 to the middle of pixel 4.
    const float dir[3] = {0.0f, 0.6f, -0.8f};
    float a[3], b[3];
    PixelPoint(1, 1, a);
    PixelPoint(4, 1, b);
    for (float* p : {a, b}) {
        p[0] += 0.05f, p[1] += 0.05f; // the profile's cells start at the box's corner
        p[1] -= 0.75f, p[2] += 1.0f;  // one mm up the view line
    }
    CShowHistogramWnd* window = ShowGreyvalueProfile(*m_pStack, a, b, dir);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWindowText(), "Table Greyvalue Profile: from 0 to 3");
    const std::vector<float> expected = {86 / 255.0f, 87 / 255.0f, 88 / 255.0f, 89 / 255.0f};
    ASSERT_EQ(window->m_Values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(window->m_Values[i], expected[i], 1e-6) << i;
    window->DestroyWindow();
    // A view along the slice meets it nowhere: no window.
    const float flat[3] = {1, 0, 0};
    EXPECT_EQ(ShowGreyvalueProfile(*m_pStack, a, b, flat), nullptr);
}

TEST_F(CTStackTools, TheSectionLineToolOpensTheProfileAlongItsLine)
{
    Fit();
    auto* tool = new CEditOneIntersectDlg;
    tool->m_nMode = CEditOneIntersectDlg::kGreyvalueProfile;
    ASSERT_NE(QnlOpenEditTool(tool, {m_pStack}), nullptr);
    const int before = HeadlessDialogs().m_nOpenModeless;
    View().OnLButtonDown(10, 32, MK_LBUTTON);
    View().OnLButtonDown(54, 32, MK_LBUTTON);
    // The tool window is gone and the profile window of the line took its place.
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, before);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

} // namespace
