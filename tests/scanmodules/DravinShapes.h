#pragma once
// Calibration-scan shapes for the Dravin fit tests: noisy arcs of circles and cylinder
// surfaces built in code with a fixed random seed.

#include <cmath>
#include <random>

#include "objects/CObjPtCloud.h"
#include "tests/fitting/ShapeFixtures.h"

namespace dravin_shapes {

using shapes::V;

// count points on the arc [0, arc) of the circle (centre, unit normal, radius), each moved by
// Gaussian noise of the deviation (in all three directions).
inline void NoisyArc(CObjPtCloud& cloud, V c, V n, float r, float arc, int count, float sigma, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, sigma);
    for (int i = 0; i < count; ++i) {
        const V p = shapes::Ring(c, n, r, arc * static_cast<float>(i) / static_cast<float>(count - 1), 0.0f);
        CQNLPt q;
        q.x = p.x + noise(random), q.y = p.y + noise(random), q.z = p.z + noise(random);
        cloud.AddPoint(q);
    }
    cloud.CalcBoundingBox();
}

// A scanned patch of a cylinder surface: the arc [0, arc) of the radius around the axis from
// base along the unit direction, heights [0, length], on a grid of the spacing, moved along the
// surface normal by Gaussian noise of the deviation.
inline void NoisyCylinderPatch(CObjPtCloud& cloud, V base, V axis, float r, float arc, float length, float spacing,
                               float sigma, unsigned seed = 11)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, sigma);
    const int around = static_cast<int>(r * arc / spacing), along = static_cast<int>(length / spacing);
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= around; ++i) {
            const float t = arc * static_cast<float>(i) / static_cast<float>(around);
            const V p = shapes::Ring(base, axis, r + noise(random), t, length * static_cast<float>(j) / along);
            CQNLPt q;
            q.x = p.x, q.y = p.y, q.z = p.z;
            cloud.AddPoint(q);
        }
    cloud.CalcBoundingBox();
}

} // namespace dravin_shapes
