#pragma once
// Search grid over the triangles of one triangle mesh: a sparse grid of equal cubes, created
// through a hash table sized to the grid (QnlCubeHash.h) and found through a dense cube index
// (CQNLCubeIndex.h: one bit test per empty cube), each occupied cube listing (in increasing
// order) the indices of the triangles that overlap it. It answers nearest-surface, radius, ray, segment
// and plane queries. The mesh builds it on demand, owns it and deletes it whenever its
// triangles or points change; a grid never changes after its constructor.
//
// Conventions:
// - Triangles are indices into the mesh's triangle vector; results that are triangles are
//   pointers into that vector.
// - A closest point is A + s (B - A) + t (C - A) over the positions A, B, C of corners 0, 1, 2.
// - Position code on a triangle: 0 inside, 1 edge A-B, 2 edge B-C, 3 edge C-A, 4 at A, 5 at B,
//   6 at C.
// Concurrency: the nearest, side and first-hit queries and GetTrianglesOnSegmentMT /
// GetTrianglesOnLine may be called from any number of threads at once; the queries that use
// point or triangle marks or the grid's scratch vectors serve one caller at a time.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/QnlRawVector.h"
#include "geometry/grids/CQNLCubeIndex.h"
#include "geometry/grids/CQNLScratchSlots.h"

class CObjTriMesh;
class CQNLMeshEdges;
class CQNLRayTree;
struct CQNLMeshTri;
struct CQNLPt;
namespace QnlTriangleDistance4 {
struct CTriangle;
}

// One occupied cube of the grid.
struct CMeshGridCube {
    int ix = 0, iy = 0, iz = 0; // covers box minimum + (index .. index + 1) x cube size per axis
    int next = -1;              // next cube of the same hash bucket, -1 at the end of the chain
    int first = 0;              // position of the cube's first triangle index
    int count = 0;              // number of triangles of the cube
};

class CQNLMeshGrid : public CQNLBase {
public:

    // Builds the grid over the mesh's triangles from the mesh's stored bounding box, enlarged
    // by 0.001 x cube size on every side. A cube size of 0 or less (or not finite) becomes 1.
    // The mesh must outlive the grid and keep its triangles and points unchanged.
    CQNLMeshGrid(CObjTriMesh* pMesh, float cubeSize);
    // As above over the triangles t with keep[t] != 0 only (keep holds one entry per
    // triangle): box, cube size and the cubes of every kept triangle are those of the whole
    // grid, so a query whose answer can only contain kept triangles answers exactly as the
    // whole grid would, at the cost of building a part of it.
    CQNLMeshGrid(CObjTriMesh* pMesh, float cubeSize, const std::vector<unsigned char>& keep);
    ~CQNLMeshGrid() override;

    // The cube size the grid was built with (after the replacement of a size <= 0).
    float GetCubeSize() const { return m_fCubeSize; }
    // The grid box (the mesh's box enlarged): xmin, xmax, ymin, ymax, zmin, zmax.
    void GetGridBox(float box[6]) const;
    // Cube counts per axis and the number of occupied cubes.
    void GetCubeCounts(int& nx, int& ny, int& nz) const;
    int GetNumCubes() const { return static_cast<int>(m_Cubes.size()); }
    // The occupied cube (i, j, k), or null when no triangle overlaps it.
    const CMeshGridCube* FindCube(int i, int j, int k) const;
    // The occupied cube that holds P (the one the nearest queries look at first), or null.
    const CMeshGridCube* FindCubeOfPoint(const float* P) const
    {
        int c[3];
        return CubeOfPoint(P, c) ? FindCube(c[0], c[1], c[2]) : nullptr;
    }
    // The triangle indices of an occupied cube, in increasing order.
    const int* GetCubeTriangles(const CMeshGridCube& cube) const { return &m_TriIndices[cube.first]; }
    // True when p lies in a cube of the grid, with its coordinates in c (the cube the nearest
    // queries look at first, occupied or not).
    bool CubeOfPoint(const float* p, int* c) const;

    // ---- What the grid was built from (CQNLMeshGrid_Source.cpp) -------------------------------

    // A fingerprint of the mesh's stored box, point and triangle counts and point positions as
    // they are now (one changed coordinate always changes it, more than one but for a chance of
    // 2^-64); the grid records its mesh's when it is built. The triangles' corners are not
    // read: the mesh's operations that change them drop the grid.
    static uint64_t SourceFingerprint(const CObjTriMesh& mesh);
    // Whether the grid is the mesh's and was built from it as it is now: false once points were
    // moved through the mesh's vector (or its box renewed after such a move) while the grid was
    // kept. Reads every point.
    bool IsBuiltFrom(const CObjTriMesh& mesh) const;

    // ---- Nearest queries (CQNLMeshGrid_Nearest.cpp) ------------------------------------------

    // Nearest triangle to point P within maxDist: returns it (null when none lies within the
    // distance or maxDist < 0) with the closest point's s, t, position code and distance;
    // with nSigned 1 the distance is negative on the side the normals point away from (needs
    // the mesh's edge list for points nearest to an edge or corner). s, t and code may be
    // written even when null is returned. Ties keep the triangle found first.
    CQNLMeshTri* FindClosestTriangle(const float* P, float maxDist, float& s, float& t,
                                     float& dist, int& code, int nSigned) const;
    // As FindClosestTriangle, starting from a triangle known to lie near P (for a point that
    // moves a little between calls, the answer of the last call): its distance bounds the
    // search, so that far fewer cubes and triangles are looked at. The answer is the one
    // FindClosestTriangle gives; a hint out of range (-1) searches without one.
    CQNLMeshTri* FindClosestTriangleFrom(const float* P, int hint, float maxDist, float& s, float& t,
                                         float& dist, int& code, int nSigned) const;
    // Whether FindClosestTriangle and FindClosestTriangleFrom (unsigned, any hint) certainly
    // measure triangle tri from P, given that CQNLMathCore::PointTriangleDistanceSq puts its
    // closest point (s, t) at dSq, no farther than maxDist^2 and than any other triangle: the
    // cube of that point lists tri and lies, as the search measures cubes and shells, within dSq
    // of P. A triangle measured nearer than every other is then the search's answer.
    bool SearchMeets(const float* P, int tri, float s, float t, float dSq) const;
    // As SearchMeets, given that closest point X (formed as CObjTriMesh::PointAt forms it) in
    // place of s and t: for a caller that holds the triangle's corners at hand.
    bool SearchMeetsAt(const float* P, int tri, const float* X, float dSq) const;
    // Of triangles that PointTriangleDistanceSq puts exactly at dSq from P (no farther than
    // maxDist^2 and nearer than every other triangle), the position in tris of the one
    // FindClosestTriangle and FindClosestTriangleFrom (unsigned, any hint) keep, the first
    // they meet: the lowest listed one in the first cube of the search's order that lists any
    // of them, where that cube lies, as the search measures cubes and shells, within dSq of P
    // (so that the search surely visits it). -1 where that is not so.
    int FirstMetAmong(const float* P, const int* tris, int count, float dSq) const;
    // As FindClosestTriangle among the triangles whose stored normal has a non-negative dot
    // product with dir.
    CQNLMeshTri* FindClosestFacingTriangle(const float* P, const float* dir, float maxDist,
                                           float& s, float& t, float& dist, int& code,
                                           int nSigned) const;
    // Writes to out, each once, every triangle whose squared distance from P, as
    // CQNLMathCore::PointTriangleDistanceSq computes it, is at most boundSq, looking at the
    // cubes within reach of P (reach must hold every such triangle's closest point). Returns
    // the count, or -1 as soon as there are more than capacity. Any number of threads at once.
    // corners: every triangle's corners, read in place of the mesh's (null: the mesh's).
    int CollectTrianglesWithin(const float* P, float reach, float boundSq, int* out, int capacity,
                               const QnlTriangleDistance4::CTriangle* corners = nullptr) const;
    // +1 when P lies on the side the normals point to, seen from its closest point (s, t,
    // code) on triangle T, else -1. Edges and corners consult the mesh's edge list; without
    // one the triangle's own normal decides.
    int SideOfClosestPoint(const float* P, const CQNLMeshTri* T, float s, float t,
                           int code) const;
    // Appends the mesh vertices within radius r of (x, y, z), each once; returns the size of
    // out. Expects state 0 on every point and leaves it so. One caller at a time.
    int GetVerticesInRadius(float x, float y, float z, std::vector<CQNLPt*>& out, float r);
    // Appends the triangles whose closest point lies within r of (x, y, z), each once;
    // returns the number appended. Uses triangle flags (flag 0 = not yet taken; the taken ones
    // are reset to 0). One caller at a time.
    int GetTrianglesInRadius(float x, float y, float z, std::vector<CQNLMeshTri*>& out, float r);

    // ---- Ray and segment queries (CQNLMeshGrid_Ray.cpp, CQNLMeshGrid_Segment.cpp) ----------

    // First triangle hit by the ray from O along d: returns the distance from O to the hit
    // with its triangle index, point and (when code is not null) position code. Hits up to
    // 0.001 x cube size behind O count (a ray starting on the surface finds it at distance 0).
    // Without a hit nTri is -1 and the result is the distance to the point where the walk
    // entered (O outside) or left (O inside) the grid box, written to hit; -1.0 when the line
    // misses the grid box or the box lies behind O (hit then untouched). hit may alias O.
    float FirstHitOnRay(const float* O, const float* d, int& nTri, float* hit,
                        int* code = nullptr) const;
    // Builds, once, a ray tree over the triangles the cubes list, from which FirstHitOnRay
    // then answers instead of walking the cubes: the same first hit (the one testing every
    // triangle finds), far faster for many rays. Call it before a parallel loop of rays, so
    // that the tree is built on the program's threads. Any number of threads at once.
    void PrepareRays() const;
    // The grid also builds the tree itself, once FirstHitOnRay and HitsOnRay were asked for
    // more rays outside parallel regions than the build costs in walked rays (about an eighth
    // of the triangles the cubes list): a caller's serial run of rays then goes on through
    // the tree with the same answers. Rays asked inside a parallel region are not counted (the
    // tree would be built there on one thread while the team waits): such a loop calls
    // PrepareRays before it when it casts that many.
    static constexpr int64_t kNeverBuildTree = INT64_MAX;
    // For a caller about to cast up to this many rays (a parallel loop, whose rays are not
    // counted): PrepareRays where they would pay for the tree, as the grid judges rays asked
    // one by one. Call it outside the loop.
    void PrepareRaysFor(int64_t rays) const
    {
        if (rays >= m_nRaysBeforeTree)
            PrepareRays();
    }
    // The rays after which the grid builds its tree itself (kNeverBuildTree: never, for a
    // grid whose rays are meant to walk the cubes, as the tests and benchmarks of the walk).
    void SetRaysBeforeTree(int64_t rays) { m_nRaysBeforeTree = rays; }
    int64_t GetRaysBeforeTree() const { return m_nRaysBeforeTree; }
    // Whether the ray tree is built (by PrepareRays or by the grid itself).
    bool HasRayTree() const { return m_RayTree.load(std::memory_order_acquire) != nullptr; }
    // A 64-bit hash (FNV-1a) of everything the build made: box, cube counts, cubes, hash
    // table, triangle lists and their records, and the ray tree's Fingerprint once it is built
    // (CQNLMeshGrid_Source.cpp). Two builds alike bit for bit hash alike, as builds over the
    // same mesh on any numbers of threads must.
    uint64_t Fingerprint() const;
    // Whether FirstHitOnRay(O, d, ...) finds a triangle: the same verdict, without the hit
    // point, answered at the first crossing met once PrepareRays built the ray tree.
    bool HitsOnRay(const float* O, const float* d) const;
    // First triangle crossed between P and E: 0 with its index, point and code, else -1 and
    // nTri -1 (zero-length segment, box missed, box beyond E, no crossing).
    int FirstHitOnSegment(const float* P, const float* E, int& nTri, float* hit,
                          int* code = nullptr) const;
    // Appends every triangle crossed by segment PE in walk order (within a cube in triangle
    // order), each once, with its position code and crossing point (x, y, z appended to pts).
    // Uses triangle flags: flag 1 at entry excludes a triangle; tested triangles leave with 0.
    // One caller at a time.
    void GetTrianglesOnSegment(const float* P, const float* E, std::vector<CQNLMeshTri*>& tris,
                               std::vector<int>& codes, std::vector<float>& pts);
    // As GetTrianglesOnSegment without touching triangle flags: any number of threads may call
    // it at once.
    void GetTrianglesOnSegmentMT(const float* P, const float* E, std::vector<CQNLMeshTri*>& tris,
                                 std::vector<int>& codes, std::vector<float>& pts) const;
    // GetTrianglesOnSegmentMT for the segment from vertex a to vertex b of the grid's mesh
    // without the triangles that have a or b as a corner (the same list as that query's with
    // them removed). Any number of threads may call it at once.
    void GetTrianglesOnEdgeMT(int a, int b, std::vector<CQNLMeshTri*>& tris, std::vector<int>& codes,
                              std::vector<float>& pts) const;
    // The same list, given the mesh's edge structure built over the mesh as it is now: the
    // triangles around a and b are marked from its vertex runs before the walk, which then
    // passes over them without reading them (most of the triangles a short edge's walk meets).
    void GetTrianglesOnEdgeMT(int a, int b, const CQNLMeshEdges& edges, std::vector<CQNLMeshTri*>& tris,
                              std::vector<int>& codes, std::vector<float>& pts) const;
    // Every triangle crossed by the line through P along d inside the grid box enlarged by
    // 0.001893, listed from the first reported box face (x-min, x-max, y-min, y-max, z-min,
    // z-max order) to the second; nothing when the line misses the box. Thread-safe.
    void GetTrianglesOnLine(const float* P, const float* d, std::vector<CQNLMeshTri*>& tris,
                            std::vector<int>& codes, std::vector<float>& pts) const;
    // The name the mesh's line intersection uses for GetTrianglesOnLine.
    void GetTrianglesOnClippedSegment(const float* P, const float* d,
                                      std::vector<CQNLMeshTri*>& tris, std::vector<int>& codes,
                                      std::vector<float>& pts) const
    {
        GetTrianglesOnLine(P, d, tris, codes, pts);
    }

    // ---- Plane queries (CQNLMeshGrid_Plane.cpp) ----------------------------------------------

    // Empties out and lists the cubes (in cube order) that the plane through Q with normal n
    // cuts or touches: not all eight corners strictly on one side.
    void CollectCubesOnPlane(const float* Q, const float* n,
                             std::vector<const CMeshGridCube*>& out) const;
    // Empties out and lists the triangles with 1 or 2 corners on the positive side of the
    // plane through Q with unit normal n (a corner on the plane counts as positive). Triangles of the cut cubes leave with flag 0. One
    // caller at a time.
    void GetTrianglesOnPlane(const float* Q, const float* n, std::vector<CQNLMeshTri*>& out);

private:
    // Marks and listed indices of one running GetTrianglesOnSegmentMT call.
    struct CSegmentScratch {
        std::vector<uint64_t> bits;
        std::vector<int> listed;
    };
    // Exact line-triangle results of the running ray query, so that a triangle listed by
    // several cubes on the ray is tested once per ray (one table per thread).
    struct CRayMailbox;
    // A running walk of the digital differential analyser through the cubes.
    struct CGridWalk {
        int c[3];
        int step[3];
        float tMax[3];
        float tDelta[3];
        int block[3] = {-1, -1, -1}; // the 4 x 4 x 4 block whose occupancy word is in mask
        uint64_t mask = 0;
    };

    // The triangles the cubes list, each once, in increasing order (CQNLMeshGrid_Ray.cpp).
    void ListTriangles(std::vector<int>& triangles) const;
    // keep: null for every triangle, else one entry per triangle (0 leaves it out).
    void BuildParallel(const std::vector<unsigned char>* keep = nullptr);
    // Box and cube counts from the mesh's bounding box.
    void SetUpBox(float cubeSize);
    // Per axis the cubes a triangle's corners span, clamped to the grid; false for a
    // triangle with a non-finite corner.
    bool CubeRangeOfTriangle(int tri, int* lo, int* hi) const;
    // Whether the nearest search from P (in cube b) surely visits cube c once no triangle lies
    // nearer than dSq.
    bool ReachesCube(const float* P, const int* b, const int* c, float dSq) const;
    // Creates the cubes of the overlap lists (quadruples triangle, i, j, k; read in list order),
    // numbered by their first overlap, with their triangle counts and hash chains, on up to
    // nThreads threads; gives each overlap its cube. False (nothing created) when a worker
    // failed.
    bool CreateCubes(const std::vector<std::vector<int>>& lists, size_t total, int nThreads,
                     QnlRawVector<int>& cubeOfOverlap);
    // CreateCubes's result in one serial pass over a table of all gridCubes cubes of the grid,
    // for grids of at most kDenseCubesPerOverlap cubes per overlap (and kDenseCubesAtLeast more);
    // the chains are linked on up to nThreads threads.
    bool CreateCubesInTable(const std::vector<std::vector<int>>& lists, size_t total, size_t gridCubes,
                            int nThreads, QnlRawVector<int>& cubeOfOverlap);
    // The same on nThreads threads: every table entry first takes the lowest overlap of its
    // cube, the overlaps that are their cube's lowest then number the cubes list by list.
    bool CreateCubesInTableOnThreads(const std::vector<std::vector<int>>& lists, size_t total, size_t gridCubes,
                                     int nThreads, QnlRawVector<int>& cubeOfOverlap);
    // Links each hash bucket's chain in the cubes' order, as the parallel creation does, on up
    // to nThreads threads (the heads empty before).
    void LinkHashChains(int nThreads);
    static constexpr size_t kDenseCubesPerOverlap = 4;
    static constexpr size_t kDenseCubesAtLeast = 1 << 16;
    // Lays the triangles of the overlap lists into m_TriIndices, each cube's run in increasing
    // order, on up to nThreads threads (CQNLMeshGrid_Cubes.cpp).
    void StoreTriangles(const std::vector<std::vector<int>>& lists, const QnlRawVector<int>& cubeOfOverlap,
                        size_t total, int nThreads);
    int HashOf(int i, int j, int k) const;

    // Cube coordinate of v along an axis, not clamped to the grid (kept in int range).
    int CubeCoord(float v, int axis) const;
    // Distance from P to the extent of the cubes with coordinate i along an axis (0 inside).
    float AxisGap(const float* P, int i, int axis) const
    {
        const float lo = m_Box[2 * axis] + i * m_fCubeSize;
        const float hi = lo + m_fCubeSize;
        return P[axis] < lo ? lo - P[axis] : (P[axis] > hi ? P[axis] - hi : 0.0f);
    }
    // Squared distance from P to the extent of cube idx (0 inside).
    float CubeDistanceSq(const float* P, const int* idx) const
    {
        float sum = 0.0f;
        for (int a = 0; a < 3; ++a) {
            const float gap = AxisGap(P, idx[a], a);
            sum += gap * gap;
        }
        return sum;
    }
    // The shell search of the nearest queries; dir null accepts every triangle; hint is a
    // triangle index or -1 (see FindClosestTriangleFrom; only without dir).
    CQNLMeshTri* FindClosest(const float* P, const float* dir, int hint, float maxDist, float& s,
                             float& t, float& dist, int& code, int nSigned) const;
    // Narrows the cube range lo .. hi of an axis from both ends to the cubes whose distance
    // from P along that axis alone is within limitSq (the squared gap grows with the distance
    // from P's cube): a cube outside fails the distance test of AddClosestInCube, since the
    // float sum of the squared gaps is at least each of them, so the search may pass it over.
    void NarrowRange(const float* P, int axis, float limitSq, long long& lo, long long& hi) const
    {
        auto far = [&](long long i) {
            const float gap = AxisGap(P, static_cast<int>(i), axis);
            return gap * gap > limitSq;
        };
        while (lo <= hi && far(lo))
            ++lo;
        while (hi >= lo && far(hi))
            --hi;
    }
    // Calls fn(triangle indices, count) for every occupied cube of the range c - r .. c + r.
    template <class CubeFn>
    void ForEachCubeNear(const float* c, float r, CubeFn&& fn) const;
    // Running state of one nearest search: the query, the best triangle so far (its s, t and
    // code go straight to the caller's outputs) and the triangles tested already.
    struct CClosestSearch {
        static constexpr int kTestedBits = 10;
        static constexpr int kTestedSlots = 1 << kTestedBits;
        static constexpr int kMaxTested = kTestedSlots * 5 / 8;
        // The table of tested triangles is the calling thread's; a slot belongs to this search
        // when its stamp is the search's, so no search has to clear it.
        struct CTestedTable {
            uint32_t search = 0;
            uint32_t stamp[kTestedSlots] = {};
            int tri[kTestedSlots];
        };
        CClosestSearch(const float* p, const float* d, float limit, float& sOut, float& tOut,
                       int& codeOut);
        // The calling thread's table, made ready for a new search.
        static CTestedTable& StartTable();

        // True the first time the triangle is met (then it is recorded).
        bool FirstTest(int tri);

        const float* P;
        const float* dir; // null: every triangle competes
        float limitSq;
        float& s;
        float& t;
        int& code;
        int best = -1;
        float bestSq = 0.0f;
        // The hint: its index, squared distance and closest point (hint -1: none). No
        // triangle whose bounding sphere lies beyond its distance can win.
        int hint = -1;
        float hintSq = 0.0f, hintS = 0.0f, hintT = 0.0f;
        int hintCode = 0;
        bool tied = false; // another triangle measured at exactly the best distance
        int nTested = 0;
        CTestedTable& tested;
    };
    // Visits cube c of a shell: its triangles compete when the cube is near enough.
    void AddClosestInCube(const int* c, CClosestSearch& search) const;
    // Starts a walk in cube c from point W along d; axes whose next boundary lies farther than
    // parameter R are never crossed.
    void StartWalk(const float* W, const float* d, float R, const int* c, CGridWalk& w) const;
    // The axis the walk crosses next (ties go to x, then y).
    static int NextAxis(const CGridWalk& w)
    {
        if (w.tMax[0] <= w.tMax[1] && w.tMax[0] <= w.tMax[2])
            return 0;
        return w.tMax[1] <= w.tMax[2] ? 1 : 2;
    }
    // Steps along axis a; false when the walk leaves the grid.
    bool StepWalk(CGridWalk& w, int a) const
    {
        w.c[a] += w.step[a];
        if (w.c[a] < 0 || w.c[a] >= m_n[a])
            return false;
        w.tMax[a] += w.tDelta[a];
        return true;
    }
    // In an empty block: makes at once the steps that take the walk out of the block, with the
    // very values step after step would give (each axis adds its tDelta as often as it steps;
    // the steps of the three axes interleave by their tMax, ties to x, then y). 1 when the walk
    // stands in the next block, 0 when it ends in this one (it leaves the grid or passes
    // limit), -1 when the values are not finite (the caller then steps one by one).
    int SkipEmptyBlock(CGridWalk& w, float limit) const;
    // False when the walk's cube surely holds no triangle.
    bool MayBeOccupied(CGridWalk& w) const
    {
        if (!m_CubeIndex.IsDense())
            return true;
        if ((w.c[0] >> 2) != w.block[0] || (w.c[1] >> 2) != w.block[1] || (w.c[2] >> 2) != w.block[2]) {
            for (int a = 0; a < 3; ++a)
                w.block[a] = w.c[a] >> 2;
            w.mask = m_CubeIndex.BlockMask(w.c[0], w.c[1], w.c[2]);
        }
        return (w.mask >> CQNLCubeIndex::BitOf(w.c[0], w.c[1], w.c[2])) & 1;
    }
    // Steps on to the next cube that may hold triangles, passing over empty ones with a bit
    // test; false when the walk leaves the grid or its next crossing lies beyond limit.
    bool StepToOccupied(CGridWalk& w, float limit) const
    {
        for (;;) {
            if (w.mask == 0 && m_CubeIndex.IsDense() && w.block[0] == (w.c[0] >> 2) &&
                w.block[1] == (w.c[1] >> 2) && w.block[2] == (w.c[2] >> 2)) {
                const int skipped = SkipEmptyBlock(w, limit);
                if (skipped == 0)
                    return false;
                if (skipped == 1) {
                    if (MayBeOccupied(w))
                        return true;
                    continue;
                }
            }
            const int a = NextAxis(w);
            if (w.tMax[a] > limit || !StepWalk(w, a))
                return false;
            if (MayBeOccupied(w))
                return true;
        }
    }
    // Nearest crossing at or ahead of W (parameter >= 0) of the line W + t d with a triangle
    // of the cube: its distance to W, or -1 when there is none. dn is d of unit length; the
    // exact results are kept in the ray's mailbox.
    float IntersectRayWithCube(const float* W, const float* d, const float* dn,
                               const CMeshGridCube& cube, CRayMailbox& mailbox, int& nTri,
                               float* hit, float& tHit, int& code) const;
    // The exact test of triangle t of a cube's crossing loop (kept in the mailbox): a crossing at
    // or ahead of W nearer than bestSq (squared, -1 none yet) becomes the best.
    void TestRayTriangle(const float* W, const float* d, int t, CRayMailbox& mailbox, float& bestSq, int& nTri,
                         float* hit, float& tHit, int& code) const;
    // The walk of FirstHitOnRay from start (its extent R in units of d, of length len) through
    // the cubes from cube c: the first hit's triangle with its point and code, or -1.
    int WalkFirstHit(const float* start, const float* d, float len, float R, const int* c, float* X,
                     int& code) const;
    // The calling thread's mailbox, emptied for a new ray.
    static CRayMailbox& StartRay();
    // False when the line through W along the unit direction dn surely misses the triangle
    // with bounding sphere S (centre, radius), or, with aheadOnly, when the triangle surely
    // lies behind W.
    static bool LineMayCross(const float* S, const float* W, const float* dn, bool aheadOnly)
    {
        const float v[3] = {S[0] - W[0], S[1] - W[1], S[2] - W[2]};
        const float cx = v[1] * dn[2] - v[2] * dn[1];
        const float cy = v[2] * dn[0] - v[0] * dn[2];
        const float cz = v[0] * dn[1] - v[1] * dn[0];
        // Far more than the rounding of these few float operations and of the exact test's
        // crossing point, so that no triangle the exact test would accept is passed over.
        const float slack = 1e-5f * (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) + std::fabs(W[0]) +
                                     std::fabs(W[1]) + std::fabs(W[2])) + 1e-6f;
        const float reach = S[3] + slack;
        if (cx * cx + cy * cy + cz * cz > reach * reach)
            return false;
        return !(aheadOnly && v[0] * dn[0] + v[1] * dn[1] + v[2] * dn[2] < -reach);
    }
    // Bit k set when LineMayCross(S + 4 k, W, dn, true) holds, for the group's 1 to 4 spheres
    // (S: consecutive records); four at once where the processor allows, with the same answers.
    static unsigned LinesMayCrossAhead(const float* S, int group, const float* W, const float* dn);
    // The bounding sphere of the e-th triangle of a cube.
    const float* CubeSphere(const CMeshGridCube& cube, int e) const
    {
        return &m_TriSpheres[4 * static_cast<size_t>(cube.first + e)];
    }
    // The plane record (normal, slab half thickness) of the e-th triangle of a cube.
    const float* CubePlane(const CMeshGridCube& cube, int e) const
    {
        return &m_TriPlanes[4 * static_cast<size_t>(cube.first + e)];
    }
    // Lays the triangles' sphere and plane records (by triangle, 8 floats each: sphere, plane)
    // into cube order (m_TriSpheres, m_TriPlanes) and fills m_CubeBounds from the cubes'
    // triangles and their plane records, cube by cube on up to nThreads threads.
    void SetCubeRecords(const float* records, int nThreads);
    // The plane record of triangle A, B, C about the centre of its sphere.
    static void SetTrianglePlane(const float* A, const float* B, const float* C, const float* centre, float* plane);
    // Sets up the segment walk from P to E: unit direction u, length L and first cube;
    // false when the segment is empty or misses the grid.
    bool StartSegment(const float* P, const float* E, float* u, float& L, CGridWalk& w) const;
    // The walk of the triangle-listing segment queries; isNew(tri) marks and tells whether a
    // triangle is met for the first time in this call, takes(triangle) whether it is tested.
    template <class MarkFn, class TakeFn>
    void CollectOnSegment(const float* P, const float* E, std::vector<CQNLMeshTri*>& tris,
                          std::vector<int>& codes, std::vector<float>& pts, MarkFn&& isNew,
                          TakeFn&& takes) const;
    // CollectOnSegment with a mark set of its own (the queries any thread may call);
    // premark(mark) may mark triangles as met before the walk (mark(t) marks triangle t), so
    // that the walk passes over them untested.
    template <class TakeFn, class PremarkFn>
    void CollectOnSegmentMT(const float* P, const float* E, std::vector<CQNLMeshTri*>& tris,
                            std::vector<int>& codes, std::vector<float>& pts, TakeFn&& takes,
                            PremarkFn&& premark) const;

    // The borrowed mark set made room for this grid's triangles (every bit clear).
    CSegmentScratch& Fitted(CSegmentScratch& scratch) const;

    float m_fCubeSize = 1.0f;
    CObjTriMesh* m_pMesh = nullptr;
    uint64_t m_nSource = 0; // SourceFingerprint of the mesh the grid was built from
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    int m_n[3] = {0, 0, 0};
    // Whether the cubes list every triangle of the mesh (as the ray tree then holds them all).
    bool m_bListsAll = false;
    std::vector<CMeshGridCube> m_Cubes;
    int m_HashBits = 12;
    QnlRawVector<int> m_HashHeads;
    // One bit per bucket, set when it holds a cube: most look-ups of empty space end here,
    // in a table small enough to stay in the cache.
    std::vector<uint64_t> m_BucketUsed;
    // Dense look-up of the cubes; empty for a box far too large for its cubes (then the hash).
    CQNLCubeIndex m_CubeIndex;
    QnlRawVector<int> m_TriIndices;
    // Beside every entry of m_TriIndices, the centre of the triangle's corners and a radius
    // that holds them (4 floats): read in cube order, they let cheap float tests spare the
    // exact ray and distance tests most triangles of a cube.
    QnlRawVector<float> m_TriSpheres;
    // Beside every entry as well, the triangle's unit normal and the half thickness of the slab
    // about the sphere's centre that holds it (a zero normal where the triangle has no plane):
    // with the sphere they bound a point's distance from below far more tightly when the point
    // lies above the triangle's plane, as the points of offsets and registrations do.
    QnlRawVector<float> m_TriPlanes;
    // Per cube (in cube order) the same two records over all of its triangles (centre and
    // radius, unit normal and slab half thickness): a cube whose triangles all lie beyond the
    // bound is passed over without reading them.
    QnlRawVector<float> m_CubeBounds;
    // The ray tree of PrepareRays (null until it is built).
    mutable std::once_flag m_RayTreeOnce;
    mutable std::unique_ptr<CQNLRayTree> m_pRayTreeOwner;
    mutable std::atomic<const CQNLRayTree*> m_RayTree{nullptr};
    // Rays asked outside parallel regions while the grid had no tree, and the count at which
    // the grid builds it (set by the constructors, SetRaysBeforeTree changes it).
    mutable std::atomic<int64_t> m_nRaysWalked{0};
    int64_t m_nRaysBeforeTree = kNeverBuildTree;
    // Counts a ray asked without a tree and builds the tree once the count is reached; the
    // tree, or null when the ray is to walk.
    const CQNLRayTree* TreeForRay() const;
    // The mark sets of the running segment queries, one a query.
    CQNLScratchSlots<CSegmentScratch> m_SegmentScratch;
    std::vector<CQNLMeshTri*> m_TriScratch;
    std::vector<const CMeshGridCube*> m_CubeScratch;
    std::vector<CQNLPt*> m_PtScratch;
};
