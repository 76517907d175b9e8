#include "casting/orders/CCastOrderCommands.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/document/QnlOrderServices.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastIO.h"
#include "casting/orders/CCastOrderDialogs.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Tells the user what a save did: a failure with its reason, or a saved archive whose index line
// could not be written. True when the order is in its archive.
static bool ReportSave(const CCastIO& io, int result)
{
    // The technician chose to keep the archive as it is: nothing more to say.
    if (result == CCastIO::kSaveDeclined)
        return false;
    if (result < 0) {
        AfxMessageBox(io.SaveFailureMessage(190));
        return false;
    }
    if (result == CCastIO::kSavedWithoutIndex)
        AfxMessageBox(io.m_Refusal, MB_OK | MB_ICONWARNING);
    return true;
}

bool CCastOrderCommands::AskSaveOrder(CQNLDoc& doc)
{
    if (!doc.m_bOrderModified)
        return true;
    const std::string name = doc.m_Order.m_Patient.empty() ? QnlLoadString(169) : doc.m_Order.m_Patient;
    const int answer = AfxMessageBox(StrFormat(QnlLoadString(189).c_str(), name.c_str()), MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    CCastIO io;
    if (!ReportSave(io, io.SaveOrder()))
        return false;
    doc.m_bOrderModified = false;
    return true;
}

void CCastOrderCommands::AutoSave(CQNLDoc&)
{
    CCastIO io;
    if (io.AutosaveOrder() < 0)
        AfxMessageBox(io.SaveFailureMessage(221));
}

// Steps shared by New and Open Order: ask, make sure of the order folder, empty the document
// and the order. False when the command stops.
static bool DiscardForNewOrder(CCastOrderCommands& commands, CQNLDoc& doc)
{
    CQNLApp* app = QnlGetApp();
    if (!commands.AskSaveOrder(doc) || !app || !app->EnsureDatabaseFolder())
        return false;
    if (doc.m_Objects.GetCount() > 0) {
        doc.DeleteAllObjects();
        if (CQNLView* view = QnlActiveView()) {
            view->OnResetView();
            view->ClearAllMarkers();
        }
        doc.UpdateAllViews(0);
    }
    doc.m_Order.Clear();
    doc.m_bOrderModified = false;
    return true;
}

void CCastOrderCommands::NewOrder(CQNLDoc& doc)
{
    if (!DiscardForNewOrder(*this, doc))
        return;
    if (QnlCastOrderDialogs().m_CreateOrder)
        QnlCastOrderDialogs().m_CreateOrder(doc);
}

void CCastOrderCommands::OpenOrder(CQNLDoc& doc)
{
    if (!DiscardForNewOrder(*this, doc))
        return;
    CCastIO io;
    io.OpenOrder();
}

void CCastOrderCommands::SaveOrder(CQNLDoc& doc)
{
    if (!doc.m_bOrderModified)
        return;
    CCastIO io;
    if (ReportSave(io, io.SaveOrder()))
        doc.m_bOrderModified = false;
}

bool QnlAskSaveOrder(CQNLDoc& doc)
{
    return CCastOrderCommands().AskSaveOrder(doc);
}

void QnlAutoSaveOrder(CQNLDoc& doc)
{
    CCastOrderCommands().AutoSave(doc);
}

static void RegisterOrderDocCommands(CQNLCommandRows& map)
{
    map.RegisterMenuCommand(33621, {[](CQNLDoc& doc) { CCastOrderCommands().NewOrder(doc); }, [](CQNLDoc& doc, CQNLCmdUI& ui) { ui.Enable(doc.OnUpdateWhenNoTool()); }});
    map.RegisterMenuCommand(33615, {[](CQNLDoc& doc) { CCastOrderCommands().OpenOrder(doc); }, [](CQNLDoc& doc, CQNLCmdUI& ui) { ui.Enable(doc.OnUpdateWhenNoTool()); }});
    map.RegisterMenuCommand(33625, {[](CQNLDoc& doc) { CCastOrderCommands().SaveOrder(doc); }, [](CQNLDoc& doc, CQNLCmdUI& ui) { ui.Enable(doc.OnUpdateSaveOrder()); }});
}

static const CQNLCommandSource kOrderDocCommands(RegisterOrderDocCommands);
