#pragma once
// A picture read from a Windows bitmap file as 24-bit RGB: width x height pixels of three
// bytes (red, green, blue), row after row from the picture's bottom row up, whatever the row
// order in the file. Uncompressed bitmaps of 1, 4, 8, 24 or 32 bits per pixel are read; every
// size, offset and palette index of the file is checked before it is used.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/CFile.h"

class CQNLRgbImage {
public:
    enum class Status { Ok, Unreadable, TooLarge };
    // Largest side the reader ever accepts.
    static constexpr int kMaxSide = 32768;

    // Opens the bitmap at the path and reads it. Null when the file cannot be opened or is not
    // a readable bitmap (wrong header, unsupported format, sizes that do not fit the file), or
    // when a side exceeds maxSide (status TooLarge; checked before any pixel is read). error,
    // when given, receives why the file was refused.
    static std::unique_ptr<CQNLRgbImage> CreateFromFile(const std::filesystem::path& path,
                                                        int maxSide = kMaxSide, Status* status = nullptr,
                                                        std::string* error = nullptr);

    // Reads a bitmap from the file's start, refusing sides above maxSide. After a failure the
    // image holds no pixels, its sizes are 0 and GetError() says why.
    Status Read(CFile& file, int maxSide = kMaxSide);
    const std::string& GetError() const { return m_Error; }

    // Releases the pixels; the sizes become 0.
    void FreeData();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // width x height x 3 bytes (empty when nothing is loaded).
    const std::vector<unsigned char>& GetData() const { return m_Data; }

private:
    Status ReadPixels(CFile& file, int maxSide);
    // Keeps the reason of a refusal; Unreadable.
    Status Fail(std::string reason);

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<unsigned char> m_Data;
    std::string m_Error;
};
