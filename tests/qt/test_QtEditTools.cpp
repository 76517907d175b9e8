// The editing tools in the real program with its Qt windows. Point Distance 3D: the menu entry
// opens the tool on the loaded scan, two SHIFT clicks on the model measure the distance between
// the picked points (shown in the view's red banner and logged), and ESC ends the tool. The
// colour dialog: Qt's colour chooser.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "app/program/CQNLColorDlg.h"
#include "app/document/CQNLDoc.h"
#include "app/program/CQNLProgram.h"
#include "app/view/CQNLView.h"
#include "app/frame/CSplashWindow.h"
#include "platform/CQNLProfile.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/CQtViewPane.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/measuring/CEditDistanceMeasureDlg.h"

namespace {

// The first enabled entry of any menu whose text starts with the text, after its menu was
// opened (so that its update handlers ran).
QAction* FindMenuEntry(CQtMainWindow& window, const char* text)
{
    for (QAction* top : window.menuBar()->actions()) {
        if (!top->menu())
            continue;
        emit top->menu()->aboutToShow();
        for (QAction* action : top->menu()->actions())
            if (action->text().startsWith(text))
                return action;
    }
    return nullptr;
}

} // namespace

TEST(QtEditTools, PointDistance3DByTwoShiftPicksOnAScan)
{
    const std::string scan = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = TestTempDir("qt-edit-tools");
    SetQnlProfilePath(folder / "Casting.ini");
    QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
    QnlProfile().WriteProfileInt("Settings", "ForceObjSel", 0);
    CMonitorLogCapture log;
    auto program = std::make_unique<CQNLProgram>();
    auto window = std::make_unique<CQtMainWindow>();
    window->resize(900, 700);
    ASSERT_TRUE(program->Start(window.get(), [] { return std::make_unique<CQNLView>(); }, {}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The start-up picture takes the first key press, as it does for the user.
    if (CSplashWindow::IsShown())
        QTest::keyClick(window.get(), Qt::Key_Shift);
    ASSERT_FALSE(CSplashWindow::IsShown());
    ASSERT_TRUE(program->OpenFileByPath(scan));
    CQtViewPane* pane = window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);

    // The menu entry: the scan is the only candidate, so the tool opens at once.
    QAction* entry = FindMenuEntry(*window, "Point Distance 3D");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    auto* tool = dynamic_cast<CEditDistanceMeasureDlg*>(view->GetActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(program->GetDocument()->m_nToolActive, 1);

    // Two points on the model, far apart along the middle row band of the view.
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_GE(onModel.size(), 2u) << "the fitted scan covers the view";
    const QPoint a = onModel.front(), b = onModel.back();
    ASSERT_GT(std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()), 50);
    ShiftClick(pane, a);
    ASSERT_EQ(tool->m_nPickState, 1) << "the first click hits the scan";
    EXPECT_EQ(tool->m_Text.rfind("Object Name: lower_full_16k,  X: ", 0), 0u) << tool->m_Text;
    ShiftClick(pane, b);
    ASSERT_EQ(tool->m_nPickState, 2);
    const std::string text = tool->m_Text;
    ASSERT_EQ(text.rfind("Point Distance: ", 0), 0u) << text;
    const float d = std::sqrt((tool->m_First[0] - tool->m_Latest[0]) * (tool->m_First[0] - tool->m_Latest[0]) +
                              (tool->m_First[1] - tool->m_Latest[1]) * (tool->m_First[1] - tool->m_Latest[1]) +
                              (tool->m_First[2] - tool->m_Latest[2]) * (tool->m_First[2] - tool->m_Latest[2]));
    EXPECT_GT(d, 2.0f) << "two distinct points of a jaw";
    EXPECT_LT(d, 120.0f);
    EXPECT_TRUE(log.Has(text + "\n"));

    // The banner along the bottom of the view: reddish pixels where the model image had none.
    const QImage after = pane->grabFramebuffer();
    int reddish = 0, bandPixels = 0;
    for (int y = after.height() - 30; y < after.height() - 4; ++y)
        for (int x = 0; x < after.width(); x += 3) {
            const QColor c = after.pixelColor(x, y);
            ++bandPixels;
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60)
                ++reddish;
        }
    EXPECT_GT(reddish, bandPixels / 2) << "the red banner";

    // ESC ends the tool.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(pane, &esc);
    QApplication::processEvents();
    EXPECT_EQ(view->GetActiveElement(), nullptr);
    EXPECT_EQ(program->GetDocument()->m_nToolActive, 0);

    program->Exit();
    window.reset();
    program.reset();
    QApplication::processEvents();
}

// The colour dialog shows Qt's colour chooser, starting from the given colour; the colour the
// user chooses comes back as a colour reference (red in the low byte).
TEST(QtEditTools, ColorDialogIsQtsColourChooser)
{
    CQNLColorDlg dlg;
    dlg.m_Color = 0x00102030;
    dlg.m_nFlags |= CQNLColorDlg::CC_RGBINIT;
    QColor shown;
    QTimer::singleShot(0, [&dlg, &shown] {
        CQtDialogPeer* peer = QnlQtDialogPeer(dlg);
        ASSERT_NE(peer, nullptr);
        auto* chooser = qobject_cast<QColorDialog*>(peer->Widget(CQNLColorDlg::IDC_COLOR));
        ASSERT_NE(chooser, nullptr);
        shown = chooser->currentColor();
        chooser->setCurrentColor(QColor(1, 2, 3));
        QTest::mouseClick(qobject_cast<QPushButton*>(peer->Widget(IDOK)), Qt::LeftButton);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(dlg.GetColor(), 0x00030201);
    QApplication::processEvents();
}
