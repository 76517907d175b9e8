#pragma once
// Bridge parts built in code: connector tubes meshed from their grids (R rings of M points
// around an axis), folded connectors whose wall crosses itself at known meridians, and round
// elements; and the closed crowns of the lower scan's teeth.
#include <cmath>
#include <utility>
#include <vector>

#include "coping/CVorlo_MATriangulation.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CrownFixtures.h"

namespace bridgefixtures {

// The grid of a straight tube from x0 to x1 along the x axis, ring r at x0 + r (x1 - x0) /
// (R - 1), meridian m at angle -2 pi (m + 0.3) / M in the y-z plane around (y, z) = (cy, cz)
// (no vertex on a coordinate plane through the axis; the meshed tube faces outwards), or at
// +2 pi (m + 0.3) / M when not outwards.
inline void MakeTubeGrid(CObjPtCloud& grid, int rings, int meridians, float x0, float x1, float radius, float cy = 0,
                         float cz = 0, bool outwards = true)
{
    const float turn = outwards ? -6.2831853f : 6.2831853f;
    grid.Clear();
    for (int r = 0; r < rings; ++r)
        for (int m = 0; m < meridians; ++m) {
            const float a = turn * (static_cast<float>(m) + 0.3f) / static_cast<float>(meridians);
            CQNLPt p;
            p.x = x0 + (x1 - x0) * static_cast<float>(r) / static_cast<float>(rings - 1);
            p.y = cy + radius * std::cos(a);
            p.z = cz + radius * std::sin(a);
            grid.AddPoint(p);
        }
    vorlo::SetGridSize(&grid, meridians, rings);
    grid.CalcBoundingBox();
}

// The tube's connector mesh (open at both ends, R x M vertices).
inline bool MakeTube(CObjTriMesh& mesh, int rings, int meridians, float x0, float x1, float radius, float cy = 0,
                     float cz = 0, bool outwards = true)
{
    CObjPtCloud grid;
    MakeTubeGrid(grid, rings, meridians, x0, x1, radius, cy, cz, outwards);
    mesh.Clear();
    if (CVorlo_Tools().MeshConnector(&grid, &mesh) < 0)
        return false;
    mesh.CalcBoundingBox();
    return mesh.GetNumPoints() == rings * meridians;
}

// A tube whose meridians first + 1 and last - 1 trade places in rings fromRing .. toRing (all
// when toRing is -1): the strips from meridian first and to meridian last then cross each
// other, so the wall crosses itself between meridians first and last only.
inline bool MakeFoldedTube(CObjTriMesh& mesh, int rings, int meridians, int first, int last, int fromRing = 0,
                           int toRing = -1)
{
    if (!MakeTube(mesh, rings, meridians, 0.0f, 10.0f, 2.0f))
        return false;
    for (int r = fromRing; r <= (toRing < 0 ? rings - 1 : toRing); ++r)
        std::swap(mesh.m_Points[static_cast<size_t>(r * meridians + first + 1)],
                  mesh.m_Points[static_cast<size_t>(r * meridians + last - 1)]);
    mesh.DropDerivedData();
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    return true;
}

// A closed crown of the lower scan's tooth: its region closed by the border patch, turned up,
// moved by dx along x.
inline bool LoadClosedCrown(CObjTriMesh& crown, float dx)
{
    CObjTriMesh model;
    CObjPtCloud margin;
    if (!LowerScanTooth(kLowerToothColour, model, margin))
        return false;
    CObjTriMesh region;
    if (!ToothRegion(model, kLowerToothColour, region))
        return false;
    CVorlo_MATriangulation patch;
    if (patch.FillBorders(&region, &crown, -1, 0) != 0)
        return false;
    for (CQNLPt& p : crown.m_Points)
        p.x += dx;
    crown.DropDerivedData();
    crown.CalcNormals();
    crown.CalcBoundingBox();
    return true;
}

// Two such crowns 12 mm apart (moved by -6 and +6 along x) and the connector the glueing tests
// join them with: 12 rings of 24 meridians from x = -2 to 2, radius 0.8, along the crowns' box
// middle, its meridians running clockwise; false when the shared scan is absent.
// The y and z of the crown pair's connector axis: the middle of a crown's box.
inline void CrownPairAxis(const CObjTriMesh& crown, float& cy, float& cz)
{
    float x0, x1, y0, y1, z0, z1;
    crown.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    cy = 0.5f * (y0 + y1);
    cz = 0.5f * (z0 + z1);
}

inline bool LoadCrownPair(CObjTriMesh& pre, CObjTriMesh& post, CObjTriMesh& connector)
{
    if (!LoadClosedCrown(pre, -6.0f) || !LoadClosedCrown(post, 6.0f))
        return false;
    float cy, cz;
    CrownPairAxis(pre, cy, cz);
    return MakeTube(connector, 12, 24, -2, 2, 0.8f, cy, cz, false);
}

} // namespace bridgefixtures
