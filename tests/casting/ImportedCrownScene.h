#pragma once
// The scene of the crown import tests: the upper intra-oral scan laid base down as the model,
// and a crown made for a molar of it as a crown designed elsewhere would be: its fitting
// surface is the tooth above a level plane 5 mm under the cusp tip (the preparation), sampled
// on a regular grid of rays, and its outside a plain upright cylinder with a round top. The
// crown is made seated, so a test moves it away by a known transform and expects the alignment
// to bring it back.

#include <algorithm>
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
};

// The crown over the model's tooth around the axis point (the centre of the margin plane):
// inside, rows of rays from the axis point, from straight up (the apex) to level (the margin),
// each ring `around` rays; outside, a wall starting 0.3 mm outside the inner margin (the level
// margin land between) that flares out to an upright cylinder 1 mm wider than the widest inner
// point, reaching 1 mm above the apex, with a round top. False when a
// ray misses the model.
inline bool SampleCrown(CObjTriMesh& model, const float* axis, int rows, int around, CObjTriMesh& crown)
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
    // The outside: the inside widened by 15 % about the axis point, joined at the margin by a
    // level land.
    const int n = crown.GetNumPoints();
    for (int v = 0; v < n; ++v) {
        CQNLPt q = crown.m_Points[static_cast<size_t>(v)];
        q.x = axis[0] + 1.15f * (q.x - axis[0]);
        q.y = axis[1] + 1.15f * (q.y - axis[1]);
        q.z = axis[2] + 1.15f * (q.z - axis[2]);
        crown.AddPoint(q);
    }
    const int innerTriangles = crown.GetNumTriangles();
    for (int t = 0; t < innerTriangles; ++t) {
        const CQNLMeshTri tri = crown.m_Triangles[static_cast<size_t>(t)];
        AddTestTriangle(crown, tri.v[0] + n, tri.v[2] + n, tri.v[1] + n);
    }
    for (int i = 0; i < around; ++i) {
        const int a = inner(rows, i), b = inner(rows, i + 1);
        AddTestTriangle(crown, a, b, b + n);
        AddTestTriangle(crown, a, b + n, a + n);
    }
    crown.DropDerivedData();
    crown.CalcBoundingBox();
    crown.CalcNormals();
    return true;
}

// False when the scan cannot be read or the crown cannot be sampled.
inline bool MakeImportedCrownScene(ImportedCrownScene& scene, float depth = 5.0f)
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
    return SampleCrown(scene.model, axis, 24, 128, scene.crown);
}
