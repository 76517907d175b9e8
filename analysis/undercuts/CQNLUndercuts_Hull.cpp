// Block-out hulls as pixel arrays: rays along the ray direction from a grid in the xy plane at
// the model's top; each ray's first hit on a triangle facing it becomes the hull point of its
// cell, and the pixel-array mesher joins neighbouring cells. An edge ring of points beside the
// hit cells drapes the hull down to the model's border heights.

#include <algorithm>
#include <cmath>
#include <functional>
#include <omp.h>
#include <queue>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjTriMesh.h"

namespace {

// Columns (or rows) of a hull grid over an extent with cell c: one cell of margin each side.
int GridCells(float extent, float c)
{
    return std::max(1, static_cast<int>(std::ceil(extent / c))) + 2;
}

CQNLPt HullPoint(float x, float y, float z, int row, int column)
{
    CQNLPt p{};
    p.x = x, p.y = y, p.z = z;
    p.colour = 0xC0C0C0;
    p.state = (row << 16) | column;
    return p;
}

// First hit of the ray from O along r on a triangle facing the ray; false when none.
bool FacingHit(const CObjTriMesh* model, const CQNLMeshGrid* grid, const float* O, const float* r, float* hit)
{
    int triangle = -1;
    grid->FirstHitOnRay(O, r, triangle, hit);
    if (triangle < 0)
        return false;
    const CQNLMeshTri& t = model->m_Triangles[static_cast<size_t>(triangle)];
    return t.nx * r[0] + t.ny * r[1] + t.nz * r[2] < 0.0f;
}

} // namespace

void CQNLUndercuts::MakePlanBorder(CObjPtCloud* border, CObjPtCloud* plan)
{
    plan->m_Points.clear();
    if (border->GetNumPoints() <= 10)
        return;
    for (int i = 0; i < border->GetNumPoints(); ++i) {
        CQNLPt p = border->m_Points[static_cast<size_t>(i)];
        p.z = 0.0f;
        p.state = i;
        plan->AddPoint(p);
    }
    plan->CalcBoundingBox();
    plan->CalcAvgPointDistance();
    plan->BuildGrid(3.0f * plan->m_fAvgPointDistance);
}

float CQNLUndercuts::PrepareHull(CObjTriMesh* model, CObjPtCloud* border, CObjPtCloud* plan)
{
    float xmin, xmax, ymin, ymax, zmin, zmax;
    model->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    const int timer = m_pMonitor->StartTimer();
    model->UpdateMeshGrid(model->GetAverageEdgeLength());
    MakePlanBorder(border, plan);
    m_pMonitor->LogElapsed(timer, "Preparation");
    return std::sqrt((xmax - xmin) * (xmax - xmin) + (ymax - ymin) * (ymax - ymin));
}

int CQNLUndercuts::HullAlongDirection(CObjTriMesh* model, CObjTriMesh* hull, float c, const float* r,
                                      CObjPtCloud* border, int edgeRing)
{
    if (!border)
        return -1;
    const int p90 = static_cast<int>(m_nProgressStart + 0.9f * (m_nProgressEnd - m_nProgressStart));
    float xmin, xmax, ymin, ymax, zmin, zmax;
    model->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    CObjPtCloud plan;
    const float diagonal = PrepareHull(model, border, &plan);

    const int n = GridCells(xmax - xmin, c), m = GridCells(ymax - ymin, c);
    CObjPtCloud pixels;
    pixels.m_Points.reserve(static_cast<size_t>(n) * m);
    std::vector<int> table(static_cast<size_t>(n) * m, 0);
    const int timer = m_pMonitor->StartTimer();
    const CQNLMeshGrid* grid = model->GetMeshGrid();
    // The rows are cast in parallel, each into its own cells; the points are then appended in
    // row and column order, so the cloud is the one a sequential walk gives.
    std::vector<float> hits(3 * static_cast<size_t>(n) * m);
    const int progressEnd = m_nProgressEnd;
    m_nProgressEnd = p90;
    if (grid)
        grid->PrepareRaysFor(static_cast<int64_t>(n) * m);
    if (grid)
        ParallelLoop(m, [&](int j) {
            for (int i = 0; i < n; ++i) {
                const float O[3] = {(i - 1) * c + xmin, (j - 1) * c + ymin, zmax};
                float* hit = &hits[3 * (static_cast<size_t>(j) * n + i)];
                if (FacingHit(model, grid, O, r, hit))
                    table[static_cast<size_t>(j) * n + i] = 1;
            }
        }, false, true);
    m_nProgressEnd = progressEnd;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
            if (table[static_cast<size_t>(j) * n + i] == 1) {
                const float* hit = &hits[3 * (static_cast<size_t>(j) * n + i)];
                pixels.AddPoint(HullPoint(hit[0], hit[1], hit[2], j, i));
            }
    if (edgeRing == 1)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) {
                auto at = [&](int column, int row) { return table[static_cast<size_t>(row) * n + column]; };
                if (at(i, j) == 1)
                    continue;
                if (at(std::max(i - 1, 0), j) != 1 && at(std::min(i + 1, n - 1), j) != 1 &&
                    at(i, std::max(j - 1, 0)) != 1 && at(i, std::min(j + 1, m - 1)) != 1)
                    continue;
                const float x = (i - 1) * c + xmin, y = (j - 1) * c + ymin;
                float h = zmin;
                if (plan.GetNumPoints() > 0)
                    if (const CQNLPt* q = plan.GetGrid()->FindNearestPoint(x, y, 0.0f, diagonal))
                        h = border->m_Points[static_cast<size_t>(q->state)].z;
                pixels.AddPoint(HullPoint(x, y, h, j, i));
                table[static_cast<size_t>(j) * n + i] = 2;
            }
    pixels.m_nScanId = (m << 16) + n;
    pixels.CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Pixelarray");
    m_pMonitor->LogFormat("Pixelarray %d x %d contains %d valid entries\n", n, m, pixels.GetNumPoints());
    MeshPixelHull(model, &pixels, hull, p90, c, border);
    return 0;
}

void CQNLUndercuts::MeshPixelHull(CObjTriMesh* model, CObjPtCloud* pixels, CObjTriMesh* hull, int p90, float c,
                                  CObjPtCloud* border)
{
    const int timer = m_pMonitor->StartTimer();
    // The pixel array's mesh from the occupied cells alone: the rim hull fills a few per cent
    // of its raster.
    CQNLMeshPoints mesher;
    mesher.m_nProgressStart = p90;
    mesher.m_nProgressEnd = m_nProgressEnd;
    mesher.m_bShowProgress = m_bShowProgress;
    if (pixels->GetNumPoints() > 0 && mesher.MeshPixelCloud(pixels, hull, -1.0f) == 0)
        CQNLMeshFunc().InvertNormals(hull);
    hull->CalcBoundingBox();
    if (m_nGapPatches == 1)
        PatchHullGaps(model, c, border, hull);
    m_pMonitor->LogElapsed(timer, "Re-Meshing");
}

int CQNLUndercuts::HullAlongDirectionAtRims(CObjTriMesh* model, CObjTriMesh* hull, float c, const float* r,
                                            CObjPtCloud* border)
{
    if (!border)
        return -1;
    const float f = c / 5.0f;
    const int p90 = static_cast<int>(m_nProgressStart + 0.9f * (m_nProgressEnd - m_nProgressStart));
    float xmin, xmax, ymin, ymax, zmin, zmax;
    model->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    CObjPtCloud plan;
    const float diagonal = PrepareHull(model, border, &plan);

    const int C = GridCells(xmax - xmin, c), R = GridCells(ymax - ymin, c);
    const float x0 = xmin - c, y0 = ymin - c;
    const int timer = m_pMonitor->StartTimer();
    std::vector<float> segments;
    CollectRimSegments(model, segments);
    std::vector<int> cells;
    RasteriseSegments(C, R, x0, y0, c, segments, cells);
    const int rimCells = static_cast<int>(cells.size() / 2);
    m_pMonitor->LogFormat("#(cx,cy) = %d, fine = %d x %d, tot rays = %d\n", rimCells, 6, 6, 36 * rimCells);
    m_pMonitor->LogFormat("Pixelarray: %d threads\n", omp_get_num_procs());

    // Each rim cell fills its own list; the lists join in cell order, so the pixel cloud is the
    // same on any number of threads.
    std::vector<std::vector<CQNLPt>> blocks(static_cast<size_t>(rimCells));
    const CQNLMeshGrid* grid = model->GetMeshGrid();
    const int progressStart = m_nProgressStart, progressEnd = m_nProgressEnd;
    m_nProgressEnd = p90;
    if (grid)
        grid->PrepareRaysFor(36 * static_cast<int64_t>(rimCells));
    ParallelLoop(
        rimCells,
        [&](int k) {
            const int A = cells[2 * static_cast<size_t>(k)], B = cells[2 * static_cast<size_t>(k) + 1];
            const float X = A * c + x0, Y = B * c + y0;
            float h = zmin;
            if (plan.GetNumPoints() > 0)
                if (const CQNLPt* q = plan.GetGrid()->FindNearestPoint(X, Y, 0.0f, diagonal))
                    h = border->m_Points[static_cast<size_t>(q->state)].z;
            bool marked[6][6] = {};
            std::vector<CQNLPt>& out = blocks[static_cast<size_t>(k)];
            auto inside = [&](int i, int j) { return A * 5 + i < 5 * C && B * 5 + j < 5 * R; };
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) {
                    if (!inside(i, j) || !grid)
                        continue;
                    const float O[3] = {X + i * f, Y + j * f, zmax};
                    float hit[3];
                    if (FacingHit(model, grid, O, r, hit)) {
                        out.push_back(HullPoint(hit[0], hit[1], hit[2], B * 5 + j, A * 5 + i));
                        marked[i][j] = true;
                    }
                }
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) {
                    if (!inside(i, j) || marked[i][j])
                        continue;
                    if (marked[std::max(i - 1, 0)][j] || marked[std::min(i + 1, 5)][j] || marked[i][std::max(j - 1, 0)] ||
                        marked[i][std::min(j + 1, 5)])
                        out.push_back(HullPoint(X + i * f, Y + j * f, h, B * 5 + j, A * 5 + i));
                }
        },
        true, true);
    m_nProgressEnd = progressEnd;
    m_nProgressStart = progressStart;
    CObjPtCloud pixels;
    for (const std::vector<CQNLPt>& block : blocks)
        pixels.m_Points.insert(pixels.m_Points.end(), block.begin(), block.end());
    pixels.m_nScanId = ((5 * R) << 16) + 5 * C;
    pixels.CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Pixelarray");
    m_pMonitor->LogFormat("Pixelarray %d x %d contains %d valid entries\n", 5 * C, 5 * R, pixels.GetNumPoints());
    MeshPixelHull(model, &pixels, hull, p90, f, border);
    return 0;
}

void CQNLUndercuts::CollectRimSegments(CObjTriMesh* model, std::vector<float>& segments)
{
    auto openEdges = [&segments](CObjTriMesh* mesh) {
        mesh->UpdateEdges();
        const CQNLMeshEdges* edges = mesh->GetEdges();
        for (int t = 0; t < mesh->GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k) {
                if (edges->GetNeighbourIndex(t, k) >= 0)
                    continue;
                const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
                const CQNLPt& a = mesh->m_Points[static_cast<size_t>(tri.v[k])];
                const CQNLPt& b = mesh->m_Points[static_cast<size_t>(tri.v[(k + 1) % 3])];
                segments.insert(segments.end(), {a.x, a.y, b.x, b.y});
            }
    };
    CObjTriMesh kept;
    model->CopyUnmarkedTo(&kept);
    kept.BuildEdges();
    openEdges(&kept);
    if (m_nGapPatches == 1)
        openEdges(model);
}

void CQNLUndercuts::RasteriseSegments(int C, int R, float x0, float y0, float c, const std::vector<float>& segments,
                                      std::vector<int>& cells)
{
    // Each segment's walk is found in parallel; the cells are then taken in segment order, so
    // the list is the same on any number of threads.
    const int count = static_cast<int>(segments.size() / 4);
    std::vector<std::vector<int>> walks(static_cast<size_t>(count));
    const unsigned char showProgress = m_bShowProgress;
    m_bShowProgress = 0;
    ParallelLoop(count, [&](int s) {
        const float* seg = &segments[4 * static_cast<size_t>(s)];
        TraverseSegmentCells(C, R, x0, y0, c, seg, seg + 2, walks[static_cast<size_t>(s)]);
    });
    m_bShowProgress = showProgress;
    std::vector<bool> taken(static_cast<size_t>(C) * R, false);
    for (const std::vector<int>& walk : walks)
        for (size_t k = 0; k + 1 < walk.size(); k += 2) {
            const size_t bit = static_cast<size_t>(walk[k]) + static_cast<size_t>(walk[k + 1]) * C;
            if (taken[bit])
                continue;
            taken[bit] = true;
            cells.push_back(walk[k]);
            cells.push_back(walk[k + 1]);
        }
}

void CQNLUndercuts::TraverseSegmentCells(int C, int R, float x0, float y0, float c, const float* P0, const float* P1,
                                         std::vector<int>& out)
{
    float dir[3] = {P1[0] - P0[0], P1[1] - P0[1], 0.0f};
    const float L = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
    if (!(L > 0.0f))
        return;
    dir[0] /= L, dir[1] /= L;
    const int sx = dir[0] < 0.0f ? -1 : 1, sy = dir[1] < 0.0f ? -1 : 1;
    auto cellOf = [&](const float* P, int& i, int& j) {
        i = std::clamp(static_cast<int>(std::floor((P[0] - x0) / c)), 0, C - 1);
        j = std::clamp(static_cast<int>(std::floor((P[1] - y0) / c)), 0, R - 1);
    };
    int i, j, iEnd, jEnd;
    cellOf(P0, i, j);
    cellOf(P1, iEnd, jEnd);
    auto start = [&](int cell, float origin, float p, float d, int s, float& tMax, float& tDelta) {
        const float b = d >= 0.0f ? (cell + 1) * c + origin - p : cell * c + origin - p;
        if (std::fabs(d) * L < std::fabs(b)) {
            tMax = L + 1.0f;
            tDelta = 0.0f;
        } else {
            tMax = b / d;
            tDelta = s * c / d;
        }
    };
    float tMaxX, tDeltaX, tMaxY, tDeltaY;
    start(i, x0, P0[0], dir[0], sx, tMaxX, tDeltaX);
    start(j, y0, P0[1], dir[1], sy, tMaxY, tDeltaY);
    const float length2 = L * L;
    // Every step leaves the cell, so a walk never takes more steps than the grid has cells
    // across in both directions.
    for (int steps = 0; steps <= C + R + 2; ++steps) {
        out.push_back(i);
        out.push_back(j);
        if (i == iEnd && j == jEnd)
            return;
        const float O[3] = {P0[0], P0[1], 0.0f};
        float H[3];
        if (m_pMath->IntersectRayBox(O, dir, i * c + x0, (i + 1) * c + x0, j * c + y0, (j + 1) * c + y0, -1.0f, 1.0f, H,
                                     nullptr)) {
            const float hx = H[0] - P0[0], hy = H[1] - P0[1];
            if (length2 + 0.001f * c < hx * hx + hy * hy)
                return;
        }
        if (tMaxX < tMaxY) {
            i += sx;
            if (i < 0 || i >= C)
                return;
            tMaxX += tDeltaX;
        } else {
            j += sy;
            if (j < 0 || j >= R)
                return;
            tMaxY += tDeltaY;
        }
    }
}

int CQNLUndercuts::SmoothHull25D(CObjTriMesh* hull, float c, CObjTriMesh* out)
{
    const int timer = m_pMonitor->StartTimer();
    const float hc = 0.5f * c, rho = 5.0f * c;
    hull->UpdateEdges();
    for (CQNLPt& p : hull->m_Points)
        p.state = 0;
    CObjPtCloud plan;
    for (const CQNLMeshTri& t : hull->m_Triangles) {
        if (std::fabs(t.nz) > 0.05f)
            continue;
        for (int v : t.v) {
            CQNLPt& p = hull->m_Points[static_cast<size_t>(v)];
            if (p.state != 0)
                continue;
            p.state = 1;
            CQNLPt q{};
            q.x = p.x, q.y = p.y;
            q.state = v;
            plan.AddPoint(q);
        }
    }
    plan.CalcBoundingBox();
    if (plan.GetNumPoints() > 0) {
        plan.CalcAvgPointDistance();
        plan.BuildGrid(3.0f * plan.m_fAvgPointDistance);
    }
    *out = *hull;
    const CQNLCloudGrid* grid = plan.GetGrid();
    const int limit = m_nHullPointCount;
    if (plan.GetNumPoints() > 0 && grid)
        ParallelLoop(plan.GetNumPoints(), [&](int k) {
            const int v = plan.m_Points[static_cast<size_t>(k)].state;
            if (limit >= 0 && v >= limit)
                return;
            const CQNLPt& p = hull->m_Points[static_cast<size_t>(v)];
            std::vector<CQNLPt*> near;
            grid->GetPointsInRadius(p.x, p.y, 0.0f, near, rho);
            double M[3] = {0, 0, 0};
            int kept = 0;
            for (const CQNLPt* q : near) {
                const CQNLPt& w = hull->m_Points[static_cast<size_t>(q->state)];
                if (std::fabs(w.z - p.z) > 3.0f * rho)
                    continue;
                M[0] += w.x, M[1] += w.y, M[2] += w.z;
                ++kept;
            }
            if (kept == 0)
                return;
            float mean[3] = {static_cast<float>(M[0] / kept), static_cast<float>(M[1] / kept),
                             static_cast<float>(M[2] / kept)};
            const float dx = mean[0] - p.x, dy = mean[1] - p.y;
            const float delta = std::sqrt(dx * dx + dy * dy);
            if (delta > hc) {
                const float s = hc / delta;
                mean[0] = p.x + (mean[0] - p.x) * s;
                mean[1] = p.y + (mean[1] - p.y) * s;
                mean[2] = p.z + (mean[2] - p.z) * s;
            }
            CQNLPt& target = out->m_Points[static_cast<size_t>(v)];
            target.x = mean[0], target.y = mean[1], target.z = mean[2];
        });
    UnfoldSmoothedHull(hull, out);
    out->DeleteMeshGrid();
    out->BuildEdges();
    out->CalcNormals();
    m_pMonitor->LogElapsed(timer, "Smoothing 25D");
    return 0;
}

void CQNLUndercuts::UnfoldSmoothedHull(const CObjTriMesh* hull, CObjTriMesh* out)
{
    // Wall vertices moved towards different means can fold a wall over the cells next to it; the
    // folded part then hangs over the hull and shadows it. A triangle that turned round in plan
    // gets its moved corners back until none is left; the hull itself is a height field, so this
    // ends at the latest with every vertex back in place. The passes run over the triangles in
    // order, each seeing the corners put back before it, until one changes nothing; so any
    // thread count gives the same mesh.
    //
    // Only a triangle with a corner put back since it was last looked at can change anything: one
    // turned then got all its moved corners back, one not turned then still is not. So a pass
    // looks only at those (the first at the triangles turned at the start, found on all
    // threads): corners put back ahead of a pass's position send their triangles further along
    // into the same pass, behind it into the next. The same triangles change in the same order
    // as in full passes.
    auto turned = [out](const CQNLMeshTri& t) {
        const CQNLPt& a = out->m_Points[static_cast<size_t>(t.v[0])];
        const CQNLPt& b = out->m_Points[static_cast<size_t>(t.v[1])];
        const CQNLPt& c = out->m_Points[static_cast<size_t>(t.v[2])];
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f;
    };
    auto moved = [hull, out](int v) {
        const CQNLPt& p = hull->m_Points[static_cast<size_t>(v)];
        const CQNLPt& q = out->m_Points[static_cast<size_t>(v)];
        return p.x != q.x || p.y != q.y || p.z != q.z;
    };
    const int triangles = out->GetNumTriangles();
    std::vector<unsigned char> turnedAtStart(static_cast<size_t>(triangles));
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(triangles)))
    for (int t = 0; t < triangles; ++t)
        turnedAtStart[static_cast<size_t>(t)] = turned(out->m_Triangles[static_cast<size_t>(t)]);
    std::vector<int> pass, next;
    for (int t = 0; t < triangles; ++t)
        if (turnedAtStart[static_cast<size_t>(t)])
            pass.push_back(t);
    if (pass.empty())
        return;
    // The triangles at every vertex (the same triangles in hull and out).
    const CQNLMeshEdges* edges = hull->GetEdges();
    if (!edges || !edges->MatchesMesh()) {
        out->UpdateEdges();
        edges = out->GetEdges();
    }
    std::priority_queue<int, std::vector<int>, std::greater<int>> ahead;
    while (!pass.empty()) {
        next.clear();
        size_t i = 0;
        int last = -1;
        // The pass's list and the triangles sent ahead, merged in ascending order (everything
        // sent ahead lies beyond the position), each looked at once.
        while (i < pass.size() || !ahead.empty()) {
            int t;
            if (ahead.empty() || (i < pass.size() && pass[i] <= ahead.top())) {
                t = pass[i++];
            } else {
                t = ahead.top();
                ahead.pop();
            }
            if (t == last)
                continue;
            last = t;
            const CQNLMeshTri& tri = out->m_Triangles[static_cast<size_t>(t)];
            if (!turned(tri))
                continue;
            for (int v : tri.v)
                if (moved(v)) {
                    CQNLPt& q = out->m_Points[static_cast<size_t>(v)];
                    const CQNLPt& p = hull->m_Points[static_cast<size_t>(v)];
                    q.x = p.x, q.y = p.y, q.z = p.z;
                    const int* around = nullptr;
                    const int count = edges->GetVertexTriangleIndices(v, around);
                    for (int j = 0; j < count; ++j) {
                        const int k = around[j];
                        if (k > t)
                            ahead.push(k);
                        else
                            next.push_back(k);
                    }
                }
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        pass.swap(next);
    }
}
