#pragma once
// A triangle of the meshing library's triangle cloud: three vertex pointers in winding order
// (not owned), a unit normal, a state mark (1 = to be removed by CTesk_TriangCloud::Compact,
// 2 = kept from the deletion queue, 4 and 6 transient marks of the hole checker) and an index
// that a stage sets where it needs the triangle's position.

class CTesk_Point;

class CTesk_Triangle {
public:
    CTesk_Triangle() = default;
    CTesk_Triangle(CTesk_Point* v0, CTesk_Point* v1, CTesk_Point* v2) : m_Vertex{v0, v1, v2} {}
    virtual ~CTesk_Triangle() = default;

    void GetVertices(CTesk_Point*& v0, CTesk_Point*& v1, CTesk_Point*& v2) const
    {
        v0 = m_Vertex[0];
        v1 = m_Vertex[1];
        v2 = m_Vertex[2];
    }
    void SetVertices(CTesk_Point* v0, CTesk_Point* v1, CTesk_Point* v2)
    {
        m_Vertex[0] = v0;
        m_Vertex[1] = v1;
        m_Vertex[2] = v2;
    }
    CTesk_Point* GetVertex(int k) const { return m_Vertex[k]; }
    void SetVertex(int k, CTesk_Point* p) { m_Vertex[k] = p; }
    // The slot (0, 1, 2) that holds p, or -1.
    int SlotOf(const CTesk_Point* p) const
    {
        return m_Vertex[0] == p ? 0 : m_Vertex[1] == p ? 1 : m_Vertex[2] == p ? 2 : -1;
    }

    void GetNormal(float& nx, float& ny, float& nz) const
    {
        nx = m_Normal[0];
        ny = m_Normal[1];
        nz = m_Normal[2];
    }
    const float* GetNormal() const { return m_Normal; }
    void SetNormal(float nx, float ny, float nz)
    {
        m_Normal[0] = nx;
        m_Normal[1] = ny;
        m_Normal[2] = nz;
    }
    // Normal = unit (v1 - v0) x (v2 - v0); unchanged zero vector for a degenerate triangle.
    void CalcNormal();
    // Length of the shortest side.
    float GetMinSide() const;

    int state = 0;
    int index = 0;

private:
    CTesk_Point* m_Vertex[3] = {nullptr, nullptr, nullptr};
    float m_Normal[3] = {0, 0, 0};
};
