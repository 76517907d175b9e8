// Lines traced over a real scan with the vertex path search (the curve-definition dialog's
// "Colored" tools and the semi-automatic preparation line), control-point drags, and the cut of
// the model along an accepted preparation line, driven by the view's mouse and key events.
#include <algorithm>
#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "tests/support/LogCapture.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLUserInterface.h"
#include "tests/tools/CurveDrawingFixture.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/CSemiAutoPLDlg.h"
#include "tools/curves/PathOnMesh.h"

namespace {

// Each channel of the colour scaled by num / den (whole numbers).
int ScaleForTest(int color, int num, int den)
{
    // The product is taken before the division, so a channel is cut to a whole number once, at the
    // end. 0x00C0A090 scaled by 3/4 gives 192 to 144, 160 to 120 and 144 to 108, so 0x0090786C.
    // Bits above the three channels are dropped, and num must not exceed den, or a channel could
    // run into its neighbour.
    const int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    return (r * num / den) << 16 | (g * num / den) << 8 | (b * num / den);
}

class CurveTracing : public CurveDrawingFixture {
protected:
    // A skip raised in SetUp keeps the test body from running, which is why the tests use m_pScan
    // without checking it.
    void SetUp() override
    {
        CurveDrawingFixture::SetUp();
        m_pScan = LoadScan("dental/lower_full_16k.ply", "Model");
        if (!m_pScan)
            GTEST_SKIP() << "shared scan absent";
    }
    // The pixels are worked out from the view as it stands at the call, so they must be taken
    // again if the view changes.
    std::vector<CPixel> AroundCusp(double radius = 14, int n = 10) { return Circle(PixelOf(&CuspTip(*m_pScan).x), radius, n); }
    // Draws a closed line with strokes ("Colored" unchecked) in the dialog.
    void DrawStrokeLine(CPreplineDlg* dlg, double radius = 14)
    {
        // Modes -1 and 3 open with this box checked on a coloured scan, so it is cleared before
        // Freehand is pressed; otherwise the clicks would not draw plain strokes.
        dlg->CheckDlgButton(IDC_PL_COLORED, 0);
        dlg->OnButtonClicked(IDC_PL_FREEHAND);
        DrawClosed(AroundCusp(radius));
    }
    std::string UndoName()
    {
        std::string name;
        Doc().m_Undo.GetMenuName(name);
        return name;
    }

    // An accepted cut takes this object out of the document, and undo brings the same object back,
    // so tests may compare the pointer after undoing.
    CObjTriMesh* m_pScan = nullptr;
};

// Mode -2 has "Colored" checked although the colour tool is unavailable, so the paths here go by
// curvature alone. The test traces pieces, takes one back, closes the line and stores it.
TEST_F(CurveTracing, ThreeDCurvePathsFollowTheModelAndCloseNearTheStart)
{
    CPreplineDlg* dlg = QnlOpenCurveDefinition(-2, m_pScan, nullptr, true);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->IsDlgButtonChecked(IDC_PL_COLORED)) << "3-D curves trace paths by curvature";
    EXPECT_FALSE(dlg->m_bColorToolAvailable);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    const std::vector<CPixel> clicks = AroundCusp(16, 8);
    for (size_t k = 0; k < 4; ++k) {
        Move(clicks[k]);
        Click(clicks[k]);
    }
    // State 12 is path tracing in progress. It becomes 1 once the line is finished, as checked
    // after the right click.
    ASSERT_EQ(dlg->m_nDrawState, 12);
    // SHIFT with a click takes the last piece back.
    const size_t before = dlg->m_DrawnLine.m_Points.size();
    Move(clicks[4]);
    Click(clicks[4]);
    // The piece must really have added points first, or the comparison after the SHIFT click would
    // hold without anything having been taken back.
    ASSERT_GT(dlg->m_DrawnLine.m_Points.size(), before);
    Click(clicks[4], MK_SHIFT);
    EXPECT_EQ(dlg->m_DrawnLine.m_Points.size(), before);
    // Starts at 4 again because the piece to that click has just been removed.
    for (size_t k = 4; k < clicks.size(); ++k) {
        Move(clicks[k]);
        Click(clicks[k]);
    }
    // The move alone sets the near-start flag. The right click on the same pixel then finishes the
    // line as a closed one.
    Move(clicks.front());
    EXPECT_TRUE(dlg->m_bNearStart);
    RightClick(clicks.front());
    ASSERT_EQ(dlg->m_nDrawState, 1) << "closed within 0.5 mm of the start";
    EXPECT_FALSE(dlg->m_bLineEndsOpen);
    const CObjPtCloud& line = *dlg->m_pLine;
    CQNLPtCloudFunc cloud;
    const float length = cloud.PolylineLength(&line, 1);
    ASSERT_GT(length, 5.0f);
    int controls = 0;
    for (const CQNLPt& p : line.m_Points)
        controls += p.state >= 0;
    // The cast drops the fraction and the 1 counts the start point: a length of 23 mm gives 4 + 1
    // = 5 control points, at 0, 5, 10, 15 and 20 mm.
    EXPECT_EQ(controls, static_cast<int>(length / 5.0f) + 1) << "a control point every 5 mm";
    // The path runs around the cusp: its points lie on the model.
    for (const CQNLPt& p : line.m_Points) {
        // The address of x is passed as a pointer to three floats, so x, y and z must stay next to
        // each other in CQNLPt. The grid is not built here; the search uses the one already on the
        // scan. The distance is signed, hence fabs below.
        float s, t, d;
        int code;
        ASSERT_NE(m_pScan->GetMeshGrid()->FindClosestTriangle(&p.x, 1.0f, s, t, d, code, 0), nullptr);
        EXPECT_LT(std::fabs(d), 0.3f);
    }
    dlg->OnButtonClicked(IDOK);
    ASSERT_EQ(GroupObjects("Curve").size(), 1u);
    EXPECT_EQ(UndoName(), "Draw Curve");
}

TEST_F(CurveTracing, MarkingColoursReachThePathSearchInItsByteOrder)
{
    // SetUp has already loaded the lower jaw, so the base fixture is restarted before the other
    // scan is loaded. Only the base versions are called: m_pScan is not loaded again, and this
    // test must use its own local scan.
    CurveDrawingFixture::TearDown();
    CurveDrawingFixture::SetUp();
    CObjTriMesh* scan = LoadScan("dental/upper_gap_16k.ply", "Upper");
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->m_bVertexColors);
    // A triangle inside one label whose colour is far from grey in red against blue.
    int chosen = -1;
    // Three equal corner colours make the colour at the triangle's centre exactly that colour,
    // with no blending. The gap of more than 80 between red and blue makes swapped channels show
    // up in the checks below.
    for (size_t i = 0; i < scan->m_Triangles.size() && chosen < 0; ++i) {
        const CQNLMeshTri& t = scan->m_Triangles[i];
        const int c = scan->m_Points[static_cast<size_t>(t.v[0])].colour;
        const int r = (c >> 16) & 255, b = c & 255;
        if (std::abs(r - b) > 80 && scan->m_Points[static_cast<size_t>(t.v[1])].colour == c &&
            scan->m_Points[static_cast<size_t>(t.v[2])].colour == c)
            chosen = static_cast<int>(i);
    }
    ASSERT_GE(chosen, 0) << "the labels hold a coloured triangle";
    CPreplineDlg* dlg = QnlOpenCurveDefinition(3, scan);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_bColorToolAvailable);
    const CQNLMeshTri& t = scan->m_Triangles[static_cast<size_t>(chosen)];
    float centre[3] = {0, 0, 0};
    // Adds a third of each corner, which gives the centroid, a point well inside the triangle and
    // away from vertices of other colours.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            centre[j] += (&scan->m_Points[static_cast<size_t>(t.v[k])].x)[j] / 3;
    unsigned char bgr[3];
    QnlColorAtPoint(*scan, chosen, centre, bgr);
    const int c = scan->m_Points[static_cast<size_t>(t.v[0])].colour;
    EXPECT_EQ(bgr[0], c & 255);
    EXPECT_EQ(bgr[2], (c >> 16) & 255);
    // Sets the step weights from the colour at the picked point, so it has to run before any
    // weight is read.
    dlg->WeightsForNewLine(chosen, centre);
    // Steps onto the marking's own colour are the cheapest of all.
    const float own = dlg->m_AStar.GetStepWeight(t.v[0]);
    // A larger weight means a cheaper step here. The marking's own colour gets 65025 / 65536,
    // about 0.992, and vertices of other colours must stay below it.
    EXPECT_NEAR(own, 255.0f * 255.0f / 65536.0f, 1e-3f);
    int other = 0;
    for (size_t v = 0; v < scan->m_Points.size(); ++v)
        if (scan->m_Points[v].colour != c) {
            EXPECT_LT(dlg->m_AStar.GetStepWeight(static_cast<int>(v)), own);
            // Ends the loop after 201 vertices of another colour, a sample that keeps the test
            // short on a large scan.
            if (++other > 200)
                break;
        }
    dlg->OnButtonClicked(IDCANCEL);
}

TEST_F(CurveTracing, DraggingAMiddleControlPointChangesOnlyTheCurveBetweenItsNeighbours)
{
    CPreplineDlg* dlg = QnlOpenCurveDefinition(3, m_pScan);
    ASSERT_NE(dlg, nullptr);
    DrawStrokeLine(dlg, 18);
    ASSERT_EQ(dlg->m_nDrawState, 1);
    CQNLControlPointCorrection& editor = dlg->m_ControlPoints;
    // Five or more control points ensure that the one at index 2 has distinct neighbours on both
    // sides, with some curve left over that the drag must not touch.
    ASSERT_GE(editor.m_ControlPoints.m_Points.size(), 5u);
    // A copy, because the drag replaces the points of m_pLine and the old ones are needed for the
    // comparison.
    const std::vector<CQNLPt> before = dlg->m_pLine->m_Points;

    // With "Add Control Points" off a plain curve point is not highlighted; on, it is.
    size_t plain = 0;
    while (plain < before.size() && before[plain].state >= 0)
        ++plain;
    // Steps three points on from the first plain point, to get away from the control point before
    // it, then on to the next plain one. The remainder wraps the index round the closed line.
    plain = (plain + 3) % before.size();
    while (before[plain].state >= 0)
        plain = (plain + 1) % before.size();
    App().m_bAddControlPoints = 0;
    Move(PixelOf(&before[plain].x));
    // Saved now because the next moves overwrite it. A control point close to the cursor may still
    // be highlighted with the option off, so the check below accepts -1 or a control point and
    // rejects only a plain point.
    const int highlightOff = editor.m_nHighlight;
    App().m_bAddControlPoints = 1;
    Move({PixelOf(&before[plain].x).x + 1, PixelOf(&before[plain].x).y});
    Move(PixelOf(&before[plain].x));
    EXPECT_TRUE(highlightOff == -1 || before[static_cast<size_t>(highlightOff)].state >= 0);
    EXPECT_GE(editor.m_nHighlight, 0);

    // Drag the second control point 6 pixels sideways.
    const CQNLPt control = editor.m_ControlPoints.m_Points[2];
    const CPixel at = PixelOf(&control.x);
    Move({at.x + 1, at.y});
    Move(at);
    // The state of an editor control point is its index in the curve, the same numbering the
    // highlight uses. The button press below can only grab this point if it is the highlighted
    // one.
    ASSERT_EQ(editor.m_nHighlight, control.state);
    View().OnLButtonDown(at.x, at.y, MK_LBUTTON);
    ASSERT_TRUE(editor.m_bActive);
    View().OnMouseMove(at.x + 3, at.y + 3, MK_LBUTTON);
    View().OnMouseMove(at.x + 6, at.y + 4, MK_LBUTTON);
    View().OnLButtonUp(at.x + 6, at.y + 4, 0);
    EXPECT_FALSE(editor.m_bActive);
    // Version 0 is the empty line from set-up, 1 the drawn line and 2 the dragged one.
    ASSERT_EQ(dlg->m_Versions.size(), 3u) << "the drag made a new version";
    // The rebuilt closed curve starts at the next anchor and keeps every point from there round
    // to the previous anchor as it was.
    const int h = editor.m_PrevAnchor.state, t = editor.m_NextAnchor.state;
    ASSERT_GE(h, 0);
    ASSERT_GE(t, 0);
    const std::vector<CQNLPt>& after = dlg->m_pLine->m_Points;
    const int n = static_cast<int>(before.size());
    int kept = 0;
    // Walks the old curve from the next anchor round to the previous one while kept counts along
    // the new curve from 0. With 100 points, h = 10 and t = 30, i runs 30 to 99 and then 0 to 10:
    // 81 points kept, 19 replaced.
    for (int i = t;; i = (i + 1) % n) {
        ASSERT_LT(static_cast<size_t>(kept), after.size());
        EXPECT_EQ(after[static_cast<size_t>(kept)].x, before[static_cast<size_t>(i)].x);
        EXPECT_EQ(after[static_cast<size_t>(kept)].z, before[static_cast<size_t>(i)].z);
        ++kept;
        if (i == h)
            break;
    }
    EXPECT_LT(kept, n) << "the stretch between the neighbours was re-routed";
    dlg->OnButtonClicked(IDCANCEL);
}

TEST_F(CurveTracing, InteractivePreplineCutsTheModelIntoJawAndCapAndUndoBringsItBack)
{
    CPreplineDlg* dlg = QnlOpenCurveDefinition(-1, m_pScan);
    ASSERT_NE(dlg, nullptr);
    DrawStrokeLine(dlg, 16);
    ASSERT_FALSE(dlg->m_pLine->m_Points.empty());
    const size_t triangles = m_pScan->m_Triangles.size();
    dlg->OnButtonClicked(IDOK);
    std::vector<CQNLObject*> jaw = GroupObjects("Jaw"), cap = GroupObjects("Cap"), line = GroupObjects("Prepline"),
                             laid = GroupObjects("New Prepline");
    ASSERT_EQ(jaw.size(), 1u);
    ASSERT_EQ(cap.size(), 1u);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(cap[0]->GetColor(), 255);
    EXPECT_EQ(line[0]->IsVisible(), 0);
    EXPECT_EQ(laid[0]->GetColor(), 0x00FFFF);
    const auto* capMesh = dynamic_cast<CObjTriMesh*>(cap[0]);
    const auto* jawMesh = dynamic_cast<CObjTriMesh*>(jaw[0]);
    ASSERT_TRUE(capMesh && jawMesh);
    EXPECT_GT(capMesh->m_Triangles.size(), 10u);
    EXPECT_LT(capMesh->m_Triangles.size(), jawMesh->m_Triangles.size() / 10) << "the cap is the enclosed cusp";
    // The jaw takes over the scan's name, so finding it under "Model" shows that the scan itself
    // is no longer in the document.
    EXPECT_EQ(Doc().m_Objects.FindByName("Model", 0), jaw[0]) << "the model left the document";
    EXPECT_EQ(UndoName(), "Detect Prepline");
    Doc().OnUndo();
    // A single undo removes all four results and restores the scan, so the cut has to be recorded
    // as one step.
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), m_pScan);
    EXPECT_EQ(m_pScan->m_Triangles.size(), triangles);
}

TEST_F(CurveTracing, AFailedCutKeepsTheDialogTheLineAndTheLastUndoStep)
{
    // An earlier step gives the last check something to find: had the failed cut left its own step
    // behind, the name would no longer be "Earlier".
    Doc().m_Undo.Begin("Earlier");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(m_pScan->GetId()));
    CPreplineDlg* dlg = QnlOpenCurveDefinition(-1, m_pScan);
    ASSERT_NE(dlg, nullptr);
    // A line hanging in the air beside the model cannot cut it.
    float box[6];
    m_pScan->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int k = 0; k < 4; ++k) {
        CQNLPt p;
        // Box entries 1, 3 and 5 are the upper limits in x, y and z, so each point lies at least
        // 20 beyond the model on every axis. The remainder and the quotient of k by 2 spread the
        // four points over a 5 by 5 square.
        p.x = box[1] + 20 + (k % 2) * 5, p.y = box[3] + 20, p.z = box[5] + 20 + (k / 2) * 5;
        p.state = -1;
        // Put straight into the dialog's line, since strokes on the view would land on the model.
        dlg->m_pLine->m_Points.push_back(p);
    }
    HeadlessUI().Reset();
    dlg->OnButtonClicked(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Could not segment object Model");
    EXPECT_TRUE(dlg->IsWindow()) << "the dialog stays open";
    EXPECT_FALSE(dlg->m_pLine->m_Points.empty()) << "with the line";
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(UndoName(), "Earlier");
    dlg->OnButtonClicked(IDCANCEL);
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(CurveTracing, SemiAutomaticPreplineClosesNearItsStartAndCutsCapAndJaw)
{
    // Set before the tool opens, because the tool darkens the colour it finds and must give back
    // this one.
    m_pScan->SetColor(0x00C0A090);
    CSemiAutoPLDlg* tool = QnlOpenSemiAutoPrepline(m_pScan);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "LMB to pick, RMB to end, LMB+Shift to undo, Ctrl to ignore curvature, ESC to cancel");
    EXPECT_EQ(m_pScan->GetColor(), ScaleForTest(0x00C0A090, 3, 4)) << "the model is darkened while the tool is open";
    const std::vector<CPixel> clicks = AroundCusp(16, 8);
    // ENTER before the line is closed does nothing.
    View().OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(ObjectCount(), 1);
    for (const CPixel& p : clicks) {
        Move(p);
        Click(p);
    }
    ASSERT_EQ(tool->m_State, 2);
    ASSERT_GT(tool->m_Line.m_Points.size(), 10u);
    // CTRL shows the unweighted path.
    View().OnKeyDown(VK_CONTROL, 1, 0);
    EXPECT_EQ(tool->m_UseCurvature, 0);
    View().OnKeyUp(VK_CONTROL, 1, 0);
    EXPECT_EQ(tool->m_UseCurvature, 1);
    // The right button 1 mm or more from the start leaves the line open.
    RightClick({clicks.front().x + 12, clicks.front().y});
    EXPECT_EQ(tool->m_State, 2);
    EXPECT_EQ(View().GetInteractionState(), 1);
    RightClick(clicks.front());
    ASSERT_EQ(tool->m_State, 5);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "ENTER to proceed, ESC to cancel");
    View().OnKeyDown(VK_RETURN, 1, 0);
    std::vector<CQNLObject*> clipped = GroupObjects("Clipped");
    ASSERT_EQ(clipped.size(), 2u);
    CQNLObject* cap = Doc().m_Objects.FindByName("Cap", 0);
    CQNLObject* jaw = Doc().m_Objects.FindByName("Jaw", 0);
    ASSERT_TRUE(cap && jaw);
    EXPECT_LT(dynamic_cast<CObjTriMesh*>(cap)->m_Triangles.size(), dynamic_cast<CObjTriMesh*>(jaw)->m_Triangles.size() / 10)
        << "the cap is the stump inside the line";
    // A third of the original colour, 0x00403530, and not of the darkened one, which would give
    // 0x00302824.
    EXPECT_EQ(jaw->GetColor(), ScaleForTest(0x00C0A090, 1, 3));
    ASSERT_EQ(GroupObjects("Prepline").size(), 1u);
    EXPECT_EQ(UndoName(), "Semiautomated Prepline");
    EXPECT_EQ(m_pScan->GetColor(), 0x00C0A090) << "the model has its colour back";
    Doc().OnUndo();
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), m_pScan);
}

TEST_F(CurveTracing, MiddleClickTracksTheColourMarkingOrSaysItFailed)
{
    CPreplineDlg* dlg = QnlOpenCurveDefinition(3, m_pScan);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_bColorToolAvailable);
    const CPixel tip = PixelOf(&CuspTip(*m_pScan).x);
    // The tracker is handed the surface, the hit and the colour as blue, green, red; this one
    // finds nothing the first time and a loop of points around the hit the second time.
    int calls = 0;
    std::vector<float> values;
    // The command sources fill the table (the program's own tracker among them) before this
    // stand-in takes its place.
    CQNLCommandRows::Get();
    CQNLToolEntryPoints::Get().Register(EQnlTool::kTrackColorMarking, [&](CQNLDoc&, const CQNLToolRequest& r) {
        values = r.values;
        auto* line = dynamic_cast<CObjPtCloud*>(r.objects.at(1));
        // The call is counted before the line is looked at, so the first call returns with the
        // line still empty, which the dialog has to report as a failure.
        if (++calls == 1 || !line)
            return;
        for (int k = 0; k < 60; ++k) {
            CQNLPt p;
            const double a = 2 * std::numbers::pi * k / 60;
            // Clockwise seen from +z.
            p.x = r.values[0] + static_cast<float>(3 * std::cos(a));
            // The minus sign makes the loop run clockwise: at k = 15 the angle is 90 degrees and
            // the point lies 3 below the hit in y. The dialog then has to reverse it.
            p.y = r.values[1] - static_cast<float>(3 * std::sin(a));
            p.z = r.values[2];
            line->m_Points.push_back(p);
        }
    });
    // Without "Freehand" first a middle click does nothing.
    View().OnMButtonDown(tip.x, tip.y, MK_MBUTTON);
    EXPECT_EQ(calls, 0);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    HeadlessUI().Reset();
    View().OnMButtonDown(tip.x, tip.y, MK_MBUTTON);
    ASSERT_EQ(calls, 1);
    // Three coordinates of the hit followed by three colour channels.
    ASSERT_EQ(values.size(), 6u);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error tracking colored line!");
    // The failure ends the drawing, so Freehand has to be pressed again before the second middle
    // click can have any effect.
    EXPECT_EQ(dlg->m_nDrawState, 1);
    dlg->OnButtonClicked(IDC_PL_FREEHAND);
    View().OnMButtonDown(tip.x, tip.y, MK_MBUTTON);
    CQNLToolEntryPoints::Get().Register(EQnlTool::kTrackColorMarking, {});
    ASSERT_EQ(calls, 2);
    ASSERT_EQ(dlg->m_pLine->m_Points.size(), 60u);
    CQNLPtCloudFunc cloud;
    EXPECT_TRUE(cloud.HasPositiveAreaXY(dlg->m_pLine)) << "turned counter-clockwise seen from +z";
    // About 18.8 mm long: control points every 5 mm.
    int controls = 0;
    for (const CQNLPt& p : dlg->m_pLine->m_Points)
        controls += p.state >= 0;
    // 18.8 / 5 is cut to 3, plus the start point makes 4: control points at 0, 5, 10 and 15 mm.
    EXPECT_EQ(controls, 4);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    dlg->OnButtonClicked(IDCANCEL);
}

TEST_F(CurveTracing, ADragAcrossADepthJumpIsLoggedAndLaidByClosestPoints)
{
    CPreplineDlg* dlg = QnlOpenCurveDefinition(3, m_pScan);
    ASSERT_NE(dlg, nullptr);
    CQNLControlPointCorrection& editor = dlg->m_ControlPoints;
    // A piece whose second point lies 2 mm deeper along the view than its first.
    float C[3], D[3];
    ASSERT_TRUE(dlg->CursorRay(200, 200, C, D));
    float tolerance = 0, hit[3];
    editor.PickSurface(200, 200, tolerance, hit); // takes the viewing direction
    CObjPtCloud piece;
    for (int k = 0; k < 3; ++k) {
        CQNLPt p = CuspTip(*m_pScan);
        p.x += 0.1f * k;
        // Only the last point is moved along the viewing direction. The 0.1 steps in x run across
        // the view and add no depth, so the logged jump is 2.0000 mm, between indices 1 and 2.
        if (k == 2) {
            p.x += 2.0f * D[0];
            p.y += 2.0f * D[1];
            p.z += 2.0f * D[2];
        }
        piece.m_Points.push_back(p);
    }
    CMonitorLogCapture log;
    EXPECT_TRUE(editor.HasDepthJump(piece));
    EXPECT_TRUE(log.Has("Z-Jump of 2.0000 mm between 1 and 2\n"));
    // Without the deep point the two left differ only sideways, which must not count as a jump.
    piece.m_Points.pop_back();
    EXPECT_FALSE(editor.HasDepthJump(piece));
    EXPECT_FALSE(editor.m_bOnRoute) << "no drag yet";
    dlg->OnButtonClicked(IDCANCEL);
}

} // namespace
