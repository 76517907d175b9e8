#pragma once
// Frames and plane rotations in single precision, shared by the fits and the primitive objects.
//
// A 3 x 3 rotation is 9 floats row by row. The rows of the frame of a direction d are the
// local x, y and z axes (z = d / |d|): R p gives local coordinates, R^T (u, v, w) space.
// A 2-D rotation is 4 floats [[m0, m1], [m2, m3]] row by row.

namespace QnlFrameMath {

// The rotation that turns d into +z (R d = |d| (0, 0, 1)): the Rodrigues rotation about
// d x z by acos(dz / |d|). Snaps to the identity when dz / |d| lies in (0.9999, 1.0001) and to
// diag(1, -1, -1) in (-1.0001, -0.9999) (compared in double). Returns 0; -1 for a direction
// shorter than 1e-4 and 1 for a degenerate axis (invalid numbers), both with R unwritten.
int RotationToDirection(const float* d, float* R);
// The 2-D rotation by angle: (cos, -sin; sin, cos).
void MakeRotation2D(float angle, float* m);
// (x, y) becomes m (x, y), in place.
void Rotate2D(const float* m, float& x, float& y);
// (x, y) becomes m^T (x, y), in place (the inverse turn of a rotation).
void InverseRotate2D(const float* m, float& x, float& y);

} // namespace QnlFrameMath
