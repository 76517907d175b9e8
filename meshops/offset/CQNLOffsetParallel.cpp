// The parallel offset: split, slab runs, merge, interface seeds, one triangulation.
#include "meshops/offset/CQNLOffsetParallel.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "meshops/offset/CQNLOffset.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

constexpr double kSqrt3 = 1.7320508075688772;

// What a slab's thread met. Only a cancel has a result of its own, -2; the two failure codes both
// end as -1 and differ just in the logged exType.
enum ExceptionCode { kNone = 0, kOutOfMemory = 1, kCancelled = 2, kOther = 3 };

} // namespace

// Divides the nx node layers along x into at most parts slabs of similar work. Work per layer is
// estimated from the area of the source triangles moved by their offsets, and a slab closes once
// the running sum passes its share. Neighbouring slabs share one node layer, so the sum of (counts
// - 1) is nx - 1. The caller passes nx of at least 2, which gives at least one slab.
void CQNLOffsetParallel::Split(CObjTriMesh* source, const std::vector<float>* offsets, float x0, int nx,
                               float resolution, int parts, std::vector<float>& starts, std::vector<int>& counts,
                               int& estimatedCubes)
{
    std::vector<float> slices(nx, 0.0f);
    estimatedCubes = 0;
    const bool sampleMode = offsets->size() != source->m_Points.size();
    const double cubeArea = resolution * resolution * 0.5;
    for (size_t t = 0; t < source->m_Triangles.size(); ++t) {
        const CQNLMeshTri& tri = source->m_Triangles[t];
        float moved[3][3];
        for (int c = 0; c < 3; ++c) {
            const CQNLPt& p = source->m_Points[tri.v[c]];
            static constexpr int kRecord[3] = {0, 4, 14};
            // In sample mode a triangle takes 15 x 7 = 105 floats, with the offset last of the
            // seven (index 6); triangle 2 therefore starts at float 210.
            const float o = sampleMode ? (*offsets)[105 * t + 7 * kRecord[c] + 6] : (*offsets)[tri.v[c]];
            moved[c][0] = p.x + o * p.nx;
            moved[c][1] = p.y + o * p.ny;
            moved[c][2] = p.z + o * p.nz;
        }
        const float area = m_pMath->TriangleArea(moved[0], moved[1], moved[2]);
        // The whole triangle is booked on the layer of its moved centroid, even when it spans
        // several. The clamp keeps the index inside slices whatever the offsets and normals give.
        int s = static_cast<int>(((moved[0][0] + moved[1][0] + moved[2][0]) / 3.0f - x0) / resolution);
        s = std::max(0, std::min(nx - 1, s));
        // This is 4 x area / resolution²: a moved triangle of area 1 at resolution 0.5 counts as 1
        // x 2 / 0.125 = 16 cubes.
        const float c = static_cast<float>(area * 2.0 / cubeArea);
        slices[s] += c;
        estimatedCubes = static_cast<int>(estimatedCubes + c);
    }
    std::vector<int> rounded(nx);
    long long total = 0;
    for (int i = 0; i < nx; ++i) {
        rounded[i] = static_cast<int>(std::lround(slices[i]));
        total += rounded[i];
    }
    // With no estimated work at all the target is 0 and running stays 0, so only the j == nx - 2
    // case closes a slab and the whole grid becomes one part.
    const long long target = total / parts;
    starts.clear();
    counts.clear();
    long long running = 0;
    int s0 = 0;
    // j is a layer of cubes, of which there are nx - 1. The estimate booked on the last node layer
    // is in total but not in running; this does no harm, since the last cube layer closes the open
    // slab anyway.
    for (int j = 0; j <= nx - 2; ++j) {
        running += rounded[j];
        const int made = static_cast<int>(starts.size());
        // At most one slab closes per layer. A single heavy layer can pass several shares at once;
        // the slabs after it are then one cube layer thick, and fewer than parts may come out.
        // Example: estimates 0 4 4 4 4 0 for 2 parts give target 8; running is 12 at j = 3, so
        // slab 0 closes there, and slab 1 takes the rest.
        if (running > (made + 1) * target || j == nx - 2) {
            starts.push_back(s0 * resolution + x0);
            // The last permitted slab takes all remaining layers, however much work they hold.
            if (made + 1 == parts) {
                counts.push_back(nx - s0);
                break;
            }
            // Node layers s0 to j + 1, as the cubes of layer j need the nodes on both sides. In
            // the example above slab 0 gets 3 - 0 + 2 = 5 layers (0 to 4), and slab 1 starts at 4
            // with 6 - 4 = 2 layers.
            counts.push_back(j - s0 + 2);
            s0 = j + 1;
        }
    }
    int first = 0;
    for (size_t p = 0; p < counts.size(); ++p) {
        long long estimate = 0;
        for (int i = first; i < first + counts[p] && i < nx; ++i)
            estimate += rounded[i];
        m_pMonitor->LogFormat("part %d: estimated %d cubes\n", static_cast<int>(p), static_cast<int>(estimate));
        // Steps by one less than the count because the next slab begins on this slab's last layer.
        first += counts[p] - 1;
    }
    m_pMonitor->LogFormat("Split: x0 = %5.4f, res = %5.4f, iDimX = %d\n", x0, resolution, nx);
    first = 0;
    for (size_t p = 0; p < counts.size(); ++p) {
        m_pMonitor->LogFormat("  Part %d: X = %5.4f, num cubes = %d, cubes = %d...%d\n", static_cast<int>(p), starts[p],
                              counts[p], first, first + counts[p] - 1);
        first += counts[p] - 1;
    }
}

// Runs one slab per thread, merges their grids, triangulates the merged grid once and clips the
// result if asked. Returns 0, -1 on bad input or failure, or -2 when a slab or the clipping is
// cancelled. Up to the merge the result is untouched; a failure or cancel while clipping comes
// after triangles have been appended to it.
int CQNLOffsetParallel::Offset(CObjTriMesh* source, CObjTriMesh* result, float resolution,
                               const std::vector<float>* offsets, float elevationLimit, float progressShare,
                               unsigned char clipMode, unsigned char clip)
{
    if (CQNLOffset::CheckInput(source, resolution, offsets) != 0 || !result)
        return -1;
    m_bSampleMode = offsets->size() != source->m_Points.size();
    const float average = source->GetAverageEdgeLength();
    // The slabs share this one source, so its search grid and edges are built here, before the
    // threads start.
    source->UpdateMeshGrid(3.0f * average);
    source->UpdateEdges();
    const float maxAbs = CQNLOffset::MaxAbsOffset(source, offsets);

    float box[6];
    source->CalcBoundingBox();
    source->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Room for the surface at the largest offset and for one cell diagonal around it. Example: a
    // box side from 0 to 10, resolution 1 and largest offset 2 give a margin of 1.732 + 3 = 4.732,
    // a length of 19.464, hence 20 cubes and 21 nodes.
    const double margin = kSqrt3 * resolution + 1.5 * maxAbs;
    float lo[3], hi[3];
    int n[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = static_cast<float>(box[2 * a] - margin);
        hi[a] = static_cast<float>(box[2 * a + 1] + margin);
        // Number of nodes, one more than cubes; at least 2, which Split relies on.
        n[a] = std::max(static_cast<int>(std::ceil((hi[a] - lo[a]) / resolution)), 1) + 1;
    }
    std::vector<float> starts;
    std::vector<int> counts;
    int estimate = 0;
    Split(source, offsets, lo[0], n[0], resolution, omp_get_max_threads(), starts, counts, estimate);
    const int parts = static_cast<int>(counts.size());

    std::vector<CQNLOffset> objects(parts);
    // Only slab 0 drives the progress bar; the others run quiet (see quiet below).
    objects[0].m_fProgressShare = progressShare;
    // Slabs share their end layers: slab h starts at whole-grid layer sum of (counts - 1) before.
    for (int h = 0, layer = 0; h < parts; layer += counts[h] - 1, ++h)
        objects[h].SetWholeGridLayer(lo[0], layer);
    std::vector<float> runtime(parts, 0.0f);
    // One cube counter for all slabs, which get its address.
    int counter = 0;
    int code = kNone;
    const int total = m_pMonitor->StartTimer();
    // The slabs log nothing: the monitor serves one thread at a time.
    const bool enabled = m_pMonitor->m_bEnabled, echo = m_pMonitor->m_bEchoToWindow;
    m_pMonitor->m_bEnabled = false;
    m_pMonitor->m_bEchoToWindow = false;
    auto setCode = [&code](int c) {
        // A cancel stays a cancel whatever fails after it.
#pragma omp critical(qnl_offset_code)
        if (code != kCancelled)
            code = c;
    };
#pragma omp parallel for schedule(static) num_threads(parts)
    for (int h = 0; h < parts; ++h) {
        int seen;
#pragma omp atomic read
        // An atomic read, since another thread may be setting the code. Slabs not yet begun are
        // skipped after a failure; those already running finish on their own.
        seen = code;
        if (seen != kNone)
            continue;
        const auto start = std::chrono::steady_clock::now();
        // An exception must not leave an OpenMP loop body, as that would end the program. Each one
        // is therefore turned into a code here and answered after the loop.
        try {
            const float origin[3] = {starts[h], lo[1], lo[2]};
            const unsigned char quiet = m_bSilent ? 1 : (h != 0);
            // Without seeds the slab searches one itself. Its return value is not looked at:
            // shells that the search did not meet are seeded after the merge.
            objects[h].OffsetPart(source, origin, counts[h], n[1], n[2], resolution, offsets, maxAbs, estimate,
                                  &counter, quiet, nullptr);
        } catch (const CCancelException&) {
            setCode(kCancelled);
        } catch (const std::bad_alloc&) {
            setCode(kOutOfMemory);
        } catch (...) {
            setCode(kOther);
        }
        runtime[h] = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    }
    // Restored before any return, and before the next log line, which would otherwise be lost.
    m_pMonitor->m_bEnabled = enabled;
    m_pMonitor->m_bEchoToWindow = echo;
    m_pMonitor->LogFormat("exType = %d\n", code);
    if (code != kNone)
        return code == kCancelled ? -2 : -1;
    m_pMonitor->LogFormat("cubes = %d, estimated = %d\n", counter, estimate);
    // The cell counts must be logged before the merge, which releases the slabs' grids.
    for (int h = 0; h < parts; ++h)
        m_pMonitor->LogFormat("Part %d: processed %d cubes, %.1f sec\n", h,
                              objects[h].m_pGrid ? objects[h].m_pGrid->GetNumCells() : 0, runtime[h]);
    m_pMonitor->LogElapsed(total, "Total runtime");

    MergeAndTriangulate(objects, result);

    if (clip == 1) {
        const int timer = m_pMonitor->StartTimer();
        CQNLMonitorSilence silence(m_pMonitor);
        // Slab 0's object serves for the clipping: it still holds the source, resolution and
        // offsets of its run and has the progress share, though its grid is gone.
        objects[0].m_pResult = result;
        int clipped;
        try {
            clipped = objects[0].ClipAndConnect(elevationLimit, result, clipMode);
        } catch (const CCancelException&) {
            QnlUI().ShowProgress(0);
            return -2;
        }
        // The silence has to end before the timing line for that line to be logged.
        silence.End();
        m_pMonitor->LogElapsed(timer, "Clipping");
        if (clipped != 0) {
            QnlUI().ShowProgress(0);
            return -1;
        }
    }
    // Points and triangles were written straight into the mesh's arrays, so box, edges and normals
    // are computed anew from them.
    result->CalcBoundingBox();
    result->UpdateEdges();
    result->CalcNormals();
    QnlUI().ShowProgress(0);
    return 0;
}

// Puts the slabs' cells into one grid, continues the surface where it stopped at a slab boundary,
// adds shells no slab found, then triangulates. The slabs must all have grids on entry; those
// grids are released on the way.
void CQNLOffsetParallel::MergeAndTriangulate(std::vector<CQNLOffset>& parts, CObjTriMesh* result)
{
    const int count = static_cast<int>(parts.size());
    // Whole-grid layer of each slab's layer 0. Slabs of 5 and 2 layers give first = 0, 4 and nx =
    // 4 + 2 = 6, the shared layer 4 counted once.
    std::vector<int> first(count, 0);
    for (int k = 1; k < count; ++k)
        first[k] = first[k - 1] + parts[k - 1].m_pGrid->m_nDim[0] - 1;
    // Valid only until slab 0's grid is released below, which is why the dimensions are copied
    // out.
    const CMCGrid& grid0 = *parts[0].m_pGrid;
    const int nx = first[count - 1] + parts[count - 1].m_pGrid->m_nDim[0];
    const int ny = grid0.m_nDim[1], nz = grid0.m_nDim[2];

    CQNLOffset merge;
    merge.m_pSource = parts[0].m_pSource;
    merge.m_fResolution = parts[0].m_fResolution;
    merge.m_pOffsets = parts[0].m_pOffsets;
    merge.m_fMaxAbsOffset = parts[0].m_fMaxAbsOffset;
    merge.m_bSampleMode = parts[0].m_bSampleMode;
    merge.m_pResult = result;
    merge.m_fProgressShare = 1.0f;
    merge.m_bNoProgress = 1;
    // Slab 0 starts at layer 0, so its origin is also that of the whole grid and the merged object
    // needs no SetWholeGridLayer.
    merge.m_pGrid = new CMCGrid(grid0.m_vOrigin, nx, ny, nz, merge.m_fResolution);
    CMCGrid& grid = *merge.m_pGrid;

    int timer = m_pMonitor->StartTimer();
    size_t records = 0;
    for (int k = 0; k < count; ++k)
        records += parts[k].m_pGrid->m_Cells.size();
    // An upper bound for the merge itself, as nodes of shared layers are counted in both slabs;
    // cells added by later growth may go beyond it.
    grid.m_Cells.reserve(records);
    // Each part's records in node order (the parts follow each other in x), so that the merged
    // records lie nearly in the order in which the triangulation walks the cubes.
    std::vector<std::vector<int>> order(static_cast<size_t>(count));
#pragma omp parallel for schedule(dynamic, 1)
    // Each thread sorts indices into its own order[k] and leaves the slab's cells where they are.
    for (int k = 0; k < count; ++k) {
        const std::vector<CMCGridCell>& cells = parts[k].m_pGrid->m_Cells;
        std::vector<int>& o = order[static_cast<size_t>(k)];
        o.resize(cells.size());
        for (size_t c = 0; c < cells.size(); ++c)
            o[c] = static_cast<int>(c);
        std::sort(o.begin(), o.end(), [&cells](int a, int b) {
            const CMCGridCell &u = cells[static_cast<size_t>(a)], &w = cells[static_cast<size_t>(b)];
            return u.i != w.i ? u.i < w.i : (u.j != w.j ? u.j < w.j : u.k < w.k);
        });
    }
    for (int k = 0; k < count; ++k) {
        // On a slab's last node layer the cubes reach beyond the slab, so their marks say nothing
        // about the merged grid. Values are taken from both slabs there, marks only from the next
        // one: with first = 0, 4, layer 4 gets its marks from slab 1. The last slab has no
        // successor, and -1 matches no layer.
        const int lastLayer = k + 1 < count ? first[k + 1] : -1;
        for (int index : order[static_cast<size_t>(k)]) {
            const CMCGridCell& cell = parts[k].m_pGrid->m_Cells[static_cast<size_t>(index)];
            const int i = cell.i + first[k];
            const int c = grid.AddCellIndex(i, cell.j, cell.k);
            grid.m_Cells[c].value = cell.value;
            grid.m_Cells[c].weight = cell.weight;
            if (i != lastLayer)
                grid.m_Cells[c].mark = cell.mark;
        }
        // Freed as soon as it is copied, so that the merged grid and all slab grids need not be
        // held in full together.
        parts[k].ReleaseGrid();
    }
    m_pMonitor->LogElapsed(timer, "Merging partial grids");

    timer = m_pMonitor->StartTimer();
    std::vector<int> seeds;
    auto marked = [&grid](int i, int j, int k, int mark) {
        const int c = grid.FindCellIndex(i, j, k);
        return c >= 0 && grid.m_Cells[c].mark == mark;
    };
    // At each boundary layer X the cubes at X - 1 and X share the face in layer X. Following
    // stopped there on either side, so both directions are tried: a complete cube on one side
    // whose shared face holds a crossing calls for its neighbour on the other.
    for (int k = 1; k < count; ++k) {
        const int X = first[k];
        for (int side = 0; side < 2; ++side) {
            const int column = side == 0 ? X - 1 : X, other = side == 0 ? X : X - 1;
            for (int j = 0; j + 1 < ny; ++j)
                for (int z = 0; z + 1 < nz; ++z) {
                    if (!marked(column, j, z, 2))
                        continue;
                    const int c[4] = {grid.FindCellIndex(X, j, z), grid.FindCellIndex(X, j, z + 1),
                                      grid.FindCellIndex(X, j + 1, z), grid.FindCellIndex(X, j + 1, z + 1)};
                    if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[3] < 0)
                        continue;
                    const float v[4] = {grid.m_Cells[c[0]].value, grid.m_Cells[c[1]].value, grid.m_Cells[c[2]].value,
                                        grid.m_Cells[c[3]].value};
                    const int present[4] = {1, 1, 1, 1};
                    if (!merge.FaceHasCrossing(v, present))
                        continue;
                    // May add a cell and so move the cell array. Cells are therefore held by index
                    // here, not by reference, across this call.
                    const int cell = merge.GetOrCreateCell(other, j, z);
                    if (cell < 0 || grid.m_Cells[cell].mark == 2)
                        continue;
                    // Gives -1 for a cube already queued, so one that is reached from both sides
                    // of a slab one cube thick enters the seeds once.
                    const int seed = merge.TryAddSeed(other, j, z);
                    if (seed >= 0)
                        seeds.push_back(seed);
                }
        }
    }
    m_pMonitor->LogFormat("new seed cubes: %d\n", static_cast<int>(seeds.size()));
    m_pMonitor->LogElapsed(timer, "New seed cubes");
    if (!seeds.empty()) {
        timer = m_pMonitor->StartTimer();
        merge.GrowGrid(&seeds);
        m_pMonitor->LogElapsed(timer, "MC of new part");
    }
    // Shells that no slab's seed search met: seeded from the source, so that every number of
    // slabs gives the same surface.
    seeds.clear();
    // Seeds are appended, hence the clear in each round. Growing one shell can cover more source
    // vertices or leave others open, so the search is repeated until it finds none. It ends
    // because each new seed queues a cube that was not queued before, and the grid is finite.
    while (merge.SeedUncoveredShells(seeds) > 0) {
        merge.GrowGrid(&seeds);
        seeds.clear();
    }

    timer = m_pMonitor->StartTimer();
    const int done = TriangulateMerged(merge, result);
    const int tris = result->GetNumTriangles();
    m_pMonitor->LogFormat("cubes: %d, triangles: %d, triangles/cube = %.2f\n", done, tris,
                          done > 0 ? static_cast<double>(tris) / done : 0.0);
    m_pMonitor->LogElapsed(timer, "Calculating triangles");
}

// Triangulates the complete cubes in parallel, with output that depends on neither threads nor
// slabs. Cubes are ranked in node order; one pass counts each cube's vertices and triangles,
// running sums give each cube its own range in the result, and two more passes fill vertices and
// triangles. Appends to the result and returns the number of cubes triangulated.
int CQNLOffsetParallel::TriangulateMerged(CQNLOffset& merge, CObjTriMesh* result)
{
    CMCGrid& grid = *merge.m_pGrid;
    const int cells = grid.GetNumCells();
    const float size = merge.m_fResolution;
    // The cubes to triangulate: complete, with all eight corner values.
    std::vector<uint8_t> take(cells, 0);
#pragma omp parallel for schedule(static)
    // The threads only read the grid and each writes its own byte of take; a vector of bool would
    // pack neighbouring cubes into shared bits.
    for (int c = 0; c < cells; ++c) {
        const CMCGridCell& cell = grid.m_Cells[c];
        float values[8];
        take[c] = cell.mark == 2 && merge.GetCubeValues(cell.i, cell.j, cell.k, values) == 0;
    }
    // The cubes in node order (i, then j, then k), not in the order the records were made: that
    // order follows the slabs, and the output must not. Bucketed by layer, then each layer sorted.
    const int nx = grid.m_nDim[0], nz = grid.m_nDim[2];
    // Counts are stored one place up, so that the running sum turns them into starts: 2, 0 and 3
    // taken cubes in three layers give 0, 2, 2, 5, the last entry being the total.
    std::vector<int> layerStart(static_cast<size_t>(nx) + 1, 0);
    for (int c = 0; c < cells; ++c)
        if (take[c])
            ++layerStart[static_cast<size_t>(grid.m_Cells[c].i) + 1];
    for (int i = 0; i < nx; ++i)
        layerStart[i + 1] += layerStart[i];
    const int taken = layerStart[nx];
    std::vector<int> order(static_cast<size_t>(taken));
    {
        // A moving write position per layer; layerStart itself is still needed as the bounds of
        // the sorts below.
        std::vector<int> fill(layerStart.begin(), layerStart.end() - 1);
        for (int c = 0; c < cells; ++c)
            if (take[c])
                order[static_cast<size_t>(fill[grid.m_Cells[c].i]++)] = c;
    }
#pragma omp parallel for schedule(dynamic, 8)
    for (int i = 0; i < nx; ++i)
        std::sort(order.begin() + layerStart[i], order.begin() + layerStart[i + 1], [&grid, nz](int a, int b) {
            const CMCGridCell &u = grid.m_Cells[a], &w = grid.m_Cells[b];
            // Orders by j, then k, as k is below nz: with nz = 10, (2, 3) is 23 and comes before
            // (3, 0) at 30. In 64 bits, because j x nz may not fit an int.
            return static_cast<int64_t>(u.j) * nz + u.k < static_cast<int64_t>(w.j) * nz + w.k;
        });
    // Rank of each taken cube in that order, -1 for the others.
    std::vector<int> rank(static_cast<size_t>(cells), -1);
#pragma omp parallel for schedule(static)
    // order holds each taken cube once, so no two threads write the same entry.
    for (int r = 0; r < taken; ++r)
        rank[static_cast<size_t>(order[r])] = r;
    // The vertex of a grid edge belongs to the first cube in node order around it.
    auto ownsEdge = [&](int c, int edge) {
        const CMCGridCell& cell = grid.m_Cells[c];
        int di, dj, dk, axis;
        CMCGrid::EdgeOwner(edge, di, dj, dk, axis);
        const int n[3] = {cell.i + di, cell.j + dj, cell.k + dk};
        const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2; // the two other axes
        // The four cubes around the edge come from stepping back along the two other axes. For an
        // edge along x at node (5, 3, 2) they are (5, 3, 2), (5, 3, 1), (5, 2, 2) and (5, 2, 1);
        // the last is first in node order and owns the edge if it is taken.
        for (int u = 0; u < 2; ++u)
            for (int w = 0; w < 2; ++w) {
                int m[3] = {n[0], n[1], n[2]};
                m[a] -= u;
                m[b] -= w;
                const int other = grid.FindCellIndex(m[0], m[1], m[2]);
                // Cubes of rank -1 are passed over: they write no vertices, so an edge left to one
                // would stay without its vertex.
                if (other >= 0 && rank[other] >= 0 && rank[other] < rank[c])
                    return false;
            }
        return true;
    };
    // Each cube's triangulation, made again in every pass (cheaper than keeping it).
    auto polygonise = [&](CMarchingCubes33& cubes, int c, std::vector<CQNLPt>& points,
                          std::vector<CQNLMeshTri>& triangles) {
        const CMCGridCell& cell = grid.m_Cells[c];
        float values[8], corner[3];
        // The result needs no check, since only taken cubes come here and these have all eight
        // values.
        merge.GetCubeValues(cell.i, cell.j, cell.k, values);
        grid.CellToPoint(cell.i, cell.j, cell.k, corner);
        points.clear();
        triangles.clear();
        cubes.PolygoniseCube(corner, values, points, triangles);
    };
    // Runs body(r, c, points, triangles) on the triangulation of the taken cube c of rank r,
    // for every taken cube, on all threads.
    auto forEachTakenCube = [&](auto&& body) {
#pragma omp parallel
        {
            // Each thread has its own triangulator and buffers, reused from cube to cube.
            CMarchingCubes33 cubes;
            cubes.SetCellSize(size);
            std::vector<CQNLPt> points;
            std::vector<CQNLMeshTri> triangles;
#pragma omp for schedule(dynamic, 4096)
            for (int r = 0; r < taken; ++r) {
                const int c = order[static_cast<size_t>(r)];
                polygonise(cubes, c, points, triangles);
                body(r, c, points, triangles);
            }
        }
    };
    // Counts, then their running sums, then vertices (with the edge slots), then triangles.
    std::vector<int64_t> firstPoint(static_cast<size_t>(taken) + 1, 0), firstTriangle(static_cast<size_t>(taken) + 1, 0);
    // Stored at r + 1, ready for the running sums. A point's state is the number of the cube edge
    // it lies on.
    forEachTakenCube([&](int r, int c, const std::vector<CQNLPt>& points, const std::vector<CQNLMeshTri>& triangles) {
        int owned = 0;
        for (const CQNLPt& p : points)
            owned += ownsEdge(c, p.state);
        firstPoint[r + 1] = owned;
        firstTriangle[r + 1] = static_cast<int64_t>(triangles.size());
    });
    const int64_t basePoints = result->GetNumPoints(), baseTriangles = result->GetNumTriangles();
    firstPoint[0] = basePoints;
    firstTriangle[0] = baseTriangles;
    // With 100 points already in the mesh and cubes owning 3, 0 and 2 vertices, firstPoint becomes
    // 100, 103, 103, 105: cube 0 writes 100 to 102 and cube 2 writes 103 and 104.
    for (int r = 0; r < taken; ++r) {
        firstPoint[r + 1] += firstPoint[r];
        firstTriangle[r + 1] += firstTriangle[r];
    }
    result->m_Points.resize(static_cast<size_t>(firstPoint[taken]));
    result->m_Triangles.resize(static_cast<size_t>(firstTriangle[taken]));
    // Must select the same points as the counting pass, in the same way, or a cube would run into
    // its neighbour's range. Threads need no lock: ranges do not overlap, and each edge slot is
    // written by the one cube that owns the edge.
    forEachTakenCube([&](int r, int c, const std::vector<CQNLPt>& points, const std::vector<CQNLMeshTri>&) {
        int64_t next = firstPoint[r];
        const CMCGridCell& cell = grid.m_Cells[c];
        for (const CQNLPt& p : points) {
            if (!ownsEdge(c, p.state))
                continue;
            int di, dj, dk, slot;
            CMCGrid::EdgeOwner(p.state, di, dj, dk, slot);
            const int owner = grid.FindCellIndex(cell.i + di, cell.j + dj, cell.k + dk);
            grid.m_Cells[owner].edgeVertex[slot] = static_cast<int32_t>(next);
            result->m_Points[static_cast<size_t>(next++)] = p;
        }
    });
    // A separate pass, because a cube's vertices may belong to cubes handled by other threads; all
    // edge slots have to be filled before the first is read.
    forEachTakenCube([&](int r, int c, const std::vector<CQNLPt>& points, const std::vector<CQNLMeshTri>& triangles) {
        const CMCGridCell& cell = grid.m_Cells[c];
        int64_t next = firstTriangle[r];
        // A copy, since its corners change from indices into the cube's own points to vertex
        // numbers of the whole mesh, looked up through the edge slot.
        for (CQNLMeshTri tri : triangles) {
            for (int& v : tri.v) {
                int di, dj, dk, slot;
                CMCGrid::EdgeOwner(points[v].state, di, dj, dk, slot);
                v = grid.m_Cells[grid.FindCellIndex(cell.i + di, cell.j + dj, cell.k + dk)].edgeVertex[slot];
            }
            result->m_Triangles[static_cast<size_t>(next++)] = tri;
        }
    });
    return taken;
}
