#pragma once
// Reader of one kind of TIFF picture: a single uncompressed 8-bit grey image stored in strips
// (first image directory only), in either byte order. The pixels come as one buffer of
// width x height bytes, rows in file order; the byte of column c in file row r is
// c + r x width. Reading is all or nothing: after a failed load the reader holds no image.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CFile.h"

class C256GreyValueTiff {
public:
    C256GreyValueTiff() = default;
    virtual ~C256GreyValueTiff() = default;
    C256GreyValueTiff(const C256GreyValueTiff&) = delete;
    C256GreyValueTiff& operator=(const C256GreyValueTiff&) = delete;

    // Reads the file of that name in the application's data folder ("DataPath"; the name as
    // given when no data folder is set or the name is a whole path). 0 when the image was read, -1 for a missing file, a
    // wrong header, an unreadable or unsupported directory entry, a side above maxSide (then
    // IsTooLarge()), strip lists that do not match the image, a strip that lies outside the
    // file, or strips that together hold more bytes than the file (strips may not overlap).
    // Every size is checked before the pixels are allocated. The file is closed afterwards;
    // after a failure GetError() says why.
    int Load(std::string name, int maxSide = 0x7FFFFFFF);
    bool IsTooLarge() const { return m_bTooLarge; }
    const std::string& GetError() const { return m_Error; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The pixels of the loaded image (null before a successful load).
    const unsigned char* GetPixels() const { return m_bLoaded ? m_Pixels.data() : nullptr; }
    // PhotometricInterpretation (0 or 1) of the loaded image; the bytes are never inverted.
    int GetPhotometricInterpretation() const { return m_nPhotometric; }

private:
    // The first directory's offset, or 0 when the 8-byte header is not accepted.
    uint32_t ReadHeader();
    // Reads every entry of the directory and checks the sides against maxSide and the strip
    // lists against the image and the file; 0 or -1 (with the reason).
    int ReadDirectory(uint32_t offset, int maxSide);
    // Keeps the reason of a failed load; -1.
    int Fail(std::string reason);
    // Handles one 12-byte entry; 'after' is the file position just after it. 0 or -1.
    int ReadTag(const unsigned char* entry, uint64_t after);
    // The count values of a SHORT or LONG entry (in the value field when they fit into four
    // bytes, else at the offset it holds); false for another type or unreachable values.
    bool ReadValues(uint16_t type, uint32_t count, const unsigned char* field, uint64_t after,
                    std::vector<uint32_t>& values);
    // The first value of a SHORT or LONG entry; false for another type or no value.
    bool ReadFirstValue(uint16_t type, uint32_t count, const unsigned char* field, uint64_t after, uint32_t& value);
    // Reads bytes at an offset of the file and seeks back to 'after'; false when the bytes
    // lie outside the file or the seek back fails.
    bool ReadAt(uint64_t offset, void* buffer, size_t bytes, uint64_t after);
    uint32_t ToUInt32(const unsigned char* bytes) const;
    uint16_t ToUInt16(const unsigned char* bytes) const;
    // Forgets the directory's lists and closes the file.
    void EndLoading();

    CFile m_File;
    uint64_t m_nFileLength = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bLittleEndian = true;
    int m_nResolutionUnit = 2;
    uint32_t m_nRowsPerStrip = 0xFFFFFFFFu;
    bool m_bBitsPerSampleSeen = false;
    std::vector<uint32_t> m_StripOffsets;
    std::vector<uint32_t> m_StripByteCounts;
    int m_nPhotometric = 0;
    bool m_bLoaded = false;
    bool m_bTooLarge = false;
    std::string m_Error;
    std::vector<unsigned char> m_Pixels;
};
