#pragma once
// Extends a triangle mesh (the region) over a cloud of sample points: the region is copied to
// the output, samples the region already covers or that lie too close to its open border are
// dropped, and new triangles grow from the region's border over the remaining samples with an
// advancing front until no front edge can be advanced. The block-out closes its hull over the
// deleted undercut areas with it.
//
// Conventions:
// - Work cloud: the region's vertices, then the kept samples. A work point's state is the index
//   of its output vertex, -1 while it is not in the mesh, -2 for a dropped sample.
// - Output vertex state: its number of open front edges; a vertex with none is closed and never
//   again taken as a third point. The counts stay in the output.
// - Edge store (CEdges): every directed edge of the output with the triangle that uses it, or
//   ~t of the triangle on its reverse while it waits in the front, kept in a short list per
//   start point (a lookup reads a handful of entries); the front is ordered by priority
//   (180 - the angle at the edge's best third point, rounded), then by end points, and holds
//   an edge at most once.
// - Every progress step (the region's intake, the end of the sorting-out of samples, each
//   per-mille step of the front loop) takes ESC: Mesh ends with CCancelException, the region
//   as it was and the output unfinished.

#include <utility>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CQNLMeshingUC : public CQNLBase {
public:
    class CEdges : public CQNLBase {
    public:
        struct CEntry {
            int candidate; // -2 not searched, -1 dead, else the third point
            int triangle;  // >= 0 the triangle using the edge, < 0 ~t of the one on its reverse
            int angle;     // front priority, 180 without candidate
            int list = -1; // the neighbour list kept for the edge's search, -1 none
            int stamp = -1; // the edge's current copy in the front, -1 while not waiting there
        };
        struct CKey {
            int from, to, candidate, triangle, angle;
            int stamp = -1;
            bool operator<(const CKey& o) const
            {
                if (angle != o.angle)
                    return angle < o.angle;
                return from != o.from ? from < o.from : to < o.to;
            }
        };

        // points: how many work points there will be at most (room made once).
        void Init(CObjPtCloud* cloud, CObjTriMesh* output, size_t points);
        // The region is in: from here on the open-edge counts are kept and the front holds
        // its keys one by one (while the region comes in, an edge waits in the front exactly
        // while it has no triangle, and the keys are made once at the end).
        void EndRegion();
        // True when the directed edge can still take a triangle.
        bool FindEdge(int from, int to) const;
        // Triangle t uses the directed edge (a, b); its reverse waits in the front with
        // candidate c unless it is there already.
        void AddHalfEdge(int a, int b, const float* normal, int c, int t);
        // The new triangle (a, b, c) on the front edge (a, b); c1, c2 the candidates of the new
        // front edges (c, b) and (a, c).
        void AddFrontTriangle(int a, int b, int c, int c1, int c2, int t);
        // Appends every output triangle at work point v (an index may come more than once;
        // the set, not the order, is the contract).
        void CollectTriangles(int v, std::vector<int>& triangles) const;
        // 180 - the angle at c between a and b in whole degrees (halves away from zero).
        int FrontAngle(int a, int b, int c) const;
        // Removes the key of (from, to) from the front when it is there (angle: the one it was
        // put in with).
        void EraseFrontKey(int from, int to, int angle);
        // Puts the key into the front unless its edge waits there already or could not advance
        // (no candidate, or a triangle in the key).
        void InsertFront(const CKey& key);
        // Takes the front's first key (least angle, then end points); false when it is empty.
        bool PopFront(CKey& key);
        // Changes the open-edge count of the output vertex of work point v (mesh vertices only).
        void Count(int v, int delta);
        // Keeps the neighbour list of the waiting front edge (from, to) for its search; list
        // gets a spare vector back.
        void KeepList(int from, int to, std::vector<CQNLPt*>& list);
        // Swaps the kept neighbour list of (from, to) into list and forgets it; false (list
        // untouched) when none is kept.
        bool TakeList(int from, int to, std::vector<CQNLPt*>& list);
        // The entry of the directed edge (from, to); null when the store has none.
        CEntry* Find(int from, int to);
        const CEntry* Find(int from, int to) const;

    private:
        // The front as a heap of keys with its first key on top; a key whose edge left the
        // front (or came back with a later copy) stays until it comes up and is passed over,
        // or until such keys are most of the heap: then they go at once (CompactFront).
        std::vector<CKey> m_Front;
        int m_nStamps = 0;
        size_t m_nStale = 0; // copies passed over from now on
        void CompactFront();
        // The heap's order: x comes up after y (so the least key is on top).
        struct CComesLater {
            bool operator()(const CKey& x, const CKey& y) const { return y < x; }
        };
        // The entry of the key's edge while this copy of the key waits; null once it is
        // passed over (its edge left the front or came back with a later copy).
        CEntry* WaitingEntry(const CKey& key);
        // Counts are kept only once the region is in (the preparation sets them at its end).
        bool m_bCounting = false;
        // The front keys of the edges waiting so far; the front is kept key by key from here on.
        void FrontFromRegion();
        // A new entry of (from, to), which the store does not hold yet.
        CEntry& Append(int from, int to, const CEntry& made);
        // While the region comes in (see EndRegion).
        bool m_bRegion = true;
        // Whether a triangle took a directed edge that another triangle held already (a region
        // of clashing orientations; the front never does).
        bool m_bReused = false;
        // Kept neighbour lists, and the free ones among them.
        std::vector<std::vector<CQNLPt*>> m_Lists;
        std::vector<int> m_FreeLists;
        struct COut {
            int to;
            CEntry entry;
        };
        // The edges leaving one work point in the order they were made: the first ones in
        // place (their end points together, so that a look-up reads one cache line), the rest
        // in a list of m_More.
        static constexpr int kInline = 8;
        struct COutList {
            int count = 0;
            int more = -1;
            int to[kInline];
            CEntry entry[kInline];
        };
        // Calls visit(to, entry) for every edge leaving work point v, in the order made.
        template <class Visit>
        void ForOut(int v, Visit&& visit) const;
        // The edges leaving each work point (index = start point; grown on demand).
        std::vector<COutList> m_Out;
        std::vector<std::vector<COut>> m_More;
        CObjPtCloud* m_pCloud = nullptr;
        CObjTriMesh* m_pOutput = nullptr;
    };

    CQNLMeshingUC();
    ~CQNLMeshingUC() override;

    // output := region plus the triangles grown over the samples (bounding box, edges and
    // normals recomputed, no search grid). samples' states are overwritten (-1 kept, -2
    // dropped); border points (may be empty) mark where the mesh must not grow. 0; -1 when the
    // result has no triangle or the sorting-out of samples failed; CCancelException on ESC.
    int Mesh(CObjTriMesh* region, CObjPtCloud* samples, CObjPtCloud* border, float radius, float maxAngle,
             CObjTriMesh* output);

    // Progress range in per cent.
    int m_nProgressStart = 0;
    int m_nProgressEnd = 100;

private:
    // Region into output and work cloud, samples sorted out, first candidates of the border.
    // -1 when the sorting-out failed.
    int InitMeshing(CObjTriMesh* region, CObjPtCloud* samples, CObjPtCloud* border, float start, float mid);
    // Drops every sample whose closest region point lies inside the region (within rp).
    int ProjectSamples(CObjPtCloud* samples, const std::vector<int>& borderVertex, float rp);
    static bool IsCoveredByRegion(const CObjTriMesh* output, int triangle, int code,
                                  const std::vector<int>& borderVertex);
    // A possible third point: its score (the angle at it, less pi when the triangle would turn
    // against the edge's), measured only where its key (QnlAnglePick) leaves the pick open,
    // and the new triangle's normal (FindCandidateChecked only).
    struct CScored {
        int c;
        float key;
        float s;
        bool measured;
        bool turned;
        float m[3];
    };
    // The working lists of a candidate search; one per thread that searches.
    struct CScratch {
        // Work points near the edge (GatherNeighbours).
        std::vector<CQNLPt*> neighbours;
        std::vector<CScored> scored;
        std::vector<char> failed;
        // Output triangles near a candidate triangle, and per output triangle the last
        // Overlaps call that listed it.
        std::vector<int> nearTriangles;
        std::vector<unsigned> seen;
        unsigned seenMark = 0;
    };
    // The work points within the search radius of the edge's midpoint into the neighbour list
    // (unless listed: the list holds them already), and w = n x the edge's direction
    // (pointing away from the triangle behind it); false for a dead edge.
    bool GatherNeighbours(int a, int b, const float* n, float* w, CScratch& x, bool listed) const;
    // Third point for advancing the front edge (a, b) whose triangle behind has normal n;
    // -1 when none. listed: the scratch holds the edge's kept neighbour list. Reads only: may
    // run on several threads at once, each with its scratch.
    int FindCandidateChecked(int a, int b, const float* n, CScratch& x, bool listed = false) const;
    // Cheap candidate of a new front edge (orders the front only).
    int FindCandidate(int a, int b, const float* n, CScratch& x) const;
    // Whether the triangle (a, b, c) with normal m would overlap an output triangle (the
    // neighbour list of the scratch is that of the edge (a, b)).
    bool Overlaps(int a, int b, int c, const float* m, CScratch& x) const;
    // First candidates of the region's open edges (not both ends on border points), computed
    // in parallel and entered in their order.
    void FirstCandidates(const std::vector<char>& onBorder, const std::vector<int>& workOf);
    void AddMeshTriangle(int a, int b, int c);
    // Unit normal of the triangle of three work points.
    void WorkNormal(int a, int b, int c, float* m) const;
    // Output vertex open-edge count of work point c (-1 when not a mesh vertex).
    int OpenEdges(int c) const;
    // Angle (radians) at P between the directions to A and B.
    float AngleAt(const CQNLPt& P, const CQNLPt& A, const CQNLPt& B) const;
    // AngleAt(P, A, B) <= the maximum angle, measured only where the cosine leaves it open.
    bool WithinMaxAngle(const CQNLPt& P, const CQNLPt& A, const CQNLPt& B) const;

    float m_fRadius = -1.0f;
    float m_fMaxAngle = -1.0f;
    float m_fMaxCosine = 1.0f;
    CObjPtCloud m_WorkCloud;
    CObjTriMesh* m_pOutput = nullptr;
    CEdges m_Edges;
    // The front loop's scratch, and the neighbour lists of the two new front edges.
    CScratch m_Scratch;
    std::vector<CQNLPt*> m_NewLists[2];
    int m_nInserted = 0;
};
