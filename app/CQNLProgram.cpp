/*
 * Starts and ends the application around one CQNLApp, one document and one main frame. The
 * constructor reads the settings and creates the document, Start builds the frame and view on a
 * host, publishes them to the algorithm objects and opens the given files, and Exit stores the
 * settings and lets go of the host. Files opened at start and through the frame's callback both
 * end in OpenFile.
 */
#include "app/CQNLProgram.h"

#include <algorithm>
#include <filesystem>

#include "app/CQNLApp.h"
#include "app/CQNLDoc.h"
#include "app/CQNLFrameView.h"
#include "app/CQNLView.h"
#include "core/CQNLAfxObject.h"
#include "core/CQNLMonitor.h"
#include "objects/CQNLImportData.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"

namespace {
const char* const kHelpFiles[] = {"Casting.chm", "Casting_d.chm", "Casting_f.chm", "Casting_e.chm", "Casting_I.chm"};

std::string LowerExtension(const std::string& path)
{
    // "Part.QNW" gives ".qnw". The lambda takes unsigned char because tolower is undefined for
    // negative char values.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}
} // namespace

CQNLProgram::CQNLProgram() : m_pApp(std::make_unique<CQNLApp>())
{
    m_pApp->m_ProgramFolder = QnlProgramFolder().string();
    m_pApp->ReadSettings();
    // The language indexes the five entries of kHelpFiles, so a stored 7 falls back to 0,
    // "Casting.chm".
    if (m_pApp->m_nLanguage < 0 || m_pApp->m_nLanguage > 4)
        m_pApp->m_nLanguage = 0;
    m_pApp->m_pMonitor = CQNLMonitor::GetInstance();
    SetQnlAppContext(this);
    m_pDoc = std::make_unique<CQNLDoc>();
}

CQNLProgram::~CQNLProgram()
{
    // The frame goes first: its view was created on the document, and its open-file callback
    // points to this object.
    m_pFrame.reset();
    m_pDoc.reset();
    if (QnlAppContext() == this)
        SetQnlAppContext(nullptr);
    CQNLAfxObject* afx = CQNLAfxObject::GetInstance();
    // The shared context is cleared only while it still refers to this application, so one set by
    // another program object survives.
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
    m_pHost = host;
    m_pFrame = std::make_unique<CMainFrame>(m_pApp.get());
    m_pFrame->m_OpenFile = [this](const std::string& path) { return OpenFile(path); };
    if (m_pFrame->OnCreate(host) != 0 || !m_pFrame->OnCreateClient(m_pDoc.get(), factory))
        return false;
    host->RemoveMenu(9); // "TestFunc"
    host->Show(m_pApp->m_nStartmaxwnd == 1);
    if (m_pApp->m_nRegVersionCtr == 1)
        host->RestoreBarState(QnlProfile().GetProfileString("ToolBars", "State", ""));

    // The algorithm objects' context: document, active view and application.
    CQNLAfxObject* afx = CQNLAfxObject::GetInstance();
    // Set only now, because GetActiveView returns null until the frame has created its view, and
    // before the files are opened.
    afx->m_pDoc = m_pDoc.get();
    afx->m_pView = GetActiveView();
    afx->m_pApp = m_pApp.get();

    m_pApp->m_HelpFilePath =
        (std::filesystem::path(m_pApp->m_ProgramFolder) / kHelpFiles[m_pApp->m_nLanguage]).string();
    m_pApp->SetStatusText(QnlLoadString(201), 0);
    m_pDoc->UpdateAllViews(0);
    for (const std::string& file : files)
        OpenFileByPath(file);

    std::error_code error;
    // The error_code overload keeps a file system failure from throwing; it then counts as no
    // autosave file.
    if (!m_pApp->m_ArchivePath.empty() && std::filesystem::exists(m_pFrame->AutosavePath(), error))
        m_pFrame->StartAutosaveTimer();
    return true;
}

void CQNLProgram::Exit()
{
    m_pApp->WriteSettings();
    if (!m_pApp->m_ArchivePath.empty()) {
        std::error_code ignored;
        // With the autosave file gone, the next Start does not find it and leaves the timer alone.
        // A failed removal is ignored.
        std::filesystem::remove(std::filesystem::path(m_pApp->m_ArchivePath) / "autosave.tmp", ignored);
    }
    if (m_pFrame)
        m_pFrame->DetachHost();
    m_pHost = nullptr;
}

bool CQNLProgram::OpenFile(const std::string& path)
{
    CQNLImportData importer;
    return importer.OpenFile(path);
}

bool CQNLProgram::OpenFileByPath(const std::string& path)
{
    if (!OpenFile(path)) {
        AfxMessageBox(StrFormat(QnlLoadString(258).c_str(), path.c_str()));
        return false;
    }
    // A workspace has shown its own camera.
    const std::string ext = LowerExtension(path);
    if (ext != ".qnw" && ext != ".qws")
        m_pDoc->UpdateAllViews(0);
    return true;
}
