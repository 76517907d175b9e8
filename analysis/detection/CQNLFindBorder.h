#pragma once
// The outer border of a point cloud that samples a surface patch, as a closed polyline of
// cloud points. The cloud is triangulated locally by an advancing front, patch by patch (the
// flattest open edge first), and the longest loop of edges with a triangle on one side only is
// returned, running counter-clockwise seen from +z when the patch spans x and y (whichever way
// its triangles face).
//
// Point marks in the cloud's states: -1 free, -2 finished (an earlier patch, or no neighbour),
// 0 or more the point's index in the vertex list; a vertex's own state counts its open front
// edges. The marks stay changed after a call.

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;

class CQNLFindBorder : public CQNLBase {
public:
    // Directed edges of the triangulation and the open front.
    class CEdges : public CQNLBase {
    public:
        struct Record {
            int from, to;
            int candidate; // stored third point; -2 none computed, -1 none found
            int triangle;  // >= 0 the owning triangle; < 0 ~(triangle on the other side): front
            int bend;      // degrees; 180 for owned edges (and the visited mark of border copies)
        };
        using Key = std::pair<int, int>;
        using FrontKey = std::tuple<int, int, int>; // bend, from, to

        void Clear();
        // The seed triangle's owned edges and their three front half-edges (b, a), (c, b), (a, c)
        // with their candidates.
        void AddSeedTriangle(int a, int b, int c, int t0, int t1, int t2, int triangle);
        // The front half-edge (from, to) becomes owned by the triangle (from, to, k), whose two
        // other edges are added with the candidates of their front halves.
        void CloseFrontEdge(int from, int to, int k, int t1, int t2, int triangle);
        void AddTriangleEdge(int u, int v, const float* normal, int candidate, int triangle);
        // True when (u, v) is absent or a front half-edge; remembers the record found.
        bool FindEdge(int u, int v);
        // The longest border loop into out; -1 when there is none.
        int ExtractBorder(CObjPtCloud* out);
        // One loop of the border set from the start record.
        void ChainBorder(std::map<Key, Record>& border, const Key& start, std::vector<CQNLPt>& out) const;

        // The smallest bend first.
        bool FrontEmpty() const { return m_Front.empty(); }
        Record* TakeFront();
        Record* Find(int from, int to);

        std::vector<CQNLPt>* m_pCloudPoints = nullptr;
        std::vector<CQNLPt>* m_pNormals = nullptr;
        std::vector<CQNLPt>* m_pVertices = nullptr;
        Record* m_pLastFound = nullptr;

    private:
        int BendAngle(int to, int from, const float* normal, int candidate) const;
        void InsertFront(int from, int to, int candidate, int triangle, int bend);
        // Lowers or raises the open-edge count of a point already in the vertex list.
        void CountEdge(int point, int change);
        const float* Position(int point) const { return &(*m_pCloudPoints)[static_cast<std::size_t>(point)].x; }

        std::map<Key, Record> m_Edges;
        std::set<FrontKey> m_Front;
    };

    CQNLFindBorder() = default;
    ~CQNLFindBorder() override = default;

    // The framework command "Find Border" on the selected point clouds.
    void FindBorderCommand(const std::vector<CQNLObject*>& selection);

    // 0 with the border loop in border (copies of the cloud's points in order), -1 when there
    // is none. Unless silent, logs its time and sizes and shows progress.
    int FindBorder(CObjPtCloud* cloud, float searchRadius, float maxAngle, CObjPtCloud* border, bool silent);

    void TriangulatePatch(int seed);
    // The seed triangle (a, b, c) and the candidates of its three front half-edges; -1 when
    // there is none (a point without neighbours is then finished).
    int FindSeedTriangle(int a, int& b, int& c, int& t0, int& t1, int& t2);
    // The third point of a new triangle on the front half-edge f -> t beside the triangle of
    // the given normal, or -1.
    int FindThirdPoint(int f, int t, const float* normal);
    void AddTriangle(int a, int b, int c);

    float m_fSearchRadius = -1.0f;
    float m_fMaxAngle = -1.0f;
    CObjPtCloud* m_pCloud = nullptr;
    std::vector<CQNLPt> m_Vertices;
    std::vector<CQNLPt> m_Normals;
    CEdges m_Edges;
    int m_nVertexCounter = 0;
    std::vector<CQNLPt*> m_Neighbours;
    bool m_bSilent = false;

private:
    int Flag(int point) const;
    // A point that is finished, or a vertex without open front edges.
    bool Closed(int point) const;
    const float* Position(int point) const;
    void Query(const float* at);
    void Finish();
};
