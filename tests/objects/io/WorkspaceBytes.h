#pragma once
// Workspace files built byte by byte for the reader and command tests: little-endian int32,
// float32 and texts (int32 length, then the bytes), with one object header per layout.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wsbytes {

struct Bytes {
    std::string s;
    Bytes& i32(int32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& u8(uint8_t v) { return raw(&v, 1); }
    Bytes& text(const std::string& t)
    {
        i32(static_cast<int32_t>(t.size()));
        s += t;
        return *this;
    }
    Bytes& raw(const void* p, size_t n)
    {
        s.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        s.append(n, '\0');
        return *this;
    }
    Bytes& operator+=(const Bytes& other)
    {
        s += other.s;
        return *this;
    }
};

// The fields every header starts with.
struct Common {
    std::string name = "Obj", group = "Grp", tag = "Tag";
    int visible = 1, displayMode = 3, pointSize = 2, colour = 0x123456, palette = 9;
    int scanId = 77;
    uint8_t flags = 5;
};

// Start of a file: [version] unused, camera block (zoom 2.5, stored flag 1), object count.
inline Bytes FileStart(int version, bool legacy, int count)
{
    Bytes b;
    if (!legacy)
        b.i32(version);
    b.i32(0);
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float f : axes)
        b.f32(f);
    b.f32(2.5f).f32(40.0f);
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        b.f32(f);
    b.i32(1);
    b.i32(count);
    return b;
}

// Header of the older layout (qws), extended step by step for V1, V3 and V9.
inline Bytes HeaderUpTo(int layout, const Common& c)
{
    Bytes b;
    b.text(c.name).text(c.group).text(c.tag);
    b.i32(c.visible).i32(c.displayMode).i32(c.pointSize).i32(c.colour).i32(c.palette);
    if (layout >= 1)
        b.i32(c.scanId);
    if (layout >= 3)
        b.u8(c.flags);
    if (layout == 9) {
        for (float f : {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            b.f32(f);
        b.f32(10).f32(20).f32(30);
        b.f32(7).f32(8).f32(9);
    }
    return b;
}

// The V17 / V18 header tail after the V3 fields: id, lock, attributes, construction record;
// meshes add the reduced-mesh flag (and record), V18 meshes the vertex-colour byte.
inline Bytes HeaderV17Tail(int id, const std::vector<int>& attributes, const std::string& construction,
                           bool mesh, const Bytes* reduced, bool v18, uint8_t vertexColours)
{
    Bytes b;
    b.i32(id).i32(0);
    b.i32(static_cast<int32_t>(attributes.size()));
    for (int a : attributes)
        b.i32(a);
    b.i32(12).i32(3).text(construction);
    if (mesh) {
        b.i32(reduced ? 1 : 0);
        if (reduced)
            b += *reduced;
        if (v18)
            b.u8(vertexColours);
    }
    return b;
}

// Point-list record: count, 28-byte points (position, normal, state), average distance.
inline Bytes PointList(int n)
{
    Bytes b;
    b.i32(n);
    for (int i = 0; i < n; ++i)
        b.f32(static_cast<float>(i)).f32(1).f32(2).f32(0).f32(0).f32(1).i32(i);
    b.f32(0.5f);
    return b;
}

// The oldest point-list record: count and 24-byte points.
inline Bytes PointListOld(int n)
{
    Bytes b;
    b.i32(n);
    for (int i = 0; i < n; ++i)
        b.f32(static_cast<float>(i)).f32(1).f32(2).f32(0).f32(0).f32(1);
    return b;
}

// One triangle (0, 1, 2) over three points in the mesh record layouts: "old" (24-byte points
// and triangles), "v17" (28-byte points with state, triangles with flag, lengths) and "v18"
// (32-byte points with state and colour).
inline Bytes MeshRecord(const std::string& layout, float x0 = 0)
{
    Bytes b;
    b.i32(3).i32(1);
    const float pts[3][3] = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0, 1, 0}};
    for (const auto& p : pts) {
        b.f32(p[0]).f32(p[1]).f32(p[2]).f32(0).f32(0).f32(1);
        if (layout != "old")
            b.i32(0);
        if (layout == "v18")
            b.i32(0x00FF0000);
    }
    b.i32(0).i32(1).i32(2).f32(0).f32(0).f32(1);
    if (layout != "old")
        b.i32(0).f32(1.0f).f32(1.5f);
    return b;
}

// Sphere record: centre and radius.
inline Bytes Sphere(float r)
{
    Bytes b;
    b.f32(1).f32(2).f32(3).f32(r);
    return b;
}

} // namespace wsbytes
