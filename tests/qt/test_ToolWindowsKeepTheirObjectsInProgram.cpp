// While a tool window is open, no path replaces or deletes the objects it holds: the menus grey
// Open, Import, Open Order, New Order, the recent files, Clear All, Delete Objects and Undo, a
// dropped file is refused with a word why, and the autosave offer waits for the tool. Every
// entry of the menus and tool bars is chosen on a real scan (and on a point list of its
// vertices); each tool window one opens is tried with every path, then picks (SHIFT and the
// left button) and redraws on the objects it holds, and is closed; once none is open, a dropped
// workspace replaces the objects. Each walk is a long road through the program: a ctest entry
// of its own (the suite's name holds "Workflow").
#include <QDialog>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <iostream>
#include <set>
#include <typeinfo>

#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "core/model/CStorableVP.h"
#include "objects/io/CQNLWorkspaceWriter.h"
#include "platform/CQNLFrameTemplate.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"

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

// Closes every modal window that shows while it lives (a command of the walk that asks
// something is answered with ESC: only tool windows, which are modeless, stay open).
class CModalsEscaped {
public:
    CModalsEscaped()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->reject();
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_Timer.start(20);
    }
    CModalsEscaped(const CModalsEscaped&) = delete;
    CModalsEscaped& operator=(const CModalsEscaped&) = delete;

private:
    QTimer m_Timer;
};

// Every command of the menu bar and the tool bars, once each, in menu order.
void CollectCommands(const std::vector<CQNLMenuItem>& items, std::vector<unsigned>& ids)
{
    for (const CQNLMenuItem& item : items) {
        if (item.IsPopup())
            CollectCommands(item.popup, ids);
        else if (item.id && std::find(ids.begin(), ids.end(), item.id) == ids.end())
            ids.push_back(item.id);
    }
}
std::vector<unsigned> MenuCommands()
{
    std::vector<unsigned> ids;
    CollectCommands(QnlMainMenu(), ids);
    for (const CQNLToolBarTemplate& bar : QnlToolBars())
        for (unsigned id : bar.buttons)
            if (id && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    return ids;
}

// Open, Add Workspace, Import, Clear All, Delete Objects, Open Order, New Order, the first
// recent file and Undo.
const unsigned kReplacing[] = {32809, 33181, 32870, 32900, 32827, 33615, 33621, 57616, 57643};
// Commands the walk does not choose: the replacing ones (tried on each tool), Exit, the printing
// and the help (they open no tool window and leave the program or the test's display), and
// Automated Construction (it builds every element at once and opens no tool window).
bool Passed(unsigned id)
{
    static const std::set<unsigned> passed = {57665, 57607, 57609, 57606, 57667, 57666, 33478, 33712};
    return passed.count(id) || std::find(std::begin(kReplacing), std::end(kReplacing), id) != std::end(kReplacing)
        || (id >= 57616 && id <= 57625);
}

// The program with the scan, a workspace to drop and to reopen from the recent files, and an
// autosave to offer.
struct CToolWalk {
    explicit CToolWalk(const char* folderName)
        : file(SharedDataPath("dental/upper_gap_16k.ply")), folder(UseFreshOrderArchive(folderName))
    {
    }
    // The document of the tool: copies of the scan under the names (the casting stages name
    // the model "WorkModel", "BlockedModel", "FixedModel"), or with none a point list of its
    // vertices alone.
    void Prepare(const std::vector<std::string>& models)
    {
        run.Doc().DeleteAllObjects();
        if (models.empty()) {
            CObjTriMesh* mesh = OpenScanMesh(run, file, "upper_gap_16k");
            ASSERT_NE(mesh, nullptr);
            AddVertexCloud(run, *mesh, "Vertices");
            run.Doc().m_Objects.DeleteById(mesh->GetId());
        }
        for (const std::string& name : models) {
            CObjTriMesh* mesh = OpenScanMesh(run, file, "upper_gap_16k");
            ASSERT_NE(mesh, nullptr);
            mesh->SetName(name);
        }
        run.Doc().m_Undo.Clear();
        run.Doc().UpdateAllViews(0);
        QApplication::processEvents();
    }
    void Start()
    {
        ASSERT_TRUE(run.started);
        CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
        ASSERT_NE(scan, nullptr);
        pane = run.window->Pane(kLeftPane);
        view = LeftPaneView(run);
        ASSERT_NE(view, nullptr);
        workspace = (folder / "other.qnw").string();
        ASSERT_TRUE(CQNLWorkspaceWriter().WriteFile(workspace, CStorableVP(), {scan}));
        run.program->GetApp()->AddToRecentFileList(workspace);
        ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
    }
    // The open tool window, if the command opened one.
    CQNLDialog* OpenTool(unsigned id)
    {
        {
            CModalsEscaped escaped;
            if (!SendFrameCommand(id))
                return nullptr;
            QApplication::processEvents();
        }
        if (run.Doc().OnUpdateWhenNoTool())
            return nullptr;
        return dynamic_cast<CQNLDialog*>(view->GetActiveElement());
    }
    // Every replacing path on the open tool, then a pick and a redraw, then the tool closed.
    void TryEveryPath(CQNLDialog* dialog)
    {
        CQNLInteractionElement* element = view->GetActiveElement();
        const std::vector<CQNLObject*> held = DocumentObjects(run.Doc());
        for (unsigned id : kReplacing)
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

        {
            CModalsEscaped escaped;
            if (view->GetActiveElement() == element)
                QnlQtDialogPeer(*dialog)->Window()->close();
            QApplication::processEvents();
            // A tool that asks on closing, or opened a second window, is closed by ESC in the view.
            for (int round = 0; round < 5 && view->GetActiveElement(); ++round) {
                view->GetActiveElement()->CloseTool();
                QApplication::processEvents();
            }
        }
        ASSERT_EQ(view->GetActiveElement(), nullptr) << "the tool closed";
        EXPECT_TRUE(run.Doc().OnUpdateWhenNoTool()) << "the replacing commands are enabled again";
        for (CQNLObject* object : DocumentObjects(run.Doc()))
            EXPECT_EQ(run.Doc().m_Objects.FindById(object->GetId()), object);
        run.Doc().UpdateAllViews(1);
        QApplication::processEvents();
    }
    // Chooses every menu command on the document; returns the tool windows met, by command
    // and title. A command met as a tool before is passed.
    std::vector<std::string> Walk(const std::vector<std::string>& models)
    {
        std::vector<std::string> met;
        for (unsigned id : MenuCommands()) {
            if (Passed(id) || tools.count(id))
                continue;
            Prepare(models);
            if (::testing::Test::HasFatalFailure())
                return met;
            CQNLDialog* dialog = OpenTool(id);
            if (!dialog) {
                // A command that opened no tool window may still hold the views (a picking
                // mode of its own): ESC ends it.
                if (CQNLInteractionElement* element = view->GetActiveElement())
                    element->CloseTool();
                QApplication::processEvents();
                continue;
            }
            tools.insert(id);
            const std::string title = QnlQtDialogPeer(*dialog)->Window()->windowTitle().toStdString();
            SCOPED_TRACE(std::to_string(id) + " " + title);
            met.push_back(std::to_string(id) + " " + title + " (" + typeid(*dialog).name() + ")");
            TryEveryPath(dialog);
            if (::testing::Test::HasFatalFailure())
                return met;
        }
        for (const std::string& tool : met)
            std::cout << "tool window: " << tool << "\n";
        return met;
    }

    std::string file;
    std::filesystem::path folder;
    CProgramRun run;
    CQtViewPane* pane = nullptr;
    CQNLView* view = nullptr;
    std::string workspace;
    // The commands met as tools.
    std::set<unsigned> tools;
};

} // namespace

TEST(ToolWindowsWorkflow, EveryToolTheMenusOpenOnAScanKeepsItsObjects)
{
    QNL_REQUIRE_SHARED_DATA();
    CToolWalk walk("qt-tool-windows-on-scan");
    walk.Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(walk.Walk({"upper_gap_16k"}).empty()) << "the menus open tool windows on a scan";
    walk.Walk({});

    // With no tool open a dropped workspace replaces the objects (after the question).
    std::string question;
    AnswerNextMessage(question);
    DropOnWindow(walk.run.window.get(), walk.workspace);
    EXPECT_EQ(question, "Do you really want to delete all objects?");
    const std::vector<CQNLObject*> objects = DocumentObjects(walk.run.Doc());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetName(), "upper_gap_16k");
}

// The casting tools open on the model of their stage: the working model, the blocked-out one
// beside it, the finished model.
TEST(ToolWindowsWorkflow, EveryToolTheMenusOpenOnACastingModelKeepsItsObjects)
{
    QNL_REQUIRE_SHARED_DATA();
    CToolWalk walk("qt-tool-windows-on-models");
    walk.Start();
    ASSERT_FALSE(HasFatalFailure());
    for (const std::vector<std::string>& models :
         {std::vector<std::string>{"WorkModel"}, {"WorkModel", "BlockedModel"}, {"FixedModel"}}) {
        SCOPED_TRACE(models.back());
        EXPECT_FALSE(walk.Walk(models).empty()) << "a casting tool opens on " << models.back();
    }
}

// The confidence displays of the scan modules are command rows of the dispatcher (a tool-bar
// button or key of the scan modules sends them) on a point list.
TEST(ToolWindowsWorkflow, TheConfidenceDisplaysKeepTheirObjects)
{
    QNL_REQUIRE_SHARED_DATA();
    CToolWalk walk("qt-tool-windows-confidence");
    walk.Start();
    ASSERT_FALSE(HasFatalFailure());
    for (unsigned id : {33566u, 33155u}) {
        SCOPED_TRACE(id);
        walk.Prepare({});
        CQNLDialog* dialog = walk.OpenTool(id);
        ASSERT_NE(dialog, nullptr) << "the tool window is open";
        walk.TryEveryPath(dialog);
    }
}
