#pragma once
// Ring finder of imported crown meshes: closed, narrow bands of triangles along sharp edges.
//
// A sharp edge (the normals of its two triangles differ by at least 30 degrees) is paired with
// a nearly parallel edge across a neighbouring triangle into a double edge, one cell of a strip
// of triangles. Double edges that follow each other are chained into curves; a curve whose end
// meets its start is a closed ring. The curves become ring clouds (mesh vertices with their
// indices), open rings that do not cut the surface are dropped, long part borders join them as
// candidates, and with exactly one candidate the planar region it encloses is grown into a new
// mesh (DetectBorderRing).
//
// Works on the half-edge form of the mesh (read only). The int field of each half-edge record
// holds its mark: 1 border, 2 smooth, 3 sharp, 4 paired. The vertex records carry, in their
// flag, the index of the mesh vertex. The mesh's point states and triangle flags are work marks
// and stay changed. One instance serves one DetectBorderRing call.
//
// Sources: CHalvex_Main.cpp (records, sharp and double edges), CHalvex_Main_Curves.cpp (curves,
// fan walks), CHalvex_Main_Clouds.cpp (ring clouds, penetration test, sharp points),
// CHalvex_Main_Region.cpp (border rings, planar region, DetectBorderRing).

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLMeshTri;

class CHalvex_Main : public CQNLBase {
public:
    // Marks of the half-edges.
    static constexpr int kBorder = 1, kSmooth = 2, kSharp = 3, kPaired = 4;

    // One cell of a strip: the first side runs from F0 to F1 in walking direction, the second
    // side's half-edge from S1 to S0 (S0 across from F0, S1 across from F1). Vertices are
    // indices into the half-edge structure's vertex vector. Start rung (F0, S0), end rung
    // (F1, S1). A fan double edge has F0 = F1 (or S0 = S1): one side is a single vertex.
    class CDoubleEdge : public CQNLBase {
    public:
        CDoubleEdge(int f0, int f1, int s1, int s0) : F0(f0), F1(f1), S1(s1), S0(s0) {}
        CDoubleEdge(const CDoubleEdge& o) : CQNLBase(), F0(o.F0), F1(o.F1), S1(o.S1), S0(o.S0), used(o.used) {}
        CDoubleEdge& operator=(const CDoubleEdge& o)
        {
            F0 = o.F0, F1 = o.F1, S1 = o.S1, S0 = o.S0, used = o.used;
            return *this;
        }
        ~CDoubleEdge() override = default;

        // Exchanges the sides: the walking direction reverses.
        void TurnRound();
        // Both sides are real edges (not a fan).
        bool IsProper() const { return F1 != F0 && S1 != S0; }

        int F0, F1, S1, S0;
        int used = 0; // 1 once taken into a curve
    };

    // A chain of double edges in walking order; consecutive ones share a rung.
    class CDoubleCurve : public CQNLBase {
    public:
        explicit CDoubleCurve(std::vector<CDoubleEdge>* owner) : m_pOwner(owner) {}
        ~CDoubleCurve() override = default;

        CDoubleEdge& Edge(int k) const { return (*m_pOwner)[m_Edges[k]]; }
        int Size() const { return static_cast<int>(m_Edges.size()); }
        // The last double edge's end rung is the first one's start rung.
        bool IsClosed() const;
        // Turns every double edge round and reverses the order.
        void TurnRound();
        int CountProper() const;
        // Appends the vertices of the double edges in order (F0, F1, S0, S1 of each), leaving
        // out those shared with the previous double edge or with the own other end of a fan
        // side. Returns the number appended.
        int CollectVertices(std::vector<int>& out) const;

        std::vector<int> m_Edges;
        std::vector<CDoubleEdge>* m_pOwner;
    };
    using CurveList = std::vector<std::unique_ptr<CDoubleCurve>>;

    CHalvex_Main() = default;
    ~CHalvex_Main() override = default;

    // 0 when the planar region enclosed by the mesh's one border ring was found and written to
    // the out mesh (its triangles turned over), -1 otherwise (no or several candidates, a ring
    // plane flatter than 30 degrees to x-y, the ray missing the mesh, a region over 60 % of the
    // area, or a mesh the half-edge build refuses, which is left unchanged).
    int DetectBorderRing(CObjTriMesh* mesh, CObjTriMesh* out);

    // ---- Curves (CHalvex_Main.cpp, CHalvex_Main_Curves.cpp) -----------------------------------

    // Builds the half-edge structure and appends the ring clouds (owned by the caller). 0; -1
    // when the mesh is not a consistently oriented two-manifold (point states restored).
    int FindRings(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& rings);
    // The structure of the mesh with every point's index in its state, face normals from the
    // positions; the build's result.
    int BuildStructure(CObjTriMesh* mesh);
    int FindSharpEdges(std::vector<CHalfEdge*>& sharp);
    void CreateDoubleEdges(const std::vector<CHalfEdge*>& sharp);
    // Index of the new double edge of h, or -1. An angle limit of 0 skips the parallel test.
    int CreateDoubleEdge(CHalfEdge* h, float angleLimit);
    int BuildCurves(CurveList& curves);
    void CompleteCurves(CurveList& curves);
    bool ExtendCurve(CDoubleCurve& curve);
    int GetAdjacentDoubleEdges(const CDoubleEdge& d, std::vector<int>& out);
    int FindConnectingDoubleEdge(int d, const std::vector<int>& candidates, int& flip, int& sharesFirst,
                                 int& sharesSecond);
    // The pair is compatible when the sides P/R and Q/U run within 40 degrees of each other in
    // the plane and the candidate's ends lie towards their own sides.
    bool IsCompatiblePair(const float* planePoint, const float* planeNormal, const int P[2], const int Q[2],
                          const int R[2], const int U[2]);
    bool CheckDoubleEdge(const CDoubleEdge& d, int flip);
    // Fills a one-sided gap with fan double edges about a, from the edge a-b round to a-c;
    // appended to the curve (reversed and turned round with 'reversed'). 0, or -1 with the
    // double-edge list as before.
    int WalkFan(int a, int b, int c, bool reversed, CDoubleCurve& curve, std::vector<CHalfEdge*>& recorded);
    float ProjectedAngle(const float* planePoint, const float* planeNormal, int A, int B, int C, int D);
    float MaxEndDistanceSq(CHalfEdge* h, CHalfEdge* g);

    // ---- Ring clouds (CHalvex_Main_Clouds.cpp) ------------------------------------------------

    void BuildRingClouds(const CurveList& curves, CObjTriMesh* mesh, const std::vector<CHalfEdge*>& sharp,
                         std::vector<CObjPtCloud*>& rings);
    // -1 when the band of triangles about the ring stays one large piece (the ring does not cut
    // the surface), else 0.
    int PenetrationTest(CObjTriMesh* mesh, CObjPtCloud* ring);
    int GrowTrianglePart(CObjTriMesh* mesh, std::vector<int>& stack, std::vector<int>& points);
    void AddSharpPoints(CObjTriMesh* mesh, CObjPtCloud* ring, std::vector<int>& edgeMarks);
    void FloodSharpEdges(CObjTriMesh* mesh, std::vector<int>& edgeMarks, std::vector<int>& work,
                         std::vector<int>& collected);

    // ---- Border rings and region (CHalvex_Main_Region.cpp) ------------------------------------

    void CollectBorderRings(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& rings);
    // The mesh's triangle flags must be -1 and its point states 1 on the ring, 0 elsewhere.
    int GrowPlanarRegion(CObjTriMesh* mesh, CObjPtCloud* ring, CObjTriMesh* out);
    void GrowRegionIntoMesh(CObjTriMesh* mesh, CObjTriMesh* out, std::vector<int>& stack);

    // ---- State ------------------------------------------------------------------------------

    int& Mark(CHalfEdge* h) { return h->m_nQueueSlot; }
    int Start(CHalfEdge* h) { return m_Structure.Index(m_Structure.Prev(h)->m_pTarget); }
    int End(CHalfEdge* h) { return m_Structure.Index(h->m_pTarget); }
    // Mesh vertex index of a structure vertex.
    int MeshVertex(int v) const { return m_Structure.m_Vertices[v].m_nFlag; }
    const float* Pos(int v) const { return &m_Structure.m_Vertices[v].x; }

    CQNLHalfEdgeStructure m_Structure;
    std::vector<CDoubleEdge> m_DoubleEdges;
    // Double edge using each half-edge, -1 for none.
    std::vector<int> m_EdgeMap;

private:
    int MapOf(CHalfEdge* h) const { return m_EdgeMap[m_Structure.Index(h)]; }
};
