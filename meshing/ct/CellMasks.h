#pragma once
// Per-column masks of a row of marching-cubes cells: one byte per column of voxels, with a bit
// for each of the column's four voxels (two rows of two slices). A cell spans two neighbouring
// columns; runs of cells whose masks all say "no crossing" are passed over eight at a time.
// The block meshers find each voxel's side of the level once per slice and build the masks of
// a row of cells from the sides of its four voxel rows.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The sides of the level for a row of W voxels (grey values read as unsigned 16 bits).
template <class Voxel>
void LevelSidesOfRow(const Voxel* voxels, int W, const CGreyLevelSides& sides, uint8_t* out)
{
#pragma omp simd
    for (int i = 0; i < W; ++i)
        out[i] = sides(uint16_t(voxels[i]));
}

// Calls visit(i) for each active cell i of a row of cells: corners on both sides of the level
// (a corner at the level counts for both). s00, s01 are the level sides of the cells' two
// voxel rows on the lower slice, s10, s11 on the upper one. Each column of the row gets a
// mask: bits 0..3 its four voxels above the level, bits 4..7 below; a cell whose two columns
// are both 0x0F (all above) or both 0xF0 (all below) is not active. masks holds W + 8 bytes.
template <class Visit>
void ForActiveCells(const uint8_t* s00, const uint8_t* s01, const uint8_t* s10, const uint8_t* s11, int W,
                    uint8_t* masks, Visit&& visit)
{
    uint8_t* m = masks;
#pragma omp simd
    for (int i = 0; i < W; ++i)
        m[i] = uint8_t(s00[i] | s01[i] << 1 | s10[i] << 2 | s11[i] << 3);
    for (int i = 0; i + 1 < W; ++i) {
        uint8_t value;
        while (i + 9 < W && NineMasksAlike(m + i, value) && (value == 0x0F || value == 0xF0))
            i += 8;
        if (m[i] == m[i + 1] && (m[i] == 0x0F || m[i] == 0xF0))
            continue;
        visit(i);
    }
}

// Calls visit(i, j, k) for each active cell of cell layers k0 .. k1 - 1 of a W x H voxel
// volume (cell layer k between slices k and k + 1), in increasing k, j, i, and layerDone(k)
// after each layer. Each slice's level sides are found once (two slices in 'sides').
template <class Voxel, class Visit, class LayerDone>
void ForActiveCellsOfLayers(const Voxel* voxels, int W, int H, int k0, int k1, const CGreyLevelSides& level,
                            std::vector<uint8_t>& sides, std::vector<uint8_t>& masks, Visit&& visit,
                            LayerDone&& layerDone)
{
    const size_t slice = size_t(W) * size_t(H);
    sides.resize(2 * slice);
    masks.resize(size_t(W) + 8);
    auto sidesOf = [&](int k) { return sides.data() + size_t(k & 1) * slice; };
    auto fill = [&](int k) {
        for (int j = 0; j < H; ++j)
            LevelSidesOfRow(voxels + size_t(k) * slice + size_t(j) * size_t(W), W, level, sidesOf(k) + size_t(j) * size_t(W));
    };
    if (k0 < k1)
        fill(k0);
    for (int k = k0; k < k1; ++k) {
        fill(k + 1);
        const uint8_t* lower = sidesOf(k);
        const uint8_t* upper = sidesOf(k + 1);
        for (int j = 0; j + 1 < H; ++j) {
            const size_t row = size_t(j) * size_t(W);
            ForActiveCells(lower + row, lower + row + W, upper + row, upper + row + W, W, masks.data(),
                           [&](int i) { visit(i, j, k); });
        }
        layerDone(k);
    }
}
