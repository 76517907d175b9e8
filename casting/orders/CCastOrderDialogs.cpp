/*
 * Fills the shared pair of callbacks through which order commands reach the dialogs: the creation
 * dialog is allocated and outlives its call, while the chooser runs modally and returns its
 * result.
 */
#include "casting/orders/CCastOrderDialogs.h"

#include "app/document/QnlOrderServices.h"
#include "casting/orders/CCastNewOrderDlg.h"
#include "casting/orders/CCastOpenOrderDlg.h"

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
    dialogs.m_ChooseOrder = [](std::string& archiveFileName) {
        CCastOpenOrderDlg dlg;
        if (dlg.DoModal() != IDOK)
            return false;
        // Written only after OK; on Cancel the caller's string stays untouched.
        archiveFileName = dlg.GetSelectedArchive();
        return true;
    };
}
