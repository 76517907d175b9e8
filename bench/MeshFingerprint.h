#pragma once
// A 64-bit fingerprint (FNV-1a) of a mesh's vertex coordinates (their bits) and triangle corner
// indices, in order: two meshes with the same fingerprint are, for any test's purpose, the same
// points and triangles bit for bit.
#include <cstdint>
#include <cstring>

#include "objects/CObjTriMesh.h"

inline uint64_t MeshFingerprint(const CObjTriMesh& mesh)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* data, size_t bytes) {
        const unsigned char* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    for (const CQNLPt& p : mesh.m_Points) {
        const float xyz[3] = {p.x, p.y, p.z};
        add(xyz, sizeof xyz);
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        add(t.v, sizeof t.v);
    return h;
}
