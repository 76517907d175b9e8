/*
 * Turns a TIFF file into one grey byte buffer in three stages: the header gives the byte order and
 * the directory offset, the directory fills the size and strip members, and the strips are then
 * read back to back. The stages share the open file, its length and the byte order, so they must
 * run in that order. Each entry is decoded by ReadTag, which goes through ReadValues and ReadAt
 * for data stored elsewhere in the file. All sizes are checked against each other before the pixel
 * buffer is allocated.
 */
#include "objects/io/C256GreyValueTiff.h"

#include <filesystem>
#include <new>
#include <utility>

#include "core/services/CQNLProgramSettings.h"
#include "platform/StrFormat.h"

namespace {

// Tags the reader handles.
enum Tag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kResolutionUnit = 296,
};
// Value types.
enum Type : uint16_t { kShort = 3, kLong = 4 };

constexpr size_t kEntryBytes = 12;

} // namespace

uint32_t C256GreyValueTiff::ToUInt32(const unsigned char* b) const
{
    // The bytes 01 02 00 00 give 513 in little-endian order and 16908288 in big-endian order. The
    // top byte is cast first because shifting 0x80 or more by 24 does not fit a signed int.
    if (m_bLittleEndian)
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return b[3] | (b[2] << 8) | (b[1] << 16) | (static_cast<uint32_t>(b[0]) << 24);
}

uint16_t C256GreyValueTiff::ToUInt16(const unsigned char* b) const
{
    return static_cast<uint16_t>(m_bLittleEndian ? (b[0] | (b[1] << 8)) : (b[1] | (b[0] << 8)));
}

bool C256GreyValueTiff::ReadAt(uint64_t offset, void* buffer, size_t bytes, uint64_t after)
{
    // Comparing with the remaining length avoids a sum that could wrap. With a length of 100,
    // offset 90 and 20 bytes, 20 exceeds the 10 left and the read is refused.
    if (offset > m_nFileLength || bytes > m_nFileLength - offset)
        return false;
    if (!m_File.Seek(static_cast<int64_t>(offset), CFile::begin) || m_File.Read(buffer, bytes) != bytes)
        return false;
    // The directory is read sequentially, so the position must return to the next entry after each
    // detour.
    return m_File.Seek(static_cast<int64_t>(after), CFile::begin);
}

uint32_t C256GreyValueTiff::ReadHeader()
{
    unsigned char header[8];
    if (m_File.Read(header, 8) != 8)
        return 0;
    if ((header[0] != 0x49 && header[0] != 0x4D) || header[1] != header[0])
        return 0;
    // The byte order must be set before the first ToUInt16 or ToUInt32 call, which both depend on
    // it.
    m_bLittleEndian = header[0] == 0x49;
    if (ToUInt16(header + 2) != 42)
        return 0;
    // An offset of 0 is the same as a failure to the caller; the directory cannot start there
    // because the header does.
    return ToUInt32(header + 4);
}

bool C256GreyValueTiff::ReadValues(uint16_t type, uint32_t count, const unsigned char* field, uint64_t after,
                                   std::vector<uint32_t>& values)
{
    if (type != kShort && type != kLong)
        return false;
    // The product is formed in 64 bits: four bytes times the largest 32-bit count would wrap in
    // 32.
    const uint64_t size = type == kShort ? 2 : 4;
    const uint64_t bytes = size * count;
    // A list longer than the file cannot be read; refuse it before allocating.
    if (bytes > m_nFileLength)
        return false;
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    // Short lists sit in the entry itself and are copied in file order, so the decoding below
    // treats both sources alike. Two SHORTs take all 4 bytes of the field; three need 6, so the
    // field then holds their offset.
    if (bytes <= 4) {
        for (uint64_t k = 0; k < bytes; ++k)
            raw[k] = field[k];
    } else if (!ReadAt(ToUInt32(field), raw.data(), raw.size(), after)) {
        return false;
    }
    values.resize(count);
    for (uint32_t k = 0; k < count; ++k)
        values[k] = type == kShort ? ToUInt16(&raw[2 * k]) : ToUInt32(&raw[4 * k]);
    return true;
}

bool C256GreyValueTiff::ReadFirstValue(uint16_t type, uint32_t count, const unsigned char* field, uint64_t after,
                                       uint32_t& value)
{
    std::vector<uint32_t> values;
    // ReadValues accepts a count of 0 and gives an empty list, so the count is tested here before
    // values[0] is used.
    if (count == 0 || !ReadValues(type, count, field, after, values))
        return false;
    value = values[0];
    return true;
}

int C256GreyValueTiff::ReadTag(const unsigned char* entry, uint64_t after)
{
    const uint16_t tag = ToUInt16(entry);
    const uint16_t type = ToUInt16(entry + 2);
    const uint32_t count = ToUInt32(entry + 4);
    const unsigned char* field = entry + 8;
    uint32_t value = 0;
    switch (tag) {
    case kImageWidth:
    case kImageLength:
        // A side above 0x7FFFFFFF would turn negative in the int members.
        if (!ReadFirstValue(type, count, field, after, value) || value == 0 || value > 0x7FFFFFFFu)
            return -1;
        (tag == kImageWidth ? m_nWidth : m_nHeight) = static_cast<int>(value);
        return 0;
    case kBitsPerSample:
        if (type != kShort || !ReadFirstValue(type, count, field, after, value) || value != 8)
            return -1;
        // Remembered because a missing entry must fail too, which ReadDirectory can only tell from
        // this flag.
        m_bBitsPerSampleSeen = true;
        return 0;
    case kCompression:
        return ReadFirstValue(type, count, field, after, value) && value == 1 ? 0 : -1;
    case kPhotometric:
        if (!ReadFirstValue(type, count, field, after, value) || value > 1)
            return -1;
        m_nPhotometric = static_cast<int>(value);
        return 0;
    case kStripOffsets: return ReadValues(type, count, field, after, m_StripOffsets) ? 0 : -1;
    case kStripByteCounts: return ReadValues(type, count, field, after, m_StripByteCounts) ? 0 : -1;
    case kRowsPerStrip:
        // No strip can hold zero rows.
        if (!ReadFirstValue(type, count, field, after, value) || value == 0)
            return -1;
        m_nRowsPerStrip = value;
        return 0;
    case kXResolution:
    case kYResolution: {
        unsigned char rational[8];
        // Only the presence of the eight bytes in the file is checked; the resolution itself is
        // not kept.
        return ReadAt(ToUInt32(field), rational, 8, after) ? 0 : -1;
    }
    case kResolutionUnit:
        if (!ReadFirstValue(type, count, field, after, value) || value < 1 || value > 3)
            return -1;
        m_nResolutionUnit = static_cast<int>(value);
        return 0;
    // Other tags are skipped without looking at their type or value.
    default: return 0;
    }
}

int C256GreyValueTiff::Fail(std::string reason)
{
    // The first reason wins, so a later, more general failure cannot replace the specific one.
    if (m_Error.empty())
        m_Error = std::move(reason);
    return -1;
}

int C256GreyValueTiff::ReadDirectory(uint32_t offset, int maxSide)
{
    unsigned char countBytes[2];
    // Seeking to offset + 2 leaves the file at the first entry, where the loop goes on reading.
    if (!ReadAt(offset, countBytes, 2, static_cast<uint64_t>(offset) + 2))
        return Fail("the image directory lies outside the file");
    const uint16_t entries = ToUInt16(countBytes);
    for (uint16_t k = 0; k < entries; ++k) {
        unsigned char entry[kEntryBytes];
        if (m_File.Read(entry, kEntryBytes) != kEntryBytes)
            return Fail("the file ends inside the image directory");
        // The position is taken after the entry was read, so it is where ReadTag must return to.
        if (ReadTag(entry, m_File.GetPosition()) != 0)
            return Fail(StrFormat("tag %u has a value this reader does not take", unsigned(ToUInt16(entry))));
    }
    // The image needs its size, its strips and 8 bits per sample (the format's default is 1).
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_bBitsPerSampleSeen)
        return Fail("the image has no size or not 8 bits per sample");
    if (m_nWidth > maxSide || m_nHeight > maxSide) {
        m_bTooLarge = true;
        return Fail(StrFormat("the image of %d x %d pixels is too large", m_nWidth, m_nHeight));
    }
    // Rounds up: 100 rows at 30 per strip give 129 / 30 = 4 strips. The default of 0xFFFFFFFF rows
    // gives 1, so a file without that entry holds its image in a single strip. The 64-bit sum
    // cannot wrap.
    const uint64_t strips = (static_cast<uint64_t>(m_nHeight) + m_nRowsPerStrip - 1) / m_nRowsPerStrip;
    if (m_StripOffsets.size() != strips || m_StripByteCounts.size() != strips)
        return Fail("the strip lists do not match the image");
    // Every strip lies inside the file, together they fit into the file (so strips that
    // overlap or repeat cannot make a small file a large image), and they fill the image
    // exactly.
    uint64_t total = 0;
    for (uint64_t k = 0; k < strips; ++k) {
        if (static_cast<uint64_t>(m_StripOffsets[k]) + m_StripByteCounts[k] > m_nFileLength)
            return Fail("a strip lies outside the file");
        total += m_StripByteCounts[k];
    }
    if (total > m_nFileLength)
        return Fail("the strips hold more bytes than the file");
    // Load relies on this equality: it copies every strip in full into a buffer of width x height
    // bytes, so a larger total would write past its end and a smaller one would leave rows
    // unfilled.
    if (total != static_cast<uint64_t>(m_nWidth) * static_cast<uint64_t>(m_nHeight))
        return Fail("the strips do not fill the image");
    return 0;
}

void C256GreyValueTiff::EndLoading()
{
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint32_t>().swap(m_StripOffsets);
    std::vector<uint32_t>().swap(m_StripByteCounts);
    m_File.Close();
}

int C256GreyValueTiff::Load(std::string name, int maxSide)
{
    // Everything a previous load left is reset, so one reader can load several files. Rows per
    // strip and resolution unit get the values that hold when the file has no such entry.
    m_bLoaded = false;
    m_bTooLarge = false;
    m_Error.clear();
    m_nWidth = m_nHeight = 0;
    m_nRowsPerStrip = 0xFFFFFFFFu;
    m_bBitsPerSampleSeen = false;
    m_nPhotometric = 0;
    m_nResolutionUnit = 2;
    std::vector<unsigned char>().swap(m_Pixels);
    std::vector<uint32_t>().swap(m_StripOffsets);
    std::vector<uint32_t>().swap(m_StripByteCounts);

    const std::string folder = QnlProgramSettings().dataPath;
    // A whole path names its file itself: put behind the data folder it would name another.
    const bool whole = std::filesystem::path(name).is_absolute();
    const std::string path = folder.empty() || whole ? name : folder + "/" + name;
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary))
        return Fail("the file cannot be opened");
    m_nFileLength = m_File.GetLength();
    // The reason, unless the directory check has given one already.
    auto fail = [this](const char* reason) {
        // A null reason means ReadDirectory has already stored one through Fail.
        if (reason)
            Fail(reason);
        EndLoading();
        std::vector<unsigned char>().swap(m_Pixels);
        m_nWidth = m_nHeight = 0;
        return -1;
    };
    const uint32_t directory = ReadHeader();
    if (directory == 0)
        return fail("the file has no TIFF header");
    // The too-large flag set in there survives the cleanup, so the caller can still ask for it.
    if (ReadDirectory(directory, maxSide) != 0)
        return fail(nullptr);
    try {
        m_Pixels.resize(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
    } catch (const std::bad_alloc&) {
        return fail("the image does not fit into memory");
    }
    // Strips are appended in list order; 'filled' is where the next one starts. Strips of 600 and
    // 400 bytes go to 0 and 600.
    size_t filled = 0;
    for (size_t k = 0; k < m_StripOffsets.size(); ++k) {
        const size_t bytes = m_StripByteCounts[k];
        if (!m_File.Seek(m_StripOffsets[k], CFile::begin) || m_File.Read(m_Pixels.data() + filled, bytes) != bytes)
            return fail("a strip cannot be read");
        filled += bytes;
    }
    // Set only after the last strip, since GetPixels hands out the buffer on this flag.
    m_bLoaded = true;
    EndLoading();
    return 0;
}
