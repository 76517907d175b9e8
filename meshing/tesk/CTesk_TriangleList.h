#pragma once
// The marching-cube case table: for each of the 256 corner configurations of a cube, up to four
// triangles (CTesk_BaseTriangle, unit-cube coordinates, oriented away from the inside corners).
// Only the 15 base cases of the classic method are written down; Build derives every
// configuration from them by searching up to four quarter turns of the cube, complementing
// configurations of more than four inside corners.

#include <vector>

#include "meshing/tesk/CTesk_BaseTriangle.h"

class CTesk_TriangleList {
public:
    CTesk_TriangleList() = default;
    virtual ~CTesk_TriangleList();
    CTesk_TriangleList(const CTesk_TriangleList&) = delete;
    CTesk_TriangleList& operator=(const CTesk_TriangleList&) = delete;

    // Builds the 256 entries (configuration 0 to 255 in order).
    void Build();
    // Number of triangles (0 to 4) of a configuration; 0 for an empty table.
    int GetNumTriangles(int configuration) const;
    // Copies the normal and vertices of triangle k of a configuration into out.
    void GetTriangle(CTesk_BaseTriangle& out, int configuration, int k) const;
    // Deletes every triangle and empties the table.
    void Clear();

    // The quarter turns (0 x, 1 y, 2 z; applied in order) that carry the configuration base
    // onto target, breadth first with the turns tried in the order x, y, z; the path is empty
    // when they are equal. False when no path of up to four turns exists.
    static bool FindRotation(int target, int base, std::vector<int>& path);
    // The configuration after one quarter turn.
    static int TurnConfiguration(int configuration, int turn);

private:
    std::vector<std::vector<CTesk_BaseTriangle*>> m_Table;
};
