// Creation of the mesh grid's cubes from the overlap lists, in parallel: each worker owns the
// hash buckets of one residue class and creates the cubes falling into them; the cubes are then
// numbered in the order of their first overlap, exactly as one serial pass would number them,
// whatever the number of threads.

#include <algorithm>

#include "geometry/grids/CQNLMeshGrid.h"

bool CQNLMeshGrid::CreateCubes(const std::vector<std::vector<int>>& lists, size_t total,
                               std::vector<int>& cubeOfOverlap)
{
    // At most 64 parts, so that a byte names the part of an overlap.
    const int nParts = std::clamp(static_cast<int>(lists.size()), 1, 64);
    std::vector<size_t> start(lists.size() + 1, 0);
    for (size_t l = 0; l < lists.size(); ++l)
        start[l + 1] = start[l] + lists[l].size() / 4;
    cubeOfOverlap.assign(total, 0);
    // Per overlap: the part owning its bucket and whether it created the cube; per part the
    // cubes it created, chained through the shared heads by part-local indices.
    std::vector<unsigned char> partOf(total), first(total, 0);
    std::vector<std::vector<CMeshGridCube>> created(nParts);
    std::vector<std::vector<int>> numbered(nParts);
    int error = 0;
#pragma omp parallel for schedule(static, 1) num_threads(nParts)
    for (int part = 0; part < nParts; ++part) {
        try {
            std::vector<CMeshGridCube>& cubes = created[part];
            for (size_t l = 0; l < lists.size(); ++l) {
                const std::vector<int>& list = lists[l];
                for (size_t e = 0; e < list.size(); e += 4) {
                    const int i = list[e + 1], j = list[e + 2], k = list[e + 3];
                    const int bucket = HashOf(i, j, k);
                    if (bucket % nParts != part)
                        continue;
                    const size_t q = start[l] + e / 4;
                    int* link = &m_HashHeads[bucket];
                    while (*link >= 0 && !(cubes[*link].ix == i && cubes[*link].iy == j && cubes[*link].iz == k))
                        link = &cubes[*link].next;
                    int c = *link;
                    if (c < 0) {
                        CMeshGridCube cube;
                        cube.ix = i;
                        cube.iy = j;
                        cube.iz = k;
                        // The link may point into cubes: write it before the vector can move,
                        // and do not read it after.
                        c = static_cast<int>(cubes.size());
                        *link = c;
                        cubes.push_back(cube);
                        first[q] = 1;
                    }
                    ++cubes[c].count;
                    cubeOfOverlap[q] = c;
                    partOf[q] = static_cast<unsigned char>(part);
                }
            }
            numbered[part].resize(cubes.size());
        } catch (...) {
#pragma omp atomic write
            error = -1;
        }
    }
    if (error != 0)
        return false;

    // Global numbers in the order of the cubes' first overlaps.
    int next = 0;
    for (size_t q = 0; q < total; ++q)
        if (first[q])
            numbered[partOf[q]][cubeOfOverlap[q]] = next++;
    m_Cubes.resize(static_cast<size_t>(next));
    const int hashSize = static_cast<int>(m_HashHeads.size());
#pragma omp parallel for schedule(static, 1) num_threads(nParts)
    for (int part = 0; part < nParts; ++part) {
        const std::vector<int>& number = numbered[part];
        for (size_t c = 0; c < created[part].size(); ++c) {
            CMeshGridCube cube = created[part][c];
            if (cube.next >= 0)
                cube.next = number[cube.next];
            m_Cubes[number[c]] = cube;
        }
        for (int bucket = part; bucket < hashSize; bucket += nParts)
            if (m_HashHeads[bucket] >= 0)
                m_HashHeads[bucket] = number[m_HashHeads[bucket]];
    }
    const long long n = static_cast<long long>(total);
#pragma omp parallel for schedule(static) num_threads(nParts)
    for (long long q = 0; q < n; ++q)
        cubeOfOverlap[q] = numbered[partOf[q]][cubeOfOverlap[q]];
    return true;
}
