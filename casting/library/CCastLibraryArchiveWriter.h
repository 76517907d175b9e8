#pragma once
// Our own library archive ("SurfData.bin"): the parts the construction elements take from the
// library (bead template, base textures, and whatever later elements add), each made by a small
// generator function, encoded in the archive's entry layout and written into one encrypted zip.
// The build writes the archive beside the program with generators/make_library.cpp.
//
// Entry layout (little endian, as CCastIO::LoadLibraryPart reads it): int32 vertex count V,
// int32 triangle count T, V x 3 float32 positions, [".lit" only: V x int32 vertex states],
// T x 3 int32 vertex indices, [".lit" only: T x int32 triangle flags].
//
// Adding an entry: write `int MakeXxx(CObjTriMesh* mesh)` in its own file in this folder (0 on
// success, the mesh arrives empty), declare it in CastLibraryParts.h and add one row
// {"Name.ois", MakeXxx} to the table in CastLibraryParts.cpp. The name's ending selects the
// layout (".lit" stores states and flags).

#include <string>
#include <vector>

class CObjTriMesh;

struct CCastLibraryEntry {
    const char* name;               // entry name, as the dialogs ask for it
    int (*make)(CObjTriMesh* mesh); // fills the empty mesh; 0 success, -1 failure
};

// The entries the build writes, in archive order (CastLibraryParts.cpp).
const std::vector<CCastLibraryEntry>& LibraryArchiveEntries();

class CCastLibraryArchiveWriter {
public:
    // The bytes of one entry; withMarks selects the ".lit" layout.
    static std::vector<unsigned char> EncodePart(const CObjTriMesh& mesh, bool withMarks);
    // True for a name whose ending is ".lit" (any case).
    static bool HasMarks(const std::string& name);
    // Makes every entry and writes the archive at path, encrypted with the password. 0, or -1
    // when a generator fails, gives an empty mesh, two entries share a name (any case) or the
    // file cannot be written; error then names the cause. Nothing is left at path on failure.
    static int Write(const std::string& path, const std::string& password,
                     const std::vector<CCastLibraryEntry>& entries, std::string* error = nullptr);
};
