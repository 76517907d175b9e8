#pragma once
// A chewing surface with one groove, built in code: the height field z = -depth g(x) e^(-y^2 / 2s^2)
// over [-2, 2] x [-1.5, 1.5] (g is 1 along the middle of the groove and falls to 0 before its
// ends), as a grid mesh or a grid cloud. The groove runs along the x axis; its floor lies at
// -depth.

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace groove_fixtures {

constexpr float kDepth = 0.3f;
constexpr float kWidth = 0.25f; // s
constexpr float kHalfLength = 1.3f;

inline float GrooveHeight(float x, float y)
{
    const float u = x / kHalfLength;
    const float g = std::exp(-std::pow(u, 8.0f));
    return -kDepth * g * std::exp(-0.5f * y * y / (kWidth * kWidth));
}

inline void MakeGrooveMesh(CObjTriMesh& mesh, float step = 0.05f, float lift = 0.0f)
{
    const int nx = static_cast<int>(std::lround(4.0f / step)) + 1;
    const int ny = static_cast<int>(std::lround(3.0f / step)) + 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            CQNLPt p;
            p.x = -2.0f + step * static_cast<float>(i);
            p.y = -1.5f + step * static_cast<float>(j);
            p.z = GrooveHeight(p.x, p.y) + lift;
            mesh.AddPoint(p);
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i, b = a + 1, c = a + nx + 1, d = a + nx;
            CQNLMeshTri t1, t2;
            t1.v[0] = a, t1.v[1] = b, t1.v[2] = c;
            t2.v[0] = a, t2.v[1] = c, t2.v[2] = d;
            mesh.AddTriangle(t1);
            mesh.AddTriangle(t2);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// The grooved top of a block 3 mm high, closed by its walls and its bottom, so that the
// outside of the cloud is clear; points about `step` apart.
inline void MakeGrooveCloud(CObjPtCloud& cloud, float step = 0.05f, float lift = 0.0f)
{
    auto add = [&](float x, float y, float z) {
        CQNLPt p;
        p.x = x;
        p.y = y;
        p.z = z + lift;
        p.state = 5;
        p.nz = 1.0f;
        cloud.AddPoint(p);
    };
    const int nx = static_cast<int>(std::lround(4.0f / step)), ny = static_cast<int>(std::lround(3.0f / step));
    const int nz = static_cast<int>(std::lround(3.0f / step));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float x = -2.0f + step * static_cast<float>(i), y = -1.5f + step * static_cast<float>(j);
            add(x, y, GrooveHeight(x, y));
            add(x, y, -3.0f);
        }
    for (int k = 1; k < nz; ++k) {
        const float z = -step * static_cast<float>(k);
        for (int i = 0; i <= nx; ++i) {
            add(-2.0f + step * static_cast<float>(i), -1.5f, z);
            add(-2.0f + step * static_cast<float>(i), 1.5f, z);
        }
        for (int j = 1; j < ny; ++j) {
            add(-2.0f, -1.5f + step * static_cast<float>(j), z);
            add(2.0f, -1.5f + step * static_cast<float>(j), z);
        }
    }
    cloud.CalcBoundingBox();
}

} // namespace groove_fixtures
