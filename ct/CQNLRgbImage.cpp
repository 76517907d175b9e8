/*
 * Turns an uncompressed Windows bitmap into tightly packed RGB rows, bottom row first.
 * CreateFromFile opens the file and calls Read on a new image; Read drops the old pixels and lets
 * ReadPixels do the work. ReadPixels checks the header, the palette and the pixel range against
 * the file length before it allocates the picture, then converts one file row at a time. Refusals
 * leave their reason in m_Error, which outlives the pixels.
 */
#include "ct/CQNLRgbImage.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/StrFormat.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoHeaderSize = 40;

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

std::unique_ptr<CQNLRgbImage> CQNLRgbImage::CreateFromFile(const std::filesystem::path& path, int maxSide,
                                                           Status* status, std::string* error)
{
    // This start value is also the answer for a file that does not open.
    Status result = Status::Unreadable;
    std::unique_ptr<CQNLRgbImage> image;
    CFile file;
    if (file.Open(path, CFile::modeRead | CFile::typeBinary)) {
        image = std::make_unique<CQNLRgbImage>();
        result = image->Read(file, maxSide);
        // The text lives in the image, so it is copied before the reset below; after a success it
        // is empty.
        if (error)
            *error = image->GetError();
        if (result != Status::Ok)
            image.reset();
    } else if (error) {
        *error = "the file cannot be opened";
    }
    if (status)
        *status = result;
    return image;
}

void CQNLRgbImage::FreeData()
{
    // clear() would keep the capacity; the swap hands the memory to a temporary that frees it at
    // once.
    std::vector<unsigned char>().swap(m_Data);
    m_nWidth = m_nHeight = 0;
}

CQNLRgbImage::Status CQNLRgbImage::Fail(std::string reason)
{
    m_Error = std::move(reason);
    return Status::Unreadable;
}

CQNLRgbImage::Status CQNLRgbImage::Read(CFile& file, int maxSide)
{
    FreeData();
    m_Error.clear();
    // ReadPixels can fail with m_Data already allocated and partly filled, which is why a failure
    // ends in FreeData. A caller's limit above kMaxSide is cut down to it.
    const Status status = ReadPixels(file, std::min(maxSide, kMaxSide));
    if (status != Status::Ok)
        FreeData();
    return status;
}

CQNLRgbImage::Status CQNLRgbImage::ReadPixels(CFile& file, int maxSide)
{
    const uint64_t length = file.GetLength();
    unsigned char head[kFileHeaderSize + kMinInfoHeaderSize];
    if (!file.Seek(0, CFile::begin) || file.Read(head, sizeof(head)) != sizeof(head))
        return Fail("the file is too short for a bitmap");
    if (head[0] != 'B' || head[1] != 'M')
        return Fail("the file does not start with \"BM\"");
    const uint32_t pixelOffset = U32(head + 10);
    const unsigned char* info = head + kFileHeaderSize;
    const uint32_t infoSize = U32(info);
    const int32_t width = static_cast<int32_t>(U32(info + 4));
    // The height is signed: a negative one means that the file starts with the top row.
    const int32_t rawHeight = static_cast<int32_t>(U32(info + 8));
    const uint16_t planes = U16(info + 12);
    const uint16_t bits = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t colorsUsed = U32(info + 32);
    if (infoSize < kMinInfoHeaderSize || planes != 1 || compression != 0)
        return Fail("the bitmap is compressed or its header is not read");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(StrFormat("bitmaps of %u bits per pixel are not read", unsigned(bits)));
    // Taken in 64 bits, since the absolute value of -2147483648 does not fit in 32.
    const int64_t height = std::llabs(static_cast<int64_t>(rawHeight));
    if (width <= 0 || height == 0)
        return Fail("the bitmap has no size");
    if (width > maxSide || height > maxSide) {
        m_Error = StrFormat("the bitmap of %d x %lld pixels is too large", width, static_cast<long long>(height));
        return Status::TooLarge;
    }
    const bool bottomUp = rawHeight > 0;

    // Palette of the indexed formats, right after the info header and before the pixels.
    std::vector<unsigned char> palette;
    uint32_t paletteCount = 0;
    if (bits <= 8) {
        const uint32_t maxColors = 1u << bits;
        // 0 stands for the full palette, for example 16 entries at 4 bits.
        paletteCount = colorsUsed == 0 ? maxColors : colorsUsed;
        if (paletteCount > maxColors)
            return Fail("the palette is larger than the format allows");
        // Adding infoSize instead of 40 steps over longer info headers, and the 64-bit sums keep
        // huge header values from wrapping past the checks.
        const uint64_t paletteStart = uint64_t(kFileHeaderSize) + infoSize;
        const uint64_t paletteEnd = paletteStart + uint64_t(paletteCount) * 4;
        if (paletteEnd > pixelOffset || paletteEnd > length)
            return Fail("the palette does not fit the file");
        palette.resize(size_t(paletteCount) * 4);
        if (!file.Seek(static_cast<int64_t>(paletteStart), CFile::begin) ||
            file.Read(palette.data(), palette.size()) != palette.size())
            return Fail("the file ends inside the palette");
    }

    // File rows are padded to whole 4-byte words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // This comes before the allocation, so a header cannot ask for a picture whose rows the file
    // does not hold.
    if (uint64_t(pixelOffset) + stride * uint64_t(height) > length)
        return Fail("the pixels do not fit the file");
    if (!file.Seek(pixelOffset, CFile::begin))
        return Fail("the pixels do not fit the file");

    m_Data.assign(size_t(width) * size_t(height) * 3, 0);
    std::vector<unsigned char> row(stride);
    for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
        if (file.Read(row.data(), row.size()) != row.size())
            return Fail("the file ends inside the pixels");
        // Rows leave the reader bottom row first.
        const int64_t target = bottomUp ? fileRow : height - 1 - fileRow;
        // Of 3 rows stored top first, file row 0 goes to row 2.
        unsigned char* out = m_Data.data() + size_t(target) * size_t(width) * 3;
        for (int32_t x = 0; x < width; ++x, out += 3) {
            if (bits >= 24) {
                // The file stores blue, green, red; the fourth byte of a 32-bit pixel is ignored.
                const unsigned char* p = row.data() + size_t(x) * (bits / 8);
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                continue;
            }
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
            const size_t bitPos = size_t(x) * bits;
            const unsigned shift = 8 - bits - unsigned(bitPos % 8);
            const uint32_t index = (row[bitPos / 8] >> shift) & ((1u << bits) - 1);
            // The palette may be shorter than the bits allow: with 10 entries at 4 bits, index 12
            // would read past its end.
            if (index >= paletteCount)
                return Fail("a pixel names a colour the palette does not have");
            const unsigned char* p = palette.data() + size_t(index) * 4;
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
    // Set last, so the sizes are nonzero only beside a complete picture.
    m_nWidth = width;
    m_nHeight = static_cast<int>(height);
    return Status::Ok;
}
