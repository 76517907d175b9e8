#pragma once
// Meshes a measured point cloud, optionally with measured normals, into a triangle mesh in one
// call (Triangulate). The stages: a local plane fit around every point gives oriented points
// (CTesk_PointCloud::CalcIsoSurface); the implicit surface of those points is polygonized by a
// marching-cube walk over a lazily sampled lattice (FindSeedCubes, MarchCubes); the triangle soup
// is welded; the hole checker closes small holes, reports big ones and queues every part but the
// one with the largest border for deletion (CheckHoles); the queued triangles are dropped
// (DeleteSingleTriangles); the border left by them is smoothed (CollectBorder, SmoothBorder).
// Progress goes to the status bar, statistics to the log monitor; nothing is returned but the
// mesh. Single-threaded apart from the plane fits, whose result does not depend on the threads.

#include <memory>
#include <vector>

#include "core/math/CTesk_MathCore.h"
#include "core/model/CQNLBase.h"
#include "meshing/tesk/CTesk_Queue.h"

class CTesk_GridHashTable;
class CTesk_Point;
class CTesk_PointCloud;
class CTesk_PointNormalCloud;
class CTesk_TriangCloud;
class CTesk_Triangle;

class CTesk_Triangulation : public CQNLBase {
public:
    CTesk_Triangulation() = default;
    ~CTesk_Triangulation() override = default;

    // Meshes cloud into result (an empty cloud owning its elements). fitPlaneRadius: the plane
    // fits' neighbourhood; distRadius: the implicit function's search radius; cubeSize: the
    // marching cubes' edge. normals: point i holds the measured normal of cloud point i as x, y,
    // z, or null. Both clouds are taken over and deleted here. An empty cloud, or a normals
    // cloud with fewer points than the cloud, gives an empty result and a log line.
    void Triangulate(std::unique_ptr<CTesk_PointCloud> cloud, CTesk_TriangCloud& result, float fitPlaneRadius,
                     float distRadius, float cubeSize, std::unique_ptr<CTesk_PointCloud> normals);

    // ---- Marching-cube walk ----------------------------------------------------------------

    // Looks for a surface-crossing cube near `samples` evenly spread oriented points (along x,
    // then y, then z through each sample's cube) and queues each one found.
    void FindSeedCubes(float cellSize, int samples, CTesk_PointNormalCloud& cloud, CTesk_FIFOQueue& queue,
                       CTesk_GridHashTable& table);
    // Polygonizes the zero set of the cloud's implicit function into a triangle soup in result,
    // walking from the seeds through every crossed cube face; sets result's box and resolution.
    void MarchCubes(CTesk_PointNormalCloud& cloud, CTesk_TriangCloud& result, float cellSize, float searchRadius);

    // ---- Hole checker -----------------------------------------------------------------------

    // Walks every border of the welded mesh: closes holes of up to 49 border vertices (4 in a
    // first pass), logs bigger ones, keeps the edge-connected part of the largest border and
    // pushes every other triangle into deleteQueue, marking it state 1 (kept ones state 0). A
    // mesh without any border keeps all its triangles.
    void CheckHoles(CTesk_TriangCloud& cloud, CTesk_TriQueue& deleteQueue);
    // The border through border triangle t: the walked triangles' indices and the border
    // vertices in walking order (both empty for a failed walk or a triangle without neighbours).
    // Walked triangles get state 6.
    void TraceBorder(CTesk_Triangle* t, std::vector<int>& triangles, std::vector<CTesk_Point*>& vertices);
    // Closes a hole of m >= 3 border vertices: triangulates it in its best-fit plane.
    void CloseSmallHole(CTesk_TriangCloud& cloud, const std::vector<CTesk_Point*>& vertices,
                        std::vector<CTesk_Point*>& deferred);
    // Triangulates a 2-D polygon (x values first, then y values) of count points by repeatedly
    // splitting it along its best unblocked diagonal.
    void SplitHolePolygon(CTesk_TriangCloud& cloud, const std::vector<float>& polygon,
                          const std::vector<CTesk_Point*>& points, int count, std::vector<CTesk_Point*>& deferred);
    // Adds the hole triangle (p, q, s) oriented like its first neighbour across (p, q), (q, s),
    // (s, p); without a neighbour the triple is deferred; a triangle already present is ignored.
    void AddHoleTriangle(CTesk_TriangCloud& cloud, CTesk_Point* p, CTesk_Point* q, CTesk_Point* s,
                         std::vector<CTesk_Point*>& deferred);
    // Adds the deferred triples (oriented (p, s, q) when still without a neighbour).
    void AddDeferredTriangles(CTesk_TriangCloud& cloud, const std::vector<CTesk_Point*>& deferred);
    // Pushes into deleteQueue every triangle not edge-connected to the listed ones (logged once
    // per triangle). Reached triangles get state 4. An empty list pushes nothing.
    void RemoveOutsideTriangles(CTesk_TriangCloud& cloud, const std::vector<int>& triangles,
                                CTesk_TriQueue& deleteQueue);

    // The triangle other than t that shares t's edge v0-v1 (v1-v2, v2-v0): the first in v0's
    // (v1's, v2's) list that the other end point also lists; null for an open edge.
    CTesk_Triangle* NeighbourAcrossEdge01(const CTesk_Triangle* t) const;
    CTesk_Triangle* NeighbourAcrossEdge12(const CTesk_Triangle* t) const;
    CTesk_Triangle* NeighbourAcrossEdge20(const CTesk_Triangle* t) const;

    // ---- Clean-up ---------------------------------------------------------------------------

    // Puts the queued triangles not in state 1 into state 2, then compacts the result.
    void DeleteSingleTriangles(CTesk_TriangCloud& result, CTesk_TriQueue& queue);
    // Collects into border the open-edge path through the triangles in state 2, 3 or 5; 0, or
    // -1 when none of them has an open edge.
    int CollectBorder(CTesk_TriangCloud& result, CTesk_PointCloud& border);
    // Moves each border point to the mean of itself and its two border neighbours unless that
    // spoils one of its triangles; lowers the result's resolution to the smallest side seen.
    void SmoothBorder(CTesk_TriangCloud& result, CTesk_PointCloud& border);

private:
    // Hole checker helpers (CTesk_Triangulation_Holes.cpp).
    CTesk_Triangle* Neighbour(const CTesk_Triangle* t, int a, int b) const;
    bool IsBorderTriangle(const CTesk_Triangle* t) const;
    void ReleaseWalked(CTesk_TriangCloud& cloud, const std::vector<int>& walked) const;
    bool FindNextBorderTriangle(CTesk_Triangle* t, CTesk_Point* pivot, bool forward, CTesk_Triangle*& next,
                                CTesk_Point*& newPivot, CTesk_Point*& extra) const;
    bool StepAroundVertex(CTesk_Triangle* t, CTesk_Triangle* u, CTesk_Point* pivot, bool forward, int c,
                          CTesk_Point*& newPivot, CTesk_Point*& extra) const;
    bool IsConnectedAround(const CTesk_Triangle* t, const CTesk_Triangle* u, const CTesk_Point* p) const;
    // Hole filling helpers (CTesk_Triangulation_HoleFill.cpp).
    bool IsRedundantTriangle(const CTesk_Point* p, const CTesk_Point* q, const CTesk_Point* s) const;
    float DiagonalWeight(const std::vector<float>& polygon, int a, int j, int k) const;
    void CreateHoleTriangle(CTesk_TriangCloud& cloud, CTesk_Point* p, CTesk_Point* q, CTesk_Point* s,
                            CTesk_Triangle* neighbour, int code);
    // Border helpers (CTesk_Triangulation_Border.cpp).
    bool CheckVertexTriangles(const CTesk_Point* p, float& minSide) const;

    CTesk_MathCore m_TeskMath;
};
