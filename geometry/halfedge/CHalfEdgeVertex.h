#pragma once
// One vertex of the half-edge form of a triangle mesh (CQNLHalfEdgeStructure).

struct CHalfEdge;

struct CHalfEdgeVertex {
    // 5 inner vertex, 4 border vertex (0 in a default record); also a temporary mark of the
    // collapse test and the new point index of the write-back.
    int m_nState = 0;
    // One half-edge that starts at the vertex; null when the vertex has lost its triangles.
    CHalfEdge* m_pLink = nullptr;
    float x = 0, y = 0, z = 0;
    // The mesh point's state and colour, carried through to the write-back.
    int m_nFlag = 0;
    int m_nColour = 0xC0C0C0;
};
