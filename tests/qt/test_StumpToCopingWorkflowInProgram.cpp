// A stump to a coping in the real program, as the user works. A closed stump without a shoulder
// is refused: Prepline says it finds no preparation line and the document stays as it was. A
// synthetic stump with a known shoulder is opened from an STL file; Prepline finds the line on the shoulder and Accept cuts the stump into jaw and cap;
// Build Shape turns the cap into a coping shape along the line; with the minimum-thickness hull
// (the stump 0.4 mm further out, imported as a file) Check Anatomic Coping pushes the shape out
// onto it and Fully Reduced Coping reduces it without entering it; Check Intersections finds
// none, and Export writes the reduced coping as STL, read back. After each stage Undo gives the
// document as before it (the objects it gives back come at the end of the list) and Undo again
// the stage's result; none of these stages shows progress. The coping is two-manifold, open only
// at its margin, free of self-intersections, and outside the margin's 1 mm band nowhere thinner
// than the hull's 0.4 mm over the stump. At the end the workspace is saved, the program quit and
// started again, and the workspace opened holds every object.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "meshops/offset/CQNLOffset.h"
#include "objects/io/CQNLImportData.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/qt/WorkflowCommands.h"
#include "tests/qt/WorkflowRestart.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

namespace fs = std::filesystem;

constexpr float kMinimumWall = 0.4f;

// Chooses the object in the stage's selection dialog, when it shows (a lone candidate is taken
// without it), and confirms it.
void ChooseIfAsked(CQNLObject* object)
{
    ASSERT_NE(object, nullptr) << "an object to choose";
    CObjectSelectionDlg* select = ShownSelectionDialog();
    if (!select)
        return;
    ASSERT_EQ(select->ChooseObjects({object}), 1) << object->GetName() << " / " << object->GetGroupName();
    QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

CObjTriMesh* MeshInGroup(CQNLDoc& doc, const char* group)
{
    const std::vector<CQNLObject*> found = ObjectsInGroup(doc, group);
    return found.size() == 1 ? dynamic_cast<CObjTriMesh*>(found[0]) : nullptr;
}

// The smallest distance of the mesh's vertices from the surface (searched up to the limit).
float SmallestDistance(const CObjTriMesh& mesh, CObjTriMesh& surface, float limit)
{
    surface.CalcBoundingBox();
    surface.UpdateMeshGrid(3 * surface.GetAverageEdgeLength());
    float smallest = limit;
    for (const CQNLPt& p : mesh.m_Points) {
        float s = 0, t = 0, d = limit;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        if (surface.GetMeshGrid()->FindClosestTriangle(at, limit, s, t, d, code, 0))
            smallest = std::fmin(smallest, std::fabs(d));
    }
    return smallest;
}

// Closes the open bottom of a revolved stump (its border in the plane z = 0) by a fan around
// the border's centre.
void CloseBottom(CObjTriMesh& stump)
{
    stump.UpdateEdges();
    std::vector<int> border;
    for (size_t i = 0; i < stump.m_Points.size(); ++i)
        if (std::fabs(stump.m_Points[i].z) < 1e-6f)
            border.push_back(static_cast<int>(i));
    std::sort(border.begin(), border.end(), [&](int a, int b) {
        const CQNLPt &p = stump.m_Points[static_cast<size_t>(a)], &q = stump.m_Points[static_cast<size_t>(b)];
        return std::atan2(p.y, p.x) < std::atan2(q.y, q.x);
    });
    CQNLPt centre;
    stump.AddPoint(centre);
    const int c = stump.GetNumPoints() - 1;
    for (size_t k = 0; k < border.size(); ++k) {
        CQNLMeshTri t;
        t.v[0] = c;
        t.v[1] = border[(k + 1) % border.size()];
        t.v[2] = border[k];
        stump.AddTriangle(t);
    }
    stump.DropDerivedData();
    stump.CalcNormals();
    stump.CalcBoundingBox();
}

// The document's contents in any order: Undo appends the objects it gives back.
std::vector<std::string> ContentsAnyOrder(CQNLDoc& doc)
{
    std::vector<std::string> lines = DocumentContents(doc);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class StumpToCopingWorkflowInProgram : public ::testing::Test {
protected:
    CQNLDoc& doc() { return run->Doc(); }

    // A stage that replaces objects in one undo step: Edit > Undo <name> gives back the
    // document before it, Undo again the stage's result.
    void UndoableStage(const std::string& undoName, const std::function<void()>& stage)
    {
        const std::vector<std::string> before = ContentsAnyOrder(doc());
        stage();
        if (HasFatalFailure())
            return;
        const std::vector<std::string> after = ContentsAnyOrder(doc());
        ASSERT_NE(after, before) << "the stage changed the document";
        ASSERT_TRUE(run->Choose(("Undo " + undoName).c_str(), "&Edit")) << "Edit > Undo " << undoName;
        QApplication::processEvents();
        EXPECT_EQ(ContentsAnyOrder(doc()), before) << "Undo gives back the document before the stage";
        ASSERT_TRUE(run->Choose("Undo Undo", "&Edit"));
        QApplication::processEvents();
        EXPECT_EQ(ContentsAnyOrder(doc()), after) << "Undo again gives back the stage's result";
    }

    // Prepline on the mesh, the only one or chosen in the selection dialog.
    CPreplineDlg* StartPrepline(CQNLObject* mesh)
    {
        if (!SendFrameCommand(33120))
            return nullptr;
        ChooseIfAsked(mesh);
        QApplication::processEvents();
        return dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    }

    // Runs the coping command on the coping and the hull (its "Select Offset Coping" stage) and
    // waits until the dialog of the title was answered by answer.
    void CopingCommand(unsigned id, CQNLObject* coping, CQNLObject* hull, const bool& answered)
    {
        ASSERT_TRUE(SendFrameCommand(id)) << "command " << id;
        ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(coping));
        ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(hull));
        WaitFor(answered);
        ASSERT_TRUE(answered) << "command " << id << " asked its question";
        QApplication::processEvents();
    }

    std::optional<CProgramRun> run;
};

} // namespace

TEST_F(StumpToCopingWorkflowInProgram, ASyntheticStumpBecomesAReducedCopingOfTheMinimumWall)
{
    const fs::path folder = StartFreshWorkflow(run, "qt-stump-to-coping");
    ASSERT_FALSE(HasFatalFailure());
    CObjTriMesh synthetic;
    stump_fixtures::MakeStumpMesh(synthetic, 120, 0.1f);
    ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / "stump.stl").string(), &synthetic), 0);
    const CObjTriMesh hull = stump_fixtures::MovedAlongNormals(synthetic, kMinimumWall);
    ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / "hull.stl").string(), &hull), 0);

    // A closed stump without a shoulder: Prepline says that it finds no line, the user cancels
    // the curve dialog, and the document stays as it was.
    {
        CObjTriMesh shoulderless;
        stump_fixtures::MakeStumpMesh(shoulderless, 120, 0.1f, 0.0f, 0.0f, stump_fixtures::ShoulderlessCorners());
        CloseBottom(shoulderless);
        ASSERT_EQ(CountEdges(shoulderless).open, 0);
        ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / "shoulderless.stl").string(), &shoulderless), 0);
        CObjTriMesh* model = OpenScanMesh(*run, (folder / "shoulderless.stl").string(), "shoulderless");
        ASSERT_NE(model, nullptr);
        const std::vector<std::string> before = DocumentContents(doc());
        CMessageTexts told;
        CPreplineDlg* curve = StartPrepline(model);
        ASSERT_NE(curve, nullptr) << "the curve dialog opens for drawing by hand";
        EXPECT_TRUE(!curve->m_pLine || curve->m_pLine->m_Points.empty());
        EXPECT_EQ(told.Texts(), (std::vector<std::string>{"Automatic prepline detection in shoulderless failed",
                                                          "Could not find prepline in object shoulderless"}));
        QTest::mouseClick(ControlOf<QPushButton>(*curve, IDCANCEL), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_EQ(DocumentContents(doc()), before) << "the stump without a shoulder left the document as it was";
    }

    // Until a stage that speaks, every message box is a failure.
    std::optional<CMessageBoxesFail> noMessages;
    noMessages.emplace();
    CObjTriMesh* stump = OpenScanMesh(*run, (folder / "stump.stl").string(), "stump");
    ASSERT_NE(stump, nullptr);

    // Prepline: the line on the shoulder; Accept cuts jaw and cap.
    UndoableStage("Detect Prepline", [&] {
        CPreplineDlg* curve = StartPrepline(stump);
        ASSERT_NE(curve, nullptr) << "the curve dialog took over";
        ASSERT_NE(curve->m_pLine, nullptr);
        ASSERT_FALSE(curve->m_pLine->m_Points.empty()) << "the line was found";
        for (const CQNLPt& p : curve->m_pLine->m_Points)
            ASSERT_NEAR(p.z, stump_fixtures::kShoulderHeight, 0.15f);
        QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(MeshInGroup(doc(), "Cap"), nullptr);
        ASSERT_NE(MeshInGroup(doc(), "Jaw"), nullptr);
        ASSERT_EQ(ObjectsInGroup(doc(), "New Prepline").size(), 1u);
    });
    ASSERT_FALSE(HasFatalFailure());

    // Build Shape: the cap, then the line it was cut along; 0.3 mm between the shape's points.
    UndoableStage("Build Shapes", [&] {
        ASSERT_TRUE(SendFrameCommand(33361)) << "Build Shape";
        ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(MeshInGroup(doc(), "Cap")));
        bool answered = false;
        AnswerThenOk(answered, [](CQNLDialog& dlg, QWidget* modal) {
            EXPECT_EQ(modal->windowTitle().toStdString(), "Build Shapes");
            TypeInto(dlg, CSingleParamInputDlg::IDC_VALUE, "0.3");
        });
        ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(ObjectsInGroup(doc(), "New Prepline").front()));
        WaitFor(answered);
        ASSERT_TRUE(answered);
        QApplication::processEvents();
        CObjTriMesh* shape = MeshInGroup(doc(), "Shaped");
        ASSERT_NE(shape, nullptr) << "the coping shape replaced the cap";
        EXPECT_EQ(shape->GetName(), "stump");
        EXPECT_EQ(MeshInGroup(doc(), "Cap"), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());

    // The hull the coping must stay outside of, imported.
    CObjTriMesh* hullMesh = OpenScanMesh(*run, (folder / "hull.stl").string(), "hull");
    ASSERT_NE(hullMesh, nullptr);

    // Check Anatomic Coping: the shape lies on the stump, inside the hull, and is pushed out
    // onto it; the command says how many vertices it moved.
    noMessages.reset();
    UndoableStage("Check Anatomic", [&] {
        CMessageTexts told;
        bool shown = false;
        QTimer seen;
        QObject::connect(&seen, &QTimer::timeout, [&] { shown = shown || !told.Texts().empty(); });
        seen.start(20);
        CopingCommand(33364, MeshInGroup(doc(), "Shaped"), hullMesh, shown);
        ASSERT_EQ(told.Texts().size(), 1u);
        EXPECT_EQ(told.Texts()[0].rfind("Altered ", 0), 0u) << told.Texts()[0];
        EXPECT_NE(told.Texts()[0], "Altered 0 vertices");
        ASSERT_NE(MeshInGroup(doc(), "Check Anatomic"), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());

    // Fully Reduced Coping with its preset reductions, against the hull.
    noMessages.emplace();
    UndoableStage("Reduced Coping", [&] {
        bool answered = false;
        AnswerThenOk(answered, [](CQNLDialog&, QWidget* modal) {
            EXPECT_EQ(modal->windowTitle().toStdString(), "Fully Reduced Coping");
        });
        CopingCommand(33363, MeshInGroup(doc(), "Check Anatomic"), hullMesh, answered);
        ASSERT_NE(MeshInGroup(doc(), "Reduced Coping"), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    CObjTriMesh* coping = MeshInGroup(doc(), "Reduced Coping");
    const EdgeCensus edges = CountEdges(*coping);
    EXPECT_EQ(edges.nonManifold, 0);
    CObjPtCloud margin;
    ASSERT_GE(CQNLOffset().GetLongestBorder(coping, &margin), 0);
    EXPECT_EQ(edges.open, margin.GetNumPoints()) << "open only at the margin";
    // The wall: the coping runs out onto the preparation line, so it thins within 1 mm above
    // the shoulder; above that it keeps at least the hull's distance from the stump.
    CObjTriMesh wall, stumpSurface(synthetic);
    for (const CQNLPt& p : coping->m_Points)
        if (p.z > stump_fixtures::kShoulderHeight + 1.0f)
            wall.AddPoint(p);
    ASSERT_GT(wall.GetNumPoints(), coping->GetNumPoints() / 2);
    EXPECT_GE(SmallestDistance(wall, stumpSurface, 2.0f), kMinimumWall - 0.02f);

    // Check Intersections on the coping: none.
    noMessages.reset();
    {
        CMessageTexts told;
        ASSERT_TRUE(SendFrameCommand(33472)) << "Check Intersections";
        ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(coping));
        for (int round = 0; round < 250 && told.Texts().empty(); ++round)
            QTest::qWait(20);
        EXPECT_EQ(told.Texts(), std::vector<std::string>{"stump: 0 self intersections"});
    }

    // Export of the coping as STL, read back.
    const fs::path exported = folder / "coping.stl";
    bool saved = false;
    AnswerFileDialog(exported.string(), saved);
    ASSERT_TRUE(SendFrameCommand(32876)) << "Export";
    ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(coping));
    WaitFor(saved);
    ASSERT_TRUE(saved);
    QApplication::processEvents();
    CObjTriMesh back;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(exported.string(), &back), 0);
    EXPECT_EQ(back.GetNumTriangles(), coping->GetNumTriangles());
    EXPECT_EQ(CountEdges(back).nonManifold, 0);

    SaveQuitRestartReopen(run, folder);
}
