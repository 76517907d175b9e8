#pragma once
// The header of a CT voxel model file (".rek"): 2048 bytes, little-endian, then the raw slices
// (slice 0 first, row 0 first, column 0 first; 1 or 2 unsigned bytes a voxel). Only the sizes,
// the bits per voxel and the two spacings are read; every other header byte is reserved.
//
// The header is checked against the file's 64-bit length before anything is allocated, so a
// header that claims more voxels than the file holds is a size error, never a huge buffer.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/model/CQNLBase.h"
#include "platform/CFile.h"

struct CQNLCTVoxelHeader {
    int width = 0;          // voxels per row (x)
    int height = 0;         // rows per slice (y)
    int bytesPerVoxel = 0;  // bits per voxel / 8, integer division
    int slices = 0;         // number of slices (z)
    float pixelSize = 0;    // mm, spacing in x and y
    float sliceDistance = 0; // mm, spacing in z
    // Placement of the voxel grid in model coordinates (mm): x low, x high, y low, y high,
    // z low, z high; voxel (i, j, k) lies at (x low + i s, y low + j s, z low + k d).
    float box[6] = {0, 0, 0, 0, 0, 0};

    // Bytes of one slice and of the whole file the header describes, in 64 bits.
    uint64_t SliceBytes() const { return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerVoxel); }
    uint64_t FileBytes() const { return 2048 + uint64_t(slices) * SliceBytes(); }
    // Computes the box from the sizes and spacings.
    void ComputeBox();
};

class CQNLCTVoxelFile : public CQNLBase {
public:
    static constexpr int kHeaderBytes = 2048;
    // The largest voxel spacing (mm) a model may have: a metre, far beyond any CT scanner,
    // and small enough that the box of 65,535 voxels stays a float.
    static constexpr float kMaxSpacing = 1000.0f;

    // The smallest power of two from 2 to 1024 that is not below n, else 2048: the side of the
    // centred power-of-two grid in which a model's x or y side is placed.
    static int PlacementSide(int n);

    // Reads and checks the header of an open file positioned at its start, logging the fields;
    // leaves the file at the first voxel. 0, or -1 for a short header ("no log line"), a file
    // whose length differs from what the header describes ("Invalid file size!\n") or a pixel
    // size or slice distance that is not finite, not positive or above kMaxSpacing ("Invalid
    // voxel spacing!\n"). No box.
    int ReadHeaderFields(CFile& file, CQNLCTVoxelHeader& header);

    // Opens the file, reads the header with its checks, computes and logs the box and leaves
    // the file open at the first voxel for reading the slices in order. 0 or -1; on -1 after a
    // successful open the file stays open (IsOpen) and the caller closes it.
    int ReadHeader(const std::filesystem::path& path);

    CQNLCTVoxelHeader m_Header;
    CFile m_File;
};
