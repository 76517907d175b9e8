#pragma once
// An 8-bit grey picture filled pixel by pixel from grey values 0..1 and written as a Windows
// bitmap file with a 256-entry grey palette (palette entry i is blue = green = red = i). Pixel
// (x, y) is byte y x width + x; row 0 is written first and so becomes the picture's bottom row.
// Every row is padded with zero bytes to a multiple of four bytes in the file.

#include <filesystem>
#include <vector>

class CQNLGreyBitmap {
public:
    // Size of the two headers and the palette in front of the pixel rows.
    static constexpr int kPixelOffset = 1078;

    // width x height zero pixels (a negative side counts as 0).
    CQNLGreyBitmap(int width, int height);

    // Stores grey value 0..1 of pixel index (y x width + x) as min(255, truncate(value x 256));
    // values below 0 store 0, an index outside the picture is ignored. Returns 0.
    int SetPixel(int index, float grey);
    // Writes the bitmap file; 1 on success, 0 when the file cannot be created or written.
    int Write(const std::filesystem::path& path) const;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    const std::vector<unsigned char>& GetPixels() const { return m_Pixels; }
    // Bytes of one row in the file: width plus the padding to a multiple of four.
    int RowLength() const { return m_nWidth + (4 - m_nWidth % 4) % 4; }

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<unsigned char> m_Pixels;
};
