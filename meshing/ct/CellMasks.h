#pragma once
// Per-column masks of a row of marching-cubes cells: one byte per column of voxels, with a bit
// for each of the column's four voxels (two rows of two slices). A cell spans two neighbouring
// columns; runs of cells whose masks all say "no crossing" are passed over eight at a time.

#include <cmath>
#include <cstdint>
#include <cstring>

// Whether the nine masks from p on (eight cells) are all equal; value is p[0].
inline bool NineMasksAlike(const uint8_t* p, uint8_t& value)
{
    uint64_t first, second;
    std::memcpy(&first, p, 8);
    std::memcpy(&second, p + 1, 8);
    value = p[0];
    return first == second;
}

// The sides of a level t for integer grey values: g > t exactly when g > above, g < t exactly
// when g < below (t in float, compared without converting every voxel).
struct CGreyLevelSides {
    explicit CGreyLevelSides(float t)
        : above(int(std::fmax(-1.0f, std::fmin(65536.0f, std::floor(t))))),
          below(int(std::fmax(-1.0f, std::fmin(65536.0f, std::ceil(t)))))
    {
    }
    // Bit 0: above the level, bit 4: below it (neither at the level).
    uint8_t operator()(int g) const { return uint8_t(int(g > above) | int(g < below) << 4); }
    int above, below;
};

// Calls visit(i) for each active cell (i, j, k) of a row of cells of a W x H voxel volume (one
// grey value, read as unsigned 16 bits, a voxel): corners on both sides of the level (a corner
// at the level counts for both). Each column of the row gets a mask: bits 0..3 its four voxels
// above the level, bits 4..7 below; a cell whose two columns are both 0x0F (all above) or both
// 0xF0 (all below) is not active. masks holds W + 8 bytes of scratch.
template <class Voxel, class Visit>
void ForActiveCells(const Voxel* voxels, int W, int H, int j, int k, const CGreyLevelSides& sides, uint8_t* masks,
                    Visit&& visit)
{
    const size_t slice = size_t(W) * size_t(H);
    const Voxel* v00 = voxels + size_t(k) * slice + size_t(j) * size_t(W);
    const Voxel* v01 = v00 + W;
    const Voxel* v10 = v00 + slice;
    const Voxel* v11 = v10 + W;
    uint8_t* m = masks;
#pragma omp simd
    for (int i = 0; i < W; ++i)
        m[i] = uint8_t(sides(uint16_t(v00[i])) | sides(uint16_t(v01[i])) << 1 | sides(uint16_t(v10[i])) << 2 |
                       sides(uint16_t(v11[i])) << 3);
    for (int i = 0; i + 1 < W; ++i) {
        uint8_t value;
        while (i + 9 < W && NineMasksAlike(m + i, value) && (value == 0x0F || value == 0xF0))
            i += 8;
        if (m[i] == m[i + 1] && (m[i] == 0x0F || m[i] == 0xF0))
            continue;
        visit(i);
    }
}
