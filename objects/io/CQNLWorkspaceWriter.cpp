/*
 * Serialises the camera and the objects in the field order that the reader expects for version 18.
 * WriteFile opens a partial file and hands it to Write, which puts down the leading fields and
 * calls WriteEntry for the objects. The fields have no tags, so a change of order or width in
 * WriteEntry must be matched in CQNLWorkspaceReader::ReadHeader. Failures travel up as false, and
 * the reason is set in m_Error at the top.
 */
#include "objects/io/CQNLWorkspaceWriter.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"

namespace {

// The code points of the bytes 0x80 .. 0x9F of Windows-1252 (0: not defined).
constexpr char16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Inverse of the reader's table. Codes below 0x80 and from 0xA0 to 0xFF are their own byte; code
// points 0x80 .. 0x9F are not, so they fall through to the search and end as "?".
char Cp1252Byte(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == code)
            return static_cast<char>(0x80 + i);
    return '?';
}

bool WriteText(CFile& file, const std::string& utf8)
{
    // The stored length counts converted bytes, not UTF-8 bytes: a text of one accented letter may
    // hold two bytes in memory and has length 1 in the file. An empty text is the length alone.
    const std::string bytes = CQNLWorkspaceWriter::Utf8ToCp1252(utf8);
    return file.WriteValue(static_cast<int32_t>(bytes.size())) && (bytes.empty() || file.Write(bytes.data(), bytes.size()));
}

} // namespace

std::string CQNLWorkspaceWriter::Utf8ToCp1252(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Sequence length from the lead byte: 0xE2 >> 4 is 14, hence 3. A stray continuation byte
        // such as 0x82 matches no pattern and gives 0.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The second test catches a sequence cut off by the end of the text, so the loop below
        // stays inside it.
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For 0xE2 0x82 0xAC it is 0x0F and
        // leaves 2; the two following bytes add six bits each and make 0x20AC, which is written as
        // 0x80.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = valid && (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        out += valid ? Cp1252Byte(code) : '?';
        // After a malformed sequence only one byte is passed over, so that a valid character
        // starting right behind it is still found.
        i += valid ? static_cast<size_t>(length) : 1;
    }
    return out;
}

bool CQNLWorkspaceWriter::Fail(std::string reason)
{
    m_Error = std::move(reason);
    return false;
}

bool CQNLWorkspaceWriter::WriteFile(const std::string& path, const CStorableVP& camera,
                                    const std::vector<CQNLObject*>& objects)
{
    m_Error.clear();
    // The partial file lies in the target's own directory, so the rename below need not cross file
    // systems.
    const std::filesystem::path target(path), partial(path + ".part");
    std::error_code error;
    {
        CFile file;
        if (!file.Open(partial, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            return Fail("the file cannot be written");
        // Flush belongs to the test: data still buffered could fail to reach the file after Write
        // has succeeded.
        if (!Write(file, camera, objects) || !file.Flush()) {
            // Closed before the removal, since Windows does not normally delete a file that is
            // still open.
            file.Close();
            std::filesystem::remove(partial, error);
            // When only Flush failed, Write has left no reason, so one is set here.
            return m_Error.empty() ? Fail("the file cannot be written") : false;
        }
        file.Close();
    }
    // Replaces an existing target. It runs after the file is closed, and until then an older
    // workspace remains as it was.
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return Fail("the file cannot be written");
    }
    return true;
}

bool CQNLWorkspaceWriter::Write(CFile& file, const CStorableVP& camera, const std::vector<CQNLObject*>& objects)
{
    m_Error.clear();
    if (!file.WriteValue(static_cast<int32_t>(kVersion)) || !file.WriteValue(static_cast<int32_t>(0)) ||
        !camera.Write(file) || !file.WriteValue(static_cast<int32_t>(objects.size())))
        return Fail("the file cannot be written");
    for (CQNLObject* object : objects)
        if (object && !WriteEntry(file, *object))
            return Fail("the file cannot be written");
    return true;
}

bool CQNLWorkspaceWriter::WriteEntry(CFile& file, CQNLObject& object)
{
    const int32_t basic[5] = {object.IsVisible(), object.GetDisplayMode(), static_cast<int32_t>(object.GetPointSize()),
                              object.GetColor(), object.GetColorIndex()};
    // The chain stops at the first failed write. m_DisplayFlags is written without a cast, in the
    // width of the member itself, which is also how the reader takes it.
    bool ok = file.WriteValue(static_cast<int32_t>(object.GetType())) && WriteText(file, object.GetName()) &&
              WriteText(file, object.GetGroupName()) && WriteText(file, object.GetLinkTag()) &&
              file.Write(basic, sizeof basic) && file.WriteValue(static_cast<int32_t>(object.m_nScanId)) &&
              file.WriteValue(object.m_DisplayFlags) && file.WriteValue(static_cast<int32_t>(object.GetId())) &&
              file.WriteValue(static_cast<int32_t>(object.m_nEditLock)) &&
              file.WriteValue(static_cast<int32_t>(object.m_Attributes.size()));
    for (int value : object.m_Attributes)
        ok = ok && file.WriteValue(static_cast<int32_t>(value));
    const CQNLConstructionRecord& record = object.m_ConstructionRecord;
    ok = ok && file.WriteValue(static_cast<int32_t>(record.m_nElementType)) &&
         file.WriteValue(static_cast<int32_t>(record.m_nVersion)) &&
         file.WriteValue(static_cast<int32_t>(record.m_Data.size())) &&
         (record.m_Data.empty() || file.Write(record.m_Data.data(), record.m_Data.size()));
    if (ok && object.GetType() == CQNLObject::kTriMesh) {
        auto& mesh = static_cast<CObjTriMesh&>(object);
        CObjTriMesh* reduced = mesh.GetReducedMesh();
        // A mesh's extra header fields: the 0 or 1 word, the reduced mesh if there is one, then
        // one byte for vertex colours. They must precede the mesh's own record.
        ok = file.WriteValue(static_cast<int32_t>(reduced ? 1 : 0)) && (!reduced || reduced->Write(file)) &&
             file.WriteValue(static_cast<unsigned char>(mesh.m_bVertexColors ? 1 : 0));
    }
    // The record; a point list's ends with its has-normals byte, which the reader reads after it.
    return ok && object.Write(file);
}
