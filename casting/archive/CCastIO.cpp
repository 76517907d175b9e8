// What the order operations share: the password setting, file names and paths in the order
// folder, writing through a temporary file, the busy state and discarding the document.
#include "casting/archive/CCastIO.h"

#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLProgress.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlDurableFiles.h"
#include "platform/CQNLUserInterface.h"

std::string CCastIO::OrderArchivePassword()
{
    std::string password = QnlProfile().GetProfileString("Settings", "OrderArchivePassword", kDefaultOrderPassword);
    return password.empty() ? std::string(kDefaultOrderPassword) : password;
}

bool CCastIO::IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}

std::string CCastIO::OrderFolderPath(const std::string& fileName) const
{
    if (!m_pApp || m_pApp->m_ArchivePath.empty() || !IsPlainFileName(fileName))
        return {};
    return (std::filesystem::path(m_pApp->m_ArchivePath) / fileName).string();
}

std::string CCastIO::TemporaryPath(const std::string& path)
{
    return path + ".part";
}

bool CCastIO::ReplaceWithTemporary(const std::string& path)
{
    return QnlReplaceDurably(TemporaryPath(path), path);
}

void CCastIO::BeginBusy(int statusText)
{
    BeginBusy(QnlLoadString(statusText));
}

void CCastIO::BeginBusy(const std::string& statusText)
{
    QnlUI().BeginWaitCursor();
    if (m_pView)
        m_pView->SetCursorKind(2);
    if (m_pApp)
        m_pApp->SetStatusText(statusText, 0);
}

void CCastIO::EndBusy()
{
    // The reduction and refinement steps drive the bar themselves: it is emptied here, so that
    // a finished import does not leave it full.
    QnlProgress().Empty();
    if (m_pView)
        m_pView->SetCursorKind(0);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(201), 0);
    QnlUI().EndWaitCursor();
}

void CCastIO::DiscardDocument()
{
    if (!m_pDoc)
        return;
    m_pDoc->DeleteAllObjects();
    if (m_pView)
        m_pView->OnResetView();
    m_pDoc->UpdateAllViews(0);
}
