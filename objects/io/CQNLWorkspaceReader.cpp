/*
 * Parses a workspace front to back in one pass. The version word, or the legacy flag, is turned
 * once into a Layout, and that Layout then decides which header fields, skipped bytes, record
 * reader and trailing byte an entry has. Entries carry no length of their own, so a reader that
 * takes one byte too many or too few makes the next type code come from the wrong place. A failing
 * step leaves its reason in m_Error, and Read puts the object's number in front of it.
 */
#include "objects/io/CQNLWorkspaceReader.h"

#include <filesystem>
#include <system_error>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLObjectFactory.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// Texts of workspace files are Windows-1252: converted to UTF-8 once, here.
std::string Cp1252ToUtf8(const std::string& bytes)
{
    // Code points of 0x80 .. 0x9F (0 where the code page leaves a byte undefined).
    static const char16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                       0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        unsigned code = c;
        // Outside 0x80 .. 0x9F a Windows-1252 byte equals its code point, so the table is needed
        // for these 32 bytes only. Byte 0x80 becomes 0x20AC; the undefined 0x81 becomes the
        // replacement character 0xFFFD.
        if (c >= 0x80 && c < 0xA0)
            code = kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two-byte form: 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Three-byte form: 0x20AC gives 0xE2 0x82 0xAC. No code here exceeds 0xFFFD, so a
            // four-byte form is not needed.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// An entry is at least its type code and the header's three text counts.
constexpr uint64_t kMinimumEntryBytes = 16;

} // namespace

// Asks LayoutOf and drops the layout, so that the list of versions stands in one place. Version 0
// is not readable here, because older files are recognised by the legacy flag alone.
bool CQNLWorkspaceReader::IsReadableVersion(int version)
{
    Layout layout;
    return LayoutOf(version, false, layout);
}

// Leaves layout untouched when it returns false. A new version needs a case here, and its number
// must also suit the tests in TypeReadable and ReadRecord, which look at the version and not only
// at the header kind.
bool CQNLWorkspaceReader::LayoutOf(int version, bool legacy, Layout& layout)
{
    if (legacy) {
        // The version argument is ignored for an older file; the 0 stored here is what
        // TypeReadable later compares.
        layout = {0, Header::Older, 0, false};
        return true;
    }
    switch (version) {
    case 1:
    // Both versions have the same header, but the number is kept: version 2 admits more types and
    // reads its records with the newer readers.
    case 2: layout = {version, Header::V1, 0, false}; return true;
    case 3: layout = {3, Header::V3, 0, false}; return true;
    case 4: layout = {4, Header::V3, 0, true}; return true;
    // Versions 6 and 7 differ from 3 only in the bytes that ReadEntry jumps over between header
    // and record.
    case 6: layout = {6, Header::V3, 21, false}; return true;
    case 7: layout = {7, Header::V3, 152, false}; return true;
    case 9: layout = {9, Header::V9, 0, true}; return true;
    case 17: layout = {17, Header::V17, 0, true}; return true;
    case 18: layout = {18, Header::V18, 0, true}; return true;
    default: return false;
    }
}

bool CQNLWorkspaceReader::TypeReadable(int type, int version)
{
    switch (type) {
    case CQNLObject::kPtCloud:
    case CQNLObject::kTriMesh:
    case CQNLObject::kCylinder:
    case CQNLObject::kPlane:
    case CQNLObject::kLine:
    case CQNLObject::kSphere:
    case CQNLObject::kTriangCloud:
    case CQNLObject::kPointCloud: return true;
    case CQNLObject::kSplineCurve:
    case CQNLObject::kCircle:
    case CQNLObject::kEllipse:
    case CQNLObject::kCone:
    // The five types above are refused in version 1 and in older files, whose version is 0.
    case CQNLObject::kQuadric: return version >= 2;
    default: return false;
    }
}

// Returns false so that a failing step can store its reason and leave in a single statement.
bool CQNLWorkspaceReader::Fail(std::string reason)
{
    m_Error = std::move(reason);
    return false;
}

bool CQNLWorkspaceReader::ReadFile(const std::string& path, bool legacy, CQNLWorkspaceContents& contents)
{
    // Emptied here as well as in Read, because a file that does not open returns before Read is
    // reached.
    contents = CQNLWorkspaceContents();
    std::error_code error;
    CFile file;
    // With an error code the query does not throw; a missing path or a directory simply gives
    // false, and Open is then not tried.
    if (!std::filesystem::is_regular_file(path, error) || !file.Open(path, CFile::modeRead | CFile::typeBinary))
        return Fail("the file cannot be opened");
    return Read(file, legacy, contents);
}

bool CQNLWorkspaceReader::Read(CFile& file, bool legacy, CQNLWorkspaceContents& contents)
{
    contents = CQNLWorkspaceContents();
    m_Error.clear();
    int32_t version = 0, unused = 0, count = 0;
    // An older file starts directly with the unused word, so version stays 0 and nothing is
    // consumed.
    if (!legacy && !file.ReadValue(version))
        return Fail("the file is too short for a workspace");
    Layout layout;
    if (!LayoutOf(version, legacy, layout))
        return Fail(StrFormat("workspace version %d is not supported", version));
    if (!file.ReadValue(unused) || !contents.camera.Read(file) || !file.ReadValue(count))
        return Fail("the file is too short for a workspace");
    // Stops a damaged count before the loop starts: 1000 objects need at least 16000 bytes to be
    // left. The product is formed in 64 bits, where it cannot overflow.
    if (count < 0 || static_cast<uint64_t>(count) * kMinimumEntryBytes > file.BytesLeft())
        return Fail(StrFormat("the object count %d does not fit the file", count));
    contents.version = layout.version;
    contents.idsStored = layout.header == Header::V17 || layout.header == Header::V18;
    for (int i = 0; i < count; ++i) {
        QnlUI().SetStatusText(StrFormat("Reading object %d of %d", i + 1, count), 0);
        std::unique_ptr<CQNLObject> object;
        if (!ReadEntry(file, layout, i, object)) {
            // Objects read before the failing one are dropped, so that a caller does not get a
            // partial list.
            contents.objects.clear();
            // The reason set deeper down is kept behind the position, as in "object 3 of 12: the
            // file ends inside an entry".
            m_Error = StrFormat("object %d of %d: ", i + 1, count) + m_Error;
            return false;
        }
        contents.objects.push_back(std::move(object));
    }
    return true;
}

// The steps follow the byte order of an entry: type code, header, skipped bytes, record,
// has-normals byte. The type must come first, since both the object to create and the end of the
// header depend on it.
bool CQNLWorkspaceReader::ReadEntry(CFile& file, const Layout& layout, int, std::unique_ptr<CQNLObject>& object)
{
    int32_t type = 0;
    if (!file.ReadValue(type))
        return Fail("the file ends before the entry");
    if (!TypeReadable(type, layout.version))
        return Fail(StrFormat("type code %d is not stored in this workspace version", type));
    // The unique_ptr owns the new object from here on, so the early returns below free it or leave
    // it to the caller's pointer.
    object.reset(CreateObjectOfType(type));
    if (!object)
        return Fail(StrFormat("objects of type code %d cannot be read by this program", type));
    // Stays null for the other types, kPointCloud included; only kPtCloud has the extra byte and
    // the flag.
    CObjPtCloud* pointList = type == CQNLObject::kPtCloud ? static_cast<CObjPtCloud*>(object.get()) : nullptr;
    // Version 9 stores point lists with normals only: a stored flat-shaded display mode is then
    // accepted; in the other versions the flag is read after the record.
    if (pointList && layout.header == Header::V9)
        pointList->m_bHasNormals = true;
    if (!ReadHeader(file, layout, *object))
        return false;
    // The bytes left are compared first, so that a short file is noticed without relying on the
    // result of the seek.
    if (layout.skipped > 0 && (file.BytesLeft() < static_cast<uint64_t>(layout.skipped) ||
                               !file.Seek(layout.skipped, CFile::current)))
        return Fail("the file ends inside an entry");
    // ReadRecord only returns false and sets no reason, unlike ReadHeader, so the reason is given
    // here.
    if (!ReadRecord(file, layout, *object))
        return Fail("the object's record does not fit the file");
    if (pointList && layout.hasNormalsByte) {
        unsigned char hasNormals = 0;
        if (!file.ReadValue(hasNormals))
            return Fail("the file ends inside an entry");
        // In version 9 this replaces the provisional true that was set before the header.
        pointList->m_bHasNormals = hasNormals != 0;
    }
    object->CalcBoundingBox();
    return true;
}

bool CQNLWorkspaceReader::ReadText(CFile& file, std::string& text)
{
    int32_t n = 0;
    if (!file.ReadValue(n))
        return Fail("the file ends inside an object header");
    text.clear();
    // A zero or negative length means an empty text; nothing but the length itself is consumed.
    if (n <= 0)
        return true;
    // Checked before the buffer is allocated, as a damaged length could otherwise ask for up to 2
    // GB.
    if (static_cast<uint64_t>(n) > file.BytesLeft())
        return Fail(StrFormat("a text of %d bytes does not fit the file", n));
    std::string bytes(static_cast<size_t>(n), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        return Fail("the file ends inside an object header");
    text = Cp1252ToUtf8(bytes);
    return true;
}

// Reads a count and checks that count times elementSize bytes are left, so callers may allocate by
// it. A negative count passes, and callers must therefore test for a count above zero before they
// use it.
bool CQNLWorkspaceReader::ReadCount(CFile& file, int32_t& count, uint64_t elementSize, const char* what)
{
    if (!file.ReadValue(count))
        return Fail("the file ends inside an object header");
    if (count > 0 && static_cast<uint64_t>(count) * elementSize > file.BytesLeft())
        return Fail(StrFormat("the %s count %d does not fit the file", what, count));
    return true;
}

// The layouts mostly extend one another: fields are read in file order and the method returns
// where the header of the given layout ends. Version 9 branches off with a placement, which
// versions 17 and 18 do not have. A field moved across one of these returns changes what older
// files are read as.
bool CQNLWorkspaceReader::ReadHeader(CFile& file, const Layout& layout, CQNLObject& object)
{
    const Header h = layout.header;
    std::string name, group, tag;
    if (!ReadText(file, name) || !ReadText(file, group) || !ReadText(file, tag))
        return false;
    object.SetName(name);
    object.SetGroupName(group);
    object.SetLinkTag(tag);
    // In file order: visibility, display mode, point size, colour and colour index. The point size
    // is a whole number in the file.
    int32_t basic[5];
    if (file.Read(basic, sizeof basic) != sizeof basic)
        return Fail("the file ends inside an object header");
    object.SetVisible(basic[0]);
    object.SetDisplayMode(basic[1]);
    object.SetPointSize(static_cast<float>(basic[2]));
    object.SetColor(basic[3]);
    object.SetColorIndex(basic[4]);
    if (h == Header::Older)
        return true;
    int32_t scanId = 0;
    if (!file.ReadValue(scanId))
        return Fail("the file ends inside an object header");
    object.m_nScanId = scanId;
    if (h == Header::V1)
        return true;
    if (!file.ReadValue(object.m_DisplayFlags))
        return Fail("the file ends inside an object header");
    if (h == Header::V3)
        return true;
    if (h == Header::V9) {
        // 60 bytes: nine floats of rotation, then three of translation from index 9 and three of
        // the reference point from index 12.
        float placement[15];
        if (file.Read(placement, sizeof placement) != sizeof placement)
            return Fail("the file ends inside an object header");
        object.SetRotation(placement);
        object.SetTranslation(placement + 9);
        object.SetReferencePoint(placement + 12);
        return true;
    }
    // Versions 17 and 18.
    int32_t id = 0, lock = 0, k = 0;
    if (!file.ReadValue(id) || !file.ReadValue(lock))
        return Fail("the file ends inside an object header");
    object.SetId(id);
    object.m_nEditLock = lock;
    // Four bytes per attribute: a count of 100 needs 400 bytes left.
    if (!ReadCount(file, k, 4, "attribute"))
        return false;
    if (k > 0) {
        std::vector<int32_t> attributes(static_cast<size_t>(k));
        if (file.Read(attributes.data(), 4 * attributes.size()) != 4 * attributes.size())
            return Fail("the file ends inside an object header");
        object.m_Attributes.assign(attributes.begin(), attributes.end());
    }
    int32_t elementType = 0, elementVersion = 0, m = 0;
    if (!file.ReadValue(elementType) || !file.ReadValue(elementVersion))
        return Fail("the file ends inside an object header");
    object.m_ConstructionRecord.m_nElementType = elementType;
    object.m_ConstructionRecord.m_nVersion = elementVersion;
    if (!ReadCount(file, m, 1, "construction data"))
        return false;
    if (m > 0) {
        std::vector<uint8_t> data(static_cast<size_t>(m));
        if (file.Read(data.data(), data.size()) != data.size())
            return Fail("the file ends inside an object header");
        object.m_ConstructionRecord.m_Data = std::move(data);
    }
    // The remaining header fields exist for kTriMesh only; for other types the record starts here.
    if (object.GetType() != CQNLObject::kTriMesh)
        return true;
    CObjTriMesh& mesh = static_cast<CObjTriMesh&>(object);
    int32_t hasReduced = 0;
    if (!file.ReadValue(hasReduced))
        return Fail("the file ends inside an object header");
    // The reduced mesh is a whole mesh record nested in the header, ahead of the mesh's own
    // record.
    if (hasReduced != 0) {
        auto reduced = std::make_unique<CObjTriMesh>();
        // The nested record has the form of the file's version, the same choice that ReadRecord
        // makes for the main mesh.
        if (!(h == Header::V17 ? reduced->ReadV17(file) : reduced->Read(file)))
            return Fail("the reduced mesh record does not fit the file");
        // Until this point a failed read frees the reduced mesh; release() then gives the pointer
        // up to the mesh.
        mesh.SetReducedMesh(reduced.release());
    }
    if (h == Header::V18) {
        unsigned char vertexColours = 0;
        if (!file.ReadValue(vertexColours))
            return Fail("the file ends inside an object header");
        mesh.m_bVertexColors = vertexColours != 0;
    }
    return true;
}

bool CQNLWorkspaceReader::ReadRecord(CFile& file, const Layout& layout, CQNLObject& object)
{
    // Tests the version and not the header, because version 2 shares header V1 but does not use
    // the old record readers.
    const bool oldest = layout.header == Header::Older || layout.version == 1;
    switch (object.GetType()) {
    case CQNLObject::kPtCloud:
        return oldest ? static_cast<CObjPtCloud&>(object).ReadOld(file) : object.Read(file);
    case CQNLObject::kTriMesh: {
        CObjTriMesh& mesh = static_cast<CObjTriMesh&>(object);
        if (oldest)
            return mesh.ReadOld(file);
        // Versions 2 to 17 share one mesh record form; only version 18 uses Read.
        return layout.version == 18 ? mesh.Read(file) : mesh.ReadV17(file);
    }
    // These types have a single record form for the versions that store them.
    default: return object.Read(file);
    }
}
