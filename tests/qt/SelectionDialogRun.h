#pragma once
// The object-selection dialog of a command's stage in the real program, answered as the user
// answers it: found once it shows, its entries read, one clicked and confirmed with OK.

#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "resources/ObjectSelectionIds.h"
#include "tests/qt/ProgramRun.h"

// The open selection dialog once its window shows (the next one opens after the last one's
// window is gone), or null.
inline CObjectSelectionDlg* ShownSelectionDialog()
{
    for (int round = 0; round < 50; ++round) {
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        if (dlg && QnlQtDialogPeer(*dlg) && QnlQtDialogPeer(*dlg)->Window()->isVisible())
            return dlg;
        QTest::qWait(20);
    }
    return nullptr;
}

// The texts of the dialog's list, in order.
inline std::vector<std::string> ListTexts(const CObjectSelectionDlg& dlg)
{
    std::vector<std::string> texts;
    if (auto* list = ControlOf<QListWidget>(dlg, IDC_SEL_LIST))
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

// Clicks the list entry that starts with the text, then OK, as the user does.
inline void ChooseAndOk(CObjectSelectionDlg& dlg, const std::string& entry)
{
    auto* list = ControlOf<QListWidget>(dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QString::fromStdString(entry), Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1) << entry;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found[0]).center());
    QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}
