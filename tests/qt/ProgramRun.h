#pragma once
// The real program in its Qt main window inside a test process, driven as the user drives it:
// a run is one start of the program (destroying it is quitting), menu entries are chosen the
// way the user chooses them, modal windows are answered once they show, and a dialog's widgets
// are found by control id.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/CQNLDoc.h"
#include "app/CQNLProgram.h"
#include "app/CQNLView.h"
#include "app/CSplashWindow.h"
#include "platform/CQNLDialog.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtMainWindow.h"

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
    // entries are updated), then the entry is chosen.
    bool Choose(const char* text, const char* menu = "&File")
    {
        for (QAction* top : window->menuBar()->actions())
            if (top->text() == menu) {
                emit top->menu()->aboutToShow();
                for (QAction* action : top->menu()->actions())
                    if (action->text().startsWith(text) && action->isEnabled()) {
                        action->trigger();
                        return true;
                    }
            }
        return false;
    }
    CQNLDoc& Doc() { return *program->GetDocument(); }

    std::unique_ptr<CQNLProgram> program;
    std::unique_ptr<CQtMainWindow> window;
    bool started = false;
};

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

// The widget of a control of a dialog, by control id.
template <class W>
W* ControlOf(const CQNLDialog& dialog, int id)
{
    CQtDialogPeer* peer = QnlQtDialogPeer(dialog);
    return peer ? qobject_cast<W*>(peer->Widget(id)) : nullptr;
}

