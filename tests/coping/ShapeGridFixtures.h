#pragma once
// Shape grids built in code: R rings of M points around the z axis, ring 0 the north pole
// repeated M times; a closed grid ends in a second pole (its last ring collapsed to a point).
#include <cmath>

#include "coping/CVorlo_ShapeGrid.h"
#include "objects/CObjPtCloud.h"

namespace shapefixtures {

// Ring r of an open grid lies at height -r and radius 2 r (a cone); a closed grid narrows back
// to the bottom pole at the last ring (a double cone).
inline void MakeGrid(CObjPtCloud& grid, int rings, int meridians, bool closed)
{
    grid.Clear();
    for (int r = 0; r < rings; ++r) {
        const int fromPole = closed ? std::min(r, rings - 1 - r) : r;
        const float radius = 2.0f * static_cast<float>(fromPole);
        for (int m = 0; m < meridians; ++m) {
            const float a = 6.2831853f * static_cast<float>(m) / static_cast<float>(meridians);
            CQNLPt p;
            p.x = radius * std::cos(a);
            p.y = radius * std::sin(a);
            p.z = -static_cast<float>(r);
            grid.AddPoint(p);
        }
    }
    vorlo::SetGridSize(&grid, meridians, rings);
    grid.CalcBoundingBox();
}

} // namespace shapefixtures
