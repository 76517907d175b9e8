// "Create IO Curve" and "Adjust Gingiva Pressure" opened through their dispatcher rows: the arch
// curve's preview follows the edits (a repeated value rebuilds nothing, a click on OK leaves the
// edit being typed into first) and lands as "Jaw Curve"; the pressure follows slider and field with the field's
// range message, moves the vertices by their weights, and only OK after a change opens a step.
#include "tests/tools/ScriptedViewFixture.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "registration/CIOJawCurve.h"
#include "resources/IntraoralIds.h"
#include "tests/support/DocumentObjects.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CGingivaPressureDlg.h"
#include "tools/intraoral/CIOCreateCrvDlg.h"

namespace {

class IntraoralTools : public ScriptedViewFixture {
protected:
    template <class T>
    T* Add(T* object, const char* name)
    {
        return AddNamedObject(Doc(), object, name);
    }
    // A scan of the shared data, read from its file.
    CObjTriMesh* AddScan(const char* file, const char* name)
    {
        auto* mesh = new CObjTriMesh;
        EXPECT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath(std::string("dental/") + file), mesh), 0);
        return Add(mesh, name);
    }
};

} // namespace

TEST_F(IntraoralTools, ArchCurveFollowsTheEditsAndOkAddsItAsJawCurve)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("upper_gap_16k.ply", "Upper");
    auto* tool = OpenTool<CIOCreateCrvDlg>(33460, scan);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 444);
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOCRV_LINE_LENGTH), "33.0");
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOCRV_RADIUS), "18.5");
    EXPECT_EQ(tool->m_Preview.GetNumPoints(), 2 * (66 + 48) + 1);
    EXPECT_EQ(tool->m_Preview.GetDisplayMode(), CQNLObject::kPolyline);
    const CQNLPt anchor = scan->m_Points[0];
    EXPECT_NEAR(tool->m_Preview.m_Points[0].x, anchor.x, 1e-3f);
    EXPECT_NEAR(tool->m_Preview.m_Points[0].y, anchor.y, 1e-3f);
    for (const CQNLPt& p : tool->m_Preview.m_Points)
        ASSERT_NEAR(p.z, anchor.z, 1e-3f);

    // The same value again rebuilds nothing; a new one does.
    {
        CMonitorLogCapture log;
        tool->UserSetText(IDC_IOCRV_LINE_LENGTH, "33");
        tool->UserLeaveEdit(IDC_IOCRV_LINE_LENGTH);
        EXPECT_FALSE(log.Has("Line length = ")) << log.Text();
        tool->UserSetText(IDC_IOCRV_LINE_LENGTH, "10");
        tool->UserLeaveEdit(IDC_IOCRV_LINE_LENGTH);
        EXPECT_TRUE(log.Has("Line length = 10.000000, angle = 17.000000\u00b0, circle radius = 18.500000\n"));
        HeadlessUI().m_Messages.clear();
        tool->UserSetText(IDC_IOCRV_HALF_ANGLE, "no number");
        tool->UserLeaveEdit(IDC_IOCRV_HALF_ANGLE);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 0 and 180."});
        EXPECT_EQ(tool->GetDlgItemText(IDC_IOCRV_HALF_ANGLE), "17.0");
    }
    EXPECT_EQ(tool->m_Preview.GetNumPoints(), 2 * (20 + 48) + 1);
    EXPECT_EQ(tool->m_fHalfLineAngle, 17.0f);

    // The radius typed last is taken by OK without leaving its edit.
    tool->UserSetText(IDC_IOCRV_RADIUS, "10");
    tool->UserClick(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    const std::vector<CQNLObject*> created = InGroup("Created");
    ASSERT_EQ(created.size(), 1u);
    auto* curve = dynamic_cast<CObjPtCloud*>(created[0]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetName(), "Jaw Curve");
    EXPECT_EQ(curve->GetDisplayMode(), CQNLObject::kPolyline);
    const int arc = static_cast<int>(std::ceil((3.14159265 / 2 - 17.0 * 3.14159265 / 180) * 10.0 / 0.5));
    EXPECT_EQ(curve->GetNumPoints(), 2 * (20 + arc) + 1);
    EXPECT_TRUE(InDocument(scan));
    Doc().OnEditUndo();
    EXPECT_TRUE(InGroup("Created").empty());

    // Cancel adds nothing.
    tool = OpenTool<CIOCreateCrvDlg>(33460, scan);
    ASSERT_NE(tool, nullptr);
    tool->UserClick(IDCANCEL);
    EXPECT_EQ(CountObjects(), 1);
}

// The three edits are number fields: text, "nan", an empty field and values outside their ranges
// are refused with the range message when the edit is left, and the value and preview in force
// stay. Within the ranges a line length of 0 (no legs) and a half angle of 90 degrees or more (no
// arc) are taken; values that would make a curve of more than CIOJawCurve::kMaxPoints points are
// refused with the tool's own message. OK adds the preview as it stands: a value typed but not
// taken is not read.
TEST_F(IntraoralTools, ArchCurveEditsAreNumberFieldsWithinTheirRanges)
{
    auto* anchor = new CObjPtCloud;
    anchor->AddPoint(CQNLPt{});
    Add(anchor, "Anchor");
    auto* tool = OpenTool<CIOCreateCrvDlg>(33460, anchor);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->m_Preview.GetNumPoints(), 2 * (66 + 48) + 1);
    const std::string length = "Please enter a number between 0 and 1000.";
    const std::string angle = "Please enter a number between 0 and 180.";
    const std::string radius = "Please enter a number between 0.001 and 1000.";
    const std::string tooMany = "The curve would have more than 10000 points.";
    struct Case {
        int id;
        const char* typed;
        std::string message; // empty: taken
        int points;          // the preview's points after it (0: as before)
    };
    const Case cases[] = {
        {IDC_IOCRV_LINE_LENGTH, "abc", length, 0},
        {IDC_IOCRV_LINE_LENGTH, "", length, 0},
        {IDC_IOCRV_LINE_LENGTH, "nan", length, 0},
        {IDC_IOCRV_LINE_LENGTH, "-1", length, 0},
        {IDC_IOCRV_LINE_LENGTH, "inf", length, 0},
        {IDC_IOCRV_LINE_LENGTH, "3000", length, 0},
        {IDC_IOCRV_RADIUS, "0", radius, 0},
        {IDC_IOCRV_RADIUS, "-1", radius, 0},
        {IDC_IOCRV_RADIUS, "1e30", radius, 0},
        {IDC_IOCRV_RADIUS, "nan", radius, 0},
        {IDC_IOCRV_HALF_ANGLE, "", angle, 0},
        {IDC_IOCRV_HALF_ANGLE, "-5", angle, 0},
        {IDC_IOCRV_HALF_ANGLE, "181", angle, 0},
        {IDC_IOCRV_LINE_LENGTH, "0", "", 2 * 48 + 1},
        {IDC_IOCRV_HALF_ANGLE, "90", "", 1},
        {IDC_IOCRV_HALF_ANGLE, "135", "", 1},
        {IDC_IOCRV_LINE_LENGTH, "33", "", 2 * 66 + 1},
        {IDC_IOCRV_HALF_ANGLE, "0", "", 2 * (66 + 59) + 1},
        {IDC_IOCRV_RADIUS, "1000", "", 2 * (66 + 3142) + 1},
        {IDC_IOCRV_LINE_LENGTH, "1000", tooMany, 0}, // 2 x (2000 + 3142) + 1 points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\" into " + std::to_string(c.id));
        HeadlessUI().Reset();
        const int before = tool->m_Preview.GetNumPoints();
        const float values[3] = {tool->m_fLineLength, tool->m_fHalfLineAngle, tool->m_fCircleRadius};
        const std::string shown = tool->GetDlgItemText(c.id);
        tool->UserSetText(c.id, c.typed);
        tool->UserLeaveEdit(c.id);
        if (c.message.empty()) {
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
            EXPECT_EQ(tool->m_Preview.GetNumPoints(), c.points);
            continue;
        }
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message});
        // The range's refusal puts the text back, the tool's own shows the value in force.
        EXPECT_EQ(tool->GetDlgItemText(c.id), c.message == tooMany ? "33.0" : shown);
        EXPECT_EQ(tool->m_fLineLength, values[0]);
        EXPECT_EQ(tool->m_fHalfLineAngle, values[1]);
        EXPECT_EQ(tool->m_fCircleRadius, values[2]);
        EXPECT_EQ(tool->m_Preview.GetNumPoints(), before);
    }
    // A value typed but not taken is not read by the tool's OK: the preview lands as it stands.
    const int points = tool->m_Preview.GetNumPoints();
    tool->SetDlgItemText(IDC_IOCRV_RADIUS, "10");
    tool->OnOK();
    const std::vector<CQNLObject*> created = InGroup("Created");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(dynamic_cast<CObjPtCloud*>(created[0])->GetNumPoints(), points);
}

TEST_F(IntraoralTools, GingivaPressureMovesTheWeightedVerticesAndOkAddsTheAdjustedMesh)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.ply", "Lower");
    scan->CalcNormals();
    const std::vector<CQNLPt> before = scan->m_Points;
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(scan->GetId()));

    auto* tool = OpenTool<CGingivaPressureDlg>(33600, scan);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 484);
    EXPECT_EQ(tool->GetDlgItemText(IDC_GP_PRESSURE), "0.000");
    EXPECT_EQ(tool->GetPos(IDC_GP_SLIDER), 100);

    tool->UserSetText(IDC_GP_PRESSURE, "0.3");
    tool->UserLeaveEdit(IDC_GP_PRESSURE);
    EXPECT_EQ(tool->GetPos(IDC_GP_SLIDER), 160);
    tool->UserSetText(IDC_GP_PRESSURE, "0.7");
    tool->UserLeaveEdit(IDC_GP_PRESSURE);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between -0.500 and 0.500");
    EXPECT_EQ(tool->GetDlgItemText(IDC_GP_PRESSURE), "0.3") << "the last value taken is back";
    EXPECT_FLOAT_EQ(tool->m_fPressure, 0.3f);

    tool->UserMoveSlider(IDC_GP_SLIDER, 0);
    EXPECT_EQ(tool->GetDlgItemText(IDC_GP_PRESSURE), "-0.500");
    const float pressure = -0.5f;
    auto moved = [&](int v) {
        const CQNLPt &a = before[v], &b = scan->m_Points[v];
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    for (int v : {0, 19, 20, 39, 400})
        EXPECT_EQ(moved(v), 0.0f) << v;
    for (int v : {9, 10, 29, 30, 409}) {
        EXPECT_NEAR(moved(v), std::fabs(pressure), 1e-4f) << v;
        // Against the normal for a negative pressure.
        const CQNLPt &a = before[v], &b = scan->m_Points[v];
        EXPECT_LT((b.x - a.x) * a.nx + (b.y - a.y) * a.ny + (b.z - a.z) * a.nz, 0.0f);
    }
    EXPECT_NEAR(moved(5), 0.582f * 0.5f, 1e-4f);

    tool->UserClick(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    const std::vector<CQNLObject*> adjusted = InGroup("Adjusted");
    ASSERT_EQ(adjusted.size(), 1u);
    auto* result = dynamic_cast<CObjTriMesh*>(adjusted[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetName(), "Lower");
    EXPECT_NEAR(result->m_Points[10].x - before[10].x, -0.5f * before[10].nx, 1e-4f);
    EXPECT_FALSE(InDocument(scan)) << "the adjusted copy replaced the mesh";
    EXPECT_EQ(scan->m_Points[10].x, before[10].x) << "the mesh kept in the step is as it was";
    EXPECT_EQ(UndoName(), "Adjust Gingiva Pressure");
    Doc().OnEditUndo();
    EXPECT_TRUE(InDocument(scan));
    EXPECT_TRUE(InGroup("Adjusted").empty());
}

TEST_F(IntraoralTools, GingivaPressureClosedWithoutAChangeLeavesTheMeshAndThePreviousStep)
{
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 10, 4);
    Add(sheet, "Profile");
    const std::vector<CQNLPt> before = sheet->m_Points;
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(sheet->GetId()));

    // ESC after a change: the mesh comes back unchanged and the earlier step stays.
    auto* tool = OpenTool<CGingivaPressureDlg>(33600, sheet);
    ASSERT_NE(tool, nullptr);
    tool->UserMoveSlider(IDC_GP_SLIDER, 200);
    EXPECT_EQ(tool->GetDlgItemText(IDC_GP_PRESSURE), "0.500");
    EXPECT_NEAR(sheet->m_Points[9].z, 0.5f, 1e-5f);
    tool->OnEscape(27, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    // OK without a change: nothing either.
    tool = OpenTool<CGingivaPressureDlg>(33600, sheet);
    ASSERT_NE(tool, nullptr);
    tool->UserSetText(IDC_GP_PRESSURE, "abc");
    tool->UserLeaveEdit(IDC_GP_PRESSURE);
    EXPECT_EQ(tool->GetDlgItemText(IDC_GP_PRESSURE), "0.000");
    tool->UserClick(IDOK);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(sheet->m_Points[i].z, before[i].z) << i;
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_TRUE(InDocument(sheet));
    EXPECT_EQ(UndoName(), "Earlier Step");
}
