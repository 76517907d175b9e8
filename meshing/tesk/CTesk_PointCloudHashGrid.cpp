/*
 * Spreads the points of a cloud over cubic cells reached through a fixed bucket table, then either
 * walks the cells to give one point for each or searches for the point nearest to a position.
 * Build has to run first, because it stores the box and cell counts that Clamp needs to turn
 * coordinates into indices. GetCell is the way to a cell by its indices and creates it when
 * absent. Both walks share one cursor, so representatives and centroids cannot be fetched in
 * alternation as two independent walks.
 */
#include "meshing/tesk/CTesk_PointCloudHashGrid.h"

#include <cmath>
#include <cstdlib>

#include "meshing/tesk/CTesk_PointCloud.h"

CTesk_PointCloudHashGrid::CTesk_PointCloudHashGrid(CTesk_PointCloud* cloud, float cellSize)
    : m_Buckets(new std::unique_ptr<std::vector<Cell*>>[kBuckets]), m_pCloud(cloud), m_fCellSize(cellSize)
{
}

CTesk_PointCloudHashGrid::~CTesk_PointCloudHashGrid()
{
    // The smart pointers free the table and its vectors, but the cells are held by raw pointers
    // and need this loop. The points stay alive.
    for (int b = 0; b < kBuckets; ++b)
        if (m_Buckets[b])
            for (Cell* c : *m_Buckets[b])
                delete c;
}

void CTesk_PointCloudHashGrid::Build()
{
    const float* box = m_pCloud->GetBox();
    for (int a = 0; a < 6; ++a)
        m_Box[a] = box[a];
    for (int a = 0; a < 3; ++a) {
        const float n = std::ceil(std::fabs(box[2 * a + 1] - box[2 * a]) / m_fCellSize);
        // An extent of 10 with cells of 3 gives ceil(3.33) = 4. A flat axis (0), or the NaN or
        // infinity that a zero cell size produces, fails the range test and falls back to 1 cell.
        m_n[a] = n >= 1.0f && n < 2e9f ? static_cast<int>(n) : 1;
    }
    for (CTesk_Point* p : m_pCloud->GetPoints())
        GetCell(Clamp(0, p->x), Clamp(1, p->y), Clamp(2, p->z))->points.push_back(p);
}

int CTesk_PointCloudHashGrid::Clamp(int axis, float v) const
{
    const float f = std::floor((v - m_Box[2 * axis]) / m_fCellSize);
    // With a minimum of 0, cells of 3 and 4 cells, 7.5 gives index 2, while 12 gives 4 and is
    // pulled back to 3. Both limits are tested as floats, so a far-off value never reaches the
    // integer cast, and the negated test below sends NaN to 0.
    if (f >= static_cast<float>(m_n[axis]))
        return m_n[axis] - 1;
    if (!(f >= 0.0f))
        return 0;
    return static_cast<int>(f);
}

CTesk_PointCloudHashGrid::Cell* CTesk_PointCloudHashGrid::GetCell(int i, int j, int k)
{
    // Indices 64 apart share a bucket: (1, 0, 0) and (65, 0, 0) both give 4096, so the stored
    // indices must be compared below.
    const int b = ((std::abs(i) & 63) * 64 + (std::abs(j) & 63)) * 64 + (std::abs(k) & 63);
    if (!m_Buckets[b])
        m_Buckets[b] = std::make_unique<std::vector<Cell*>>();
    for (Cell* c : *m_Buckets[b])
        if (c->i == i && c->j == j && c->k == k)
            return c;
    Cell* c = new Cell{{}, i, j, k};
    m_Buckets[b]->push_back(c);
    ++m_nCells;
    return c;
}

CTesk_PointCloudHashGrid::Cell* CTesk_PointCloudHashGrid::NextCell()
{
    // The cursor stands on the next cell to hand out. After the last cell is returned it is still
    // inside the table; only the following call runs it to kBuckets, which is what AtEnd tests.
    for (; m_nBucket < kBuckets; ++m_nBucket, m_nPosition = 0) {
        const auto& bucket = m_Buckets[m_nBucket];
        if (bucket && m_nPosition < static_cast<int>(bucket->size()))
            return (*bucket)[static_cast<size_t>(m_nPosition++)];
    }
    return nullptr;
}

bool CTesk_PointCloudHashGrid::Centroid(const Cell& cell, float* c)
{
    if (cell.points.empty())
        return false;
    float s[3] = {0, 0, 0};
    for (const CTesk_Point* p : cell.points) {
        s[0] += p->x;
        s[1] += p->y;
        s[2] += p->z;
    }
    const float n = static_cast<float>(cell.points.size());
    for (int a = 0; a < 3; ++a)
        c[a] = s[a] / n;
    return true;
}

CTesk_Point* CTesk_PointCloudHashGrid::FirstRepresentative()
{
    m_nBucket = m_nPosition = 0;
    return NextRepresentative();
}

CTesk_Point* CTesk_PointCloudHashGrid::NextRepresentative()
{
    const Cell* cell = NextCell();
    float c[3];
    // Null stands for an empty cell as well as for the end of the walk, so callers need AtEnd to
    // tell them apart.
    if (!cell || !Centroid(*cell, c))
        return nullptr;
    CTesk_Point* best = nullptr;
    float bestD2 = 0.0f;
    for (CTesk_Point* p : cell->points) {
        const float dx = p->x - c[0], dy = p->y - c[1], dz = p->z - c[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (!best || d2 < bestD2) {
            best = p;
            bestD2 = d2;
        }
    }
    return best;
}

CTesk_Point* CTesk_PointCloudHashGrid::FirstCentroid()
{
    m_nBucket = m_nPosition = 0;
    return NextCentroid();
}

CTesk_Point* CTesk_PointCloudHashGrid::NextCentroid()
{
    const Cell* cell = NextCell();
    float c[3];
    if (!cell || !Centroid(*cell, c))
        return nullptr;
    return new CTesk_Point(c[0], c[1], c[2]);
}

CTesk_Point* CTesk_PointCloudHashGrid::Nearest(float x, float y, float z, float radius, bool skipMarked)
{
    const float r2 = radius * radius;
    // Starting at the squared radius lets one comparison serve both as the radius limit and as the
    // search for the minimum.
    float bestD2 = r2;
    CTesk_Point* best = nullptr;
    // With a minimum of 0, cells of 1 and enough cells, x = 5.2 and radius 1.5 cover indices 3 to
    // 6. Clamping makes a position outside the box search the border cells, where Build also puts
    // outlying points.
    const int i0 = Clamp(0, x - radius), i1 = Clamp(0, x + radius);
    const int j0 = Clamp(1, y - radius), j1 = Clamp(1, y + radius);
    const int k0 = Clamp(2, z - radius), k1 = Clamp(2, z + radius);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j)
            for (int k = k0; k <= k1; ++k)
                for (CTesk_Point* p : GetCell(i, j, k)->points) {
                    if (skipMarked && p->state == 1)
                        continue;
                    const float dx = p->x - x, dy = p->y - y, dz = p->z - z;
                    const float d2 = dx * dx + dy * dy + dz * dz;
                    if (d2 < bestD2) {
                        bestD2 = d2;
                        best = p;
                    }
                }
    return best;
}

CTesk_Point* CTesk_PointCloudHashGrid::FindNearest(float x, float y, float z, float radius)
{
    return Nearest(x, y, z, radius, false);
}

CTesk_Point* CTesk_PointCloudHashGrid::FindNearestUnmarked(const CTesk_Point& point, float radius)
{
    return Nearest(point.x, point.y, point.z, radius, true);
}
