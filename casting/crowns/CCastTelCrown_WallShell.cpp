// The crown's outer surface made anew over the minimum wall: where the library tooth lies far
// inside the wall, or dips through the inner crown into the primary crown, no move of the
// crown's own vertices lifts it out without folding it. The wall itself is then taken as the
// outer surface, just outside it, and pushed out to the crown's outer surface wherever that
// lies farther out, as seen from a point inside the wall: the crown keeps its shape where it
// stands out of the wall and follows the wall elsewhere. The wall's own sheet carries none of
// the joint's folds and crossings; what crossings the push or the join leave are few and
// small. The inner crown and its band to the wall border line are kept as they are and joined
// to the new outer surface along the wall border line.
#include <algorithm>
#include <cmath>
#include <vector>

#include "casting/crowns/CCastTelCrown.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

namespace {

// How far outside the wall the new outer surface lies (a little more than the push out of the
// wall leaves, so that the flat triangles between wall vertices stay outside too).
constexpr float kShellClearance = 0.02f;
// Over this distance from the wall's border the clearance, and the crown's shape, fade in:
// the border itself stays on the wall border line, where the inner crown's band ends.
constexpr float kBorderFade = 1.0f;
// Passes of smoothing the pushes out to the crown over the shell.
constexpr int kPushSmoothingPasses = 10;
// Triangles with an angle wider than this (150 degrees) are removed from the joined crown, as
// from the crown the library tooth is joined to.
constexpr float kMaxCapAngle = 2.6179938f;
// The refined wall holds at most this many times the wall's triangles.
constexpr int64_t kMaxRefinedGrowth = 16;

float Length(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The wall's axis: its area-weighted mean normal through the centre of its border, and the
// wall's height over that centre along it.
struct CWallAxis {
    float base[3] = {0, 0, 0};
    float axis[3] = {0, 0, 0};
    float height = 0;

    // The point on the axis a third of the wall's height above its border, from which the
    // wall is seen as one sheet all round.
    void Centre(float* centre) const
    {
        for (int j = 0; j < 3; ++j)
            centre[j] = base[j] + height / 3.0f * axis[j];
    }
};

bool FindWallAxis(CObjTriMesh* wall, const CObjPtCloud& border, CWallAxis& a)
{
    for (const CQNLMeshTri& t : wall->m_Triangles) {
        const CQNLPt &A = wall->m_Points[static_cast<size_t>(t.v[0])], &B = wall->m_Points[static_cast<size_t>(t.v[1])],
                     &C = wall->m_Points[static_cast<size_t>(t.v[2])];
        const float u[3] = {B.x - A.x, B.y - A.y, B.z - A.z}, w[3] = {C.x - A.x, C.y - A.y, C.z - A.z};
        a.axis[0] += u[1] * w[2] - u[2] * w[1], a.axis[1] += u[2] * w[0] - u[0] * w[2], a.axis[2] += u[0] * w[1] - u[1] * w[0];
    }
    const float l = Length(a.axis);
    if (!(l > 0.0f) || border.m_Points.empty())
        return false;
    for (const CQNLPt& p : border.m_Points)
        a.base[0] += p.x, a.base[1] += p.y, a.base[2] += p.z;
    for (float& v : a.base)
        v /= static_cast<float>(border.m_Points.size());
    for (float& v : a.axis)
        v /= l;
    for (const CQNLPt& p : wall->m_Points)
        a.height = std::max(a.height, (p.x - a.base[0]) * a.axis[0] + (p.y - a.base[1]) * a.axis[1] +
                                          (p.z - a.base[2]) * a.axis[2]);
    return a.height > 0.0f;
}

// The farthest point from the centre along the direction where the surface (its grid given)
// is left outward: its distance, or -1 where the ray leaves no triangle facing along it.
float FarthestExit(const CQNLMeshGrid& grid, const float* centre, const float* dir, float reach,
                   std::vector<CQNLMeshTri*>& tris, std::vector<int>& codes, std::vector<float>& hits)
{
    const float to[3] = {centre[0] + reach * dir[0], centre[1] + reach * dir[1], centre[2] + reach * dir[2]};
    tris.clear(), codes.clear(), hits.clear();
    grid.GetTrianglesOnSegmentMT(centre, to, tris, codes, hits);
    float farthest = -1;
    for (size_t k = 0; k < tris.size(); ++k) {
        if (tris[k]->nx * dir[0] + tris[k]->ny * dir[1] + tris[k]->nz * dir[2] <= 0.0f)
            continue;
        const float* h = &hits[3 * k];
        farthest = std::max(farthest, (h[0] - centre[0]) * dir[0] + (h[1] - centre[1]) * dir[1] + (h[2] - centre[2]) * dir[2]);
    }
    return farthest;
}

// Each value moved halfway to the mean of its vertex's neighbours, in every pass.
void SmoothOverMesh(const CObjTriMesh& mesh, std::vector<float>& values, int passes)
{
    std::vector<std::vector<int>> ring(mesh.m_Points.size());
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            ring[static_cast<size_t>(t.v[k])].push_back(t.v[(k + 1) % 3]);
            ring[static_cast<size_t>(t.v[k])].push_back(t.v[(k + 2) % 3]);
        }
    std::vector<float> next(values.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < values.size(); ++i) {
            float sum = 0;
            for (const int j : ring[i])
                sum += values[static_cast<size_t>(j)];
            next[i] = ring[i].empty() ? values[i] : 0.5f * values[i] + 0.5f * sum / static_cast<float>(ring[i].size());
        }
        values.swap(next);
    }
}

} // namespace

int CCastTelCrown::RebuildOverWall(CObjTriMesh* crown, CObjTriMesh* wall, CObjTriMesh* out)
{
    if (!crown || !wall || !out || crown == out || wall->GetNumTriangles() == 0 || m_JoinVertices.m_Points.empty())
        return -1;
    // The inner crown with its band out to the wall border line, by the vertices it was made of.
    std::vector<char> inner(crown->m_Points.size(), 0);
    {
        std::vector<CQNLPt*> found;
        CollectVerticesNearCurve(crown, &m_JoinVertices, 0.001f, found);
        for (const CQNLPt* p : found)
            inner[static_cast<size_t>(p - crown->m_Points.data())] = 1;
    }
    // The inner crown's triangles (all three corners on it) and the outer surface's (the others),
    // taken from a copy, whose point states the extraction clears.
    CObjTriMesh source(*crown), innerPart, outerPart;
    std::vector<CQNLMeshTri*> innerTriangles, outerTriangles;
    for (CQNLMeshTri& t : source.m_Triangles) {
        const bool onInner = inner[static_cast<size_t>(t.v[0])] && inner[static_cast<size_t>(t.v[1])] &&
                             inner[static_cast<size_t>(t.v[2])];
        (onInner ? innerTriangles : outerTriangles).push_back(&t);
    }
    source.ExtractTriangles(innerTriangles, &innerPart);
    source.ExtractTriangles(outerTriangles, &outerPart);
    for (CObjTriMesh* part : {&innerPart, &outerPart}) {
        part->DropDerivedData();
        part->CalcNormals();
        part->CalcBoundingBox();
    }
    CObjPtCloud wallBorder;
    {
        const CQNLMonitorSilence quiet;
        CObjTriMesh copy(*wall);
        if (innerPart.GetNumTriangles() == 0 || outerPart.GetNumTriangles() == 0 ||
            CQNLMeshFunc().GetLongestBorder(&copy, &wallBorder) != 0 || wallBorder.m_Points.empty())
            return -1;
    }
    CWallAxis axis;
    if (!FindWallAxis(wall, wallBorder, axis))
        return -1;
    // The wall refined to the crown's edge length, as the new outer surface.
    CObjTriMesh shell;
    const float edge = std::min(wall->GetAverageEdgeLength(), crown->GetAverageEdgeLength());
    if (!(edge > 0.0f) ||
        CQNLRefineMesh().RefineParallel(wall, &shell, edge, 1, kMaxRefinedGrowth * wall->GetNumTriangles()) != 0)
        return -1;
    shell.DropDerivedData();
    shell.CalcNormals();
    wallBorder.CalcBoundingBox();
    wallBorder.UpdateGrid(std::max(edge, wallBorder.GetAvgPointDistance()));
    outerPart.UpdateMeshGrid(outerPart.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = outerPart.GetMeshGrid();
    float box[6];
    crown->CalcBoundingBox();
    crown->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float reach = 2.0f * std::sqrt((box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2]) +
                                         (box[5] - box[4]) * (box[5] - box[4]));
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> hits;
    // Each vertex lifted off the wall, and the distance from the centre it is to reach along its
    // ray: out to the crown where that lies farther out.
    const size_t n = shell.m_Points.size();
    float centre[3];
    axis.Centre(centre);
    std::vector<float> radius(n, 0.0f), reached(n, 0.0f), dirs(3 * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        CQNLPt& p = shell.m_Points[i];
        const CQNLPt* b = wallBorder.FindNearestPoint(p.x, p.y, p.z);
        const float fromBorder =
            b ? std::sqrt((b->x - p.x) * (b->x - p.x) + (b->y - p.y) * (b->y - p.y) + (b->z - p.z) * (b->z - p.z)) : kBorderFade;
        const float fade = std::min(1.0f, fromBorder / kBorderFade);
        const float lift = kShellClearance * std::min(1.0f, 4.0f * fade);
        p.x += lift * p.nx, p.y += lift * p.ny, p.z += lift * p.nz;
        float* dir = &dirs[3 * i];
        dir[0] = p.x - centre[0], dir[1] = p.y - centre[1], dir[2] = p.z - centre[2];
        radius[i] = reached[i] = Length(dir);
        if (!(radius[i] > 0.0f))
            continue;
        for (int j = 0; j < 3; ++j)
            dir[j] /= radius[i];
        const float exit = FarthestExit(*grid, centre, dir, reach, tris, codes, hits);
        if (exit > radius[i])
            reached[i] += fade * (exit - radius[i]);
    }
    // The distances smoothed over the shell, and never inside the wall: a ray that grazes the
    // crown's outer surface where it turns away from the centre finds it far out while its
    // neighbours do not, and the shell would fold over such a step.
    SmoothOverMesh(shell, reached, kPushSmoothingPasses);
    for (size_t i = 0; i < n; ++i) {
        CQNLPt& p = shell.m_Points[i];
        const float push = std::max(0.0f, reached[i] - radius[i]);
        p.x += push * dirs[3 * i], p.y += push * dirs[3 * i + 1], p.z += push * dirs[3 * i + 2];
    }
    shell.DropDerivedData();
    shell.CalcNormals();
    shell.CalcBoundingBox();
    // Joined along the wall border line to the inner crown's band, which ends on it; the
    // attached mesh is turned over by the join.
    CQNLMeshFunc().InvertNormals(&shell);
    *out = innerPart;
    CQNLStitchMeshes stitch;
    if (stitch.ConnectLongestBorders(&shell, out) < 0)
        return -1;
    CQNLMeshFunc().RemoveDegenerateTriangles(out, 0.1f, kMaxCapAngle, out);
    {
        CQNLFillHole2 filler;
        const int holes = filler.FindHoles(out);
        for (int i = 0; i < holes; ++i)
            filler.FillHole(i, 0, 1);
        filler.ClearHoles();
    }
    out->DropDerivedData();
    out->CalcNormals();
    out->CalcBoundingBox();
    return 0;
}
