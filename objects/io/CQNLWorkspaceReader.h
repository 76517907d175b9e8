#pragma once
// Reader of workspace files: the current "*.qnw" files (versions 1, 2, 3, 4, 6, 7, 9, 17 and
// 18) and the older "*.qws" files without a version word. A file is read whole into a list of
// new objects and a stored camera; nothing of the document is touched, so a caller replaces or
// joins the document only after a complete, valid read.
//
// Layout (little-endian): [int32 version] int32 unused, the 72-byte camera block, int32 object
// count N, then N entries: int32 type code, the object header of the version's layout, (21
// skipped bytes in version 6, 152 in version 7), the object's own record, and for a point list
// in versions 4, 9, 17 and 18 its has-normals byte.

#include <memory>
#include <string>
#include <vector>

#include "core/model/CStorableVP.h"

class CFile;
class CQNLObject;

// What a workspace file holds.
struct CQNLWorkspaceContents {
    // The file's version; 0 for an older (qws) file.
    int version = 0;
    CStorableVP camera;
    // The objects in file order, with the header's fields applied (ids only in versions 17 and
    // 18; the other versions leave the id to the document).
    std::vector<std::unique_ptr<CQNLObject>> objects;
    // True when the ids were stored in the file (versions 17 and 18).
    bool idsStored = false;
};

class CQNLWorkspaceReader {
public:
    // Versions of "*.qnw" files that are read.
    static bool IsReadableVersion(int version);

    // Reads the whole file (legacy: an older "*.qws" file). False, with the reason in
    // GetError() and contents emptied, when the file cannot be opened, has a version that is
    // not read, an entry of a type code the version does not store, a count larger than the
    // bytes left or a record that does not fit.
    bool ReadFile(const std::string& path, bool legacy, CQNLWorkspaceContents& contents);
    // The same on an open file positioned at its start.
    bool Read(CFile& file, bool legacy, CQNLWorkspaceContents& contents);
    const std::string& GetError() const { return m_Error; }

private:
    // The header layouts, oldest first.
    enum class Header { Older, V1, V3, V9, V17, V18 };
    struct Layout {
        int version;
        Header header;
        int skipped;          // bytes between header and record
        bool hasNormalsByte;  // a point list's has-normals byte after its record
    };
    static bool LayoutOf(int version, bool legacy, Layout& layout);
    // Whether the type code is stored in files of the version (0 = older files).
    static bool TypeReadable(int type, int version);

    bool ReadEntry(CFile& file, const Layout& layout, int index, std::unique_ptr<CQNLObject>& object);
    bool ReadHeader(CFile& file, const Layout& layout, CQNLObject& object);
    // The record of the object with the reader the version uses.
    bool ReadRecord(CFile& file, const Layout& layout, CQNLObject& object);
    bool ReadText(CFile& file, std::string& text);
    bool ReadCount(CFile& file, int32_t& count, uint64_t elementSize, const char* what);
    bool Fail(std::string reason);

    std::string m_Error;
};
