#pragma once
// A synthetic implant top built in code, with its connection border and index notch.

#include <cmath>

#include "objects/CObjTriMesh.h"

namespace implant_fixtures {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSectors = 120;

// The top ring at z = 0 from the hole (radius r, sectors 0 .. 4 pushed out by the notch) out to
// 3 mm, then the shaft down to z = -3; the bottom stays open. Faces point up and out.
inline void MakeImplant(CObjTriMesh& mesh, float hole, float notch)
{
    const float radii[] = {hole, 2.3f, 2.7f, 3.0f, 3.0f, 3.0f, 3.0f};
    const float heights[] = {0, 0, 0, 0, -1, -2, -3};
    const int rings = 7;
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < kSectors; ++k) {
            const double phi = 2.0 * kPi * k / kSectors;
            const float r = radii[i] + (i == 0 && k <= 4 ? notch : 0.0f);
            CQNLPt p;
            p.x = static_cast<float>(r * std::cos(phi));
            p.y = static_cast<float>(r * std::sin(phi));
            p.z = heights[i];
            mesh.AddPoint(p);
        }
    for (int i = 0; i + 1 < rings; ++i)
        for (int k = 0; k < kSectors; ++k) {
            const int a = i * kSectors + k, b = i * kSectors + (k + 1) % kSectors;
            const int c = a + kSectors, d = b + kSectors;
            CQNLMeshTri t1, t2;
            t1.v[0] = a, t1.v[1] = c, t1.v[2] = d;
            t2.v[0] = a, t2.v[1] = d, t2.v[2] = b;
            mesh.AddTriangle(t1);
            mesh.AddTriangle(t2);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

} // namespace implant_fixtures
