#pragma once
// A square relief tile for the base textures: a height field z(x, y) >= 0 over [0, width]^2
// on a regular grid, triangles facing +z, that repeats without a step when laid side by side
// (opposite edges carry the same heights). The relief is a sum of plane waves whose
// frequencies are whole numbers of cycles per tile, scaled so that the heights span
// [0, amplitude].

#include <vector>

class CObjTriMesh;

struct CCastReliefWave {
    int cyclesX;  // whole cycles across the tile in x
    int cyclesY;  // and in y
    float weight; // relative amplitude
    float phase;  // radians
};

// Fills the empty mesh with (cells + 1)^2 vertices and 2 cells^2 triangles. -1 (mesh left
// empty) for cells < 1, a width or amplitude that is not positive, or no wave.
int MakeReliefTile(float width, int cells, float amplitude, const std::vector<CCastReliefWave>& waves, CObjTriMesh* mesh);
