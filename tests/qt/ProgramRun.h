#pragma once
// The real program in its Qt main window inside a test process, driven as the user drives it:
// a run is one start of the program (destroying it is quitting), menu entries are chosen the
// way the user chooses them, modal windows are answered once they show, and a dialog's widgets
// are found by control id.

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QToolBar>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLProgram.h"
#include "app/view/CQNLView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CSplashWindow.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLEventGuard.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/CQtViewPane.h"
#include "tests/support/TestSupport.h"

// One run of the program in its main window.
struct CProgramRun {
    CProgramRun()
    {
        program = std::make_unique<CQNLProgram>();
        window = std::make_unique<CQtMainWindow>();
        window->resize(1000, 750);
        started = program->Start(window.get(), [] { return std::make_unique<CQNLView>(); }, {});
        if (started)
            started = QTest::qWaitForWindowExposed(window.get());
        // The start-up picture takes the first key press, as it does for the user.
        if (started && CSplashWindow::IsShown())
            QTest::keyClick(window.get(), Qt::Key_Shift);
        started = started && !CSplashWindow::IsShown();
    }
    // Quitting: settings written, the autosave removed, the window and the program gone.
    ~CProgramRun()
    {
        program->Exit();
        window.reset();
        program.reset();
        QApplication::processEvents();
    }
    // Runs an entry of a menu (File unless named) the way the user does: the menu opens (its
    // entries are updated), then the entry is chosen: the one of exactly that text (its key
    // aside), else the first that begins with it; else the same in its sub-menus, each opened.
    bool Choose(const char* text, const char* menu = "&File")
    {
        for (QAction* top : window->menuBar()->actions())
            if (top->text() == menu)
                return ChooseIn(top->menu(), text);
        return false;
    }
    static bool ChooseIn(QMenu* menu, const char* text)
    {
        emit menu->aboutToShow();
        const QList<QAction*> actions = menu->actions();
        QAction* chosen = nullptr;
        for (QAction* action : actions)
            if (!action->menu() && action->text().section('\t', 0, 0) == text)
                chosen = action;
        for (QAction* action : actions)
            if (!chosen && !action->menu() && action->text().startsWith(text))
                chosen = action;
        if (chosen) {
            if (!chosen->isEnabled())
                return false;
            chosen->trigger();
            return true;
        }
        for (QAction* action : actions)
            if (action->menu() && ChooseIn(action->menu(), text))
                return true;
        return false;
    }
    // Clicks the tool-bar button with the tip the way the user does: the buttons are updated,
    // then the enabled one is clicked (chosen from the bar's overflow where it did not fit).
    bool ClickToolButton(const char* tip)
    {
        window->UpdateToolBarButtons();
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->toolTip() == tip && action->isEnabled()) {
                    QWidget* button = bar->widgetForAction(action);
                    if (button && button->isVisible())
                        QTest::mouseClick(button, Qt::LeftButton);
                    else
                        action->trigger();
                    QApplication::processEvents();
                    return true;
                }
        return false;
    }
    CQNLDoc& Doc() { return *program->GetDocument(); }

    std::unique_ptr<CQNLProgram> program;
    std::unique_ptr<CQtMainWindow> window;
    bool started = false;
};

// Sends the command as the main window sends a chosen command (an accelerator, a tool-bar
// button or a menu entry): only when its update handler leaves it enabled, inside the handlers'
// guard. Returns whether it was enabled.
inline bool SendFrameCommand(unsigned id)
{
    CMainFrame* frame = QnlMainFrame();
    if (!frame)
        return false;
    CQNLCmdUI ui;
    ui.id = id;
    frame->OnUpdateCommand(ui);
    if (!ui.enabled)
        return false;
    QnlRunGuarded([frame, id] { frame->OnCommand(id); });
    QApplication::processEvents();
    return true;
}

// Settings of one test run in a fresh folder of its own, so that runs neither share nor keep
// settings: the main window not maximised, and "ForceObjSel" as the test needs it (0: a lone
// object is taken without the selection dialog).
inline void UseFreshSettings(const char* folderName, int forceObjectSelection = 0)
{
    const std::filesystem::path folder = TestTempDir(folderName);
    SetQnlProfilePath(folder / "Casting.ini");
    QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
    QnlProfile().WriteProfileInt("Settings", "ForceObjSel", forceObjectSelection);
}

// Fresh settings as UseFreshSettings gives them ("ForceObjSel" 0), with the orders kept in a
// folder of the run's own beside them ("<folderName>-orders"), which is returned.
inline std::filesystem::path UseFreshSettingsWithOrders(const std::string& folderName)
{
    UseFreshSettings(folderName.c_str(), 0);
    const std::filesystem::path orders = TestTempDir(folderName + "-orders");
    QnlProfile().WriteProfileString("Settings", "ArchivePath", orders.string());
    return orders;
}

// Fresh settings in the test's own folder with an empty order archive "orders" inside it;
// returns the folder (the archive is folder / "orders").
inline std::filesystem::path UseFreshOrderArchive(const char* folderName)
{
    const std::filesystem::path folder = TestTempDir(folderName);
    std::filesystem::create_directories(folder / "orders");
    SetQnlProfilePath(folder / "Casting.ini");
    QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
    QnlProfile().WriteProfileString("Settings", "ArchivePath", (folder / "orders").string());
    return folder;
}

// The document's objects in list order.
inline std::vector<CQNLObject*> DocumentObjects(CQNLDoc& doc)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        out.push_back(o);
    return out;
}

// Opens the scan file in the run as the user does and returns its mesh object, found by name;
// null where the file did not open or holds no mesh of that name.
inline CObjTriMesh* OpenScanMesh(CProgramRun& run, const std::string& file, const char* objectName)
{
    if (!run.program->OpenFileByPath(file))
        return nullptr;
    return dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName(objectName));
}

// Adds the scan's vertices to the document as a point list of that name (as the mesh sampling
// commands leave them) and returns it.
inline CObjPtCloud* AddVertexCloud(CProgramRun& run, const CObjTriMesh& scan, const char* name)
{
    auto* cloud = new CObjPtCloud;
    cloud->m_Points = scan.m_Points;
    cloud->CalcBoundingBox();
    cloud->SetName(name);
    cloud->SetDisplayMode(CQNLObject::kPoints);
    run.Doc().AddObject(nullptr, cloud, 0);
    return cloud;
}

// Calls act with the next modal window once it is shown (polled from the event loop that
// shows it). A window that act leaves open (a failed expectation) is closed with Esc, so
// that the test goes on.
inline void WhenModalShown(std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
        if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal) {
            ADD_FAILURE() << "the window stayed open: " << modal->windowTitle().toStdString();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    poll->start(20);
}

// The text of the next message box that shows, taken into told and the box accepted.
inline void TakeNextMessage(std::string& told)
{
    WhenModalShown([&told](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        told = box->text().toStdString();
        box->accept();
    });
}

// While it lives, every message box that opens is a test failure naming its text, and is closed
// (a tool whose step fails asks the user to confirm a message, which would wait for ever).
class CMessageBoxesFail {
public:
    CMessageBoxesFail()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                ADD_FAILURE() << "message: " << box->text().toStdString();
                box->reject();
            }
        });
        m_Timer.start(50);
    }
    CMessageBoxesFail(const CMessageBoxesFail&) = delete;
    CMessageBoxesFail& operator=(const CMessageBoxesFail&) = delete;

private:
    QTimer m_Timer;
};

// Answers the next "Open Order" list, which holds exactly one order, by a double click on that
// order's row, and notes that it was chosen.
inline void OpenTheOnlyListedOrder(bool& chosen)
{
    WhenModalShown([&chosen](QWidget* modal) {
        CQNLDialog* list = QnlQtDialogOfWindow(modal);
        ASSERT_NE(list, nullptr);
        auto* rows = qobject_cast<QTreeWidget*>(QnlQtDialogPeer(*list)->Widget(1002));
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->topLevelItemCount(), 1);
        const QRect row = rows->visualItemRect(rows->topLevelItem(0));
        // The first click of a double click, then the second (as a double click).
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        chosen = true;
    });
}

// Answers a file dialog with a file as the user does: the file is chosen and its whole path
// typed into the file name field (a folder the dialog has not listed yet is read in the
// background, and choosing a file there alone can leave the dialog open), then accepted.
inline void ChooseFile(QFileDialog* files, const std::string& path)
{
    files->selectFile(QString::fromStdString(path));
    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(QString::fromStdString(path));
    static_cast<QDialog*>(files)->accept();
}

// Answers the next file dialog with the path and notes that it was answered.
inline void AnswerFileDialog(const std::string& path, bool& answered)
{
    WhenModalShown([path, &answered](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << "a file dialog";
        ChooseFile(files, path);
        answered = true;
    });
}

// The widget of a control of a dialog, by control id.
template <class W>
W* ControlOf(const CQNLDialog& dialog, int id)
{
    CQtDialogPeer* peer = QnlQtDialogPeer(dialog);
    return peer ? qobject_cast<W*>(peer->Widget(id)) : nullptr;
}


// Whether the pixel differs clearly from the background colour of its row (the background runs
// from top to bottom in one colour per row).
inline bool OnModel(const QImage& image, int x, int y)
{
    const QColor row = image.pixelColor(2, y), c = image.pixelColor(x, y);
    return std::abs(c.red() - row.red()) + std::abs(c.green() - row.green()) + std::abs(c.blue() - row.blue()) > 60;
}

// Pixels (device pixels, every 7th in both directions) of the pane's middle row band that lie
// well inside the drawn model: they and their neighbours 3 pixels away are on it.
inline std::vector<QPoint> ModelPixels(CQtViewPane* pane)
{
    const QImage image = pane->grabFramebuffer();
    std::vector<QPoint> out;
    for (int y = image.height() / 3; y < 2 * image.height() / 3; y += 7)
        for (int x = 10; x < image.width() - 10; x += 7)
            if (OnModel(image, x, y) && OnModel(image, x + 3, y) && OnModel(image, x - 3, y) &&
                OnModel(image, x, y + 3) && OnModel(image, x, y - 3))
                out.emplace_back(x, y);
    return out;
}

// Sends one mouse event to the pane at the device pixel (with the keys held) and lets the
// program answer it.
inline void SendMouse(CQtViewPane* pane, QEvent::Type type, QPoint device, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const qreal ratio = pane->devicePixelRatioF();
    const QPointF p(device.x() / ratio, device.y() / ratio);
    QMouseEvent event(type, p, pane->mapToGlobal(p), button, buttons, keys);
    QApplication::sendEvent(pane, &event);
    QApplication::processEvents();
}

// The mouse moves to the device pixel of the pane (with the buttons held).
inline void MoveTo(CQtViewPane* pane, QPoint p, Qt::MouseButtons buttons = Qt::NoButton)
{
    SendMouse(pane, QEvent::MouseMove, p, Qt::NoButton, buttons);
}

// The mouse moves to the device pixel of the pane and clicks there with the button.
inline void Click(CQtViewPane* pane, QPoint p, Qt::MouseButton button)
{
    MoveTo(pane, p);
    SendMouse(pane, QEvent::MouseButtonPress, p, button, button);
    SendMouse(pane, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

// The pixel of the view where the point is drawn.
inline QPoint PixelOf(CQNLView& view, float x, float y, float z)
{
    int px = 0, py = 0;
    view.MakeCurrent();
    view.m_OpenGLFunc.Project(x, y, z, px, py);
    return {px, py};
}
inline QPoint PixelOf(CQNLView& view, const float* p)
{
    return PixelOf(view, p[0], p[1], p[2]);
}
inline QPoint PixelOf(CQNLView& view, const CQNLPt& p)
{
    return PixelOf(view, p.x, p.y, p.z);
}

// The first point of the model met from the side of the view (down: from below, up: from
// above) at (x, y).
inline bool SurfacePoint(CObjTriMesh& model, float x, float y, bool fromBelow, float* hit)
{
    model.CalcBoundingBox();
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    float box[6];
    model.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float from[3] = {x, y, fromBelow ? box[4] - 20 : box[5] + 20};
    const float dir[3] = {0, 0, fromBelow ? 1.0f : -1.0f};
    int triangle = -1;
    model.GetMeshGrid()->FirstHitOnRay(from, dir, triangle, hit);
    return triangle >= 0;
}


// A click with the left button and SHIFT held at the device pixel of the pane: the pick of the
// tools and of the selection dialogs.
inline void ShiftClick(CQtViewPane* pane, QPoint device)
{
    const qreal ratio = pane->devicePixelRatioF();
    const QPointF p(device.x() / ratio, device.y() / ratio);
    QMouseEvent press(QEvent::MouseButtonPress, p, pane->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QApplication::sendEvent(pane, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, pane->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(pane, &release);
}

// The wheel turned over the device pixel of the pane by delta (120 one notch away from the user).
inline void WheelInPane(CQtViewPane* pane, QPoint device, int delta)
{
    const qreal ratio = pane->devicePixelRatioF();
    const QPointF p(device.x() / ratio, device.y() / ratio);
    QWheelEvent wheel(p, pane->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &wheel);
    QApplication::processEvents();
}

// A drag with the button (and the keys held) from a to b: the pointer comes to a, the button is
// pressed, the pointer moves there in steps, the button is released at b.
inline void DragInPane(CQtViewPane* pane, QPoint a, QPoint b, Qt::MouseButton button,
                       Qt::KeyboardModifiers keys = Qt::NoModifier, int steps = 5)
{
    SendMouse(pane, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton, keys);
    SendMouse(pane, QEvent::MouseButtonPress, a, button, button, keys);
    for (int step = 1; step <= steps; ++step)
        SendMouse(pane, QEvent::MouseMove, a + (b - a) * step / steps, Qt::NoButton, button, keys);
    SendMouse(pane, QEvent::MouseButtonRelease, b, button, Qt::NoButton, keys);
}

// A click with the button at the device pixel of the pane: the pointer comes there, the button
// goes down and up.
inline void ClickInPane(CQtViewPane* pane, QPoint device, Qt::MouseButton button)
{
    SendMouse(pane, QEvent::MouseMove, device, Qt::NoButton, Qt::NoButton);
    SendMouse(pane, QEvent::MouseButtonPress, device, button, button);
    SendMouse(pane, QEvent::MouseButtonRelease, device, button, Qt::NoButton);
}

// One turn of the wheel (120 a notch) over the device pixel of the pane, with the keys held.
inline void SendWheel(CQtViewPane* pane, QPoint device, int delta, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const qreal ratio = pane->devicePixelRatioF();
    const QPointF p(device.x() / ratio, device.y() / ratio);
    QWheelEvent wheel(p, pane->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, keys, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(pane, &wheel);
    QApplication::processEvents();
}

// One turn of the wheel over the dialog's window where no control lies (the window itself is
// under the pointer); false when every probed point is covered by a control.
inline bool SendWheelOverDialog(const CQNLDialog& dialog, int delta, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    CQtDialogPeer* peer = QnlQtDialogPeer(dialog);
    QWidget* window = peer ? peer->Window() : nullptr;
    if (!window)
        return false;
    for (int y = 2; y < window->height(); y += 4)
        for (int x = 2; x < window->width(); x += 4) {
            if (window->childAt(x, y))
                continue;
            const QPointF p(x, y);
            QWheelEvent wheel(p, window->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(window, &wheel);
            QApplication::processEvents();
            return true;
        }
    return false;
}
