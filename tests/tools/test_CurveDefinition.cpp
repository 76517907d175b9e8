// The curve-definition dialog driven by control id and by the view's mouse events on a real
// lower-jaw scan: the mode table with Cancel, strokes and paths finished into closed lines,
// Accept by mode (stored line, curve, the cut into jaw and cap), versions and the offset.
#include <cmath>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLUserInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/tools/CurveDrawingFixture.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

const char* const kScan = "dental/lower_full_16k.ply";

class CurveDefinition : public CurveDrawingFixture {
protected:
    void SetUp() override
    {
        CurveDrawingFixture::SetUp();
        m_pScan = LoadScan(kScan, "Model");
        if (!m_pScan)
            GTEST_SKIP() << "shared scan absent: " << kScan;
    }
    // Opens the dialog in the mode on the scan (the opener, when given, hears of it).
    CPreplineDlg* Open(int mode, CInteractionDlg* opener = nullptr, bool openLine = false)
    {
        CPreplineDlg* dlg = QnlOpenCurveDefinition(mode, m_pScan, opener, openLine);
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    // The circle of clicks around the cusp (radius in pixels).
    std::vector<CPixel> AroundCusp(double radius = 14, int n = 10) { return Circle(PixelOf(&CuspTip(*m_pScan).x), radius, n); }
    // Largest distance of the line's points from the scan's surface.
    float LargestSurfaceDistance(const CObjPtCloud& line)
    {
        m_pScan->UpdateMeshGrid(m_pScan->GetAverageEdgeLength());
        float worst = 0;
        for (const CQNLPt& p : line.m_Points) {
            float s, t, d;
            int code;
            if (!m_pScan->GetMeshGrid()->FindClosestTriangle(&p.x, 5.0f, s, t, d, code, 0))
                return 1e9f;
            worst = std::max(worst, std::fabs(d));
        }
        return worst;
    }
    static int ControlPoints(const CObjPtCloud& line)
    {
        int n = 0;
        for (const CQNLPt& p : line.m_Points)
            n += p.state >= 0;
        return n;
    }

    CObjTriMesh* m_pScan = nullptr;
};

// One row of the mode table as the dialog shows it after set-up on a coloured scan.
struct ModeCase {
    int mode;
    const char* caption;
    int coloredChecked;
    bool coloredEnabled;
};

TEST_F(CurveDefinition, EveryModeSetsUpByItsRowAndCancelAddsNothing)
{
    ASSERT_TRUE(m_pScan->m_bVertexColors) << "the scan's face colours make vertex colours";
    const ModeCase cases[] = {
        {-3, "2D-Curve", 0, false},       {-2, "3D-Curve", 1, false},      {-1, "Prepline", 1, true},
        {0, "Prepline", 1, true},         {2, "Prepline", 1, true},        {3, "Retention Area", 1, true},
        {4, "Upper Base", 1, true},       {5, "Skeletonize", 1, true},     {6, "Enhancement", 0, true},
        {7, "Define Contour", 1, true},   {8, "Occlusal Rest", 0, true},   {9, "Retention Area", 1, true},
        {10, "Margin Line", 1, false},    {11, "Reduction Area", 0, false}, {12, "Insert Cut", 0, false},
        {13, "Retention Beads", 0, false}, {14, "Reduction Area", 0, false},
    };
    // A finished construction element shows transparent while the dialog is open.
    auto* element = new CObjTriMesh;
    Doc().AddObject(nullptr, element, 0);
    element->SetGroupName("CastConst");
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        HeadlessUI().Reset();
        element->SetDisplayMode(CQNLObject::kGouraud);
        const int objects = ObjectCount();
        CRecordingOpener opener;
        CPreplineDlg* dlg = Open(c.mode, &opener);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), c.caption);
        EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PL_COLORED), c.coloredChecked);
        EXPECT_EQ(dlg->IsDlgItemEnabled(IDC_PL_COLORED), c.coloredEnabled);
        // Only the detecting modes may accept at once; they report the missing detector.
        const bool detects = c.mode == 0 || c.mode == 2;
        EXPECT_EQ(dlg->IsDlgItemEnabled(IDOK), detects);
        EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PL_FREEHAND));
        if (detects) {
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
            EXPECT_EQ(HeadlessUI().m_Messages[0], "Automatic prepline detection in Model failed");
            EXPECT_EQ(HeadlessUI().m_Messages[1], "Could not find prepline in object Model");
            EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PL_CORRECT));
        } else {
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        }
        EXPECT_EQ(HeadlessUI().m_StatusText[1], "Freehand or cancel contour definition");
        const bool finishing = c.mode >= 12;
        EXPECT_EQ(element->GetDisplayMode(), finishing ? CQNLObject::kGouraud : CQNLObject::kTransparent);
        // ENTER never accepts, ESC never cancels.
        EXPECT_TRUE(dlg->PreTranslateKey(VK_RETURN));
        EXPECT_TRUE(dlg->PreTranslateKey(VK_ESCAPE));
        EXPECT_TRUE(dlg->IsWindow());

        dlg->OnButtonClicked(IDCANCEL);
        EXPECT_EQ(ObjectCount(), objects);
        ASSERT_EQ(opener.defined.size(), 1u);
        EXPECT_EQ(opener.defined[0], std::make_pair(c.mode, 0));
        const bool staysTransparent = c.mode == 5 || c.mode == 6 || c.mode == 7;
        EXPECT_EQ(element->GetDisplayMode(), staysTransparent ? CQNLObject::kTransparent : CQNLObject::kGouraud);
        EXPECT_EQ(Doc().m_nToolActive, 0);
    }
}

TEST_F(CurveDefinition, FreehandStrokesCloseIntoACurveStoredUnderDrawCurve)
{
    CPreplineDlg* dlg = Open(-3, nullptr, true);
    ASSERT_NE(dlg, nullptr);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    const std::vector<CPixel> clicks = AroundCusp();
    DrawClosed(clicks);
    ASSERT_EQ(dlg->m_nDrawState, 1) << "the finish was taken";
    const CObjPtCloud& line = *dlg->m_pLine;
    ASSERT_GT(line.m_Points.size(), 20u);
    EXPECT_FALSE(dlg->m_bLineEndsOpen) << "finished over its start, the line closes";
    EXPECT_LT(LargestSurfaceDistance(line), 0.25f) << "the strokes lie on the model";
    // Every click after the first made a segment; their starts are the control points.
    EXPECT_EQ(ControlPoints(line), static_cast<int>(clicks.size()));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PL_BACK));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PL_FORWARD));

    std::string stepBefore;
    Doc().m_Undo.GetMenuName(stepBefore);
    dlg->OnButtonClicked(IDOK);
    const std::vector<CQNLObject*> curves = GroupObjects("Curve");
    ASSERT_EQ(curves.size(), 1u);
    const auto* curve = dynamic_cast<CObjPtCloud*>(curves[0]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetName(), "Model");
    EXPECT_EQ(curve->GetColor(), 0x00FFFF);
    EXPECT_EQ(curve->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(curve->m_DisplayFlags, CObjPtCloud::kFlag3D | CObjPtCloud::kFlagLineClosed);
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Draw Curve");
    Doc().OnUndo();
    EXPECT_TRUE(GroupObjects("Curve").empty());
}

TEST_F(CurveDefinition, StrokeRulesClosingOpenLinesAndTheShortestStep)
{
    CMonitorLogCapture log;
    // Mode 3 allows no open line: a finish away from the start is refused.
    CPreplineDlg* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    dlg->CheckDlgButton(IDC_PL_COLORED, 0);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    const std::vector<CPixel> clicks = AroundCusp(16, 8);
    for (const CPixel& p : clicks)
        Click(p);
    // A click one pixel from the last one (less than 0.3 mm) restarts the stroke there.
    const size_t drawn = dlg->m_DrawnLine.m_Points.size();
    Click({clicks.back().x + 1, clicks.back().y});
    EXPECT_EQ(dlg->m_DrawnLine.m_Points.size(), drawn);
    EXPECT_TRUE(log.Has("ScreenDist: "));
    RightClick(clicks[3]);
    EXPECT_EQ(dlg->m_nDrawState, 4) << "refused: still drawing";
    EXPECT_EQ(View().GetInteractionState(), 1);
    EXPECT_TRUE(dlg->m_pLine->m_Points.empty());
    RightClick(clicks.front());
    ASSERT_EQ(dlg->m_nDrawState, 1);
    ASSERT_GT(dlg->m_pLine->m_Points.size(), 10u);
    // Closed lines of the casting modes run counter-clockwise seen from +z.
    CQNLPtCloudFunc cloud;
    EXPECT_TRUE(cloud.HasPositiveAreaXY(dlg->m_pLine));
    dlg->OnButtonClicked(IDCANCEL);

    // Mode 6 allows open lines: the end becomes a control point.
    CRecordingOpener opener;
    dlg = Open(6, &opener, true);
    ASSERT_NE(dlg, nullptr);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    EXPECT_EQ(opener.changes, std::vector<int>{0}) << "Freehand reports the emptied line";
    for (size_t k = 0; k < 5; ++k)
        Click(clicks[k]);
    EXPECT_EQ(opener.changes.size(), 6u) << "every click reports the line drawn so far";
    RightClick(clicks[5]);
    ASSERT_EQ(dlg->m_nDrawState, 1);
    EXPECT_TRUE(dlg->m_bLineEndsOpen);
    EXPECT_GE(dlg->m_pLine->m_Points.back().state, 0) << "the open end is a control point";
    dlg->OnButtonClicked(IDCANCEL);
}

TEST_F(CurveDefinition, AcceptStoresTheNamedLineBeforeTellingTheOpener)
{
    CRecordingOpener opener;
    opener.expectedName = "ContourLine";
    CPreplineDlg* dlg = Open(7, &opener, true);
    ASSERT_NE(dlg, nullptr);
    dlg->CheckDlgButton(IDC_PL_COLORED, 0);
    std::string stepBefore;
    Doc().m_Undo.Begin("Clasp");
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    DrawClosed(AroundCusp());
    ASSERT_FALSE(dlg->m_pLine->m_Points.empty());
    dlg->OnButtonClicked(IDOK);
    ASSERT_EQ(opener.defined.size(), 1u);
    EXPECT_EQ(opener.defined[0], std::make_pair(7, 1));
    EXPECT_TRUE(opener.lineInDocumentWhenDefined);
    auto* line = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("ContourLine", 0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetGroupName(), "Defined");
    EXPECT_EQ(line->GetColor(), 0x00FFFF);
    EXPECT_EQ(line->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_FLOAT_EQ(line->GetPointSize(), 3.0f);
    EXPECT_EQ(line->m_DisplayFlags, CObjPtCloud::kFlag3D | CObjPtCloud::kFlagLineClosed);
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Clasp") << "the line joins the step that is current";
}

TEST_F(CurveDefinition, AcceptInModeThreeOpensTheRetentionAreaDialogWithTheNewLine)
{
    // An older line of the same name must not be the one the element dialog gets.
    auto* older = new CObjPtCloud;
    Doc().AddObject(nullptr, older, 0);
    older->SetName("RetentionBorder");
    std::vector<CQNLObject*> handed;
    // The program's own openers are registered first, so that the stub replaces the real one.
    CQNLToolEntryPoints::Get().IsAvailable(EQnlTool::kRetentionArea);
    CQNLToolEntryPoints::Get().Register(EQnlTool::kRetentionArea,
                                        [&handed](CQNLDoc&, const CQNLToolRequest& r) { handed = r.objects; });
    CPreplineDlg* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    dlg->CheckDlgButton(IDC_PL_COLORED, 0);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    DrawClosed(AroundCusp());
    dlg->OnButtonClicked(IDOK);
    CQNLToolEntryPoints::Get().Register(EQnlTool::kRetentionArea, {});
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], m_pScan);
    ASSERT_NE(handed[1], nullptr);
    EXPECT_NE(handed[1], older);
    EXPECT_EQ(handed[1]->GetName(), "RetentionBorder");
    EXPECT_EQ(handed[1]->GetGroupName(), "Defined");
}

TEST_F(CurveDefinition, ModesWithoutTheirFollowUpSayItIsNotAvailable)
{
    // A build without the upper base dialog: its opener (registered with the table first) is
    // taken out for this test.
    CQNLToolEntryPoints::Get().IsAvailable(EQnlTool::kUpperBase);
    CQNLToolEntryPoints::Get().Register(EQnlTool::kUpperBase, {});
    CPreplineDlg* dlg = Open(4);
    ASSERT_NE(dlg, nullptr);
    dlg->CheckDlgButton(IDC_PL_COLORED, 0);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    DrawClosed(AroundCusp());
    HeadlessUI().Reset();
    dlg->OnButtonClicked(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Upper Base is not available in this version.");
    EXPECT_NE(Doc().m_Objects.FindByName("OKBaseBorder", 0), nullptr);
}

TEST_F(CurveDefinition, VersionsAndTheOffsetSliderAndEdit)
{
    CPreplineDlg* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    dlg->CheckDlgButton(IDC_PL_COLORED, 0);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    DrawClosed(AroundCusp(16));
    const std::vector<CQNLPt> first = dlg->m_pLine->m_Points;
    EXPECT_EQ(dlg->GetPos(IDC_PL_SLIDER), 25);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PL_OFFSET), "0.000");

    // The slider's ends are +1 and -1 mm; the middle gives the unmoved line back.
    dlg->OnSliderMoved(IDC_PL_SLIDER, 0);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PL_OFFSET), "1.000");
    EXPECT_FLOAT_EQ(dlg->m_fOffset, 1.0f);
    EXPECT_NE(dlg->m_pLine->m_Points.front().x, first.front().x);
    dlg->OnSliderMoved(IDC_PL_SLIDER, 50);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PL_OFFSET), "-1.000");
    dlg->OnSliderMoved(IDC_PL_SLIDER, 25);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PL_OFFSET), "0.000");
    ASSERT_EQ(dlg->m_pLine->m_Points.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(dlg->m_pLine->m_Points[k].x, first[k].x);

    // Out of range or not a number: the range message and the offset as it was.
    dlg->SetDlgItemText(IDC_PL_OFFSET, "0.500");
    dlg->OnEditFocusLost(IDC_PL_OFFSET);
    EXPECT_FLOAT_EQ(dlg->m_fOffset, 0.5f);
    EXPECT_EQ(dlg->GetPos(IDC_PL_SLIDER), 13);
    for (const char* bad : {"1.5", "abc"}) {
        HeadlessUI().Reset();
        dlg->SetDlgItemText(IDC_PL_OFFSET, bad);
        dlg->OnEditFocusLost(IDC_PL_OFFSET);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << bad;
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between -1.000 and 1.000");
        EXPECT_EQ(dlg->GetDlgItemText(IDC_PL_OFFSET), "0.500");
        EXPECT_FLOAT_EQ(dlg->m_fOffset, 0.5f);
    }

    // A second line is version 2; "<--" goes back to the first, "-->" forward again, and
    // drawing after a step back drops the newer version.
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    DrawClosed(AroundCusp(10));
    ASSERT_EQ(dlg->m_Versions.size(), 3u);
    dlg->OnButtonClicked(IDC_PL_BACK);
    EXPECT_EQ(dlg->m_pLine->m_Points.size(), first.size());
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PL_FORWARD));
    dlg->OnButtonClicked(IDC_PL_BACK);
    EXPECT_TRUE(dlg->m_pLine->m_Points.empty()) << "version 0 is the empty line of the set-up";
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PL_BACK));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    dlg->OnButtonClicked(IDC_PL_FORWARD);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    DrawClosed(AroundCusp(12));
    EXPECT_EQ(dlg->m_Versions.size(), 3u);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PL_FORWARD));
    dlg->OnButtonClicked(IDCANCEL);
}

TEST_F(CurveDefinition, TheDistanceLabelAveragesOnlyCornersWithAnAntagonist)
{
    CPreplineDlg* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    // One triangle under the middle of the view, its corners' distances in micrometres.
    float C[3], D[3];
    ASSERT_TRUE(dlg->CursorRay(200, 200, C, D));
    CObjTriMesh& mesh = dlg->m_DistanceMesh;
    for (int k = 0; k < 3; ++k) {
        CQNLPt p;
        const float a = static_cast<float>(2 * std::numbers::pi * k / 3);
        p.x = C[0] + 5 * D[0] + 3 * std::cos(a);
        p.z = C[2] + 5 * D[2] + 3 * std::sin(a);
        p.y = C[1] + 5 * D[1];
        mesh.AddPoint(p);
    }
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    mesh.AddTriangle(t);
    mesh.CalcNormals();
    const struct {
        int states[3];
        float expected;
    } cases[] = {
        {{1000, 3000, 9999999}, 2.0f}, // the corner without an antagonist is left out
        {{9999999, 9999999, 9999999}, -1.0f}, // none found: no label
        {{-1, 3000, 1000}, 0.0f},     // covered: 0
        {{500, 1000, 1500}, 1.0f},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 3; ++k)
            mesh.m_Points[static_cast<size_t>(k)].state = c.states[k];
        float point[3];
        EXPECT_FLOAT_EQ(dlg->DistanceUnderCursor(200, 200, point), c.expected) << c.states[0];
    }
    dlg->OnButtonClicked(IDCANCEL);
}

} // namespace
