#pragma once
// One half-edge of the half-edge form of a triangle mesh (CQNLHalfEdgeStructure). Half-edge
// 3t + k belongs to triangle t; its triangle, its successor and its predecessor follow from its
// index, so the record holds only what cannot be computed.

struct CHalfEdgeVertex;

struct CHalfEdge {
    // The vertex the half-edge points to; null once its triangle has been removed.
    CHalfEdgeVertex* m_pTarget = nullptr;
    // Position in the mesh reducer's priority queue, kept by that queue; -2 after the build.
    int m_nQueueSlot = -2;
    // The half-edge of the neighbouring triangle along the same edge in the opposite
    // direction; null on a border edge.
    CHalfEdge* m_pTwin = nullptr;
};
