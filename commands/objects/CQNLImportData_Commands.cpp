// The commands through which files enter the document: Open Workspace, Add Workspace, Import
// and opening one file by its extension (recent files, command line, dropped files).
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// The file name's extension without the dot, in lower case.
std::string LowerExtension(const std::string& path)
{
    // "Part.STL" gives ".STL" and ends as "stl"; a name without an extension gives an empty
    // string, which matches no reader.
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII letters.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::string FolderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

// The file name without folder and extension.
std::string NameOf(const std::string& path)
{
    // Only the last extension goes: "part.v2.stl" becomes "part.v2".
    return std::filesystem::path(path).stem().string();
}

// Import's file types: each names only files that Import reads.
const char kImportFilter[] = "Meshes (*.stl;*.ply;*.obj)|*.stl;*.ply;*.obj|Quarnel Workspace (*.qnw)|*.qnw|"
                             "Voxelmodel (*.rek)|*.rek|CT slice pictures (*.bmp;*.tif)|*.bmp;*.tif;*.tiff|"
                             "All Files (*.*)|*.*|";

// Slice pictures of a CT series: every chosen picture becomes one slice of a single stack.
bool IsSlicePicture(const std::string& ext) { return ext == "bmp" || ext == "tif" || ext == "tiff"; }

} // namespace

std::string CQNLImportData::DataFolder() const
{
    return m_pApp ? m_pApp->m_DataPath : std::string();
}

void CQNLImportData::SetDataFolder(const std::string& folder)
{
    if (m_pApp)
        m_pApp->m_DataPath = folder;
}

void CQNLImportData::AddToRecentFiles(const std::string& path)
{
    if (m_pApp)
        m_pApp->AddToRecentFileList(path);
}

// Keeps the cause in m_LastError as well as logging it, so that ReportLoadFailure can show it
// afterwards.
void CQNLImportData::LogNoReader(const std::string& path)
{
    m_LastError = "no reader takes files of this kind";
    if (m_pMonitor)
        m_pMonitor->LogFormat("Import: %s: %s\n", path.c_str(), m_LastError.c_str());
}

// String 258 serves as the format and receives the path; the cause line is added only when there
// is a cause.
std::string CQNLImportData::LoadFailureText(const std::string& path, const std::string& cause)
{
    const std::string text = StrFormat(QnlLoadString(258).c_str(), path.c_str());
    return cause.empty() ? text : text + "\nCause: " + cause;
}

void CQNLImportData::ReportLoadFailure(const std::string& path) const
{
    AfxMessageBox(LoadFailureText(path, m_LastError), MB_OK | MB_ICONERROR);
}

// True means the caller may go on. Without a document or with an empty one there is nothing to
// lose, so no question is asked.
bool CQNLImportData::ConfirmEmptyDocument()
{
    if (!m_pDoc || m_pDoc->m_Objects.GetCount() == 0)
        return true;
    return AfxMessageBox(QnlLoadString(312), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Needs a document: m_pDoc is used unchecked, and LoadWorkspace tests it before calling. A missing
// view is allowed.
void CQNLImportData::EmptyDocument()
{
    if (m_pView) {
        m_pView->ClearDebugObjects();
        m_pView->ClearMarkerLines();
        m_pView->DeleteTemporaryObjects();
        m_pView->ClearMarkerPoints();
        m_pView->ClearMarkerMesh();
    }
    m_pDoc->DeleteAllObjects();
    m_pDoc->UpdateAllViews(0);
}

bool CQNLImportData::AskWorkspacePath(const std::string& filter, std::string& path)
{
    CQNLFileDialogRequest request;
    request.title = "Open Workspace";
    request.filter = filter;
    request.folder = DataFolder();
    request.defaultExtension = "qnw";
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return false;
    path = paths.front();
    // The folder is remembered as soon as a file is chosen, even if reading it fails later.
    SetDataFolder(FolderOf(path));
    return true;
}

void CQNLImportData::OpenWorkspace()
{
    // The question comes first; the document is emptied only once the file has been read.
    std::string path;
    // The || stops at a declined question, so no file dialog follows it.
    if (!ConfirmEmptyDocument() || !AskWorkspacePath("Quarnel Workspace (*.qnw;*.qws)|*.qnw;*.qws|", path))
        return;
    const std::string ext = LowerExtension(path);
    // The last argument asks LoadWorkspace to replace the document's contents, which it does only
    // after a successful read.
    const int result = ext == "qws" ? LoadWorkspace(path, true, 0, true)
                       : ext == "qnw" ? LoadWorkspace(path, false, 0, true)
                                      : -1;
    if (result != 0) {
        ReportLoadFailure(path);
        return;
    }
    AddToRecentFiles(path);
}

void CQNLImportData::AddWorkspace()
{
    if (m_pDoc)
        m_pDoc->m_Undo.Clear();
    std::string path;
    if (!AskWorkspacePath("Quarnel Workspace (*.qnw)|*.qnw|", path))
        return;
    // Mode 1 adds the objects and leaves the present camera alone; mode 0 would take over the
    // camera stored in the file.
    if (ReadWorkspace(path, 1) != 0) {
        ReportLoadFailure(path);
        return;
    }
    AddToRecentFiles(path);
}

void CQNLImportData::ImportObjects()
{
    CQNLFileDialogRequest request;
    request.multiple = true;
    request.title = "Import Objects";
    request.filter = kImportFilter;
    request.folder = DataFolder();
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return;
    SetDataFolder(FolderOf(paths.front()));
    // Ascending file names, in plain character order (upper case before lower case).
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        // Character order puts "slice10.bmp" before "slice2.bmp", so numbered pictures keep their
        // sequence only with leading zeros.
        return std::filesystem::path(a).filename().string() < std::filesystem::path(b).filename().string();
    });
    // Pictures are gathered from the whole selection first because together they form one stack,
    // named after the first of them in sorted order. The loop below then skips them.
    std::vector<std::string> pictures;
    for (const std::string& path : paths)
        if (IsSlicePicture(LowerExtension(path)))
            pictures.push_back(path);
    if (!pictures.empty()) {
        m_LastError.clear();
        if (ImportCTStack(pictures, NameOf(pictures.front())))
            AddToRecentFiles(pictures.front());
        else
            ReportLoadFailure(pictures.front());
    }
    for (const std::string& path : paths) {
        const std::string ext = LowerExtension(path);
        if (IsSlicePicture(ext))
            continue;
        bool loaded = false;
        // Cleared for each file, so that a message cannot show the cause left by the file before
        // it.
        m_LastError.clear();
        // Every format the filter names has its reader here.
        if (ext == "stl")
            loaded = ImportSTLFile(path, NameOf(path)) != nullptr;
        else if (ext == "ply")
            loaded = ImportPLYFile(path, NameOf(path)) != nullptr;
        else if (ext == "obj")
            loaded = ImportOBJFile(path, NameOf(path)) != nullptr;
        else if (ext == "qnw")
            loaded = ReadWorkspace(path, 0) == 0;
        else if (ext == "rek")
            loaded = ImportCTStack({path}, NameOf(path)) != nullptr;
        else
            LogNoReader(path);
        // Each file is reported by itself, and a failure does not keep the following files from
        // being read.
        if (loaded)
            AddToRecentFiles(path);
        else
            ReportLoadFailure(path);
    }
}

// Opens one file by its extension. It does not call ReportLoadFailure; a failure shows in the
// return value. True also covers a declined question, where nothing was loaded.
bool CQNLImportData::OpenFile(std::string path)
{
    m_LastError.clear();
    // Taken before any reader runs, for the comparison after the branches.
    const int before = m_pDoc ? m_pDoc->m_Objects.GetCount() : 0;
    const std::string ext = LowerExtension(path);
    const std::string name = NameOf(path);
    bool loaded = false;
    if (ext == "stl") {
        ImportSTLFile(path, name);
    } else if (ext == "ply") {
        ImportPLYFile(path, name);
    } else if (ext == "obj") {
        ImportOBJFile(path, name);
    } else if (ext == "rek" || IsSlicePicture(ext)) {
        // A dropped or recent picture is a series of one picture (a voxel model one file).
        ImportCTStack({path}, name);
    } else if (ext == "qnw" || ext == "qws") {
        // The user declined: nothing to report.
        if (!ConfirmEmptyDocument())
            return true;
        loaded = LoadWorkspace(path, ext == "qws", 0, true) == 0;
    } else {
        LogNoReader(path);
        return false;
    }
    // For imported files success means that the object count changed: 3 before and 4 after counts
    // as loaded. Without a document this is false. Workspaces are left out because replacing the
    // contents can give the same count, so their return code decides.
    if (ext != "qnw" && ext != "qws")
        loaded = m_pDoc && m_pDoc->m_Objects.GetCount() != before;
    // Here the folder is remembered only after success, unlike in the dialog commands, where the
    // user picked it.
    if (loaded) {
        AddToRecentFiles(path);
        SetDataFolder(FolderOf(path));
    }
    return loaded;
}
