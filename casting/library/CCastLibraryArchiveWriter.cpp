/*
 * Turns a table of named generators into one password-protected zip of binary mesh entries. Write
 * works in two passes: it first makes and encodes the meshes in memory, with HasMarks picking the
 * layout from the name, and only then opens the zip and adds the buffers in table order. A failure
 * in either pass goes through Fail, which hands back -1 and the cause.
 */
#include "casting/library/CCastLibraryArchiveWriter.h"

#include <cstring>
#include <filesystem>
#include <set>

#include "casting/orders/QnlOrderTexts.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLZipArchive.h"

namespace {
template <class T> void Put(std::vector<unsigned char>& bytes, T value)
{
    // The bytes go in as they lie in memory, so the output has the byte order of the machine that
    // runs this.
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

int Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return -1;
}
} // namespace

std::vector<unsigned char> CCastLibraryArchiveWriter::EncodePart(const CObjTriMesh& mesh, bool withMarks)
{
    std::vector<unsigned char> bytes;
    // V points and T triangles take 8 + 12V + 12T bytes, and 4V + 4T more with marks: 4 and 4 give
    // 104, or 136.
    Put<int32_t>(bytes, static_cast<int32_t>(mesh.m_Points.size()));
    Put<int32_t>(bytes, static_cast<int32_t>(mesh.m_Triangles.size()));
    for (const CQNLPt& p : mesh.m_Points) {
        Put<float>(bytes, p.x);
        Put<float>(bytes, p.y);
        Put<float>(bytes, p.z);
    }
    if (withMarks)
        for (const CQNLPt& p : mesh.m_Points)
            Put<int32_t>(bytes, p.state);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int v : t.v)
            Put<int32_t>(bytes, v);
    if (withMarks)
        for (const CQNLMeshTri& t : mesh.m_Triangles)
            Put<int32_t>(bytes, t.flag);
    return bytes;
}

bool CCastLibraryArchiveWriter::HasMarks(const std::string& name)
{
    const std::string lower = QnlOrderTexts::Lower(name);
    // At least one character must precede the ending: "a.LIT" matches, ".lit" alone does not.
    return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".lit") == 0;
}

int CCastLibraryArchiveWriter::Write(const std::string& path, const std::string& password,
                                     const std::vector<CCastLibraryEntry>& entries, std::string* error)
{
    // Every part is made before the file is touched, so a failing generator leaves no archive.
    std::vector<std::vector<unsigned char>> encoded;
    std::set<std::string> names;
    for (const CCastLibraryEntry& entry : entries) {
        if (!names.insert(QnlOrderTexts::Lower(entry.name)).second)
            return Fail(error, std::string("entry named twice: ") + entry.name);
        CObjTriMesh mesh;
        if (entry.make(&mesh) != 0 || mesh.GetNumPoints() == 0 || mesh.GetNumTriangles() == 0)
            return Fail(error, std::string("no mesh made for ") + entry.name);
        // encoded[i] belongs to entries[i]; the adding loop below relies on that.
        encoded.push_back(EncodePart(mesh, HasMarks(entry.name)));
    }

    // Written under a temporary name and renamed, so a reader never sees half an archive.
    const std::string temporary = path + ".part";
    CQNLZipWriter zip;
    bool written = zip.Create(temporary, password);
    for (size_t i = 0; written && i < entries.size(); ++i)
        written = zip.AddEntry(entries[i].name, encoded[i].data(), encoded[i].size());
    // Close stands first so that it runs even after a failed entry, before the file is renamed or
    // removed.
    written = zip.Close() && written;
    std::error_code ec;
    if (written)
        std::filesystem::rename(temporary, path, ec);
    if (!written || ec) {
        std::filesystem::remove(temporary, ec);
        return Fail(error, "cannot write " + path);
    }
    return 0;
}
