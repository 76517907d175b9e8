#pragma once
// Synthetic stumps built in code: surfaces of revolution about an axis, as point clouds (rings
// of points about 0.1 mm apart plus a flat top) or as closed-top meshes. The profile radius r(h)
// at the height h along the axis either bulges outward round the equator height (kEquatorHeight,
// radius kEquatorRadius) or is a straight cylinder.

#include <algorithm>
#include <cmath>
#include <functional>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace stump_fixtures {

constexpr double kPi = 3.14159265358979323846;
constexpr float kHeight = 8.0f;
constexpr float kEquatorHeight = 5.0f;
constexpr float kBaseRadius = 3.0f;
constexpr float kBulge = 0.8f;
constexpr float kEquatorRadius = kBaseRadius + kBulge;

inline float BulgeRadius(float h)
{
    const float u = h - kEquatorHeight;
    return kBaseRadius + kBulge * std::exp(-0.5f * u * u);
}
inline float CylinderRadius(float) { return kBaseRadius; }

// An axis frame: the point, the unit axis and two unit directions perpendicular to it.
struct Axis {
    float origin[3] = {0, 0, 0};
    float dir[3] = {0, 0, 1};
    float u[3] = {1, 0, 0};
    float v[3] = {0, 1, 0};

    // The axis tilted by the angle (radians) about the x axis.
    static Axis Tilted(float angle, float ox = 0, float oy = 0, float oz = 0)
    {
        Axis a;
        a.origin[0] = ox;
        a.origin[1] = oy;
        a.origin[2] = oz;
        const float c = std::cos(angle), s = std::sin(angle);
        a.dir[0] = 0, a.dir[1] = -s, a.dir[2] = c;
        a.v[0] = 0, a.v[1] = c, a.v[2] = s;
        return a;
    }
    CQNLPt At(float h, float r, double phi) const
    {
        const float c = static_cast<float>(std::cos(phi)), s = static_cast<float>(std::sin(phi));
        CQNLPt p;
        p.x = origin[0] + h * dir[0] + r * (c * u[0] + s * v[0]);
        p.y = origin[1] + h * dir[1] + r * (c * u[1] + s * v[1]);
        p.z = origin[2] + h * dir[2] + r * (c * u[2] + s * v[2]);
        return p;
    }
};

// Rings every `step` from height 0 to kHeight and a flat top of grid points. Optionally
// only the azimuths within [phiFrom, phiTo] (a sliver).
// The top may carry a relief: cap(x, y) is added to the height of its points.
inline void MakeStumpCloud(CObjPtCloud& cloud, const std::function<float(float)>& radius, const Axis& axis = {},
                           float step = 0.1f, double phiFrom = 0.0, double phiTo = 2.0 * kPi,
                           const std::function<float(float, float)>& cap = {})
{
    const double span = phiTo - phiFrom;
    auto ring = [&](float h, float r) {
        const int count = std::max(1, static_cast<int>(std::lround(span * r / step)));
        for (int k = 0; k < count; ++k)
            cloud.AddPoint(axis.At(h, r, phiFrom + span * (k + 0.5) / count));
    };
    const int rings = static_cast<int>(std::lround(kHeight / step));
    for (int i = 0; i <= rings; ++i)
        ring(static_cast<float>(i) * step, radius(static_cast<float>(i) * step));
    // The top: a grid inside the top ring, lifted by the relief.
    const float top = radius(kHeight) - 0.5f * step;
    for (float y = -top; y <= top; y += step)
        for (float x = -top; x <= top; x += step) {
            const double phi = std::atan2(y, x);
            const double rel = std::fmod(phi - phiFrom + 4.0 * kPi, 2.0 * kPi);
            if (x * x + y * y > top * top || rel > span)
                continue;
            cloud.AddPoint(axis.At(kHeight + (cap ? cap(x, y) : 0.0f), std::hypot(x, y), phi));
        }
    cloud.CalcBoundingBox();
}

// The same surface as a mesh of `sectors` sectors: the wall rings and a fan over the top; the
// bottom stays open. Triangles face outward.
inline void MakeStumpMesh(CObjTriMesh& mesh, const std::function<float(float)>& radius, int sectors = 120,
                          float step = 0.1f, const Axis& axis = {})
{
    const int rings = static_cast<int>(std::lround(kHeight / step));
    for (int i = 0; i <= rings; ++i) {
        const float h = static_cast<float>(i) * step;
        for (int k = 0; k < sectors; ++k)
            mesh.AddPoint(axis.At(h, radius(h), 2.0 * kPi * k / sectors));
    }
    mesh.AddPoint(axis.At(kHeight, 0.0f, 0.0));
    const int apex = mesh.GetNumPoints() - 1;
    auto id = [&](int i, int k) { return i * sectors + (k % sectors); };
    auto tri = [&](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        mesh.AddTriangle(t);
    };
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < sectors; ++k) {
            tri(id(i, k), id(i, k + 1), id(i + 1, k + 1));
            tri(id(i, k), id(i + 1, k + 1), id(i + 1, k));
        }
    for (int k = 0; k < sectors; ++k)
        tri(id(rings, k), id(rings, k + 1), apex);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

} // namespace stump_fixtures
