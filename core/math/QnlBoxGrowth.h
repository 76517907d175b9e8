#pragma once
// Growing an axis-aligned box (xmin, xmax, ymin, ymax, zmin, zmax) about its centre, as the ray
// casts onto meshes do so that their rays start outside the surface whatever side they come
// from.

// Every side of the box grows by the factor (1.1: ten per cent larger), the centre stays.
inline void QnlGrowBoxAboutCentre(float* box, float factor)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float mid = 0.5f * (box[2 * axis] + box[2 * axis + 1]);
        const float half = 0.5f * factor * (box[2 * axis + 1] - box[2 * axis]);
        box[2 * axis] = mid - half;
        box[2 * axis + 1] = mid + half;
    }
}
