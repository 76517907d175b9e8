// The Insertion Direction tool (33616) driven headless by key and mouse events on a real scan:
// the start (holes but the largest filled, the copy in "OrientatedNew", depths as states), a
// drag that turns the model and measures at its end, Enter (companions turned, "InsertionDir",
// "JawMainTrafo", undo step), ESC (everything back, "SegInfoCld" too) and ESC during a measure.

#include <cmath>
#include <string>

#include "casting/preparation/CCastInsertionDirDlg.h"
#include "core/math/CQNLQTrafo.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"

namespace {

// Builds a small dental scene in a headless view, opens the tool by its command and drives it
// through the view's mouse and key handlers. MakeScene fills the document and keeps both the
// original pointers and copies of the values, so the tests can tell a replaced object from a
// restored one. Open must follow MakeScene, and Drag needs the tool open. The tests end the tool
// by Enter, by ESC, or by ESC during the opening measure, then compare the document with what
// MakeScene kept.
class InsertionDirection : public ViewFixture {
protected:
    int Width() const override { return 400; }
    int Height() const override { return 400; }

    void SetUp() override
    {
        ViewFixture::SetUp();
        // The capture starts after the base fixture is up and is dropped before the base is torn
        // down, so it lives strictly inside the view's lifetime.
        m_pLog = std::make_unique<CMonitorLogCapture>();
    }
    void TearDown() override
    {
        m_pLog.reset();
        ViewFixture::TearDown();
    }

    // "WorkModel" from the scan, an "Antagonist", the crown positions and an older
    // "InsertionDir"; false when the scan is absent.
    bool MakeScene()
    {
        auto* model = new CObjTriMesh;
        // ReadPLY returns 0 on success. Until AddObject the mesh belongs to this function, so the
        // failure path has to delete it.
        if (CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), model) != 0) {
            delete model;
            return false;
        }
        model->CalcNormals();
        model->CalcBoundingBox();
        Doc().AddObject(nullptr, model, 0);
        model->SetName("WorkModel");
        m_pModel = model;
        // A full copy, not a pointer: the tests compare point coordinates and triangle counts with
        // the state before the tool ran.
        m_Original = *model;
        auto* antagonist = new CObjTriMesh;
        float c[3];
        model->GetCenter(c);
        for (int i = 0; i < 3; ++i)
            antagonist->AddPoint(PointAt(c[0] + i, c[1], c[2] + 10));
        antagonist->AddTriangle(CQNLMeshTri{});
        antagonist->m_Triangles[0].v[0] = 0, antagonist->m_Triangles[0].v[1] = 1, antagonist->m_Triangles[0].v[2] = 2;
        antagonist->CalcBoundingBox();
        Doc().AddObject(nullptr, antagonist, 0);
        antagonist->SetName("Antagonist");
        m_pAntagonist = antagonist;
        auto* segments = new CObjPtCloud;
        segments->AddPoint(PointAt(c[0] + 5, c[1] + 1, c[2]));
        Doc().AddObject(nullptr, segments, 0);
        segments->SetName("SegInfoCld");
        segments->SetVisible(0);
        // Kept by value because the tool turns this cloud along with the model. The tests look the
        // cloud up by name again and compare its point with this one.
        m_Segment = segments->m_Points[0];
        auto* old = new CObjPtCloud;
        old->AddPoint(PointAt(0, 0, 0));
        Doc().AddObject(nullptr, old, 0);
        old->SetName("InsertionDir");
        m_pOldDir = old;
        Fit();
        return true;
    }
    static CQNLPt PointAt(float x, float y, float z)
    {
        // The braces zero the remaining fields, so with nz = 1 the normal is exactly (0, 0, 1).
        CQNLPt p{};
        p.x = x, p.y = y, p.z = z;
        p.nz = 1;
        return p;
    }
    CCastInsertionDirDlg* Open()
    {
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. The cast gives null when no tool is active afterwards, which the test with ESC
        // during the measure relies on.
        EXPECT_TRUE(Doc().OnCommand(33616));
        return dynamic_cast<CCastInsertionDirDlg*>(View().GetActiveElement());
    }
    // A left-button drag in the view from (x0, y0) by (dx, dy) in three steps.
    void Drag(int x0, int y0, int dx, int dy)
    {
        // The last argument is 1 while the button is held and 0 on release. Steps use integer
        // division: dx = 50 gives offsets 16, 33 and 50, so the third move lands exactly where the
        // button goes up.
        View().OnLButtonDown(x0, y0, 1);
        for (int k = 1; k <= 3; ++k)
            View().OnMouseMove(x0 + k * dx / 3, y0 + k * dy / 3, 1);
        View().OnLButtonUp(x0 + dx, y0 + dy, 0);
    }
    CObjTriMesh* WorkModel() { return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("WorkModel")); }

    std::unique_ptr<CMonitorLogCapture> m_pLog;
    CObjTriMesh* m_pModel = nullptr;
    CObjTriMesh* m_pAntagonist = nullptr;
    CObjPtCloud* m_pOldDir = nullptr;
    CObjTriMesh m_Original;
    CQNLPt m_Segment{};
};

TEST_F(InsertionDirection, DragThenEnterKeepsTheTurnedModelAndLeavesDirectionAndTransformation)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(MakeScene());
    CCastInsertionDirDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    // The expected text is built from the tool's own counters, so it does not tie the test to a
    // hole count of this scan.
    EXPECT_TRUE(m_pLog->Has("Filled " + std::to_string(tool->m_nFilledHoles) + "/" +
                            std::to_string(tool->m_nFoundHoles) + " holes\n"));
    EXPECT_GE(tool->m_nFoundHoles, 1);
    EXPECT_LE(tool->m_nFilledHoles, tool->m_nFoundHoles - 1) << "the largest hole stays open";
    CObjTriMesh* copy = tool->m_pWorkingCopy;
    // While the tool is open the name "WorkModel" leads to the copy; the original object stays
    // intact for ESC and Undo.
    ASSERT_EQ(WorkModel(), copy);
    EXPECT_EQ(copy->GetGroupName(), "OrientatedNew");
    EXPECT_EQ(m_pAntagonist->IsVisible(), 0) << "companions are hidden while the tool is open";
    int undercut = 0;
    for (size_t i = 0; i < copy->m_Points.size(); ++i) {
        // The state is the depth's magnitude times 1000, cut to an integer: -0.25 gives 250, and
        // anything below 0.001 gives 0.
        ASSERT_EQ(copy->m_Points[i].state, static_cast<int>(std::fabs(tool->m_Depths[i]) * 1000.0f));
        undercut += copy->m_Points[i].state > 0;
    }
    // Without this check the loop above would also pass if every depth were zero.
    EXPECT_GT(undercut, 0);
    // Copied, because the tool measures into m_Depths again when the drag ends.
    const std::vector<float> depthsBefore = tool->m_Depths;

    Drag(200, 200, 60, 30);
    // w is the cosine of half the turning angle, so 1 means no rotation.
    EXPECT_NE(tool->m_Accumulated.w, 1.0) << "the drag turned the model";
    EXPECT_NE(tool->m_Depths, depthsBefore) << "measured again at the drag's end";
    // Hover in the tool's own view shows nothing.
    View().OnMouseMove(210, 205, 0);
    EXPECT_TRUE(tool->m_HoverText.empty());
    // Taken while the tool is still open; the checks after Enter need the turn to recompute the
    // expected positions.
    const CQNLQTrafo turn = tool->m_Accumulated;

    View().OnKeyDown(13, 0, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr) << "Enter closed the tool";
    ASSERT_EQ(WorkModel(), copy);
    // Comparing by index works because filling holes leaves these points at their old indices. The
    // tolerance covers float rounding.
    for (int i = 0; i < 50; ++i) {
        float p[3] = {m_Original.m_Points[i].x, m_Original.m_Points[i].y, m_Original.m_Points[i].z};
        turn.TransformPoint(p[0], p[1], p[2]);
        EXPECT_NEAR(p[0], copy->m_Points[i].x, 1e-3);
        EXPECT_NEAR(p[2], copy->m_Points[i].z, 1e-3);
    }
    auto* antagonist = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("Antagonist"));
    ASSERT_NE(antagonist, nullptr);
    // Enter puts a new object under the old name. The old one survives for Undo, which must bring
    // back this very pointer.
    EXPECT_NE(antagonist, m_pAntagonist);
    EXPECT_EQ(antagonist->GetGroupName(), "Orientated");
    EXPECT_EQ(antagonist->IsVisible(), 1);
    auto* line = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("InsertionDir"));
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line, m_pOldDir);
    ASSERT_EQ(line->GetNumPoints(), 2);
    EXPECT_EQ(line->GetGroupName(), "Calculated");
    EXPECT_EQ(line->GetColor(), 0x800080);
    EXPECT_EQ(line->GetPointSize(), 6.0f);
    EXPECT_EQ(line->GetDisplayMode(), 5);
    EXPECT_TRUE(line->m_DisplayFlags & 4);
    EXPECT_EQ(line->IsVisible(), 0);
    EXPECT_NEAR(line->m_Points[1].z - line->m_Points[0].z, 40.0f, 1e-3) << "c - 10 v to c + 30 v along +z";
    EXPECT_EQ(Doc().m_Objects.FindByName("JawMainTrafo"), nullptr) << "locked: name searches skip it";
    // The second argument 1 makes the search include locked objects. The checks that expect no
    // record pass it too, since a plain search would return null either way.
    auto* record = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("JawMainTrafo", 1));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_nEditLock, 1);
    ASSERT_EQ(record->GetNumPoints(), 2);
    // Two points hold twelve numbers: the rotation fills both positions and the first normal, the
    // translation goes into the second normal. The diagonal and tx are sampled here.
    EXPECT_FLOAT_EQ(record->m_Points[0].x, static_cast<float>(turn.R(0, 0)));
    EXPECT_FLOAT_EQ(record->m_Points[0].ny, static_cast<float>(turn.R(1, 1)));
    EXPECT_FLOAT_EQ(record->m_Points[1].z, static_cast<float>(turn.R(2, 2)));
    EXPECT_FLOAT_EQ(record->m_Points[1].nx, static_cast<float>(turn.tx));
    auto* segments = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("SegInfoCld"));
    ASSERT_NE(segments, nullptr);
    // The x and z shifts are added because a turn may leave one coordinate almost unchanged.
    EXPECT_GT(std::fabs(segments->m_Points[0].x - m_Segment.x) + std::fabs(segments->m_Points[0].z - m_Segment.z), 1e-3);
    EXPECT_TRUE(Doc().m_bOrderModified);

    // One Undo brings back the model before the tool, its holes open, and the older direction.
    Doc().OnUndo();
    CObjTriMesh* back = WorkModel();
    // Pointer equality shows that Undo returns the original object itself, not a rebuilt one.
    ASSERT_EQ(back, m_pModel);
    EXPECT_EQ(back->GetNumTriangles(), m_Original.GetNumTriangles());
    EXPECT_EQ(Doc().m_Objects.FindByName("InsertionDir"), m_pOldDir);
    EXPECT_EQ(Doc().m_Objects.FindByName("JawMainTrafo", 1), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("Antagonist"), m_pAntagonist);
}

TEST_F(InsertionDirection, EscRestoresEveryObject)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(MakeScene());
    // Set explicitly, so that the visibility check after ESC proves a restore: opening the tool
    // hides this object.
    m_pAntagonist->SetVisible(1);
    CCastInsertionDirDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    Drag(200, 200, 50, -20);
    // A second drag makes ESC take back the accumulated turn, not just the last one.
    Drag(150, 220, -30, 40);
    View().OnKeyDown(27, 0, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    ASSERT_EQ(WorkModel(), m_pModel);
    EXPECT_EQ(m_pModel->GetNumTriangles(), m_Original.GetNumTriangles()) << "no hole filled";
    // Exact equality is right here because the tool worked on a copy. The "SegInfoCld" point below
    // gets a tolerance instead, which leaves room for rounding.
    EXPECT_EQ(m_pModel->m_Points[7].x, m_Original.m_Points[7].x);
    EXPECT_EQ(Doc().m_Objects.FindByName("Antagonist"), m_pAntagonist);
    EXPECT_EQ(m_pAntagonist->IsVisible(), 1);
    EXPECT_EQ(Doc().m_Objects.FindByName("InsertionDir"), m_pOldDir);
    EXPECT_EQ(Doc().m_Objects.FindByName("JawMainTrafo", 1), nullptr);
    auto* segments = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("SegInfoCld"));
    ASSERT_NE(segments, nullptr);
    EXPECT_NEAR(segments->m_Points[0].x, m_Segment.x, 1e-3);
    EXPECT_NEAR(segments->m_Points[0].y, m_Segment.y, 1e-3);
    EXPECT_NEAR(segments->m_Points[0].z, m_Segment.z, 1e-3);
    std::string undo;
    // An undo step from something else is accepted; only one naming the insertion tool fails. The
    // text is read only when OnUpdateUndo returned true.
    EXPECT_FALSE(Doc().OnUpdateUndo(undo) && undo.find("Insertion") != std::string::npos);
}

TEST_F(InsertionDirection, EscDuringTheMeasureEndsTheToolWithTheDocumentAsBefore)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(MakeScene());
    // Must exist before Open, because the first measure already runs while the tool is opening.
    CScriptedEsc esc(1);
    CCastInsertionDirDlg* tool = Open();
    // Open still expects OnCommand to return true, so a cancelled start counts as a handled
    // command.
    EXPECT_EQ(tool, nullptr) << "the tool ended itself";
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    ASSERT_EQ(WorkModel(), m_pModel);
    EXPECT_EQ(m_pModel->GetNumTriangles(), m_Original.GetNumTriangles());
    EXPECT_EQ(Doc().m_Objects.FindByName("InsertionDir"), m_pOldDir);
    EXPECT_TRUE(m_pLog->Has("Cancel exception exception!!\n"));
}

} // namespace
