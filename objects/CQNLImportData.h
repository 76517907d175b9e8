#pragma once
// The importer: the entry through which files enter the document. Each caller constructs one
// on its stack, calls one operation and destroys it. Readers fill an object created by their
// caller and report failure by their result only (no message); the import wrappers create the
// object, add it to the document in group "Imported" and return it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/CQNLBase.h"

class CFile;
class CObjTriMesh;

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

private:
    // Fills the mesh from triangle-soup coordinates (nine floats per triangle), then edges,
    // normals and box.
    void BuildWeldedMesh(const std::vector<float>& coords, CObjTriMesh* mesh);
    int ReadBinarySTL(CFile& file, uint32_t count, CObjTriMesh* mesh);
    // Per-mille progress in the status bar.
    static void SetProgress(int perMille);
    // The shared body of the two wrappers.
    CObjTriMesh* ImportMesh(std::string path, std::string name, bool asciiOnly);

    unsigned char m_bDoNotAdd = 0;
};
