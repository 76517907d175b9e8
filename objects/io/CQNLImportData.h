#pragma once
// The importer: the entry through which files enter the document. Each caller constructs one
// on its stack, calls one operation and destroys it. Readers fill an object created by their
// caller and report failure by their result only (no message); the import wrappers create the
// object, add it to the document in group "Imported" and return it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CFile;
class CObjPointCloud;
struct CQNLWorkspaceContents;
class CObjPtCloud;
class CQNLObject;
class CObjTriMesh;
class CQNLObject;

class CQNLImportData : public CQNLBase {
public:
    // With doNotAdd 1 the import wrappers return their new object without adding it to the
    // document (the caller then owns it).
    explicit CQNLImportData(unsigned char doNotAdd = 0) : m_bDoNotAdd(doNotAdd) {}
    ~CQNLImportData() override = default;

    // ---- STL -----------------------------------------------------------------------------
    // Reads a binary STL (a file of exactly 84 + 50 n bytes, n the count at offset 80) or else
    // an ASCII STL into the mesh, welding vertices with equal coordinates into one point, and
    // computes edges, normals and bounding box. 0 on success (a binary file with n = 0 gives
    // an empty mesh); -1 when the file cannot be opened or read, or holds no STL (see
    // ReadSTLAscii); the mesh is then unchanged and the reason is in the log.
    int ReadSTL(std::string path, CObjTriMesh* mesh);
    // The ASCII reader alone: every line whose first word is "vertex" (any case, after leading
    // white space, followed by a blank) gives one vertex, every three vertices one triangle.
    // -1 also for a file without vertex lines, a vertex count that is not a multiple of three
    // or a vertex line whose three numbers cannot be read.
    int ReadSTLAscii(std::string path, CObjTriMesh* mesh);
    // Creates a mesh, reads it with ReadSTL and adds it to the document as name in group
    // "Imported"; null (nothing added) when the read fails or gives no triangles.
    CObjTriMesh* ImportSTLFile(std::string path, std::string name);
    // The same with ReadSTLAscii.
    CObjTriMesh* ImportSTLAsciiFile(std::string path, std::string name);

    // ---- PLY, OBJ, own binary mesh, text points and grid scans --------------------------
    // Each mesh reader fills the mesh (new points after any it holds), computes normals and
    // box and returns 0; -1 when the file cannot be opened or holds no valid mesh of its
    // format (every count and index is checked against the file and the point list), with
    // the mesh unchanged and the reason in the log.
    // PLY: ASCII, binary little- and big-endian; vertex x, y, z (any numeric type) and colour
    // red, green, blue (by name, else the first three uchar properties); faces as index lists (polygons are split into fans); further elements
    // and properties are skipped. Vertices without a colour of their own take the colour of the
    // first face that uses them when the faces carry colours. The vertex-colour flag is set
    // when the file gives colours.
    int ReadPLY(std::string path, CObjTriMesh* mesh);
    // OBJ: "v x y z [r g b]" (colour fractions 0..1; integers 0..255 after a comment holding
    // "intcolors") and "f" lines of vertex numbers ("a", "a/t", "a//n", "a/t/n"; polygons are
    // split into fans); points no triangle uses are dropped. Other lines are ignored.
    int ReadOBJ(std::string path, CObjTriMesh* mesh);
    // The program's own binary mesh file: int32 point count, int32 triangle count, the
    // positions (three float32 each), the index triples (three int32 each).
    int ReadBinaryMesh(std::string path, CObjTriMesh* mesh);
    // Import wrappers: a new mesh read by the reader, added to the document (the PLY and OBJ
    // wrappers not with the do-not-add flag) as name in group "Imported"; null when the read
    // fails.
    CObjTriMesh* ImportPLYFile(std::string path, std::string name);
    CObjTriMesh* ImportOBJFile(std::string path, std::string name);
    CObjTriMesh* ImportBinaryMeshFile(std::string path, std::string name);
    // A CT voxel model (".rek") or a series of slice pictures (".bmp" or grey ".tif", one a
    // slice in the given order) as a CT image stack in group "Imported", named after the first
    // file; null (nothing added, the reason in the log) when the source cannot be read.
    CQNLObject* ImportCTStack(const std::vector<std::string>& paths, std::string name);
    // Appends the points "x y z" (further numbers on a line are ignored, blank lines skipped)
    // of a text file to the cloud; -1, with nothing appended and the reason logged, when the
    // file cannot be opened, holds no point, or a line does not start with three numbers.
    int ReadASCIIPoints(std::string path, CObjPointCloud* cloud);
    // Appends the points of a grid scan text file to the point list (x = -i s, y = -j s, z = v s
    // for each value v != 0 at row i, column j; state i << 16 | j; s the scanner resolution of
    // the application) and sets its average point distance to s and its scan id to rows << 16 |
    // columns. With a transform (twelve floats: rotation row by row, translation) it is filled
    // from the file's transform line or trailing values (identity when there are none).
    // -1, with nothing appended, when the file cannot be opened, has no grid line, a size of
    // 65536 rows or columns or more, fewer values than the grid needs, a transform that is not
    // finite or no rotation (QnlIsRotation), or the application has no positive scanner
    // resolution; the transform is written only on success.
    int ReadGridScanFile(std::string path, CObjPtCloud* cloud, float* transform);
    // The transform of the angles (a, b, c) and the translation t (three floats each) as twelve
    // floats, rotation row by row then translation (-t.y, -t.x, t.z); logged.
    void AnglesToTransform(const float* angles, const float* translation, float* transform);

    // ---- Workspace files (CQNLImportData_Workspace.cpp) --------------------------------------
    // Reads a workspace file ("*.qnw") whole and, only when the read is complete and valid,
    // adds its objects to the document (ids stored in the file are kept unless the document or
    // the file already uses them; such objects get new ids). addMode 0 then notifies the views
    // and shows the stored camera; addMode 1 keeps the camera. 0, or -1 with the document
    // unchanged (the reason in GetLastError()) when the file cannot be opened or read.
    int ReadWorkspace(std::string path, int addMode);
    // The same for an older workspace file ("*.qws"), always with its camera.
    int ReadLegacyWorkspace(std::string path);
    // Why the last read failed (a workspace, or a mesh by ReadSTL, ReadSTLAscii, ReadPLY, ReadOBJ
    // or ReadBinaryMesh): the reader's reason as the log has it, "" after a read that worked.
    const std::string& GetLastError() const { return m_LastError; }

    // ---- Commands (CQNLImportData_Commands.cpp) -----------------------------------------------
    // Open Workspace: asks before the document's objects are replaced, shows the open dialog
    // ("*.qnw;*.qws") and replaces the document by the file's objects and camera. Cancel, No or
    // a file that cannot be read leave the document as it was (a failed read is reported).
    void OpenWorkspace();
    // Add Workspace: empties the undo step, shows the open dialog ("*.qnw") and adds the file's
    // objects to the document, keeping the camera; a failed read is reported.
    void AddWorkspace();
    // Import: the open dialog for several files; the chosen files in ascending name order:
    // "stl" becomes a mesh named after the file in group "Imported", "qnw" joins the document
    // with its camera. Each file that cannot be loaded (also one of another extension) is
    // reported; the loaded ones enter the recent-file list.
    void ImportObjects();
    // Opens one file by its (lower-cased) extension: stl, ply, obj as a mesh; rek, bmp, tif and
    // tiff as a CT stack (a picture as a series of one); qnw, qws replace
    // the document after asking (No answers true and loads nothing). True when something was
    // loaded; then the path enters the recent-file list and its folder becomes the data folder.
    bool OpenFile(std::string path);
    // "Unable to load %s!" with the path, and on the next line the cause: the reader's reason
    // as the log has it, when there is one.
    static std::string LoadFailureText(const std::string& path, const std::string& cause);
    // Shows LoadFailureText with the last error.
    void ReportLoadFailure(const std::string& path) const;

private:
    // Reads the workspace and, on success, empties the document first when replace is set,
    // then adds the objects (see ReadWorkspace). 0 or -1.
    int LoadWorkspace(const std::string& path, bool legacy, int addMode, bool replace);
    // Moves the read objects into the document with unique ids.
    void InsertWorkspaceObjects(CQNLWorkspaceContents& contents);
    // The open dialog of the workspace commands with the filter; on OK the chosen path, which
    // also gives the new data folder.
    bool AskWorkspacePath(const std::string& filter, std::string& path);
    // When the document has objects, asks "Do you really want to delete all objects?"; false
    // on No.
    bool ConfirmEmptyDocument();
    // Clears the active view's temporary drawing objects, deletes every object, the order
    // record, the order-modified flag and the undo step, and notifies the views.
    void EmptyDocument();
    // The data folder (start of every file dialog) and the recent-file list of the application.
    std::string DataFolder() const;
    void SetDataFolder(const std::string& folder);
    void AddToRecentFiles(const std::string& path);
    // The log line of a file whose extension no reader takes (also the last error).
    void LogNoReader(const std::string& path);

    // Creates a mesh, reads it with the reader and adds it (unless the do-not-add flag applies)
    // as name in group "Imported"; null, the mesh deleted, when the read fails.
    CObjTriMesh* ImportReadMesh(std::string path, std::string name, int (CQNLImportData::*reader)(std::string, CObjTriMesh*),
                                bool honourDoNotAdd);
    // Fills the mesh from triangle-soup coordinates (nine floats per triangle), then edges,
    // normals and box.
    void BuildWeldedMesh(const std::vector<float>& coords, CObjTriMesh* mesh);
    int ReadBinarySTL(CFile& file, uint32_t count, CObjTriMesh* mesh);
    // Opens a regular file for reading; false (logged) otherwise.
    bool OpenForReading(CFile& file, const std::string& path);
    // The shared body of the two wrappers.
    CObjTriMesh* ImportMesh(std::string path, std::string name, bool asciiOnly);

    unsigned char m_bDoNotAdd = 0;
    std::string m_LastError;
};
