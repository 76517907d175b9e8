/*
 * Builds per-vertex distance tables for a coping mesh and finds the grid area that a closed curve
 * encloses. A table is first filled with raw values, by region or by area, then smoothed over
 * spatial neighbourhoods, and limited against the offset coping last. That order matters, because
 * averaging after the limit could lift entries above it again. The curve's points carry grid
 * coordinates in their normals: nx is the meridian, ny the ring, and a positive nz marks a point
 * to be set directly.
 */
#include "coping/CVorlo_OffsetTable.h"

#include <algorithm>
#include <cmath>

#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int CVorlo_OffsetTable::BuildCheckAnatomicTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping,
                                                std::vector<float>& table)
{
    // Assigning instead of resizing clears values left in the caller's table by an earlier run.
    table.assign(coping->GetNumPoints(), 0.0f);
    return CheckWallThickness(table, coping, offsetCoping);
}

int CVorlo_OffsetTable::CalcFullyReducedTable(std::vector<float>& table, const float* buccal, const float* mesial,
                                              const float* occlusal, const CVorlo_RegionValues& values,
                                              CObjTriMesh* coping, CObjTriMesh* offsetCoping, bool regionsOnly)
{
    std::vector<int> regions;
    CVorlo_FindRedArea areas;
    areas.ClassifyRegions(coping, buccal, mesial, occlusal, regions);
    // Entries that survive the resize do no harm, as both branches below overwrite the whole
    // table.
    table.resize(coping->GetNumPoints(), 0.0f);
    if (regionsOnly) {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<float>(regions[i]);
        return 0;
    }
    // The order must match the region codes, which index this array directly. With the default
    // values code 3 yields 0.5 and code 5 yields 0; code 0 yields 0 as well.
    const float byRegion[7] = {0.0f,          values.buccal, values.mesial, values.occlusal,
                               values.distal, values.oral,   values.apical};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = byRegion[regions[i]];
    // The negative cap selects plain averaging. After a stop the table still holds the unsmoothed
    // region values, and the wall limit has not been applied.
    if (SmoothDistances(table, coping, m_Smoothing.iterations, m_Smoothing.radius, -1.0f) == kQnlStopped)
        return kQnlStopped;
    return offsetCoping ? CheckWallThickness(table, coping, offsetCoping) : 0;
}

int CVorlo_OffsetTable::CalcPartlyReducedTable(std::vector<float>& table, CObjTriMesh* coping,
                                               CObjTriMesh* offsetCoping, CObjPtCloud* curve, float distance)
{
    table.assign(coping->GetNumPoints(), 0.0f);
    if (FillReductionArea(coping, curve, table, distance) != 0)
        return -1;
    // Passing the distance as cap selects the rounded edge, which expects a table holding 0
    // outside the area and the distance inside, just as the fill leaves it.
    SmoothDistances(table, coping, 1, 0.5f, distance);
    return offsetCoping ? CheckWallThickness(table, coping, offsetCoping) : 0;
}

int CVorlo_OffsetTable::FillReductionArea(CObjTriMesh* coping, CObjPtCloud* curve, std::vector<float>& table,
                                          float value)
{
    CVorlo_Tools tools;
    const int closed = tools.IsClosedShapeMesh(coping) ? 1 : 0;
    const int M = vorlo::GridMeridians(coping->m_nScanId);
    // Translates a grid position into a vertex index and refuses one outside the table, so a curve
    // that does not fit this mesh ends the fill instead of writing out of bounds.
    auto set = [&](int ring, int meridian) {
        const int index = tools.GetShapeVertexIndex(coping, ring, meridian, closed);
        if (index < 0 || index >= static_cast<int>(table.size()))
            return false;
        table[index] = value;
        return true;
    };
    std::vector<int> rings;
    for (int j = 0; j < M; ++j) {
        rings.clear();
        FindCurveCrossings(coping, j, curve, rings);
        const size_t k = rings.size();
        if (k == 0)
            continue;
        // With an odd count the curve encloses the pole: rings 0 .. c0 come first.
        size_t next = 0;
        // Crossings 4, 9, 15 fill rings 0 to 4 and 9 to 15, whereas 4, 9 fill just 4 to 9. Both
        // end rings belong to the area.
        if (k % 2 == 1) {
            for (int r = 0; r <= rings[0]; ++r)
                if (!set(r, j))
                    return -1;
            next = 1;
        }
        for (; next + 1 < k; next += 2)
            for (int r = rings[next]; r <= rings[next + 1]; ++r)
                if (!set(r, j))
                    return -1;
    }
    // Adding 0.1 before truncation absorbs float error: a stored 6.99999 becomes 7, not 6.
    for (const CQNLPt& p : curve->m_Points)
        if (p.nz > 0.0f && !set(static_cast<int>(p.ny + 0.1f), static_cast<int>(p.nx + 0.1f)))
            return -1;
    return 0;
}

// Tests every segment of the closed curve against the meridian and interpolates the ring linearly.
// The results are appended and the whole list is sorted, so the caller has to pass it in empty;
// the fill depends on both the order and the parity of the count.
int CVorlo_OffsetTable::FindCurveCrossings(CObjTriMesh* coping, int meridian, CObjPtCloud* curve,
                                           std::vector<int>& rings)
{
    const int M = vorlo::GridMeridians(coping->m_nScanId);
    const float m = static_cast<float>(M);
    const float g = static_cast<float>(meridian);
    // Half a turn decides which way a segment runs: a smaller meridian difference is taken
    // directly, a larger one across the seam. Consecutive curve points must therefore lie less
    // than half a turn apart.
    const float H = static_cast<float>(M / 2);
    const int n = curve->GetNumPoints();
    auto add = [&](float v) { rings.push_back(static_cast<int>(std::lround(v))); };
    for (int i = 0; i < n; ++i) {
        const CQNLPt& a = curve->m_Points[i];
        const CQNLPt& b = curve->m_Points[(i + 1) % n];
        const float ua = a.nx, va = a.ny, ub = b.nx, vb = b.ny;
        // One end of the interval is open so that a curve point lying exactly on the meridian does
        // not upset the parity. For meridian 5, the path 4, 5, 6 counts once, 4, 5, 4 twice and 6,
        // 5, 6 not at all.
        if (ua < g && g <= ub && ub - ua < H)
            add(va + (g - ua) / (ub - ua) * (vb - va));
        if (ub < g && g <= ua && ua - ub < H)
            add(vb + (g - ub) / (ua - ub) * (va - vb));
        // Segments across the seam between meridian M - 1 and meridian 0.
        if (g < ua && g <= ub && ua - ub > H)
            add(va + (m - ua + g) / (m - ua + ub) * (vb - va));
        if (g < ub && g <= ua && ub - ua > H)
            add(vb + (m - ub + g) / (m - ub + ua) * (va - vb));
        // Here the meridian lies on the high side of the seam. With 120 meridians and a segment
        // from 118 to 1, meridian 119 is (119 - 118) / (120 - 118 + 1) = 1/3 of the way, so rings
        // 10 and 13 give 11.
        if (g > ua && g >= ub && ua - ub > H)
            add(va + (g - ua) / (m - ua + ub) * (vb - va));
        if (g > ub && g >= ua && ub - ua > H)
            add(vb + (g - ub) / (m - ub + ua) * (va - vb));
    }
    std::sort(rings.begin(), rings.end());
    return 0;
}

int CVorlo_OffsetTable::SmoothDistances(std::vector<float>& table, CObjTriMesh* coping, int iterations,
                                        float radius, float cap)
{
    const int timer = m_pMonitor->StartTimer();
    const int N = coping->GetNumPoints();
    CObjPtCloud cloud;
    cloud.m_Points.reserve(N);
    for (int i = 0; i < N; ++i) {
        CQNLPt p = coping->m_Points[i];
        p.nx = table[i];
        p.ny = p.nz = 0.0f;
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
    // The grid follows once all points are in, because the indices below come from pointers into
    // the cloud's array, which must not move any more.
    cloud.UpdateGrid(3.0f * cloud.GetAvgPointDistance());
    // The neighbourhoods, gathered once: indices into the cloud, start offsets per point.
    std::vector<int> neighbours, start(N + 1, 0);
    std::vector<CQNLPt*> found;
    for (int i = 0; i < N; ++i) {
        const CQNLPt& p = cloud.m_Points[i];
        found.clear();
        cloud.GetGrid()->GetPointsInRadius(p.x, p.y, p.z, found, radius);
        for (const CQNLPt* q : found)
            neighbours.push_back(static_cast<int>(q - cloud.m_Points.data()));
        start[i + 1] = static_cast<int>(neighbours.size());
    }
    // The passes work on copies and the table is written after the last one, which is what leaves
    // it untouched on a stop. The table needs at least one entry per vertex.
    std::vector<float> current(table.begin(), table.begin() + N), next(N);
    // The options allow a thousand passes over neighbourhoods of up to 20 mm (minutes on a fine
    // coping): the passes move the bar, and ESC stops them with the table as it was.
    CQNLProgressSteps steps(iterations > 1);
    for (int k = 0; k < iterations; ++k) {
        if (steps.Stopped(k, iterations))
            return kQnlStopped;
        for (int i = 0; i < N; ++i) {
            const int count = start[i + 1] - start[i];
            if (count == 0) {
                next[i] = -1.0f;
                continue;
            }
            float sum = 0.0f;
            for (int e = start[i]; e < start[i + 1]; ++e)
                sum += current[neighbours[e]];
            const float mean = sum / static_cast<float>(count);
            if (cap >= 0.0f) {
                // Rounded edge: the share of the neighbourhood inside the area sets the value.
                const float l = mean / cap;
                // A vertex outside the area stays 0, so the area cannot spread, and testing the
                // sum first also covers a cap of 0. Otherwise the value follows a quarter circle:
                // a share of 0.5 gives half the cap, 0.75 gives about 0.93 of it and 1 the full
                // cap. The clamp keeps rounding from putting a negative number under the root.
                if (sum == 0.0f || l < 0.5f || table[i] < 0.1f * cap)
                    next[i] = 0.0f;
                else
                    next[i] = cap * static_cast<float>(0.5 + std::sqrt(std::max(0.0, 2.0 * l - double(l) * l - 0.75)));
            } else {
                const float c = current[i];
                // With maxAveraging, high values sink slowly while low ones rise to the mean at
                // once: 0.5 with a mean of 0.3 becomes 0.46, but 0.3 with a mean of 0.5 becomes
                // 0.5.
                next[i] = (mean < c && m_Smoothing.maxAveraging) ? c - (c - mean) / 5.0f : mean;
            }
        }
        // Swapping after the full pass means that no vertex sees a neighbour's new value early, so
        // vertex order has no effect.
        current.swap(next);
    }
    std::copy(current.begin(), current.end(), table.begin());
    m_pMonitor->LogElapsed(timer, "Smoothing distances");
    return 0;
}
