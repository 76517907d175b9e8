#pragma once
// A sparse uniform grid of cubes over the points of a point list, answering the neighbourhood
// questions of the cloud's services: nearest point, nearest other point, points within a
// radius, points near a ray and one representative point per cube.
//
// Only cubes that hold points exist; they are found through a fixed hash of 64 x 64 x 64
// buckets on the low six bits of their coordinates. The grid keeps indices into the cloud's
// point vector and does not follow later changes of the points: the cloud deletes and rebuilds
// it after such changes.

#include <cstdint>
#include <vector>

#include "core/CQNLBase.h"
#include "core/CQNLPt.h"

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
    static constexpr int kHashDim = 64;
    static constexpr int kHashSize = kHashDim * kHashDim * kHashDim;

    // Builds the grid over every point of the cloud, inside the cloud's stored bounding box.
    // A cube size of 0 or less (or not a number) becomes 1.
    CQNLCloudGrid(CObjPtCloud* cloud, float cubeSize);
    ~CQNLCloudGrid() override = default;

    float GetCubeSize() const { return m_fCubeSize; }
    int GetNumCubes() const { return static_cast<int>(m_Cubes.size()); }

    // The point nearest to (x, y, z) within maxDist (a point exactly at maxDist counts), or
    // null. Ties go to the point met first (shells outwards, then stored order).
    CQNLPt* FindNearestPoint(float x, float y, float z, float maxDist) const;
    // As FindNearestPoint from the cloud's point of that index, skipping that very point (a
    // duplicate at the same position is a valid answer); null for an index out of range.
    CQNLPt* FindNearestOtherPoint(int index, float maxDist) const;
    // Appends every point within the radius (squared distance <= radius squared) in cube order
    // and returns the size of out; out is not cleared first.
    int GetPointsInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float radius) const;
    // Appends the points of the cubes that the ray from origin along dir crosses whose squared
    // distance from the line is at most limit2; returns the size of out.
    int GetPointsNearLine(const float* origin, const float* dir, float limit2, std::vector<CQNLPt*>& out);
    // Among the points near the ray (as GetPointsNearLine), the one nearest to the origin; the
    // first wins ties; null when none.
    CQNLPt* FindNearestPointNearLine(const float* origin, const float* dir, float limit2);
    // Appends, for every cube in creation order, its point nearest to the cube's centre.
    void GetCubeRepresentatives(std::vector<CQNLPt*>& out) const;

private:
    void Build();
    int FindOrCreateCube(int ix, int iy, int iz);
    const CCloudGridCube* FindCube(int ix, int iy, int iz) const;
    // Cube coordinate of a coordinate on one axis (saturated, never undefined).
    int CubeIndex(float value, int axis) const;
    static int Bucket(int ix, int iy, int iz);
    // Visits the stored points of one cube for the nearest search.
    void VisitNearest(int ix, int iy, int iz, const float* q, float maxDist2, const CQNLPt* skip,
                      const CQNLPt*& best, float& bestD) const;
    CQNLPt* FindNearest(const float* q, float maxDist, const CQNLPt* skip) const;
    // Collects the existing, unmarked cubes that the ray crosses into m_ScratchCubes.
    int CollectCubesOnLine(const float* origin, const float* dir);

    float m_fCubeSize = 1.0f;
    CObjPtCloud* m_pCloud = nullptr;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    int m_nCubes[3] = {1, 1, 1};
    std::vector<CCloudGridCube> m_Cubes;
    std::vector<int32_t> m_HashHeads;
    std::vector<int32_t> m_PointIndices;
    std::vector<CQNLPt*> m_ScratchPoints;
    std::vector<CCloudGridCube*> m_ScratchCubes;
};
