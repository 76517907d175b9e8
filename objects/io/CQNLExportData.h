#pragma once
// The exporter: the entry through which objects leave the document as files. Each caller
// constructs one on its stack, calls one operation and destroys it.

#include <ctime>
#include <string>
#include <vector>

class CObjTriMesh;
class CQNLObject;
class CQNLDoc;
class CQNLView;
class CQNLApp;
class CTesk_PointCloud;

class CQNLExportData {
public:
    // Keeps the application, the active view and its document.
    CQNLExportData();
    virtual ~CQNLExportData() = default;

    // Writes the mesh as binary STL: the header "Binary STL mesh" padded with blanks to 80
    // bytes, the triangle count, then per triangle its stored normal, its three corners and an
    // attribute word 0 (84 + 50 n bytes). 0 on success; -1 when the file cannot be created or
    // written, or a triangle names a point the mesh does not have (no file is left behind),
    // with the cause in GetLastError() (as "cannot be created: No such file or directory").
    int WriteBinarySTL(std::string path, const CObjTriMesh* mesh);
    // Why the last write failed; empty after a success.
    const std::string& GetLastError() const { return m_LastError; }

    // ---- Commands (CQNLExportData_Commands.cpp) ----------------------------------------------
    // Export: for each object in order the save dialog (Cancel ends the command); a mesh given
    // a ".stl" name is written as binary STL. A file that is not written (a write failure, an
    // object that is no mesh, another extension) is reported with "Error saving data!".
    void ExportSelected(const std::vector<CQNLObject*>& objects);
    // The save dialog for one object, in the data folder, proposing the object's name (at most
    // 512 characters); for a mesh with the STL filter and default extension "stl". On OK: the
    // chosen path, its extension (without the dot, as typed) and the new data folder; true.
    bool ExportSTLDialog(std::string& path, std::string& extension, CQNLObject* object);
    // Save Workspace: the save dialog "Save Workspace" in the data folder (filter "Quarnel
    // Workspace (*.qnw)", default extension "qnw"; the chosen folder becomes the data folder),
    // then the document's objects and the active view's camera as a workspace file of version
    // 18, which Open Workspace reads back. A file that is not written is reported with "Error
    // saving data!". True when the file was written.
    bool SaveWorkspace();
    // Writes the binary point-slice file: a 256-byte header text ("Binary point cloud slices, "
    // and the local time, padded with blanks), int32 slice count, then per slice its int32
    // point count and x, y, z float32 per point. Each slice holds x, y, z per point. 0, or -1
    // when the file cannot be created or written (no message).
    int WriteBinaryPointCloud(std::string path, const std::vector<std::vector<float>>& slices);
    // The same with one slice per cloud of the meshing library (a null cloud has no points).
    int WriteBinaryPointCloud(std::string path, const std::vector<CTesk_PointCloud*>& clouds);
    // The clock of the point-slice header: std::time, or the given source (null: std::time
    // again), so that a file's bytes can be compared.
    static void SetSliceFileClock(std::time_t (*clock)());

private:
    std::string m_LastError;
    CQNLApp* m_pApp;
    CQNLView* m_pView;
    CQNLDoc* m_pDoc;
};
