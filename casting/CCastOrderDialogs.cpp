/*
 * Fills one shared table of callbacks through which the document's order commands open the order
 * dialogs, so that those commands need not know the dialog classes.
 */
#include "casting/CCastOrderDialogs.h"

#include "app/QnlOrderServices.h"
#include "casting/CCastNewOrderDlg.h"
#include "casting/CCastOpenOrderDlg.h"

CCastOrderDialogs& QnlCastOrderDialogs()
{
    static CCastOrderDialogs dialogs;
    return dialogs;
}

void QnlInstallOrderDialogs()
{
    CCastOrderDialogs& dialogs = QnlCastOrderDialogs();
    dialogs.m_CreateOrder = [](CQNLDoc&) {
        // The dialog deletes itself when its window goes; without a window nobody else will.
        auto* dlg = new CCastNewOrderDlg();
        if (!dlg->Create())
            delete dlg;
    };
    // archiveFileName is written only after IDOK; any other result returns false and leaves the
    // caller's string as it was.
    dialogs.m_ChooseOrder = [](std::string& archiveFileName) {
        CCastOpenOrderDlg dlg;
        if (dlg.DoModal() != IDOK)
            return false;
        archiveFileName = dlg.GetSelectedArchive();
        return true;
    };
}
