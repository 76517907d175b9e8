#pragma once
// Answers for the modal dialogs of the program tests: the next modal dialog is handled on its
// widgets (act, then OK), and a wait for the answer to have been given.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

#include "tests/qt/ProgramRun.h"

// Answers the next modal dialog on its widgets: act, then OK; answered is set then.
inline void AnswerThenOk(bool& answered, std::function<void(CQNLDialog&, QWidget*)> act)
{
    WhenModalShown([&answered, act](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        act(*dlg, modal);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
}

// Takes the next modal message box: its text into told, then it is accepted and shown is set.
inline void AcceptNextMessageBox(std::string& told, bool& shown)
{
    shown = false;
    WhenModalShown([&told, &shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        told = box->text().toStdString();
        box->accept();
        shown = true;
    });
}

// Keeps the events flowing until the flag is set, for at most rounds x 20 ms.
inline void WaitFor(const bool& flag, int rounds = 250)
{
    for (int round = 0; round < rounds && !flag; ++round)
        QTest::qWait(20);
}
