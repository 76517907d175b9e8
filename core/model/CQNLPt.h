#pragma once
// One point of a point list, cloud or mesh: position, normal, colour 0x00RRGGBB and an integer
// per-point value (a mark, a raster position or a depth, as the current algorithm sets it).
// A plain record: millions of them live in contiguous vectors and are copied field by field.

struct CQNLPt {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    int colour = 0xC0C0C0;
    int state = 0;
};
