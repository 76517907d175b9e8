/*
 * Keeps a grey picture as one byte per pixel in memory and writes it out as an 8-bit palette
 * bitmap. SetPixel fills the buffer that the constructor sized and zeroed; Write builds both
 * headers and the palette in memory, writes them in one piece and then adds the rows with their
 * padding. Multi-byte fields go through Put16 and Put32, low byte first as the format demands.
 */
#include "ct/CQNLGreyBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

void Put16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

// m_Pixels is sized from the clamped members, so they have to stay declared before it.
CQNLGreyBitmap::CQNLGreyBitmap(int width, int height)
    : m_nWidth(std::max(0, width)), m_nHeight(std::max(0, height)),
      m_Pixels(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0)
{
}

int CQNLGreyBitmap::SetPixel(int index, float grey)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Pixels.size())
        return 0;
    // The range is tested as float before the cast, because converting a float beyond int's range
    // is undefined. 0.5 gives 128; 1.0 gives 256 and is capped at 255.
    const float scaled = grey * 256.0f;
    // Truncation towards 0; NaN and negative values store 0.
    const int value = scaled >= 255.0f ? 255 : (scaled > 0.0f ? static_cast<int>(scaled) : 0);
    m_Pixels[static_cast<size_t>(index)] = static_cast<unsigned char>(value);
    return 0;
}

int CQNLGreyBitmap::Write(const std::filesystem::path& path) const
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return 0;
    // Width 5 gives rows of 8 bytes, 3 of them padding.
    const uint32_t rowLength = static_cast<uint32_t>(RowLength());
    const uint32_t imageSize = rowLength * static_cast<uint32_t>(m_nHeight);
    std::vector<unsigned char> head;
    head.reserve(kPixelOffset);
    Put16(head, 0x4D42); // "BM"
    Put32(head, kPixelOffset + imageSize);
    Put16(head, 0);
    Put16(head, 0);
    Put32(head, kPixelOffset);
    Put32(head, 40);
    Put32(head, static_cast<uint32_t>(m_nWidth));
    // A positive height tells readers that the bottom row comes first.
    Put32(head, static_cast<uint32_t>(m_nHeight));
    Put16(head, 1);
    Put16(head, 8);
    Put32(head, 0);
    Put32(head, imageSize);
    // Two resolutions, colours used and important colours; 0 colours used means the full 256.
    for (int i = 0; i < 4; ++i)
        Put32(head, 0);
    for (int i = 0; i < 256; ++i) {
        const unsigned char grey = static_cast<unsigned char>(i);
        head.insert(head.end(), {grey, grey, grey, 0});
    }
    bool ok = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
    // Rows of a width divisible by four have no padding: an empty vector has no data to write.
    const std::vector<unsigned char> padding(rowLength - static_cast<uint32_t>(m_nWidth), 0);
    for (int y = 0; y < m_nHeight && ok; ++y) {
        const unsigned char* row = m_Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_nWidth);
        ok = std::fwrite(row, 1, static_cast<size_t>(m_nWidth), file.get()) == static_cast<size_t>(m_nWidth) &&
             (padding.empty() || std::fwrite(padding.data(), 1, padding.size(), file.get()) == padding.size());
    }
    // Closed by hand because buffered bytes may fail to reach the disk only now; fclose stands
    // before ok so that it also runs after a failed write.
    ok = std::fclose(file.release()) == 0 && ok;
    return ok ? 1 : 0;
}
