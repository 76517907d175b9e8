#pragma once
// The real scans the editing toolbox's tests run on, read by their extension.

#include <string>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

// The two jaws: a 50k-point intraoral scan (PLY) and a 16k-triangle model scan (STL).
inline const char* const kEditFuncScans[] = {"dental/upper_ios_100k.ply", "dental/lower_full_16k.stl"};

// Reads the shared scan into the mesh; 0 on success, as the readers answer.
inline int ReadEditFuncScan(const std::string& relative, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath(relative);
    CQNLImportData importer;
    return path.ends_with(".ply") ? importer.ReadPLY(path, &mesh) : importer.ReadSTL(path, &mesh);
}
