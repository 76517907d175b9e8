#pragma once
// Small geometric helpers of the fitting classes: the frame of a direction (two in-plane axes
// and the unit direction) and plane rotations. The object holds no data.

#include "core/CQNLBase.h"

class CFitMath : public CQNLBase {
public:
    CFitMath() = default;
    ~CFitMath() override = default;

    // Frame of the direction n (three floats): rows u, v, w of the 3 x 3 matrix m (row by
    // row). w = n / |n|; u and v are the x and y axes turned by the rotation about z x n that
    // takes z onto w (x and y themselves when w is within 1e-4 of +z, x and -y within 1e-4 of
    // -z). Returns 0; returns -1 with m unwritten when |n| < 1e-4.
    int RotationToDirection(const float* n, float* m) const;
    // The 2 x 2 rotation (cos a, -sin a; sin a, cos a), row by row.
    void MakeRotation2D(float angle, float* m) const;
    // (x, y) becomes m (x, y), in place.
    void Rotate2D(const float* m, float& x, float& y) const;
};
