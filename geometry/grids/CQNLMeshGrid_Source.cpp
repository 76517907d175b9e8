// What a mesh grid was built from: a fingerprint of its mesh's box, counts and point positions,
// recorded when the grid is built and compared with the mesh as it is later; and a hash of
// what the build made.
#include <cstdint>
#include <cstring>

#include "core/model/QnlFnv1a.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/CQNLRayTree.h"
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

uint64_t CQNLMeshGrid::Fingerprint() const
{
    CFnv1a h;
    h.Add(m_Box, sizeof m_Box);
    h.Add(m_n, sizeof m_n);
    h.AddValue(m_fCubeSize);
    h.AddValue(m_bListsAll);
    h.AddValue(m_HashBits);
    for (const CMeshGridCube& c : m_Cubes) {
        const int fields[6] = {c.ix, c.iy, c.iz, c.next, c.first, c.count};
        h.Add(fields, sizeof fields);
    }
    h.Add(m_HashHeads.data(), sizeof(int) * m_HashHeads.size());
    h.Add(m_BucketUsed.data(), sizeof(uint64_t) * m_BucketUsed.size());
    h.Add(m_TriIndices.data(), sizeof(int) * m_TriIndices.size());
    h.Add(m_TriSpheres.data(), sizeof(float) * m_TriSpheres.size());
    h.Add(m_TriPlanes.data(), sizeof(float) * m_TriPlanes.size());
    h.Add(m_CubeBounds.data(), sizeof(float) * m_CubeBounds.size());
    if (const CQNLRayTree* tree = m_RayTree.load(std::memory_order_acquire))
        h.AddValue(tree->Fingerprint());
    return h.Value();
}
