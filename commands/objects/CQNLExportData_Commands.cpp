// The Export command and the binary point-slice file of the point-cloud meshing.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLWorkspaceWriter.h"
#include "platform/CFile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// Writes document data to disk: selected meshes as STL, the whole document as a workspace, and
// point slices as a binary file with a dated header. The two dialog paths share the application's
// data folder, which they read as the start folder and update after a choice. The slice writer
// shows no dialog and reports through its return code. This pointer is shared by the whole process
// and replaces the system clock in the slice header while it is set.
std::time_t (*g_SliceFileClock)() = nullptr;

// "%H:%M:%S %A, %B %d, %Y" of the local time with English names, whatever the user's locale.
std::string SliceFileTime()
{
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    const std::time_t now = g_SliceFileClock ? g_SliceFileClock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_wday counts from 0 for Sunday and tm_mon from 0 for January, so both tables must keep
    // their order; tm_year counts from 1900.
    return StrFormat("%02d:%02d:%02d %s, %s %02d, %d", local.tm_hour, local.tm_min, local.tm_sec, kDays[local.tm_wday],
                     kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900);
}

} // namespace

bool CQNLExportData::ExportSTLDialog(std::string& path, std::string& extension, CQNLObject* object)
{
    const bool mesh = object->GetType() == CQNLObject::kTriMesh;
    CQNLFileDialogRequest request;
    request.open = false;
    request.title = QnlLoadString(261);
    // Other kinds of object get neither filter nor default extension.
    if (mesh) {
        request.filter = QnlLoadString(262) + "|*.stl|";
        request.defaultExtension = "stl";
    }
    request.folder = m_pApp ? m_pApp->m_DataPath : std::string();
    request.fileName = object->GetName().substr(0, 512);
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return false;
    path = paths.front();
    extension = std::filesystem::path(path).extension().string();
    // extension() keeps the dot, and callers compare without it: "part.v2.stl" gives ".stl" and
    // then "stl".
    if (!extension.empty())
        extension.erase(0, 1);
    if (m_pApp)
        m_pApp->m_DataPath = std::filesystem::path(path).parent_path().string();
    return true;
}

void CQNLExportData::ExportSelected(const std::vector<CQNLObject*>& objects)
{
    for (CQNLObject* object : objects) {
        std::string path, extension;
        // Cancelling one dialog ends the whole export; files written for earlier objects stay.
        if (!ExportSTLDialog(path, extension, object))
            return;
        // Starts as a failure, so a choice that no writer here takes ends in the same message as a
        // failed write.
        int result = -1;
        if (extension == "stl" && object->GetType() == CQNLObject::kTriMesh) {
            QnlUI().BeginWaitCursor();
            result = WriteBinarySTL(path, static_cast<const CObjTriMesh*>(object));
            QnlUI().EndWaitCursor();
        }
        if (result != 0)
            AfxMessageBox(QnlLoadString(221), MB_OK | MB_ICONERROR);
    }
}

bool CQNLExportData::SaveWorkspace()
{
    if (!m_pDoc)
        return false;
    CQNLFileDialogRequest request;
    request.open = false;
    request.title = "Save Workspace";
    request.filter = "Quarnel Workspace (*.qnw)|*.qnw|";
    request.defaultExtension = "qnw";
    request.folder = m_pApp ? m_pApp->m_DataPath : std::string();
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return false;
    const std::string path = paths.front();
    if (m_pApp)
        m_pApp->m_DataPath = std::filesystem::path(path).parent_path().string();
    CStorableVP camera;
    // Without a view the camera is written as its constructor left it.
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewport(camera);
    // The list only borrows the pointers, in document order; the document still owns the objects.
    std::vector<CQNLObject*> objects;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        objects.push_back(o);
    CQNLWorkspaceWriter writer;
    QnlUI().BeginWaitCursor();
    const bool written = writer.WriteFile(path, camera, objects);
    QnlUI().EndWaitCursor();
    if (!written)
        AfxMessageBox(QnlLoadString(221), MB_OK | MB_ICONERROR);
    return written;
}

// Sets the time source for the slice header; null returns to the system clock.
void CQNLExportData::SetSliceFileClock(std::time_t (*clock)())
{
    g_SliceFileClock = clock;
}

int CQNLExportData::WriteBinaryPointCloud(std::string path, const std::vector<CTesk_PointCloud*>& clouds)
{
    std::vector<std::vector<float>> slices(clouds.size());
    // A null cloud leaves its slice empty but keeps its place, so slice numbers in the file match
    // positions in the input.
    for (size_t k = 0; k < clouds.size(); ++k)
        if (clouds[k])
            for (const CTesk_Point* p : clouds[k]->GetPoints())
                slices[k].insert(slices[k].end(), {p->x, p->y, p->z});
    return WriteBinaryPointCloud(std::move(path), slices);
}

// Layout: 256 header bytes, the slice count as int32, then for each slice its point count as int32
// and three floats per point. Slices of 2 and 0 points take 256 + 4 + (4 + 24) + 4 = 292 bytes.
// Returns 0 on success and -1 on failure.
int CQNLExportData::WriteBinaryPointCloud(std::string path, const std::vector<std::vector<float>>& slices)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return -1;
    char header[256];
    // The header is padded with blanks and has no terminating zero, so a reader must go by its
    // fixed size.
    std::memset(header, ' ', sizeof header);
    const std::string text = "Binary point cloud slices, " + SliceFileTime();
    std::memcpy(header, text.data(), std::min(text.size(), sizeof header));
    bool ok = file.Write(header, sizeof header) && file.WriteValue(static_cast<int32_t>(slices.size()));
    for (const std::vector<float>& slice : slices) {
        // Floats beyond the last full triple are dropped: 7 floats give 2 points, and 6 floats are
        // written.
        const size_t points = slice.size() / 3;
        // Once ok is false, the && skips all further writes, while the loop runs on to its end.
        ok = ok && file.WriteValue(static_cast<int32_t>(points)) &&
             (points == 0 || file.Write(slice.data(), points * 3 * sizeof(float)));
    }
    // Flush stands first so that it runs even after a failed write, and its own failure also turns
    // the result into -1.
    ok = file.Flush() && ok;
    file.Close();
    return ok ? 0 : -1;
}
