// The preparation-line tools: Move PL on a sheet with a circle lying on it, the move-prep-line-
// point tool against a slice-meshing double, and the correction dialog with detector and
// segmentation doubles (the detection issue provides the real ones).
#include "tests/app/ViewTestSupport.h"

#include <array>
#include <cmath>
#include <map>

#include "app/dispatch/CQNLCommandRows.h"
#include "meshing/CStructuredTriangulation.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "resources/FrameworkWindowIds.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/framework/CMovePLPointDlg.h"
#include "tools/framework/CPLInlayCorrectionDlg.h"
#include "tools/framework/CSliderPLDlg.h"

namespace {

// A closed line of n points on the circle of radius r in z = 0, turned a little.
CObjPtCloud* Circle(int n, float r, const char* name)
{
    // The caller gets the only pointer: the tests either add the line to the document or hold it
    // in a unique_ptr.
    auto* line = new CObjPtCloud;
    for (int i = 0; i < n; ++i) {
        // The small turn keeps point 0 off the x axis; without it that point would lie exactly at
        // (r, 0).
        const double a = 2.0 * M_PI * i / n + 0.0123;
        CQNLPt p;
        p.x = r * static_cast<float>(std::cos(a));
        p.y = r * static_cast<float>(std::sin(a));
        // Every 15th point carries a running number and the rest -1: with 120 points, points 0,
        // 15, ... 105 get 0 to 7.
        p.state = i % 15 == 0 ? i / 15 : -1;
        line->AddPoint(p);
    }
    line->SetName(name);
    line->SetColor(0x0000FF);
    line->SetDisplayMode(CQNLObject::kPolyline);
    line->m_DisplayFlags = 2 | 4;
    line->CalcBoundingBox();
    return line;
}

// Measures how far a line was moved in or out by one number, ignoring z. The line must have at
// least one point, since the sum is divided by their count.
float MeanRadius(const CObjPtCloud& line)
{
    double sum = 0;
    for (const CQNLPt& p : line.m_Points)
        sum += std::hypot(p.x, p.y);
    return static_cast<float>(sum / line.GetNumPoints());
}

// Base for the tests of all three tools; PLCorrection adds the correction dialog's doubles to it.
class PreplineTools : public ViewFixture {
protected:
    CObjTriMesh* AddSheet()
    {
        auto* sheet = new CObjTriMesh;
        MakeSheet(*sheet, 40, 40, 0.25f, 0.0f, -5.0f, -5.0f);
        sheet->SetName("Stump");
        Doc().AddObject(nullptr, sheet, 0);
        return sheet;
    }
    std::string UndoName()
    {
        // The name of the latest undo step, which the tests use to see whether a tool recorded
        // one.
        std::string name;
        Doc().m_Undo.GetMenuName(name);
        return name;
    }
};

TEST_F(PreplineTools, MovePLOpensMovedAndStoresTheMovedLineOnOk)
{
    CObjTriMesh* stump = AddSheet();
    CObjPtCloud* line = Circle(120, 3.0f, "PL");
    Doc().AddObject(nullptr, line, 0);
    // The dispatcher: the line first, then "Select Stump".
    Doc().m_Selection1 = {line};
    // The selections and the stage are set by hand to the state after both picks; the command row
    // then reads them from the document.
    Doc().m_Selection2 = {stump};
    Doc().m_nStage = 2;
    (*CQNLCommandRows::Get().Find(33432))(Doc());
    // The row returns no dialog, so the tool is fetched as the view's active element. The cast
    // gives null if another tool had opened.
    auto* dlg = dynamic_cast<CSliderPLDlg*>(View().GetActiveElement());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "Move PL");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_MOVE_PL_EDIT), "-0.100");
    // Position 30 is -0.100 and 25 is 0.000, so one step is 0.02 and the offset falls as the
    // slider rises.
    EXPECT_EQ(dlg->GetPos(IDC_MOVE_PL_SLIDER), 30);
    EXPECT_FALSE(line->IsVisible()) << "the source is hidden while its moved copy shows";
    ASSERT_NE(dlg->m_pMovedLine, nullptr);
    const float opened = MeanRadius(*dlg->m_pMovedLine);
    // The size of the move is checked, not whether the line went inwards or outwards.
    EXPECT_NEAR(std::fabs(opened - 3.0f), 0.1f, 0.01f);
    // Slider 25 is the unmoved line.
    dlg->UserMoveSlider(IDC_MOVE_PL_SLIDER, 25);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_MOVE_PL_EDIT), "0.000");
    EXPECT_NEAR(MeanRadius(*dlg->m_pMovedLine), 3.0f, 1e-4f);
    // Typed values: out of range and not a number are refused, the offset stays.
    for (const char* text : {"0.7", "abc"}) {
        dlg->UserSetText(IDC_MOVE_PL_EDIT, text);
        dlg->OnEditFocusLost(IDC_MOVE_PL_EDIT);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_MOVE_PL_EDIT), "0.000") << text;
    }
    // Exactly one message for each of the two refused texts.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>(2, "Please enter a number between -0.500 and 0.500"));
    dlg->UserSetText(IDC_MOVE_PL_EDIT, "-0.1");
    dlg->OnEditFocusLost(IDC_MOVE_PL_EDIT);
    EXPECT_EQ(dlg->GetPos(IDC_MOVE_PL_SLIDER), 30);
    // Back at -0.1 by way of 0, the line matches the one shown at opening: the offset is applied
    // to the source line, not added to the last moved copy.
    EXPECT_NEAR(MeanRadius(*dlg->m_pMovedLine), opened, 1e-4f);
    dlg->UserClick(IDOK);
    EXPECT_EQ(UndoName(), "Move Prepline");
    // The result is found by its group, since it is a new object whose pointer the test does not
    // have.
    const CObjPtCloud* moved = nullptr;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "Moved")
            moved = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetName(), "PL");
    EXPECT_NEAR(MeanRadius(*moved), opened, 1e-4f);
    // The source is out of the document but still read for its id, so the undo step has to keep it
    // alive. The undo below brings it back under the same id.
    EXPECT_EQ(Doc().m_Objects.FindById(line->GetId()), nullptr) << "the moved line replaces the source";
    Doc().OnEditUndo();
    EXPECT_NE(Doc().m_Objects.FindById(line->GetId()), nullptr);
}

TEST_F(PreplineTools, MovePLCancelChangesNothing)
{
    CObjTriMesh* stump = AddSheet();
    CObjPtCloud* line = Circle(120, 3.0f, "PL");
    Doc().AddObject(nullptr, line, 0);
    const int count = Doc().m_Objects.GetCount();
    // Opened by the function itself, without the selections and the stage of the command row.
    QnlOpenSliderPL(line, stump);
    auto* dlg = dynamic_cast<CSliderPLDlg*>(View().GetActiveElement());
    ASSERT_NE(dlg, nullptr);
    dlg->UserClick(IDCANCEL);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(Doc().m_Objects.GetCount(), count);
    // The moves went to the copy alone; the source has its points as before.
    EXPECT_NEAR(MeanRadius(*line), 3.0f, 1e-5f);
}

// The slice meshing as the tool uses it: o slices of points on a line each, and a record of the
// re-meshing calls.
class CSliceDouble : public CStructuredTriangulation {
public:
    // The list of calls belongs to the test and must outlive the double, which is owned by the
    // tool.
    explicit CSliceDouble(int slices, std::vector<std::vector<int>>* calls) : m_pCalls(calls)
    {
        for (int s = 0; s < slices; ++s) {
            auto slice = std::make_unique<CObjPointCloud>(0, true);
            const double a = 2.0 * M_PI * s / slices;
            for (int k = 0; k < 11; ++k) {
                // Eleven points on a ray from the centre, 0.2 apart: index 0 at radius 2.0, index
                // 5 at 3.0 and index 10 at 4.0.
                const float r = 2.0f + 0.2f * k;
                slice->AddPoint(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)), 0.0f);
            }
            m_Slices.push_back(std::move(slice));
            // One chosen index for each slice, kept in step with m_Slices; 5 puts the starting
            // line on the circle of radius 3.
            m_PLIndices.push_back(5);
        }
    }
    // Records the chosen indices in place of meshing and reports success with 0, so the number of
    // entries is the number of re-meshings.
    int MovePLPoint(CObjTriangCloud*, const std::vector<int>& chosen) override
    {
        m_pCalls->push_back(chosen);
        return 0;
    }
    std::vector<std::vector<int>>* m_pCalls;
};

TEST_F(PreplineTools, MovePLPointMovesNeighboursAlongAndFormsOneUndoStep)
{
    QNL_REQUIRE_VIEW_GL();
    auto* result = new CObjTriangCloud(0, true);
    result->AddNewPoint(0, 0, 0);
    result->SetName("Stump");
    Doc().AddObject(nullptr, result, 0);
    std::vector<std::vector<int>> calls;
    // The tool takes over the double, so from here on the test sees the re-meshing only through
    // the list.
    auto* tool = new CMovePLPointDlg(std::make_unique<CSliceDouble>(16, &calls), result);
    ASSERT_TRUE(tool->Create(IDD_EMPTY_TOOL));
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateShiftTool);
    ASSERT_EQ(tool->m_Markers.GetNumPoints(), 16);
    // A drag before the first pick is refused.
    const float P[3] = {3.0f, 0.0f, 5.0f};
    // No slice has been picked yet, and the picked index as it stands must be refused without a
    // re-meshing.
    EXPECT_FALSE(tool->MovePoint(tool->m_nPickedSlice, P));
    EXPECT_TRUE(calls.empty());
    // Slice 0 moves out to its last point; slices 1 .. 3 and 13 .. 15 follow, the others stay.
    View().m_OpenGLFunc.SetAxes(std::array<float, 3>{1, 0, 0}.data(), std::array<float, 3>{0, 1, 0}.data(),
                                std::array<float, 3>{0, 0, -1}.data());
    // The point lies at z = 5 and the slices at z = 0. With the axes just set, z is the viewing
    // depth, so x = 4 and y = 0 decide and the nearest point of slice 0 is its last one.
    const float far[3] = {4.0f, 0.0f, 5.0f};
    ASSERT_TRUE(tool->MovePoint(0, far));
    // A reference to the tool's own list, so it also shows what later drags change.
    auto& chosen = tool->m_pTriangulation->m_PLIndices;
    EXPECT_EQ(chosen[0], 10);
    // The slice points nearest to the chords from (4, 0) to the chosen points of slices 4 and 12.
    const std::pair<int, int> followed[] = {{1, 4}, {2, 2}, {3, 2}, {15, 4}, {14, 2}, {13, 2}};
    // Slice 1 stands at 22.5 degrees. The chord from (4, 0) to (0, 3) crosses its ray at radius
    // 2.79, nearest to index 4 at 2.8. Slices 2 and 3 are crossed at 2.42 and 2.48, nearest to
    // index 2 at 2.4. Slices 15, 14 and 13 mirror them.
    for (const auto& [s, k] : followed)
        EXPECT_EQ(chosen[s], k) << s;
    // Slices 4 and 12 are the fixed ends of the two chords and keep their index like those between
    // them.
    for (int s = 4; s <= 12; ++s)
        EXPECT_EQ(chosen[s], 5) << s;
    EXPECT_FLOAT_EQ(tool->m_Markers.GetPoint(0)->x, 4.0f);
    // Seven slices changed, yet the drag re-meshes once, after all of them have their new index.
    ASSERT_EQ(calls.size(), 1u);
    // The same slice point again does not re-mesh; all drags are one undo step.
    tool->MovePoint(0, far);
    EXPECT_EQ(calls.size(), 1u);
    // Radius 2.4 is index 2 of slice 0, a new choice, so this drag has to mesh again.
    const float back[3] = {2.4f, 0.0f, 5.0f};
    tool->MovePoint(0, back);
    EXPECT_EQ(calls.size(), 2u);
    std::string name;
    Doc().m_Undo.GetMenuName(name);
    EXPECT_EQ(name, "Move Prepline Point");
    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    // One undo has to take back both drags; a step for each would leave the first in place.
    Doc().OnEditUndo();
    std::vector<CQNLObject*> objects;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        objects.push_back(o);
    // ASSERT, because the next lines index the list.
    ASSERT_EQ(objects.size(), 1u);
    // The pointer is only compared, never followed. The undo brings back another object under the
    // same name.
    EXPECT_NE(objects[0], result) << "the edited result left";
    EXPECT_EQ(objects[0]->GetName(), "Stump") << "the result as it was came back";
}

TEST_F(PreplineTools, MovePLPointRefusesFewerThanFourSlices)
{
    auto* result = new CObjTriangCloud(0, true);
    Doc().AddObject(nullptr, result, 0);
    std::vector<std::vector<int>> calls;
    // Three slices are too few for the tool to move a neighbour along. It still opens, but refuses
    // each drag.
    auto* tool = new CMovePLPointDlg(std::make_unique<CSliceDouble>(3, &calls), result);
    ASSERT_TRUE(tool->Create(IDD_EMPTY_TOOL));
    const float P[3] = {3.0f, 0.0f, 5.0f};
    // The picked slice and the point are valid here, so the refusal comes from the number of
    // slices.
    EXPECT_FALSE(tool->MovePoint(0, P));
    EXPECT_TRUE(calls.empty());
    tool->OnKeyDown(VK_ESCAPE, 1, 0);
}

// The correction dialog with the detection issue's services replaced.
class CCorrectionDouble : public CPLInlayCorrectionDlg {
public:
    // What RunDetector returns: 0 hands over m_Found, anything else counts as a failed detection.
    int m_nDetection = 0;
    // What SegmentCloud returns; like the detection it succeeds with 0.
    int m_nSegmentation = 0;
    CObjPtCloud m_Found;

protected:
    int RunDetector(CObjPtCloud* line) override
    {
        // On failure the line is left as it was passed in, so the dialog gets no points from a
        // failed run.
        if (m_nDetection == 0)
            line->m_Points = m_Found.m_Points;
        return m_nDetection;
    }
    int SegmentCloud(CObjPtCloud* model, CObjPtCloud*, CObjPtCloud* cap, CObjPtCloud* jaw) override
    {
        if (m_nSegmentation != 0)
            return m_nSegmentation;
        // The first two points become the cap and the rest the jaw. The model must have at least
        // two points; the sum of both parts is the model's count.
        cap->m_Points.assign(model->m_Points.begin(), model->m_Points.begin() + 2);
        jaw->m_Points.assign(model->m_Points.begin() + 2, model->m_Points.end());
        return 0;
    }
};

class PLCorrection : public PreplineTools {
protected:
    CObjPtCloud* AddScanCloud()
    {
        auto* scan = new CObjPtCloud;
        CObjTriMesh sheet;
        MakeSheet(sheet, 20, 20, 0.5f, 0.0f, -5.0f, -5.0f);
        // Only the points are taken over, so the scan is a point list without triangles, which the
        // dialog treats differently from a mesh.
        scan->m_Points = sheet.m_Points;
        scan->SetName("Inlay");
        // A colour unlike the grey the dialog gives the model, so the tests can see it restored.
        scan->SetColor(0x336699);
        scan->CalcBoundingBox();
        Doc().AddObject(nullptr, scan, 0);
        return scan;
    }
    CCorrectionDouble* Open(CQNLObject* model, int mode, int detection)
    {
        auto* dlg = new CCorrectionDouble;
        dlg->m_nDetectionMode = mode;
        // The doubles have to be set before Create, because the detection runs while the dialog is
        // being created.
        dlg->m_nDetection = detection;
        // Circle gives away a new object; the unique_ptr frees it once its points are copied.
        std::unique_ptr<CObjPtCloud> found(Circle(60, 2.0f, "found"));
        dlg->m_Found.m_Points = found->m_Points;
        dlg->SetObjects({model});
        EXPECT_TRUE(dlg->Create(IDD_PL_CORRECTION));
        return dlg;
    }
};

TEST_F(PLCorrection, AcceptOnAPointListGivesJawCapAndAVisiblePrepline)
{
    CObjPtCloud* scan = AddScanCloud();
    CCorrectionDouble* dlg = Open(scan, 1, 0);
    EXPECT_EQ(scan->GetColor(), 0xC0C0C0) << "the model is grey while the dialog is open";
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PLC_CORRECT));
    // Asked for right after a successful detection, so a missing line is not what disables it.
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PLC_ALTERNATIVES)) << "alternatives only for stumps";
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "Freehand, correct, accept or cancel prepline detection");
    dlg->UserClick(IDOK);
    // Results are looked up by group. A second object of the same group would replace the first in
    // this map.
    std::map<std::string, CQNLObject*> byGroup;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        byGroup[o->GetGroupName()] = o;
    // Checked before the lookups below, because operator[] would add a null entry for a missing
    // group.
    ASSERT_TRUE(byGroup.count("Jaw") && byGroup.count("Cap") && byGroup.count("Prepline"));
    EXPECT_EQ(byGroup["Cap"]->GetColor(), 255);
    EXPECT_TRUE(byGroup["Prepline"]->IsVisible());
    EXPECT_EQ(byGroup["Prepline"]->GetColor(), 0xFFFF);
    EXPECT_EQ(byGroup["Prepline"]->m_DisplayFlags, 2 | 4);
    // The double gives two points to the cap, so the jaw has all others.
    EXPECT_EQ(dynamic_cast<CObjPtCloud*>(byGroup["Jaw"])->GetNumPoints(), scan->GetNumPoints() - 2);
    EXPECT_EQ(Doc().m_Objects.FindById(scan->GetId()), nullptr) << "the model went into the undo step";
    // The model gets its own colour back on its way out, so the undo returns it as it was and not
    // in grey.
    EXPECT_EQ(scan->GetColor(), 0x336699);
    Doc().OnEditUndo();
    EXPECT_NE(Doc().m_Objects.FindById(scan->GetId()), nullptr);
    // The undo also takes away jaw, cap and line, leaving the scan alone.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
}

TEST_F(PLCorrection, AFailedDetectionKeepsAcceptDisabled)
{
    CObjPtCloud* scan = AddScanCloud();
    // Any result but 0 is a failure, whichever sign it has.
    for (int result : {-1, 1}) {
        HeadlessUI().m_Messages.clear();
        CCorrectionDouble* dlg = Open(scan, 1, result);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Automatic prepline detection in Inlay failed"});
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK)) << result;
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PLC_CORRECT)) << result;
        EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PLC_FREEHAND)) << result;
        EXPECT_EQ(HeadlessUI().m_StatusText[1], "Freehand or cancel prepline detection");
        // The same scan serves both turns, so each has to leave it as it found it.
        dlg->UserClick(IDCANCEL);
        EXPECT_EQ(scan->GetColor(), 0x336699);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    }
}

TEST_F(PLCorrection, AFailedCutKeepsTheLineAndThePreviousUndoStep)
{
    CObjPtCloud* scan = AddScanCloud();
    // An older step with a recorded change, so its name shows whether the failed cut put a step of
    // its own on top.
    Doc().m_Undo.Begin("Earlier");
    Doc().m_Undo.RecordVisibility(scan->GetId(), 1);
    CCorrectionDouble* dlg = Open(scan, 1, 0);
    // Can be set after Open, since the cut runs only on OK.
    dlg->m_nSegmentation = -1;
    dlg->UserClick(IDOK);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not segment object Inlay"});
    EXPECT_EQ(UndoName(), "Earlier");
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    ASSERT_NE(dlg->m_pWorkingLine, nullptr);
    EXPECT_FALSE(dlg->m_pWorkingLine->m_Points.empty()) << "the line stays to be corrected";
    // The failed OK did not close the dialog, so the user can correct the line or cancel, as the
    // test does next.
    EXPECT_EQ(Doc().m_nToolActive, 1);
    dlg->UserClick(IDCANCEL);
}

TEST_F(PLCorrection, AMeshInModeOneIsReadAsItsVertexCloud)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 4, 4, 1.0f);
    mesh->SetName("Cavity");
    Doc().AddObject(nullptr, mesh, 0);
    // The real services: no detector in this build, so detection fails cleanly.
    auto* dlg = new CPLInlayCorrectionDlg;
    dlg->m_nDetectionMode = 1;
    dlg->SetObjects({mesh});
    ASSERT_TRUE(dlg->Create(IDD_PL_CORRECTION));
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Automatic prepline detection in Cavity failed"});
    // The mesh itself is not converted; its vertices are read into the cloud of the curve tool,
    // one point for each.
    EXPECT_EQ(dlg->m_CurveTool.m_VertexCloud.GetNumPoints(), mesh->GetNumPoints());
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    dlg->UserClick(IDCANCEL);
}

TEST_F(PLCorrection, FreehandThenEscLeavesAnEmptyLineAndOneVersion)
{
    CObjPtCloud* scan = AddScanCloud();
    CCorrectionDouble* dlg = Open(scan, 1, 0);
    // Taken before Freehand empties the working line, to compare with the stored version.
    const size_t detected = dlg->m_pWorkingLine->m_Points.size();
    // Freehand empties the line; ESC leaves it empty (nothing committed).
    dlg->UserClick(IDC_PLC_FREEHAND);
    EXPECT_TRUE(dlg->m_pWorkingLine->m_Points.empty());
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    dlg->OnEscape(VK_ESCAPE, 1, 0);
    EXPECT_EQ(dlg->m_nState, 1);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "Freehand or cancel prepline detection");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PLC_PREVIOUS)) << "only one version so far";
    EXPECT_EQ(dlg->m_Versions.size(), 1u);
    // The one version is the detected line with its 60 points, not the emptied one, so the ESC
    // stored nothing.
    EXPECT_EQ(dlg->m_Versions[0]->m_Points.size(), detected);
    dlg->UserClick(IDCANCEL);
}

} // namespace
