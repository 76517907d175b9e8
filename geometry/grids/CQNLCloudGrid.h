#pragma once
// A sparse uniform grid of cubes over a set of points: all points of a point list (a cloud
// grid) or a caller's list of point pointers (a list grid). It answers the neighbourhood
// questions of the algorithms: nearest point (with a normal filter, excluding a point, among
// marked points), points within a radius, in a cylinder or in a slab, points near a ray,
// picking a surface point along a view ray, and one representative point per cube.
//
// Only cubes that hold points exist; they are created through a hash table sized to the number
// of points (QnlCubeHash.h) and found through a dense cube index (CQNLCubeIndex.h), so that an
// empty cube costs one bit test. The grid keeps indices into its source
// and does not follow later changes of the points: the owner deletes and rebuilds it after
// such changes.
//
// Sources by topic: CQNLCloudGrid.cpp (construction, cubes, nearest searches),
// CQNLCloudGrid_Regions.cpp (radius, cylinder, slab, representatives), CQNLCloudGrid_Line.cpp
// (ray walk, points near a line, picking).
//
// Threads: the nearest, radius and cylinder queries use only local state and may run on one
// grid from several threads at once; the line, picking, plane and slab queries use the grid's
// scratch lists and cube marks (slab and picking also write point data) and must run alone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "geometry/grids/CQNLCubeIndex.h"

class CObjPtCloud;

// One non-empty cube: coordinates, next cube of the same bucket (-1 at the end), start and
// number of its points in the grid's point-index array, and a mark used by the ray walk.
struct CCloudGridCube {
    int32_t ix, iy, iz;
    int32_t next;
    int32_t first;
    int32_t count;
    int32_t mark;
};

class CQNLCloudGrid : public CQNLBase {
public:
    // A cloud grid over every point of the cloud, inside the cloud's stored bounding box
    // (unchanged, no margin). A cube size of 0 or less (or not a number) becomes 1.
    CQNLCloudGrid(CObjPtCloud* cloud, float cubeSize);
    // A list grid over the listed points (the list must outlive the grid), inside the box of
    // their positions; an empty list gives a grid without cubes.
    CQNLCloudGrid(std::vector<CQNLPt*>& list, float cubeSize);
    ~CQNLCloudGrid() override = default;

    float GetCubeSize() const { return m_fCubeSize; }
    int GetNumCubes() const { return static_cast<int>(m_Cubes.size()); }

    // ---- Nearest point (a point exactly at maxDist counts; ties go to the point met first:
    // shells outwards, faces and cubes in their fixed order, points in stored order) ---------

    // The point nearest to (x, y, z) within maxDist, or null.
    CQNLPt* FindNearestPoint(float x, float y, float z, float maxDist) const;
    // As FindNearestPoint among the points whose normal . (nx, ny, nz) >= minDot.
    CQNLPt* FindNearestPointWithNormal(float x, float y, float z, float nx, float ny, float nz, float maxDist,
                                       float minDot) const;
    // As FindNearestPoint from the source's point of that index, skipping that very point (a
    // duplicate at the same position is a valid answer); null for an index out of range.
    CQNLPt* FindNearestOtherPoint(int index, float maxDist) const;
    // As FindNearestOtherPoint among the points whose state is 1.
    CQNLPt* FindNearestOtherMarkedPoint(int index, float maxDist) const;

    // ---- Regions (appended to out, which is not cleared; the size of out is returned) -------

    // Every point within the radius (squared distance <= radius squared), cubes x outermost.
    int GetPointsInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float radius) const;
    // The same set in the same order, measured on the positions as they were filed (for points
    // that have not moved since the grid was built: their records are read only when inside).
    int GetFiledPointsInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float radius) const;
    // The same among the points whose normal . (nx, ny, nz) >= minDot.
    int GetPointsInRadiusWithNormal(float x, float y, float z, float nx, float ny, float nz,
                                    std::vector<CQNLPt*>& out, float radius, float minDot) const;
    // The points inside the cylinder of the radius around the segment centre +- halfLength dir
    // (dir not normalised here) whose normal . dir >= minDot.
    int GetPointsInCylinder(const float* centre, const float* dir, std::vector<CQNLPt*>& out, float radius,
                            float halfLength, float minDot) const;
    // The cylinder along the query point's normal through its position: the indices into the
    // source and the pointers of the points inside; returns the size of the pointer vector.
    int GetPointsInCylinderIndexed(const CQNLPt& query, std::vector<int>& indices, std::vector<CQNLPt*>& out,
                                   float radius, float halfLength, float minDot) const;
    int GetListPointsInCylinder(const CQNLPt& query, std::vector<int>& indices, float radius, float halfLength,
                                float minDot) const;
    int GetListPointsInCylinderIndexed(const CQNLPt& query, std::vector<int>& indices, std::vector<CQNLPt*>& out,
                                       float radius, float halfLength, float minDot) const;
    // Clears out, then collects the points of state 0 in the cubes near the plane whose
    // s = (planePoint - point) . normal has |s| < halfThickness, and marks each with its side:
    // state 1 for s > 0, else -1. Marked points are not collected again until the caller
    // resets their states.
    void GetPointsInSlab(const float* planePoint, const float* normal, float halfThickness,
                         std::vector<CQNLPt*>& out);
    // Appends, for every cube in creation order, its point nearest to the cube's centre.
    void GetCubeRepresentatives(std::vector<CQNLPt*>& out) const;

    // ---- Lines (limits are squared distances) --------------------------------------------------

    // Appends the points of the cubes that the ray from origin along dir crosses (from the
    // origin's cube on) whose squared distance from the line is at most limit2.
    int GetPointsNearLine(const float* origin, const float* dir, float limit2, std::vector<CQNLPt*>& out);
    // Among the points near the ray, the one nearest to the origin; null when none.
    CQNLPt* FindNearestPointNearLine(const float* origin, const float* dir, float limit2);
    // Among the points near the ray, the one nearest to the line, with its squared distances
    // to the origin and to the line; null when none.
    CQNLPt* FindPointClosestToLine(const float* origin, const float* dir, float limit2, float& originDist2,
                                   float& lineDist2);
    // The surface point picked along the line: among the points near it whose local normal
    // (a plane fit over normalRadius, stored in the point) meets the view direction at
    // |cos| >= minAbsCos and whose tangent plane the line crosses within sqrt(limit2) of the
    // point, the one nearest to the line; the crossing goes to hit. Null when none.
    CQNLPt* PickSurfacePointOnLine(const float* origin, const float* viewDir, const float* lineDir, float limit2,
                                   float normalRadius, float minAbsCos, float* hit);

private:
    void BuildFromCloud();
    void BuildFromList();
    // Files point i of n (positions through PointAt) into the cubes.
    void Build(size_t n);
    int FindOrCreateCube(int ix, int iy, int iz);
    const CCloudGridCube* FindCube(int ix, int iy, int iz) const;
    // Cube coordinate of a coordinate on one axis (saturated, never undefined). Inline: every
    // query and the build ask it a few times a point.
    int CubeIndex(float value, int axis) const
    {
        const float f = std::floor((value - m_Box[2 * axis]) / m_fCubeSize);
        if (!(f == f))
            return 0;
        return static_cast<int>(std::clamp(f, -kMaxCube, kMaxCube));
    }
    // Cube coordinates are kept within +-2^29 so that neighbours, hashes and counts never
    // overflow; a coordinate that is not a number goes to 0 (its distances are NaN and never
    // match).
    static constexpr float kMaxCube = 536870912.0f;
    int Bucket(int ix, int iy, int iz) const;
    // Source point of an index (cloud grid: the cloud's vector, list grid: the list).
    CQNLPt& PointAt(int32_t index) const;
    size_t SourceSize() const;
    // The nearest search with a filter on the candidates.
    template <class Filter> CQNLPt* FindNearest(const float* q, float maxDist, Filter&& accept) const;
    // Visits the cubes of the index box of centre +- reach, x outermost, calling visit(point,
    // index) for every point.
    template <class Visit> void VisitBox(const float* centre, float reach, Visit&& visit) const;
    // The same cubes in the same order, calling visit(cube) for each.
    template <class Visit> void VisitCubes(const float* centre, float reach, Visit&& visit) const;
    // The shared cylinder query: calls take(point, index) for every point inside.
    template <class Take>
    void VisitCylinder(const float* centre, const float* dir, float radius, float halfLength, float minDot,
                       Take&& take) const;
    // Collects the existing, unmarked cubes that the ray crosses into m_ScratchCubes.
    int CollectCubesOnLine(const float* origin, const float* dir);
    // Collects into m_ScratchCubes the cubes whose centre is within 1.74 cube sizes + t of the
    // plane.
    int CollectCubesNearPlane(const float* point, const float* normal, float tolerance);

    float m_fCubeSize = 1.0f;
    CObjPtCloud* m_pCloud = nullptr;
    std::vector<CQNLPt*>* m_pList = nullptr;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    int m_nCubes[3] = {1, 1, 1};
    std::vector<CCloudGridCube> m_Cubes;
    int m_HashBits = 12;
    std::vector<int32_t> m_HashHeads;
    // Dense look-up of the cubes; empty for a box far too large for its cubes (then the hash).
    CQNLCubeIndex m_CubeIndex;
    std::vector<int32_t> m_PointIndices;
    // The positions of the points as they were filed (x, y, z in the order of m_PointIndices):
    // the nearest searches read them cube by cube from one array instead of from the source.
    std::vector<float> m_Positions;
    std::vector<CQNLPt*> m_ScratchPoints;
    std::vector<CCloudGridCube*> m_ScratchCubes;
};
