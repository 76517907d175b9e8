#pragma once
// Boxes of the meshing library: six floats in the order x min, x max, y min, y max, z min,
// z max.

namespace TeskBox {

// Stores the six values; on each axis whose extent (max - min) is below minExtent the minimum
// is lowered and the maximum raised by widenBy.
inline void Set(float* box, const float* values, float minExtent, float widenBy)
{
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = values[2 * a];
        box[2 * a + 1] = values[2 * a + 1];
        if (box[2 * a + 1] - box[2 * a] < minExtent) {
            box[2 * a] -= widenBy;
            box[2 * a + 1] += widenBy;
        }
    }
}

// A box holding only (x, y, z).
inline void Start(float* box, float x, float y, float z)
{
    box[0] = box[1] = x;
    box[2] = box[3] = y;
    box[4] = box[5] = z;
}

// Widens the box to hold (x, y, z).
inline void Add(float* box, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        if (p[a] < box[2 * a])
            box[2 * a] = p[a];
        if (p[a] > box[2 * a + 1])
            box[2 * a + 1] = p[a];
    }
}

// Copies the six values into out.
inline void Get(const float* box, float* out)
{
    for (int k = 0; k < 6; ++k)
        out[k] = box[k];
}

}  // namespace TeskBox
