// Interactive Transformation: the tool opened through its command on a headless view, driven by
// drag and key events: Enter without a step, ESC after steps, a free drag across the shorter
// side of the view on a real scan, a translation, Enter with a change and the help text key.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/view/DragRotation.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CAlignInteractiveDlg.h"

namespace {

// Runs the tool on a 200 x 120 view: a test adds meshes, opens the tool on them, sends drags
// straight to the tool and keys through the view, then checks the document and the undo name.
// Tool() asks the view again on each call, so a null result after Enter or ESC shows that the tool
// has closed. Source meshes are still read through their pointers while the copies stand in for
// them in the document.
class AlignInteractive : public ViewFixture {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 120; }
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The expected shifts and the rotation rule in the tests below use the same 0.5, so the
        // numbers must change together.
        App().m_fAlignFactor = 0.5f;
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave the tool open; it is cancelled here
        // while the view and document still exist.
        if (Tool())
            Tool()->OnEscape(27, 1, 0);
        ViewFixture::TearDown();
    }
    CAlignInteractiveDlg* Tool() { return dynamic_cast<CAlignInteractiveDlg*>(View().GetActiveElement()); }
    CObjTriMesh* AddBox(const std::string& name)
    {
        auto* box = new CObjTriMesh;
        MakeBox(*box, -1, -1, -1, 1, 2, 3);
        Doc().AddObject(nullptr, box, 0);
        box->SetName(name);
        return box;
    }
    void Open(const std::vector<CQNLObject*>& objects)
    {
        Fit();
        Doc().m_Selection1 = objects;
        // The command's row is called directly with the document, so the selection has to be set
        // first.
        const CQNLCommandRow* row = CQNLCommandRows::Get().Find(33273);
        ASSERT_NE(row, nullptr);
        (*row)(Doc());
        ASSERT_NE(Tool(), nullptr);
    }
    // A left drag of dx pixels in steps of 10 from the middle of the view.
    void LeftDrag(int dx)
    {
        const int y = Height() / 2;
        int x = 40;
        Tool()->OnDrag(x, y, 1);
        // The first call marks the start at x = 40. A dx of 60 then gives six moves and ends at x
        // = 100; a dx that is no multiple of 10 is rounded up, so 25 moves 30 pixels.
        for (int moved = 0; moved < dx; moved += 10) {
            x += 10;
            Tool()->OnDrag(x, y, 1);
        }
        Tool()->OnDragEnd(x, y);
    }
    std::string UndoStep()
    {
        std::string step;
        Doc().m_Undo.GetMenuName(step);
        return step;
    }
};

TEST_F(AlignInteractive, EnterWithoutAStepLeavesTheDocumentAsBefore)
{
    CObjTriMesh* box = AddBox("box");
    const int id = box->GetId();
    // A known step on the undo list, so that the name read at the end shows whether the tool left
    // a step of its own.
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(id));
    Open({box});
    ASSERT_EQ(Tool()->m_Copies.size(), 1u);
    EXPECT_EQ(Tool()->m_Copies[0]->GetGroupName(), "Orientated");
    EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr) << "the copy stands in the source's place";
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateManipulation);
    View().OnKeyDown(13, 1, 0);
    EXPECT_EQ(Tool(), nullptr);
    // Compares pointers: the source object itself must return, not a copy carrying its id.
    EXPECT_EQ(Doc().m_Objects.FindById(id), box);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_EQ(UndoStep(), "Earlier Step");
}

TEST_F(AlignInteractive, EscapeAfterStepsBringsTheSourcesBackAndKeepsThePreviousStep)
{
    CObjTriMesh* a = AddBox("a");
    CObjTriMesh* b = AddBox("b");
    const CObjTriMesh before(*a);
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(a->GetId()));
    Open({a, b});
    LeftDrag(60);
    EXPECT_TRUE(Tool()->m_bModified);
    EXPECT_NE(static_cast<CObjTriMesh*>(Tool()->m_Copies[0])->m_Points[0].x, before.m_Points[0].x);
    View().OnKeyDown(27, 1, 0);
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(a->GetId()), a);
    EXPECT_EQ(Doc().m_Objects.FindById(b->GetId()), b);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    // Exact equality: the source must come back with its old coordinates, without even the
    // rounding of a turn there and back.
    EXPECT_EQ(a->m_Points[0].x, before.m_Points[0].x);
    EXPECT_EQ(UndoStep(), "Earlier Step");
}

TEST_F(AlignInteractive, EnterAfterATranslationKeepsTheCopiesInOneUndoStep)
{
    CObjTriMesh* box = AddBox("box");
    const int id = box->GetId();
    Open({box});
    float S[3], P[3];
    // Both cursor positions are unprojected at one depth, so P - S is the world shift of 40
    // pixels; at factor 0.5 the objects move half of it.
    View().m_OpenGLFunc.UnProject(50, 60, 0.1, S[0], S[1], S[2]);
    View().m_OpenGLFunc.UnProject(90, 60, 0.1, P[0], P[1], P[2]);
    const float centreBefore[3] = {Tool()->m_Centre[0], Tool()->m_Centre[1], Tool()->m_Centre[2]};
    Tool()->OnRightDrag(50, 60, 2);
    Tool()->OnRightDrag(70, 60, 2);
    // The end position counts too: the shift runs from 50 to 90, not just to the last drag event
    // at 70.
    Tool()->OnTransformEnd(90, 60);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Tool()->m_Centre[i] - centreBefore[i], 0.5f * (P[i] - S[i]), 1e-4f)
            << "the objects follow the cursor at the align factor's speed";
    // Kept in a local because Tool() is null after Enter, while the copy is still looked up after
    // that.
    CObjTriMesh* copy = static_cast<CObjTriMesh*>(Tool()->m_Copies[0]);
    EXPECT_NEAR(copy->m_Points[0].x - box->m_Points[0].x, 0.5f * (P[0] - S[0]), 1e-4f);

    const bool help = Tool()->m_bHelpShown;
    View().OnKeyDown(73, 1, 0);
    EXPECT_NE(Tool()->m_bHelpShown, help) << "I toggles the help text";
    View().OnKeyDown(13, 1, 0);
    EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(copy->GetId()), copy);
    EXPECT_EQ(UndoStep(), "Orientate Mesh");
    Doc().m_Undo.Undo();
    EXPECT_EQ(Doc().m_Objects.FindById(id), box);
    EXPECT_EQ(Doc().m_Objects.FindById(copy->GetId()), nullptr);
}

TEST_F(AlignInteractive, AFreeDragAcrossTheShorterSideTurnsARealScanByNinetyDegrees)
{
    const std::string path = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "shared scan folder absent";
    auto* scan = new CObjTriMesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(path, scan), 0);
    scan->CalcBoundingBox();
    scan->CalcNormals();
    Doc().AddObject(nullptr, scan, 0);
    Open({scan});
    const float c[3] = {Tool()->m_Centre[0], Tool()->m_Centre[1], Tool()->m_Centre[2]};
    // Only the axis of this rule is used below, to split each offset into parts along and across
    // it.
    const CQNLDragRotation rule = QnlFreeDragRotation(View(), 10, 0, 0.5f);
    // The shorter side is 120 pixels, so the quarter turn is built up from twelve moves of 10.
    LeftDrag(std::min(Width(), Height()));
    const CObjTriMesh* copy = static_cast<CObjTriMesh*>(Tool()->m_Copies[0]);
    // Each vertex's offset across the axis turns by a quarter turn.
    int checked = 0;
    // Samples every 997th vertex and relies on the copy keeping the scan's vertex order.
    for (size_t i = 0; i < scan->m_Points.size(); i += 997) {
        const CQNLPt& p = scan->m_Points[i];
        const CQNLPt& q = copy->m_Points[i];
        float u[3] = {p.x - c[0], p.y - c[1], p.z - c[2]}, v[3] = {q.x - c[0], q.y - c[1], q.z - c[2]};
        const float ua = u[0] * rule.axis[0] + u[1] * rule.axis[1] + u[2] * rule.axis[2];
        const float va = v[0] * rule.axis[0] + v[1] * rule.axis[1] + v[2] * rule.axis[2];
        for (int k = 0; k < 3; ++k) {
            u[k] -= ua * rule.axis[k];
            v[k] -= va * rule.axis[k];
        }
        const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const float lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Offsets this close to the axis give no dependable angle, and a zero length would divide
        // by zero.
        if (lu < 1.0f)
            continue;
        EXPECT_NEAR(ua, va, 1e-2f);
        // The cosine between the offsets before and after: 0 means 90 degrees, in either
        // direction.
        EXPECT_NEAR((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv), 0.0f, 1e-3f) << "vertex " << i;
        ++checked;
    }
    // Keeps the test from passing when nearly all samples were skipped.
    EXPECT_GT(checked, 10);
    View().OnKeyDown(13, 1, 0);
    EXPECT_EQ(UndoStep(), "Orientate Mesh");
}

} // namespace
