#pragma once
// A synthetic in-ear scan: three laser rings on the wall of a bent tube, seen along z by a
// camera whose 200 x 200 pixel image (0.1 mm per pixel, centred on the z axis) gives each
// point its grid position (row << 16 | column) and the cloud its grid size.

#include <cmath>

#include "objects/CObjPtCloud.h"

struct CInEarRing {
    float cx, cy, radius, z;
};

// The rings at heights 0, -2 and -4 mm (the tube bends by 0.3 mm in x and 0.2 mm in y per
// ring and narrows by 0.4 mm), pointsPerRing points each, ring after ring; an arc of the
// given degrees left out of every ring (0: none).
inline void MakeInEarScan(CObjPtCloud& scan, int pointsPerRing = 300, float gapDegrees = 0.0f,
                          const CInEarRing* rings = nullptr)
{
    static const CInEarRing kTube[3] = {{0.0f, 0.0f, 4.0f, 0.0f}, {0.3f, 0.2f, 3.6f, -2.0f}, {0.6f, 0.4f, 3.2f, -4.0f}};
    const CInEarRing* r = rings ? rings : kTube;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < pointsPerRing; ++i) {
            const float degrees = 360.0f * static_cast<float>(i) / static_cast<float>(pointsPerRing);
            if (degrees < gapDegrees)
                continue;
            const float a = degrees * 3.14159265f / 180.0f;
            CQNLPt p;
            p.x = r[k].cx + r[k].radius * std::cos(a);
            p.y = r[k].cy + r[k].radius * std::sin(a);
            p.z = r[k].z;
            const int column = static_cast<int>(std::lround((p.x + 10.0f) / 0.1f));
            const int row = static_cast<int>(std::lround((p.y + 10.0f) / 0.1f));
            p.state = (row << 16) | column;
            scan.AddPoint(p);
        }
    scan.m_nScanId = (200 << 16) | 200;
    scan.CalcBoundingBox();
}
