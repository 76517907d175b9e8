#pragma once
// Per-column masks of a row of marching-cubes cells: one byte per column of voxels, with a bit
// for each of the column's four voxels (two rows of two slices). A cell spans two neighbouring
// columns; cells whose masks say "no crossing" are passed over sixteen at a time.
// The block meshers find each voxel's side of the level once per slice and build the masks of
// a row of cells from the sides of its four voxel rows.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>

// Calls visit(i) for each cell i of a row of W - 1 cells (cell i spans columns i and i + 1)
// that is not passed over, in increasing i: a cell is passed over when its two columns' masks
// are equal and one of the two values that say "no crossing" (all corners on one side).
// Sixteen cells are told apart at once.
template <class Visit>
void ForCrossedCellsOfRow(const uint8_t* masks, int W, uint8_t oneSide, uint8_t otherSide, Visit&& visit)
{
    const __m128i a = _mm_set1_epi8(char(oneSide)), b = _mm_set1_epi8(char(otherSide));
    int i = 0;
    for (; i + 16 < W; i += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + i + 1));
        const __m128i passed = _mm_and_si128(_mm_cmpeq_epi8(m, next), _mm_or_si128(_mm_cmpeq_epi8(m, a), _mm_cmpeq_epi8(m, b)));
        for (unsigned crossed = ~unsigned(_mm_movemask_epi8(passed)) & 0xFFFFu; crossed != 0; crossed &= crossed - 1)
            visit(i + __builtin_ctz(crossed));
    }
    for (; i + 1 < W; ++i)
        if (!(masks[i] == masks[i + 1] && (masks[i] == oneSide || masks[i] == otherSide)))
            visit(i);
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

// The same for one-byte voxels, sixteen at a time in byte compares: a level bound outside the
// bytes' range puts every voxel on one side of it.
inline void LevelSidesOfRow(const unsigned char* voxels, int W, const CGreyLevelSides& sides, uint8_t* out)
{
    // g > above: by a compare where above lies in 0 .. 254, else all (above < 0) or none.
    // g < below: by a compare where below lies in 1 .. 255, else all (below > 255) or none.
    // The compares are signed, on bytes shifted by 128.
    const bool compareAbove = sides.above >= 0 && sides.above < 255;
    const bool compareBelow = sides.below > 0 && sides.below <= 255;
    const __m128i flip = _mm_set1_epi8(char(0x80));
    const __m128i above = _mm_set1_epi8(char((compareAbove ? sides.above : 0) ^ 0x80));
    const __m128i below = _mm_set1_epi8(char((compareBelow ? sides.below : 0) ^ 0x80));
    const __m128i useAbove = _mm_set1_epi8(char(compareAbove ? 0x01 : 0));
    const __m128i useBelow = _mm_set1_epi8(char(compareBelow ? 0x10 : 0));
    const __m128i allAbove = _mm_set1_epi8(char(sides.above < 0 ? 0x01 : 0));
    const __m128i allBelow = _mm_set1_epi8(char(sides.below > 255 ? 0x10 : 0));
    const __m128i fixed = _mm_or_si128(allAbove, allBelow);
    int i = 0;
    for (; i + 16 <= W; i += 16) {
        const __m128i g = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(voxels + i)), flip);
        const __m128i up = _mm_and_si128(_mm_cmpgt_epi8(g, above), useAbove);
        const __m128i down = _mm_and_si128(_mm_cmplt_epi8(g, below), useBelow);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_or_si128(up, down), fixed));
    }
    for (; i < W; ++i)
        out[i] = sides(voxels[i]);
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
    ForCrossedCellsOfRow(m, W, 0x0F, 0xF0, visit);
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
