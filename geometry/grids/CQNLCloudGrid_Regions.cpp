// Region queries of the cloud grid: radius, cylinder and slab, and the cube representatives.
#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

float SquaredDistance(const CQNLPt& p, const float* q)
{
    const float dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2];
    const float d = dx * dx + dy * dy + dz * dz;
    // A NaN passes through this clamp unchanged, so a later <= test against it fails.
    return d < 0.0f ? 0.0f : d;
}

} // namespace

template <class Visit> void CQNLCloudGrid::VisitCubes(const float* centre, float reach, Visit&& visit) const
{
    if (m_Cubes.empty())
        return;
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Both ends are cut to the grid, and a box wholly outside it gives lo > hi, so the loops
        // do not run. With cube size 2, box start 0, centre 5 and reach 2, the cubes 1 to 3 are
        // visited.
        lo[axis] = std::max(CubeIndex(centre[axis] - reach, axis), 0);
        hi[axis] = std::min(CubeIndex(centre[axis] + reach, axis), m_nCubes[axis] - 1);
    }
    if (m_CubeIndex.IsDense()) {
        // The same cubes in the same order, a row of z at a time from the dense index.
        for (int ix = lo[0]; ix <= hi[0]; ++ix)
            for (int iy = lo[1]; iy <= hi[1]; ++iy)
                m_CubeIndex.ForRow(ix, iy, lo[2], hi[2], [&](int c) { visit(m_Cubes[static_cast<size_t>(c)]); });
        return;
    }
    // Without the dense index each cube coordinate in the range is looked up singly, empty ones
    // included.
    for (int ix = lo[0]; ix <= hi[0]; ++ix)
        for (int iy = lo[1]; iy <= hi[1]; ++iy)
            for (int iz = lo[2]; iz <= hi[2]; ++iz)
                if (const CCloudGridCube* cube = FindCube(ix, iy, iz))
                    visit(*cube);
}

// Hands over each point of the visited cubes without a distance test; the callers must do their
// own. The cubes come from the positions at build time, while the callers measure the current
// ones.
template <class Visit> void CQNLCloudGrid::VisitBox(const float* centre, float reach, Visit&& visit) const
{
    VisitCubes(centre, reach, [&](const CCloudGridCube& cube) {
        for (int k = 0; k < cube.count; ++k) {
            const int32_t index = m_PointIndices[cube.first + k];
            visit(PointAt(index), index);
        }
    });
}

int CQNLCloudGrid::GetPointsInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float radius) const
{
    const float q[3] = {x, y, z};
    const float r2 = radius * radius;
    VisitBox(q, radius, [&](CQNLPt& p, int32_t) {
        if (SquaredDistance(p, q) <= r2)
            out.push_back(&p);
    });
    return static_cast<int>(out.size());
}

int CQNLCloudGrid::GetFiledPointsInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float radius) const
{
    const float q[3] = {x, y, z};
    const float r2 = radius * radius;
    // The cloud's array is fetched once here; a list grid leaves it null and goes through PointAt
    // for each hit.
    CQNLPt* const points = m_pCloud ? m_pCloud->m_Points.data() : nullptr;
    VisitCubes(q, radius, [&](const CCloudGridCube& cube) {
        // Positions and indices share their slot numbers: slot k of the cube has its coordinates
        // at position + 3k and its source index at index[k].
        const float* position = &m_Positions[3 * static_cast<size_t>(cube.first)];
        const int32_t* index = &m_PointIndices[static_cast<size_t>(cube.first)];
        // The slots within reach are noted without a branch a point (whether a point is in
        // reach follows no pattern the processor could guess), then taken in their order.
        constexpr int kRun = 64;
        int32_t within[kRun];
        // Runs of 64 bound the local buffer whatever the cube holds: 150 points are handled as 64,
        // 64 and 22. The position pointer simply carries on from run to run.
        for (int k0 = 0; k0 < cube.count; k0 += kRun) {
            const int k1 = std::min(cube.count, k0 + kRun);
            int m = 0;
            for (int k = k0; k < k1; ++k, position += 3) {
                const float dx = position[0] - q[0], dy = position[1] - q[1], dz = position[2] - q[2];
                const float d = dx * dx + dy * dy + dz * dz;
                // Each slot is written, but m advances only for a hit, so the next slot overwrites
                // a miss. With slots 1 and 3 of 0 to 3 inside, within ends as 1, 3 and m as 2. m
                // never exceeds k - k0, so the write stays inside the buffer.
                within[m] = k;
                m += (d < 0.0f ? 0.0f : d) <= r2;
            }
            for (int j = 0; j < m; ++j) {
                const int32_t i = index[within[j]];
                out.push_back(points ? &points[i] : &PointAt(i));
            }
        }
    });
    return static_cast<int>(out.size());
}

int CQNLCloudGrid::GetPointsInRadiusWithNormal(float x, float y, float z, float nx, float ny, float nz,
                                               std::vector<CQNLPt*>& out, float radius, float minDot) const
{
    const float q[3] = {x, y, z};
    const float r2 = radius * radius;
    VisitBox(q, radius, [&](CQNLPt& p, int32_t) {
        // minDot is a cosine only when both normals have unit length; 0.5 then admits normals up
        // to 60 degrees apart.
        if (SquaredDistance(p, q) <= r2 && p.nx * nx + p.ny * ny + p.nz * nz >= minDot)
            out.push_back(&p);
    });
    return static_cast<int>(out.size());
}

template <class Take>
void CQNLCloudGrid::VisitCylinder(const float* centre, const float* dir, float radius, float halfLength,
                                  float minDot, Take&& take) const
{
    // A and B are the ends of the axis. A dir that is not of unit length stretches it: halfLength
    // 2 with dir (0, 0, 2) reaches 4 to each side.
    float A[3], B[3];
    for (int k = 0; k < 3; ++k) {
        A[k] = centre[k] - halfLength * dir[k];
        B[k] = centre[k] + halfLength * dir[k];
    }
    // The box around the cylinder: its half axis is halfLength |dir| long.
    const float half2 = halfLength * halfLength * (dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The farthest points of the cylinder are on the rims of its end caps, so the reach is the
    // hypotenuse of radius and half axis: 3 and 4 give 5. The radius alone would miss cubes near
    // the ends.
    VisitBox(centre, std::sqrt(radius * radius + half2), [&](CQNLPt& p, int32_t index) {
        // The dot product comes first, so that the cylinder test runs only for points whose normal
        // fits. The product grows with the length of dir, and minDot must be chosen to match.
        if (p.nx * dir[0] + p.ny * dir[1] + p.nz * dir[2] >= minDot && m_pMath->IsInsideCylinder(&p.x, A, B, radius))
            take(p, index);
    });
}

int CQNLCloudGrid::GetPointsInCylinder(const float* centre, const float* dir, std::vector<CQNLPt*>& out,
                                       float radius, float halfLength, float minDot) const
{
    VisitCylinder(centre, dir, radius, halfLength, minDot, [&](CQNLPt& p, int32_t) { out.push_back(&p); });
    return static_cast<int>(out.size());
}

// The query's normal serves as the axis, so its length scales both the cylinder and the dot
// product; a zero normal gives 0 for finite normals and finds nothing when minDot is above 0.
// Entries of indices and out pair up only if both vectors had equal sizes on entry.
int CQNLCloudGrid::GetPointsInCylinderIndexed(const CQNLPt& query, std::vector<int>& indices,
                                              std::vector<CQNLPt*>& out, float radius, float halfLength,
                                              float minDot) const
{
    VisitCylinder(&query.x, &query.nx, radius, halfLength, minDot, [&](CQNLPt& p, int32_t index) {
        indices.push_back(index);
        out.push_back(&p);
    });
    return static_cast<int>(out.size());
}

// Returns the size of indices, earlier entries included, as there is no pointer vector here.
int CQNLCloudGrid::GetListPointsInCylinder(const CQNLPt& query, std::vector<int>& indices, float radius,
                                           float halfLength, float minDot) const
{
    VisitCylinder(&query.x, &query.nx, radius, halfLength, minDot,
                  [&](CQNLPt&, int32_t index) { indices.push_back(index); });
    return static_cast<int>(indices.size());
}

// The shared query resolves indices through PointAt, which serves both kinds of grid, so nothing
// differs for a list.
int CQNLCloudGrid::GetListPointsInCylinderIndexed(const CQNLPt& query, std::vector<int>& indices,
                                                  std::vector<CQNLPt*>& out, float radius, float halfLength,
                                                  float minDot) const
{
    return GetPointsInCylinderIndexed(query, indices, out, radius, halfLength, minDot);
}

// Tests every cube of the grid, so the cost follows the number of cubes and not the size of the
// slab. Unlike the ray walk, it clears the scratch list itself.
int CQNLCloudGrid::CollectCubesNearPlane(const float* point, const float* normal, float tolerance)
{
    m_ScratchCubes.clear();
    for (CCloudGridCube& cube : m_Cubes) {
        // Index plus a half gives the middle of the cube: index 2, size 3 and box start 10 give
        // 17.5.
        const float centre[3] = {(static_cast<float>(cube.ix) + 0.5f) * m_fCubeSize + m_Box[0],
                                 (static_cast<float>(cube.iy) + 0.5f) * m_fCubeSize + m_Box[2],
                                 (static_cast<float>(cube.iz) + 0.5f) * m_fCubeSize + m_Box[4]};
        // A point of a cube is at most half a diagonal, about 0.87 sizes, from its centre, so 1.74
        // leaves ample margin. For size 2 and tolerance 1 the bound is 4.48, where about 2.73
        // would just do. This is only a preselection; the points are tested afterwards.
        if (1.74f * m_fCubeSize + tolerance > m_pMath->AbsPlaneDistance(centre, point, normal))
            m_ScratchCubes.push_back(&cube);
    }
    return static_cast<int>(m_ScratchCubes.size());
}

void CQNLCloudGrid::GetPointsInSlab(const float* planePoint, const float* normal, float halfThickness,
                                    std::vector<CQNLPt*>& out)
{
    out.clear();
    CollectCubesNearPlane(planePoint, normal, halfThickness);
    for (const CCloudGridCube* cube : m_ScratchCubes)
        for (int k = 0; k < cube->count; ++k) {
            CQNLPt& p = PointAt(m_PointIndices[cube->first + k]);
            // A point already given a side by an earlier slab keeps it and is left out of this
            // one.
            if (p.state != 0)
                continue;
            const float s = (planePoint[0] - p.x) * normal[0] + (planePoint[1] - p.y) * normal[1] +
                            (planePoint[2] - p.z) * normal[2];
            // s is a distance only for a unit normal. The test is strict, so a halfThickness of 0
            // collects nothing.
            if (std::fabs(s) < halfThickness) {
                out.push_back(&p);
                // s runs from the point to the plane, so state 1 is the side the normal points
                // away from: for a plane at z = 0 with normal +z, a point at z = -1 has s = 1. A
                // point exactly on the plane gets -1.
                p.state = s > 0.0f ? 1 : -1;
            }
        }
}

void CQNLCloudGrid::GetCubeRepresentatives(std::vector<CQNLPt*>& out) const
{
    out.reserve(out.size() + m_Cubes.size());
    for (const CCloudGridCube& cube : m_Cubes) {
        const float centre[3] = {(static_cast<float>(cube.ix) + 0.5f) * m_fCubeSize + m_Box[0],
                                 (static_cast<float>(cube.iy) + 0.5f) * m_fCubeSize + m_Box[2],
                                 (static_cast<float>(cube.iz) + 0.5f) * m_fCubeSize + m_Box[4]};
        CQNLPt* best = nullptr;
        float bestD = 0.0f;
        for (int k = 0; k < cube.count; ++k) {
            CQNLPt& p = PointAt(m_PointIndices[cube.first + k]);
            // The distance uses the current position, while the centre is that of the full cube,
            // even where the cube reaches past the box.
            const float d = SquaredDistance(p, centre);
            if (!best || d < bestD) {
                best = &p;
                bestD = d;
            }
        }
        // Cubes exist only where points were filed, so best is set here and out gains one entry
        // per cube.
        out.push_back(best);
    }
}
