#pragma once
// Where a simulated scanner is aimed along an arch seen from below, and the small pose error a
// hand-held scanner's shot has: for the tests and benchmarks of the road from scans to a model.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/CQNLQTrafo.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// The aim points of count shots: the scan's vertices that face the Bottom view (-z), in count
// bands of x from one end of the arch to the other; in each the vertex nearest the band's mean.
inline std::vector<CQNLPt> ArchAimPoints(const CObjTriMesh& scan, int count)
{
    std::vector<CQNLPt> facing;
    for (const CQNLPt& p : scan.m_Points)
        if (p.nz < -0.7f)
            facing.push_back(p);
    std::sort(facing.begin(), facing.end(), [](const CQNLPt& a, const CQNLPt& b) { return a.x < b.x; });
    std::vector<CQNLPt> aims;
    for (int band = 0; band < count && !facing.empty(); ++band) {
        const size_t from = facing.size() * band / count, to = facing.size() * (band + 1) / count;
        double mx = 0, my = 0;
        for (size_t i = from; i < to; ++i)
            mx += facing[i].x, my += facing[i].y;
        mx /= static_cast<double>(to - from), my /= static_cast<double>(to - from);
        size_t best = from;
        for (size_t i = from; i < to; ++i)
            if (std::hypot(facing[i].x - mx, facing[i].y - my) < std::hypot(facing[best].x - mx, facing[best].y - my))
                best = i;
        aims.push_back(facing[best]);
    }
    return aims;
}

// The pose error of shot k of a hand-held scanner: a turn of 0.8 degrees about an axis through
// the shot's centre and a shift of a few tenths of a millimetre; shot 0 stays where it is.
inline void MoveByPoseError(CObjPtCloud& shot, int k)
{
    if (k == 0 || shot.GetNumPoints() == 0)
        return;
    double c[3] = {0, 0, 0};
    for (const CQNLPt& p : shot.m_Points)
        c[0] += p.x, c[1] += p.y, c[2] += p.z;
    for (double& v : c)
        v /= shot.GetNumPoints();
    CQNLQTrafo turn;
    const double sign = k % 2 ? 1.0 : -1.0;
    turn.SetRotationAboutAxis(c[0], c[1], c[2], 0.3, 1.0, sign, sign * 0.8 * 3.14159265 / 180.0);
    turn.tx += 0.25 * sign, turn.ty -= 0.15, turn.tz += 0.2 * sign;
    for (CQNLPt& p : shot.m_Points) {
        turn.TransformPoint(p.x, p.y, p.z);
        turn.TransformNormal(p.nx, p.ny, p.nz);
    }
    shot.CalcBoundingBox();
}
