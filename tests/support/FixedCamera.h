#pragma once
// A camera for the cut utilities without a window: it looks down the z axis (right x, up y,
// view axis +z toward the viewer) and maps a world point to the pixel (500 + 10 x, 500 - 10 y).

#include "core/services/CQNLCamera.h"

class CFixedCamera : public CQNLCamera {
public:
    void GetRightAxis(float* v) const override { v[0] = 1, v[1] = 0, v[2] = 0; }
    void GetUpAxis(float* v) const override { v[0] = 0, v[1] = 1, v[2] = 0; }
    void GetViewDirection(float* v) const override { v[0] = 0, v[1] = 0, v[2] = 1; }
    void Project(float x, float y, float z, int& wx, int& wy) const override
    {
        wx = static_cast<int>(500.0f + 10.0f * x);
        wy = static_cast<int>(500.0f - 10.0f * y);
    }
};
