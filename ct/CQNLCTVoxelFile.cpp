/*
 * Reads the 2048-byte header of a voxel file, checks it and works out where the voxel grid lies in
 * the model. ReadHeader opens m_File, has ReadHeaderFields decode and check the bytes into
 * m_Header, and only then computes the box from the accepted sizes and spacings. The file stays
 * open just behind the header, so the slices can be read next from m_File.
 */
#include "ct/CQNLCTVoxelFile.h"

#include <cmath>
#include <cstring>

#include "core/services/CQNLMonitor.h"

namespace {

uint16_t U16(const unsigned char* b) { return uint16_t(b[0] | (b[1] << 8)); }

// The bits are put together low byte first, so the result does not depend on the machine's byte
// order.
float F32(const unsigned char* b)
{
    const uint32_t bits = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void CQNLCTVoxelHeader::ComputeBox()
{
    const float s = pixelSize;
    const float d = sliceDistance;
    // x and y start at the low end of a span of PlacementSide voxels centred on 0, so a smaller
    // grid is itself off centre. Width 300 at 1 mm: side 512, low 0.5 - 256 = -255.5, high -255.5
    // + 299 = 43.5.
    box[0] = s / 2 - CQNLCTVoxelFile::PlacementSide(width) * s / 2;
    box[1] = box[0] + float(width - 1) * s;
    box[2] = s / 2 - CQNLCTVoxelFile::PlacementSide(height) * s / 2;
    box[3] = box[2] + float(height - 1) * s;
    // z is centred on 0: 5 slices 2 mm apart run from -4 to 4.
    box[4] = -float(slices - 1) * d / 2;
    box[5] = float(slices - 1) * d / 2;
}

int CQNLCTVoxelFile::PlacementSide(int n)
{
    for (int p = 2; p <= 1024; p *= 2)
        if (p >= n)
            return p;
    return 2048;
}

int CQNLCTVoxelFile::ReadHeaderFields(CFile& file, CQNLCTVoxelHeader& header)
{
    unsigned char raw[kHeaderBytes];
    if (!file.Seek(0, CFile::begin) || file.Read(raw, sizeof raw) != sizeof raw)
        return -1;
    header.width = U16(raw);
    header.height = U16(raw + 2);
    header.bytesPerVoxel = U16(raw + 4) / 8;
    header.slices = U16(raw + 6);
    m_pMonitor->LogFormat("Width=%d\n", header.width);
    m_pMonitor->LogFormat("Height=%d\n", header.height);
    m_pMonitor->LogFormat("Bytes per value=%d\n", header.bytesPerVoxel);
    m_pMonitor->LogFormat("NumSlices=%d\n", header.slices);
    // The 16-bit fields keep the described size below 2^62, so the 64-bit product cannot wrap.
    if (file.GetLength() != header.FileBytes()) {
        m_pMonitor->LogText("Invalid file size!\n");
        return -1;
    }
    // A stored 500 becomes 0.5 mm.
    header.pixelSize = F32(raw + 584) * 0.001f;
    header.sliceDistance = F32(raw + 588) * 0.001f;
    m_pMonitor->LogFormat("Pixel size = %f\n", header.pixelSize);
    m_pMonitor->LogFormat("Slice distance = %f\n", header.sliceDistance);
    // A spacing that is no positive number would place every voxel at the same, a mirrored or
    // a NaN place; one beyond kMaxSpacing is no CT scan and would overflow the model's box.
    auto spacingOk = [](float s) { return std::isfinite(s) && s > 0.0f && s <= kMaxSpacing; };
    if (!spacingOk(header.pixelSize) || !spacingOk(header.sliceDistance)) {
        m_pMonitor->LogText("Invalid voxel spacing!\n");
        return -1;
    }
    return 0;
}

int CQNLCTVoxelFile::ReadHeader(const std::filesystem::path& path)
{
    m_File.Close();
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary)) {
        m_pMonitor->LogText("Creating file failed!\n");
        return -1;
    }
    m_pMonitor->LogFormat("Read file=%s\n", path.string().c_str());
    // The fields go straight into m_Header, so after -1 it may hold new sizes beside an older box.
    if (ReadHeaderFields(m_File, m_Header) != 0)
        return -1;
    m_Header.ComputeBox();
    const float* b = m_Header.box;
    m_pMonitor->LogFormat("xMin = %f, xMax = %f, yMin = %f, yMax = %f, zMin = %f, zMax = %f\n", b[0], b[1], b[2], b[3],
                          b[4], b[5]);
    m_pMonitor->LogText("Processing header succeeded\n");
    return 0;
}
