// The marching-cube walk of the triangulation: seed cubes, then a breadth-first walk through
// every cube face that the implicit surface crosses.

#include <algorithm>
#include <cmath>

#include "meshing/tesk/CTesk_GridHashTable.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"
#include "meshing/tesk/CTesk_Polygonizer.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"

namespace {

// floor((v - origin) / cell) as an int, kept within a range the lattice can never reach.
int LatticeIndex(float v, float origin, float cell)
{
    const float f = std::floor((v - origin) / cell);
    return static_cast<int>(std::clamp(f, -1e8f, 1e8f));
}

bool Present(float value)
{
    return value <= 999997.0f;
}

// Scans ten cubes along one axis from the sample's cube (index `at` on that axis, the others
// fixed) for the first sign change; the cube before the change is the seed.
CTesk_GridCube* ScanAxis(CTesk_GridHashTable& table, int axis, const int* at)
{
    int idx[3] = {at[0], at[1], at[2]};
    const int start = std::max(0, at[axis] - 5);
    CTesk_GridCube* previous = nullptr;
    bool haveFirst = false;
    bool firstNegative = false;
    for (int s = 0; s < 10; ++s) {
        idx[axis] = start + s;
        CTesk_GridCube* cube = table.GetCube(idx[0], idx[1], idx[2]);
        if (!cube)
            return nullptr;
        if (Present(cube->value)) {
            const bool negative = cube->value < 0.0f;
            if (!haveFirst) {
                haveFirst = true;
                firstNegative = negative;
            } else if (negative != firstNegative) {
                return previous;
            }
        }
        previous = cube;
    }
    return nullptr;
}

}  // namespace

void CTesk_Triangulation::FindSeedCubes(float cellSize, int samples, CTesk_PointNormalCloud& cloud,
                                        CTesk_FIFOQueue& queue, CTesk_GridHashTable& table)
{
    const int n = cloud.GetNumPoints();
    const int step = std::max(1, n / std::max(1, samples));
    float origin[3];
    cloud.GetBoxMin(origin[0], origin[1], origin[2]);
    for (int s = step / 2; s < n; s += step) {
        const CTesk_PointNormal* p = cloud.GetPoint(s);
        const int at[3] = {LatticeIndex(p->x, origin[0], cellSize), LatticeIndex(p->y, origin[1], cellSize),
                           LatticeIndex(p->z, origin[2], cellSize)};
        if (!table.GetCube(at[0], at[1], at[2]))
            continue;
        CTesk_GridCube* seed = nullptr;
        for (int axis = 0; axis < 3 && !seed; ++axis)
            seed = ScanAxis(table, axis, at);
        if (seed && !seed->queued) {
            seed->queued = 1;
            queue.Push(seed);
        }
    }
}

void CTesk_Triangulation::MarchCubes(CTesk_PointNormalCloud& cloud, CTesk_TriangCloud& result, float cellSize,
                                     float searchRadius)
{
    CTesk_Polygonizer polygonizer;
    CTesk_GridHashTable table;
    CTesk_FIFOQueue queue;
    polygonizer.Init(cloud, cellSize);
    table.Init(&cloud, cellSize, searchRadius);
    FindSeedCubes(cellSize, 5, cloud, queue, table);

    // Faces: four corners and the neighbour across, in the order they are tried; the neighbours
    // above in x, y and z are the cubes of corners 1, 3 and 4 (-1: the neighbour is looked up).
    struct Face {
        int corners[4];
        int di, dj, dk;
        int cornerCube;
    };
    static constexpr Face kFaces[6] = {
        {{0, 1, 2, 3}, 0, 0, -1, -1}, {{4, 5, 6, 7}, 0, 0, 1, 4},  {{0, 3, 4, 7}, -1, 0, 0, -1},
        {{1, 2, 5, 6}, 1, 0, 0, 1},   {{2, 3, 6, 7}, 0, 1, 0, 3},  {{0, 1, 4, 5}, 0, -1, 0, -1},
    };
    float values[8];
    CTesk_GridCube* corners[8];
    while (CTesk_GridCube* cube = queue.Pop()) {
        table.GetCornerValues(*cube, values, corners);
        for (const Face& face : kFaces) {
            int negative = 0;
            bool present = true;
            for (int c : face.corners) {
                present = present && Present(values[c]);
                negative += values[c] < 0.0f;
            }
            if (!present || negative == 0 || negative == 4)
                continue;
            CTesk_GridCube* next = face.cornerCube >= 0
                                       ? corners[face.cornerCube]
                                       : table.GetCube(cube->i + face.di, cube->j + face.dj, cube->k + face.dk);
            if (next && !next->queued) {
                next->queued = 1;
                queue.Push(next);
            }
        }
        polygonizer.PolygonizeCube(result, *cube, values);
    }
    result.SetBox(polygonizer.GetOutputBox());
    result.SetResolution(polygonizer.GetMinSide());
}
