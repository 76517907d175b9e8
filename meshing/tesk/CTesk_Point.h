#pragma once
// The light point records of the point-cloud meshing library.
//
// CTesk_Point: a position, a free int mark (each algorithm uses it for itself and leaves it as
// it says), a float sort key, and its links to triangles. A point of a welded mesh lists the
// triangles that use it (not owned). A point of a fresh marching-cube triangle soup instead
// names the one triangle that created it (GetCreator, not owned) until the welding replaces it.
//
// CTesk_PointNormal: a position with a normal (an oriented point of the implicit surface).

#include <vector>

class CTesk_Triangle;

class CTesk_Point {
public:
    // At the origin, state 0.
    CTesk_Point() = default;
    // At (x, y, z), state 0, no triangles, no creator.
    CTesk_Point(float x, float y, float z) : x(x), y(y), z(z) {}
    virtual ~CTesk_Point() = default;

    void SetCoords(float px, float py, float pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    void GetCoords(float& ox, float& oy, float& oz) const
    {
        ox = x;
        oy = y;
        oz = z;
    }

    // The triangles that use the point (welded meshes).
    std::vector<CTesk_Triangle*>& GetTriangles() { return m_Triangles; }
    const std::vector<CTesk_Triangle*>& GetTriangles() const { return m_Triangles; }
    // The soup triangle that created the point, or null.
    CTesk_Triangle* GetCreator() const { return m_pCreator; }
    void SetCreator(CTesk_Triangle* triangle) { m_pCreator = triangle; }

    float x = 0, y = 0, z = 0;
    int state = 0;
    float key = 0;

private:
    std::vector<CTesk_Triangle*> m_Triangles;
    CTesk_Triangle* m_pCreator = nullptr;
};

class CTesk_PointNormal {
public:
    CTesk_PointNormal(float px, float py, float pz, float qx, float qy, float qz)
        : x(px), y(py), z(pz), nx(qx), ny(qy), nz(qz)
    {
    }
    virtual ~CTesk_PointNormal() = default;

    void GetNormal(float& ox, float& oy, float& oz) const
    {
        ox = nx;
        oy = ny;
        oz = nz;
    }
    void SetNormal(float qx, float qy, float qz)
    {
        nx = qx;
        ny = qy;
        nz = qz;
    }

    float x, y, z;
    float nx, ny, nz;
};
