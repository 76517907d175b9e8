// The retention elements of the library: closed surfaces of revolution about the z axis,
// standing on z = 0, of our own proportions. The retention dialog cuts them 1.5 mm below the
// surface point and lets the rest stand out of the model, so every part is 6 to 6.5 mm high.
#include <algorithm>
#include <cmath>
#include <functional>

#include "casting/library/CastLibraryParts.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kSegments = 48;
constexpr float kLevelStep = 0.1f;

CQNLPt Point(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.colour = 0xC0C0C0;
    p.state = 0;
    return p;
}

void Triangle(CObjTriMesh* mesh, int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.flag = 0;
    mesh->AddTriangle(t);
}

// The surface swept by the radius profile r(z), 0 < z < height, closed by a fan at each end
// (a flat disc where the radius ends above 0, a pole where it ends at 0). Outward triangles.
int MakeSurfaceOfRevolution(const std::function<float(float)>& radius, float height, CObjTriMesh* mesh)
{
    const int levels = std::max(2, static_cast<int>(std::lround(height / kLevelStep)));
    mesh->AddPoint(Point(0, 0, 0));
    for (int k = 0; k <= levels; ++k) {
        const float z = height * static_cast<float>(k) / static_cast<float>(levels);
        const float r = std::max(0.02f, radius(z));
        for (int j = 0; j < kSegments; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / kSegments;
            mesh->AddPoint(Point(r * std::cos(a), r * std::sin(a), z));
        }
    }
    const int top = mesh->GetNumPoints();
    mesh->AddPoint(Point(0, 0, height));
    auto ring = [](int k, int j) { return 1 + k * kSegments + (j % kSegments); };
    for (int j = 0; j < kSegments; ++j) {
        Triangle(mesh, 0, ring(0, j + 1), ring(0, j));
        for (int k = 0; k < levels; ++k) {
            Triangle(mesh, ring(k, j), ring(k, j + 1), ring(k + 1, j + 1));
            Triangle(mesh, ring(k, j), ring(k + 1, j + 1), ring(k + 1, j));
        }
        Triangle(mesh, top, ring(levels, j), ring(levels, j + 1));
    }
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return mesh->GetNumTriangles() > 0 ? 0 : -1;
}

// A quarter circle of the radius rounding a profile's end over the length `round`.
float Rounded(float r, float distanceFromEnd, float round)
{
    if (distanceFromEnd >= round)
        return r;
    const float d = round - distanceFromEnd;
    return r - round + std::sqrt(std::max(0.0f, round * round - d * d));
}

} // namespace

// A cylinder of 1 mm radius, 6 mm high, its top edge rounded by 0.4 mm.
int MakeRetentionCylinder(CObjTriMesh* mesh)
{
    const float height = 6.0f;
    return MakeSurfaceOfRevolution([height](float z) { return Rounded(1.0f, height - z, 0.4f); }, height, mesh);
}

// Three balls of 1.1 mm radius strung on a stem of 0.55 mm radius, 6.5 mm high in all.
int MakeRetentionBalls(CObjTriMesh* mesh)
{
    const float height = 6.5f, ball = 1.1f;
    const float centres[3] = {1.4f, 3.4f, height - ball};
    return MakeSurfaceOfRevolution(
        [&](float z) {
            float r = 0.55f;
            for (const float c : centres)
                r = std::max(r, std::sqrt(std::max(0.0f, ball * ball - (z - c) * (z - c))));
            return z > centres[2] ? std::sqrt(std::max(0.0f, ball * ball - (z - centres[2]) * (z - centres[2]))) : r;
        },
        height, mesh);
}

// A stem of 0.7 mm radius with three rings of 1.4 mm radius and about 0.5 mm thickness, 6 mm
// high, its top rounded.
int MakeRetentionRings(CObjTriMesh* mesh)
{
    const float height = 6.0f;
    const float rings[3] = {1.6f, 3.2f, 4.8f};
    return MakeSurfaceOfRevolution(
        [&](float z) {
            float r = 0.7f;
            for (const float c : rings)
                r += 0.7f * std::exp(-(z - c) * (z - c) / (0.2f * 0.2f));
            return Rounded(r, height - z, 0.5f);
        },
        height, mesh);
}
