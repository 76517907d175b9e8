#pragma once
// Where two triangle meshes cross: the intersection points (an edge of one mesh through a
// triangle of the other), the closed intersection curves joining them, both meshes cut and
// retriangulated along the curves, split into parts, the parts labelled inner or outer and
// assembled into a Boolean result. CQNLBoole drives the steps in a loop of tries; other
// callers run them one by one in the calling order:
//     CheckClosedMeshes, SetMeshes, Intersect, SplitAndClassify, ClassifyWithoutCurves (no
//     curve), AssembleResult, CheckResult.
//
// Conventions:
// - Mesh index 0 is the first work mesh, 1 the second; the other mesh of m is 1 - m.
// - Edge id 3 x triangle + k names edge k of a triangle, from corner k to corner (k + 1) mod 3.
// - A point is identified by its key (edge mesh, smaller edge vertex, larger edge vertex,
//   crossed triangle of the other mesh). The point map is the set of current points; records
//   whose key was erased stay in the point vector so that indices into it stay valid.
// - Curves hold indices into the point vector. After StoreCurves each curve is closed (its last
//   entry repeats the first) and begins where a run of points of its mesh's edges begins.
// - Results are 0 for success and -1 for failure; failures only log a line. The inputs are
//   never changed; the work meshes are (vertices moved, flags and states used as marks).
// - Part labels live in the part meshes' scan id: 0 inner, 1 outer.
// Sources by topic: CQNLIntersection.cpp (set-up, points, degenerate hits),
// CQNLIntersection_Curves.cpp, CQNLIntersection_Retriangulate.cpp, CQNLIntersection_Split.cpp,
// CQNLIntersection_Assemble.cpp.
// Concurrency: one object serves one caller; the crossing searches, the vertex separation and
// the ray tests use OpenMP internally with results independent of the thread count.
// Search grids: the crossing searches and the vertex separation look up the other mesh in a
// grid of its own over only the triangles that come near this mesh's surface, and the ray tests
// in one over the triangles near the rays; such a grid answers these queries exactly as a
// grid over the whole mesh would, and the work meshes' own grids are not built.

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLMeshGrid;

// Position of an intersection point on the triangle it crosses.
enum EQnlFootPoint : unsigned char {
    FOOT_PT_INNER = 0,
    FOOT_PT_EDGE12 = 1,
    FOOT_PT_EDGE23 = 2,
    FOOT_PT_EDGE31 = 3,
    FOOT_PT_VERTEX1 = 4,
    FOOT_PT_VERTEX2 = 5,
    FOOT_PT_VERTEX3 = 6,
};

// One crossing of an edge of one work mesh with a triangle of the other.
struct CQNLIsecPoint {
    float x = 0, y = 0, z = 0;
    unsigned char edgeMesh = 0;  // mesh whose edge made the point
    int v1 = 0, v2 = 0;          // the edge's vertices in that mesh (not sorted)
    int tri = 0;                 // crossed triangle of the other mesh
    unsigned char type = 0;      // EQnlFootPoint
    unsigned char inCurve = 0;   // 1 once taken into a curve
    int curve = 0;               // curve index (set by the triangle polygon command only)
    int vertex[2] = {0, 0};      // the vertex the point becomes in work mesh 0 / 1
    int twin = -1;               // the other point of an edge-edge pair, -1 for none
};

// The point's position as a point record: zero normal, colour 0xC0C0C0, state 0.
inline CQNLPt PtOfIsecPoint(const CQNLIsecPoint& r)
{
    CQNLPt p;
    p.x = r.x;
    p.y = r.y;
    p.z = r.z;
    p.colour = 0xC0C0C0;
    p.state = 0;
    return p;
}

// Key of a point: edge mesh, smaller and larger edge vertex, crossed triangle.
struct CQNLIsecKey {
    int mesh, a, b, tri;
    CQNLIsecKey(int m, int v1, int v2, int t) : mesh(m), a(v1 < v2 ? v1 : v2), b(v1 < v2 ? v2 : v1), tri(t) {}
    bool operator<(const CQNLIsecKey& o) const { return std::tie(mesh, a, b, tri) < std::tie(o.mesh, o.a, o.b, o.tri); }
};

// A piece of a curve inside one triangle of one work mesh.
struct CQNLCrossing {
    int mesh = 0;
    int entryEdge = 0; // edge id where the piece starts
    int exitEdge = 0;  // edge id where it ends
    int curve = 0;     // curve in that mesh's order
    int first = 0;     // curve position of the point on the entry edge
    int last = 0;      // curve position of the point on the exit edge
};

class CQNLIntersection : public CQNLBase {
public:
    using Curve = std::vector<int>;

    CQNLIntersection();
    ~CQNLIntersection() override;

    // Copies a and b into the work meshes, stores the result pointer and clears the points,
    // curves, crossings, parts and work lists (the nested/disjoint flags and sizes stay).
    void SetMeshes(const CObjTriMesh* a, const CObjTriMesh* b, CObjTriMesh* result);
    // Points, degenerate hits and curves of the work meshes: 0, -1 on failure, 1 when the drop
    // lowest curve flag is set and only one curve exists.
    int Intersect();
    // The curves of a and b as open polylines (out should be empty): 0, or -1 with out unchanged.
    int IntersectionCurves(const CObjTriMesh* a, const CObjTriMesh* b, std::vector<CObjPtCloud>& out);

    // ---- Intersection points (CQNLIntersection.cpp) ------------------------------------------
    // Moves vertices of each work mesh within 0.0001 of the other's surface 0.0002 off it.
    void SeparateTouchingVertices();
    // Fills the point map and vector from both crossing passes; returns the vector's size.
    int CalcIntersectionPoints();
    // Stores a copy unless its key exists: the stored record's index, or -1 when dropped.
    int AddIntersectionPoint(const CQNLIsecPoint& point);
    // Removes corner hits by one shift of the second mesh: 0 or -1.
    int ResolveVertexHits();
    // Turns every edge-edge crossing into one inner twin pair: 0 or -1.
    int ResolveEdgeEdgeHits();
    // Drops the curve reaching lowest in z: 0, or -1 with fewer than two curves.
    int RemoveLowestCurve();

    // ---- Curves (CQNLIntersection_Curves.cpp) -------------------------------------------------
    int BuildCurves();
    int ResolveSingleTriangleCurves();
    void CalcLoopSeedPoints(const std::vector<int>& curves, CObjTriMesh* W, int T, CObjPtCloud* seeds);
    int StoreCurves();
    void GetIntersectionCurves(std::vector<CObjPtCloud>& out);

    // ---- Retriangulation (CQNLIntersection_Retriangulate.cpp) --------------------------------
    void AddCurveVertices();
    int BuildCrossings();
    // 1 when edges a and b share a triangle (both rewritten into it), 2 when they are the same
    // geometric edge, 0 otherwise.
    int FindCrossingTriangle(CObjTriMesh* mesh, int& a, int& b);
    int SubdivideTriangles();
    // Whether two of the crossings' curve pieces (all in one triangle) cross each other, seen
    // along the triangle's normal. Two curves can cross only where a mesh crosses itself: its
    // two sheets both cut the other mesh's triangle there, and no cut of the triangle into
    // polygons can follow them.
    bool PiecesCross(const std::vector<CQNLCrossing>& crossings) const;
    // Cuts the triangle of the crossings (all of one triangle) into polygons; polygons must
    // hold at least crossings + 1 entries. 0 or -1.
    int GetTrianglePolygons(const std::vector<CQNLCrossing>& crossings, std::vector<CObjPtCloud>& polygons,
                            bool verbose);

    // ---- Splitting and classification (CQNLIntersection_Split.cpp) ---------------------------
    int SplitAndClassify(bool classify);
    int SplitIntoParts();
    void FloodFillPart(CObjTriMesh* mesh, const std::vector<std::pair<int, int>>& cutEdges, int index,
                       std::vector<int>& stack);
    int BuildPartPoints(CObjTriMesh* work, CObjTriMesh* part, int meshIndex);
    void ClassifyPartsByRay(CObjTriMesh* other, std::vector<CObjTriMesh>& parts, int meshNumber);
    void GetPartSamplePoint(const CObjTriMesh* part, float* out) const;
    int ClassifyPartsByConnection(std::vector<CObjTriMesh>& reference, std::vector<CObjTriMesh>& parts,
                                  int meshNumber, int referenceNumber);

    // ---- Assembly and checks (CQNLIntersection_Assemble.cpp) ---------------------------------
    int CheckClosedMeshes(CObjTriMesh* a, CObjTriMesh* b);
    int ClassifyWithoutCurves();
    void AssembleResult(int operation);
    void AssembleWithoutCurves(int operation);
    void InvertPartLabels();
    void JoinParts(const std::vector<CObjTriMesh*>& parts, const std::vector<bool>& flips);
    // Welds pairs of the joined result's curve vertices closer than a rounding distance
    // (crossings of an edge of each mesh with the other's triangle, found apart where the two
    // edges nearly meet) into one, with the two slivers between them: such a pair is not
    // shared and reads as two triangles crossing. An edge whose weld would not keep the
    // surface manifold stays. Returns the number of pairs welded.
    int WeldCloseCurveVertices();
    int ReduceIntersectionArea();
    int CheckResult();

    // ---- Data ---------------------------------------------------------------------------------
    CObjTriMesh m_Mesh[2];
    std::map<CQNLIsecKey, int> m_PointMap;
    std::vector<CQNLIsecPoint> m_Points;
    std::vector<Curve> m_Curves[2];
    std::vector<CQNLCrossing> m_Crossings;
    std::vector<CObjTriMesh> m_Parts[2];
    CObjTriMesh* m_pResult = nullptr;
    std::vector<CQNLPt> m_WorkPoints;
    std::vector<int> m_WorkIndices;
    bool m_bNested = false;
    bool m_bDisjoint = false;
    float m_fMeshSize[2] = {2.0f, 2.0f};
    bool m_bClosed[2] = {true, true};
    bool m_bReduceIntersectionArea = false;
    bool m_bDropLowestCurve = false;
    // Set by SubdivideTriangles when it failed on curve pieces that cross: the mesh that
    // crosses itself (0 or 1, the other one than the cut triangle's); -1 (SetMeshes) for none.
    int m_nSelfCrossing = -1;

protected:
    // The point of a key, or -1.
    int FindPoint(int mesh, int a, int b, int tri) const;
    // The crossings of the edges of mesh m with the triangles of the other mesh, in triangle
    // and edge order (parallel; the order does not depend on the thread count).
    void CollectCrossings(int m, std::vector<CQNLIsecPoint>& out, int& edgeHits, int& vertexHits);
    // Adds every crossing of the segment a-b of mesh m with the other mesh (existing keys stay).
    void RetestEdge(const CQNLIsecPoint& record);
    // Lines that must reach the log even when logging is off.
    void LogAlways(const char* text);
    // The search grid of work mesh m (cube size: its average edge length) over the triangles
    // that come within reach of the other work mesh's surface, built when missing; queries of
    // segments and points on or near the other mesh answer as on the whole grid.
    CQNLMeshGrid* SearchGrid(int m);
    // Drops the search grid of mesh m and its mask (its mesh changed).
    void DropSearchGrid(int m);
    // NearSurfaceMask of work mesh m against the other work mesh (the triangles its search grid
    // holds), computed when missing. A triangle left out holds no point within 0.02 of the
    // other mesh, so none of its edges crosses it and none of its vertices touches it.
    const std::vector<unsigned char>& NearMask(int m);
    // One flag per triangle of M: whether its box touches a cell (of the size) next to the
    // box of a triangle of O, so that every point within a cell of O's surface is covered.
    static std::vector<unsigned char> NearSurfaceMask(const CObjTriMesh& M, const CObjTriMesh& O, float cell);
    // One flag per triangle of the mesh: keep(corner A, B, C) (parallel).
    static std::vector<unsigned char> TriangleMask(const CObjTriMesh& mesh,
                                                   const std::function<bool(const float*, const float*, const float*)>& keep);

    int m_nVertexHitRounds = 0;
    std::unique_ptr<CQNLMeshGrid> m_pSearchGrid[2];
    std::vector<unsigned char> m_NearMask[2];
};
