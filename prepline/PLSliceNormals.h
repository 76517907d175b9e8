#pragma once
// In-plane normals of slice points (x = distance from the stump axis, y = height).

struct CQNLPt;

// Makes the normal point towards the axis, at most up radians upwards and down radians
// downwards (clamped to those directions), with nz = 0; a normal whose in-plane length is
// below 0.9 or above 1.1 becomes (-1, 0, 0).
void PLClampSliceNormal(CQNLPt& p, float up, float down);
