#pragma once
// One two-dimensional CT grey image with values from 0 to 1, row after row (the column index
// runs fastest: index = column + row x columns). It is loaded from a picture or from one slice
// of a raw voxel file, created blank, or computed from other images by resampling, blending or
// subsampling, and carries the texture name under which a viewer draws it.
//
// Every operation that would not fit the image's types or the sizes of its inputs is refused
// (result -1) and leaves the image as it was or empty, as stated per operation.

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "platform/CFile.h"

class CQNLCTImage : public CQNLBase {
public:
    // Largest side of a loaded picture, in pixels.
    static constexpr int kMaxPictureSide = 2048;
    // Size of the header in front of the slices of a raw voxel file, in bytes.
    static constexpr int kRawHeaderBytes = 2048;

    CQNLCTImage() = default;
    ~CQNLCTImage() override;

    void GetSize(int& rows, int& columns) const
    {
        rows = m_nRows;
        columns = m_nColumns;
    }

    // Loads a picture: kind 0 a Windows bitmap named relative to the program folder, kind 1 an
    // 8-bit grey TIFF (named as the TIFF reader expects). Row 0 is the picture's bottom row,
    // values (r + g + b) / 765 or byte / 255, flags 0. A file that cannot be read shows
    // "Error reading file %s!", a side above 2048 pixels "Image too large!". 0 when at least
    // one pixel was read, else -1 with the image empty. With why given no message is shown:
    // why receives the reader's reason instead (for a caller that reports it with more).
    int LoadImageFile(const std::string& name, int kind, std::string* why = nullptr);

    // Reads slice 'slice' of a raw voxel file (rows x columns pixels of 1 or 2 little-endian
    // bytes, after the 2048-byte header). 0, or -1 for sizes that do not fit, a failed seek
    // or a short read; after -1 the image holds no values.
    int ReadRawSlice(CFile& file, int rows, int columns, int bytesPerPixel, int slice);

    // rows x columns pixels of the value, every flag 1. 0, or -1 (image empty) for a negative
    // size or one whose pixel count does not fit into an int.
    int Create(int rows, int columns, float value);

    // Takes the other image's size with every value and flag 0.
    void SetSizeLike(const CQNLCTImage& other);

    // Copies the other image's values and flags; both images must have the same size.
    // 0, or -1 with nothing changed when the sizes differ.
    int CopyFrom(const CQNLCTImage& other);

    // Bilinear resampling of the source onto this image's current size; flags 1. Both images
    // need at least two rows and two columns; else -1 and nothing changes.
    int ResampleFrom(const CQNLCTImage& source);

    // Bilinear resampling of (1 - t) a + t b onto this image's size; a and b must have the same
    // size, and a as well as this image at least two rows and two columns; else -1, unchanged.
    int ResampleBlend(const CQNLCTImage& a, const CQNLCTImage& b, float t);

    // Every step-th pixel of the source, in both directions, onto this image's current size;
    // flags 1. The step must be at least 1 and the source large enough; else -1, unchanged.
    int Subsample(const CQNLCTImage& source, int step);

    // Value and flag of column c, row r (no range check).
    float Value(int column, int row) const { return m_Values[size_t(column) + size_t(row) * m_nColumns]; }

    std::vector<float> m_Values;
    // 1 where a pixel was set by resampling or an edit, else 0: a byte a pixel.
    std::vector<uint8_t> m_Flags;
    unsigned int m_nTexture = 0;
    unsigned char m_bTextureValid = 0;

private:
    // Empties the image and deletes its texture.
    void Reset();
    // Fills the image from a bitmap or a grey TIFF; 0 or -1 (messages shown, or the reason
    // into why when it is given).
    int LoadPicture(const std::string& name, std::string* why);
    int LoadGreyTiff(const std::string& name, std::string* why);
    // Sets the size and sizes the values and flags; false when rows x columns does not fit.
    bool Resize(int rows, int columns, float value, int flag);

    int m_nRows = 0;
    int m_nColumns = 0;
};
