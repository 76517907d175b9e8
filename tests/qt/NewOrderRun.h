#pragma once
// New Order driven on its "Create Order" dialog as the user drives it: the working model chosen
// through the dialog's file dialog, and a whole order made from a scan.
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>

#include "tests/qt/ProgramRun.h"

// The order dialog's working model chosen through its file dialog; afterChoice runs once the
// file was chosen (to answer what follows).
inline void ImportWorkingModel(CQNLDialog& order, const std::string& scan, std::function<void()> afterChoice = {})
{
    WhenModalShown([&scan, afterChoice](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        ChooseFile(files, scan);
        if (afterChoice)
            afterChoice();
    });
    QTest::mouseClick(ControlOf<QPushButton>(order, 1626), Qt::LeftButton);
    QApplication::processEvents();
}

// New Order with the patient and the scan as the working model, OK; true when the order was
// made.
inline bool CreateOrder(CProgramRun& run, const char* patient, const std::string& scan)
{
    if (!run.Choose("New Order"))
        return false;
    auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement());
    if (!order)
        return false;
    QTest::keyClicks(ControlOf<QLineEdit>(*order, 1018), patient);
    ImportWorkingModel(*order, scan);
    QTest::mouseClick(ControlOf<QPushButton>(*order, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    return QnlActiveElement() == nullptr && run.Doc().m_Objects.FindByName("WorkModel") != nullptr;
}
