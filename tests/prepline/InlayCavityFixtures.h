#pragma once
// A synthetic inlay preparation opening towards +z: a box-shaped cavity whose outline is a
// rounded rectangle (half sides kHalfX, kHalfY, corner radius kCornerRadius) cut into a block
// whose top lies at kRimHeight. The floor (z = 0) runs into the vertical wall through a rounded
// edge of radius kFloorRounding; a 45-degree bevel of width kBevel joins the wall to the top, so
// that the preparation line (the outer edge of the bevel, the rim) lies at kRimHeight, kBevel
// outside the outline. The block's top reaches kTopWidth beyond the outline; it is open below,
// like a scan. Built ring by ring around the cavity axis (the z axis through (cx, cy)) with a
// little noise along z.

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace inlay_fixtures {

constexpr float kHalfX = 2.4f;
constexpr float kHalfY = 1.8f;
constexpr float kCornerRadius = 0.8f;
constexpr float kFloorRounding = 0.4f;
constexpr float kBevel = 0.05f;
constexpr float kRimHeight = 2.0f;
constexpr float kTopWidth = 3.0f;

// Distance from the centre to the rounded-rectangle outline along the unit direction (c, s).
inline float OutlineRadius(float c, float s)
{
    // Bisection on the ray: inside while the rounded-box distance is negative.
    auto inside = [](float x, float y) {
        const float qx = std::fabs(x) - (kHalfX - kCornerRadius), qy = std::fabs(y) - (kHalfY - kCornerRadius);
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - kCornerRadius < 0.0f;
    };
    float lo = 0.0f, hi = kHalfX + kHalfY;
    for (int k = 0; k < 40; ++k) {
        const float mid = (lo + hi) / 2.0f;
        (inside(mid * c, mid * s) ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0f;
}

// The profile (offset from the outline, height) from the floor at offset -floorLength outward,
// sampled about every step mm (the same count for every floor length).
inline std::vector<std::pair<float, float>> ProfileSamples(float floorLength, float step)
{
    std::vector<std::pair<float, float>> out;
    const int floorSteps = static_cast<int>(std::ceil(1.5f / step));
    for (int k = 0; k < floorSteps; ++k) {
        const float t = static_cast<float>(k) / floorSteps;
        out.emplace_back(-floorLength + t * (floorLength - kFloorRounding), 0.0f);
    }
    const int cornerSteps = static_cast<int>(std::ceil(1.5708f * kFloorRounding / step));
    for (int k = 0; k < cornerSteps; ++k) {
        const float a = 1.5708f * static_cast<float>(k) / cornerSteps;
        out.emplace_back(-kFloorRounding + kFloorRounding * std::sin(a), kFloorRounding * (1.0f - std::cos(a)));
    }
    const float wallTop = kRimHeight - kBevel;
    const int wallSteps = static_cast<int>(std::ceil((wallTop - kFloorRounding) / step));
    for (int k = 0; k < wallSteps; ++k)
        out.emplace_back(0.0f, kFloorRounding + (wallTop - kFloorRounding) * k / wallSteps);
    const int bevelSteps = std::max(2, static_cast<int>(std::ceil(1.4142f * kBevel / step)));
    for (int k = 0; k < bevelSteps; ++k)
        out.emplace_back(kBevel * k / bevelSteps, wallTop + kBevel * k / bevelSteps);
    const int topSteps = static_cast<int>(std::ceil((kTopWidth - kBevel) / step));
    for (int k = 0; k <= topSteps; ++k)
        out.emplace_back(kBevel + (kTopWidth - kBevel) * k / topSteps, kRimHeight);
    return out;
}

// The cavity block as a mesh: a centre vertex, then one ring of profile samples per angle step;
// triangles face up (out of the block). noise is the largest random shift along z.
inline void MakeInlayMesh(CObjTriMesh& mesh, int segments = 360, float step = 0.06f, float noise = 0.005f,
                          float cx = 0.0f, float cy = 0.0f)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-noise, noise);
    CQNLPt centre;
    centre.x = cx;
    centre.y = cy;
    mesh.AddPoint(centre);
    int rows = 0;
    for (int s = 0; s < segments; ++s) {
        const float a = 6.2831853f * static_cast<float>(s) / segments;
        const float c = std::cos(a), sn = std::sin(a);
        const float r = OutlineRadius(c, sn);
        const std::vector<std::pair<float, float>> profile = ProfileSamples(r - 0.05f, step);
        rows = static_cast<int>(profile.size());
        for (const auto& [d, z] : profile) {
            CQNLPt p;
            p.x = cx + (r + d) * c;
            p.y = cy + (r + d) * sn;
            p.z = z + (noise > 0.0f ? jitter(random) : 0.0f);
            mesh.AddPoint(p);
        }
    }
    auto at = [rows, segments](int s, int k) { return 1 + (s % segments) * rows + k; };
    for (int s = 0; s < segments; ++s) {
        CQNLMeshTri fan;
        fan.v[0] = 0;
        fan.v[1] = at(s, 0);
        fan.v[2] = at(s + 1, 0);
        mesh.AddTriangle(fan);
        for (int k = 0; k + 1 < rows; ++k) {
            CQNLMeshTri t, u;
            t.v[0] = at(s, k);
            t.v[1] = at(s, k + 1);
            t.v[2] = at(s + 1, k + 1);
            u.v[0] = at(s, k);
            u.v[1] = at(s + 1, k + 1);
            u.v[2] = at(s + 1, k);
            mesh.AddTriangle(t);
            mesh.AddTriangle(u);
        }
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// The same block as a point cloud (the vertices with their normals).
inline void MakeInlayCloud(CObjPtCloud& cloud, int segments = 360, float step = 0.06f, float noise = 0.005f)
{
    CObjTriMesh mesh;
    MakeInlayMesh(mesh, segments, step, noise);
    cloud.m_Points = mesh.m_Points;
    cloud.CalcBoundingBox();
}

// Horizontal distance of a point from the rim (the outline moved kBevel outward), measured
// along the ray from the centre.
inline float RimDistance(const CQNLPt& p, float cx = 0.0f, float cy = 0.0f)
{
    const float dx = p.x - cx, dy = p.y - cy;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r <= 0.0f)
        return kHalfX;
    return std::fabs(r - (OutlineRadius(dx / r, dy / r) + kBevel));
}

} // namespace inlay_fixtures
