#include "geometry/grids/CQNLCloudGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/grids/QnlCubeHash.h"
#include "objects/CObjPtCloud.h"

namespace {

// Cube coordinates are kept within +-2^29 so that neighbours, hashes and counts never overflow;
// a coordinate that is not a number goes to 0 (its distances are NaN and never match).
constexpr float kMaxCube = 536870912.0f;

int SaturatedFloor(float value)
{
    const float f = std::floor(value);
    if (!(f == f))
        return 0;
    return static_cast<int>(std::clamp(f, -kMaxCube, kMaxCube));
}

float SquaredDistance(const CQNLPt& p, const float* q)
{
    const float dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2];
    const float d = dx * dx + dy * dy + dz * dz;
    return d < 0.0f ? 0.0f : d;
}

} // namespace

CQNLCloudGrid::CQNLCloudGrid(CObjPtCloud* cloud, float cubeSize) : m_pCloud(cloud)
{
    m_fCubeSize = (cubeSize > 0.0f) ? cubeSize : 1.0f;
    cloud->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
    BuildFromCloud();
}

CQNLCloudGrid::CQNLCloudGrid(std::vector<CQNLPt*>& list, float cubeSize) : m_pList(&list)
{
    m_fCubeSize = (cubeSize > 0.0f) ? cubeSize : 1.0f;
    if (!list.empty()) {
        const CQNLPt& p0 = *list[0];
        const float first[6] = {p0.x, p0.x, p0.y, p0.y, p0.z, p0.z};
        std::copy(first, first + 6, m_Box);
        for (const CQNLPt* p : list) {
            const float c[3] = {p->x, p->y, p->z};
            for (int axis = 0; axis < 3; ++axis) {
                m_Box[2 * axis] = std::min(m_Box[2 * axis], c[axis]);
                m_Box[2 * axis + 1] = std::max(m_Box[2 * axis + 1], c[axis]);
            }
        }
    }
    BuildFromList();
}

void CQNLCloudGrid::BuildFromCloud()
{
    Build(m_pCloud->m_Points.size());
}

void CQNLCloudGrid::BuildFromList()
{
    Build(m_pList->size());
}

CQNLPt& CQNLCloudGrid::PointAt(int32_t index) const
{
    return m_pCloud ? m_pCloud->m_Points[index] : *(*m_pList)[index];
}

size_t CQNLCloudGrid::SourceSize() const
{
    return m_pCloud ? m_pCloud->m_Points.size() : m_pList->size();
}

int CQNLCloudGrid::CubeIndex(float value, int axis) const
{
    return SaturatedFloor((value - m_Box[2 * axis]) / m_fCubeSize);
}

int CQNLCloudGrid::Bucket(int ix, int iy, int iz) const
{
    return QnlCubeHash::Of(ix, iy, iz, m_HashBits);
}

void CQNLCloudGrid::Build(size_t n)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float span = std::ceil((m_Box[2 * axis + 1] - m_Box[2 * axis]) / m_fCubeSize);
        m_nCubes[axis] = (span == span) ? static_cast<int>(std::clamp(span, 0.0f, kMaxCube)) + 1 : 1;
    }
    m_ScratchPoints.reserve(1000);
    // There are at most as many cubes as points.
    m_HashBits = QnlCubeHash::BitsFor(static_cast<long long>(n));
    m_HashHeads.assign(size_t{1} << m_HashBits, -1);
    m_Cubes.reserve(1000);
    std::vector<int32_t> cubeOf(n);
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = PointAt(static_cast<int32_t>(i));
        const int c = FindOrCreateCube(CubeIndex(p.x, 0), CubeIndex(p.y, 1), CubeIndex(p.z, 2));
        ++m_Cubes[c].count;
        cubeOf[i] = c;
    }
    m_PointIndices.resize(n);
    int32_t first = 0;
    for (CCloudGridCube& cube : m_Cubes) {
        cube.first = first;
        first += cube.count;
        cube.count = 0;
    }
    for (size_t i = 0; i < n; ++i) {
        CCloudGridCube& cube = m_Cubes[cubeOf[i]];
        m_PointIndices[cube.first + cube.count++] = static_cast<int32_t>(i);
    }
}

int CQNLCloudGrid::FindOrCreateCube(int ix, int iy, int iz)
{
    int32_t& head = m_HashHeads[Bucket(ix, iy, iz)];
    int last = -1;
    for (int c = head; c >= 0; c = m_Cubes[c].next) {
        const CCloudGridCube& cube = m_Cubes[c];
        if (cube.ix == ix && cube.iy == iy && cube.iz == iz)
            return c;
        last = c;
    }
    const int index = static_cast<int>(m_Cubes.size());
    m_Cubes.push_back({ix, iy, iz, -1, 0, 0, 0});
    if (last < 0)
        head = index;
    else
        m_Cubes[last].next = index;
    return index;
}

const CCloudGridCube* CQNLCloudGrid::FindCube(int ix, int iy, int iz) const
{
    for (int c = m_HashHeads[Bucket(ix, iy, iz)]; c >= 0; c = m_Cubes[c].next) {
        const CCloudGridCube& cube = m_Cubes[c];
        if (cube.ix == ix && cube.iy == iy && cube.iz == iz)
            return &cube;
    }
    return nullptr;
}

template <class Filter> CQNLPt* CQNLCloudGrid::FindNearest(const float* q, float maxDist, Filter&& accept) const
{
    if (!(maxDist >= 0.0f) || m_Cubes.empty())
        return nullptr;
    const int centre[3] = {CubeIndex(q[0], 0), CubeIndex(q[1], 1), CubeIndex(q[2], 2)};
    // Shells that do not yet reach the grid on some axis hold no cube, and once a shell covers
    // the whole grid on every axis further shells revisit the same cubes: the walk runs between
    // the two (this keeps far queries and huge distances from looping).
    long long firstShell = 0, reach = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const long long c = centre[axis], last = m_nCubes[axis] - 1;
        firstShell = std::max(firstShell, c > last ? c - last : (c < 0 ? -c : 0));
        reach = std::max({reach, std::llabs(c), std::llabs(c - last)});
    }
    const float shells = std::ceil(maxDist / m_fCubeSize);
    const int S = static_cast<int>(std::min<long long>(reach, static_cast<long long>(std::min(shells, kMaxCube))));
    const float maxDist2 = maxDist * maxDist;

    const CQNLPt* best = nullptr;
    float bestD = 0.0f;
    // Visits one cube: skipped when absent or when its box is farther than the limit or the
    // best point so far; its accepted points replace the best when strictly nearer.
    auto visit = [&](int ix, int iy, int iz) {
        const CCloudGridCube* cube = FindCube(ix, iy, iz);
        if (!cube)
            return;
        const int index[3] = {ix, iy, iz};
        float boxD = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = m_Box[2 * axis] + static_cast<float>(index[axis]) * m_fCubeSize;
            const float hi = m_Box[2 * axis] + static_cast<float>(index[axis] + 1) * m_fCubeSize;
            const float d = (q[axis] < lo) ? lo - q[axis] : (q[axis] > hi ? q[axis] - hi : 0.0f);
            boxD += d * d;
        }
        if (boxD > maxDist2 || (best && boxD > bestD))
            return;
        for (int k = 0; k < cube->count; ++k) {
            const CQNLPt& p = PointAt(m_PointIndices[cube->first + k]);
            if (!accept(p))
                continue;
            const float d = SquaredDistance(p, q);
            if (!best || d < bestD) {
                best = &p;
                bestD = d;
            }
        }
    };
    for (int s = static_cast<int>(firstShell); s <= S; ++s) {
        if (best) {
            const float gap = static_cast<float>(s - 1) * m_fCubeSize;
            if (gap * gap > bestD)
                break;
        }
        int lo[3], hi[3];
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::max(centre[axis] - s, 0);
            hi[axis] = std::min(centre[axis] + s, m_nCubes[axis] - 1);
        }
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int z = lo[2]; z <= hi[2]; ++z) {
                visit(lo[0], y, z);
                if (hi[0] > lo[0])
                    visit(hi[0], y, z);
            }
        for (int x = lo[0] + 1; x <= hi[0] - 1; ++x)
            for (int z = lo[2]; z <= hi[2]; ++z) {
                visit(x, lo[1], z);
                if (hi[1] > lo[1])
                    visit(x, hi[1], z);
            }
        for (int x = lo[0] + 1; x <= hi[0] - 1; ++x)
            for (int y = lo[1] + 1; y <= hi[1] - 1; ++y) {
                visit(x, y, lo[2]);
                if (hi[2] > lo[2])
                    visit(x, y, hi[2]);
            }
    }
    return (best && bestD <= maxDist2) ? const_cast<CQNLPt*>(best) : nullptr;
}

CQNLPt* CQNLCloudGrid::FindNearestPoint(float x, float y, float z, float maxDist) const
{
    const float q[3] = {x, y, z};
    return FindNearest(q, maxDist, [](const CQNLPt&) { return true; });
}

CQNLPt* CQNLCloudGrid::FindNearestPointWithNormal(float x, float y, float z, float nx, float ny, float nz,
                                                  float maxDist, float minDot) const
{
    const float q[3] = {x, y, z};
    return FindNearest(q, maxDist,
                       [&](const CQNLPt& p) { return p.nx * nx + p.ny * ny + p.nz * nz >= minDot; });
}

CQNLPt* CQNLCloudGrid::FindNearestOtherPoint(int index, float maxDist) const
{
    if (index < 0 || static_cast<size_t>(index) >= SourceSize())
        return nullptr;
    const CQNLPt& self = PointAt(index);
    const float q[3] = {self.x, self.y, self.z};
    return FindNearest(q, maxDist, [&](const CQNLPt& p) { return &p != &self; });
}

CQNLPt* CQNLCloudGrid::FindNearestOtherMarkedPoint(int index, float maxDist) const
{
    if (index < 0 || static_cast<size_t>(index) >= SourceSize())
        return nullptr;
    const CQNLPt& self = PointAt(index);
    const float q[3] = {self.x, self.y, self.z};
    return FindNearest(q, maxDist, [&](const CQNLPt& p) { return &p != &self && p.state == 1; });
}
