// Mending an open shape grid that crosses itself: where the meshed grid's facets cross, the grid
// points round the crossing are smoothed over the grid and put back onto the mesh, the pole and
// the margin ring held, until no facet crosses another or the rounds run out. Where that leaves
// crossings, the points are smoothed along their meridians, and then, close round the
// crossings, over the grid without being put back onto the mesh unless they sink below it
// deeper than the grid's chords round them did as built (and, where that leaves a few, along
// the meridians again from there); each of these kept only when it clears every crossing.
#include <algorithm>
#include <vector>

#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// Rounds of finding the crossings and smoothing round them; each round widens the smoothed
// neighbourhood by a grid step, from kFirstReach steps round each crossing (the smoothing off
// the mesh stays at kFirstReach).
constexpr int kUntangleRounds = 40;
constexpr int kWiderReach = 6;
constexpr int kRoundsWithoutGain = 15;
constexpr int kFirstReach = 2;
constexpr int kPassesPerRound = 8;

// How a round moves a point: to the mean of its four grid neighbours put onto the mesh; halfway
// to the middle of its neighbours on its meridian (the rings before and after it) put onto the
// mesh, the margin ring held; to the mean of its four grid neighbours, put onto the mesh only
// where it would lie below it (the side the mesh's normals turn away from) deeper than its sink
// depth, the margin ring held.
enum class Smoothing { kOverTheGrid, kAlongMeridians, kOffTheMesh };

int CrossingGridPoints(const CObjPtCloud& shape, int M, std::vector<int>& points)
{
    points.clear();
    CObjPtCloud grid(shape);
    CObjTriMesh meshed;
    CObjPtCloud border;
    if (CVorlo_Tools().MeshStump(&grid, &meshed, &border) < 0)
        return -1;
    CObjPtCloud crossings;
    const int count = CQNLMeshFunc().FindSelfIntersections(&meshed, &crossings);
    if (count <= 0)
        return count;
    for (const CQNLPt& c : crossings.m_Points) {
        const CQNLMeshTri& t = meshed.m_Triangles[static_cast<size_t>(c.state / 3)];
        for (int end : {t.v[c.state % 3], t.v[(c.state % 3 + 1) % 3]})
            points.push_back(end == 0 ? 0 : M + end - 1); // mesh vertex 0 is the pole, ring 0
    }
    return count;
}

// The signed distance from the point to the mesh, negative below it (the side its triangles'
// normals turn away from); 0 where no triangle is near.
float SignedDistance(const CQNLMeshGrid& grid, const float* p)
{
    float s = 0, t = 0, d = 0;
    int code = 0;
    return grid.FindClosestTriangle(p, 3.0f, s, t, d, code, 1) ? d : 0.0f;
}

// How deep below the mesh the grid's chords (between neighbours on a ring or a meridian) run
// round each grid point, within reach grid steps, at the deepest: the meshed grid comes that
// near the surface beneath there already, over a curve its facets cut across.
std::vector<float> ChordDepths(const CQNLMeshGrid& grid, const std::vector<CQNLPt>& P, int M, int R, int reach)
{
    std::vector<float> own(P.size(), 0.0f);
    for (int r = 1; r < R; ++r)
        for (int m = 0; m < M; ++m) {
            const size_t i = static_cast<size_t>(r * M + m);
            for (const size_t j : {i - static_cast<size_t>(M), static_cast<size_t>(r * M + (m + 1) % M)}) {
                const float mid[3] = {0.5f * (P[i].x + P[j].x), 0.5f * (P[i].y + P[j].y), 0.5f * (P[i].z + P[j].z)};
                const float below = -SignedDistance(grid, mid);
                own[i] = std::max(own[i], below);
                own[j] = std::max(own[j], below);
            }
        }
    std::vector<float> depth(P.size(), 0.0f);
    for (int r = 1; r < R; ++r)
        for (int m = 0; m < M; ++m)
            for (int dr = -reach; dr <= reach; ++dr)
                for (int dm = -reach; dm <= reach; ++dm)
                    if (r + dr >= 1 && r + dr < R)
                        depth[static_cast<size_t>(r * M + m)] = std::max(depth[static_cast<size_t>(r * M + m)],
                                                                         own[static_cast<size_t>((r + dr) * M + (m + dm + M * (reach + 1)) % M)]);
    return depth;
}

// Rounds of smoothing round the crossings, the grid with the fewest crossings left in the shape.
// Returns the fewest crossings (-1 when the grid cannot be meshed) and the rounds taken.
int SmoothRounds(const CVorlo_Shaping::CRing& projector, const CQNLMeshGrid& grid, CObjPtCloud* shape, int M, int R,
                 Smoothing smoothing, const std::vector<float>& sink, int& rounds)
{
    std::vector<CQNLPt>& P = shape->m_Points;
    std::vector<int> crossing;
    // The grid with the fewest crossings so far is the one kept: a round that smooths points
    // onto another sheet of the mesh can make more.
    std::vector<CQNLPt> best;
    int fewest = -1, bestRound = 0;
    for (int round = 0;; ++round) {
        const int count = CrossingGridPoints(*shape, M, crossing);
        if (count < 0)
            return count;
        if (fewest < 0 || count < fewest) {
            fewest = count;
            best = P;
            bestRound = round;
        }
        if (count == 0 || round == kUntangleRounds || round - bestRound >= kRoundsWithoutGain) {
            P = best;
            rounds = round;
            return fewest;
        }
        // The points within reach of a crossing, in the rings between the pole and the margin.
        const int reach = kFirstReach + (smoothing == Smoothing::kOffTheMesh ? 0 : std::min(round, kWiderReach));
        std::vector<char> smoothed(P.size(), 0);
        for (int index : crossing) {
            const int r = index / M, m = index % M;
            for (int dr = -reach; dr <= reach; ++dr)
                for (int dm = -reach; dm <= reach; ++dm)
                    if (r + dr >= 1 && r + dr <= R - 1)
                        smoothed[static_cast<size_t>((r + dr) * M + (m + dm + M * (reach + 1)) % M)] = 1;
        }
        // Each point to the mean of its neighbours, put back onto the mesh (a point no triangle
        // is near stays where it was).
        for (int pass = 0; pass < kPassesPerRound; ++pass) {
            const std::vector<CQNLPt> before = P;
            for (int r = 1; r <= R - 1; ++r) {
                for (int m = 0; m < M; ++m) {
                    const size_t i = static_cast<size_t>(r * M + m);
                    if (!smoothed[i])
                        continue;
                    const CQNLPt& c = before[static_cast<size_t>(r * M + (m + M - 1) % M)];
                    const CQNLPt& d = before[static_cast<size_t>(r * M + (m + 1) % M)];
                    CQNLPt p = before[i];
                    if (r == R - 1) {
                        if (smoothing != Smoothing::kOverTheGrid)
                            continue;
                        p.x = 0.5f * p.x + 0.25f * (c.x + d.x);
                        p.y = 0.5f * p.y + 0.25f * (c.y + d.y);
                        p.z = 0.5f * p.z + 0.25f * (c.z + d.z);
                        if (projector.ProjectOnMesh(p) >= 0)
                            P[i] = p;
                        continue;
                    }
                    const CQNLPt& a = before[static_cast<size_t>((r - 1) * M + m)];
                    const CQNLPt& b = before[static_cast<size_t>((r + 1) * M + m)];
                    if (smoothing == Smoothing::kAlongMeridians) {
                        p.x = 0.5f * p.x + 0.25f * (a.x + b.x);
                        p.y = 0.5f * p.y + 0.25f * (a.y + b.y);
                        p.z = 0.5f * p.z + 0.25f * (a.z + b.z);
                    } else {
                        p.x = 0.25f * (a.x + b.x + c.x + d.x);
                        p.y = 0.25f * (a.y + b.y + c.y + d.y);
                        p.z = 0.25f * (a.z + b.z + c.z + d.z);
                    }
                    if ((smoothing == Smoothing::kOffTheMesh && SignedDistance(grid, &p.x) >= -sink[i]) || projector.ProjectOnMesh(p) >= 0)
                        P[i] = p;
                }
            }
        }
    }
}

} // namespace

int CVorlo_Shaping::UntangleShape(CObjTriMesh* mesh, CObjPtCloud* shape, int M, int R)
{
    if (!mesh || !shape || M < 3 || R < 3 || shape->GetNumPoints() != static_cast<long long>(M) * R)
        return -1;
    const CRing projector(0, mesh);
    mesh->UpdateEdges(); // the side of the mesh a point lies on needs them
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    if (!grid)
        return -1;
    const std::vector<CQNLPt> built = shape->m_Points;
    int rounds = 0;
    std::vector<float> sink(built.size(), 0.0f);
    int fewest = SmoothRounds(projector, *grid, shape, M, R, Smoothing::kOverTheGrid, sink, rounds);
    // A point smoothed off the mesh may sink below it as deep as the grid's chords round it ran
    // as built, so that the layer comes no nearer the surface beneath than its own facets did
    // there.
    for (Smoothing smoothing : {Smoothing::kAlongMeridians, Smoothing::kOffTheMesh}) {
        if (fewest <= 0)
            break;
        if (smoothing == Smoothing::kOffTheMesh)
            sink = ChordDepths(*grid, built, M, R, kFirstReach);
        const std::vector<CQNLPt> kept = shape->m_Points;
        int more = 0;
        int left = SmoothRounds(projector, *grid, shape, M, R, smoothing, sink, more);
        // Off the mesh the folds open, but a few crossings can stay where the points sank no
        // farther: smoothing along the meridians goes on from there.
        if (smoothing == Smoothing::kOffTheMesh && left > 0 && left < fewest) {
            int again = 0;
            left = SmoothRounds(projector, *grid, shape, M, R, Smoothing::kAlongMeridians, sink, again);
            more += again;
        }
        if (left == 0) {
            fewest = 0;
            rounds += more;
        } else {
            shape->m_Points = kept;
        }
    }
    if (rounds > 0 && fewest >= 0)
        m_pMonitor->LogFormat("Shape untangled in %d rounds, %d crossings left\n", rounds, fewest);
    return fewest;
}
