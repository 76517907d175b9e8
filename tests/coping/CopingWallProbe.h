#pragma once
// The wall of a coping over its stump: a stump and its hull of the minimum wall (the stump's
// offset surface, stump_fixtures::OffsetHull), with their search grids, and the thinnest wall of
// a coping above the band of 1 mm along its preparation line (the coping runs out onto the line
// there and thins), read against the hull and against the stump itself.
#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/prepline/StumpFixtures.h"

// How far a point lies from the stump, and outside the hull (negative inside; 2 mm where nothing
// is nearer).
struct WallProbe {
    WallProbe(const CObjTriMesh& stump, float minimumWall)
        : surface(stump), hull(stump_fixtures::OffsetHull(stump, minimumWall)), minimum(minimumWall), cut(surface, true)
    {
        for (CObjTriMesh* m : {&surface, &hull}) {
            m->CalcBoundingBox();
            m->UpdateMeshGrid(3 * m->GetAverageEdgeLength());
        }
    }
    float ToStump(const CQNLPt& p) { return std::fabs(Distance(surface, p, 0)); }
    float OutsideHull(const CQNLPt& p) { return Distance(hull, p, 1); }
    // The wall read against the stump: the signed distance to it (negative inside) less the
    // minimum wall.
    float BeyondTheMinimum(const CQNLPt& p) { return Distance(surface, p, 1) - minimum; }
    // Whether the stump lies under the point: its nearest point of the stump is not on the
    // stump's cut border or the border of a hole in it (a coping can run out beyond the end of
    // a scan, or lie over a gap in it, over nothing).
    bool OverTheStump(const CQNLPt& p)
    {
        float s = 0, t = 0, d = 0;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        const CQNLMeshTri* tri = surface.GetMeshGrid()->FindClosestTriangle(at, 2.0f, s, t, d, code, 0);
        return tri && !cut.Holds(surface, *tri, s, t);
    }
    static float Distance(CObjTriMesh& to, const CQNLPt& p, int sign)
    {
        float s = 0, t = 0, d = 2.0f;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        return to.GetMeshGrid()->FindClosestTriangle(at, 2.0f, s, t, d, code, sign) ? d : 2.0f;
    }
    CObjTriMesh surface, hull;
    float minimum;
    stump_fixtures::CutBorder cut;
};

// The thinnest wall of the mesh: of its vertices more than 1 mm from the line, the least
// distance outside the hull (negative: inside it, the wall thinner than the minimum), where it
// lies and how many vertices were checked (those beyond the end of the stump's scan are not);
// and the least distance to the stump less the
// minimum wall, where it lies (the two agree where the hull is the stump's offset). With onStump
// a vertex on the stump (within 0.05 mm: the inner layer) is no wall and is passed over.
struct ThinnestWall {
    float outside = 1.0f;
    CQNLPt at;
    float beyond = 1.0f;
    CQNLPt nearest;
    int checked = 0, beyondTheScan = 0;
    // The largest difference of the two readings at a vertex within the minimum wall of the
    // hull and of the stump.
    float disagreement = 0.0f;
};

inline ThinnestWall ThinnestWallAboveTheLine(const CObjTriMesh& mesh, WallProbe& probe, const CObjPtCloud& line, bool onStump)
{
    ThinnestWall wall;
    for (const CQNLPt& p : mesh.m_Points) {
        bool nearLine = false;
        for (const CQNLPt& q : line.m_Points)
            nearLine = nearLine || std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < 1.0f;
        if (nearLine)
            continue;
        if (!probe.OverTheStump(p)) {
            ++wall.beyondTheScan;
            continue;
        }
        ++wall.checked;
        // The inner layer lies on the stump: within 0.05 mm of it, or sunk into it by its
        // chords over the scan's ridges (to 0.2 mm).
        const float beyond = probe.BeyondTheMinimum(p);
        if (onStump && beyond <= 0.05f - probe.minimum && beyond >= -0.2f - probe.minimum)
            continue;
        const float outside = probe.OutsideHull(p);
        if (outside < wall.outside) {
            wall.outside = outside;
            wall.at = p;
        }
        if (beyond < wall.beyond) {
            wall.beyond = beyond;
            wall.nearest = p;
        }
        // Near the minimum wall outside the stump the two readings are one where the hull is
        // the stump's offset.
        if (std::fabs(outside) < probe.minimum && std::fabs(beyond) < probe.minimum)
            wall.disagreement = std::max(wall.disagreement, std::fabs(outside - beyond));
    }
    return wall;
}
