#pragma once
// Minimum spanning forest of a normal-orientation graph (Kruskal with union by size) and the
// walk that makes point normals agree along it: every normal that points against its parent's
// is turned. Each connected patch is consistent afterwards; which side it faces is decided by
// its root. Rooting and orientation use explicit stacks, so a tree as deep as its node count
// (a single long chain of points) needs no deep call stack.
//
// Once built, the forest refers only to the cloud's point records (the graph may be freed);
// the cloud's points must stay where they are while the forest is used.

#include <vector>

#include "core/model/CQNLBase.h"
#include "geometry/graphs/CSpanningTreeNode.h"
#include "geometry/graphs/CSpanningTreeSet.h"

class CRiemannianGraph;

class CMinSpanningTree : public CQNLBase {
public:
    CMinSpanningTree() = default;
    ~CMinSpanningTree() override;

    // Builds the forest of the graph: edges by ascending weight (equal weights in edge
    // order), each joining two different sets accepted. The roots are the representatives of
    // the sets of two or more nodes, in ascending node order; more than one root logs a
    // warning. Silent: no progress reports. Otherwise ESC (the progress service's answer)
    // stops the build: the forest stays empty, IsCancelled() answers true and OrientNormals
    // leaves every normal as it was. Returns the tree itself.
    CMinSpanningTree& Build(CRiemannianGraph& graph, bool silent);
    // Walks every tree from its root (whose normal stays) and negates each node's normal when
    // its dot product with the parent's final normal is below 0. Positions never change.
    void OrientNormals();
    // Empties the four lists and returns their memory.
    void FreeStorage();

    int GetNumRoots() const { return static_cast<int>(m_Roots.size()); }
    // Whether the last Build was stopped by ESC.
    bool IsCancelled() const { return m_bCancelled; }

    std::vector<CSpanningTreeNode*> m_Roots;
    std::vector<CSpanningTreeSet*> m_SetTable;
    std::vector<CSpanningTreeNode> m_TreeNodes;
    std::vector<CSpanningTreeSet> m_Sets;

private:
    // The representative of every node (the same as its set record's), while building.
    std::vector<int> m_Representatives;
    bool m_bCancelled = false;

    // Records the accepted edge keep-absorb at both end nodes and moves the absorbed node's
    // set into the kept node's set.
    void MergeSets(int keep, int absorb);
    // Removes from every node's neighbours its parent, leaving its children.
    void MakeRooted();
};
