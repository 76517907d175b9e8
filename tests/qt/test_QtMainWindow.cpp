// The program in its Qt main window, in this process: frame, bars, status bar, the three view
// panes with their OpenGL contexts and fonts, the split layout, commands, dropped files and the
// drawing of a loaded mesh.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/program/CQNLProgram.h"
#include "app/frame/CSplashWindow.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "platform/CFile.h"
#include "platform/CQNLProfile.h"
#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/CQtViewPane.h"
#include "tests/support/CTestObject.h"
#include "tests/support/TestSupport.h"

namespace {
// A binary STL of a closed tetrahedron of 20 mm.
std::string WriteTetrahedron(const std::filesystem::path& folder)
{
    const float p[4][3] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    const std::string path = (folder / "tetra.stl").string();
    CFile file;
    file.Open(path, CFile::modeCreate | CFile::modeWrite);
    char header[80] = {};
    file.Write(header, sizeof(header));
    file.WriteValue(uint32_t{4});
    for (const auto& f : faces) {
        const float normal[3] = {0, 0, 0};
        file.Write(normal, sizeof(normal));
        for (int corner : f)
            file.Write(p[corner], sizeof(p[corner]));
        file.WriteValue(uint16_t{0});
    }
    file.Close();
    return path;
}

// Pixels of an image that differ clearly from the colour of their row's first pixel (the
// background gradient runs from top to bottom, so a row's background is one colour).
int PixelsOffBackground(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QColor row = image.pixelColor(area.left(), y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - row.red()) + std::abs(c.green() - row.green()) + std::abs(c.blue() - row.blue()) > 60)
                ++count;
        }
    }
    return count;
}

class QtProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = TestTempDir("qt-program");
        SetQnlProfilePath(m_Folder / "Casting.ini");
        QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
        m_pProgram = std::make_unique<CQNLProgram>();
        m_pWindow = std::make_unique<CQtMainWindow>();
        m_pWindow->resize(900, 700);
        ASSERT_TRUE(m_pProgram->Start(m_pWindow.get(), [] { return std::make_unique<CQNLView>(); }, {}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }
    void TearDown() override
    {
        m_pProgram->Exit();
        m_pWindow.reset();
        m_pProgram.reset();
        QApplication::processEvents();
    }
    QAction* ActionWithShortcut(const char* keys)
    {
        for (QAction* action : m_pWindow->actions())
            if (action->shortcut() == QKeySequence(keys))
                return action;
        return nullptr;
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<CQNLProgram> m_pProgram;
    std::unique_ptr<CQtMainWindow> m_pWindow;
};
// The action of a menu entry after the menu was opened (its update handlers ran).
QAction* MenuEntry(CQtMainWindow& window, const char* menu, const char* text)
{
    for (QAction* top : window.menuBar()->actions())
        if (top->text() == menu) {
            emit top->menu()->aboutToShow();
            for (QAction* action : top->menu()->actions())
                if (action->text().startsWith(text))
                    return action;
        }
    return nullptr;
}

} // namespace

TEST_F(QtProgram, WindowBarsAndStatusBar)
{
    QList<QAction*> menus = m_pWindow->menuBar()->actions();
    ASSERT_EQ(menus.size(), 10) << "TestFunc is removed at start";
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[9]->text(), "&Help");
    const QList<QToolBar*> bars = m_pWindow->findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 4);
    QStringList titles;
    for (QToolBar* bar : bars)
        titles << bar->windowTitle();
    EXPECT_TRUE(titles.contains("Functions") && titles.contains("Viewer") && titles.contains("Rendering") &&
                titles.contains("Casting"));
    QProgressBar* progress = m_pWindow->statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->maximum(), 1000);
    EXPECT_EQ(progress->width(), 200);
    EXPECT_EQ(m_pWindow->GetStatusText(0), "Ready");
    EXPECT_EQ(m_pWindow->windowTitle(), "Untitled - Merovan CAD") << "set by the views' update";

    // A menu's entries follow their update handlers when it opens: the frame's own commands
    // and the view's printing (which has no conditions) are enabled.
    QMenu* help = menus[9]->menu();
    emit help->aboutToShow();
    for (QAction* action : help->actions()) {
        if (action->text() == "&Contents\tF1") {
            EXPECT_TRUE(action->isEnabled());
        }
    }
    QMenu* file = menus[0]->menu();
    emit file->aboutToShow();
    int found = 0;
    for (QAction* action : file->actions()) {
        if (action->text() == "Print Pre&view") {
            EXPECT_TRUE(action->isEnabled()) << "the view prints";
            ++found;
        }
    }
    EXPECT_EQ(found, 1);

    // The accelerator Ctrl+Shift+E adds the workspace entries to the File menu once.
    QAction* workspace = ActionWithShortcut("Ctrl+Shift+E");
    ASSERT_NE(workspace, nullptr);
    workspace->trigger();
    workspace->trigger();
    const std::vector<std::string> texts = m_pWindow->GetMenuTexts(0);
    ASSERT_GT(texts.size(), 10u);
    EXPECT_EQ(texts[6], "Open Workspace");
    EXPECT_EQ(texts[10], "Print Pre&view");

    // Bar toggles through the frame's commands.
    m_pProgram->Frame()->OnCommand(CMainFrame::ID_VIEW_CASTING_BAR);
    EXPECT_FALSE(m_pWindow->IsBarVisible(kCastingBar));
    m_pProgram->Frame()->OnCommand(CMainFrame::ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(m_pWindow->statusBar()->isHidden());
}

TEST_F(QtProgram, PanesHaveSharedContextsFontsAndTheSplitLayout)
{
    CQtViewPane* left = m_pWindow->Pane(kLeftPane);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(m_pWindow->Pane(kRightTopPane)->isVisible());
    left->makeCurrent();
    ASSERT_NE(left->context(), nullptr);
    const QSurfaceFormat format = left->context()->format();
    EXPECT_EQ(format.profile() == QSurfaceFormat::CoreProfile, false) << "a compatibility context";
    EXPECT_TRUE(glIsList(1000 + 'A')) << "font 0";
    EXPECT_TRUE(glIsList(1256 + 'A')) << "font 1";
    EXPECT_TRUE(glIsList(1512 + 254)) << "font 2, last character";
    EXPECT_FALSE(glIsList(1512 + 255));

    m_pProgram->Frame()->OnCommand(CMainFrame::ID_SPLIT);
    QApplication::processEvents();
    CQtViewPane* top = m_pWindow->Pane(kRightTopPane);
    CQtViewPane* bottom = m_pWindow->Pane(kRightBottomPane);
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(QOpenGLContext::areSharing(left->context(), top->context()));
    int leftWidth = 0, width = 0, topHeight = 0, height = 0;
    m_pWindow->GetSplitterSizes(leftWidth, width, topHeight, height);
    EXPECT_NEAR(leftWidth, width / 2, 4);
    EXPECT_NEAR(topHeight, height / 2, 4);
    auto* rightTop = dynamic_cast<CQNLView*>(m_pProgram->Frame()->GetRightTopView());
    ASSERT_NE(rightTop, nullptr);
    EXPECT_EQ(rightTop->GetMouseMode(), 6);
    EXPECT_EQ(top->cursor().shape(), Qt::CrossCursor) << "the tool cursor";

    // Resizing the window while split keeps equal halves.
    m_pWindow->resize(1000, 760);
    QApplication::processEvents();
    m_pWindow->GetSplitterSizes(leftWidth, width, topHeight, height);
    EXPECT_NEAR(leftWidth, width / 2, 4);
    m_pProgram->Frame()->OnCommand(CMainFrame::ID_SPLIT);
    EXPECT_FALSE(top->isVisible());
}

TEST_F(QtProgram, DroppedMeshIsLoadedAndDrawn)
{
    CQtViewPane* left = m_pWindow->Pane(kLeftPane);
    const QImage empty = left->grabFramebuffer();
    const QRect area(10, 40, empty.width() - 20, empty.height() - 120); // away from tripod and overlay
    EXPECT_LT(PixelsOffBackground(empty, area), area.width() * area.height() / 200);

    const std::string ply = (m_Folder / "plate.ply").string();
    std::ofstream(ply) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                          "end_header\n30 0 0\n40 0 0\n30 10 0\n3 0 1 2\n";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WriteTetrahedron(m_Folder))),
                  QUrl::fromLocalFile(QString::fromStdString((m_Folder / "missing.stl").string())),
                  QUrl::fromLocalFile(QString::fromStdString(ply))});
    // A drag enters the window, then drops (Qt delivers the drop to the accepting target).
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pWindow.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pWindow.get(), &drop);
    CQNLDoc* doc = m_pProgram->GetDocument();
    ASSERT_EQ(doc->m_Objects.GetCount(), 2) << "the readable files are opened, the missing one skipped";
    EXPECT_EQ(doc->m_Objects.GetFirst()->GetName(), "tetra");
    EXPECT_EQ(doc->m_Objects.GetFirst()->GetNext()->GetName(), "plate");

    const QImage drawn = left->grabFramebuffer();
    EXPECT_GT(PixelsOffBackground(drawn, area), area.width() * area.height() / 20)
        << "the fitted tetrahedron covers a good part of the view";
}

namespace {
// A tool that shows its help lines in its own view.
class CHelpTool : public CQNLInteractionElement {
public:
    void DrawOverlay() override
    {
        if (m_pDrawingView == m_pView && m_bHelpShown)
            DrawHelpText();
    }
};
} // namespace

TEST_F(QtProgram, HelpTextIsLetteredInTheViewAndSnapScreenCopiesTheViewToTheClipboard)
{
    ASSERT_TRUE(m_pProgram->OpenFileByPath(WriteTetrahedron(m_Folder)));
    CQtViewPane* left = m_pWindow->Pane(kLeftPane);
    const QImage plain = left->grabFramebuffer();

    // Three help lines in the Qt-rendered bitmap font: the band from 50 to 80 + 18 pixels above
    // the bottom edge gets letter pixels, the rest of the view stays as it was.
    CHelpTool tool;
    tool.m_HelpTexts = {"Shift + left button: pick", "I: help on/off", "ESC: close"};
    tool.m_bHelpShown = true;
    m_pProgram->Frame()->SetInteractionElement(&tool);
    const QImage lettered = left->grabFramebuffer();
    m_pProgram->Frame()->SetInteractionElement(nullptr);
    ASSERT_EQ(plain.size(), lettered.size());
    const int h = plain.height();
    int inBand = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == lettered.pixel(x, y))
                continue;
            const bool band = x >= 10 && x < 10 + 26 * 18 && y > h - 50 - 2 * 15 - 20 && y <= h - 50 + 6;
            ++(band ? inBand : outside);
        }
    EXPECT_GT(inBand, 200) << "the three lines are drawn";
    EXPECT_EQ(outside, 0);

    // Snap Screen (Ctrl+C) puts the active view's image on the clipboard, top row first.
    QApplication::clipboard()->clear();
    QAction* snap = ActionWithShortcut("Ctrl+C");
    ASSERT_NE(snap, nullptr);
    snap->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), plain.size());
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < plain.width(); ++x)
            if ((copied.pixel(x, y) & 0xFFFFFF) != (plain.pixel(x, y) & 0xFFFFFF))
                ++differing;
    EXPECT_LT(differing, plain.width() * h / 100) << "the copy is the view as drawn";
}

TEST_F(QtProgram, WheelAndDragsInAPaneMoveThatViewsCamera)
{
    ASSERT_TRUE(m_pProgram->OpenFileByPath(WriteTetrahedron(m_Folder)));
    CQtViewPane* pane = m_pWindow->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    const QPointF at(pane->width() / 2.0, pane->height() / 2.0);

    // One notch away from the user magnifies by 1.06.
    const float zoom = view->m_OpenGLFunc.GetZoom();
    QWheelEvent wheel(at, pane->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &wheel);
    EXPECT_NEAR(view->m_OpenGLFunc.GetZoom(), zoom / 1.06f, 1e-5);

    // A left drag rotates, a right drag pans; the release gives the capture back.
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, pane->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
    };
    float view0[3], view1[3], centre0[3], centre1[3];
    view->m_OpenGLFunc.GetViewDirection(view0);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPointF(1, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPointF(41, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view->HasCapture());
    send(QEvent::MouseButtonRelease, at + QPointF(41, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->HasCapture());
    view->m_OpenGLFunc.GetViewDirection(view1);
    EXPECT_GT(std::fabs(view1[0] - view0[0]), 0.05f) << "turned about the up axis";

    view->m_OpenGLFunc.GetCenter(centre0);
    view->m_OpenGLFunc.GetViewDirection(view0);
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, at + QPointF(0, 1), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseMove, at + QPointF(0, 31), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, at + QPointF(0, 31), Qt::RightButton, Qt::NoButton);
    view->m_OpenGLFunc.GetCenter(centre1);
    view->m_OpenGLFunc.GetViewDirection(view1);
    EXPECT_GT(std::fabs(centre1[0] - centre0[0]) + std::fabs(centre1[1] - centre0[1]) + std::fabs(centre1[2] - centre0[2]),
              0.1f);
    EXPECT_EQ(std::vector<float>(view1, view1 + 3), std::vector<float>(view0, view0 + 3)) << "a pan does not turn";
}

TEST_F(QtProgram, DocumentMenusFollowTheDocumentAndAcceleratorsReachIt)
{
    CQNLDoc& doc = *m_pProgram->GetDocument();
    QAction* clasp = MenuEntry(*m_pWindow, "&Construction", "Clasp");
    ASSERT_NE(clasp, nullptr);
    EXPECT_FALSE(clasp->isEnabled());
    auto* model = new CTestObject("FixedModel");
    doc.AddObject(nullptr, model, 0);
    EXPECT_TRUE(MenuEntry(*m_pWindow, "&Construction", "Clasp")->isEnabled());
    // Grid is ticked through the document's update.
    MenuEntry(*m_pWindow, "&View", "Draw Grid")->trigger();
    EXPECT_TRUE(MenuEntry(*m_pWindow, "&View", "Draw Grid")->isChecked());
    // The accelerator S runs Toggle Show/Hide.
    QAction* toggle = ActionWithShortcut("S");
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_EQ(model->IsVisible(), 0);
}

// The start-up picture is a window of its own on top; the first key press closes it and goes
// nowhere else (its accelerator does not run), the next one runs as usual.
TEST_F(QtProgram, SplashTakesTheFirstKeyPress)
{
    QWidget* splash = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::SplashScreen) == Qt::SplashScreen)
            splash = w;
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(420, 220));
    const QImage picture = splash->grab().toImage();
    EXPECT_GT(PixelsOffBackground(picture, QRect(0, 60, 420, 40)), 500) << "the program's name is lettered";

    QAction* toggle = ActionWithShortcut("S");
    ASSERT_NE(toggle, nullptr);
    int runs = 0;
    QObject::connect(toggle, &QAction::triggered, [&runs] { ++runs; });
    m_pWindow->activateWindow();
    QTest::keyClick(m_pWindow.get(), Qt::Key_S);
    QApplication::processEvents();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(CSplashWindow::IsShown());
    // The window manager gives the main window the focus back when the picture closes; the
    // accelerator answers only in the active window, so the next key waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(m_pWindow.get(), Qt::Key_S);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}
