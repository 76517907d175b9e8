#pragma once
// The lazily sampled lattice of the marching cubes: cube (i, j, k) carries the implicit value at
// lattice point (x min + i c, y min + j c, z min + k c) of the oriented cloud's box, its corner 0.
// Cubes are made on first use and kept in hash chains; the table owns them. Cube (i, j, k) hangs
// in chain ((|i| & m) * 2^(2b) + (|j| & m) * 2^b + (|k| & m)) with m = 2^b - 1, so neighbouring cubes
// have neighbouring chain heads. b starts at 6 (262144 chains) and grows by one (eight times the
// chains) whenever the cubes outnumber the chains twice, so chains stay short on million-cube
// scans. A value above 999997 (kMissing = 999998) means no oriented point lies
// within the search radius of that lattice point.

#include <cstdint>
#include <deque>
#include <vector>

class CTesk_PointNormalCloud;

class CTesk_GridCube {
public:
    CTesk_GridCube(int ci, int cj, int ck, float v) : i(ci), j(cj), k(ck), value(v) {}
    virtual ~CTesk_GridCube() = default;

    int i, j, k;
    float value;
    unsigned char queued = 0;
    CTesk_GridCube* next = nullptr;  // the next cube of its hash chain
};

class CTesk_GridHashTable {
public:
    static constexpr int kMinChains = 64 * 64 * 64;
    static constexpr float kMissing = 999998.0f;

    CTesk_GridHashTable();
    virtual ~CTesk_GridHashTable();
    CTesk_GridHashTable(const CTesk_GridHashTable&) = delete;
    CTesk_GridHashTable& operator=(const CTesk_GridHashTable&) = delete;

    // Keeps the cloud, the cube edge and the search radius; n per axis = int(extent / cell + 1).
    void Init(CTesk_PointNormalCloud* cloud, float cellSize, float searchRadius);
    // The cube, evaluated and inserted on first use; null outside the lattice range (an index
    // below -2, or above n + 2 on its axis). A value whose magnitude is below 1e-4 is stored as
    // 1e-4 when positive and -1e-4 otherwise, so no lattice value is 0.
    CTesk_GridCube* GetCube(int i, int j, int k);
    // Lookup without creation.
    CTesk_GridCube* Find(int i, int j, int k) const;
    // The values of corners 0 to 7 of the cube (kMissing where the lattice ends); with corners,
    // also the cubes whose lattice points they are (null where the lattice ends).
    void GetCornerValues(const CTesk_GridCube& cube, float* values, CTesk_GridCube** corners = nullptr);
    int GetNumCubes() const { return m_nCubes; }

private:
    // Adds a cube of m_Cubes to its chain and counts it.
    void Insert(CTesk_GridCube* cube);
    std::size_t Chain(int i, int j, int k) const;
    // Gives each axis one more bit of chain index (eight times the chains) and relinks every cube.
    void Grow();

    std::deque<CTesk_GridCube> m_Cubes;  // every cube, in creation order
    std::vector<CTesk_GridCube*> m_Heads;
    int m_nBits = 6;  // chain index bits per axis
    CTesk_PointNormalCloud* m_pCloud = nullptr;
    float m_fCellSize = 1.0f;
    float m_fSearchRadius = 1.0f;
    int m_n[3] = {0, 0, 0};
    int m_nCubes = 0;
};
