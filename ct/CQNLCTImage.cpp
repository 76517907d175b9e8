/*
 * Holds a grey image as floats with a flag per pixel, filled from picture files, raw slices of a
 * voxel file or other images. Both arrays run row by row and have one entry per pixel. Loaders
 * scale grey values to 0 to 1 and set the flags to 0, while resampling and subsampling set them to
 * 1. The resampling and copying methods need the target's size set beforehand. Whatever changes
 * pixels also marks the texture as outdated.
 */
#include "ct/CQNLCTImage.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/services/CQNLMonitor.h"
#include "ct/CQNLRgbImage.h"
#include "objects/io/C256GreyValueTiff.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"

namespace {

bool PixelCountFits(int rows, int columns)
{
    // The 64-bit product cannot wrap: 50000 x 50000 is 2.5 billion, more than an int holds. Size 0
    // is accepted.
    return rows >= 0 && columns >= 0 &&
           int64_t(rows) * columns <= std::numeric_limits<int>::max();
}

// Cell index and fraction of target position i of n along a source axis of ns samples.
void Cell(int i, int n, int ns, int& g, double& f)
{
    // Both axes are scaled to 0 to 1, so first and last samples coincide. Position 1 of 5 over 3
    // source samples is 0.25, which gives cell 0 and fraction 0.5. Both counts must be at least 2,
    // or the divisions fail.
    const double x = double(i) / (n - 1);
    const double s = 1.0 / (ns - 1);
    g = static_cast<int>(std::floor(x / s));
    if (g < 0)
        g = 0;
    // The last position would begin a cell past the end; it becomes fraction 1 of the last cell.
    if (g > ns - 2)
        g = ns - 2;
    f = (x - g * s) / s;
}

} // namespace

CQNLCTImage::~CQNLCTImage()
{
    Reset();
}

void CQNLCTImage::Reset()
{
    m_nRows = m_nColumns = 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<float>().swap(m_Values);
    std::vector<uint8_t>().swap(m_Flags);
    // Only an image that has been drawn owns a texture; the viewer's context is current then.
    if (m_nTexture != 0 && glIsTexture(m_nTexture))
        glDeleteTextures(1, &m_nTexture);
    m_nTexture = 0;
    m_bTextureValid = 0;
}

// Sets size, values and flags anew. A refused size leaves the image unchanged. The texture is only
// marked outdated, not deleted.
bool CQNLCTImage::Resize(int rows, int columns, float value, int flag)
{
    if (!PixelCountFits(rows, columns))
        return false;
    m_nRows = rows;
    m_nColumns = columns;
    m_Values.assign(size_t(rows) * columns, value);
    m_Flags.assign(size_t(rows) * columns, uint8_t(flag));
    m_bTextureValid = 0;
    return true;
}

int CQNLCTImage::LoadImageFile(const std::string& name, int kind, std::string* why)
{
    // The former image is gone even when loading fails.
    Reset();
    int result = -1;
    if (kind == 0)
        result = LoadPicture(name, why);
    else if (kind == 1)
        result = LoadGreyTiff(name, why);
    else if (why)
        *why = "no reader takes pictures of this kind";
    if (result != 0 || m_Values.empty()) {
        // A reader that failed has already given its own reason, which must not be overwritten.
        if (result == 0 && why)
            *why = "the picture holds no pixel";
        Reset();
        return -1;
    }
    return 0;
}

namespace {

// A picture that cannot be read: the reason to the caller, else the reader's message box.
int PictureFailure(std::string* why, const std::string& reason, const std::string& message)
{
    if (why)
        *why = reason;
    else
        AfxMessageBox(message);
    return -1;
}

} // namespace

int CQNLCTImage::LoadPicture(const std::string& name, std::string* why)
{
    // The side limit is checked from the header, before a large picture's pixels are read.
    CQNLRgbImage::Status status;
    std::string error;
    // A relative name is looked up in the program folder; an absolute one replaces that folder.
    const std::unique_ptr<CQNLRgbImage> picture =
        CQNLRgbImage::CreateFromFile(QnlProgramFolder() / name, kMaxPictureSide, &status, &error);
    if (!picture)
        CQNLMonitor::GetInstance()->LogFormat("Bitmap import: %s: %s\n", name.c_str(), error.c_str());
    // Tested before the missing picture, so that an oversized one gets its own message.
    if (status == CQNLRgbImage::Status::TooLarge)
        return PictureFailure(why, error, "Image too large!");
    if (!picture)
        return PictureFailure(why, error, StrFormat("Error reading file %s!", name.c_str()));
    const int rows = picture->GetHeight();
    const int columns = picture->GetWidth();
    Resize(rows, columns, 0.0f, 0);
    const std::vector<unsigned char>& rgb = picture->GetData();
    // The mean of the three channels, scaled by 3 * 255: pure red gives 255 / 765, a third.
    for (size_t k = 0; k < m_Values.size(); ++k)
        m_Values[k] = float(int(rgb[3 * k]) + rgb[3 * k + 1] + rgb[3 * k + 2]) / 765.0f;
    return 0;
}

int CQNLCTImage::LoadGreyTiff(const std::string& name, std::string* why)
{
    // The side limit is checked from the directory, before the pixels are allocated.
    C256GreyValueTiff tiff;
    if (tiff.Load(name, kMaxPictureSide) != 0 || !tiff.GetPixels()) {
        CQNLMonitor::GetInstance()->LogFormat("TIFF import: %s: %s\n", name.c_str(), tiff.GetError().c_str());
        return PictureFailure(why, tiff.GetError(),
                              tiff.IsTooLarge() ? std::string("Image too large!")
                                                : StrFormat("Error reading file %s!", name.c_str()));
    }
    const int rows = tiff.GetHeight();
    const int columns = tiff.GetWidth();
    Resize(rows, columns, 0.0f, 0);
    const unsigned char* bytes = tiff.GetPixels();
    for (int i = 0; i < rows; ++i) {
        // Turns the rows upside down: of three rows, the file's last one becomes row 0 of the
        // image.
        const unsigned char* fileRow = bytes + size_t(rows - 1 - i) * columns;
        for (int c = 0; c < columns; ++c)
            m_Values[size_t(i) * columns + c] = fileRow[c] / 255.0f;
    }
    return 0;
}

// Reads one slice of one or two bytes per pixel into the image. Any failure empties the image and
// returns -1, so no stale slice remains.
int CQNLCTImage::ReadRawSlice(CFile& file, int rows, int columns, int bytesPerPixel, int slice)
{
    if (rows < 0 || columns < 0 || slice < 0 || (bytesPerPixel != 1 && bytesPerPixel != 2) ||
        int64_t(rows) * columns * bytesPerPixel > std::numeric_limits<int>::max()) {
        Reset();
        return -1;
    }
    const size_t count = size_t(rows) * columns;
    const size_t bytes = count * bytesPerPixel;
    // Slices follow the header without gaps. The 64-bit arithmetic allows positions beyond 2 GB.
    const int64_t position = kRawHeaderBytes + int64_t(slice) * int64_t(bytes);
    // The file's bytes go through one buffer per thread, and the image keeps its storage:
    // meshing reads hundreds of slices of one size in a row.
    thread_local std::vector<unsigned char> buffer;
    buffer.resize(bytes);
    if (!file.Seek(position, CFile::begin) || file.Read(buffer.data(), bytes) != bytes) {
        Reset();
        return -1;
    }
    m_nRows = rows;
    m_nColumns = columns;
    // No fill value is needed, since the loops below write every pixel.
    m_Values.resize(count);
    m_Flags.assign(count, 0);
    m_bTextureValid = 0;
    float* values = m_Values.data();
    // Two-byte pixels store the low byte first: 0x34, 0x12 gives 0x1234 = 4660, about 0.071 after
    // scaling.
    const unsigned char* in = buffer.data();
    // Several pixels a step (the same quotients as one at a time).
    if (bytesPerPixel == 1) {
#pragma omp simd
        for (size_t k = 0; k < count; ++k)
            values[k] = float(in[k]) / 255.0f;
    } else {
#pragma omp simd
        for (size_t k = 0; k < count; ++k)
            values[k] = float(in[2 * k] | (in[2 * k + 1] << 8)) / 65535.0f;
    }
    return 0;
}

int CQNLCTImage::Create(int rows, int columns, float value)
{
    // The storage is kept (Resize refills it); only an image that cannot be made is emptied.
    if (Resize(rows, columns, value, 1))
        return 0;
    Reset();
    return -1;
}

// Takes over the size alone; values and flags start at 0. This prepares a target for CopyFrom,
// which refuses a different size.
void CQNLCTImage::SetSizeLike(const CQNLCTImage& other)
{
    Resize(other.m_nRows, other.m_nColumns, 0.0f, 0);
}

int CQNLCTImage::CopyFrom(const CQNLCTImage& other)
{
    if (other.m_nRows != m_nRows || other.m_nColumns != m_nColumns)
        return -1;
    m_Values = other.m_Values;
    m_Flags = other.m_Flags;
    m_bTextureValid = 0;
    return 0;
}

int CQNLCTImage::ResampleFrom(const CQNLCTImage& source)
{
    if (m_nRows < 2 || m_nColumns < 2 || source.m_nRows < 2 || source.m_nColumns < 2)
        return -1;
    // Blending an image with itself at t = 0 returns its own values, so this is plain bilinear
    // resampling.
    return ResampleBlend(source, source, 0.0f);
}

// Scales the blend of two images of equal size to this image's size. Neither may be this image,
// because pixels are written while the sources are still being read.
int CQNLCTImage::ResampleBlend(const CQNLCTImage& a, const CQNLCTImage& b, float t)
{
    if (m_nRows < 2 || m_nColumns < 2 || a.m_nRows < 2 || a.m_nColumns < 2 ||
        b.m_nRows != a.m_nRows || b.m_nColumns != a.m_nColumns)
        return -1;
    const int rs = a.m_nRows, cs = a.m_nColumns;
    auto sample = [&](int c, int r) {
        const size_t k = size_t(c) + size_t(r) * cs;
        // t = 0 yields a, t = 1 yields b; t is not limited to that range.
        return (1.0 - t) * a.m_Values[k] + double(t) * b.m_Values[k];
    };
    for (int j = 0; j < m_nRows; ++j) {
        int gy;
        double fy;
        Cell(j, m_nRows, rs, gy, fy);
        for (int i = 0; i < m_nColumns; ++i) {
            int gx;
            double fx;
            Cell(i, m_nColumns, cs, gx, fx);
            // Bilinear weights of the four corners: fx = 0.5 and fy = 0 give 0.5, 0.5, 0 and 0.
            // Their sum is 1 apart from rounding, which the division below evens out.
            const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
            const double sum = w00 * sample(gx, gy) + w10 * sample(gx + 1, gy) +
                               w01 * sample(gx, gy + 1) + w11 * sample(gx + 1, gy + 1);
            const size_t k = size_t(i) + size_t(j) * m_nColumns;
            m_Values[k] = static_cast<float>(sum / (w00 + w10 + w01 + w11));
            m_Flags[k] = 1;
        }
    }
    m_bTextureValid = 0;
    return 0;
}

int CQNLCTImage::Subsample(const CQNLCTImage& source, int step)
{
    if (step < 1)
        return -1;
    // The last pixel must still find its source: 5 columns at step 4 read up to column 16, so the
    // source needs at least 17. An empty target passes and stays empty.
    if (m_nRows > 0 && m_nColumns > 0 &&
        (int64_t(step) * (m_nColumns - 1) >= source.m_nColumns ||
         int64_t(step) * (m_nRows - 1) >= source.m_nRows))
        return -1;
    for (int j = 0; j < m_nRows; ++j)
        for (int i = 0; i < m_nColumns; ++i) {
            const size_t k = size_t(i) + size_t(j) * m_nColumns;
            // Takes every step-th pixel as it is, without averaging those between.
            m_Values[k] = source.Value(step * i, step * j);
            m_Flags[k] = 1;
        }
    m_bTextureValid = 0;
    return 0;
}
