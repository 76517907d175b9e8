// The crown raised out of the minimum wall where the wall stands out through it: every vertex
// of the crown's outer surface that lies under the wall moves just outside it along its normal.
// The wall pass falls back on it where no union with the skirted wall can be made (a skirt
// that crosses itself at a turn of a wavy border, seam curves that do not close where the
// crown folds) and where a union leaves wall vertices outside; it needs no skirt and no seam,
// so it holds wherever the crown lies over the wall's side.
#include <algorithm>
#include <vector>

#include "casting/crowns/CCastTelCrown.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"

namespace {

// Vertices farther than this under the wall are left: deeper than any minimum wall lies over
// the crown's inner surface, so that the rays of the inner surface, which run into the
// primary crown, never reach the wall on its far side.
constexpr float kRaiseReach = 1.0f;
// How far outside the wall a raised vertex ends (as the push out of the wall does).
constexpr float kRaiseClearance = 0.01f;
// Rounds of raising and smoothing the ramp round the raised region; the last only raises.
constexpr int kRaiseRounds = 4;
constexpr int kRaiseSmoothingPasses = 3;
// The refined crown holds at most this many times the crown's triangles.
constexpr int64_t kMaxRefinedGrowth = 16;

} // namespace

bool CCastTelCrown::WallOverVertex(const CQNLMeshGrid& grid, const CObjTriMesh& wall, const CQNLPt& p, float reach,
                                   float* hit)
{
    const float n[3] = {p.nx, p.ny, p.nz};
    const float start[3] = {p.x - 0.002f * n[0], p.y - 0.002f * n[1], p.z - 0.002f * n[2]};
    int triangle = -1;
    if (grid.FirstHitOnRay(start, n, triangle, hit) < 0.0f || triangle < 0)
        return false;
    const float d[3] = {hit[0] - start[0], hit[1] - start[1], hit[2] - start[2]};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > reach * reach)
        return false;
    const CQNLMeshTri& t = wall.m_Triangles[static_cast<size_t>(triangle)];
    return t.nx * n[0] + t.ny * n[1] + t.nz * n[2] >= 0.0f;
}

int CCastTelCrown::RaiseOverWall(CObjTriMesh* crown, CObjTriMesh* wall, CObjTriMesh* out)
{
    if (!crown || !wall || !out || crown == out || wall->GetNumTriangles() == 0)
        return -1;
    // Edges no longer than the wall's, so that the raised surface follows the wall between its
    // vertices too.
    const float edge = std::min(wall->GetAverageEdgeLength(), crown->GetAverageEdgeLength());
    out->Clear();
    if (!(edge > 0.0f) ||
        CQNLRefineMesh().RefineParallel(crown, out, edge, 1, kMaxRefinedGrowth * crown->GetNumTriangles()) != 0)
        return -1;
    wall->UpdateMeshGrid(wall->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = wall->GetMeshGrid();
    std::vector<char> raised;
    std::vector<CQNLPt*> ramp;
    for (int round = 0; round < kRaiseRounds; ++round) {
        out->CalcNormals();
        raised.assign(out->m_Points.size(), 0);
        int count = 0;
        for (size_t i = 0; i < out->m_Points.size(); ++i) {
            CQNLPt& p = out->m_Points[i];
            float hit[3];
            if (!WallOverVertex(*grid, *wall, p, kRaiseReach, hit))
                continue;
            p.x = hit[0] + kRaiseClearance * p.nx;
            p.y = hit[1] + kRaiseClearance * p.ny;
            p.z = hit[2] + kRaiseClearance * p.nz;
            raised[i] = 1;
            ++count;
        }
        if (count == 0 || round + 1 == kRaiseRounds)
            break;
        // The raised vertices and their neighbours: the ramp from the wall down to the crown's
        // surface round the raised region, smoothed outward so that it does not stand as a step.
        std::vector<char> inRamp(out->m_Points.size(), 0);
        for (const CQNLMeshTri& t : out->m_Triangles)
            if (raised[static_cast<size_t>(t.v[0])] || raised[static_cast<size_t>(t.v[1])] ||
                raised[static_cast<size_t>(t.v[2])])
                for (const int v : t.v)
                    inRamp[static_cast<size_t>(v)] = 1;
        ramp.clear();
        for (size_t i = 0; i < inRamp.size(); ++i)
            if (inRamp[i])
                ramp.push_back(&out->m_Points[i]);
        out->DropDerivedData();
        CQNLSmoother().SmoothMeshOutwardOnly(out, out, kRaiseSmoothingPasses, &ramp);
    }
    out->DropDerivedData();
    out->CalcNormals();
    out->CalcBoundingBox();
    return 0;
}
