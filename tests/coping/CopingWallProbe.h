#pragma once
// The wall of a coping over its stump: a stump and its hull of the minimum wall (the stump moved
// along its normals), with their search grids, and the thinnest wall of a coping above the band
// of 1 mm along its preparation line (the coping runs out onto the line there and thins).
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/prepline/StumpFixtures.h"

// How far a point lies from the stump, and outside the hull (negative inside; 2 mm where nothing
// is nearer).
struct WallProbe {
    WallProbe(const CObjTriMesh& stump, float minimumWall) : surface(stump), hull(stump_fixtures::MovedAlongNormals(stump, minimumWall))
    {
        for (CObjTriMesh* m : {&surface, &hull}) {
            m->CalcBoundingBox();
            m->UpdateMeshGrid(3 * m->GetAverageEdgeLength());
        }
    }
    float ToStump(const CQNLPt& p) { return std::fabs(Distance(surface, p, 0)); }
    float OutsideHull(const CQNLPt& p) { return Distance(hull, p, 1); }
    static float Distance(CObjTriMesh& to, const CQNLPt& p, int sign)
    {
        float s = 0, t = 0, d = 2.0f;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        return to.GetMeshGrid()->FindClosestTriangle(at, 2.0f, s, t, d, code, sign) ? d : 2.0f;
    }
    CObjTriMesh surface, hull;
};

// The thinnest wall of the mesh: of its vertices more than 1 mm from the line, the least
// distance outside the hull (negative: inside it, the wall thinner than the minimum), where it
// lies and how many vertices were checked. With onStump a vertex on the stump (within 0.05 mm:
// the inner layer) is no wall and is passed over.
struct ThinnestWall {
    float outside = 1.0f;
    CQNLPt at;
    int checked = 0;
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
        ++wall.checked;
        if (onStump && probe.ToStump(p) <= 0.05f)
            continue;
        const float outside = probe.OutsideHull(p);
        if (outside < wall.outside) {
            wall.outside = outside;
            wall.at = p;
        }
    }
    return wall;
}
