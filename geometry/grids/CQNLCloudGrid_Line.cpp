// Line queries of the cloud grid: the ray walk through the cubes, points near a ray and the
// picking of a surface point along a view ray.
#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

float SquaredDistance(const float* p, const float* q)
{
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    const float d = dx * dx + dy * dy + dz * dz;
    return d < 0.0f ? 0.0f : d;
}

} // namespace

// Intersects the ray with the grid planes of each axis in turn and takes the cubes on both sides
// of each crossing. The origin's own cube is found through the face by which the ray leaves it.
// The list is appended to, so the caller must clear m_ScratchCubes first.
int CQNLCloudGrid::CollectCubesOnLine(const float* origin, const float* dir)
{
    static const char kAxisName[3] = {'X', 'Y', 'Z'};
    for (int axis = 0; axis < 3; ++axis) {
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        for (int i = 0; i <= m_nCubes[axis]; ++i) {
            // The last plane is pulled back to the upper face of the box: with a box from 0 to 10,
            // cube size 3 and four cubes, the planes lie at 0, 3, 6, 9 and 10, not 12.
            const float v = std::min(m_Box[2 * axis] + static_cast<float>(i) * m_fCubeSize, m_Box[2 * axis + 1]);
            if ((dir[axis] > 0.0f && v < origin[axis]) || (dir[axis] < 0.0f && v > origin[axis]))
                continue;
            float X[3];
            if (m_pMath->IntersectRayAxisPlane(origin, dir, v, kAxisName[axis], X) != 1)
                continue;
            int index[3];
            // Only the other two axes are read from the crossing. On the walked axis the point
            // lies on a cube face, where rounding could pick either side, so the plane number
            // gives that index.
            index[a1] = CubeIndex(X[a1], a1);
            index[a2] = CubeIndex(X[a2], a2);
            for (int side = (i > 0 ? i - 1 : i); side <= i; ++side) {
                index[axis] = side;
                const CCloudGridCube* found = FindCube(index[0], index[1], index[2]);
                // A ray enters and leaves a cube through different faces and so meets it more than
                // once; the mark keeps it listed once.
                if (!found || found->mark)
                    continue;
                CCloudGridCube* cube = &m_Cubes[found - m_Cubes.data()];
                cube->mark = 1;
                m_ScratchCubes.push_back(cube);
            }
        }
    }
    // Marks must be back at 0 before the next walk, or these cubes would be passed over.
    for (CCloudGridCube* cube : m_ScratchCubes)
        cube->mark = 0;
    return static_cast<int>(m_ScratchCubes.size());
}

int CQNLCloudGrid::GetPointsNearLine(const float* origin, const float* dir, float limit2, std::vector<CQNLPt*>& out)
{
    m_ScratchCubes.clear();
    CollectCubesOnLine(origin, dir);
    for (const CCloudGridCube* cube : m_ScratchCubes)
        for (int k = 0; k < cube->count; ++k) {
            CQNLPt& p = PointAt(m_PointIndices[cube->first + k]);
            // The distance is to the whole line, so a point behind the origin in a crossed cube
            // can count too.
            if (m_pMath->PointLineDistanceSq(&p.x, origin, dir) <= limit2)
                out.push_back(&p);
        }
    return static_cast<int>(out.size());
}

CQNLPt* CQNLCloudGrid::FindNearestPointNearLine(const float* origin, const float* dir, float limit2)
{
    m_ScratchPoints.clear();
    GetPointsNearLine(origin, dir, limit2, m_ScratchPoints);
    CQNLPt* best = nullptr;
    float bestD = 0.0f;
    for (CQNLPt* p : m_ScratchPoints) {
        const float d = SquaredDistance(&p->x, origin);
        // bestD means nothing until a first candidate is taken, hence the test of best; the strict
        // comparison keeps the earlier point on a tie.
        if (!best || d < bestD) {
            best = p;
            bestD = d;
        }
    }
    return best;
}

CQNLPt* CQNLCloudGrid::FindPointClosestToLine(const float* origin, const float* dir, float limit2,
                                              float& originDist2, float& lineDist2)
{
    m_ScratchPoints.clear();
    GetPointsNearLine(origin, dir, limit2, m_ScratchPoints);
    CQNLPt* best = nullptr;
    float bestD = 0.0f;
    for (CQNLPt* p : m_ScratchPoints) {
        const float d = m_pMath->PointLineDistanceSq(&p->x, origin, dir);
        if (!best || d < bestD) {
            best = p;
            bestD = d;
        }
    }
    // With no point found, both outputs keep the caller's values.
    if (best) {
        originDist2 = SquaredDistance(&best->x, origin);
        lineDist2 = bestD;
    }
    return best;
}

CQNLPt* CQNLCloudGrid::PickSurfacePointOnLine(const float* origin, const float* viewDir, const float* lineDir,
                                              float limit2, float normalRadius, float minAbsCos, float* hit)
{
    // The normal fit needs the cloud, so a list grid picks nothing.
    if (!m_pCloud)
        return nullptr;
    m_ScratchPoints.clear();
    GetPointsNearLine(origin, lineDir, limit2, m_ScratchPoints);
    CQNLPt* best = nullptr;
    float bestD = 0.0f;
    for (CQNLPt* p : m_ScratchPoints) {
        const float position[3] = {p->x, p->y, p->z};
        float normal[3];
        if (m_pCloud->CalcNormalAtPosition(position, normalRadius, normal) != 0)
            continue;
        // Stored before the tests below, so candidates that fail them have their normals replaced
        // as well.
        p->nx = normal[0], p->ny = normal[1], p->nz = normal[2];
        // The absolute value accepts a normal pointing either way. With unit vectors, a minAbsCos
        // of 0.5 admits up to 60 degrees between normal and view.
        if (std::fabs(normal[0] * viewDir[0] + normal[1] * viewDir[1] + normal[2] * viewDir[2]) < minAbsCos)
            continue;
        float crossing[3];
        // A point near the line can still have a tangent plane that the line meets far away: at
        // distance 1, with 60 degrees between line and normal, the crossing can be 2 off, and 4
        // exceeds a limit2 of 1.
        if (!m_pMath->IntersectLinePlane(origin, lineDir, position, normal, crossing) ||
            SquaredDistance(crossing, position) > limit2)
            continue;
        const float d = m_pMath->PointLineDistanceSq(position, origin, lineDir);
        if (!best || d < bestD) {
            best = p;
            bestD = d;
            hit[0] = crossing[0], hit[1] = crossing[1], hit[2] = crossing[2];
        }
    }
    return best;
}
