#include "app/program/CQNLProgram.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/program/CCastUpdateVersionDlg.h"
#include "app/program/COutputWndDlg.h"
#include "app/frame/CSplashWindow.h"
#include "app/program/CQNLApp.h"
#include "app/program/QnlStartupChecks.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLFrameView.h"
#include "app/view/CQNLView.h"
#include "app/dispatch/CQNLSelectionDialogs.h"
#include "app/document/QnlOrderServices.h"
#include "core/model/CQNLAfxObject.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLRandom.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"

namespace {
std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}
} // namespace

CQNLProgram::CQNLProgram() : m_pApp(std::make_unique<CQNLApp>())
{
    m_pApp->m_ProgramFolder = QnlProgramFolder().string();
    m_pApp->GetUpdateFolder();
    m_pApp->m_RecentFiles.ReadList();
    m_pApp->ReadSettings();
    m_pApp->LoadConstructionDefaults();
    m_pApp->ReadUpdateSettings();
    m_pApp->m_pMonitor = CQNLMonitor::GetInstance();
    m_pApp->m_OpenFile = [this](const std::string& path) { return OpenFile(path); };
    SetQnlAppContext(this);
    m_pDoc = std::make_unique<CQNLDoc>();
    QnlInstallOrderDialogs();
    QnlInstallOutputWindow();
}

CQNLProgram::~CQNLProgram()
{
    // A selection dialog still open gives its views back while they exist.
    if (m_pDoc)
        QnlSelectionDialogs().CloseAll(*m_pDoc);
    // The log window and the other modeless windows go with the program that showed them.
    CQNLMonitor::GetInstance()->CloseOutputWindow();
    QnlDestroyModelessDialogs();
    SetQnlOutputSinkFactory(nullptr);
    m_pFrame.reset();
    m_pDoc.reset();
    if (QnlAppContext() == this)
        SetQnlAppContext(nullptr);
    CQNLAfxObject* afx = CQNLAfxObject::GetInstance();
    if (afx->m_pApp == m_pApp.get()) {
        afx->m_pDoc = nullptr;
        afx->m_pView = nullptr;
        afx->m_pApp = nullptr;
    }
}

CQNLView* CQNLProgram::GetActiveView() const
{
    return m_pFrame ? dynamic_cast<CQNLView*>(m_pFrame->GetActiveView()) : nullptr;
}

bool CQNLProgram::Start(CQNLFrameHost* host, const CMainFrame::ViewFactory& factory,
                        const std::vector<std::string>& files)
{
    // An autosave left by a run that did not end normally stays until the user was asked.
    std::error_code error;
    m_bAutosavePending = !m_pApp->m_ArchivePath.empty() &&
                         std::filesystem::exists(std::filesystem::path(m_pApp->m_ArchivePath) / "autosave.tmp", error);
    // Temporary files of a save that a kill interrupted: the old files beside them are whole.
    if (!m_pApp->m_ArchivePath.empty())
        QnlRemoveLeftoverParts(m_pApp->m_ArchivePath);

    m_pApp->SelectLanguage();
    if (OfferUpdate()) {
        m_bEndedForUpdate = true;
        return false;
    }
    // What the program cannot work with is said once, now (the library archive, say).
    for (const std::string& notice : CQNLStartupCheck::Run()) {
        if (m_pApp->m_pMonitor)
            m_pApp->m_pMonitor->Log(notice + "\n");
        AfxMessageBox(notice, MB_OK | MB_ICONWARNING);
    }

    // The start-up picture until 3 s have passed or the first key or mouse button.
    m_pHost = host;
    CQNLApp* app = m_pApp.get();
    host->SetMessageFilter([app](unsigned message) { return app->PreTranslateMessage(message); });
    CSplashWindow::ShowSplash(host, 3000);

    m_pFrame = std::make_unique<CMainFrame>(m_pApp.get());
    m_pFrame->m_OpenFile = [this](const std::string& path) { return OpenFile(path); };
    m_pFrame->m_AutosavePrompt = [this](const std::string& path) {
        m_bAutosavePending = false; // asked now: Yes loads it, No deletes it
        return CMainFrame::AutosavePrompt(path);
    };
    m_pFrame->m_LoadAutosave = [this](const std::string& path, std::string& why) {
        return QnlLoadAutosave(*m_pDoc, path, why);
    };
    if (m_pFrame->OnCreate(host) != 0 || !m_pFrame->OnCreateClient(m_pDoc.get(), factory))
        return false;
    // The document's message map comes after the active view's.
    m_pFrame->AddCommandTarget(m_pDoc.get());
    m_pFrame->AddCommandTarget(m_pApp.get());
    host->RemoveMenu(9); // "TestFunc"
    host->Show(m_pApp->m_nStartmaxwnd == 1);
    if (m_pApp->m_nRegVersionCtr == 1)
        host->RestoreBarState(QnlProfile().GetProfileString("ToolBars", "State", ""));

    // The algorithm objects' context: document, active view and application. It must be in
    // place before a file is opened: the importer adds its objects to the captured document.
    CQNLAfxObject* afx = CQNLAfxObject::GetInstance();
    afx->m_pDoc = m_pDoc.get();
    afx->m_pView = GetActiveView();
    afx->m_pApp = m_pApp.get();
    for (const std::string& file : files)
        OpenFileByPath(file);
    QnlSrand(static_cast<unsigned>(std::clock()));
    if (m_pApp->m_UserName.empty())
        if (const char* user = std::getenv("USER"))
            m_pApp->m_UserName = std::string(user).substr(0, 256);
    m_pApp->m_HelpFilePath = m_pApp->HelpFilePath();
    m_pApp->SetStatusText(QnlLoadString(201), 0);
    m_pDoc->UpdateAllViews(0);

    if (m_bAutosavePending)
        m_pFrame->StartAutosaveTimer();
    return true;
}

bool CQNLProgram::OfferUpdate()
{
    std::string version;
    if (!m_pApp->CheckForUpdate(version))
        return false;
    CCastUpdateVersionDlg dlg(*m_pApp, version);
    return dlg.DoModal() == IDOK;
}

void CQNLProgram::Exit()
{
    // An open selection dialog ends (its command does not run) while its views still exist.
    if (m_pDoc)
        QnlSelectionDialogs().CloseAll(*m_pDoc);
    // The other modeless windows go with the main window, before the settings are written
    // (a window keeps its place there).
    QnlDestroyModelessDialogs();
    m_pApp->WriteSettings();
    m_pApp->SaveConstructionDefaults();
    m_pApp->m_RecentFiles.WriteList();
    if (!m_pApp->m_ArchivePath.empty() && !m_bAutosavePending) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(m_pApp->m_ArchivePath) / "autosave.tmp", ignored);
    }
    if (m_pHost) {
        CSplashWindow::DestroySplash();
        m_pHost->SetMessageFilter(nullptr);
    }
    if (m_pFrame) {
        m_pFrame->RemoveCommandTarget(m_pApp.get());
        m_pFrame->DetachHost();
    }
    m_pHost = nullptr;
}

bool CQNLProgram::OpenFile(const std::string& path)
{
    CQNLImportData importer;
    return importer.OpenFile(path);
}

bool CQNLProgram::OpenFileByPath(const std::string& path)
{
    CQNLImportData importer;
    if (!importer.OpenFile(path)) {
        AfxMessageBox(CQNLImportData::LoadFailureText(path, importer.GetLastError()));
        return false;
    }
    // A workspace has shown its own camera.
    const std::string ext = LowerExtension(path);
    if (ext != ".qnw" && ext != ".qws")
        m_pDoc->UpdateAllViews(0);
    return true;
}
