// What a mesh grid was built from: a fingerprint of its mesh's box, counts and point positions,
// recorded when the grid is built and compared with the mesh as it is later.
#include <cstdint>
#include <cstring>

#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

namespace {

// A bijection of the 64-bit words (an xor-shift, then a multiplication by an odd number).
uint64_t Scramble(uint64_t u, uint64_t odd)
{
    return (u ^ (u >> 29)) * odd;
}

// The finalizer of splitmix64: a bijection that spreads every input bit over the word.
uint64_t Mix(uint64_t u)
{
    u = (u ^ (u >> 30)) * 0xBF58476D1CE4E5B9ull;
    u = (u ^ (u >> 27)) * 0x94D049BB133111EBull;
    return u ^ (u >> 31);
}

uint64_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

} // namespace

uint64_t CQNLMeshGrid::SourceFingerprint(const CObjTriMesh& mesh)
{
    const long long n = static_cast<long long>(mesh.m_Points.size());
    const CQNLPt* P = mesh.m_Points.data();
    // A sum over the points, the same on any number of threads. A point's share is, for its
    // index, a bijection of (x, y) plus one of z: one changed coordinate always changes it.
    uint64_t sum = 0;
#pragma omp parallel for schedule(static) reduction(+ : sum) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    for (long long i = 0; i < n; ++i) {
        const uint64_t index = static_cast<uint64_t>(i);
        sum += Scramble((Bits(P[i].x) | (Bits(P[i].y) << 32)) ^ (index * 0x9E3779B97F4A7C15ull), 0xD6E8FEB86659FD93ull) +
               Scramble(Bits(P[i].z) | (index << 32), 0xA0761D6478BD642Full);
    }
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    uint64_t h = Mix(sum ^ Mix(static_cast<uint64_t>(n) | (static_cast<uint64_t>(mesh.m_Triangles.size()) << 32)));
    for (float v : b)
        h = Mix(h ^ Bits(v));
    return h;
}

bool CQNLMeshGrid::IsBuiltFrom(const CObjTriMesh& mesh) const
{
    return &mesh == m_pMesh && SourceFingerprint(mesh) == m_nSource;
}
