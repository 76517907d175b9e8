#pragma once
// A stack of 16-bit CT voxel slices in one array: voxel (x, y, z) lies at
// x + y x width + z x width x height. Offset tables (per slice, per row and for the eight
// corners of a voxel cube) give fast neighbour access. Filled slice by slice from a raw voxel
// file or from another volume; every size is checked to fit the 32-bit indices first.

#include <array>
#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "platform/CFile.h"

class CQNLCTVolume : public CQNLBase {
public:
    CQNLCTVolume() = default;
    ~CQNLCTVolume() override = default;

    // Discards the content and makes room for width x height x capacity voxels (all 0), with
    // 1 or 2 bytes per voxel in the source file. -1 with nothing changed for another voxel
    // size, a negative size or a voxel count of 2^31 or more; -1 with no array when the
    // allocation fails; else 0.
    int Allocate(int width, int height, int capacity, int bytesPerVoxel);

    // Reads 'count' slices from the file's current position into slices first ... first +
    // count - 1 (the caller positions the file, e.g. past the raw file's 2048-byte header).
    // -1 with a log line when the slices do not fit the array or the file is too short.
    int ReadSlices(CFile& file, int first, int count);

    // Fills slices first ... first + count - 1 from the bytes of 'count' slices as a raw voxel
    // file holds them (one byte a voxel, or two in little-endian order). -1 with a log line
    // when the slices do not fit the array.
    int SetSlicesFromBytes(const unsigned char* bytes, int first, int count);

    // Copies 'count' filled slices of the source, starting at sourceFirst, into slices
    // targetFirst onwards. Both volumes must have the same slice size. 0, or -1 with a log line
    // and nothing changed.
    int CopySlices(const CQNLCTVolume& source, int sourceFirst, int count, int targetFirst);

    // Marks the volume as holding no slices (the voxels stay allocated).
    void ClearFilledSlices() { m_nFilledSlices = 0; }

    // Makes this volume a copy of the other (size, voxel size, filled slices, corner offsets).
    CQNLCTVolume& CopyFrom(const CQNLCTVolume& other);

    // Sets the eight corner offsets from (dx, dy, dz) triples: dx + dy x width + dz x width x
    // height. False with nothing changed when an offset does not fit into an int.
    bool SetCornerOffsets(const std::array<std::array<int, 3>, 8>& corners);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetCapacity() const { return m_nCapacity; }
    int GetFilledSlices() const { return m_nFilledSlices; }
    int GetBytesPerVoxel() const { return m_nBytesPerVoxel; }
    bool HasVoxels() const { return !m_Voxels.empty(); }
    const int16_t* GetVoxels() const { return m_Voxels.data(); }
    int16_t* GetVoxels() { return m_Voxels.data(); }
    int16_t Voxel(int x, int y, int z) const { return m_Voxels[size_t(x) + m_RowOffsets[y] + size_t(m_SliceOffsets[z])]; }
    const std::vector<int>& GetSliceOffsets() const { return m_SliceOffsets; }
    const std::vector<int>& GetRowOffsets() const { return m_RowOffsets; }
    const std::array<int, 8>& GetCornerOffsets() const { return m_CornerOffsets; }

private:
    size_t SliceVoxels() const { return size_t(m_nWidth) * size_t(m_nHeight); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCapacity = 0;
    int m_nFilledSlices = 0;
    int16_t m_nBytesPerVoxel = 2;
    std::vector<int16_t> m_Voxels;
    std::vector<int> m_SliceOffsets;
    std::vector<int> m_RowOffsets;
    std::array<int, 8> m_CornerOffsets{};
};
