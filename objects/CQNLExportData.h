#pragma once
// The exporter: the entry through which objects leave the document as files. Each caller
// constructs one on its stack, calls one operation and destroys it.

#include <string>

class CObjTriMesh;
class CQNLDoc;
class CQNLView;
class CQNLApp;

class CQNLExportData {
public:
    // Keeps the application, the active view and its document.
    CQNLExportData();
    virtual ~CQNLExportData() = default;

    // Writes the mesh as binary STL: the header "Binary STL mesh" padded with blanks to 80
    // bytes, the triangle count, then per triangle its stored normal, its three corners and an
    // attribute word 0 (84 + 50 n bytes). 0 on success; -1 when the file cannot be created or
    // written, or a triangle names a point the mesh does not have (no file is left behind).
    int WriteBinarySTL(std::string path, const CObjTriMesh* mesh);

private:
    // Per-mille progress in the status bar (through the application when there is one).
    void SetProgress(int perMille);

    CQNLApp* m_pApp;
    CQNLView* m_pView;
    CQNLDoc* m_pDoc;
};
