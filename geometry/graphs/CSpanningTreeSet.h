#pragma once
// Union-find record with relabelling, one per graph node: every node stores its set's
// representative, so testing two nodes for a common set compares two numbers; a
// representative lists every other member of its set (in the order absorbed), and merging
// relabels the members of the smaller set.

#include <vector>

struct CSpanningTreeNode;

struct CSpanningTreeSet {
    int size = 1;                             // number of nodes; valid at the representative
    std::vector<CSpanningTreeSet*> members;   // at a representative: the other nodes of its set
    int representative = 0;                   // node position of the set's representative
    CSpanningTreeNode* node = nullptr;        // the tree node of the same position
};
