#pragma once
// Checks the fuzz targets make after each read: what a reader promises about its result and,
// after a refusal, about the object passed in. A broken promise aborts, which the fuzzer
// reports like a crash.

#include <cstdlib>

#include <string>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace QnlFuzz {

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A mesh read into an empty mesh: untouched after a refusal, else every corner names a point.
inline void CheckMeshRead(int result, const CObjTriMesh& mesh)
{
    if (result != 0) {
        Require(mesh.GetNumPoints() == 0 && mesh.GetNumTriangles() == 0);
        return;
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int v : t.v)
            Require(v >= 0 && v < mesh.GetNumPoints());
}

// The input as a mesh file of the extension, read by the importer's reader into an empty mesh.
inline int ReadMeshFile(const uint8_t* data, size_t size, const char* extension,
                        int (CQNLImportData::*reader)(std::string, CObjTriMesh*))
{
    Setup();
    const std::string path = WriteInput(data, size, extension);
    CQNLImportData importer(1);
    CObjTriMesh mesh;
    CheckMeshRead((importer.*reader)(path, &mesh), mesh);
    return 0;
}

} // namespace QnlFuzz
