/*
 * Samples the implicit function of a point cloud at lattice points on demand and remembers each
 * result. GetCube looks a cube up through Find and, on a miss, evaluates the cloud and links the
 * new cube in with Insert, which may call Grow. Init has to come first, because sampling reads the
 * cloud, cell size and radius it stores.
 */
#include "meshing/tesk/CTesk_GridHashTable.h"

#include <cmath>
#include <cstdlib>

#include "meshing/tesk/CTesk_PointNormalCloud.h"

CTesk_GridHashTable::CTesk_GridHashTable() : m_Heads(kMinChains, nullptr) {}

CTesk_GridHashTable::~CTesk_GridHashTable() = default;

void CTesk_GridHashTable::Init(CTesk_PointNormalCloud* cloud, float cellSize, float searchRadius)
{
    m_pCloud = cloud;
    m_fCellSize = cellSize;
    m_fSearchRadius = searchRadius;
    const float* box = cloud->GetBox();
    for (int a = 0; a < 3; ++a) {
        const float n = (box[2 * a + 1] - box[2 * a]) / cellSize + 1.0f;
        // NaN, infinite or huge quotients, such as from a cell size of 0, become 0, as converting
        // them to int would be undefined.
        m_n[a] = n >= 0.0f && n < 1e9f ? static_cast<int>(n) : 0;
    }
}

std::size_t CTesk_GridHashTable::Chain(int i, int j, int k) const
{
    // With 6 bits m is 63, so (1, 2, 3) gives 4096 + 128 + 3 = 4227. Indices 1, -1 and 65 share a
    // chain position, which is why Find compares all three indices.
    const std::size_t m = (std::size_t{1} << m_nBits) - 1;
    return ((static_cast<std::size_t>(std::abs(i)) & m) << (2 * m_nBits)) |
           ((static_cast<std::size_t>(std::abs(j)) & m) << m_nBits) | (static_cast<std::size_t>(std::abs(k)) & m);
}

void CTesk_GridHashTable::Grow()
{
    // After the swap m_Heads is the larger, empty table and old holds the chains to relink.
    // m_nBits must rise before Chain is called again.
    std::vector<CTesk_GridCube*> old(8 * m_Heads.size(), nullptr);
    old.swap(m_Heads);
    ++m_nBits;
    for (CTesk_GridCube* head : old)
        for (CTesk_GridCube* cube = head; cube;) {
            CTesk_GridCube* next = cube->next;
            const std::size_t c = Chain(cube->i, cube->j, cube->k);
            cube->next = m_Heads[c];
            m_Heads[c] = cube;
            cube = next;
        }
}

CTesk_GridCube* CTesk_GridHashTable::Find(int i, int j, int k) const
{
    for (CTesk_GridCube* cube = m_Heads[Chain(i, j, k)]; cube; cube = cube->next)
        if (cube->i == i && cube->j == j && cube->k == k)
            return cube;
    return nullptr;
}

void CTesk_GridHashTable::Insert(CTesk_GridCube* cube)
{
    // Growth comes before Chain, whose result depends on m_nBits. The first growth happens when
    // 524288 cubes are already stored.
    if (static_cast<std::size_t>(m_nCubes) >= 2 * m_Heads.size())
        Grow();
    const std::size_t c = Chain(cube->i, cube->j, cube->k);
    cube->next = m_Heads[c];
    m_Heads[c] = cube;
    ++m_nCubes;
}

CTesk_GridCube* CTesk_GridHashTable::GetCube(int i, int j, int k)
{
    if (i < -2 || j < -2 || k < -2 || i > m_n[0] + 2 || j > m_n[1] + 2 || k > m_n[2] + 2)
        return nullptr;
    if (CTesk_GridCube* cube = Find(i, j, k))
        return cube;
    const float* box = m_pCloud->GetBox();
    float value = kMissing;
    if (m_pCloud->CalcImplicitValue(box[0] + i * m_fCellSize, box[2] + j * m_fCellSize, box[4] + k * m_fCellSize,
                                    m_fSearchRadius, value) &&
        std::fabs(value) < 1e-4f)
        value = value > 0.0f ? 1e-4f : -1e-4f;
    // A deque keeps existing elements in place when it grows at the end, so the pointers in the
    // chains and those handed out stay valid.
    CTesk_GridCube* cube = &m_Cubes.emplace_back(i, j, k, value);
    Insert(cube);
    return cube;
}

// May create up to seven cubes and so relink chains, but the cube passed in does not move.
void CTesk_GridHashTable::GetCornerValues(const CTesk_GridCube& cube, float* values, CTesk_GridCube** corners)
{
    static constexpr int kOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    values[0] = cube.value;
    for (int c = 1; c < 8; ++c) {
        CTesk_GridCube* corner = GetCube(cube.i + kOffsets[c][0], cube.j + kOffsets[c][1], cube.k + kOffsets[c][2]);
        values[c] = corner ? corner->value : kMissing;
        if (corners)
            corners[c] = corner;
    }
}
