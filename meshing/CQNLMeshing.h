#pragma once
// Advancing-front meshing of point clouds: a seed triangle is set at a free point and the mesh
// grows over its open edges (the front), always at the front edge whose next triangle turns
// least against the triangle behind it. Every vertex is an input point; none is moved or made.
// Entries: MeshCloud (a whole cloud, part by part), MeshCloudPipeline (thinning, smoothing,
// meshing and tidying of a raw scan), MeshSamples (an existing mesh grown over sample points)
// and FillBorders (the holes of the result closed by the front).
//
// Conventions:
// - Work cloud: the points being meshed. A work point's state is -1 while free, -2 once used
//   up or excluded (never a candidate or seed again), >= 0 the index of its mesh vertex.
// - Mesh vertex state while its part grows: its number of open front edges (a new vertex
//   starts with 2; 0 means a closed umbrella, never chosen again). After the part: the index
//   of the work point it was made from.
// - A triangle (a, b, c) owns the directed edges a->b, b->c, c->a; its front edges are the
//   reverses, and a triangle built on front edge b->a is (b, a, x), so neighbours agree in
//   orientation. Normals are normalised (b - a) x (c - a).
// - Edge records live in one append-only pool, chained per start point in creation order. A
//   record's triangle is >= 0 for the triangle that uses the edge, or ~t while the reverse is
//   used by t and the edge waits to be extended.
// - The front is ordered by angle (whole degrees between the triangle behind and the candidate
//   triangle; 180 without candidate), then from, then to; the smallest is taken first.
// - Single-threaded: one mesher object serves one thread. Only MeshSamples throws
//   (CCancelException on ESC).

#include <functional>
#include <set>
#include <vector>

#include "core/model/CQNLFailureCause.h"
#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

struct CQNLMeshTri;

class CQNLMeshing : public CQNLBase {
public:
    class CEdges : public CQNLBase {
    public:
        struct EdgeRecord {
            int to;
            int candidate; // -2 not computed, -1 none, >= 0 the third vertex
            int triangle;  // >= 0 the user of this edge, < 0 ~t of the user of the reverse
            int angle;     // front priority in whole degrees
            int next;      // next record of the start point's chain, -1 ends it
        };
        struct FrontKey {
            int from, to, candidate, triangle, angle;
            bool operator<(const FrontKey& o) const
            {
                if (angle != o.angle)
                    return angle < o.angle;
                return from != o.from ? from < o.from : to < o.to;
            }
        };

        // Clears, binds both, one empty chain per cloud point; reserves 7 records and triangle
        // list entries per point.
        void Init(CObjPtCloud* cloud, CObjTriMesh* mesh);
        // Empties chains, pool and front.
        void Clear();
        // True when no record from->to exists or it waits in the front.
        bool IsEdgeFree(int from, int to) const;
        // The record from->to (null when none).
        EdgeRecord* FindRecord(int from, int to);
        const EdgeRecord* FindRecord(int from, int to) const;
        // The record from->to; created (set true) with the values given when absent, otherwise
        // returned unchanged.
        EdgeRecord& FindOrAddRecord(int from, int to, int candidate, int triangle, int angle, bool& created);
        // Triangle t (normal n) claims the directed edge from->to: a new edge puts its reverse
        // into the front with candidate c; an edge that waited in the front leaves it.
        void AddHalfEdge(int from, int to, const float* n, int c, int t);
        // The first triangle (a, b, c) of a part with the candidates of its three front edges.
        void AddSeedTriangle(int a, int b, int c, int k0, int k1, int k2, int t);
        // Triangle t = (from, to, x) on the front edge from->to; k1, k2 the candidates of the new
        // front edges x->to and from->x.
        void AddFrontTriangle(int from, int to, int x, int k1, int k2, int t);
        // Stores a new candidate on the record from->to and re-keys it when it is in the front.
        void SetCandidate(int from, int to, int c);
        // Puts the front edge from->to back into the front when its key is missing.
        void RequeueFrontEdge(int from, int to);
        // Undoes the records of the listed triangles with index >= first (see the source).
        void RemoveTrianglesFrom(int first);
        // Adds the mesh triangle of every record of the point's chain that a triangle uses.
        void CollectTriangles(int point, std::set<const CQNLMeshTri*>& triangles) const;
        // Angle (whole degrees) of a front edge from->to behind which lies a triangle with
        // unit normal nb, for candidate c; 180 when c < 0.
        int FrontAngle(int from, int to, int c, const float* nb) const;
        // Takes and erases the smallest front key; false when the front is empty.
        bool PopFront(FrontKey& key);
        bool FrontEmpty() const { return m_Front.empty(); }
        size_t FrontSize() const { return m_Front.size(); }
        bool InFront(int angle, int from, int to) const;
        void ClearTriangleList() { m_Triangles.clear(); }
        const std::vector<int>& TriangleList() const { return m_Triangles; }
        // Adds delta to the open-edge count of work point v when it is a mesh vertex.
        void Count(int v, int delta);

    private:
        void EraseKey(int angle, int from, int to);
        void Unlink(int from, int to);

        std::set<FrontKey> m_Front;
        CObjPtCloud* m_pCloud = nullptr;
        CObjTriMesh* m_pMesh = nullptr;
        std::vector<int> m_Triangles;
        std::vector<int> m_Head;
        std::vector<EdgeRecord> m_Pool;
    };

    CQNLMeshing();
    ~CQNLMeshing() override;

    // ---- Core (CQNLMeshing.cpp) ----------------------------------------------------------------

    // Third vertex for the front edge from->to whose triangle behind has unit normal nb: the
    // cached candidate when one was computed, else the free point of largest angle in front of
    // the edge that passes the angle, edge and empty-sphere tests; -1 when none.
    int FindCandidate(int from, int to, const float* nb);
    // The first triangle (s, p, q) of a part at seed s and the candidates of its front edges; 0,
    // or -1 (s is used up when it has no neighbour at all).
    int FindSeedTriangle(int s, int& p, int& q, int& k0, int& k1, int& k2);
    // Appends the triangle of three work points, making mesh vertices of free ones.
    void AddMeshTriangle(int a, int b, int c);
    // Grows one part from seed s until its front is exhausted; returns 0.
    int GrowPart(int s);
    // Removes every mesh point and triangle after the counts and their edge records.
    void TruncateMesh(int points, int triangles);

    // ---- Whole clouds (CQNLMeshing_Cloud.cpp) -----------------------------------------------

    // Meshes the cloud part by part into mesh (cleared first); with postprocessing 1 also
    // clears single vertex connections and closes borders. 0 with at least one triangle, -1
    // with an empty mesh. The cloud's states are overwritten.
    int MeshCloud(CObjPtCloud* cloud, float radius, float maxAngle, float relativeRadius, int limited,
                  CObjTriMesh* mesh, int postprocessing, unsigned char silent);
    // Raw scan to mesh: sampling (spacing < 0: none), smoothing level 1..3 (else none), meshing,
    // single vertex connections, hole filling, small parts (limit < 0: largest only) and
    // reduction (tolerance < 0: none). 0 with output filled, -1 at the first failing stage,
    // kQnlStopped when the user pressed ESC in the smoothing.
    int MeshCloudPipeline(CObjPtCloud* cloud, CObjTriMesh* output, float spacing, int smoothing, float tolerance,
                          float maxHoleSize, int splitLimit);
    // Deletes the connected parts with fewer points than max(limit, 5) (limit < 0: the
    // largest part's point count).
    void RemoveSmallParts(CObjTriMesh* mesh, int limit);

    // ---- Closing borders (CQNLMeshing_Borders.cpp) -----------------------------------------

    // Closes every border of the bound mesh with the front; one log line per border.
    void FillBorders();
    // Closes one border (points' states: border edge codes 3 t + k) using the mesh vertices and
    // the extra points (may be null or empty). 0 when closed, -1 when rolled back.
    int FillBorder(CObjPtCloud* border, CObjPtCloud* extra);
    // Binds the mesh with a copy of its vertices as work cloud; its open edges form the front.
    void LoadMeshIntoFront(CObjTriMesh* mesh, float radius, float maxAngle);
    // Copies the mesh's triangles from index first on (with their vertices) into output.
    void ExtractNewTriangles(int first, CObjTriMesh* output);
    // Candidate of a closing triangle: largest angle, no overlap with the triangles around.
    int FindCandidateChecked(int from, int to, const float* nb);
    // Candidate by the largest angle only (orders the front).
    int FindCandidateFast(int from, int to, const float* n);

    // ---- Sample meshing (CQNLMeshing_Samples.cpp) ------------------------------------------

    // result := base plus triangles grown from its open edges over the samples that are not
    // near its border nor (mode 1) on its surface; border edges on border points stay. 0;
    // CCancelException on ESC (result partly grown).
    int MeshSamples(CObjTriMesh* base, CObjPtCloud* samples, int exclusionMode, CObjPtCloud* border, float radius,
                    float maxAngle, CObjTriMesh* result);
    void PrepareSamples(CObjTriMesh* base, CObjPtCloud* samples, int exclusionMode, CObjPtCloud* border,
                        CObjTriMesh* result, float start, float end);

    // ---- Commands (commands/meshing/CQNLMeshing_Commands.cpp) --------------------------------

    void MeshCloudCommand(const std::vector<CQNLObject*>& selection);
    void InterpolateCloudCommand(const std::vector<CQNLObject*>& selection);
    void PatchMeshCommand(CQNLObject* mesh, CQNLObject* cloud);
    void MeshCloudsMetaCommand(const std::vector<CQNLObject*>& selection);

    // Why the last MeshCloud or MeshCloudPipeline failed, for its command to name.
    CQNLFailureCause m_Failure;
    float m_fSearchRadius = -1.0f;
    float m_fMaxAngle = -1.0f;
    float m_fRelativeRadius = -1.0f;
    int m_nLimitedRadius = 0;
    CObjPtCloud* m_pCloud = nullptr;
    CObjTriMesh* m_pMesh = nullptr;
    CEdges m_Edges;
    int m_nCreated = 0;
    std::vector<CQNLPt*> m_NbList;
    unsigned char m_bSilent = 0;
    CObjPtCloud m_OwnCloud;
    unsigned char m_bUseNormals = 0;
    float m_fNormalThreshold = 0.0f;
    int m_nProgressStart = 0;
    int m_nProgressEnd = 100;

private:
    // Unit normal of three work points.
    void WorkNormal(int a, int b, int c, float* n) const;
    // The open-edge count of work point v's mesh vertex; -1 when v is no mesh vertex.
    int OpenEdges(int v) const;
    // Points within r of the position into the neighbour list.
    void Collect(const float* centre, float r);
    // The points within r of the edge's midpoint into the neighbour list, and the edge's
    // outward normal m = n x the unit direction from->to with h = m . from: points with
    // m . p < h lie behind the edge.
    void EdgeFrame(int from, int to, const float* n, float r, float* m, float& h);
    // The front loop of every entry: progress is called before every key taken and may throw.
    // closing: the candidates of the border closing (checked for overlap; new front edges by
    // the largest angle only).
    void Advance(const std::function<void()>& progress, bool closing);

    // Work points made mesh vertices by the growing part.
    std::vector<int> m_PartPoints;
};
