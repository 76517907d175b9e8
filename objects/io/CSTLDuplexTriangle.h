#pragma once
// A triangle of a triangulated cloud: its three corner points in winding order (not owned), a
// free mark and its unit normal.

class CSTLDuplexPoint;

class CSTLDuplexTriangle {
public:
    // Flag 1, zero normal, no corners.
    CSTLDuplexTriangle() = default;
    // Flag 1, zero normal, the three corners in winding order.
    CSTLDuplexTriangle(CSTLDuplexPoint* p0, CSTLDuplexPoint* p1, CSTLDuplexPoint* p2) : m_Points{p0, p1, p2} {}
    virtual ~CSTLDuplexTriangle() = default;

    CSTLDuplexPoint* GetPoint0() const { return m_Points[0]; }
    CSTLDuplexPoint* GetPoint1() const { return m_Points[1]; }
    CSTLDuplexPoint* GetPoint2() const { return m_Points[2]; }
    CSTLDuplexPoint* GetPoint(int k) const { return m_Points[k]; }
    void SetPoint0(CSTLDuplexPoint* p) { m_Points[0] = p; }
    void SetPoint1(CSTLDuplexPoint* p) { m_Points[1] = p; }
    void SetPoint2(CSTLDuplexPoint* p) { m_Points[2] = p; }
    void SetPoint(int k, CSTLDuplexPoint* p) { m_Points[k] = p; }
    void GetVertices(CSTLDuplexPoint*& p0, CSTLDuplexPoint*& p1, CSTLDuplexPoint*& p2) const
    {
        p0 = m_Points[0];
        p1 = m_Points[1];
        p2 = m_Points[2];
    }
    void SetVertices(CSTLDuplexPoint* p0, CSTLDuplexPoint* p1, CSTLDuplexPoint* p2)
    {
        m_Points[0] = p0;
        m_Points[1] = p1;
        m_Points[2] = p2;
    }
    int GetFlag() const { return m_nFlag; }
    void SetFlag(int flag) { m_nFlag = flag; }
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
    // Stores the unit normal of (p1 - p0) x (p2 - p0); the zero vector when the cross product
    // is zero (a degenerate triangle). The corners must be set.
    void CalcNormal();

private:
    CSTLDuplexPoint* m_Points[3] = {nullptr, nullptr, nullptr};
    int m_nFlag = 1;
    float m_Normal[3] = {0, 0, 0};
};
