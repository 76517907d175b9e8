#pragma once
// Tolerance reduction of a triangle mesh by vertex removal. One vertex at a time is taken out
// and the hole it leaves is triangulated again, under these guarantees: every removed vertex
// stays within the tolerance of the remaining surface (it stays attached to the remaining
// triangle nearest to it, and every later re-triangulation there is checked against it);
// sharp edges are only reduced along themselves and corners never go; the border can be held
// fixed; new triangles keep a minimal quality (or improve on the worst one they replace), an
// optional longest side, manifold edges and the orientation of their neighbours.
//
// The work happens on a triangle cloud of separately allocated points and triangles that point
// at each other, built from the mesh, reduced in passes and written back. A pass cuts the
// points into slabs along the box's longest axis; each slab is reduced on its own thread (its
// points never share a record with another slab's), the points whose triangles reach into
// another slab afterwards on one. The slab count is fixed, so the result does not depend on
// the thread count.
//
// Sources: CReduceSTLFunc.cpp (entries, passes, slabs), CReduceSTLFunc_Vertex.cpp
// (classification and the removals), CReduceSTLFunc_Triangulate.cpp (loop triangulation and
// the acceptance tests), commands/CReduceSTLFunc_Command.cpp (the Reduce Mesh command).

#include <vector>

#include "analysis/CTemplateTriangCloudFunc.h"
#include "analysis/CTriangCloud.h"
#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CQNLObject;

class CReduceSTLFunc : public CQNLBase {
public:
    struct CReduceTriangle;
    // A point of the cloud: position, state (1 created, 0 during a reduction, -1 removed; the
    // output index while the cloud is written) and the live triangles that use it.
    struct CReducePoint {
        CReducePoint(float px, float py, float pz) : x(px), y(py), z(pz) {}
        virtual ~CReducePoint() = default;
        float x, y, z;
        int state = 1;
        std::vector<CReduceTriangle*> triangles;
    };
    // A triangle of the cloud: unit normal, mark (5 settled, 0 visited by a classification
    // walk, 6 re-formed with its orientation not yet settled, -1 deleted), corners A, B, C in
    // orientation order and the removed points charged to it.
    struct CReduceTriangle {
        CReduceTriangle(float x, float y, float z) : nx(x), ny(y), nz(z) {}
        virtual ~CReduceTriangle() = default;
        float nx, ny, nz;
        int mark = 5;
        CReducePoint* corners[3] = {nullptr, nullptr, nullptr};
        std::vector<CReducePoint*> attached;
    };
    using Cloud = CTriangCloud<CReduceTriangle, CReducePoint>;
    using Points = std::vector<CReducePoint*>;

    // Slabs of one pass; the threads share them, so every team size gives one result.
    static constexpr int kPartCount = 16;

    CReduceSTLFunc();
    ~CReduceSTLFunc() override = default;

    // The destination (may be the source) becomes the source reduced within tolerance (mm):
    // feature cosine c (normals turning by more than acos c make a sharp edge), minimal
    // triangle quality, fixed boundary 1 (border vertices stay), iterations (passes at most),
    // longest side of new triangles (0 or less: no limit). The result is cleaned of multi-edges
    // and single vertex connections and oriented per part. 0 done, -2 cancelled by ESC
    // ("Aborted!"), -1 any other failure ("Failed!"); on -2 and -1 the destination is as it was.
    int ReduceMesh(CObjTriMesh* source, CObjTriMesh* destination, float tolerance, float featureCos,
                   float minQuality, int fixedBoundary, int iterations, float maxEdgeLength);
    // The same without the clean-up and without catching: ESC comes out as CCancelException,
    // any other failure as its exception. The result gets its normals. Returns true.
    bool ReduceMeshQuick(CObjTriMesh* source, CObjTriMesh* destination, float tolerance, float featureCos,
                         float minQuality, int fixedBoundary, int iterations, float maxEdgeLength);

    // Framework command "Reduce Mesh" (32874): dialog 174 asks for tolerance, triangle quality,
    // fixed boundary and longest side; each selected mesh is replaced by its reduced copy
    // (group "Reduced"). A cancelled mesh keeps no result and the next one is still reduced; a
    // failed one is reported with "Reducing %s failed!".
    void ReduceMeshCommand(const std::vector<CQNLObject*>& selection);

    // ---- Passes (CReduceSTLFunc.cpp) --------------------------------------------------------

    // Reduces the cloud in at most the given number of passes; a pass that removes fewer
    // points than 1e-5 x the triangle count ends them. With borderPass 1 each pass reduces the
    // slab-border list after the slabs. Compacts the cloud at the end.
    void ReduceCloud(Cloud* cloud, float tolerance, float featureCos, float minQuality, int fixedBoundary,
                     int iterations, float maxEdgeLength, unsigned char borderPass);
    // The cloud's points that still have triangles, in partCount slabs along the axis (0 x, 1
    // y, 2 z) in ascending order, and last the list of points with a triangle reaching into
    // another slab. The points' states are borrowed and put back. Returns 0.
    int SplitPoints(int axis, int partCount, std::vector<Points>& parts);
    // Offers the points of parts first .. end - 1 (on the team, one part per thread at a time)
    // to ReducePoint; removed counts every removal. Returns the number removed by this call.
    // Throws CCancelException on ESC and int 1 when a worker failed.
    int ReduceParts(std::vector<Points>& parts, int first, int end, float tolerance, float featureCos, int& removed,
                    int estimate);

    // ---- One vertex (CReduceSTLFunc_Vertex.cpp) --------------------------------------------

    // Removes the point when its class allows and every test passes: 1 removed, 0 kept. cls
    // receives the class: -1 isolated, 0 simple, 1 on a sharp edge, 2 corner, 3 complex
    // (non-manifold or two sharp edges side by side), 4 border.
    int ReducePoint(CReducePoint* p, float tolerance, float featureCos, int& cls);
    // The class of p with its ring of neighbours (fan order; for a border vertex from one
    // border neighbour to the other, empty when the border fan has a sharp edge) and the ring
    // points on its first two sharp edges. Deletes degenerate triangles around p on the way.
    int ClassifyVertex(CReducePoint* p, float featureCos, Points& ring, CReducePoint*& f1, CReducePoint*& f2);
    // Least-squares plane of the points (centroid and the direction of least spread, from a
    // single-precision SVD). false for fewer than three points or a failed decomposition.
    bool FitLoopPlane(const Points& points, float* centre, float* normal) const;

    // ---- Triangulation (CReduceSTLFunc_Triangulate.cpp) ------------------------------------

    // Triangulates the loop (plane centre O, normal N) that replaces p's triangles; the worst
    // quality of the result must beat qOld or reach the minimal quality, every point of the
    // check list must stay within the tolerance, no edge may get a third triangle and no side
    // may exceed the limit. Appends 3 (n - 2) point pointers to out; false when refused.
    bool TriangulateLoop(CReducePoint* p, const Points& loop, const float* O, const float* N, float qOld,
                         const Points& check, Points& out);
    // The inscribed radius over the longest side (sqrt(3) / 6 for an equilateral triangle; 0
    // when the longest side is 0).
    static float TriangleQuality(const CReducePoint* a, const CReducePoint* b, const CReducePoint* c);
    // True when no side of the triangles (the list read three at a time) has a squared length
    // above the limit; true for an empty list. Any point type with x, y, z.
    template <class P>
    static bool CheckMaxEdgeLength(const std::vector<P*>& triangles, float limitSq)
    {
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            for (int k = 0; k < 3; ++k) {
                const P* u = triangles[i + (k == 2 ? 1 : 0)];
                const P* w = triangles[i + (k == 0 ? 1 : 2)];
                const float dx = u->x - w->x, dy = u->y - w->y, dz = u->z - w->z;
                if (dx * dx + dy * dy + dz * dz > limitSq)
                    return false;
            }
        return true;
    }

    float m_fMinQuality = 0.0f;   // lower bound for the quality of new triangles
    float m_fTolerance = 0.0f;    // mm
    Cloud* m_pCloud = nullptr;    // the cloud being reduced (owned by the running entry)
    CTemplateTriangCloudFunc<CReduceTriangle, CReducePoint> m_CloudFunc;
    float m_fMaxEdgeLengthSq = 0.0f; // 0 or less: no limit
    int m_nFixedBoundary = 1;
    int m_nThreads;               // team size of the parallel passes
    float m_fProgressStart = 0.0f;
    float m_fProgressEnd = 1000.0f;
    unsigned char m_bProgress = 1; // progress shown and ESC polled
    unsigned char m_bVerbose = 1;  // the diagnostic log lines

private:
    struct Loop;
    // Passes run and planned in the running reduction (they move the progress bar).
    int m_nPass = 0;
    int m_nPassCount = 1;
    // The removals of a simple, a sharp-edge and a border vertex once its tests passed.
    bool TryRemoveSimpleVertex(CReducePoint* p, float tolerance, const Points& ring);
    bool TryRemoveEdgeVertex(CReducePoint* p, float tolerance, const Points& ring, CReducePoint* f1,
                             CReducePoint* f2);
    bool TryRemoveBorderVertex(CReducePoint* p, float tolerance, const Points& ring);
    bool RemoveSimpleVertex(CReducePoint* p, const Points& ring, const float* O, const float* N);
    bool RemoveEdgeVertex(CReducePoint* p, const Points& side1, const float* O1, const float* N1, const Points& side2,
                          const float* O2, const float* N2);
    bool RemoveBorderVertex(CReducePoint* p, const Points& ring, const float* O, const float* N);
    // The border chain of an open fan after the first walk (see ClassifyVertex).
    void CollectBorderRing(CReducePoint* p, float featureCos, Points& ring, CReducePoint* a0, CReducePoint* b0);
    // Whether every point attached to p's triangles lies closer than the tolerance to the
    // plane (or, with a second plane, to either of them).
    bool AttachedNearPlanes(const CReducePoint* p, float tolerance, const float* O1, const float* N1,
                            const float* O2 = nullptr, const float* N2 = nullptr) const;
    // Puts the new triangles in place of p's (the first k re-formed, the rest deleted) and
    // charges the check list's points to their nearest new triangle.
    void ChangeCloud(CReducePoint* p, const Points& triangles, const Points& check);
    void ReformTriangle(CReduceTriangle* t, CReducePoint* a, CReducePoint* b, CReducePoint* c);
    bool OrientFromNeighbour(CReduceTriangle* t);
    CReduceTriangle* FindNearestTriangle(const CReducePoint* point, const std::vector<CReduceTriangle*>& triangles) const;

    void PrepareCostTables(const CReducePoint* p, Loop& loop, const Points& check);
    float TriangulateLoopRecursive(Loop& loop, const std::vector<int>& sub, std::vector<int>& out);
    float CutEars(Loop& loop, std::vector<int>& sub, std::vector<int>& out);
    bool IsValidSplit(const Loop& loop, const std::vector<int>& sub, int i, int j) const;
    float CachedTriangleCost(Loop& loop, int a, int b, int c);
    float TriangleCost(const Loop& loop, int a, int b, int c) const;
    bool CheckPointsWithinTolerance(const Points& triangles, const Points& check) const;
    bool CheckManifoldEdges(const CReducePoint* p, const Points& triangles) const;
};
