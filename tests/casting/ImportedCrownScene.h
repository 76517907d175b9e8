#pragma once
// The scene of the crown import tests: the upper intra-oral scan laid base down as the model,
// and a crown made for a molar of it as a crown designed elsewhere would be: its fitting
// surface is the tooth above a level plane 2 mm under the cusp tip (the preparation; deeper,
// the rays leave the tooth between its neighbours), sampled on a regular grid of rays; its
// outside meets it in a knife-edge margin, hangs as a sleeve round the tooth and rises as an
// upright cylinder with a round top, so that, as on a real crown, the walls outweigh the top and
// the surface's centre lies in the open hollow. The crown is made seated, so a test moves it
// away by a known transform and expects the alignment to bring it back.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/BaseDownScan.h"

struct ImportedCrownScene {
    CObjTriMesh model;
    // The crown seated on its tooth, and the tooth's highest point (where the user picks).
    CObjTriMesh crown;
    float tip[3] = {0, 0, 0};
    // The height of the margin plane.
    float margin = 0;
};

// The crown over the model's tooth around the axis point (the centre of the margin plane):
// inside, rows of rays from the axis point, from straight up (the apex) to level (the margin),
// each ring `around` rays; outside, from the margin, two rows rising outward, a half turn over to
// a sleeve 6 mm down, a round rim out to an upright cylinder 2.5 mm wider than the widest inner
// point, its wall up to `height` mm over the margin plane and a round top. The margin is the
// only sharp edge, also when the mesh is cut finer. False when a ray misses the model.
inline bool SampleCrown(CObjTriMesh& model, const float* axis, int rows, int around, float height, CObjTriMesh& crown)
{
    model.UpdateMeshGrid(model.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = model.GetMeshGrid();
    crown.Clear();
    auto cast = [&](double phi, double theta, CQNLPt& p) {
        const float d[3] = {static_cast<float>(std::sin(phi) * std::cos(theta)),
                            static_cast<float>(std::sin(phi) * std::sin(theta)), static_cast<float>(std::cos(phi))};
        int triangle = -1;
        float hit[3];
        grid->FirstHitOnRay(axis, d, triangle, hit);
        p.x = hit[0], p.y = hit[1], p.z = hit[2];
        return triangle >= 0;
    };
    CQNLPt apex;
    if (!cast(0, 0, apex))
        return false;
    crown.AddPoint(apex);
    float widest = 0;
    for (int k = 1; k <= rows; ++k)
        for (int i = 0; i < around; ++i) {
            CQNLPt p;
            if (!cast(std::numbers::pi / 2 * std::pow(static_cast<double>(k) / rows, 0.25), 2 * std::numbers::pi * i / around, p))
                return false;
            if (k == rows)
                p.z = axis[2];
            widest = std::max(widest, std::hypot(p.x - axis[0], p.y - axis[1]));
            crown.AddPoint(p);
        }
    auto inner = [&](int k, int i) { return 1 + (k - 1) * around + (i % around); };
    for (int i = 0; i < around; ++i)
        AddTestTriangle(crown, 0, inner(1, i + 1), inner(1, i));
    for (int k = 1; k < rows; ++k)
        for (int i = 0; i < around; ++i) {
            AddTestTriangle(crown, inner(k, i), inner(k + 1, i + 1), inner(k + 1, i));
            AddTestTriangle(crown, inner(k, i), inner(k, i + 1), inner(k + 1, i + 1));
        }
    // The outside, ring by ring from the margin.
    const float radius = widest + 2.5f, round = 2.0f, sleeve = 6.0f, wallTop = axis[2] + height - round;
    std::vector<int> rings;
    auto rowFromMargin = [&](float out, float down, float rim) {
        rings.push_back(crown.GetNumPoints());
        for (int i = 0; i < around; ++i) {
            CQNLPt q = crown.m_Points[static_cast<size_t>(inner(rows, i))];
            const float r = std::hypot(q.x - axis[0], q.y - axis[1]);
            const float to = r + out + (radius - r - out) * rim;
            q.x = axis[0] + (q.x - axis[0]) * to / r;
            q.y = axis[1] + (q.y - axis[1]) * to / r;
            q.z = axis[2] - down;
            crown.AddPoint(q);
        }
    };
    // (out, down) from the margin: two rows of the flare, a half turn of radius 0.5 mm over to
    // straight down, the sleeve, then the rim out to the cylinder.
    const double lift = std::atan2(0.75, 0.6);
    std::vector<std::array<float, 2>> profile{{0.3f, -0.375f}, {0.6f, -0.75f}};
    for (int k = 1; k <= 12; ++k) {
        // The tangent turns from the flare's direction (up and out) through level to down.
        const double t = lift + (std::numbers::pi - lift) * k / 12;
        const std::array<float, 2> last = profile.back();
        const double step = 0.5 * (std::numbers::pi - lift) / 12;
        profile.push_back({last[0] + static_cast<float>(step * std::sin(t)), last[1] - static_cast<float>(step * std::cos(t))});
    }
    const float sleeveOut = profile.back()[0];
    for (const float down : {1.5f, 3.0f, 4.5f, sleeve})
        profile.push_back({sleeveOut, down});
    for (const auto& [out, down] : profile)
        rowFromMargin(out, down, 0.0f);
    for (int j = 1; j <= 16; ++j) {
        const double a = std::numbers::pi * j / 16;
        rowFromMargin(sleeveOut, sleeve + static_cast<float>(std::sin(a)), 0.5f * static_cast<float>(1 - std::cos(a)));
    }
    auto ring = [&](float r, float z) {
        rings.push_back(crown.GetNumPoints());
        for (int i = 0; i < around; ++i) {
            const double a = 2 * std::numbers::pi * i / around;
            CQNLPt q{};
            q.x = axis[0] + r * static_cast<float>(std::cos(a));
            q.y = axis[1] + r * static_cast<float>(std::sin(a));
            q.z = z;
            crown.AddPoint(q);
        }
    };
    ring(radius, wallTop);
    for (int step = 1; step <= 4; ++step) {
        const double a = std::numbers::pi / 2 * step / 4;
        ring(radius - round + round * static_cast<float>(std::cos(a)), wallTop + round * static_cast<float>(std::sin(a)));
    }
    CQNLPt top{};
    top.x = axis[0], top.y = axis[1], top.z = axis[2] + height;
    const int centre = crown.GetNumPoints();
    crown.AddPoint(top);
    auto band = [&](auto from, auto to) {
        for (int i = 0; i < around; ++i) {
            const int a = from(i), b = from(i + 1), c = to(i), d = to(i + 1);
            AddTestTriangle(crown, a, b, d);
            AddTestTriangle(crown, a, d, c);
        }
    };
    band([&](int i) { return inner(rows, i); }, [&](int i) { return rings[0] + i % around; });
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        band([&](int i) { return rings[r] + i % around; }, [&](int i) { return rings[r + 1] + i % around; });
    for (int i = 0; i < around; ++i)
        AddTestTriangle(crown, rings.back() + i, rings.back() + (i + 1) % around, centre);
    crown.DropDerivedData();
    crown.CalcBoundingBox();
    crown.CalcNormals();
    return true;
}

// False when the scan cannot be read or the crown cannot be sampled.
inline bool MakeImportedCrownScene(ImportedCrownScene& scene, float depth = 2.0f)
{
    if (!ReadDentalScan("upper_ios_100k.stl", scene.model) || !TurnBaseDown(scene.model))
        return false;
    // A molar: the highest point in the arch's last fifth along x.
    float box[6];
    scene.model.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const CQNLPt* top = nullptr;
    for (const CQNLPt& p : scene.model.m_Points)
        if (p.x < box[0] + 0.2f * (box[1] - box[0]) && (!top || p.z > top->z))
            top = &p;
    scene.tip[0] = top->x, scene.tip[1] = top->y, scene.tip[2] = top->z;
    // The axis point: under the tip, moved to the middle of the tooth's section at the margin.
    float axis[3] = {top->x, top->y, top->z - depth};
    const CQNLMeshGrid* grid = nullptr;
    scene.model.UpdateMeshGrid(scene.model.GetAverageEdgeLength());
    grid = scene.model.GetMeshGrid();
    for (int pass = 0; pass < 3; ++pass) {
        float sum[2] = {0, 0};
        for (int i = 0; i < 8; ++i) {
            const float d[3] = {static_cast<float>(std::cos(i * std::numbers::pi / 4)),
                                static_cast<float>(std::sin(i * std::numbers::pi / 4)), 0};
            int triangle = -1;
            float hit[3];
            grid->FirstHitOnRay(axis, d, triangle, hit);
            if (triangle < 0)
                return false;
            sum[0] += hit[0] / 8, sum[1] += hit[1] / 8;
        }
        axis[0] = sum[0], axis[1] = sum[1];
    }
    scene.margin = axis[2];
    return SampleCrown(scene.model, axis, 24, 128, 4.0f, scene.crown);
}
