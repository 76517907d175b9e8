#pragma once
// A prepared stump built in code: a root that widens from radius 3 to the margin (radius 4) at a
// known height, a 45-degree chamfer shoulder of 1 mm back in to the shaft of radius 3, the shaft,
// and a domed cap; sampled about every 0.1 mm, with noise, then tilted about x and moved. The
// margin (the shoulder's outer edge) is the known preparation line.

#include <cmath>
#include <random>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"

struct StumpShape {
    float tiltDegrees = 10;           // about the x axis
    float turnDegrees = 0;            // about the z axis, after the tilt
    float offset[3] = {5, -3, 2};     // added last
    float noise = 0.01f;              // uniform, per coordinate
    float spacing = 0.1f;
    unsigned seed = 7;

    static constexpr float kMarginHeight = 2;  // stump frame: base at 0
    static constexpr float kMarginRadius = 4;

    // Stump frame -> object: tilt, turn, offset.
    void ToObject(const float* s, float* o) const
    {
        const float a = tiltDegrees * 3.1415927f / 180, b = turnDegrees * 3.1415927f / 180;
        const float x = s[0], y = std::cos(a) * s[1] - std::sin(a) * s[2], z = std::sin(a) * s[1] + std::cos(a) * s[2];
        o[0] = std::cos(b) * x - std::sin(b) * y + offset[0];
        o[1] = std::sin(b) * x + std::cos(b) * y + offset[1];
        o[2] = z + offset[2];
    }
    void ToStump(const float* o, float* s) const
    {
        const float a = tiltDegrees * 3.1415927f / 180, b = turnDegrees * 3.1415927f / 180;
        const float px = o[0] - offset[0], py = o[1] - offset[1], pz = o[2] - offset[2];
        const float x = std::cos(b) * px + std::sin(b) * py, y = -std::sin(b) * px + std::cos(b) * py;
        s[0] = x;
        s[1] = std::cos(a) * y + std::sin(a) * pz;
        s[2] = -std::sin(a) * y + std::cos(a) * pz;
    }
    // Distance of an object point from the margin circle.
    float MarginDistance(float x, float y, float z) const
    {
        const float o[3] = {x, y, z};
        float s[3];
        ToStump(o, s);
        return std::hypot(std::hypot(s[0], s[1]) - kMarginRadius, s[2] - kMarginHeight);
    }
    // Height of an object point in the stump frame.
    float StumpHeight(float x, float y, float z) const
    {
        const float o[3] = {x, y, z};
        float s[3];
        ToStump(o, s);
        return s[2];
    }
};

// The profile (radius, height) from the base up, as a polyline of corners; the cap is added by
// BuildStump.
inline void StumpProfile(std::vector<float>& r, std::vector<float>& z)
{
    r = {3.0f, 4.0f, 3.0f, 3.0f};
    z = {0.0f, 2.0f, 3.0f, 6.0f};
}

// The stump's surface points in object coordinates (owning cloud, box set).
inline void BuildStump(const StumpShape& shape, CTesk_PointCloud& cloud)
{
    std::mt19937 random(shape.seed);
    std::uniform_real_distribution<float> jitter(-shape.noise, shape.noise), phase(0.0f, 6.2831855f);
    std::vector<float> pr, pz;
    StumpProfile(pr, pz);
    // The domed cap: a half-ellipse of height 2 over the shaft's radius, tangent to the shaft.
    const int capSteps = 40;
    for (int k = 1; k <= capSteps; ++k) {
        const float t = 1.5707964f * static_cast<float>(k) / capSteps;
        pr.push_back(3 * std::cos(t));
        pz.push_back(6 + 2 * std::sin(t));
    }
    auto ring = [&](float radius, float height) {
        const int count = std::max(1, static_cast<int>(std::lround(6.2831855f * radius / shape.spacing)));
        const float start = phase(random);
        for (int k = 0; k < count; ++k) {
            const float a = start + 6.2831855f * static_cast<float>(k) / static_cast<float>(count);
            const float s[3] = {radius * std::cos(a) + jitter(random), radius * std::sin(a) + jitter(random),
                                height + jitter(random)};
            float o[3];
            shape.ToObject(s, o);
            cloud.AddPoint(o[0], o[1], o[2]);
        }
    };
    // Rings every spacing along the profile's length.
    float carry = 0;
    for (size_t k = 0; k + 1 < pr.size(); ++k) {
        const float dr = pr[k + 1] - pr[k], dz = pz[k + 1] - pz[k];
        const float length = std::hypot(dr, dz);
        float s = carry;
        for (; s < length; s += shape.spacing)
            ring(pr[k] + dr * s / length, pz[k] + dz * s / length);
        carry = s - length;
    }
    ring(0, 8);
    cloud.UpdateBox();
}
