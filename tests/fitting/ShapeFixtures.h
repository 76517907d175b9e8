#pragma once
// Points on circles, ellipses, spheres, cylinders and cones built in code, evenly spread with
// the golden angle so that no random generator is involved, and a scripted radius prompt.

#include <cmath>
#include <string>
#include <vector>

#include "fitting/CFitParameterPrompt.h"
#include "tests/fitting/FitFixtures.h"

namespace shapes {

using fitfix::V;

constexpr float kGolden = 2.39996323f; // the golden angle in radians

inline V Add(V a, V b, float s = 1.0f)
{
    return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
}

inline V Unit(V v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

inline V Cross(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Two unit vectors across the unit direction n.
inline void Across(V n, V& u, V& v)
{
    u = Unit(Cross(n, std::fabs(n.x) < 0.9f ? V{1, 0, 0} : V{0, 1, 0}));
    v = Cross(n, u);
}

// The point c + r (cos t u + sin t v) + h n.
inline V Ring(V c, V n, float r, float t, float h)
{
    V u, v;
    Across(n, u, v);
    return Add(Add(Add(c, u, r * std::cos(t)), v, r * std::sin(t)), n, h);
}

// count points on the circle (centre, unit normal, radius), spread over the arc [0, arc).
inline std::vector<V> Circle(V c, V n, float r, int count, float arc = 6.2831853f)
{
    std::vector<V> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Ring(c, n, r, arc * static_cast<float>(i) / static_cast<float>(count), 0.0f));
    return out;
}

// count points on a sphere (Fibonacci lattice).
inline std::vector<V> Sphere(V c, float r, int count)
{
    std::vector<V> out;
    for (int i = 0; i < count; ++i) {
        const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float s = std::sqrt(1.0f - z * z), t = kGolden * static_cast<float>(i);
        out.push_back(Add(c, V{s * std::cos(t), s * std::sin(t), z}, r));
    }
    return out;
}

// count points on the cylinder around the axis from base along the unit direction over
// heights [0, length], radius r.
inline std::vector<V> Cylinder(V base, V axis, float r, float length, int count)
{
    std::vector<V> out;
    for (int i = 0; i < count; ++i) {
        const float h = length * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        out.push_back(Ring(base, axis, r, kGolden * static_cast<float>(i), h));
    }
    return out;
}

// count points on the cone with the apex, the unit axis and the half-angle, at distances
// [from, to] from the apex along the axis.
inline std::vector<V> Cone(V apex, V axis, float halfAngle, float from, float to, int count)
{
    std::vector<V> out;
    for (int i = 0; i < count; ++i) {
        const float h = from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        out.push_back(Ring(apex, axis, h * std::tan(halfAngle), kGolden * static_cast<float>(i), h));
    }
    return out;
}

inline std::vector<V> Moved(std::vector<V> points, V by)
{
    for (V& p : points)
        p = Add(p, by);
    return points;
}

// Answers the radius prompt from a script and records what it was asked.
class CScriptedPrompt : public CFitParameterPrompt {
public:
    int AskRadius(const std::string& title, float preset, float& radius, bool& fixed) override
    {
        m_Title = title;
        m_fPreset = preset;
        if (m_bCancel)
            return -1;
        radius = m_fRadius;
        fixed = m_bFixed;
        return 0;
    }
    bool m_bCancel = false;
    bool m_bFixed = false;
    float m_fRadius = 1.0f;
    std::string m_Title;
    float m_fPreset = 0.0f;
};

} // namespace shapes
