#pragma once
// Commands of a workflow test started as the user starts them in the real program: through the
// frame's command route, the objects chosen in the selection dialog where several are offered,
// the command's own dialog answered on its widgets; a long stage first stopped with ESC; Edit >
// Undo after a stage giving back the document before it, and Undo again the stage's result.
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "tests/qt/DocumentContents.h"
#include "tests/qt/EscOnFirstProgress.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"

// Answers the next modal dialog of the title (a selection dialog before it is passed over):
// act on its widgets; act presses the button that closes it. answered is set then.
inline void AnswerDialogTitled(const std::string& title, bool& answered, std::function<void(CQNLDialog&)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, title, &answered, act] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->windowTitle().toStdString() != title)
            return;
        poll->stop();
        poll->deleteLater();
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        answered = true;
        if (!dialog) {
            ADD_FAILURE() << "no dialog behind the window " << title;
            return;
        }
        act(*dialog);
        if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal) {
            ADD_FAILURE() << "the dialog stayed open: " << title;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    poll->start(20);
}

// File > Import... with its file dialog answered with the file, as the user imports a scan.
inline void ImportThroughFileMenu(CProgramRun& run, const std::string& file)
{
    bool chosen = false;
    AnswerFileDialog(file, chosen);
    ASSERT_TRUE(run.Choose("&Import...", "&File"));
    WaitFor(chosen);
    ASSERT_TRUE(chosen) << "the file dialog showed";
    QApplication::processEvents();
}

// Types the text into the dialog's edit as the user does: the old text selected, the new typed.
inline void TypeInto(CQNLDialog& dialog, int id, const char* text)
{
    auto* edit = ControlOf<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << "edit " << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline void PressButton(CQNLDialog& dialog, int id)
{
    auto* button = ControlOf<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "button " << id;
    ASSERT_TRUE(button->isEnabled()) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// The objects of the selection dialog that the command opened (none when it took its lone
// candidate at once) chosen as the user chooses them: the entries starting with the texts, or
// every entry ("Select All") for an empty list; then OK.
inline void ChooseInSelection(const std::vector<std::string>& entries)
{
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    if (!dlg)
        return;
    dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr);
    if (entries.empty()) {
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    } else {
        auto* list = ControlOf<QListWidget>(*dlg, IDC_SEL_LIST);
        ASSERT_NE(list, nullptr);
        for (const std::string& entry : entries) {
            const auto found = list->findItems(QString::fromStdString(entry), Qt::MatchStartsWith);
            ASSERT_EQ(found.size(), 1) << entry;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(found[0]).center());
        }
    }
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

// A stage of a workflow that changes the document in one undo step named undoName ("Undo
// <name>" in the Edit menu). run starts it and answers its windows. With esc it is first
// started with ESC pressed at its first progress step: it shows progress and leaves the
// document as it was; then it runs to the end. Afterwards Edit > Undo gives back the document
// before it and Edit > Redo <name> the stage's result.
inline void RunUndoableStage(CProgramRun& program, const std::string& undoName, bool esc,
                             const std::function<void()>& run)
{
    const std::vector<std::string> before = DocumentContents(program.Doc());
    bool ran = false;
    if (esc) {
        SCOPED_TRACE("started with ESC at the first progress step");
        CEscOnFirstProgress watch(*program.window);
        run();
        QApplication::processEvents();
        // A stage that showed no progress saw no ESC and ran to its end.
        ran = !watch.Pressed();
        EXPECT_TRUE(watch.Pressed()) << "the stage shows its progress";
        if (watch.Pressed()) {
            EXPECT_EQ(DocumentContents(program.Doc()), before) << "ESC stopped the stage and left the document as it was";
            EXPECT_EQ(program.window->GetProgress(), 0);
        }
    }
    if (!ran) {
        // The stage again after an ESC that did not stop it would start from its own result.
        if (DocumentContents(program.Doc()) != before)
            return;
        run();
        QApplication::processEvents();
    }
    const std::vector<std::string> after = DocumentContents(program.Doc());
    ASSERT_NE(after, before) << "the stage changed the document";
    ASSERT_TRUE(program.Choose(("Undo " + undoName).c_str(), "&Edit")) << "Edit > Undo " << undoName;
    QApplication::processEvents();
    EXPECT_EQ(DocumentContents(program.Doc()), before) << "Undo gives back the document before the stage";
    // After an undo the entry names the step it brings back: choosing it redoes the stage.
    ASSERT_TRUE(program.Choose(("Redo " + undoName).c_str(), "&Edit")) << "Edit > Redo " << undoName;
    QApplication::processEvents();
    EXPECT_EQ(DocumentContents(program.Doc()), after) << "Undo again gives back the stage's result";
}

// Watches the message boxes while it lives: each one's text kept and the box closed with OK.
class CMessageTexts {
public:
    CMessageTexts()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                m_Texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        m_Timer.start(20);
    }
    CMessageTexts(const CMessageTexts&) = delete;
    CMessageTexts& operator=(const CMessageTexts&) = delete;
    const std::vector<std::string>& Texts() const { return m_Texts; }

private:
    QTimer m_Timer;
    std::vector<std::string> m_Texts;
};
