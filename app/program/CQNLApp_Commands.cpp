// The application's own commands: recent files, the PEEK switch, inverted colours, display flag
// 8, the output window, the log, the About box, the module options and Register File Types.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

#include "app/program/CAboutDlg.h"
#include "app/program/CDravinOptionsDlg.h"
#include "app/program/CIOOptionsDlg.h"
#include "app/program/COptionDlg.h"
#include "app/program/CVorlo_OptionsDlg.h"
#include "app/program/CPlenk_OptionsDlg.h"
#include "app/program/CVeltOptionsDlg.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/program/CQNLFileTypesDlg.h"
#include "app/dispatch/CQNLModalScript.h"
#include "app/document/QnlOrderServices.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLAppContext.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlPaths.h"
#include "platform/QnlWriteFileAtomically.h"
#include "platform/StrFormat.h"

extern char** environ;

namespace {
enum : unsigned {
    ID_APP_ABOUT = 57664,
    ID_OPTIONS = 32829,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE10 = 57625,
    ID_TOGGLE_OUTPUT = 32904,
    ID_PEEK_DEFAULTS = 33707,
    ID_FLUSH_LOG = 32966,
    ID_INVERSE = 107,
    ID_OBJECT_FLAG8 = 110,
    ID_REGISTER_FILE_TYPES = 33499,
    ID_COPING_OPTIONS = 33356,
    ID_VELT_OPTIONS = 33170,
    ID_PLENK_OPTIONS = 33214,
    ID_IO_OPTIONS = 33281,
    ID_DRAVIN_OPTIONS = 33115,
};

const char kExtensionList[] = ".asc; .ast; .pcr; .stl; .tcr; .xyz; .ois; .jdt; .sbp; .msh; .sbt; .off; .qnw; .den;";
const char kMimeType[] = "application/x-quarnel-document";

CQNLDoc* ActiveDocument()
{
    const CQNLAppContext* context = QnlAppContext();
    return context ? context->GetDocument() : nullptr;
}

// A text quoted for the Exec key of a desktop entry.
std::string QuoteExecArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The desktop-entry string escape on top of the Exec quoting.
    std::string escaped;
    for (char c : quoted)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Runs a desktop database tool on folder when it is installed; its outcome is not needed.
void RefreshDesktopCache(const char* tool, const std::string& folder)
{
    std::string name = tool, argument = folder;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, tool, nullptr, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
}
} // namespace

bool CQNLApp::OnCommand(unsigned id)
{
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE10) {
        OnFileMru(static_cast<int>(id - ID_FILE_MRU_FILE1) + 1);
        return true;
    }
    switch (id) {
    case ID_APP_ABOUT: {
        CAboutDlg about;
        about.DoModal();
        return true;
    }
    case ID_OPTIONS: {
        COptionDlg options;
        options.DoModal();
        return true;
    }
    case ID_TOGGLE_OUTPUT:
        if (CQNLMonitor* monitor = CQNLMonitor::GetInstance(); monitor->GetOutputWindow())
            monitor->CloseOutputWindow();
        else
            monitor->ShowOutputWindow();
        return true;
    case ID_FLUSH_LOG:
        CQNLMonitor::GetInstance()->FlushLog();
        return true;
    case ID_PEEK_DEFAULTS:
        OnTogglePeekDefaults();
        return true;
    case ID_INVERSE:
        OnToggleInverse();
        return true;
    case ID_OBJECT_FLAG8:
        OnToggleObjectFlag8();
        return true;
    case ID_REGISTER_FILE_TYPES:
        OnRegisterFileTypes();
        return true;
    case ID_COPING_OPTIONS:
        OnCopingOptions();
        return true;
    case ID_VELT_OPTIONS:
        OnVeltOptions();
        return true;
    case ID_PLENK_OPTIONS:
        OnPlenkOptions();
        return true;
    case ID_IO_OPTIONS:
        OnIntraoralOptions();
        return true;
    case ID_DRAVIN_OPTIONS:
        OnDravinOptions();
        return true;
    default:
        return false;
    }
}

bool CQNLApp::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    if (cmdUI.id >= ID_FILE_MRU_FILE1 && cmdUI.id <= ID_FILE_MRU_FILE10) {
        const int index = static_cast<int>(cmdUI.id - ID_FILE_MRU_FILE1);
        const CQNLDoc* doc = ActiveDocument();
        cmdUI.Enable(index < m_RecentFiles.GetSize() && !(doc && doc->m_nToolActive == 1));
        if (index < m_RecentFiles.GetSize())
            cmdUI.SetText(StrFormat("&%d %s", index + 1, m_RecentFiles[index].c_str()));
        else if (index == 0)
            cmdUI.SetText("Recent File");
        // The menu holds a place for every entry: those beyond the list are left out, the
        // first stays (greyed "Recent File") while the list is empty.
        cmdUI.Show(index == 0 || index < m_RecentFiles.GetSize());
        return true;
    }
    switch (cmdUI.id) {
    // The commands the application handles can always be chosen.
    case ID_APP_ABOUT:
    case ID_OPTIONS:
    case ID_FLUSH_LOG:
    case ID_INVERSE:
    case ID_OBJECT_FLAG8:
    case ID_REGISTER_FILE_TYPES:
    case ID_COPING_OPTIONS:
    case ID_VELT_OPTIONS:
    case ID_PLENK_OPTIONS:
    case ID_IO_OPTIONS:
    case ID_DRAVIN_OPTIONS:
        cmdUI.Enable(true);
        return true;
    case ID_TOGGLE_OUTPUT:
        cmdUI.Enable(true);
        cmdUI.SetCheck(CQNLMonitor::GetInstance()->GetOutputWindow() != nullptr);
        return true;
    case ID_PEEK_DEFAULTS:
        cmdUI.Enable(true);
        cmdUI.SetCheck(m_nPeekDefaults == 1);
        return true;
    default:
        return false;
    }
}

bool CQNLApp::OnFileMru(int entry)
{
    if (entry < 1 || entry > m_RecentFiles.GetSize())
        return false;
    const std::string path = m_RecentFiles[entry - 1];
    if (!m_OpenFile || !m_OpenFile(path)) {
        AfxMessageBox(StrFormat(QnlLoadString(257).c_str(), path.c_str()));
        m_RecentFiles.Remove(entry - 1);
        return false;
    }
    // A workspace file updates the views itself.
    const std::string tail = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    if (tail != "qws" && tail != "qnw")
        if (CQNLDoc* doc = ActiveDocument())
            doc->UpdateAllViews(0);
    return true;
}

bool CQNLApp::EnsureDatabaseFolder()
{
    if (!m_ArchivePath.empty()) {
        QnlCheckOrderIndex(m_ArchivePath);
        return true;
    }
    std::string folder;
    if (BrowseForFolder(folder, QnlLoadString(170))) {
        m_ArchivePath = folder;
        return true;
    }
    AfxMessageBox(QnlLoadString(171));
    return false;
}

bool CQNLApp::BrowseForFolder(std::string& path, const std::string& title)
{
    std::string folder;
    if (!QnlUI().FolderDialog(title, "", folder) || folder.empty())
        return false;
    path = folder;
    return true;
}

void CQNLApp::OnTogglePeekDefaults()
{
    m_nPeekDefaults = m_nPeekDefaults == 1 ? 0 : 1;
}

void CQNLApp::OnToggleInverse()
{
    m_nInverse = m_nInverse == 0 ? 1 : 0;
    if (CQNLDoc* doc = ActiveDocument())
        doc->UpdateAllViews(1);
}

void CQNLApp::OnToggleObjectFlag8()
{
    CQNLDoc* doc = ActiveDocument();
    if (!doc)
        return;
    for (CQNLObject* o = doc->m_Objects.GetFirst(); o; o = o->GetNext()) {
        o->m_DisplayFlags ^= 8;
        if (o->GetType() == 1)
            if (const auto* cloud = dynamic_cast<const CObjPtCloud*>(o))
                CQNLMonitor::GetInstance()->LogFormat("%s: %d\n", o->GetName().c_str(), cloud->m_bHasNormals ? 1 : 0);
    }
    doc->UpdateAllViews(1);
}

std::vector<std::string> CQNLApp::RegisterableExtensions()
{
    std::vector<std::string> extensions;
    std::string list = kExtensionList;
    size_t start = 0, semicolon;
    while ((semicolon = list.find(';', start)) != std::string::npos) {
        std::string entry = list.substr(start, semicolon - start);
        entry.erase(0, entry.find_first_not_of(' '));
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (!entry.empty())
            extensions.push_back(entry);
        start = semicolon + 1;
    }
    std::sort(extensions.begin(), extensions.end());
    return extensions;
}

bool CQNLApp::OnRegisterFileTypes()
{
    CQNLFileTypesDlg dlg(RegisterableExtensions());
    if (dlg.DoModal() != IDOK)
        return false;
    const std::string dataHome = QnlDataFolder().parent_path().string();
    const bool ok = RegisterFileTypes(dlg.m_Selected, dataHome);
    RefreshDesktopCache("update-mime-database", dataHome + "/mime");
    RefreshDesktopCache("update-desktop-database", dataHome + "/applications");
    return ok;
}

bool CQNLApp::RegisterFileTypes(const std::vector<std::string>& extensions, const std::string& dataHome) const
{
    const std::filesystem::path home(dataHome);
    std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"" + std::string(kMimeType) + "\">\n"
                       "    <comment>Quarnel 3D Data</comment>\n";
    for (const std::string& extension : extensions)
        mime += "    <glob pattern=\"*" + XmlEscape(extension) + "\"/>\n";
    mime += "  </mime-type>\n</mime-info>\n";

    const std::string program = (std::filesystem::path(m_ProgramFolder) / "casting").string();
    const std::string desktop = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Quarnel 3D Data\n"
                                "Exec=" + QuoteExecArgument(program) + " %f\n"
                                "MimeType=" + std::string(kMimeType) + ";\n"
                                "NoDisplay=true\n"
                                "Terminal=false\n";
    const bool mimeOk = QnlWriteFileAtomically(home / "mime" / "packages" / "quarnel-document.xml", mime);
    const bool desktopOk = QnlWriteFileAtomically(home / "applications" / "quarnel-document.desktop", desktop);
    return mimeOk && desktopOk;
}

void CQNLApp::OnCopingOptions()
{
    CVorlo_OptionsDlg dlg;
    dlg.m_fMaxDistance = m_fShapeGenMaxDistance;
    dlg.m_nMaxAveraging = m_nFullyRedMaxAveraging;
    dlg.m_nIterations = m_nFullyRedSmoothIterations;
    dlg.m_fNeighborhood = m_fFullyRedSmoothNeighborhood;
    if (dlg.DoModal() != IDOK)
        return;
    m_fShapeGenMaxDistance = dlg.m_fMaxDistance;
    m_nFullyRedMaxAveraging = dlg.m_nMaxAveraging;
    m_nFullyRedSmoothIterations = dlg.m_nIterations;
    m_fFullyRedSmoothNeighborhood = dlg.m_fNeighborhood;
}

void CQNLApp::OnDravinOptions()
{
    CDravinOptionsDlg dlg;
    dlg.SetOptions(m_DravinOptions);
    if (dlg.DoModal() == IDOK)
        m_DravinOptions = dlg.GetOptions();
}

void CQNLApp::OnVeltOptions()
{
    CVeltOptionsDlg dlg;
    dlg.m_Options = m_VeltOptions;
    dlg.m_nMeshResolution = m_VeltOptions.MeshResolution;
    if (dlg.DoModal() == IDOK)
        m_VeltOptions = dlg.m_Options;
}

void CQNLApp::OnPlenkOptions()
{
    CPlenk_OptionsDlg dlg;
    dlg.SetOptions(m_PlenkOptions);
    if (dlg.DoModal() == IDOK)
        dlg.GetOptions(m_PlenkOptions);
}

void CQNLApp::OnIntraoralOptions()
{
    CIOOptionsDlg dlg;
    dlg.m_fMaxSideLength = m_fIOMaxSideLength;
    dlg.m_nInvertNormals = m_nIOInvertNormals;
    dlg.m_nSmoothIterations = m_nIOSmoothIterations;
    dlg.m_fSearchRadius = m_fIOSearchRadius;
    dlg.m_DataDirectory = m_IODataDirectory;
    if (dlg.DoModal() != IDOK)
        return;
    m_fIOMaxSideLength = dlg.m_fMaxSideLength;
    m_nIOInvertNormals = dlg.m_nInvertNormals;
    m_nIOSmoothIterations = dlg.m_nSmoothIterations;
    m_fIOSearchRadius = dlg.m_fSearchRadius;
    m_IODataDirectory = dlg.m_DataDirectory;
}
