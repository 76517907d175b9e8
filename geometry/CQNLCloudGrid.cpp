/*
 * Sorts a cloud's points into cubes of equal size and answers nearest-point, radius and line
 * queries from them. The constructor builds everything once: a hash table leads to chains of
 * occupied cubes, and each cube owns a run of m_PointIndices. Queries turn positions into cube
 * indices, look the cubes up with FindCube and measure the points inside. The grid stores indices
 * into the cloud's m_Points, so it is valid only while those points keep their places and
 * coordinates. The line queries share scratch lists and cube marks, so two of them must not run at
 * once on one grid.
 */
#include "geometry/CQNLCloudGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "objects/CObjPtCloud.h"

namespace {

// Cube coordinates are kept within +-2^29 so that neighbours, hashes and counts never overflow;
// a coordinate that is not a number goes to 0 (its distances are NaN and never match).
constexpr float kMaxCube = 536870912.0f;

// The test for not-a-number and the clamp come before the cast because converting such a value, or
// one outside the range of int, is undefined.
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
    // A cube size that is zero, negative or not a number becomes 1, since every index divides by
    // it.
    m_fCubeSize = (cubeSize > 0.0f) ? cubeSize : 1.0f;
    cloud->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
    for (int axis = 0; axis < 3; ++axis) {
        const float span = std::ceil((m_Box[2 * axis + 1] - m_Box[2 * axis]) / m_fCubeSize);
        // The extra cube takes points on the upper face: a box from 0 to 10 with size 2.5 spans 4
        // cubes, but a point at 10 has index 4 and needs a fifth.
        m_nCubes[axis] = (span == span) ? static_cast<int>(std::clamp(span, 0.0f, kMaxCube)) + 1 : 1;
    }
    m_ScratchPoints.reserve(1000);
    Build();
}

int CQNLCloudGrid::CubeIndex(float value, int axis) const
{
    return SaturatedFloor((value - m_Box[2 * axis]) / m_fCubeSize);
}

// Takes six bits per axis, giving buckets 0 to 262143, which m_HashHeads must cover. Different
// cubes can share a bucket, such as indices 1, -1 and 65 on one axis, so lookups compare all three
// indices.
int CQNLCloudGrid::Bucket(int ix, int iy, int iz)
{
    return 4096 * (std::abs(ix) & 63) + 64 * (std::abs(iy) & 63) + (std::abs(iz) & 63);
}

// A counting sort in two passes over the points, the first counting per cube and the second
// filling the runs. It expects m_Cubes to be empty.
void CQNLCloudGrid::Build()
{
    m_HashHeads.assign(kHashSize, -1);
    m_Cubes.reserve(1000);
    const std::vector<CQNLPt>& points = m_pCloud->m_Points;
    const size_t n = points.size();
    std::vector<int32_t> cubeOf(n);
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = points[i];
        const int c = FindOrCreateCube(CubeIndex(p.x, 0), CubeIndex(p.y, 1), CubeIndex(p.z, 2));
        ++m_Cubes[c].count;
        cubeOf[i] = c;
    }
    m_PointIndices.resize(n);
    int32_t first = 0;
    // Counts of 3, 1 and 2 give runs starting at 0, 3 and 4. The count is reset to serve as the
    // fill position below and ends at its old value.
    for (CCloudGridCube& cube : m_Cubes) {
        cube.first = first;
        first += cube.count;
        cube.count = 0;
    }
    // Going through the points in order leaves each cube's indices ascending.
    for (size_t i = 0; i < n; ++i) {
        CCloudGridCube& cube = m_Cubes[cubeOf[i]];
        m_PointIndices[cube.first + cube.count++] = static_cast<int32_t>(i);
    }
}

// Walks the bucket's chain and appends a new cube at its end if none matches. Build calls it once
// per point, so no cube is ever empty.
int CQNLCloudGrid::FindOrCreateCube(int ix, int iy, int iz)
{
    // This reference stays good across the push_back below, which can move m_Cubes but not
    // m_HashHeads.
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

// Improves best and bestD from one cube's points. The first point seen is taken even if it lies
// beyond the maximum distance, so FindNearest checks the limit again at the end.
void CQNLCloudGrid::VisitNearest(int ix, int iy, int iz, const float* q, float maxDist2,
                                 const CQNLPt* skip, const CQNLPt*& best, float& bestD) const
{
    const CCloudGridCube* cube = FindCube(ix, iy, iz);
    if (!cube)
        return;
    const int index[3] = {ix, iy, iz};
    // The squared distance from q to the cube is a lower bound for its points. If q is 1.5 short
    // of the cube on one axis and within it on the others, boxD is 2.25 and a best of 2 rules the
    // cube out.
    float boxD = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = m_Box[2 * axis] + static_cast<float>(index[axis]) * m_fCubeSize;
        const float hi = m_Box[2 * axis] + static_cast<float>(index[axis] + 1) * m_fCubeSize;
        const float d = (q[axis] < lo) ? lo - q[axis] : (q[axis] > hi ? q[axis] - hi : 0.0f);
        boxD += d * d;
    }
    if (boxD > maxDist2 || (best && boxD > bestD))
        return;
    const std::vector<CQNLPt>& points = m_pCloud->m_Points;
    for (int k = 0; k < cube->count; ++k) {
        const CQNLPt& p = points[m_PointIndices[cube->first + k]];
        // Skipping goes by address, so another point at the same position is still found, at
        // distance 0.
        if (&p == skip)
            continue;
        const float d = SquaredDistance(p, q);
        if (!best || d < bestD) {
            best = &p;
            bestD = d;
        }
    }
}

// Searches shells of cubes around q's cube, moving outwards until no closer point is possible. A
// negative or not-a-number maxDist finds nothing.
CQNLPt* CQNLCloudGrid::FindNearest(const float* q, float maxDist, const CQNLPt* skip) const
{
    if (!(maxDist >= 0.0f) || m_Cubes.empty())
        return nullptr;
    const int centre[3] = {CubeIndex(q[0], 0), CubeIndex(q[1], 1), CubeIndex(q[2], 2)};
    // Shells that do not yet reach the grid on some axis hold no cube, and once a shell covers
    // the whole grid on every axis further shells revisit the same cubes: the walk runs between
    // the two (this keeps far queries and huge distances from looping).
    long long first = 0, reach = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const long long c = centre[axis], last = m_nCubes[axis] - 1;
        // With 5 cubes on an axis, a centre at 7 starts at shell 3 and reaches to 7, while a
        // centre at 1 starts at 0 and reaches to 3.
        first = std::max(first, c > last ? c - last : (c < 0 ? -c : 0));
        reach = std::max({reach, std::llabs(c), std::llabs(c - last)});
    }
    // Capping the shell count as a float keeps an infinite or huge quotient within the range of
    // the integer cast.
    const float shells = std::ceil(maxDist / m_fCubeSize);
    const int S = static_cast<int>(std::min<long long>(
        reach, static_cast<long long>(std::min(shells, kMaxCube))));
    const float maxDist2 = maxDist * maxDist;

    const CQNLPt* best = nullptr;
    float bestD = 0.0f;
    for (int s = static_cast<int>(first); s <= S; ++s) {
        if (best) {
            // q can lie at the edge of its own cube, so shell s is only sure to be s - 1 cube
            // sizes away. With size 1 and a best distance of 1.5, shell 2 is still searched and
            // shell 3 is not.
            const float gap = static_cast<float>(s - 1) * m_fCubeSize;
            if (gap * gap > bestD)
                break;
        }
        int lo[3], hi[3];
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::max(centre[axis] - s, 0);
            hi[axis] = std::min(centre[axis] + s, m_nCubes[axis] - 1);
        }
        // The shell's faces are split so that no cube is visited twice: x faces whole, y faces
        // without the x ends, z faces without both. A full shell 1 gives 18 + 6 + 2 = 26 cubes.
        // The hi > lo tests stop a shell one cube thick from visiting the same face twice.
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int z = lo[2]; z <= hi[2]; ++z) {
                VisitNearest(lo[0], y, z, q, maxDist2, skip, best, bestD);
                if (hi[0] > lo[0])
                    VisitNearest(hi[0], y, z, q, maxDist2, skip, best, bestD);
            }
        for (int x = lo[0] + 1; x <= hi[0] - 1; ++x)
            for (int z = lo[2]; z <= hi[2]; ++z) {
                VisitNearest(x, lo[1], z, q, maxDist2, skip, best, bestD);
                if (hi[1] > lo[1])
                    VisitNearest(x, hi[1], z, q, maxDist2, skip, best, bestD);
            }
        for (int x = lo[0] + 1; x <= hi[0] - 1; ++x)
            for (int y = lo[1] + 1; y <= hi[1] - 1; ++y) {
                VisitNearest(x, y, lo[2], q, maxDist2, skip, best, bestD);
                if (hi[2] > lo[2])
                    VisitNearest(x, y, hi[2], q, maxDist2, skip, best, bestD);
            }
    }
    return (best && bestD <= maxDist2) ? const_cast<CQNLPt*>(best) : nullptr;
}

CQNLPt* CQNLCloudGrid::FindNearestPoint(float x, float y, float z, float maxDist) const
{
    const float q[3] = {x, y, z};
    return FindNearest(q, maxDist, nullptr);
}

CQNLPt* CQNLCloudGrid::FindNearestOtherPoint(int index, float maxDist) const
{
    const std::vector<CQNLPt>& points = m_pCloud->m_Points;
    if (index < 0 || static_cast<size_t>(index) >= points.size())
        return nullptr;
    const CQNLPt& p = points[index];
    const float q[3] = {p.x, p.y, p.z};
    return FindNearest(q, maxDist, &p);
}

// Appends the points within radius, boundary included. The returned count is the whole size of
// out, so it includes entries the caller left there.
int CQNLCloudGrid::GetPointsInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float radius) const
{
    const float q[3] = {x, y, z};
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The range is cut to the grid; a sphere entirely to one side leaves lo above hi, and the
        // loops do not run.
        lo[axis] = std::max(CubeIndex(q[axis] - radius, axis), 0);
        hi[axis] = std::min(CubeIndex(q[axis] + radius, axis), m_nCubes[axis] - 1);
    }
    const float r2 = radius * radius;
    std::vector<CQNLPt>& points = m_pCloud->m_Points;
    for (int ix = lo[0]; ix <= hi[0]; ++ix)
        for (int iy = lo[1]; iy <= hi[1]; ++iy)
            for (int iz = lo[2]; iz <= hi[2]; ++iz) {
                const CCloudGridCube* cube = FindCube(ix, iy, iz);
                if (!cube)
                    continue;
                for (int k = 0; k < cube->count; ++k) {
                    CQNLPt& p = points[m_PointIndices[cube->first + k]];
                    if (SquaredDistance(p, q) <= r2)
                        out.push_back(&p);
                }
            }
    return static_cast<int>(out.size());
}

// Finds the occupied cubes a ray touches by crossing it with the grid planes of each axis. It
// appends to m_ScratchCubes, which the caller must clear first.
int CQNLCloudGrid::CollectCubesOnLine(const float* origin, const float* dir)
{
    static const char kAxisName[3] = {'X', 'Y', 'Z'};
    for (int axis = 0; axis < 3; ++axis) {
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        for (int i = 0; i <= m_nCubes[axis]; ++i) {
            const float v = std::min(m_Box[2 * axis] + static_cast<float>(i) * m_fCubeSize, m_Box[2 * axis + 1]);
            // Planes behind the origin, as seen along dir, are skipped, so the line is followed
            // forwards only.
            if ((dir[axis] > 0.0f && v < origin[axis]) || (dir[axis] < 0.0f && v > origin[axis]))
                continue;
            float X[3];
            if (m_pMath->IntersectRayAxisPlane(origin, dir, v, kAxisName[axis], X) != 1)
                continue;
            int index[3];
            index[a1] = CubeIndex(X[a1], a1);
            index[a2] = CubeIndex(X[a2], a2);
            // A crossing touches the cubes on both sides of the plane: plane 3 gives cubes 2 and
            // 3, plane 0 just cube 0. The near side matters for an origin inside the grid, whose
            // own cube is found from the plane where the ray leaves it.
            for (int side = (i > 0 ? i - 1 : i); side <= i; ++side) {
                index[axis] = side;
                const CCloudGridCube* found = FindCube(index[0], index[1], index[2]);
                // A crossing outside the grid gives indices with no cube. The mark keeps a cube
                // met through several planes from being listed twice.
                if (!found || found->mark)
                    continue;
                CCloudGridCube* cube = &m_Cubes[found - m_Cubes.data()];
                cube->mark = 1;
                m_ScratchCubes.push_back(cube);
            }
        }
    }
    // The marks must be 0 again before the next query, or it would pass over these cubes.
    for (CCloudGridCube* cube : m_ScratchCubes)
        cube->mark = 0;
    return static_cast<int>(m_ScratchCubes.size());
}

// The limit is a squared distance from the line, so 0.25 accepts points up to 0.5 away. Candidates
// come from the cubes the ray touches, and the count returned is the whole size of out.
int CQNLCloudGrid::GetPointsNearLine(const float* origin, const float* dir, float limit2, std::vector<CQNLPt*>& out)
{
    m_ScratchCubes.clear();
    CollectCubesOnLine(origin, dir);
    std::vector<CQNLPt>& points = m_pCloud->m_Points;
    for (const CCloudGridCube* cube : m_ScratchCubes)
        for (int k = 0; k < cube->count; ++k) {
            CQNLPt& p = points[m_PointIndices[cube->first + k]];
            if (m_pMath->PointLineDistanceSq(&p.x, origin, dir) <= limit2)
                out.push_back(&p);
        }
    return static_cast<int>(out.size());
}

// Among the points close enough to the line this picks the one nearest to origin, not the one
// nearest to the line. It returns null if there is none.
CQNLPt* CQNLCloudGrid::FindNearestPointNearLine(const float* origin, const float* dir, float limit2)
{
    m_ScratchPoints.clear();
    GetPointsNearLine(origin, dir, limit2, m_ScratchPoints);
    CQNLPt* best = nullptr;
    float bestD = 0.0f;
    for (CQNLPt* p : m_ScratchPoints) {
        const float d = SquaredDistance(*p, origin);
        if (!best || d < bestD) {
            best = p;
            bestD = d;
        }
    }
    return best;
}

// Appends one point per occupied cube, the one nearest its centre, in the order the cubes were
// created. This thins the cloud to about one point per cube size.
void CQNLCloudGrid::GetCubeRepresentatives(std::vector<CQNLPt*>& out) const
{
    out.reserve(out.size() + m_Cubes.size());
    std::vector<CQNLPt>& points = m_pCloud->m_Points;
    for (const CCloudGridCube& cube : m_Cubes) {
        // The half moves from the cube's lower corner to its middle: index 2 with size 0.5 and a
        // box minimum of 1 gives 2.25.
        const float centre[3] = {(static_cast<float>(cube.ix) + 0.5f) * m_fCubeSize + m_Box[0],
                                 (static_cast<float>(cube.iy) + 0.5f) * m_fCubeSize + m_Box[2],
                                 (static_cast<float>(cube.iz) + 0.5f) * m_fCubeSize + m_Box[4]};
        CQNLPt* best = nullptr;
        float bestD = 0.0f;
        for (int k = 0; k < cube.count; ++k) {
            CQNLPt& p = points[m_PointIndices[cube.first + k]];
            const float d = SquaredDistance(p, centre);
            if (!best || d < bestD) {
                best = &p;
                bestD = d;
            }
        }
        // best is set here, because each cube was created for a point it holds.
        out.push_back(best);
    }
}
