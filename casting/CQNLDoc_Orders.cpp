// The document's order commands: New Order, Open Order, Save Order, the question whether to
// save before the order is discarded, and the autosave the order and construction tools call
// after each finished step. The storage itself is the order archive service CCastIO.
#include "app/CQNLApp.h"
#include "app/CQNLDoc.h"
#include "app/CQNLCommandRows.h"
#include "app/CQNLDocCommandSupport.h"
#include "app/CQNLView.h"
#include "casting/CCastIO.h"
#include "casting/CCastOrderDialogs.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

bool CQNLDoc::AskSaveOrder()
{
    if (!m_bOrderModified)
        return true;
    const std::string name = m_Order.m_Patient.empty() ? QnlLoadString(169) : m_Order.m_Patient;
    const int answer = AfxMessageBox(StrFormat(QnlLoadString(189).c_str(), name.c_str()), MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    CCastIO io;
    if (io.SaveOrder() < 0) {
        AfxMessageBox(QnlLoadString(190));
        return false;
    }
    m_bOrderModified = false;
    return true;
}

void CQNLDoc::AutoSave()
{
    CCastIO io;
    if (io.AutosaveOrder() < 0)
        AfxMessageBox(QnlLoadString(221));
}

// Steps shared by New and Open Order: ask, make sure of the order folder, empty the document
// and the order. False when the command stops.
static bool DiscardForNewOrder(CQNLDoc& doc)
{
    CQNLApp* app = QnlGetApp();
    if (!doc.AskSaveOrder() || !app || !app->EnsureDatabaseFolder())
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

void CQNLDoc::OnNewOrder()
{
    if (!DiscardForNewOrder(*this))
        return;
    if (QnlCastOrderDialogs().m_CreateOrder)
        QnlCastOrderDialogs().m_CreateOrder(*this);
}

void CQNLDoc::OnOpenOrder()
{
    if (!DiscardForNewOrder(*this))
        return;
    CCastIO io;
    io.OpenOrder();
}

void CQNLDoc::OnSaveOrder()
{
    if (!m_bOrderModified)
        return;
    CCastIO io;
    if (io.SaveOrder() < 0)
        AfxMessageBox(QnlLoadString(190));
    else
        m_bOrderModified = false;
}

static void RegisterOrderDocCommands(CQNLCommandRows& map)
{
    map.RegisterMenuCommand(33621, {&CQNLDoc::OnNewOrder, [](CQNLDoc& doc, CQNLCmdUI& ui) { ui.Enable(doc.OnUpdateWhenNoTool()); }});
    map.RegisterMenuCommand(33615, {&CQNLDoc::OnOpenOrder, [](CQNLDoc& doc, CQNLCmdUI& ui) { ui.Enable(doc.OnUpdateWhenNoTool()); }});
    map.RegisterMenuCommand(33625, {&CQNLDoc::OnSaveOrder, [](CQNLDoc& doc, CQNLCmdUI& ui) { ui.Enable(doc.OnUpdateSaveOrder()); }});
}

static const CQNLCommandSource kOrderDocCommands(RegisterOrderDocCommands);
