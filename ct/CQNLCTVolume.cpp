/*
 * Keeps a block of voxel slices in one contiguous 16-bit array and fills it from a file, from
 * bytes in memory or from another volume. Allocate comes first: it fixes the slice size, the
 * capacity and the source voxel width by which the two raw loaders decode. The loaders and the
 * slice copy check their range before touching the array, then raise the shared filled-slice
 * count, which in turn limits what another volume may copy from here. Failures are returned as -1.
 */
#include "ct/CQNLCTVolume.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "core/services/CQNLMonitor.h"

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int>::max();

} // namespace

int CQNLCTVolume::Allocate(int width, int height, int capacity, int bytesPerVoxel)
{
    if (bytesPerVoxel != 1 && bytesPerVoxel != 2)
        return -1;
    // The product is formed in 64 bits because an int would overflow: 1024 x 1024 x 2047 is
    // accepted, while 1024 x 1024 x 2048 is exactly 2^31 and is refused.
    if (width < 0 || height < 0 || capacity < 0 || int64_t(width) * height * capacity > kIntMax)
        return -1;
    m_nWidth = width;
    m_nHeight = height;
    m_nCapacity = capacity;
    m_nBytesPerVoxel = static_cast<int16_t>(bytesPerVoxel);
    m_nFilledSlices = 0;
    // Storage that holds the new volume is kept (a mesher refills one volume block after
    // block); otherwise it is freed before the new one is taken.
    const size_t voxels = SliceVoxels() * size_t(capacity);
    if (m_Voxels.capacity() < voxels)
        std::vector<int16_t>().swap(m_Voxels);
    int result = 0;
    try {
        m_Voxels.assign(voxels, 0);
    } catch (const std::bad_alloc&) {
        // The empty array marks the failed allocation: the size fields are already set, so the
        // loaders test for emptiness as well as for the range.
        std::vector<int16_t>().swap(m_Voxels);
        result = -1;
    }
    // One entry more than there are slices, so the last one is the end of the array: 4 x 3 voxels
    // with capacity 2 give 0, 12, 24.
    m_SliceOffsets.resize(size_t(capacity) + 1);
    for (int k = 0; k <= capacity; ++k)
        m_SliceOffsets[k] = static_cast<int>(int64_t(k) * width * height);
    m_RowOffsets.resize(size_t(height) + 1);
    for (int j = 0; j <= height; ++j)
        m_RowOffsets[j] = j * width;
    return result;
}

int CQNLCTVolume::ReadSlices(CFile& file, int first, int count)
{
    if (first < 0 || count < 0 || int64_t(first) + count > m_nCapacity ||
        (count > 0 && m_Voxels.empty())) {
        m_pMonitor->LogText("Cannot read file: array too small\n");
        return -1;
    }
    const size_t voxels = SliceVoxels() * size_t(count);
    const size_t bytes = voxels * size_t(m_nBytesPerVoxel);
    int16_t* target = m_Voxels.data() + SliceVoxels() * size_t(first);
    // The file is read straight into the destination without a second buffer. One-byte voxels
    // first fill only the front half of the range. After a short read the range may be partly
    // overwritten, though the filled count stays as it was.
    unsigned char* raw = reinterpret_cast<unsigned char*>(target);
    if (file.Read(raw, bytes) != bytes) {
        m_pMonitor->LogText("Reading file failed\n");
        return -1;
    }
    if (m_nBytesPerVoxel == 1) {
        // Widen in place from the last byte back, so no byte is overwritten before it is read.
        for (size_t k = voxels; k-- > 0;)
            target[k] = static_cast<int16_t>(raw[k]);
    } else if constexpr (std::endian::native == std::endian::big) {
        for (size_t k = 0; k < voxels; ++k)
            target[k] = static_cast<int16_t>(raw[2 * k] | (raw[2 * k + 1] << 8));
    }
    // This is a high-water mark, not a tally: loading slices 5 to 7 into an empty volume gives 8,
    // and refilling a lower slice leaves it unchanged.
    m_nFilledSlices = std::max(m_nFilledSlices, first + count);
    return 0;
}

int CQNLCTVolume::SetSlicesFromBytes(const unsigned char* bytes, int first, int count)
{
    if (first < 0 || count < 0 || int64_t(first) + count > m_nCapacity || (count > 0 && m_Voxels.empty())) {
        m_pMonitor->LogText("Cannot set slices: array too small\n");
        return -1;
    }
    const size_t voxels = SliceVoxels() * size_t(count);
    int16_t* target = m_Voxels.data() + SliceVoxels() * size_t(first);
    if (m_nBytesPerVoxel == 1) {
#pragma omp simd
        for (size_t k = 0; k < voxels; ++k)
            target[k] = static_cast<int16_t>(bytes[k]);
    } else {
        // The low byte comes first, whatever the host's byte order: 0x34, 0x12 becomes 0x1234, and
        // 0xFF, 0xFF becomes -1.
        for (size_t k = 0; k < voxels; ++k)
            target[k] = static_cast<int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    }
    m_nFilledSlices = std::max(m_nFilledSlices, first + count);
    return 0;
}

int CQNLCTVolume::CopySlices(const CQNLCTVolume& source, int sourceFirst, int count, int targetFirst)
{
    // The source is limited by its filled slices, the target below by its capacity.
    if (sourceFirst < 0 || count < 0 || int64_t(sourceFirst) + count > source.m_nFilledSlices) {
        m_pMonitor->LogText("Cannot copy slices: array in too small\n");
        return -1;
    }
    if (targetFirst < 0 || int64_t(targetFirst) + count > m_nCapacity || (count > 0 && m_Voxels.empty())) {
        m_pMonitor->LogText("Cannot copy slices: array out too small\n");
        return -1;
    }
    if (source.m_nWidth != m_nWidth || source.m_nHeight != m_nHeight) {
        m_pMonitor->LogText("Cannot copy slices: slice sizes differ\n");
        return -1;
    }
    const size_t n = SliceVoxels() * size_t(count);
    // memmove allows source and target to be the same volume with overlapping ranges.
    if (n > 0)
        std::memmove(m_Voxels.data() + SliceVoxels() * size_t(targetFirst),
                     source.m_Voxels.data() + SliceVoxels() * size_t(sourceFirst), n * sizeof(int16_t));
    m_nFilledSlices = std::max(m_nFilledSlices, targetFirst + count);
    return 0;
}

CQNLCTVolume& CQNLCTVolume::CopyFrom(const CQNLCTVolume& other)
{
    if (this == &other)
        return *this;
    if (Allocate(other.m_nWidth, other.m_nHeight, other.m_nCapacity, other.m_nBytesPerVoxel) == 0) {
        const size_t n = SliceVoxels() * size_t(other.m_nFilledSlices);
        std::copy_n(other.m_Voxels.begin(), n, m_Voxels.begin());
        m_nFilledSlices = other.m_nFilledSlices;
    }
    m_CornerOffsets = other.m_CornerOffsets;
    return *this;
}

bool CQNLCTVolume::SetCornerOffsets(const std::array<std::array<int, 3>, 8>& corners)
{
    std::array<int, 8> offsets{};
    for (size_t i = 0; i < 8; ++i) {
        // With 4 x 3 slices the corner (1, 1, 1) gives 1 + 4 + 12 = 17. The result depends on the
        // current slice size, and Allocate does not recompute it.
        const int64_t offset = int64_t(corners[i][0]) + int64_t(corners[i][1]) * m_nWidth +
                               int64_t(corners[i][2]) * m_nWidth * m_nHeight;
        if (offset > kIntMax || offset < -kIntMax)
            return false;
        offsets[i] = static_cast<int>(offset);
    }
    m_CornerOffsets = offsets;
    return true;
}
