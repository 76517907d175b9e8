#pragma once
// Synthetic CT volumes made in code: a grey value per voxel from an analytic shape (a sphere or
// a torus, bright inside), written as a ".rek" voxel model file or as a numbered bitmap series.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "core/model/CQNLPt.h"

namespace ct_volume {

// Grey value 0..1 of voxel (column, row, slice).
using GreyFn = std::function<float(int c, int r, int k)>;

struct Volume {
    int width = 0, height = 0, slices = 0;
    int bits = 8;
    std::vector<uint16_t> raw;  // (k x height + r) x width + c, full scale 255 or 65535
    uint16_t At(int c, int r, int k) const { return raw[(size_t(k) * height + r) * width + c]; }
    float Grey(int c, int r, int k) const { return At(c, r, k) / (bits == 8 ? 255.0f : 65535.0f); }
};

inline Volume MakeVolume(int width, int height, int slices, int bits, const GreyFn& grey)
{
    Volume v{width, height, slices, bits, {}};
    v.raw.resize(size_t(width) * height * slices);
    const float full = bits == 8 ? 255.0f : 65535.0f;
    for (int k = 0; k < slices; ++k)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const float g = std::fmin(1.0f, std::fmax(0.0f, grey(c, r, k)));
                v.raw[(size_t(k) * height + r) * width + c] = uint16_t(std::lround(g * full));
            }
    return v;
}

// Signed distance (voxel units, negative inside) of a sphere and of a torus about the z axis
// centred at (cx, cy, cz).
inline float SphereDistance(float x, float y, float z, float cx, float cy, float cz, float radius)
{
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz)) - radius;
}
inline float TorusDistance(float x, float y, float z, float cx, float cy, float cz, float major, float minor)
{
    const float q = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - major;
    return std::sqrt(q * q + (z - cz) * (z - cz)) - minor;
}

// A smooth grey ramp across the surface: 0.5 on it, 0.5 - d / 4 clamped (bright inside), so
// linear interpolation at level 0.5 finds the surface within a fraction of a voxel.
inline float RampGrey(float distance) { return std::fmin(1.0f, std::fmax(0.0f, 0.5f - distance / 4.0f)); }

inline Volume MakeSphere(int n, int bits, float radius)
{
    const float c = (n - 1) / 2.0f;
    return MakeVolume(n, n, n, bits, [&](int i, int j, int k) { return RampGrey(SphereDistance(i, j, k, c, c, c, radius)); });
}

inline Volume MakeTorus(int n, int bits, float major, float minor)
{
    const float c = (n - 1) / 2.0f;
    return MakeVolume(n, n, n, bits, [&](int i, int j, int k) { return RampGrey(TorusDistance(i, j, k, c, c, c, major, minor)); });
}

inline void PutLE(std::vector<unsigned char>& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The bytes of a ".rek" file: the 2048-byte header (sizes, bits, pixel size and slice distance
// in micrometres) and the slices.
inline std::vector<unsigned char> RekBytes(const Volume& v, float pixelMicrons, float sliceMicrons)
{
    const int bytes = v.bits / 8;
    std::vector<unsigned char> b(2048 + v.raw.size() * bytes, 0);
    PutLE(b, 0, uint32_t(v.width), 2);
    PutLE(b, 2, uint32_t(v.height), 2);
    PutLE(b, 4, uint32_t(v.bits), 2);
    PutLE(b, 6, uint32_t(v.slices), 2);
    uint32_t bits;
    std::memcpy(&bits, &pixelMicrons, 4);
    PutLE(b, 584, bits, 4);
    std::memcpy(&bits, &sliceMicrons, 4);
    PutLE(b, 588, bits, 4);
    for (size_t i = 0; i < v.raw.size(); ++i)
        PutLE(b, 2048 + i * bytes, v.raw[i], bytes);
    return b;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The ".rek" voxel model a CT of a stone model would give of a scanned surface: bright below
// the surface, dark above it. Each column of voxels takes the highest point of the surface over
// itself and its eight neighbours (which closes the columns between sparse points) and its edge
// (grey 0.5) lies half a voxel above that point, so that every point on top of the surface has
// an edge to move to; columns under no point are dark. The reader centres the grid on the
// origin: the grid is 128 voxels square, the voxel side fitted to the surface's reach in x and
// y, with as many slices as hold its reach in z, each with a margin of three voxels.
inline std::vector<unsigned char> RekBelowSurface(const std::vector<CQNLPt>& points)
{
    constexpr int kSide = 128;
    float reachXY = 0, reachZ = 0;
    for (const CQNLPt& p : points) {
        reachXY = std::fmax(reachXY, std::fmax(std::fabs(p.x), std::fabs(p.y)));
        reachZ = std::fmax(reachZ, std::fabs(p.z));
    }
    const float s = std::fmax(reachXY, 1e-3f) / (kSide / 2.0f - 4.0f);
    const int slices = std::min(2 * int(std::ceil(reachZ / s)) + 7, 1024);
    const float x0 = -(kSide - 1) * s / 2, z0 = -(slices - 1) * s / 2;
    std::vector<float> top(size_t(kSide) * kSide, -1e30f);
    for (const CQNLPt& p : points) {
        const int i = int(std::lround((p.x - x0) / s)), j = int(std::lround((p.y - x0) / s));
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di)
                if (i + di >= 0 && i + di < kSide && j + dj >= 0 && j + dj < kSide)
                    top[size_t(j + dj) * kSide + i + di] = std::fmax(top[size_t(j + dj) * kSide + i + di], p.z);
    }
    const Volume v = MakeVolume(kSide, kSide, slices, 8, [&](int i, int j, int k) {
        const float h = top[size_t(j) * kSide + i];
        return h < -1e29f ? 0.0f : RampGrey((z0 + k * s - h) / s - 0.5f);
    });
    return RekBytes(v, s * 1000.0f, s * 1000.0f);
}

} // namespace ct_volume

#include "tests/support/MeshEdgeCensus.h"

namespace ct_volume {

// What the surface tests check of a CT mesh: the edge census, vertices at one position more
// than once, and the Euler characteristic V - E + F.
struct SurfaceReport {
    EdgeCensus edges;
    int duplicates = 0;
    int euler = 0;
};

inline SurfaceReport InspectSurface(const CObjTriMesh& mesh)
{
    SurfaceReport report;
    report.edges = CountEdges(mesh);
    std::map<std::tuple<float, float, float>, int> positions;
    for (const CQNLPt& p : mesh.m_Points)
        if (++positions[{p.x, p.y, p.z}] == 2)
            ++report.duplicates;
    std::map<std::pair<int, int>, int> edges;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            edges[{std::min(t.v[k], t.v[(k + 1) % 3]), std::max(t.v[k], t.v[(k + 1) % 3])}] = 1;
    report.euler = mesh.GetNumPoints() - int(edges.size()) + mesh.GetNumTriangles();
    return report;
}

} // namespace ct_volume
