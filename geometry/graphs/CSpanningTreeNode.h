#pragma once
// A node of the orientation forest: its point and its tree neighbours. While the forest is
// built every accepted edge is recorded at both ends; after rooting only the children remain,
// in the order in which their edges were accepted.

#include <vector>

#include "core/model/CQNLPt.h"

struct CSpanningTreeNode {
    CQNLPt* point = nullptr;
    std::vector<CSpanningTreeNode*> neighbours;
};
