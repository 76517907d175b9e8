#pragma once
// The pixel rays of a simulated scanner shot, formed as the simulation forms them: from the eye
// at distance above the centre of the image plane (on the x cross y side) through the pixels of
// a width x height plane of nx x ny pixels, column i to the right along x, row j down along y.

#include "core/math/CQNLMathCore.h"

struct ShotRays {
    float E[3], C[3], Sx[3], Sy[3];

    ShotRays(const float* centre, const float* x, const float* y, float distance, float width, float height, int nx,
             int ny)
    {
        const float w[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
        for (int a = 0; a < 3; ++a) {
            E[a] = centre[a] + distance * w[a];
            C[a] = centre[a] - x[a] * (width / 2) + y[a] * (height / 2);
            Sx[a] = x[a] * width / static_cast<float>(nx - 1);
            Sy[a] = -y[a] * height / static_cast<float>(ny - 1);
        }
    }

    // The unit direction of pixel (i, j).
    void Ray(int i, int j, float* r) const
    {
        for (int a = 0; a < 3; ++a)
            r[a] = C[a] + static_cast<float>(i) * Sx[a] + static_cast<float>(j) * Sy[a] - E[a];
        CQNLMathCore().Normalize(r[0], r[1], r[2]);
    }
};
