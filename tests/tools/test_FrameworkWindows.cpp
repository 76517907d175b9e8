// Object Information, the display flags and the chart window, driven by control id: the order
// pane and what of it reaches the log, object descriptions, single objects and the visibility
// given back, renaming through the context menu and dialog 365; the mixed display flag; the
// chart's captions, labels, colours and degenerate data.
#include "tests/app/ViewTestSupport.h"

#include <algorithm>
#include <functional>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "resources/FrameworkWindowIds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/framework/CObjInformationDlg.h"
#include "tools/framework/CSetDisplayFlagsDlg.h"
#include "tools/framework/CShowHistogramWnd.h"
#include "tools/framework/FrameworkToolRows.h"

namespace {

// Objects are put into the document of a headless view, and the tools are opened on them as
// framework tools. User actions go through the dialogs' control ids, while popups, status text and
// messages are read from the headless interface.
class FrameworkWindows : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HeadlessDialogs().Reset();
    }
    // Makes a cube of side 2 for a mesh, and a cloud of two points otherwise, the second at x = 3.
    // Name and bounding box are set before the object enters the document, because Object
    // Information prints both.
    template <class T>
    T* AddObject(const char* name)
    {
        auto* o = new T;
        // Decided at compile time, so that the mesh code is not compiled for a point cloud and
        // AddPoint is not compiled for a mesh.
        if constexpr (std::is_same_v<T, CObjTriMesh>)
            MakeCube(*o, 2.0f);
        else {
            CQNLPt p;
            o->AddPoint(p);
            p.x = 3;
            o->AddPoint(p);
        }
        o->SetName(name);
        o->CalcBoundingBox();
        Doc().AddObject(nullptr, o, 0);
        return o;
    }
    // Offers all objects in document order, hidden ones included, so leaving out the hidden ones
    // is up to the dialog. List positions in the tests follow the order in which the objects were
    // added.
    CObjInformationDlg* OpenInfo()
    {
        std::vector<CQNLObject*> all;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            all.push_back(o);
        auto* dlg = new CObjInformationDlg;
        dlg->SetCandidates(all);
        return dynamic_cast<CObjInformationDlg*>(QnlOpenFrameworkTool(dlg, all, IDD_OBJECT_INFO));
    }
};

TEST_F(FrameworkWindows, ObjectInfoShowsTheOrderAndCategoriesAndKeepsPersonalDataOutOfTheLog)
{
    Doc().m_Order.m_JobId = "J-17";
    Doc().m_Order.m_Dentist = "Dr. Molar";
    Doc().m_Order.m_nState = 2;
    AddObject<CObjPtCloud>("C1");
    AddObject<CObjPtCloud>("C2");
    for (const char* name : {"M1", "M2", "M3"})
        AddObject<CObjTriMesh>(name);
    // Must exist before the dialog opens, since the pane is logged during opening.
    CMonitorLogCapture log;
    CObjInformationDlg* dlg = OpenInfo();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "Object Information");
    // Order fields that were not set read n/a, and state 2 is written out as Constructing. The
    // counts add up: 2 clouds and 3 meshes make 5 objects.
    EXPECT_EQ(dlg->GetPaneText(), "Job-ID: J-17\nPatient: n/a\nDentist: Dr. Molar\nTechnician: n/a\n"
                                  "Creation Date:n/a\nState of Procession: Constructing\nDate: n/a\nTime: n/a\n"
                                  "Number of Objects: 5\nPointclouds: 2\nTriangle Meshes: 3\n\n");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_TEXT_PANE), dlg->GetPaneText());
    EXPECT_EQ(dlg->GetScrollPos(IDC_TEXT_PANE), 100);
    EXPECT_TRUE(log.Has("Job-ID: J-17\n"));
    EXPECT_TRUE(log.Has("Pointclouds: 2\n"));
    EXPECT_FALSE(log.Has("Dr. Molar")) << "personal data stays out of the log file";
    // Even the label of the patient line must be missing from the log, although its value is just
    // n/a here.
    EXPECT_FALSE(log.Has("Patient"));
    EXPECT_EQ(dlg->GetCount(IDC_INFO_TYPE_FILTER), 3);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_INFO_SINGLE_OBJECTS)) << "the filter part starts hidden";

    // A comment shows its line; choosing an object replaces the pane with its description.
    ASSERT_TRUE(dlg->UserSelect(IDC_INFO_LIST, 2));
    // Entry 2 is M1, after C1 and C2 at 0 and 1. A search with rfind from position 0 can match at
    // the very start only, so this tests how the text begins.
    EXPECT_EQ(dlg->GetPaneText().rfind("*** M1:\nPoints: 8\n", 0), 0u) << dlg->GetPaneText();
    EXPECT_NE(dlg->GetPaneText().find("Bounding Box:\nxmin = 0.000\nxmax = 2.000\n"), std::string::npos)
        << dlg->GetPaneText();
    EXPECT_TRUE(log.Has("Bounding Box:\n"));
    dlg->UserClick(IDCANCEL);
}

TEST_F(FrameworkWindows, ObjectInfoShowsSingleObjectsAndGivesTheVisibilityBack)
{
    CObjPtCloud* hidden = AddObject<CObjPtCloud>("Hidden");
    hidden->SetVisible(0);
    CObjTriMesh* a = AddObject<CObjTriMesh>("A");
    CObjTriMesh* b = AddObject<CObjTriMesh>("B");
    CObjInformationDlg* dlg = OpenInfo();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetListedObjects(), (std::vector<CQNLObject*>{a, b})) << "hidden objects are ignored";
    // The filter part has to be opened first, because the single-objects box in it is disabled
    // while that part is hidden.
    ASSERT_TRUE(dlg->UserClick(IDC_INFO_FILTER_BUTTON));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_INFO_FILTER_BUTTON), "<< Filter");
    ASSERT_TRUE(dlg->UserClick(IDC_INFO_SINGLE_OBJECTS));
    EXPECT_FALSE(a->IsVisible()) << "no entry chosen: nothing shown";
    EXPECT_FALSE(b->IsVisible());
    dlg->UserSelect(IDC_INFO_LIST, 1);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    // A pick of a listed object chooses it.
    float hit[3] = {0, 0, 0};
    dlg->OnPick(a, 0, 0, hit, 4);
    EXPECT_EQ(dlg->GetCurSel(IDC_INFO_LIST), 0);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    // Unchecked: the visibility of the opening; closed while checked: the same.
    dlg->UserClick(IDC_INFO_SINGLE_OBJECTS);
    // B is the telling one: A was on view already as the picked entry, while B had been switched
    // off.
    EXPECT_TRUE(b->IsVisible());
    // Giving visibility back means restoring the old state, not showing everything, so an object
    // hidden before opening stays hidden.
    EXPECT_FALSE(hidden->IsVisible());
    // Ticked again, then closed without unticking, so the restoring has to happen on the closing
    // path too.
    dlg->UserClick(IDC_INFO_SINGLE_OBJECTS);
    dlg->UserClose();
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(FrameworkWindows, ObjectInfoRenamesTheCurrentEntryThroughItsContextMenu)
{
    AddObject<CObjTriMesh>("A");
    CObjTriMesh* b = AddObject<CObjTriMesh>("B");
    CObjInformationDlg* dlg = OpenInfo();
    ASSERT_NE(dlg, nullptr);
    // Without a current entry the menu's commands are disabled.
    dlg->UserRightButtonUp(IDC_INFO_LIST);
    ASSERT_EQ(HeadlessUI().m_Popups.size(), 1u);
    // A popup is recorded as the list of its enabled commands, so an empty list means that the
    // menu appeared with nothing to choose.
    EXPECT_TRUE(HeadlessUI().m_Popups[0].empty());
    dlg->UserSelect(IDC_INFO_LIST, 1);
    // Both answers are queued before the right click: first the chosen menu command, then the
    // script for the modal dialog 365 that this command opens.
    HeadlessUI().m_PopupAnswers.push_back(33184);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& rename) {
        EXPECT_EQ(rename.GetTemplateId(), 365);
        EXPECT_EQ(rename.GetDlgItemText(1017), "B");
        rename.UserSetText(1017, "Stump");
        rename.UserSetText(1018, "Upper");
        rename.UserClick(IDOK);
    });
    ASSERT_TRUE(dlg->UserRightButtonUp(IDC_INFO_LIST));
    EXPECT_EQ(HeadlessUI().m_Popups.back(), (std::vector<std::string>{"Color", "Pixelsize", "Rename"}));
    // The two fields are joined as name and bracketed addition. The list shows the joined form,
    // the pane's heading just the name, and the entry must stay selected although its text was
    // replaced.
    EXPECT_EQ(b->GetDisplayName(), "Stump (Upper)");
    EXPECT_EQ(dlg->GetLBText(IDC_INFO_LIST, 1), "Stump (Upper)");
    EXPECT_EQ(dlg->GetCurSel(IDC_INFO_LIST), 1);
    EXPECT_EQ(dlg->GetPaneText().rfind("*** Stump:\n", 0), 0u);
    dlg->UserClose();
}

TEST_F(FrameworkWindows, DisplayFlagsShowTheMixedStateAndSetAFlagOnAllObjects)
{
    auto* open = AddObject<CObjPtCloud>("Open");
    auto* closed = AddObject<CObjPtCloud>("Closed");
    // The flags are 1 + 4 = 5 and 2 + 4 = 6. Bits 1 and 2 are each set on one object, which gives
    // the mixed state 2; bit 4 is set on both, which gives 1.
    open->m_DisplayFlags = 1 | 4;
    closed->m_DisplayFlags = 2 | 4;
    auto* dlg = QnlOpenFrameworkTool(new CSetDisplayFlagsDlg, {open, closed}, IDD_DISPLAY_FLAGS);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_FLAG_POINT_NUMBERS), 2);
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_FLAG_LINE_CLOSED), 2) << "one closed and one open line";
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_FLAG_3D), 1);
    // Clicking a mixed box sets the flag on both objects: 5 becomes 7, and 6 stays 6.
    dlg->UserClick(IDC_FLAG_LINE_CLOSED);
    EXPECT_EQ(open->m_DisplayFlags & 2, 2);
    EXPECT_EQ(closed->m_DisplayFlags & 2, 2);
    // Clicking a fully ticked box clears the flag on both: 7 becomes 3 and 6 becomes 2. Bit 1 is
    // still mixed, which shows that other flags are left alone.
    dlg->UserClick(IDC_FLAG_3D);
    EXPECT_EQ(open->m_DisplayFlags, 1 | 2);
    EXPECT_EQ(closed->m_DisplayFlags, 2);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

// A device context that records what the chart draws.
class CRecordingDC : public CQNLDrawContext {
public:
    void FillSolidRect(const CQNLRect& r, COLORREF c) override { fills.push_back(c), Touch(r.left, r.top); }
    void DrawPushFrame(const CQNLRect&, bool) override {}
    void SelectFont(const CQNLFont*) override {}
    // A fixed 6 x 13 pixels per character makes the layout independent of fonts: the label
    // 6.000000 has 8 characters and is 48 pixels wide.
    void GetTextExtent(const std::string& text, int& cx, int& cy) override
    {
        cx = 6 * static_cast<int>(text.size());
        cy = 13;
    }
    void TextOut(int x, int y, const std::string& text, COLORREF c) override
    {
        texts.push_back(text);
        textColours.push_back(c);
        Touch(x, y);
    }
    void DrawDisabledText(int, int, const std::string&) override {}
    void DrawCentredText(const CQNLRect&, const std::string&, COLORREF) override {}
    void DrawIcon(int, int, int, int, int) override {}
    void FrameRect(const CQNLRect&, COLORREF) override {}
    void DrawFocusRect(const CQNLRect&) override {}
    void Line(int x0, int y0, int x1, int y1, COLORREF c) override
    {
        lineColours.push_back(c);
        Touch(x0, y0);
        Touch(x1, y1);
    }
    void SetPixel(int x, int y, COLORREF c) override
    {
        pixels.push_back(c);
        Touch(x, y);
    }
    // Records the fill colour; the outline colour is dropped.
    void Ellipse(const CQNLRect& r, COLORREF, COLORREF fill) override
    {
        ellipses.push_back(fill);
        Touch(r.left, r.top);
    }
    // Every coordinate drawn lies near the chart's area.
    void Touch(int x, int y) { inside = inside && x > -10 && x < 700 && y > -10 && y < 500; }
    std::vector<COLORREF> fills, textColours, lineColours, pixels, ellipses;
    std::vector<std::string> texts;
    // Goes from true to false and never back, so a single stray coordinate in a whole drawing is
    // enough to fail the check.
    bool inside = true;
};

TEST_F(FrameworkWindows, ChartTableLabelsEveryTenthIndexInItsColours)
{
    auto* chart = new CShowHistogramWnd("Greyvalue Profile");
    // The values run 0 to 6 over and over, so the highest is 6 and the top label must read
    // 6.000000.
    std::vector<float> values(101);
    for (int i = 0; i <= 100; ++i)
        values[i] = static_cast<float>(i % 7);
    chart->SetValues(values, 0, 100);
    // Index and height of a mark stand at the same place in two lists. One pair is given, so
    // exactly one ellipse is expected.
    chart->m_MarkedIndices = {50};
    chart->m_MarkedY = {3.0f};
    ASSERT_TRUE(chart->Create());
    EXPECT_EQ(chart->GetWindowText(), "Table Greyvalue Profile: from 0 to 100");
    EXPECT_NE(chart->GetOwnerDraw(IDC_CHART_AREA), nullptr);
    CRecordingDC dc;
    chart->DrawChart(dc, {0, 0, 640, 400});
    ASSERT_FALSE(dc.fills.empty());
    // The first fill is the background. COLORREF keeps blue in the high byte, so 0x400000 is a
    // dark blue.
    EXPECT_EQ(dc.fills[0], 0x400000u);
    for (int i = 0; i <= 100; i += 10)
        EXPECT_NE(std::find(dc.texts.begin(), dc.texts.end(), StrFormat("%03d", i)), dc.texts.end()) << i;
    EXPECT_EQ(std::find(dc.texts.begin(), dc.texts.end(), "005"), dc.texts.end());
    EXPECT_NE(std::find(dc.texts.begin(), dc.texts.end(), "6.000000"), dc.texts.end()) << "the top value label";
    EXPECT_TRUE(std::all_of(dc.textColours.begin(), dc.textColours.end(), [](COLORREF c) { return c == 0xC0C0C0; }));
    EXPECT_TRUE(std::all_of(dc.lineColours.begin(), dc.lineColours.end(), [](COLORREF c) { return c == 0xC0C0C0; }));
    EXPECT_EQ(dc.ellipses, std::vector<COLORREF>{0x80FF80});
    EXPECT_TRUE(dc.inside);
    // The chart follows the window's size.
    int cx = 0, cy = 0;
    chart->UserResize(900, 600);
    chart->GetClientSize(cx, cy);
    EXPECT_EQ(chart->GetDlgItemRect(IDC_CHART_AREA).Width(), cx);
    EXPECT_EQ(chart->GetDlgItemRect(IDC_CHART_AREA).Height(), cy);
    chart->UserClose();
}

TEST_F(FrameworkWindows, ChartDrawsDegenerateDataWithoutDividingByZero)
{
    struct Case {
        const char* what;
        std::function<void(CShowHistogramWnd&)> fill;
        const char* caption;
    };
    // Each case makes a range the chart scales by collapse: equal values, a single index, equal x
    // and equal y, a single bin, or counts that are all 0. The last one also has a mark value of
    // 10 beyond the maximum 3 and an upper mark index of 99 where the last bin is 2.
    const Case cases[] = {
        {"constant table", [](CShowHistogramWnd& c) { c.SetValues({2, 2, 2, 2, 2}, 0, 4); }, "Table T: from 0 to 4"},
        {"one value", [](CShowHistogramWnd& c) { c.SetValues({1, 5, 9}, 1, 1); }, "Table T: from 1 to 1"},
        {"constant plot", [](CShowHistogramWnd& c) { c.SetValuePair({1, 1, 1}, {4, 4, 4}); }, "Plot T"},
        {"one bin",
         [](CShowHistogramWnd& c) {
             c.m_Counts = {7};
             c.m_fMin = 0, c.m_fMax = 1, c.m_fStepSize = 1;
         },
         "Histogram T: 1 steps, size of step: 1.00000"},
        {"empty bins, mark past the end",
         [](CShowHistogramWnd& c) {
             c.m_Counts = {0, 0, 0};
             c.m_fMin = 0, c.m_fMax = 3, c.m_fStepSize = 1;
             c.m_bMarks = true;
             c.m_MarkValues = {10};
             c.m_MarkLower = {1};
             c.m_MarkUpper = {99};
         },
         "Histogram T: 3 steps, size of step: 1.00000"},
    };
    for (const Case& c : cases) {
        auto* chart = new CShowHistogramWnd("T");
        // The data has to be in place before Create, since the caption is checked right after it
        // and is built from the data.
        c.fill(*chart);
        ASSERT_TRUE(chart->Create()) << c.what;
        EXPECT_EQ(chart->GetWindowText(), c.caption) << c.what;
        CRecordingDC dc;
        chart->DrawChart(dc, {0, 0, 640, 400});
        // Floating-point division by zero raises no error but yields infinity or NaN, so the test
        // looks at where the chart draws instead of waiting for a crash.
        EXPECT_TRUE(dc.inside) << c.what;
        EXPECT_FALSE(dc.pixels.empty()) << c.what << ": the data points are drawn";
        chart->UserClose();
    }
}

} // namespace
