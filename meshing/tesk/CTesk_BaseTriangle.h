#pragma once
// A triangle of the marching-cube case table, in unit-cube coordinates, with its unit normal.
//
// Cube conventions of the meshing library: corners 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0),
// 4 (0,0,1), 5 (1,0,1), 6 (1,1,1), 7 (0,1,1); bit c of a configuration is set when corner c is
// inside. Edge e joins corners kEdgeCorners[e] (the first one nearer the origin); its midpoint is
// where a base triangle's vertex sits.

class CTesk_BaseTriangle {
public:
    static constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                                {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
    static constexpr float kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

    CTesk_BaseTriangle() = default;
    virtual ~CTesk_BaseTriangle() = default;

    void SetNormal(float x, float y, float z);
    void SetVertex(int k, float x, float y, float z);
    // Puts vertex k on the midpoint of edge e.
    void SetVertexOnEdge(int k, int e);
    const float* GetNormal() const { return m_Normal; }
    const float* GetVertex(int k) const { return m_Vertex[k]; }

    // Normal = unit (v1 - v0) x (v2 - v0); the zero vector for a degenerate triangle.
    void CalcNormal();
    // Quarter turns that map the cube onto itself, vertices and normal alike:
    // x: (x, y, z) -> (x, 1 - z, y); y: (x, y, z) -> (1 - z, y, x); z: (x, y, z) -> (1 - y, x, z).
    void RotateX();
    void RotateY();
    void RotateZ();
    // Turn number 0 (x), 1 (y) or 2 (z).
    void Rotate(int turn);
    // Negates the normal and swaps vertices 1 and 2.
    void Invert();

private:
    float m_Normal[3] = {0, 0, 0};
    float m_Vertex[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};
