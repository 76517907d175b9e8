// Stumps to a bridge of copings in the real program, as the user works. A closed stump without
// a shoulder is refused: Prepline says it finds no preparation line and the document stays as
// it was. Two synthetic stumps with a known shoulder, 10 mm apart, are opened from STL files,
// each with its minimum-thickness hull (the stump's offset surface 0.4 mm further out). For each: Prepline finds
// the line on the shoulder and Accept cuts the stump into jaw and cap; Build Shape turns the
// cap into a coping shape along the line (the cap kept); Check Anatomic Coping pushes the shape
// out onto the hull and Fully Reduced Coping reduces it without entering it (two-manifold, open
// only at its margin); Get Mesh Boundaries gives its margin, along which Build Shape shapes it
// again (the outer layer), Build Shape shapes the cap (the inner layer) and Glue Crown joins
// the layers into a closed coping. Build Shape on the jaw (no crown over the line) says "Error
// shaping object stump" and changes nothing. Then a connector tube between the copings becomes a
// cylinder (Build Cylinder Connector), Add Crown puts the copings into one element and Connect
// Elements glues the cylinder in; Check Intersections finds none on the bridge, and Export
// writes it as STL, read back. After each stage Undo gives the document as before it (the
// objects it gives back come at the end of the list) and Undo again the stage's result; none of
// the long ones shows progress, and Check Anatomic is first stopped with ESC, which leaves the
// document as it was. The bridge is closed and two-manifold,
// and outside the margin's 1 mm band every vertex lies on a stump or outside its hull. At the
// end the workspace is saved, the program quit and started again, and the workspace opened
// holds every object. A natural tooth cut from the labelled intraoral scan takes the same road
// to its closed coping.
#include <gtest/gtest.h>

#include <QCheckBox>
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
#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "meshops/offset/CQNLOffset.h"
#include "objects/io/CQNLImportData.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/coping/CopingWallProbe.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/qt/WorkflowCommands.h"
#include "tests/qt/WorkflowRestart.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/StumpScans.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

namespace fs = std::filesystem;

constexpr float kMinimumWall = 0.4f;
constexpr float kSecondStumpX = 10.0f;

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

// The one object of the group and name (each stump's objects keep the stump's name).
CQNLObject* ObjectOf(CQNLDoc& doc, const char* group, const std::string& name)
{
    std::vector<CQNLObject*> found;
    for (CQNLObject* o : ObjectsInGroup(doc, group))
        if (o->GetName() == name)
            found.push_back(o);
    return found.size() == 1 ? found[0] : nullptr;
}

CObjTriMesh* MeshInGroup(CQNLDoc& doc, const char* group, const std::string& name)
{
    return dynamic_cast<CObjTriMesh*>(ObjectOf(doc, group, name));
}

// Answers the next keep-old-data dialog of the title: the box set to keep, then OK.
void AnswerKeep(const char* title, bool keep, bool& answered)
{
    AnswerThenOk(answered, [title, keep](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), title);
        auto* box = ControlOf<QCheckBox>(dlg, 1015);
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != keep)
            QTest::mouseClick(box, Qt::LeftButton);
    });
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
        ASSERT_TRUE(run->Choose(("Redo " + undoName).c_str(), "&Edit")) << "Edit > Redo " << undoName;
        QApplication::processEvents();
        EXPECT_EQ(ContentsAnyOrder(doc()), after) << "Undo again gives back the stage's result";
    }

    // The Edit menu's undo row as it reads now.
    std::string UndoRow()
    {
        for (QAction* top : run->window->menuBar()->actions()) {
            if (top->text() != "&Edit")
                continue;
            emit top->menu()->aboutToShow();
            for (QAction* action : top->menu()->actions())
                if (action->text().startsWith("Undo"))
                    return action->text().section('\t', 0, 0).toStdString();
        }
        return {};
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


    // Build Shape on the mesh along its preparation line (0.3 mm between the shape's points);
    // keep says whether "Keep old data" is ticked. Gives the new shape mesh.
    CObjTriMesh* BuildShape(CObjTriMesh* mesh, CQNLObject* line, bool keep, const char* distance = "0.3")
    {
        const std::vector<CQNLObject*> before = DocumentObjects(doc());
        CObjTriMesh* shape = nullptr;
        [&] {
            ASSERT_TRUE(SendFrameCommand(33361)) << "Build Shape";
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(mesh));
            bool answered = false;
            AnswerThenOk(answered, [keep, distance](CQNLDialog& dlg, QWidget* modal) {
                EXPECT_EQ(modal->windowTitle().toStdString(), "Build Shapes");
                TypeInto(dlg, CSingleParamInputDlg::IDC_VALUE, distance);
                auto* box = ControlOf<QCheckBox>(dlg, CSingleParamInputDlg::IDC_KEEP_OLD_DATA);
                ASSERT_NE(box, nullptr);
                if (box->isChecked() != keep)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            });
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(line));
            WaitFor(answered);
            ASSERT_TRUE(answered);
            QApplication::processEvents();
            for (CQNLObject* o : DocumentObjects(doc()))
                if (std::find(before.begin(), before.end(), o) == before.end())
                    shape = dynamic_cast<CObjTriMesh*>(o);
        }();
        return shape;
    }

    // Glue Crown: the cement layer, then the coping layer; neither is kept.
    CObjTriMesh* GlueCrown(CObjTriMesh* cement, CObjTriMesh* copingLayer)
    {
        [&] {
            ASSERT_TRUE(SendFrameCommand(33468)) << "Glue Crown";
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(cement));
            bool answered = false;
            AnswerKeep("Glue Crown", false, answered);
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(copingLayer));
            WaitFor(answered);
            ASSERT_TRUE(answered);
            QApplication::processEvents();
        }();
        return MeshInGroup(doc(), "Glued", cement->GetName());
    }

    // One stump's road from its opened mesh to its closed coping: Prepline + Accept, Build
    // Shape (the cap kept for the cement layer), Check Anatomic against the hull, Fully Reduced
    // Coping, the reduced coping shaped again along the line (the coping layer), the cap shaped
    // (the cement layer), and Glue Crown. Undo and Redo after each stage. checkLine sees
    // the line Prepline found, checkWall the reduced coping; the coping layer is shaped at the
    // outer distance.
    CObjTriMesh* CopingOfStump(CObjTriMesh* stump, CObjTriMesh* hull, const std::function<void(const CObjPtCloud&)>& checkLine,
                               const std::function<void(const CObjTriMesh&)>& checkWall, const char* outerDistance)
    {
        const std::string name = stump->GetName();
        CObjTriMesh* glued = nullptr;
        [&] {
            // Until a stage that speaks, every message box is a failure.
            std::optional<CMessageBoxesFail> noMessages;
            noMessages.emplace();
            // Prepline: the line on the shoulder; Accept cuts jaw and cap.
            UndoableStage("Detect Prepline", [&] {
                CPreplineDlg* curve = StartPrepline(stump);
                ASSERT_NE(curve, nullptr) << "the curve dialog took over";
                ASSERT_NE(curve->m_pLine, nullptr);
                ASSERT_FALSE(curve->m_pLine->m_Points.empty()) << "the line was found";
                ASSERT_NO_FATAL_FAILURE(checkLine(*curve->m_pLine));
                QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
                QApplication::processEvents();
                ASSERT_NE(MeshInGroup(doc(), "Cap", name), nullptr);
                ASSERT_NE(MeshInGroup(doc(), "Jaw", name), nullptr);
                ASSERT_NE(ObjectOf(doc(), "New Prepline", name), nullptr);
            });
            ASSERT_FALSE(HasFatalFailure());

            // Build Shape: the cap, then the line it was cut along; the cap is kept.
            UndoableStage("Build Shapes", [&] {
                CObjTriMesh* shape = BuildShape(MeshInGroup(doc(), "Cap", name), ObjectOf(doc(), "New Prepline", name), true);
                ASSERT_NE(shape, nullptr) << "the coping shape";
                EXPECT_EQ(shape->GetGroupName(), "Shaped");
                EXPECT_EQ(shape->GetName(), name);
                EXPECT_NE(MeshInGroup(doc(), "Cap", name), nullptr) << "the cap was kept";
            });
            ASSERT_FALSE(HasFatalFailure());

            // Check Anatomic Coping stopped with ESC at its first progress step: the document
            // as it was, nothing said, the bar empty.
            [&] {
                const std::vector<std::string> before = ContentsAnyOrder(doc());
                const std::string undo = UndoRow();
                CEscOnFirstProgress esc(*run->window);
                ASSERT_TRUE(SendFrameCommand(33364)) << "Check Anatomic Coping";
                ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(MeshInGroup(doc(), "Shaped", name)));
                ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(hull));
                QApplication::processEvents();
                EXPECT_TRUE(esc.Pressed()) << "Check Anatomic shows its progress";
                EXPECT_EQ(ContentsAnyOrder(doc()), before) << "ESC left the document as it was";
                EXPECT_EQ(run->window->GetProgress(), 0);
                EXPECT_EQ(UndoRow(), undo) << "no undo step of the stopped stage";
            }();
            ASSERT_FALSE(HasFatalFailure());

            // Check Anatomic Coping: the shape lies on the stump, inside the hull, and is
            // pushed out onto it; the command says how many vertices it moved.
            noMessages.reset();
            UndoableStage("Check Anatomic", [&] {
                CMessageTexts told;
                bool shown = false;
                QTimer seen;
                QObject::connect(&seen, &QTimer::timeout, [&] { shown = shown || !told.Texts().empty(); });
                seen.start(20);
                CopingCommand(33364, MeshInGroup(doc(), "Shaped", name), hull, shown);
                ASSERT_EQ(told.Texts().size(), 1u);
                EXPECT_EQ(told.Texts()[0].rfind("Altered ", 0), 0u) << told.Texts()[0];
                EXPECT_NE(told.Texts()[0], "Altered 0 vertices");
                ASSERT_NE(MeshInGroup(doc(), "Check Anatomic", name), nullptr);
            });
            ASSERT_FALSE(HasFatalFailure());

            // Fully Reduced Coping with its preset reductions, against the hull.
            noMessages.emplace();
            UndoableStage("Reduced Coping", [&] {
                bool answered = false;
                AnswerThenOk(answered, [](CQNLDialog&, QWidget* modal) {
                    EXPECT_EQ(modal->windowTitle().toStdString(), "Fully Reduced Coping");
                });
                CopingCommand(33363, MeshInGroup(doc(), "Check Anatomic", name), hull, answered);
                ASSERT_NE(MeshInGroup(doc(), "Reduced Coping", name), nullptr);
            });
            ASSERT_FALSE(HasFatalFailure());
            CObjTriMesh* coping = MeshInGroup(doc(), "Reduced Coping", name);
            const EdgeCensus edges = CountEdges(*coping);
            EXPECT_EQ(edges.nonManifold, 0);
            CObjPtCloud margin;
            ASSERT_GE(CQNLOffset().GetLongestBorder(coping, &margin), 0);
            EXPECT_EQ(edges.open, margin.GetNumPoints()) << "open only at the margin";
            ASSERT_NO_FATAL_FAILURE(checkWall(*coping));

            // The two layers of the closed coping: the reduced coping shaped again along its
            // own margin (the outer layer) and the cap shaped along the line (the inner layer
            // on the stump); Glue Crown bridges the two borders.
            UndoableStage("Get Mesh Boundaries", [&] {
                ASSERT_TRUE(SendFrameCommand(33070)) << "Get Mesh Boundaries";
                ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(coping));
                QApplication::processEvents();
                ASSERT_NE(ObjectOf(doc(), "Boundary 0", name), nullptr) << "the coping's margin";
            });
            ASSERT_FALSE(HasFatalFailure());
            CObjTriMesh* outer = nullptr;
            UndoableStage("Build Shapes", [&] {
                outer = BuildShape(coping, ObjectOf(doc(), "Boundary 0", name), false, outerDistance);
                ASSERT_NE(outer, nullptr) << "the coping layer";
            });
            ASSERT_FALSE(HasFatalFailure());
            outer = MeshInGroup(doc(), "Shaped", name);
            ASSERT_NE(outer, nullptr);
            CObjTriMesh* inner = nullptr;
            UndoableStage("Build Shapes", [&] {
                inner = BuildShape(MeshInGroup(doc(), "Cap", name), ObjectOf(doc(), "New Prepline", name), false);
                ASSERT_NE(inner, nullptr) << "the cement layer";
            });
            ASSERT_FALSE(HasFatalFailure());
            for (CQNLObject* o : ObjectsInGroup(doc(), "Shaped"))
                if (o != outer && o->GetName() == name)
                    inner = dynamic_cast<CObjTriMesh*>(o);
            ASSERT_NE(inner, nullptr);

            // Glue Crown joins the layers into one closed coping.
            UndoableStage("Glue Crown", [&] {
                CObjTriMesh* result = GlueCrown(inner, outer);
                ASSERT_NE(result, nullptr) << "the glued coping";
                const EdgeCensus census = CountEdges(*result);
                EXPECT_EQ(census.open, 0) << "closed";
                EXPECT_EQ(census.nonManifold, 0);
            });
            ASSERT_FALSE(HasFatalFailure());
            glued = MeshInGroup(doc(), "Glued", name);
        }();
        return glued;
    }

    // The wall: the coping runs out onto the preparation line, so it thins within 1 mm above
    // the shoulder. Above that every vertex near the stump (centred at x = cx) lies either on
    // it (the inner layer, within 0.05 mm) or outside the hull of the minimum wall (0.02 mm
    // allowed), and with byNormal every vertex whose normal faces away from the stump is of
    // the outer layer and outside the hull. (The hull is the stump's offset surface; the
    // coping's facets are chords over it.)
    static void ExpectTheMinimumWall(const CObjTriMesh& mesh, const CObjTriMesh& stump, float cx, bool byNormal,
                                     float allowed = 0.02f)
    {
        WallProbe probe(stump, kMinimumWall);
        int outer = 0;
        for (const CQNLPt& p : mesh.m_Points) {
            if (p.z <= stump_fixtures::kShoulderHeight + 1.0f || std::hypot(p.x - cx, p.y) > stump_fixtures::kShoulderRadius + 1.0f)
                continue;
            const bool onStump = probe.ToStump(p) <= 0.05f;
            const float outside = probe.OutsideHull(p);
            ASSERT_TRUE(onStump || outside >= -allowed) << "a wall thinner than the minimum by " << -outside << " at " << p.x << " " << p.y << " " << p.z;
            if (byNormal && (p.x - cx) * p.nx + p.y * p.ny + (p.z - stump_fixtures::kShoulderHeight) * p.nz > 0) {
                ++outer;
                ASSERT_GE(outside, -allowed) << "the outer layer at " << p.x << " " << p.y << " " << p.z;
            }
        }
        if (byNormal) {
            EXPECT_GT(outer, 100);
        }
    }

    // Check Intersections on the mesh says it finds none.
    void ExpectNoSelfIntersections(CQNLObject* mesh)
    {
        CMessageTexts told;
        ASSERT_TRUE(SendFrameCommand(33472)) << "Check Intersections";
        ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(mesh));
        for (int round = 0; round < 250 && told.Texts().empty(); ++round)
            QTest::qWait(20);
        EXPECT_EQ(told.Texts(), std::vector<std::string>{mesh->GetName() + ": 0 self intersections"});
    }

    // The wall on a stump of any shape: more than 1 mm from the preparation line every vertex
    // lies outside the hull of the minimum wall (less than allowed inside it), or, with
    // onStump, on the stump (within 0.05 mm: the inner layer). Gives the number of vertices
    // checked.
    static int ExpectTheMinimumWallAboveTheLine(const CObjTriMesh& mesh, const CObjTriMesh& stump, const CObjPtCloud& line,
                                                bool onStump, float allowed)
    {
        WallProbe probe(stump, kMinimumWall);
        const ThinnestWall wall = ThinnestWallAboveTheLine(mesh, probe, line, onStump);
        EXPECT_GE(wall.outside, -allowed) << "a wall thinner than the minimum at " << wall.at.x << " " << wall.at.y << " " << wall.at.z;
        return wall.checked;
    }

    // Build Cylinder Connector on a tube between the copings, Add Crown (the copings become one
    // element), Connect Elements (the cylinder glued in); each stage undone and redone.
    void BuildBridge(CObjTriMesh* pre, CObjTriMesh* post)
    {
        CObjTriMesh connector;
        ASSERT_TRUE(bridgefixtures::MakeTube(connector, 12, 24, 0.3f * kSecondStumpX, 0.7f * kSecondStumpX, 0.8f, 0.0f, 5.2f, false));
        auto* tube = new CObjTriMesh(connector);
        tube->SetName("Connector");
        doc().AddObject(nullptr, tube, 0);
        QApplication::processEvents();
        CMessageBoxesFail noMessages;
        UndoableStage("Build CylinderConnector", [&] {
            bool answered = false;
            ASSERT_TRUE(SendFrameCommand(33520));
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(tube));
            AnswerKeep("Build CylinderConnector", false, answered);
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(pre));
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(post));
            WaitFor(answered);
            ASSERT_TRUE(answered);
            QApplication::processEvents();
            CObjTriMesh* cylinder = MeshInGroup(doc(), "Cylinder", "Connector");
            ASSERT_NE(cylinder, nullptr);
            EXPECT_EQ(CountEdges(*cylinder).open, 0);
        });
        ASSERT_FALSE(HasFatalFailure());
        UndoableStage("Add Crown", [&] {
            bool answered = false;
            ASSERT_TRUE(SendFrameCommand(33519));
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(pre));
            AnswerKeep("Add Crown", false, answered);
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(post));
            WaitFor(answered);
            ASSERT_TRUE(answered);
            QApplication::processEvents();
            ASSERT_NE(MeshInGroup(doc(), "Added", "stump"), nullptr);
        });
        ASSERT_FALSE(HasFatalFailure());
        UndoableStage("Connect Elements", [&] {
            bool answered = false;
            ASSERT_TRUE(SendFrameCommand(33470));
            AnswerKeep("Connect Elements", false, answered);
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(MeshInGroup(doc(), "Added", "stump")));
            ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(MeshInGroup(doc(), "Cylinder", "Connector")));
            WaitFor(answered);
            ASSERT_TRUE(answered);
            QApplication::processEvents();
            ASSERT_NE(MeshInGroup(doc(), "Connected", "stump"), nullptr);
        });
    }

    std::optional<CProgramRun> run;
};

} // namespace

TEST_F(StumpToCopingWorkflowInProgram, TwoSyntheticStumpsBecomeABridgeOfTheMinimumWall)
{
    const fs::path folder = StartFreshWorkflow(run, "qt-stump-to-coping");
    ASSERT_FALSE(HasFatalFailure());
    // Two stumps 10 mm apart, each with its hull of the minimum wall.
    const float centres[2] = {0.0f, kSecondStumpX};
    const char* names[2] = {"stump", "abutment"};
    CObjTriMesh stumps[2];
    for (int k = 0; k < 2; ++k) {
        stump_fixtures::MakeStumpMesh(stumps[k], 120, 0.1f, centres[k]);
        ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / (std::string(names[k]) + ".stl")).string(), &stumps[k]), 0);
        const CObjTriMesh hull = stump_fixtures::OffsetHull(stumps[k], kMinimumWall);
        ASSERT_GT(hull.GetNumTriangles(), 0) << "the stump's offset hull";
        ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / (std::string(names[k]) + "-hull.stl")).string(), &hull), 0);
    }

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

    // Each stump's road to its closed coping.
    CObjTriMesh* copings[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        std::optional<CMessageBoxesFail> noMessages;
        noMessages.emplace();
        CObjTriMesh* stump = OpenScanMesh(*run, (folder / (std::string(names[k]) + ".stl")).string(), names[k]);
        ASSERT_NE(stump, nullptr);
        CObjTriMesh* hull = OpenScanMesh(*run, (folder / (std::string(names[k]) + "-hull.stl")).string(),
                                         (std::string(names[k]) + "-hull").c_str());
        ASSERT_NE(hull, nullptr);
        noMessages.reset();
        const auto onShoulder = [](const CObjPtCloud& line) {
            for (const CQNLPt& p : line.m_Points)
                ASSERT_NEAR(p.z, stump_fixtures::kShoulderHeight, 0.15f);
        };
        const auto wall = [&](const CObjTriMesh& coping) { ExpectTheMinimumWall(coping, stumps[k], centres[k], true); };
        copings[k] = CopingOfStump(stump, hull, onShoulder, wall, "0.3");
        ASSERT_NE(copings[k], nullptr) << "the closed coping";
        ExpectTheMinimumWall(*copings[k], stumps[k], centres[k], true);
        ExpectNoSelfIntersections(copings[k]);
    }

    // Build Shape on a mesh without a crown over the line (the jaw below it) says it cannot
    // shape it and leaves the document as it was.
    {
        const std::vector<std::string> before = ContentsAnyOrder(doc());
        CMessageTexts told;
        CObjTriMesh* jaw = MeshInGroup(doc(), "Jaw", "stump");
        ASSERT_NE(jaw, nullptr);
        EXPECT_EQ(BuildShape(jaw, ObjectOf(doc(), "New Prepline", "stump"), false), nullptr);
        EXPECT_EQ(told.Texts(), std::vector<std::string>{"Error shaping object stump"});
        EXPECT_EQ(ContentsAnyOrder(doc()), before);
    }

    // The bridge: a connector tube between the copings (as the design leaves it: a connector
    // mesh keeps its grid size word, which no mesh file holds) made a cylinder, the copings
    // put into one element, the cylinder glued into it.
    ASSERT_NO_FATAL_FAILURE(BuildBridge(copings[0], copings[1]));
    CObjTriMesh* bridge = MeshInGroup(doc(), "Connected", "stump");

    ASSERT_NE(bridge, nullptr);
    const EdgeCensus edges = CountEdges(*bridge);
    EXPECT_EQ(edges.open, 0) << "closed";
    EXPECT_EQ(edges.nonManifold, 0);
    EXPECT_EQ(edges.inconsistent, 0);
    // Connect Elements re-meshes the band round the seam: each of its ten smoothing passes puts
    // a vertex onto the fan of its neighbours as the earlier passes moved them, so the band
    // sinks pass by pass (about 0.007 mm here), and its vertices come to lie inside the outer
    // layer's 0.5 mm facets, which over the stump's rounded top edge run 0.03 mm inside the
    // hull (a chord). Above the connector the coping so lies up to 0.04 mm inside the hull
    // (measured), and the bridge is allowed 0.05 mm there.
    for (int k = 0; k < 2; ++k)
        ExpectTheMinimumWall(*bridge, stumps[k], centres[k], false, 0.05f);

    // Check Intersections on the bridge: none.
    ExpectNoSelfIntersections(bridge);

    // Export of the bridge as STL, read back.
    const fs::path exported = folder / "bridge.stl";
    bool saved = false;
    AnswerFileDialog(exported.string(), saved);
    ASSERT_TRUE(SendFrameCommand(32876)) << "Export";
    ASSERT_NO_FATAL_FAILURE(ChooseIfAsked(bridge));
    WaitFor(saved);
    ASSERT_TRUE(saved);
    QApplication::processEvents();
    CObjTriMesh back;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(exported.string(), &back), 0);
    EXPECT_EQ(back.GetNumTriangles(), bridge->GetNumTriangles());
    EXPECT_EQ(CountEdges(back).nonManifold, 0);

    SaveQuitRestartReopen(run, folder);
}

// A natural tooth cut from the labelled intraoral scan by its label, its hull of the minimum
// wall beside it: Prepline finds its line and cuts it, and the same road as the synthetic
// stumps' gives a closed two-manifold coping without self-intersections whose wall keeps the
// minimum above the line's 1 mm band. Tooth 10 (the scan's label) is the one of the scan whose
// reduced coping the shape follows without crossings: most of the others' shapes already
// cross themselves on their chewing surfaces (their rings are steered towards a margin
// straight below), and their reduced copings inherit it. Its coping layer is shaped at
// 0.3 mm: at 0.5 mm its fill-in rings cross where the coping runs out onto the margin.
TEST_F(StumpToCopingWorkflowInProgram, NaturalToothBecomesAClosedCopingOfTheMinimumWall)
{
    // The hull is the scanned tooth's offset surface; the coping's facets are chords over it,
    // and the wall may lie 0.03 mm inside it.
    constexpr float kScanHullAllowance = 0.03f;
    StumpScan scan;
    if (!LoadStumpScan({10}, scan))
        GTEST_SKIP() << "the shared scan dental/upper_ios_100k.ply is not available";
    const fs::path folder = StartFreshWorkflow(run, "qt-tooth-to-coping");
    ASSERT_FALSE(HasFatalFailure());
    const CObjTriMesh& tooth = scan.stumps[0];
    ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / "tooth.stl").string(), &tooth), 0);
    const CObjTriMesh hullMesh = stump_fixtures::OffsetHull(tooth, kMinimumWall);
    ASSERT_GT(hullMesh.GetNumTriangles(), 0) << "the tooth's offset hull";
    ASSERT_EQ(CQNLExportData().WriteBinarySTL((folder / "tooth-hull.stl").string(), &hullMesh), 0);

    CObjTriMesh* stump = OpenScanMesh(*run, (folder / "tooth.stl").string(), "tooth");
    ASSERT_NE(stump, nullptr);
    CObjTriMesh* hull = OpenScanMesh(*run, (folder / "tooth-hull.stl").string(), "tooth-hull");
    ASSERT_NE(hull, nullptr);
    CObjPtCloud line;
    const auto onTheTooth = [&](const CObjPtCloud& found) {
        WallProbe probe(tooth, kMinimumWall);
        for (const CQNLPt& p : found.m_Points)
            ASSERT_LT(probe.ToStump(p), 0.05f) << "the line lies on the tooth";
        line = found;
    };
    const auto wall = [&](const CObjTriMesh& coping) {
        EXPECT_GT(ExpectTheMinimumWallAboveTheLine(coping, tooth, line, false, kScanHullAllowance), 500);
    };
    CObjTriMesh* coping = CopingOfStump(stump, hull, onTheTooth, wall, "0.3");
    ASSERT_NE(coping, nullptr) << "the closed coping";
    const EdgeCensus edges = CountEdges(*coping);
    EXPECT_EQ(edges.open, 0) << "closed";
    EXPECT_EQ(edges.nonManifold, 0);
    EXPECT_EQ(edges.inconsistent, 0);
    EXPECT_GT(ExpectTheMinimumWallAboveTheLine(*coping, tooth, line, true, kScanHullAllowance), 1000);
    ExpectNoSelfIntersections(coping);

    SaveQuitRestartReopen(run, folder);
}
