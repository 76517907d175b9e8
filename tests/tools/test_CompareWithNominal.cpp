// The comparison with nominal opened by Compare (32919) through the checking-distance dialog:
// its start values, the checks of its edits, picking, closing, and the inspection report in the
// log and in its folder (picture, logo, page).
#include "tests/app/ViewTestSupport.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/CCompareSRadDlg.h"
#include "tools/inspection/InspectionTools.h"
#include "tools/inspection/ReportText.h"

namespace {

// Binary mode keeps CR LF pairs and bitmap bytes as they are on disk. A file that cannot be opened
// gives an empty string, which then fails the caller's comparison of size or content.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads four bytes with the lowest first, as bitmap headers store them: 76 77 1B 00 (hex) gives
// 0x001B7776 = 1800054. The index is not checked, so callers assert the size of the data before
// they call it. The cast to unsigned char keeps bytes from 0x80 up from being extended with their
// sign.
uint32_t LE32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Two ways lead to the tool: RunCompare goes through the command and its modal dialog, Open calls
// the opening function directly with a checking distance of 1. The scene is the same for both, and
// its fifth point is too far away to get a distance in either case.
class CompareWithNominal : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Dialog scripts are shared state outside the fixture. They are reset here and in
        // TearDown, so a script left unused by one test cannot answer a dialog of the next.
        HeadlessDialogs().Reset();
        m_pLog = std::make_unique<CMonitorLogCapture>();
        // Nominal: a sheet in z = 0 over 0..10; measured: points above, below, and far away.
        m_pSheet = new CObjTriMesh;
        MakeSheet(*m_pSheet, 10, 10);
        m_pSheet->SetName("Nominal");
        Doc().AddObject(nullptr, m_pSheet, 0);
        m_pCloud = new CObjPtCloud;
        const float points[][3] = {{5, 5, 0.8f}, {3, 3, 0.05f}, {6, 2, -0.4f}, {2, 7, -0.05f}, {50, 50, 50}};
        for (const auto& p : points) {
            CQNLPt q;
            q.x = p[0], q.y = p[1], q.z = p[2];
            m_pCloud->AddPoint(q);
        }
        m_pCloud->CalcBoundingBox();
        m_pCloud->SetName("Scan <1>");
        Doc().AddObject(nullptr, m_pCloud, 0);
    }
    void TearDown() override
    {
        // Some tests close the tool themselves; the active element is then null and nothing is
        // left to destroy.
        if (auto* dlg = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            dlg->DestroyWindow();
        m_pLog.reset();
        HeadlessDialogs().Reset();
        ViewFixture::TearDown();
    }
    // Runs the whole command with the given answers to its dialog. The script has to be queued
    // before the command is executed, since the modal dialog opens and ends inside that call.
    void RunCompare(std::function<void(CQNLDialog&)> script)
    {
        HeadlessDialogs().m_ModalScript.push_back(std::move(script));
        Doc().m_nPendingCommand = 32919;
        // Stage 1 takes the measured objects and stage 2 the nominal ones. The stage number is set
        // before each selection; swapping the two would exchange the roles of cloud and sheet.
        Doc().m_nStage = 1;
        Doc().SetStageSelection({m_pCloud});
        Doc().m_nStage = 2;
        Doc().SetStageSelection({m_pSheet});
        Doc().ExecutePendingCommand();
    }
    CCompareNewDlg* Tool() { return dynamic_cast<CCompareNewDlg*>(View().GetActiveElement()); }
    CCompareNewDlg* Open()
    {
        CCompareNewDlg* tool = QnlOpenComparison({m_pSheet}, {m_pCloud}, 1.0f);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer. A null result is still returned, so the callers assert it again
        // before using the tool.
        EXPECT_NE(tool, nullptr);
        return tool;
    }

    std::unique_ptr<CMonitorLogCapture> m_pLog;
    CObjTriMesh* m_pSheet = nullptr;
    CObjPtCloud* m_pCloud = nullptr;
};

} // namespace

TEST_F(CompareWithNominal, CompareAsksForTheCheckingDistanceAndOpensTheComparison)
{
    // The cancelled run comes first, while no tool is open, so a null result shows that the
    // command itself opened nothing.
    RunCompare([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    EXPECT_EQ(Tool(), nullptr) << "Cancel opens nothing";

    RunCompare([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Compare With Nominal");
        EXPECT_EQ(d.GetDlgItemText(CCompareSRadDlg::IDC_DISTANCE), "5");
        d.UserSetText(CCompareSRadDlg::IDC_DISTANCE, "2.5");
        d.UserClick(IDOK);
    });
    CCompareNewDlg* tool = Tool();
    ASSERT_NE(tool, nullptr);
    // The typed distance, not the suggested 5, must reach the tool.
    EXPECT_FLOAT_EQ(tool->m_fMaxDistance, 2.5f);
    EXPECT_TRUE(tool->IsWindowVisible());
    EXPECT_EQ(tool->GetWindowText(), "Compare With Nominal");
    EXPECT_EQ(tool->m_Nominal, std::vector<CQNLObject*>{m_pSheet});
    EXPECT_EQ(tool->GetObjects(), std::vector<CQNLObject*>{m_pCloud});
    // D is the largest magnitude, T a tenth of it, S 11; both objects hidden.
    EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_DISPLAY_RANGE), "0.8000");
    // A tenth of the largest magnitude: 0.8 / 10 = 0.08.
    EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_TOLERANCE_RANGE), "0.0800");
    EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_COLOR_SEGMENTS), "11");
    EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_MORE), "More >>");
    EXPECT_FALSE(tool->IsDlgItemEnabled(CCompareNewDlg::IDC_SHADING));
    EXPECT_FALSE(m_pSheet->IsVisible());
    EXPECT_FALSE(m_pCloud->IsVisible());
    tool->UserClick(CCompareNewDlg::IDC_MORE);
    EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_MORE), "<< Less");
    EXPECT_TRUE(tool->IsDlgItemEnabled(CCompareNewDlg::IDC_SHADING));

    // The checking-distance dialog takes a distance above 0 up to 100 mm.
    CCompareSRadDlg alone;
    alone.m_Caption = "Evaluate Alignment";
    alone.m_fDistance = 0.2f;
    // One script answers a single DoModal call. A refused text leaves the dialog open, so the next
    // lines can type again; the third text, 0.5, is valid and lets OK close it.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Evaluate Alignment");
        EXPECT_EQ(d.GetDlgItemText(CCompareSRadDlg::IDC_DISTANCE), "0.2");
        d.UserSetText(CCompareSRadDlg::IDC_DISTANCE, "abc");
        d.UserClick(IDOK);
        d.UserSetText(CCompareSRadDlg::IDC_DISTANCE, "-1");
        d.UserClick(IDOK);
        d.UserSetText(CCompareSRadDlg::IDC_DISTANCE, "0.5");
        d.UserClick(IDOK);
    });
    EXPECT_EQ(alone.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(alone.m_fDistance, 0.5f);
    // The list was not cleared in this test, so exactly two entries also show that the earlier
    // runs with Cancel and 2.5 raised no message.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>(2, "Please enter a number between 0.001 and 100."));
}

TEST_F(CompareWithNominal, MeasuredPointsOnTheNominalOpenTheRangesAtTheCheckingDistance)
{
    // Every point on the sheet, or so near it that its deviation shows as 0.0000: no deviation
    // gives the ranges a scale, so the display range opens at the distance checked and the
    // tolerance field takes a positive tolerance.
    for (float z : {0.0f, 0.00003f}) {
        SCOPED_TRACE(z);
        // Drops the fifth, far point and keeps the four above the sheet's area. On the second pass
        // the size is already 4 and nothing changes but the heights.
        m_pCloud->m_Points.resize(4);
        for (CQNLPt& p : m_pCloud->m_Points)
            p.z = z;
        CCompareNewDlg* tool = Open();
        ASSERT_NE(tool, nullptr);
        // Open passes a checking distance of 1, which becomes the display range; the tolerance is
        // again a tenth of it. With the range left at 0, the 0.05 typed below would lie outside
        // its limits.
        EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_DISPLAY_RANGE), "1.0000");
        EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_TOLERANCE_RANGE), "0.1000");
        HeadlessUI().m_Messages.clear();
        tool->UserSetText(CCompareNewDlg::IDC_TOLERANCE_RANGE, "0.05");
        tool->UserLeaveEdit(CCompareNewDlg::IDC_TOLERANCE_RANGE);
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        EXPECT_FLOAT_EQ(tool->m_fTolerance, 0.05f);
        // The tool is closed before the next height is tried, so that each pass opens a fresh one
        // with newly derived ranges.
        tool->DestroyWindow();
    }
}

TEST_F(CompareWithNominal, EditsRefuseValuesOutsideTheirRanges)
{
    CCompareNewDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    // One row is one edit: the field, the typed text, the expected message and the text the field
    // shows afterwards. Refused rows show the value that was there before.
    struct Case {
        int id;
        const char* text;
        const char* message; // empty: taken
        const char* shown;
    } cases[] = {
        {CCompareNewDlg::IDC_COLOR_SEGMENTS, "4", "Please enter an odd number between 5 and 29", "11"},
        {CCompareNewDlg::IDC_COLOR_SEGMENTS, "31", "Please enter an odd number between 5 and 29", "11"},
        {CCompareNewDlg::IDC_COLOR_SEGMENTS, "5", "", "5"},
        {CCompareNewDlg::IDC_DISPLAY_RANGE, "1.5", "Please enter a number between 0 and 1.0000", "0.8000"},
        {CCompareNewDlg::IDC_DISPLAY_RANGE, "abc", "Please enter a number between 0 and 1.0000", "0.8000"},
        {CCompareNewDlg::IDC_DISPLAY_RANGE, "nan", "Please enter a number between 0 and 1.0000", "0.8000"},
        {CCompareNewDlg::IDC_DISPLAY_RANGE, "", "Please enter a number between 0 and 1.0000", "0.8000"},
        {CCompareNewDlg::IDC_DISPLAY_RANGE, "-1", "Please enter a number between 0 and 1.0000", "0.8000"},
        {CCompareNewDlg::IDC_TOLERANCE_RANGE, "0.9", "Please enter a number between 0 and 0.8000", "0.0800"},
        {CCompareNewDlg::IDC_TOLERANCE_RANGE, "nan", "Please enter a number between 0 and 0.8000", "0.0800"},
        {CCompareNewDlg::IDC_TOLERANCE_RANGE, "0.5mm", "Please enter a number between 0 and 0.8000", "0.0800"},
        // A display range below the tolerance lowers the tolerance to the text just typed.
        {CCompareNewDlg::IDC_TOLERANCE_RANGE, "0.5", "", "0.5"},
        {CCompareNewDlg::IDC_DISPLAY_RANGE, "0.25", "", "0.25"},
    };
    // The rows run in order on one tool and build on each other. The display range has to stay at
    // 0.8 through its refused rows for the tolerance limit to read 0.8000. Then 0.5 is taken as
    // tolerance, and the last row's display range of 0.25 pulls it down. An accepted text stays as
    // typed, 0.5 and not 0.5000.
    for (const Case& c : cases) {
        HeadlessUI().m_Messages.clear();
        tool->UserSetText(c.id, c.text);
        tool->UserLeaveEdit(c.id);
        EXPECT_EQ(HeadlessUI().m_Messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.text;
        EXPECT_EQ(tool->GetDlgItemText(c.id), c.shown) << c.text;
    }
    EXPECT_EQ(tool->GetDlgItemText(CCompareNewDlg::IDC_TOLERANCE_RANGE), "0.25");
    EXPECT_FLOAT_EQ(tool->m_fTolerance, 0.25f);
    EXPECT_EQ(tool->m_nSegments, 5);
    // Compares the number behind the field, as a field could show the right text while a refused
    // value had already been stored.
    EXPECT_FLOAT_EQ(tool->m_fDisplayRange, 0.25f) << "no refused text reached the colour ranges";
}

TEST_F(CompareWithNominal, PickShowsTheDistanceAndClosingRestoresVisibility)
{
    m_pSheet->SetVisible(0); // hidden before: stays hidden after
    CCompareNewDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    float hit[3] = {5, 5, 0.8f};
    // The point index picks the distance, and -1 stands in the place of a triangle index. The same
    // hit position is passed again below for point 4, whose text still differs.
    tool->OnPick(m_pCloud, 0, -1, hit, 4);
    EXPECT_EQ(tool->m_PickText, "Object Scan <1>, Point (idx: 0) distance to nominal: 0.800000");
    tool->OnPick(m_pCloud, 4, -1, hit, 4);
    EXPECT_EQ(tool->m_PickText, "Object Scan <1>, Point (idx: 4) distance to nominal: undefined");
    // A point without a distance counts as picked too.
    EXPECT_TRUE(tool->m_bPicked);
    float box[6];
    ASSERT_TRUE(tool->GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]));
    // The second value is the largest x. It comes from the far point at 50, while the sheet ends
    // at 10, so points without a distance belong to the extents as well.
    EXPECT_FLOAT_EQ(box[1], 50.0f);
    tool->UserClick(CCompareNewDlg::IDC_MORE);
    tool->UserClick(CCompareNewDlg::IDC_HIDE_NOMINAL); // unchecked: the nominal shows
    EXPECT_TRUE(m_pSheet->IsVisible());
    // ESC in the view closes the tool.
    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    // The nominal was shown through the check box a moment ago. Closing goes back to the state
    // found on opening, not to the last one, so the sheet is hidden again.
    EXPECT_FALSE(m_pSheet->IsVisible());
    EXPECT_TRUE(m_pCloud->IsVisible());
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(CompareWithNominal, ReportWritesTheLogAndTheReportFolder)
{
    QNL_REQUIRE_VIEW_GL();
    CCompareNewDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    const std::filesystem::path base = TestTempDir("compare-report");
    // Set before the first report, so that the Reports folder is created below the test's own
    // directory.
    tool->m_ReportBase = base;
    // The page's date and time follow the locale's names; this test reads them in "C".
    setlocale(LC_TIME, "C");
    tool->UserSetText(CCompareNewDlg::IDC_DISPLAY_RANGE, "1.0");
    tool->UserLeaveEdit(CCompareNewDlg::IDC_DISPLAY_RANGE);
    tool->UserSetText(CCompareNewDlg::IDC_TOLERANCE_RANGE, "0.1");
    tool->UserLeaveEdit(CCompareNewDlg::IDC_TOLERANCE_RANGE);
    Paint();
    // With a display range of 1.0 and a tolerance of 0.1, four segments of (1.0 - 0.1) / 4 = 0.225
    // lie on each side; with the middle one and the two beyond the range that makes 11. So 0.8
    // falls in 0.775 to 1.0 and -0.4 in -0.325 to -0.55. The average uses magnitudes: 1.3 / 4 =
    // 0.325. The RMS is the root of 0.805 / 4 = 0.44861. Percentages count all five points, so one
    // point is 20.
    tool->UserClick(CCompareNewDlg::IDC_REPORT);

    // Four defined points, each once: 0.8, 0.05, -0.4, -0.05.
    for (const char* line : {"********** INSPECTION REPORT ***********\n", "Maximum positive distance: 0.80000\n",
                             "Maximum negative distance: -0.40000\n", "Average distance (4 values): 0.32500\n",
                             "RMS error (4 values): 0.44861\n",
                             "0 points = 0.00 percent greater than 1.0000 mm\n",
                             "1 points = 20.00 percent between 0.7750 and 1.0000 mm\n",
                             "--> 2 points = 40.00 percent between -0.1000 and 0.1000 mm <--\n",
                             "1 points = 20.00 percent between -0.3250 and -0.5500 mm\n",
                             "0 points = 0.00 percent lesser than -1.0000 mm\n",
                             "1 points = 20.00 percent without correspondence\n", "********** END REPORT ***********\n"})
        EXPECT_TRUE(m_pLog->Has(line)) << line;

    ASSERT_EQ(HeadlessUI().m_OpenedUrls.size(), 1u);
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(base / "Reports"))
        folders.push_back(entry.path());
    // Asserted, not just expected, because the next line takes the first entry.
    ASSERT_EQ(folders.size(), 1u);
    const std::filesystem::path folder = folders[0];
    EXPECT_EQ(folder.filename().string().size(), 15u) << "YYYYMMDD-HHMMSS";
    EXPECT_EQ(HeadlessUI().m_OpenedUrls[0], QnlFileUrl((folder / "Report.html").string()));
    // Each byte outside the plain characters is escaped on its own: the space becomes %20, and the
    // two UTF-8 bytes of one letter become %C3%A4. Slashes stay.
    EXPECT_EQ(QnlFileUrl("/a b/\xC3\xA4.html"), "file:///a%20b/%C3%A4.html");

    const std::string image = ReadBytes(folder / "Image.bmp");
    // Bitmap rows are filled up to a multiple of 4 bytes: a width of 801 gives 2403 bytes of
    // colour and a row of 2404, while 800 gives 2400 and needs no filling.
    const size_t rowBytes = (3 * Width() + 3) & ~3;
    // 54 bytes are the file header of 14 and the info header of 40. The assertion also guards the
    // header reads that follow.
    ASSERT_EQ(image.size(), 54 + rowBytes * Height());
    EXPECT_EQ(image.substr(0, 2), "BM");
    EXPECT_EQ(LE32(image, 18), static_cast<uint32_t>(Width()));
    // 704 * 3 = 2112 is a multiple of 4, so the logo's rows carry no filling.
    EXPECT_EQ(ReadBytes(folder / "Logo.bmp").size(), 54u + 704u * 3u * 307u);

    const std::string page = ReadBytes(folder / "Report.html");
    EXPECT_NE(page.find("<title>Report Scan &lt;1&gt;</title>\r\n"), std::string::npos);
    EXPECT_EQ(page.find("Scan <1>"), std::string::npos) << "names are escaped";
    // The first LF must directly follow the first CR. A lone LF earlier in the page would make the
    // two positions differ.
    EXPECT_EQ(page.find("\n"), page.find("\r\n") + 1) << "CR LF line breaks";
    EXPECT_NE(page.find("Messwerte:<br>\r\n</font></td>\r\n<td style=\"vertical-align: top;\"><font size=\"-1\">4<br>"),
              std::string::npos);
    EXPECT_NE(page.find("-0.40000 bis +0.80000 mm"), std::string::npos);
    EXPECT_NE(page.find(" Uhr<br>\r\n"), std::string::npos);
    EXPECT_NE(page.find(QnlLocalTimeText("%d. %B %Y") + "<br>"), std::string::npos);
    EXPECT_NE(page.find("Mehr als 1.0000 mm:"), std::string::npos);
    EXPECT_NE(page.find("Weniger als -1.0000 mm:"), std::string::npos);
    EXPECT_NE(page.find("rgb(114, 0, 0)"), std::string::npos);
    EXPECT_NE(page.find("rgb(0, 255, 0)"), std::string::npos);
    // One of the five points has no distance, so the share is 20 percent, although the count of
    // values above is 4.
    EXPECT_NE(page.find("Ohne Abstandswert:<br>\r\n</font></td>\r\n<td style=\"vertical-align: top;\"><font "
                        "size=\"-1\">20.00%<br>"),
              std::string::npos);
    EXPECT_NE(page.find("src=\"Logo.bmp\""), std::string::npos);
    EXPECT_NE(page.find("<img src=\"Image.bmp\" alt=\"\" style=\"width: 800px; height: 800px;\">"), std::string::npos);

    // A second report within the same second gets its own folder.
    tool->OnReport();
    tool->OnReport();
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(base / "Reports"))
        ++count;
    // One report from the button and two from the direct calls.
    EXPECT_EQ(count, 3);
}

TEST_F(CompareWithNominal, ReportThatCannotBeWrittenSaysSoAndOpensNothing)
{
    CCompareNewDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    const std::filesystem::path base = TestTempDir("compare-report-blocked");
    // The unnamed stream closes at the end of the statement and leaves a plain file called
    // Reports, so no folder of that name can be created there.
    std::ofstream(base / "Reports") << "a file where the folder should be";
    tool->m_ReportBase = base;
    HeadlessUI().m_Messages.clear();
    tool->OnReport();
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("could not be created"), std::string::npos);
    EXPECT_TRUE(HeadlessUI().m_OpenedUrls.empty());
    // Failing to write the folder must not cut the log short: its closing line is still there.
    EXPECT_TRUE(m_pLog->Has("********** END REPORT ***********\n")) << "the text report is written in any case";
}

// The comparison opened where no view has drawn it (its colour scale is built for drawing): the
// report counts by the ranges in the fields (it indexed an empty scale and crashed).
class CompareWithNominalUndrawn : public MeshCommandFixture {};

TEST_F(CompareWithNominalUndrawn, ReportCountsByTheTypedRanges)
{
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 10, 10);
    Doc().AddObject(nullptr, sheet, 0);
    auto* cloud = new CObjPtCloud;
    for (const float z : {0.8f, 0.05f, -0.05f}) {
        CQNLPt q;
        q.x = 5, q.y = 5, q.z = z;
        cloud->AddPoint(q);
    }
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    CCompareNewDlg* tool = QnlOpenComparison({sheet}, {cloud}, 1.0f);
    ASSERT_NE(tool, nullptr);
    tool->m_ReportBase = TestTempDir("compare-report-undrawn");
    // No Paint comes before the report. The display range is typed first because it is the upper
    // limit for the tolerance. With 0.6 and 0.2 the value 0.8 lies beyond the range, 1 of 3, and
    // the two of 0.05 magnitude lie within the tolerance, 2 of 3.
    tool->UserSetText(CCompareNewDlg::IDC_DISPLAY_RANGE, "0.6");
    tool->UserLeaveEdit(CCompareNewDlg::IDC_DISPLAY_RANGE);
    tool->UserSetText(CCompareNewDlg::IDC_TOLERANCE_RANGE, "0.2");
    tool->UserLeaveEdit(CCompareNewDlg::IDC_TOLERANCE_RANGE);
    tool->UserClick(CCompareNewDlg::IDC_REPORT);
    for (const char* line : {"1 points = 33.33 percent greater than 0.6000 mm\n",
                             "--> 2 points = 66.67 percent between -0.2000 and 0.2000 mm <--\n"})
        EXPECT_TRUE(m_pLog->Has(line)) << line;
    // The fixture class adds no TearDown, so the test closes the tool itself.
    tool->DestroyWindow();
}

// The writer is static and needs no dialog or view. 1000 pixels of 3 bytes make rows of 3000,
// already a multiple of 4, so the file has 3000 * 600 + 54 = 1800054 bytes.
TEST(InspectionBitmap, ThousandBySixHundredGivesTheFileSizeOfItsRows)
{
    const std::filesystem::path file = TestTempDir("inspection-bitmap") / "Image.bmp";
    const std::vector<unsigned char> rows(3000 * 600, 0x7F);
    ASSERT_TRUE(CCompareNewDlg::WriteBitmapFile(file, 1000, 600, 3000, rows.data()));
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 1800054u);
    // Offsets in the bitmap header: 2 is the file size, 10 the start of the pixels, 14 the size of
    // the info header, 22 the height, 34 the size of the pixel data, and 28 the bits per pixel.
    EXPECT_EQ(LE32(bytes, 2), 1800054u);
    EXPECT_EQ(LE32(bytes, 10), 54u);
    EXPECT_EQ(LE32(bytes, 14), 40u);
    EXPECT_EQ(LE32(bytes, 22), 600u);
    EXPECT_EQ(LE32(bytes, 34), 1800000u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    // The writer does not create a missing parent folder; it reports the failure through its
    // return value.
    EXPECT_FALSE(CCompareNewDlg::WriteBitmapFile(file.parent_path() / "missing" / "x.bmp", 1, 1, 4, rows.data()));
}

// Measured points of which none lies within the checking distance of the nominal (no common
// area): the comparison says so and opens nothing; every object stays visible.
TEST_F(CompareWithNominal, NoCommonAreaSaysSoAndOpensNothing)
{
    // The lowest point ends at 99.6, far beyond the distance of 5 that the dialog suggests and
    // that OK accepts unchanged below.
    for (CQNLPt& p : m_pCloud->m_Points)
        p.z += 100.0f;
    // The points were moved directly, so the box has to be calculated again to match them.
    m_pCloud->CalcBoundingBox();
    HeadlessUI().m_Messages.clear();
    RunCompare([](CQNLDialog& d) { d.UserClick(IDOK); });
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{QnlNoCommonAreaText(5.0f)}));
    EXPECT_TRUE(m_pSheet->IsVisible());
    EXPECT_TRUE(m_pCloud->IsVisible());
    // Still the sheet and the cloud alone: the refused comparison leaves no object behind.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
}
