#pragma once
// Per-column masks of a row of marching-cubes cells: one byte per column of voxels, with a bit
// for each of the column's four voxels (two rows of two slices). A cell spans two neighbouring
// columns; runs of cells whose masks all say "no crossing" are passed over eight at a time.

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
