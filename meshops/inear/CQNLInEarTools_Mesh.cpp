// The band mesh of in-ear polylines: crossings of 400 rays from the scan's centre become the
// columns of a three-row grid, meshed like a range image.

#include <algorithm>
#include <cmath>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLProgress.h"
#include "meshing/CQNLMeshPoints.h"
#include "meshops/inear/CQNLInEarTools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {
constexpr int kRays = 400;
// Tied to kRays: 400 steps make one full turn. Changing one without the other leaves a gap or an
// overlap in the band.
constexpr float kRayStep = 0.015707964f; // pi / 200
// The low half must stay kRays + 1: 0x191 is 401, the 400 rays plus the repeated first column.
constexpr int kBandScanId = 0x30191;     // 3 rows, 401 columns
// Squared length, 0.2 x 0.2, compared without a square root.
constexpr float kLongestSegment2 = 0.04f;
constexpr float kLongestEdge = 5.0f;
constexpr size_t kMaxCrossings = 3;
} // namespace

bool CQNLInEarTools::EstimateScanCenter(const std::vector<CObjPtCloud>& flattened, float& x, float& y)
{
    if (flattened.empty())
        return false;
    // The first polyline's scan id gives the grid size for all of them, so the polylines must come
    // from the same scan grid.
    const int scanId = flattened.front().m_nScanId;
    const int width = scanId & 0xFFFF, height = static_cast<int>((static_cast<unsigned>(scanId) >> 16) & 0xFFFF);
    // The maxima start at 0. If no point lies beyond column 0, xMax is never set, but maxCol is
    // then not above minCol and the test after the loop refuses the input. Rows work the same way.
    int minCol = width, maxCol = 0, minRow = height, maxRow = 0;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (const CObjPtCloud& polyline : flattened)
        for (const CQNLPt& p : polyline.m_Points) {
            const int col = p.state & 0xFFFF, row = (p.state >> 16) & 0xFFFF;
            if (col < minCol)
                minCol = col, xMin = p.x;
            if (col > maxCol)
                maxCol = col, xMax = p.x;
            if (row < minRow)
                minRow = row, yMin = p.y;
            if (row > maxRow)
                maxRow = row, yMax = p.y;
        }
    // One column or one row: no scale between grid and positions.
    if (maxCol <= minCol || maxRow <= minRow)
        return false;
    // Example: width 100, column 10 at x = -4 and column 90 at x = 4 give 0.1 per column; the
    // middle column 50 is 40 further than column 10, so x = -4 + 4 = 0.
    x = xMin + (xMax - xMin) / static_cast<float>(maxCol - minCol) * static_cast<float>(width / 2 - minCol);
    y = yMin + (yMax - yMin) / static_cast<float>(maxRow - minRow) * static_cast<float>(height / 2 - minRow);
    return true;
}

// The output lists are appended to, and the size of crossed also limits the loop, so the caller
// must pass crossed and points empty for every ray.
int CQNLInEarTools::CrossPolylines(const float* centre, const float* direction,
                                   const std::vector<CObjPtCloud>& flattened, std::vector<int>& crossed,
                                   std::vector<int>& ranks, std::vector<float>& points)
{
    std::vector<std::pair<int, float>> heights;
    // Polylines are tried in list order, not by distance from the centre; once three are crossed,
    // the later ones are ignored for this ray.
    for (size_t n = 0; n < flattened.size() && crossed.size() < kMaxCrossings; ++n) {
        const std::vector<CQNLPt>& line = flattened[n].m_Points;
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const CQNLPt &a = line[k], &b = line[k + 1];
            const float dx = b.x - a.x, dy = b.y - a.y;
            if (dx * dx + dy * dy > kLongestSegment2)
                continue;
            const float A[2] = {a.x, a.y}, B[2] = {b.x, b.y};
            float lambda = 0, mu = 0;
            // The ray counts in its forward direction only; a crossing with negative lambda
            // belongs to the opposite ray. mu is the position along the segment from a to b.
            if (m_pMath->IntersectRaySegment2D(centre, direction, A, B, &lambda, &mu) != 0 || lambda < 0.0f)
                continue;
            // The unprojected point waits in the normal slots.
            const float p[3] = {a.nx + mu * (b.nx - a.nx), a.ny + mu * (b.ny - a.ny), a.nz + mu * (b.nz - a.nz)};
            points.insert(points.end(), p, p + 3);
            // Pairs the crossing's position in crossed with its height, so that the sort below can
            // still find its way back to that position.
            heights.emplace_back(static_cast<int>(crossed.size()), std::fabs(p[2]));
            crossed.push_back(static_cast<int>(n));
            // One crossing per polyline is enough. This also keeps crossed free of duplicates and
            // in ascending order, which AccumulateCrossingRanks needs to recognise equal sets.
            break;
        }
    }
    std::stable_sort(heights.begin(), heights.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    ranks.assign(crossed.size(), 0);
    // Turns the sorted order into a rank per crossing: absolute heights 5, 2, 9 sort to positions
    // 1, 0, 2 and give ranks 1, 0, 2. Equal heights keep their crossing order.
    for (size_t r = 0; r < heights.size(); ++r)
        ranks[static_cast<size_t>(heights[r].first)] = static_cast<int>(r);
    return 0;
}

void CQNLInEarTools::AccumulateCrossingRanks(const std::vector<int>& crossed, const std::vector<int>& ranks,
                                             std::vector<PolylineOrderRecord>& records)
{
    if (crossed.empty())
        return;
    // Rays that met the same polylines vote together: three rays over {0, 2} with ranks {1, 0} add
    // up to the sums {3, 0}. A single ray with an odd height order is thus outvoted by its
    // neighbours.
    for (PolylineOrderRecord& record : records)
        if (record.polylines == crossed) {
            for (size_t i = 0; i < ranks.size(); ++i)
                record.rankSums[i] += ranks[i];
            return;
        }
    records.push_back({crossed, ranks});
}

// Expects one entry per polyline, -1 meaning undecided. Triples come first because they settle all
// three rows at once; pairs then fill in only what is still undecided. When triples disagree, the
// later record overwrites the earlier one.
void CQNLInEarTools::AssignPolylineLevels(const std::vector<PolylineOrderRecord>& records, std::vector<int>& levels)
{
    auto level = [&](int polyline) -> int& { return levels[static_cast<size_t>(polyline)]; };
    for (const PolylineOrderRecord& r : records) {
        if (r.polylines.size() != 3)
            continue;
        const int P0 = r.polylines[0], P1 = r.polylines[1], P2 = r.polylines[2];
        const int s0 = r.rankSums[0], s1 = r.rankSums[1], s2 = r.rankSums[2];
        // The middle sum is the smallest here. Sums 5, 2, 8 give P1 level 2, P0 level 1 and P2
        // level 0.
        if (s0 >= s1 && s1 < s2) {
            level(P1) = 2;
            if (s0 < s2)
                level(P0) = 1, level(P2) = 0;
            else
                level(P2) = 1, level(P0) = 0;
        } else if (s0 >= s1) {
            // Reached with s0 >= s1 >= s2, so the order is simply reversed.
            level(P2) = 2, level(P1) = 1, level(P0) = 0;
        } else if (s0 < s2) {
            level(P0) = 2;
            if (s1 < s2)
                level(P1) = 1, level(P2) = 0;
            else
                level(P2) = 1, level(P1) = 0;
        } else {
            // Reached with s2 <= s0 < s1.
            level(P2) = 2, level(P0) = 1, level(P1) = 0;
        }
    }
    for (const PolylineOrderRecord& r : records) {
        if (r.polylines.size() != 2)
            continue;
        const int P0 = r.polylines[0], P1 = r.polylines[1];
        const int s0 = r.rankSums[0], s1 = r.rankSums[1];
        // The known polyline places the other one row beside it, towards 2 for the smaller sum.
        // With P0 on level 1, P1 gets 0 if s0 < s1 and 2 otherwise; the clamp keeps the level
        // within the three rows.
        if (level(P0) >= 0 && level(P1) < 0)
            level(P1) = s0 < s1 ? std::max(level(P0) - 1, 0) : std::min(level(P0) + 1, 2);
        if (level(P1) >= 0 && level(P0) < 0)
            level(P0) = s0 < s1 ? std::min(level(P1) + 1, 2) : std::max(level(P1) - 1, 0);
        if (level(P0) < 0 && level(P1) < 0)
            level(P0) = 2, level(P1) = 1;
    }
    // Polylines that no pair or triple placed still hold -1, which must not reach the shift into
    // the grid state.
    for (int& l : levels)
        if (l < 0)
            l = 0;
}

bool CQNLInEarTools::BuildBandGrid(const std::vector<CObjPtCloud*>& polylines, CObjPtCloud* grid)
{
    // One entry per polyline, even an empty one, so that an index here is also the index into
    // polylines and levels.
    std::vector<CObjPtCloud> flattened(polylines.size());
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    bool anyPoint = false;
    for (size_t n = 0; n < polylines.size(); ++n) {
        for (const CQNLPt& p : polylines[n]->m_Points) {
            CQNLPt q;
            float foot[3];
            m_pMath->ProjectPointOnPlane(&p.x, origin, up, foot);
            q.x = foot[0], q.y = foot[1], q.z = foot[2];
            // CrossPolylines interpolates these slots to give back the point at its real height.
            q.nx = p.x, q.ny = p.y, q.nz = p.z;
            q.colour = 0xC0C0C0;
            q.state = p.state;
            flattened[n].AddPoint(q);
            anyPoint = true;
        }
        // EstimateScanCenter reads the grid size from this copy.
        flattened[n].m_nScanId = polylines[n]->m_nScanId;
        flattened[n].CalcBoundingBox();
    }
    float centre[2];
    if (!anyPoint || !EstimateScanCenter(flattened, centre[0], centre[1]))
        return false;

    std::vector<PolylineOrderRecord> records;
    std::vector<int> crossed, ranks;
    std::vector<float> points;
    for (int i = 0; i < kRays; ++i) {
        const float a = static_cast<float>(i) * kRayStep;
        // Ray 0 points along +y and ray 100 along +x, since the sine is the x part.
        const float direction[2] = {std::sin(a), std::cos(a)};
        crossed.clear();
        ranks.clear();
        points.clear();
        CrossPolylines(centre, direction, flattened, crossed, ranks, points);
        AccumulateCrossingRanks(crossed, ranks, records);
        for (size_t j = 0; j < crossed.size(); ++j) {
            CQNLPt p;
            p.x = points[3 * j], p.y = points[3 * j + 1], p.z = points[3 * j + 2];
            // The upper half holds the polyline number for now, because the levels are known only
            // after all rays have voted. Polyline 2 on ray 5 gives 0x20005.
            p.state = i + (crossed[j] << 16);
            grid->AddPoint(p);
            // The first column again as the last, so that the band closes.
            if (i == 0) {
                p.state = kRays + (crossed[j] << 16);
                grid->AddPoint(p);
            }
        }
    }
    std::vector<int> levels(polylines.size(), -1);
    AssignPolylineLevels(records, levels);
    grid->CalcBoundingBox();
    // Swaps the polyline number for its level and keeps the column: 0x20005 becomes 0x10005 if
    // polyline 2 got level 1.
    for (CQNLPt& p : grid->m_Points)
        p.state = (levels[static_cast<size_t>(p.state >> 16)] << 16) | (p.state & 0xFFFF);
    grid->m_nScanId = kBandScanId;
    return true;
}

int CQNLInEarTools::MeshPolylinesOf(const std::vector<CObjPtCloud*>& polylines, CObjTriMesh* mesh)
{
    CObjPtCloud grid;
    // The mesh has not been passed on yet, so a failure here leaves it as it was.
    if (!BuildBandGrid(polylines, &grid))
        return -1;
    CQNLMeshPoints meshing;
    meshing.m_bSlopeTest = 0;
    if (meshing.MeshPixelArrayRegion(&grid, mesh, 1, kLongestEdge, 0) != 0)
        return -1;
    QnlProgress().SetProgress(0);
    return 0;
}
