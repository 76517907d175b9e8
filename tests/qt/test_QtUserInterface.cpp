// The user-interface service on its Qt back end: file filters, message-box answers, status bar
// texts and progress, the wait cursor, and draining the events during a long operation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <clocale>

#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/CQtStatusBarFeed.h"
#include "platform/qt/CQtUserInterface.h"
#include "platform/CQNLFrameTemplate.h"

namespace {
// Answers the next message box with the button once it is shown.
void AnswerMessageBox(QMessageBox::StandardButton button, std::string* shownText = nullptr)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, button, shownText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        if (shownText)
            *shownText = box->text().toStdString();
        if (button == QMessageBox::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
    });
    poll->start(10);
}

// Counts the mouse presses and paints it receives.
struct CCountingWidget : QWidget {
    int m_nPresses = 0;
    int m_nPaints = 0;
    void mousePressEvent(QMouseEvent*) override { ++m_nPresses; }
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};
} // namespace

TEST(QtUserInterface, FileFiltersInQtForm)
{
    const struct {
        const char* program;
        const char* qt;
    } cases[] = {
        {"STL files (*.stl)|*.stl|", "STL files (*.stl)"},
        {"STL files (*.stl)|*.stl|All files (*.*)|*.*|", "STL files (*.stl);;All files (*)"},
        {"Meshes|*.stl;*.ply; *.obj|", "Meshes (*.stl *.ply *.obj)"},
        {"Workspace (*.qnw)|*.qnw", "Workspace (*.qnw)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QnlQtFileFilter(c.program), c.qt) << c.program;
}

TEST(QtUserInterface, MessageBoxAnswers)
{
    std::string shown;
    AnswerMessageBox(QMessageBox::No, &shown);
    EXPECT_EQ(AfxMessageBox("Do you want to load this file?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(shown, "Do you want to load this file?");
    AnswerMessageBox(QMessageBox::Yes);
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNOCANCEL), IDYES);
    AnswerMessageBox(QMessageBox::Escape);
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNOCANCEL), IDCANCEL);
    AnswerMessageBox(QMessageBox::Escape);
    EXPECT_EQ(AfxMessageBox("Error loading data!"), IDOK);
    AnswerMessageBox(QMessageBox::Cancel);
    EXPECT_EQ(AfxMessageBox("Go on?", MB_OKCANCEL), IDCANCEL);
}

namespace {

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

} // namespace

TEST(QtUserInterface, AFloodOfStatusReportsIsPaintedAtFrameRateAndEndsOnTheLatest)
{
    CQtMainWindow window;
    ASSERT_TRUE(window.CreateBars(QnlMainMenu(), QnlToolBars(), QnlAccelerators()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QnlUI().SetStatusText("Probe", 0);
    QLabel* message = nullptr;
    for (QLabel* label : window.statusBar()->findChildren<QLabel*>())
        if (label->text() == "Probe")
            message = label;
    ASSERT_NE(message, nullptr) << "a report after a quiet time is shown at once";
    QProgressBar* bar = window.statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::qWait(60);

    // A loop that reports every element, with the events pumped as the progress service does.
    CPaintCounter paints(message);
    for (int i = 1; i <= 1000; ++i) {
        QnlUI().SetStatusText("Element " + std::to_string(i), 0);
        QnlUI().ShowProgress(i == 1000 ? 999 : i);
        QnlUI().PumpEventsCheckCancel();
        EXPECT_EQ(window.GetStatusText(0), "Element " + std::to_string(i)) << "read back at once";
    }
    EXPECT_LT(paints.m_nPaints, 100) << "not one paint per report";
    EXPECT_GE(paints.m_nPaints, 1) << "the first report is shown at once";
    EXPECT_EQ(window.GetProgress(), 999);
    // What waits is shown within the frame interval, without further reports.
    QTest::qWait(3 * CQtStatusBarFeed::kIntervalMs);
    EXPECT_EQ(message->text().toStdString(), "Element 1000");
    EXPECT_EQ(bar->value(), 999);
    // Empty and full show at once.
    QnlUI().ShowProgress(1000);
    EXPECT_EQ(bar->value(), 1000);
    QnlUI().ShowProgress(0);
    EXPECT_EQ(bar->value(), 0);
}

TEST(QtUserInterface, StatusPanesProgressAndWaitCursor)
{
    CQtMainWindow window;
    ASSERT_TRUE(window.CreateBars(QnlMainMenu(), QnlToolBars(), QnlAccelerators()));
    QnlUI().SetStatusText("Loading data...", 0);
    QnlUI().SetStatusText("LMB to pick, RMB to end, ESC to cancel", 1);
    EXPECT_EQ(window.GetStatusText(0), "Loading data...");
    EXPECT_EQ(window.GetStatusText(1), "LMB to pick, RMB to end, ESC to cancel");
    QnlUI().ShowProgress(500);
    EXPECT_EQ(window.GetProgress(), 500);
    QnlUI().ShowProgress(0);
    EXPECT_EQ(window.GetProgress(), 0);

    QnlUI().BeginWaitCursor();
    QnlUI().BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QnlUI().EndWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "calls nest";
    QnlUI().EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QnlUI().EndWaitCursor(); // one too many does no harm
}

TEST(QtUserInterface, DrainingKeepsPaintingDropsInputAndNoticesEsc)
{
    CCountingWidget widget;
    widget.resize(100, 100);
    widget.show();
    // Only an exposed window paints: wait for the X server to map it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QApplication::processEvents();
    const int paints = widget.m_nPaints;

    // A click and another key during the operation are lost; the window still repaints.
    widget.update();
    QApplication::postEvent(&widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_FALSE(QnlUI().PumpEventsCheckCancel());
    EXPECT_EQ(widget.m_nPresses, 0);
    EXPECT_GT(widget.m_nPaints, paints);

    // ESC is a cancel request, noticed once.
    QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(QnlUI().PumpEventsCheckCancel());
    EXPECT_FALSE(QnlUI().PumpEventsCheckCancel());
}

TEST(QtUserInterface, NumbersStayInTheCLocaleUnderTheQtApplication)
{
    // The test runs under a comma-decimal locale when one is installed (see CMakeLists.txt);
    // the application was created, then the numeric locale was set back to "C".
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    float value = 0;
    ASSERT_TRUE(ParseFloatC("2.5", value));
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(StrFormat("%.3f", 1.25), "1.250");
}
