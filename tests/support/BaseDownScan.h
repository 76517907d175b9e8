#pragma once
// Real intraoral scans come in any orientation; model closing wants the arch lying flat with the
// open gingiva border (the base) at the low end in z. Turns the scan so that its flattest box
// axis (the arch's height) becomes z (a cyclic exchange of the axes, a rotation), then half a
// turn about x when its longest border lies above the middle of its box, and brings its box and
// normals up to date.

#include <algorithm>

#include "meshops/offset/CQNLOffset.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Returns false when the scan has no border (nothing to turn).
inline bool TurnBaseDown(CObjTriMesh& scan)
{
    float b[6];
    scan.CalcBoundingBox();
    scan.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float extent[3] = {b[1] - b[0], b[3] - b[2], b[5] - b[4]};
    const int height = static_cast<int>(std::min_element(extent, extent + 3) - extent);
    if (height != 2)
        for (CQNLPt& p : scan.m_Points) {
            const float old[3] = {p.x, p.y, p.z};
            p.x = old[(height + 1) % 3];
            p.y = old[(height + 2) % 3];
            p.z = old[height];
        }
    scan.DropDerivedData();
    scan.CalcBoundingBox();
    scan.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    CObjPtCloud border;
    if (CQNLOffset().GetLongestBorder(&scan, &border) != 0 || border.m_Points.empty())
        return false;
    double z = 0;
    for (const CQNLPt& p : border.m_Points)
        z += p.z;
    if (z / border.GetNumPoints() > 0.5 * (b[4] + b[5]))
        for (CQNLPt& p : scan.m_Points) {
            p.y = -p.y;
            p.z = -p.z;
        }
    scan.DropDerivedData();
    scan.CalcBoundingBox();
    scan.CalcNormals();
    return true;
}
