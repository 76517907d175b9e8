#pragma once
// Dimensions of the meshing library's uniform grids: a box cut into nx x ny x nz cells of
// about ten points each, and the clamped cell of a position. Cell (i, j, k) sits at index
// (i * ny + j) * nz + k.

#include <cmath>

struct CTesk_GridDims {
    int nx = 1, ny = 1, nz = 1;
    float d[3] = {1, 1, 1};                 // cell size per axis
    float box[6] = {0, 1, 0, 1, 0, 1};      // x min, x max, y min, y max, z min, z max

    // Takes the box and finds the smallest s = 1, 2, ... with (s rx)(s ry)(s rz) >= max(1, n / 10),
    // r being the extents divided by their mean; n_axis = ceil(s r_axis).
    void Calc(const float* boxValues, int numPoints)
    {
        for (int k = 0; k < 6; ++k)
            box[k] = boxValues[k];
        const float e[3] = {std::fabs(box[1] - box[0]), std::fabs(box[3] - box[2]), std::fabs(box[5] - box[4])};
        const float m = (e[0] + e[1] + e[2]) / 3.0f;
        float r[3] = {1, 1, 1};
        if (m > 0.0f)
            for (int a = 0; a < 3; ++a)
                r[a] = e[a] / m;
        const int target = numPoints / 10 > 1 ? numPoints / 10 : 1;
        int s = 1;
        while ((s * r[0]) * (s * r[1]) * (s * r[2]) < static_cast<float>(target) && s < 100000)
            ++s;
        int* n[3] = {&nx, &ny, &nz};
        for (int a = 0; a < 3; ++a) {
            const float c = std::ceil(s * r[a]);
            *n[a] = c >= 1.0f ? static_cast<int>(c) : 1;
            d[a] = e[a] > 0.0f ? e[a] / *n[a] : 1.0f;
        }
    }

    int Count(int axis) const { return axis == 0 ? nx : axis == 1 ? ny : nz; }

    // floor((v - min) / d) clamped to 0 .. n - 1 of the axis (NaN goes to 0).
    int Cell(int axis, float v) const
    {
        const float f = std::floor((v - box[2 * axis]) / d[axis]);
        const int n = Count(axis);
        if (f >= static_cast<float>(n))
            return n - 1;
        if (!(f >= 0.0f))
            return 0;
        return static_cast<int>(f);
    }

    int Index(int i, int j, int k) const { return (i * ny + j) * nz + k; }
    // The index of the cell holding (x, y, z).
    int IndexOf(float x, float y, float z) const { return Index(Cell(0, x), Cell(1, y), Cell(2, z)); }

    // Calls visit(cell index) for every cell from the cell of (x - r, y - r, z - r) to that of
    // (x + r, y + r, z + r), both clamped (so at least one cell), i outermost, then j, then k.
    template <class Visit>
    void ForEachCellNear(float x, float y, float z, float r, Visit visit) const
    {
        const int i0 = Cell(0, x - r), i1 = Cell(0, x + r);
        const int j0 = Cell(1, y - r), j1 = Cell(1, y + r);
        const int k0 = Cell(2, z - r), k1 = Cell(2, z + r);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                for (int k = k0; k <= k1; ++k)
                    visit(Index(i, j, k));
    }
    int NumCells() const { return nx * ny * nz; }
};
