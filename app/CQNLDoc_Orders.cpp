// The document's order commands: New Order, Open Order, Save Order, the question whether to
// save before the order is discarded, and the autosave the order and construction tools call
// after each finished step. The storage itself is the order archive service CCastIO.
#include <filesystem>

#include "app/CQNLApp.h"
#include "app/CQNLDoc.h"
#include "app/CQNLView.h"
#include "casting/CCastIO.h"
#include "casting/CCastOrderDialogs.h"
#include "platform/CQNLAppContext.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
CQNLView* ActiveView()
{
    CQNLAppContext* context = QnlAppContext();
    return context ? context->GetActiveView() : nullptr;
}

// The order folder before New or Open Order touches it: a set folder gets its index brought
// to the current format; without one the user chooses it ("You did not select a database
// folder!..." and false when none was chosen).
bool EnsureOrderFolder()
{
    CQNLApp* app = QnlGetApp();
    if (!app)
        return false;
    if (!app->m_ArchivePath.empty()) {
        CCastIO io;
        io.CheckOrderIndex();
        return true;
    }
    std::string folder;
    if (QnlUI().FolderDialog(QnlLoadString(170), "", folder) && !folder.empty()) {
        app->m_ArchivePath = folder;
        return true;
    }
    AfxMessageBox(QnlLoadString(171));
    return false;
}
} // namespace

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
    if (!doc.AskSaveOrder() || !EnsureOrderFolder())
        return false;
    if (doc.m_Objects.GetCount() > 0) {
        doc.DeleteAllObjects();
        if (CQNLView* view = ActiveView()) {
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

bool CQNLOrderCommands::OnCommand(unsigned id)
{
    switch (id) {
    case ID_NEW_ORDER: m_Doc.OnNewOrder(); return true;
    case ID_OPEN_ORDER: m_Doc.OnOpenOrder(); return true;
    case ID_SAVE_ORDER: m_Doc.OnSaveOrder(); return true;
    default: return false;
    }
}

bool CQNLOrderCommands::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    switch (cmdUI.id) {
    case ID_NEW_ORDER:
    case ID_OPEN_ORDER: cmdUI.Enable(m_Doc.OnUpdateWhenNoTool()); return true;
    case ID_SAVE_ORDER: cmdUI.Enable(m_Doc.OnUpdateSaveOrder()); return true;
    default: return false;
    }
}
