#pragma once
// A synthetic prepared stump: a revolved profile with a rounded top, a slightly tapered wall, a
// chamfer shoulder whose outer edge (the preparation line) lies at kShoulderHeight and radius
// kShoulderRadius, and a root that narrows a little below it. Open at the bottom, like a scan.
// The same profile without the shoulder gives a stump on which no preparation line lies.

#include <cmath>
#include <random>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace stump_fixtures {

constexpr float kShoulderHeight = 3.0f;
constexpr float kShoulderRadius = 4.0f;

using Profile = std::vector<std::pair<float, float>>;

// The corners (radius, height) of the stump's profile from the top centre down.
inline Profile StumpCorners()
{
    return {{0.0f, 8.0f}, {2.0f, 7.8f}, {2.8f, 7.0f}, {3.0f, 6.0f}, {3.2f, 3.2f}, {kShoulderRadius, kShoulderHeight},
            {3.8f, 0.0f}};
}

// A stump without a shoulder or any other crease: a round top of radius 3.2 (in 5 degree
// steps) running smoothly into a straight wall down to the bottom.
inline Profile ShoulderlessCorners()
{
    Profile corners;
    for (int degrees = 0; degrees <= 90; degrees += 5) {
        const double a = degrees * 3.14159265358979 / 180.0;
        corners.emplace_back(static_cast<float>(3.2 * std::sin(a)), static_cast<float>(4.8 + 3.2 * std::cos(a)));
    }
    corners.emplace_back(3.2f, 0.0f);
    return corners;
}

// The profile through the corners, resampled every step millimetres.
inline Profile StumpProfile(float step, const Profile& corners = StumpCorners())
{
    Profile out;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const auto [r0, h0] = corners[i];
        const auto [r1, h1] = corners[i + 1];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(r1 - r0, h1 - h0) / step)));
        for (int k = 0; k < steps; ++k) {
            const float t = static_cast<float>(k) / steps;
            out.emplace_back(r0 + t * (r1 - r0), h0 + t * (h1 - h0));
        }
    }
    out.push_back(corners.back());
    return out;
}

// The stump (of the profile's corners) as a mesh of rings around the z axis centred at (cx, cy),
// normals outwards.
inline void MakeStumpMesh(CObjTriMesh& mesh, int segments = 120, float step = 0.1f, float cx = 0.0f,
                          float cy = 0.0f, const Profile& corners = StumpCorners())
{
    const auto profile = StumpProfile(step, corners);
    CQNLPt apex;
    apex.x = cx;
    apex.y = cy;
    apex.z = profile.front().second;
    mesh.AddPoint(apex);
    for (size_t i = 1; i < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            const double a = 2.0 * 3.14159265358979 * (s + 0.37) / segments; // no vertex on a slicing plane
            CQNLPt p;
            p.x = cx + profile[i].first * static_cast<float>(std::cos(a));
            p.y = cy + profile[i].first * static_cast<float>(std::sin(a));
            p.z = profile[i].second;
            mesh.AddPoint(p);
        }
    }
    auto ring = [segments](size_t i, int s) { return 1 + static_cast<int>(i - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) {
        CQNLMeshTri t;
        t.v[0] = 0;
        t.v[1] = ring(1, s);
        t.v[2] = ring(1, s + 1);
        mesh.AddTriangle(t);
    }
    for (size_t i = 1; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            CQNLMeshTri a, b;
            a.v[0] = ring(i, s);
            a.v[1] = ring(i + 1, s);
            a.v[2] = ring(i + 1, s + 1);
            b.v[0] = ring(i, s);
            b.v[1] = ring(i + 1, s + 1);
            b.v[2] = ring(i, s + 1);
            mesh.AddTriangle(a);
            mesh.AddTriangle(b);
        }
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// The mesh moved along its vertex normals by the distance (outwards for a stump): the hull of
// a minimum wall around it.
inline CObjTriMesh MovedAlongNormals(const CObjTriMesh& mesh, float distance)
{
    CObjTriMesh out(mesh);
    out.CalcNormals();
    for (CQNLPt& p : out.m_Points) {
        p.x += distance * p.nx;
        p.y += distance * p.ny;
        p.z += distance * p.nz;
    }
    out.CalcNormals();
    out.CalcBoundingBox();
    return out;
}

// The stump's surface as a cloud with outward normals and uniform noise of the given size.
inline void MakeStumpCloud(CObjPtCloud& cloud, float noise, unsigned seed = 7)
{
    CObjTriMesh mesh;
    MakeStumpMesh(mesh, 360, 0.05f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-noise, noise);
    for (const CQNLPt& p : mesh.m_Points) {
        CQNLPt q = p;
        q.x += jitter(random);
        q.y += jitter(random);
        q.z += jitter(random);
        q.state = 0;
        cloud.AddPoint(q);
    }
    cloud.CalcBoundingBox();
}

} // namespace stump_fixtures
