#pragma once
// Picture and raw voxel files built byte by byte for the CT container tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace ct_test {

using Bytes = std::vector<unsigned char>;
// Colour of column x, row y counted from the picture's bottom row, as 0xRRGGBB.
using PixelFn = std::function<uint32_t(int x, int y)>;

inline void Put(Bytes& b, size_t at, uint32_t v, int size)
{
    for (int k = 0; k < size; ++k)
        b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}

// An uncompressed bitmap of 24 bits per pixel, or of 8 bits with a grey palette (the pixel's
// blue byte is then its index). Rows are stored bottom-up unless topDown is set.
inline Bytes MakeBmp(int width, int height, int bits, const PixelFn& pixel, bool topDown = false)
{
    const uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
    const uint32_t stride = ((uint32_t(width) * bits + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + paletteBytes;
    Bytes b(offset + size_t(stride) * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, static_cast<uint32_t>(b.size()), 4);
    Put(b, 10, offset, 4);
    Put(b, 14, 40, 4);
    Put(b, 18, static_cast<uint32_t>(width), 4);
    Put(b, 22, static_cast<uint32_t>(topDown ? -height : height), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, static_cast<uint32_t>(bits), 2);
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        Put(b, 54 + 4 * i, i | (i << 8) | (i << 16), 4);
    for (int y = 0; y < height; ++y) {
        const size_t row = offset + size_t(stride) * (topDown ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            if (bits == 8) {
                b[row + x] = static_cast<unsigned char>(c & 0xFF);
            } else {
                b[row + 3 * x] = static_cast<unsigned char>(c & 0xFF);
                b[row + 3 * x + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);
                b[row + 3 * x + 2] = static_cast<unsigned char>((c >> 16) & 0xFF);
            }
        }
    }
    return b;
}

// A little-endian, single-strip, uncompressed 8-bit grey TIFF; grey(x, r) is the byte of
// column x in file row r (row 0 first in the file).
inline Bytes MakeGreyTiff(int width, int height, const std::function<unsigned char(int, int)>& grey)
{
    const size_t pixels = size_t(width) * height;
    const uint16_t entries = 8;
    Bytes b(8 + pixels + 2 + entries * 12 + 4, 0);
    b[0] = b[1] = 'I';
    Put(b, 2, 42, 2);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            b[8 + size_t(r) * width + x] = grey(x, r);
    const size_t dir = 8 + pixels;
    Put(b, 4, static_cast<uint32_t>(dir), 4);
    Put(b, dir, entries, 2);
    const uint32_t tags[entries][3] = {
        {256, 4, uint32_t(width)}, {257, 4, uint32_t(height)}, {258, 3, 8}, {259, 3, 1},
        {262, 3, 1}, {273, 4, 8}, {278, 4, uint32_t(height)}, {279, 4, uint32_t(pixels)}};
    for (int e = 0; e < entries; ++e) {
        const size_t at = dir + 2 + 12 * e;
        Put(b, at, tags[e][0], 2);
        Put(b, at + 2, tags[e][1], 2);
        Put(b, at + 4, 1, 4);
        Put(b, at + 8, tags[e][2], tags[e][1] == 3 ? 2 : 4);
    }
    return b;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace ct_test
