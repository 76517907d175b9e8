// The framework commands of the polyline and polygon meshers run through the dispatcher with
// scripted dialogs: "Mesh Polylines" by strips (33321), "Mesh Polygons" (33340) and "Mesh
// Polylines" by a best-weight band between two curves (33581).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/support/SectionContours.h"

using namespace fixtures;

namespace {

// The keep dialog is modal, so a test calls AnswerKeep before the step that opens it. The queued
// script then fills m_Caption and m_nKeepStart, which the test reads once the command has
// returned.
class MeshingCommands : public MeshCommandFixture {
protected:
    // Adds a copy of the line to the document under the name (group "Defined"), flagged as a
    // closed line when asked.
    CObjPtCloud* AddLine(const CObjPtCloud& line, std::string name, bool closed)
    {
        // The document gets its own heap copy, so the caller's line survives DeleteAllObjects and
        // can be added again on the next pass of a keep loop.
        auto* object = new CObjPtCloud(line);
        object->SetName(std::move(name));
        object->SetGroupName("Defined");
        if (closed)
            object->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    // The keep-old-data dialog: its template and caption are recorded, its box set to keep.
    void AnswerKeep(int keep)
    {
        // keep is captured by value because the script runs after AnswerKeep has returned.
        HeadlessDialogs().m_ModalScript.push_back([this, keep](CQNLDialog& d) {
            m_Caption = d.GetWindowText();
            // Read before any click, so this is the state the dialog opened with.
            m_nKeepStart = d.IsDlgButtonChecked(1015);
            // A click toggles the box, so it is clicked only when its state differs from the
            // wanted one.
            if (d.IsDlgButtonChecked(1015) != keep)
                d.UserClick(1015);
            d.UserClick(IDOK);
        });
    }
    // Results are told from inputs by group name alone: AddLine files its lines under "Defined",
    // so they are not counted here.
    std::vector<CQNLObject*> Meshed()
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == "Meshed")
                out.push_back(o);
        return out;
    }
    // A closed section contour of the lower jaw and a shrunk, raised copy of it.
    void JawLines(CObjPtCloud& contour, CObjPtCloud& offset)
    {
        // The ASSERT macros return from the enclosing function, which is why this helper returns
        // void and hands its lines back through references.
        const CObjTriMesh* scan = sections::Scan("lower_full_16k.ply");
        ASSERT_NE(scan, nullptr);
        CObjTriMesh mesh(*scan);
        float normal[3];
        sections::ClosedContour(mesh, contour, normal);
        ASSERT_GE(contour.GetNumPoints(), 30);
        sections::Shrunk(contour, 0.85f, normal, offset);
    }

    std::string m_Caption;
    // -1 is neither state of the box, so until a first script has run it cannot pass for a real
    // answer.
    int m_nKeepStart = -1;
};

} // namespace

TEST_F(MeshingCommands, StripBetweenTwoJawLinesUnderItsUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud contour;
    CObjPtCloud offset;
    JawLines(contour, offset);
    // Both answers run on a fresh document, since the keep box decides whether the two source
    // lines stay beside the mesh.
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        Doc().DeleteAllObjects();
        HeadlessDialogs().Reset();
        CObjPtCloud* first = AddLine(contour, "Contour", true);
        CObjPtCloud* second = AddLine(offset, "Offset", true);
        AnswerKeep(keep);
        RunOn(33321, {first, second});
        ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{137});
        EXPECT_EQ(m_Caption, "Mesh Polylines");
        EXPECT_EQ(m_nKeepStart, 1);
        const auto meshed = Meshed();
        ASSERT_EQ(meshed.size(), 1u);
        auto* mesh = dynamic_cast<CObjTriMesh*>(meshed[0]);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetName(), "Contour");
        EXPECT_EQ(mesh->GetColor(), 0xFFFFFF);
        EXPECT_EQ(mesh->GetDisplayMode(), 14);
        EXPECT_EQ(mesh->GetNumPoints(), contour.GetNumPoints() + offset.GetNumPoints());
        // In a closed band each edge of either line carries one triangle, and a closed line has as
        // many edges as points. Lines of 30 and 30 points would give 60 triangles on 60 points,
        // with no point added.
        EXPECT_EQ(mesh->GetNumTriangles(), contour.GetNumPoints() + offset.GetNumPoints());
        EXPECT_NE(mesh->GetEdges(), nullptr);
        EXPECT_EQ(UndoText(), "Undo Mesh Polylines\tCtrl+Z");
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        // Keeping leaves two lines and the mesh, 3 objects; otherwise the mesh stands alone.
        EXPECT_EQ(Objects().size(), keep ? 3u : 1u);
        Doc().OnUndo();
        // One undo step covers the whole command: it takes the mesh away and, when the lines were
        // not kept, brings both back.
        EXPECT_EQ(Objects().size(), 2u);
    }
}

TEST_F(MeshingCommands, StripCommandSelections)
{
    CObjPtCloud a;
    CObjPtCloud b;
    CObjPtCloud c;
    // The three circles differ in point count, so the sums checked below show which lines were
    // joined.
    Circle(a, 12, 3.0f);
    Circle(b, 9, 2.0f);
    Circle(c, 6, 1.0f);
    CObjPtCloud* la = AddLine(a, "A", true);
    CObjPtCloud* lb = AddLine(b, "B", true);
    CObjPtCloud* lc = AddLine(c, "C", true);
    CObjPtCloud* ld = AddLine(c, "D", true);

    // One line: nothing is asked, nothing happens.
    RunOn(33321, {la});
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());
    EXPECT_TRUE(Meshed().empty());

    // Four lines: refused with the message.
    AnswerKeep(1);
    RunOn(33321, {la, lb, lc, ld});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Meshing polylines failed!"});
    EXPECT_TRUE(Meshed().empty());

    // Three lines: one mesh sharing the middle line.
    HeadlessUI().m_Messages.clear();
    AnswerKeep(1);
    RunOn(33321, {la, lb, lc});
    const auto meshed = Meshed();
    ASSERT_EQ(meshed.size(), 1u);
    auto* mesh = dynamic_cast<CObjTriMesh*>(meshed[0]);
    // The middle line's 9 points are counted once, giving 27 points, while its edges serve both
    // bands: 21 + 15 = 36 triangles.
    EXPECT_EQ(mesh->GetNumPoints(), 12 + 9 + 6);
    EXPECT_EQ(mesh->GetNumTriangles(), (12 + 9) + (9 + 6));
    EXPECT_EQ(mesh->GetName(), "A");

    // Cancel changes nothing.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(33321, {la, lb});
    // The one mesh is still that of the three-line run.
    EXPECT_EQ(Meshed().size(), 1u);
}

TEST_F(MeshingCommands, PolygonsAreMeshedOneByOne)
{
    CObjPtCloud square;
    SetPoints(square, {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}});
    CObjPtCloud eight;
    // The corner order makes the outline cross itself: the edge from (0,0) to (2,2) meets the edge
    // from (2,0) to (0,2) at (1,1).
    SetPoints(eight, {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
    CObjPtCloud* good = AddLine(square, "Square", true);
    CObjPtCloud* bad = AddLine(eight, "Eight", true);
    // The crossing polygon goes first, to show that its failure does not keep the next one from
    // being meshed. The 0 in the message matches its place in the selection.
    RunOn(33340, {bad, good});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error meshing cloud 0"});
    auto meshed = Meshed();
    ASSERT_EQ(meshed.size(), 1u);
    auto* mesh = dynamic_cast<CObjTriMesh*>(meshed[0]);
    EXPECT_EQ(mesh->GetName(), "Square");
    EXPECT_EQ(mesh->GetDisplayMode(), 14);
    // A simple polygon of n corners splits into n - 2 triangles, here 4 - 2.
    EXPECT_EQ(mesh->GetNumTriangles(), 2);
    EXPECT_EQ(UndoText(), "Undo Mesh Polygons\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_TRUE(m_pLog->Has("Polygon has self-intersection!\n"));

    HeadlessUI().m_Messages.clear();
    RunOn(33340, {bad});
    // With a single polygon selected the message carries no index.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error meshing cloud"});
    EXPECT_EQ(Meshed().size(), 1u);
}

TEST_F(MeshingCommands, BandAsksForTheSecondLine)
{
    CObjPtCloud outer;
    CObjPtCloud inner;
    Circle(outer, 4, 2.0f);
    Circle(inner, 6, 1.0f);
    CObjPtCloud two;
    SetPoints(two, {{0, 0, 0}, {1, 0, 0}});
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        Doc().DeleteAllObjects();
        HeadlessDialogs().Reset();
        CObjPtCloud* first = AddLine(outer, "Outer", true);
        CObjPtCloud* second = AddLine(inner, "Inner", true);
        // The decoy leaves two candidates for the second curve, so the command has to ask; with
        // one candidate it does not, as the last part of this test shows.
        AddLine(two, "Decoy", false);
        RunOn(33581, {first});
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetPrompt(), "Select 2nd Curve");
        EXPECT_EQ(dlg->GetListedObjects().size(), 2u) << "the first line is not offered again";
        // Queued only now because the keep dialog comes up during OnOK, after the second line has
        // been chosen.
        AnswerKeep(keep);
        dlg->ChooseObjects({second});
        dlg->OnOK();
        EXPECT_EQ(m_Caption, "Mesh Polylines");
        const auto meshed = Meshed();
        ASSERT_EQ(meshed.size(), 1u);
        auto* mesh = dynamic_cast<CObjTriMesh*>(meshed[0]);
        // This command joins both names, where the strip command takes the first line's name only.
        EXPECT_EQ(mesh->GetName(), "OuterInner");
        EXPECT_EQ(mesh->GetDisplayMode(), 14);
        // 4 + 6 points, and as many triangles as the two closed lines have edges.
        EXPECT_EQ(mesh->GetNumPoints(), 10);
        EXPECT_EQ(mesh->GetNumTriangles(), 10);
        EXPECT_EQ(UndoText(), "Undo Mesh polylines\tCtrl+Z");
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        EXPECT_TRUE(m_pLog->Has("Nearest points: "));
        // Kept: three lines and the mesh. Not kept: the decoy and the mesh, as only the two lines
        // used are removed.
        EXPECT_EQ(Objects().size(), keep ? 4u : 2u);
    }
    // Lines of two points fail with the message.
    Doc().DeleteAllObjects();
    HeadlessDialogs().Reset();
    HeadlessUI().m_Messages.clear();
    CObjPtCloud* first = AddLine(two, "Two", false);
    AddLine(inner, "Inner", true);
    // The only other line is taken without asking.
    AnswerKeep(1);
    RunOn(33581, {first});
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Meshing failed!"});
    EXPECT_TRUE(Meshed().empty());
}
