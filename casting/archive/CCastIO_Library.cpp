// Library archive "SurfData.bin" in the program folder: prepared parts (library teeth ".lit",
// shape and retention elements ".ois") looked up by file name.

#include <cstring>
#include <filesystem>

#include "casting/archive/CCastIO.h"
#include "casting/orders/QnlOrderTexts.h"
#include "core/model/QnlFinitePosition.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLZipArchive.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"

namespace {
// The kind of a requested name: the lower-cased text after its last point; empty when there
// is no point or the point is the first character.
std::string PartKind(const std::string& name)
{
    const size_t point = name.rfind('.');
    // A leading point does not count as a separator, so ".lit" has no kind, while "a.b.LIT" gives
    // "lit".
    if (point == std::string::npos || point == 0)
        return std::string();
    return QnlOrderTexts::Lower(name.substr(point + 1));
}

// A bounds-checked little-endian reader over one extracted entry.
class CEntryCursor {
public:
    // Keeps a reference to the bytes instead of a copy, so the buffer must outlive the cursor.
    explicit CEntryCursor(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}
    bool Has(uint64_t count, uint64_t size) const
    {
        // Dividing the remaining bytes avoids the overflow that count * size could cause. With 20
        // bytes and 8 already read, 12 remain: one item of 12 fits, two do not. The subtraction
        // cannot wrap as long as each Next() is covered by an earlier check.
        return size == 0 || count <= (m_Bytes.size() - m_Pos) / size;
    }
    // Does no bounds check itself; the caller must have proved the room with Has() or an equal
    // size test. The copy through memcpy allows values at any alignment, and takes the bytes in
    // the host's order.
    template <class T> T Next()
    {
        T value;
        std::memcpy(&value, m_Bytes.data() + m_Pos, sizeof(T));
        m_Pos += sizeof(T);
        return value;
    }

private:
    const std::vector<unsigned char>& m_Bytes;
    size_t m_Pos = 0;
};

// Decodes an entry: V, T, the vertices, (states), the triangles, (flags). withMarks selects the
// ".lit" layout. The whole entry is checked before the mesh is touched: counts that run past
// the end and indices outside the vertex list (the mesh's own points included, since stored
// indices are taken as they are) reject it.
bool DecodePart(const std::vector<unsigned char>& bytes, bool withMarks, CObjTriMesh* mesh)
{
    CEntryCursor cursor(bytes);
    if (!cursor.Has(2, 4))
        return false;
    const int32_t nPoints = cursor.Next<int32_t>();
    const int32_t nTriangles = cursor.Next<int32_t>();
    // A part without triangles is no part.
    if (nPoints <= 0 || nTriangles <= 0)
        return false;
    // A marked layout spends 4 more bytes on each vertex and triangle, but the marks stand in
    // blocks of their own after the coordinates and after the indices, not beside each item.
    const uint64_t pointBytes = withMarks ? 16 : 12;
    const uint64_t triangleBytes = withMarks ? 16 : 12;
    if (!cursor.Has(static_cast<uint64_t>(nPoints), pointBytes))
        return false;
    // Both counts are positive int32 values, so the 64-bit sum cannot overflow. An unmarked part
    // of 3 vertices and 1 triangle needs 36 + 12 = 48 bytes after the 8-byte header, 56 in all.
    // Surplus bytes at the end are accepted. This one test covers all reads below.
    const uint64_t needed = pointBytes * static_cast<uint64_t>(nPoints) + triangleBytes * static_cast<uint64_t>(nTriangles);
    if (needed > bytes.size() - 8)
        return false;

    // Allocated only after the size test, so a corrupt count cannot ask for more items than the
    // entry has bytes for.
    std::vector<CQNLPt> points(static_cast<size_t>(nPoints));
    for (CQNLPt& p : points) {
        p = CQNLPt();
        p.x = cursor.Next<float>();
        p.y = cursor.Next<float>();
        p.z = cursor.Next<float>();
        if (!HasFinitePosition(p))
            return false;
        p.nx = p.ny = p.nz = 0.0f;
        p.colour = 0xC0C0C0;
        p.state = 0;
    }
    // The states follow the last vertex as one block, hence the second pass; the cursor must have
    // consumed all coordinates first.
    if (withMarks)
        for (CQNLPt& p : points)
            p.state = cursor.Next<int32_t>();
    // Computed in 64 bits so that the sum cannot overflow. With 10 points in the mesh and 5 in the
    // entry, indices 0 to 14 pass; they are not shifted, so index 0 names the mesh's first point,
    // not the entry's.
    const int64_t vertexLimit = static_cast<int64_t>(mesh->m_Points.size()) + nPoints;
    std::vector<CQNLMeshTri> triangles(static_cast<size_t>(nTriangles));
    for (CQNLMeshTri& t : triangles) {
        t = CQNLMeshTri();
        t.flag = 0;
        for (int& v : t.v) {
            v = cursor.Next<int32_t>();
            if (v < 0 || v >= vertexLimit)
                return false;
        }
    }
    if (withMarks)
        for (CQNLMeshTri& t : triangles)
            t.flag = cursor.Next<int32_t>();

    // From here on nothing rejects the entry. The part is appended to what the mesh already holds,
    // and the edges, normals and bounding box are then renewed for the combined mesh.
    mesh->m_Points.insert(mesh->m_Points.end(), points.begin(), points.end());
    mesh->m_Triangles.insert(mesh->m_Triangles.end(), triangles.begin(), triangles.end());
    mesh->DeleteEdges();
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return true;
}

int ReadPart(CQNLZipReader& archive, size_t entryIndex, uint64_t entrySize, CObjTriMesh* mesh, bool withMarks)
{
    if (!mesh || entryIndex >= archive.Entries().size())
        return -1;
    std::vector<unsigned char> bytes;
    // The extraction is capped at kMaxLibraryPartBytes, and a result whose length differs from the
    // size listed for the entry is refused before decoding.
    if (!archive.Extract(entryIndex, bytes, CCastIO::kMaxLibraryPartBytes) || bytes.size() != entrySize)
        return -1;
    return DecodePart(bytes, withMarks, mesh) ? 0 : -1;
}
} // namespace

std::string CCastIO::LibraryArchivePassword()
{
    std::string password = QnlProfile().GetProfileString("Settings", "LibraryArchivePassword", kDefaultLibraryPassword);
    // A setting that is present but empty falls back to the default too.
    return password.empty() ? std::string(kDefaultLibraryPassword) : password;
}

std::string CCastIO::LibraryArchivePath()
{
    return (QnlProgramFolder() / "SurfData.bin").string();
}

namespace {
// What a library archive that cannot be read is, in the messages.
constexpr const char* kArchiveDamagedText = "is damaged (its directory cannot be read, the file may be cut short)";

// Why the library archive at the path did not open: there is no such file, or it is damaged.
CCastIO::ELibraryFault UnopenedArchiveFault(const std::string& path)
{
    // The error_code overload reports failure without throwing; a path that cannot be queried, or
    // that is a folder, therefore counts as missing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? CCastIO::ELibraryFault::kArchiveDamaged
                                                         : CCastIO::ELibraryFault::kArchiveMissing;
}
} // namespace

// Tests only that the archive opens. No entry is extracted, so kNone does not vouch for a single
// part.
CCastIO::ELibraryFault CCastIO::CheckLibraryArchive()
{
    const std::string path = LibraryArchivePath();
    CQNLZipReader archive;
    if (!archive.Open(path, LibraryArchivePassword()))
        return UnopenedArchiveFault(path);
    archive.Close();
    return ELibraryFault::kNone;
}

std::string CCastIO::LibraryFaultText(ELibraryFault fault, const std::string& part)
{
    const std::string path = LibraryArchivePath();
    switch (fault) {
    case ELibraryFault::kArchiveMissing:
        return StrFormat("The library archive \"%s\" is missing: the library part \"%s\" cannot be read.", path.c_str(),
                         part.c_str());
    case ELibraryFault::kArchiveDamaged:
        return StrFormat("The library archive \"%s\" %s: the library part \"%s\" cannot be read.", path.c_str(),
                         kArchiveDamagedText, part.c_str());
    case ELibraryFault::kNoSuchPart:
        return StrFormat("The library archive \"%s\" holds no library part \"%s\".", path.c_str(), part.c_str());
    case ELibraryFault::kPartDamaged:
        return StrFormat("The library part \"%s\" in the library archive \"%s\" is damaged (it cannot be extracted "
                         "or decoded).",
                         part.c_str(), path.c_str());
    case ELibraryFault::kNone: break;
    }
    return std::string();
}

std::string CCastIO::LibraryArchiveStartNotice()
{
    const ELibraryFault fault = CheckLibraryArchive();
    if (fault == ELibraryFault::kNone)
        return std::string();
    const std::string path = LibraryArchivePath();
    const char* what = fault == ELibraryFault::kArchiveMissing ? "is missing" : kArchiveDamagedText;
    return StrFormat("The library archive \"%s\" %s. Library teeth, retention elements, retention beads and the "
                     "textures of the upper base cannot be read until it is installed again beside the program.",
                     path.c_str(), what);
}

// Returns 0 on success and -1 otherwise, leaving the reason in m_LibraryFault. A null mesh is the
// exception: it gives -1 with the text left empty.
int CCastIO::LoadLibraryPart(const std::string& fileName, CObjTriMesh* mesh)
{
    m_LibraryFault.clear();
    if (!mesh)
        return -1;
    CQNLZipReader archive;
    const std::string path = LibraryArchivePath();
    if (!archive.Open(path, LibraryArchivePassword())) {
        m_LibraryFault = LibraryFaultText(UnopenedArchiveFault(path), fileName);
        return -1;
    }
    // Both sides are lower-cased, so case does not matter, but the entry's whole stored name must
    // match, including any folder in it.
    const std::string wanted = QnlOrderTexts::Lower(fileName);
    const std::vector<CQNLZipReader::Entry>& entries = archive.Entries();
    int result = -1;
    ELibraryFault fault = ELibraryFault::kNoSuchPart;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (QnlOrderTexts::Lower(entries[i].name) != wanted)
            continue;
        const std::string kind = PartKind(fileName);
        if (kind == "ois")
            result = ReadOisPart(archive, i, entries[i].size, mesh);
        else if (kind == "lit")
            result = ReadLitPart(archive, i, entries[i].size, mesh);
        // A matching entry of another kind, such as "x.stl", is never read and stays reported as
        // no such part. For the two known kinds the fault is set before the outcome is known; it
        // is used only if result is not 0.
        if (kind == "ois" || kind == "lit")
            fault = ELibraryFault::kPartDamaged;
        // The first match decides, even when it fails to decode; a later entry of the same name is
        // not tried.
        break;
    }
    archive.Close();
    if (result != 0)
        m_LibraryFault = LibraryFaultText(fault, fileName);
    return result;
}

int CCastIO::ReadOisPart(CQNLZipReader& archive, size_t entryIndex, uint64_t entrySize, CObjTriMesh* mesh)
{
    // Without marks, the states of the vertices and the flags of the triangles stay 0.
    return ReadPart(archive, entryIndex, entrySize, mesh, false);
}

int CCastIO::ReadLitPart(CQNLZipReader& archive, size_t entryIndex, uint64_t entrySize, CObjTriMesh* mesh)
{
    return ReadPart(archive, entryIndex, entrySize, mesh, true);
}
