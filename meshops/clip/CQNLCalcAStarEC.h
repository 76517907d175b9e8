#pragma once
// Shortest path across a triangle mesh whose inner points all lie on mesh edges: sample nodes
// sit on every edge (one run of nodes per edge, shared by its two triangles), and a step may
// jump between any two nodes of one triangle. Init builds the graph once per mesh; then any
// number of Search calls, each followed by Reset. The search grows from the goal and stops at
// the first node of the start triangle, so the path reads from start to goal.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLCalcAStarEC : public CQNLBase {
public:
    CQNLCalcAStarEC();
    ~CQNLCalcAStarEC() override;

    // Builds the node graph: nodesPerEdge nodes on every edge (below 3 at (i + 1) / (n + 1),
    // from 3 on at 0.05, i / (n - 1) ..., 0.95 from the edge's first corner). Builds the mesh's
    // edge topology when missing. Verbose logs the node count and the time.
    void Init(CObjTriMesh* mesh, int nodesPerEdge, bool verbose);
    // Appends start, the edge nodes (states 3 x triangle + edge) and goal to the output; 0, or
    // -1 (output untouched) when no node of the start triangle can be reached from the goal.
    int Search(int startTriangle, const float* start, int goalTriangle, const float* goal, CObjPtCloud* output);
    // Clears costs, parents, marks and the open list of the last search; the graph stays.
    void Reset();

    struct SNode {
        float f = 0, g = 0, h = 0;
        int index = -1, parent = -1, triangle = -1, edge = 255;
        float x = 0, y = 0, z = 0;
    };

private:
    enum { kClosed = 1, kOpen = 2, kTarget = 4 };
    void GetNodeNeighbours(int node);
    void GetTriangleNodes(int triangle);
    void AppendEdgeNodes(int triangle, int edge);
    void Expand(SNode* r);
    void BuildPath(const SNode* found, CObjPtCloud* output);

    int m_nNodesPerEdge = 0;
    std::vector<int> m_Scratch;
    std::vector<int> m_FirstNode;
    bool m_bVerbose = false;
    CObjTriMesh* m_pMesh = nullptr;
    std::vector<SNode*> m_Open;
    std::vector<SNode> m_Nodes;
    std::vector<std::pair<float, int>> m_State;
    SNode m_Seed;
    float m_Goal[3] = {0, 0, 0}, m_Start[3] = {0, 0, 0};
    int m_nGoalTriangle = -1;
};
