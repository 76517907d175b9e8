#pragma once
// The neighbour graph over the points of a cloud on which normal orientation works: a node
// for every (marked) point and an edge from every node to every neighbour within the radius,
// weighted so that nearly parallel normals are cheap to join. Every neighbouring pair gives
// two edges, one from each side.
//
// The graph refers to the cloud's point records without owning or changing them: the cloud's
// points must stay where they are while the graph, and a tree built from it, are in use.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "geometry/graphs/CRiemannianGraphEdge.h"

class CObjPtCloud;
class CQNLNbCloud;

class CRiemannianGraph : public CQNLBase {
public:
    // The graph over the cloud's points through the cloud's neighbour grid (built with cube
    // size 3 x the average point distance): neighbours at a distance of at most the radius.
    // With onlyMarked, points of negative state are neither nodes nor neighbours and node
    // indices count only the others. Silent: no progress reports.
    CRiemannianGraph(CObjPtCloud* cloud, float radius, bool onlyMarked, bool silent);
    // The same graph from precomputed neighbourhood lists: neighbours strictly closer than
    // the radius.
    CRiemannianGraph(CQNLNbCloud* lists, float radius, bool onlyMarked, bool silent);
    ~CRiemannianGraph() override;

    // Empties node and edge lists and returns their memory.
    void FreeStorage();

    int GetNumNodes() const { return static_cast<int>(m_Nodes.size()); }
    int GetNumEdges() const { return static_cast<int>(m_Edges.size()); }

    std::vector<CQNLPt*> m_Nodes;
    std::vector<CRiemannianGraphEdge> m_Edges;

private:
    // Index map of the cloud's points to node positions (-1 for left-out points).
    static std::vector<int> MakeIndexMap(const std::vector<CQNLPt>& points, bool onlyMarked);
    // Reserves the edge list from the neighbourhood sizes of 100 sampled points: count(i) is
    // the number of neighbours of point i. Seeds the process-wide generator with n.
    template <class Count> void ReserveEdges(int n, Count&& count);
    // Weights of all edges; progress back to 0 when not silent.
    void FinishEdges(bool silent);
};
