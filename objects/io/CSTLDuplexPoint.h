#pragma once
// A vertex of a triangulated cloud: its position, a free mark (also used as its position in
// the cloud while a record is written or a pick runs) and the triangles that use it. The
// triangles are not owned; the code that edits the topology keeps both sides of every link.

#include <vector>

class CSTLDuplexTriangle;

class CSTLDuplexPoint {
public:
    // A point at (x, y, z) with flag 1 and no triangles.
    CSTLDuplexPoint(float x, float y, float z) : x(x), y(y), z(z) {}
    virtual ~CSTLDuplexPoint() = default;

    void GetCoords(float& ox, float& oy, float& oz) const
    {
        ox = x;
        oy = y;
        oz = z;
    }

    // Empties out, then appends the point's one-ring: every vertex of its triangles except the
    // point itself, once each, in order of first appearance (triangles in list order, corners
    // 0, 1, 2). The flags of all points involved are the same afterwards as before.
    void CollectTrianglePoints(std::vector<CSTLDuplexPoint*>& out);

    float x = 0, y = 0, z = 0;
    int flag = 1;
    std::vector<CSTLDuplexTriangle*> triangles;
};
