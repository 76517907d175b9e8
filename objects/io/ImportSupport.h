#pragma once
// What the mesh and point readers of the importer share: the wait cursor, opening with a
// logged failure, the logged failure result, and handing a read mesh over with its normals,
// box and status texts.

#include <string>
#include <vector>

#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CFile;
class CObjTriMesh;
class CQNLMonitor;

namespace QnlImport {

// The wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Opens the file for reading (binary or text); on failure logs "<format> import: cannot open
// <path>" and returns false.
bool OpenForReading(CQNLMonitor* monitor, CFile& file, const std::string& path, const char* format, bool binary);
// The reason given for a file with NaN or infinite coordinates, which every reader refuses.
inline constexpr const char* kCannotOpen = "the file cannot be opened";
inline constexpr const char* kNotNumbers = "coordinates that are not numbers (NaN or infinite)";
// Whether every coordinate (or every point's position) is a finite number.
bool AllFinite(const std::vector<float>& coords);
bool AllFinite(const std::vector<CQNLPt>& points);
// Logs "<format> import: <path>: <reason>", sets the status text "Ready" and returns -1.
int Failed(CQNLMonitor* monitor, const char* format, const std::string& path, const std::string& reason);
// Puts the points and triangles (indices into points) into the mesh: handed over to an empty
// mesh, appended with shifted indices otherwise. Then drops the points no triangle uses (when
// asked), builds the edges (when asked), computes normals and box, sets the vertex-colour flag
// when the file gave colours, with the status texts "Calculating normals..." and "Ready".
void FinishMesh(CObjTriMesh* mesh, std::vector<CQNLPt>& points, std::vector<CQNLMeshTri>& triangles, bool colours,
                bool dropUnused, bool edges);

} // namespace QnlImport
