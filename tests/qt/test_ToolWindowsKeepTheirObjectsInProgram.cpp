// While a tool window is open, no path replaces or deletes the objects it holds: the menus grey
// Open, Import, Open Order, New Order, the recent files, Clear All, Delete Objects and Undo, a
// dropped file is refused with a word why, and the autosave offer waits for the tool. Each tool
// the menus open on a scan is tried with every path, then picks (SHIFT and the left button) and
// redraws on the objects it holds; once it is closed, a dropped workspace replaces the objects.
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "core/model/CStorableVP.h"
#include "objects/io/CQNLWorkspaceWriter.h"
#include "tests/qt/ProgramRun.h"

namespace {

// Drops the files on the main window as the file manager does.
void DropOnWindow(QWidget* window, const std::string& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    QApplication::processEvents();
}

// Answers the next message box with Yes where it asks, else OK, and keeps its text.
void AnswerNextMessage(std::string& text)
{
    WhenModalShown([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(yes ? yes : ok, Qt::LeftButton);
    });
}

// SHIFT and the left button on the middle of the drawn model, then a redraw of every view.
void PickAndRedraw(CProgramRun& run, CQtViewPane* pane)
{
    // A point list is drawn too thin for whole model pixels: the middle of the view then.
    const std::vector<QPoint> model = ModelPixels(pane);
    const QSize size = pane->grabFramebuffer().size();
    const QPoint p = model.empty() ? QPoint(size.width() / 2, size.height() / 2) : model[model.size() / 2];
    MoveTo(pane, p);
    SendMouse(pane, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(pane, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    EXPECT_FALSE(pane->grabFramebuffer().isNull());
}

} // namespace

TEST(ToolWindowsInProgram, NoPathReplacesTheObjectsOfAnOpenTool)
{
    QNL_REQUIRE_SHARED_DATA();
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    const std::filesystem::path folder = UseFreshOrderArchive("qt-tool-windows-keep-objects");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);

    // A workspace to drop and to reopen from the recent files, and an autosave to offer.
    const std::string workspace = (folder / "other.qnw").string();
    ASSERT_TRUE(CQNLWorkspaceWriter().WriteFile(workspace, CStorableVP(), {scan}));
    run.program->GetApp()->AddToRecentFileList(workspace);
    ASSERT_EQ(CCastIO().AutosaveOrder(), 0);

    // The tools the menus open on the scan, and on a point list of its vertices.
    struct Tool {
        unsigned command;
        const char* name;
        bool onCloud;
    };
    const Tool tools[] = {
        {32825, "Object Info", false},
        {32926, "Point Distance 3D", false},
        {33566, "Display Confidence Values", true},
        {33155, "Analyze Scandata", true},
    };
    // Open, Add Workspace, Import, Clear All, Delete Objects, Open Order, New Order, the first
    // recent file and Undo.
    const unsigned replacing[] = {32809, 33181, 32870, 32900, 32827, 33615, 33621, 57616, 57643};
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        // The document of the tool: the scan alone, or a point list of its vertices alone.
        run.Doc().DeleteAllObjects();
        CObjTriMesh* mesh = OpenScanMesh(run, file, "upper_gap_16k");
        ASSERT_NE(mesh, nullptr);
        if (tool.onCloud) {
            AddVertexCloud(run, *mesh, "Vertices");
            run.Doc().m_Objects.DeleteById(mesh->GetId());
        }
        run.Doc().m_Undo.Clear();
        run.Doc().UpdateAllViews(0);
        QApplication::processEvents();
        const std::vector<CQNLObject*> held = DocumentObjects(run.Doc());

        ASSERT_TRUE(SendFrameCommand(tool.command));
        CQNLInteractionElement* element = view->GetActiveElement();
        auto* dialog = dynamic_cast<CQNLDialog*>(element);
        ASSERT_NE(dialog, nullptr) << "the tool window is open";

        for (unsigned id : replacing)
            EXPECT_FALSE(SendFrameCommand(id)) << id << " is greyed";
        std::string message;
        AnswerNextMessage(message);
        DropOnWindow(run.window.get(), workspace);
        EXPECT_EQ(message, "Please close the open tool window first: files are not opened while a tool works on "
                           "the objects.");
        {
            CMessageBoxesFail noOffer;
            run.program->Frame()->OnFrameTimer(1);
            QApplication::processEvents();
        }
        EXPECT_EQ(DocumentObjects(run.Doc()), held) << "the tool's objects are still the document's";
        ASSERT_EQ(view->GetActiveElement(), element) << "the tool is still open";
        PickAndRedraw(run, pane);

        QnlQtDialogPeer(*dialog)->Window()->close();
        QApplication::processEvents();
        ASSERT_EQ(view->GetActiveElement(), nullptr);
    }

    // With no tool open a dropped workspace replaces the objects (after the question).
    std::string question;
    AnswerNextMessage(question);
    DropOnWindow(run.window.get(), workspace);
    EXPECT_EQ(question, "Do you really want to delete all objects?");
    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetName(), "upper_gap_16k");
}
