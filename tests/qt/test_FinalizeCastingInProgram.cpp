// Finalize Casting in the real program on a real scan: "FixedModel" is "lower_full_16k" closed
// on a level plate as the model preparation does, "FinalConstruction" of group "CastConst" a
// plate made from its surface. The user runs Finalize Casting from the menu, adds material with
// one SHIFT + left button stroke and presses OK; Export Casting writes "<Job-ID>.stl", which is
// read back and passes the casting checks like the finalized casting itself. A casting with
// pieces apart from its element: the crumb goes with its line in the log, the larger piece is
// told (its size, the element beside it, shown in its colour), by Finalize Casting and Export
// Casting alike.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <regex>

#include "analysis/parts/QnlCastingParts.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/BaseDownScan.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanElements.h"
#include "tools/modelling/CQNLMeshModellingDlg.h"

namespace {

// The scan vertex nearest to the middle of the box's top face.
const CQNLPt& TopNearMiddle(const CObjTriMesh& mesh)
{
    float x0, x1, y0, y1, z0, z1;
    mesh.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    const float at[3] = {(x0 + x1) / 2, (y0 + y1) / 2, z1};
    return NearestVertex(mesh, at);
}

// "lower_full_16k" opened in the run and closed on a level plate as the model preparation
// does, named "FixedModel"; null when the scan does not open or close.
CObjTriMesh* OpenClosedFixedModel(CProgramRun& run, const std::string& scan)
{
    CObjTriMesh* model = OpenFixedModel(run, scan, "lower_full_16k");
    if (!model || !TurnBaseDown(*model))
        return nullptr;
    CObjTriMesh plate;
    float x0, x1, y0, y1, z0, z1;
    model->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    CQNLPt level;
    level.z = z0 + 1.0f;
    plate.AddPoint(level);
    if (CQNLCreateModelNew().CreateModel(model, 0, 0.0f, 0, &plate) != 0)
        return nullptr;
    model->CalcBoundingBox();
    model->CalcNormals();
    return model;
}

// The casting "FinalConstruction" of group "CastConst" into the document; the left view shows
// the scene from above.
void AddCasting(CProgramRun& run, CObjTriMesh* casting)
{
    run.Doc().AddObject(nullptr, casting, 0);
    casting->SetName("FinalConstruction");
    casting->SetGroupName("CastConst");
    ASSERT_NE(ShowLeftView(run, EViewSide::kAbove), nullptr);
}

// Whether the colour is the red in which the view shows the second part of a casting of
// several, lit or in shade.
bool PartRed(const QColor& c)
{
    return c.red() > 100 && c.red() > c.green() + 40 && c.red() > c.blue() + 40 && std::abs(c.green() - c.blue()) < 30;
}

// Answers the next message box, which must tell the parts of the casting, with Yes; its text
// and the colour the view shows at the pixel while it is shown are kept.
void AnswerPartsQuestion(CQtViewPane* pane, QPoint pixel, std::string& text, QColor& shown)
{
    WhenModalShown([pane, pixel, &text, &shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "the parts are told";
        text = box->text().toStdString();
        QApplication::processEvents();
        shown = pane->grabFramebuffer().pixelColor(pixel);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
}

} // namespace

// The program on fresh settings with an order folder of its own, "lower_full_16k" as the
// "FixedModel" and the casting's plate of 5 mm radius, 1 mm thick, on the top of the model.
class FinalizeCastingInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        scan = SharedDataPath("dental/lower_full_16k.ply");
        if (!std::filesystem::exists(scan))
            GTEST_SKIP() << "shared scan folder absent";
    }

    // Starts the program (settings and orders named after name) with the model and the plate.
    void Start(const std::string& name)
    {
        folder = UseFreshSettingsWithOrders("qt-finalize-" + name);
        run = std::make_unique<CProgramRun>();
        ASSERT_TRUE(run->started);
        model = OpenClosedFixedModel(*run, scan);
        ASSERT_NE(model, nullptr);
        top = TopNearMiddle(*model);
        const float centre[3] = {top.x, top.y, top.z};
        casting = std::make_unique<CObjTriMesh>();
        ASSERT_EQ(MakeScanElement(*model, centre, centre, 5.0f, 1.0f, 0.2f, *casting), 0);
    }

    std::string scan;
    std::filesystem::path folder;
    std::unique_ptr<CProgramRun> run;
    CObjTriMesh* model = nullptr;
    CQNLPt top;
    std::unique_ptr<CObjTriMesh> casting;
};

TEST_F(FinalizeCastingInProgram, OneStrokeOkAndTheExportedCastingIsClosedAndManifold)
{
    Start("casting");
    if (HasFatalFailure())
        return;
    CProgramRun& run = *this->run;
    CQNLDoc& doc = run.Doc();
    doc.m_Order.m_JobId = "4711";
    const float centre[3] = {top.x, top.y, top.z};
    CObjTriMesh* added = casting.release();
    AddCasting(run, added);
    if (HasFatalFailure())
        return;
    const int castingId = added->GetId();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = LeftPaneView(run);

    // Finalize Casting: the lone element is taken without a selection dialog.
    ASSERT_TRUE(run.Choose("Finalize Casting", "F&inishing"));
    QApplication::processEvents();
    auto* tool = dynamic_cast<CQNLMeshModellingDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(doc.m_Objects.FindById(castingId), nullptr) << "the working mesh took the element's place";
    const double before = EnclosedVolume(*tool->m_pWorkingMesh);

    // One stroke with SHIFT and the left button across the middle of the plate.
    int cx = 0, cy = 0;
    view->MakeCurrent();
    view->m_OpenGLFunc.Project(centre[0], centre[1], centre[2] + 0.5f, cx, cy);
    const qreal ratio = pane->devicePixelRatioF();
    const QPoint start(static_cast<int>(cx * ratio), static_cast<int>(cy * ratio));
    const QPoint end = start + QPoint(static_cast<int>(40 * ratio), 0);
    SendMouse(pane, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    ASSERT_GE(tool->m_PickPoint.state, 0) << "the brush rests on the plate";
    SendMouse(pane, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 1; i <= 4; ++i)
        SendMouse(pane, QEvent::MouseMove, start + (end - start) * i / 4, Qt::NoButton, Qt::LeftButton,
                  Qt::ShiftModifier);
    SendMouse(pane, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_GT(EnclosedVolume(*tool->m_pWorkingMesh), before) << "the stroke added material";
    EXPECT_TRUE(ControlOf<QPushButton>(*tool, IDC_MM_STEP_BACK)->isEnabled());

    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    auto* finished = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
    ASSERT_NE(finished, nullptr);
    EXPECT_NE(finished->GetId(), castingId);
    EXPECT_TRUE(CheckCastingMesh(finished).Passes());
    std::string undo;
    EXPECT_TRUE(doc.OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Finalize Casting\tCtrl+Z");

    // Export Casting proposes "<Job-ID>.stl"; the file read back passes the same checks.
    const std::string path = (folder / "4711.stl").string();
    bool answered = false;
    WhenModalShown([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << "a file dialog";
        ASSERT_FALSE(files->selectedFiles().isEmpty());
        EXPECT_TRUE(files->selectedFiles().front().endsWith("4711.stl"));
        ChooseFile(files, path);
        answered = true;
    });
    ASSERT_TRUE(run.Choose("Export Casting"));
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(std::filesystem::exists(path));
    CObjTriMesh readBack;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(path, &readBack), 0);
    EXPECT_EQ(readBack.GetNumTriangles(), finished->GetNumTriangles());
    EXPECT_TRUE(CheckCastingMesh(&readBack).Passes());
}

TEST_F(FinalizeCastingInProgram, ACrumbGoesAndALargerPieceIsToldAndShownByFinalizeAndExport)
{
    Start("fragments");
    if (HasFatalFailure())
        return;
    CProgramRun& run = *this->run;
    // The plate, a crumb of about 2 mm3 and a ball of about 34 mm3 above it.
    CObjTriMesh ball;
    MakeBall(ball, 2, 0.8f, top.x, top.y, top.z + 4.0f);
    casting->Append(&ball);
    MakeBall(ball, 2, 2.0f, top.x + 3.0f, top.y, top.z + 8.0f);
    casting->Append(&ball);
    casting->CalcBoundingBox();
    casting->CalcNormals();
    AddCasting(run, casting.release());
    if (HasFatalFailure())
        return;
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);
    view->MakeCurrent();
    const QPoint onBall = PixelOf(*view, top.x + 3.0f, top.y, top.z + 10.0f);

    ASSERT_TRUE(run.Choose("Finalize Casting", "F&inishing"));
    QApplication::processEvents();
    auto* tool = dynamic_cast<CQNLMeshModellingDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    std::string told;
    QColor shown;
    AnswerPartsQuestion(pane, onBall, told, shown);
    CMonitorLogCapture log;
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_TRUE(log.Has("Removed a loose fragment of ")) << log.Text();
    EXPECT_TRUE(log.Has("beside FinalConstruction (CastConst): it holds no element and is below 5.0 mm3")) << log.Text();
    // The casting was finalized before: the piece apart is named as its piece.
    const std::regex parts("The casting is 2 separate parts:\n    Part 1 \\(blue\\): FinalConstruction \\(CastConst\\)\n"
                           "    Part 2 \\(red\\): a piece of 3[0-9]\\.[0-9] mm3 of the finalized casting\n"
                           "The view shows each part in its colour\\.\n[\\s\\S]*");
    EXPECT_TRUE(std::regex_match(told, parts)) << told;
    EXPECT_TRUE(PartRed(shown)) << "the view showed the separate part in red: " << shown.name().toStdString();
    QApplication::processEvents();
    const QColor after = pane->grabFramebuffer().pixelColor(onBall);
    EXPECT_FALSE(PartRed(after)) << "and the casting in its own colour after: " << after.name().toStdString();
    auto* finished = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(QnlCastingParts(*finished, {{"FinalConstruction", finished}}).size(), 2u);

    // Export Casting of the same state tells the same parts; No keeps the file unwritten.
    std::string exportTold;
    WhenModalShown([&exportTold](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        exportTold = box->text().toStdString();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    ASSERT_TRUE(run.Choose("Export Casting"));
    QApplication::processEvents();
    EXPECT_EQ(exportTold.substr(0, exportTold.find("\n\n")), told.substr(0, told.find("\n\n")));
}

// Edit Contact Points shares Finalize Casting's dialog: its undo step is still named for the
// command the user chose: after OK the Edit menu offers "Undo Edit Contact Points", and that
// entry gives the element back.
TEST_F(FinalizeCastingInProgram, EditContactPointsIsUndoneUnderItsOwnName)
{
    Start("contact-points");
    if (HasFatalFailure())
        return;
    CProgramRun& run = *this->run;
    CObjTriMesh* added = casting.release();
    AddCasting(run, added);
    if (HasFatalFailure())
        return;
    const int castingId = added->GetId();
    // The text of the Edit menu's undo entry as the opened menu shows it.
    auto undoEntry = [&run]() -> std::string {
        for (QAction* top : run.window->menuBar()->actions())
            if (top->text() == "&Edit") {
                emit top->menu()->aboutToShow();
                for (QAction* action : top->menu()->actions())
                    if (action->text().startsWith("Undo"))
                        return action->text().section('\t', 0, 0).toStdString();
            }
        return "";
    };
    ASSERT_TRUE(run.Choose("Edit Contact Points", "F&inishing"));
    QApplication::processEvents();
    auto* tool = dynamic_cast<CQNLMeshModellingDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(undoEntry(), "Undo Edit Contact Points");
    ASSERT_TRUE(run.Choose("Undo Edit Contact Points", "&Edit"));
    QApplication::processEvents();
    EXPECT_NE(run.Doc().m_Objects.FindById(castingId), nullptr) << "the element is back";
}
