// Dual marching cubes meshing of the voxel volume: the crossing points of the crossed grid
// edges, the cells around them, one dual vertex per surface piece of a cell, one quad per
// crossed grid edge, and the quads split into triangles.
//
// Every stage works in blocks of consecutive indices joined in block order, so vertices and
// triangles come out in the same order on any number of threads.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>

#include "core/CQNLMonitor.h"
#include "meshops/volume/CQNLCellTable.h"
#include "meshops/volume/VolumeParallel.h"

namespace {

// A key of column (i, j) that sorts like the pair (signed, i first).
uint64_t ColumnKey(int i, int j)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(i) ^ 0x80000000u) << 32 |
           (static_cast<uint32_t>(j) ^ 0x80000000u);
}

} // namespace

int CQNLExtMCGrid::CalcCrossingPoints(CObjPtCloud* edgePoints, std::vector<int>& xList, std::vector<int>& yList,
                                      std::vector<int>& zList)
{
    const int threads = volume::Threads();
    std::vector<std::vector<CQNLPt>> points(threads);
    std::vector<std::vector<int>> lists(3 * threads);
    const bool ok = volume::ForBlocks(GetNumVoxels(), threads, [&](int t, long begin, long end) {
        for (long v = begin; v < end; ++v) {
            const CQNLVoxel& voxel = m_Voxels[v];
            const bool positive = voxel.dx > 0;
            for (int axis = 0; axis < 3; ++axis) {
                const int n = FindVoxelIndex(voxel.i + (axis == 0), voxel.j + (axis == 1), voxel.k + (axis == 2));
                if (n < 0 || (m_Voxels[n].dx > 0) == positive)
                    continue;
                const int m = m_CrossingMap[v * 3 + axis];
                if (m < 0)
                    continue;
                CQNLPt p = m_Crossings.m_Points[m];
                p.colour = 0xC0C0C0;
                p.state = static_cast<int>(v) * 3 + axis;
                points[t].push_back(p);
                lists[3 * t + axis].push_back(static_cast<int>(v));
            }
        }
    });
    if (!ok)
        return -1;
    for (int t = 0; t < threads; ++t) {
        edgePoints->m_Points.insert(edgePoints->m_Points.end(), points[t].begin(), points[t].end());
        xList.insert(xList.end(), lists[3 * t].begin(), lists[3 * t].end());
        yList.insert(yList.end(), lists[3 * t + 1].begin(), lists[3 * t + 1].end());
        zList.insert(zList.end(), lists[3 * t + 2].begin(), lists[3 * t + 2].end());
    }
    return 0;
}

CQNLExtMCGrid::CStateField::CStateField(const CQNLExtMCGrid& volume) : m_Volume(volume)
{
    const int n = volume.GetNumVoxels();
    m_Sorted.resize(n);
    for (int v = 0; v < n; ++v)
        m_Sorted[v] = v;
    const std::vector<CQNLVoxel>& voxels = volume.m_Voxels;
    std::sort(m_Sorted.begin(), m_Sorted.end(), [&](int a, int b) {
        const CQNLVoxel &x = voxels[a], &y = voxels[b];
        return std::tie(x.i, x.j, x.k) < std::tie(y.i, y.j, y.k);
    });
    for (int p = 0; p < n; ++p) {
        const CQNLVoxel& x = voxels[m_Sorted[p]];
        const uint64_t key = ColumnKey(x.i, x.j);
        if (m_ColumnKeys.empty() || m_ColumnKeys.back() != key) {
            m_ColumnKeys.push_back(key);
            m_ColumnStart.push_back(p);
        }
    }
    m_ColumnStart.push_back(n);
}

int CQNLExtMCGrid::CStateField::State(int i, int j, int k) const
{
    const std::vector<CQNLVoxel>& voxels = m_Volume.m_Voxels;
    const int stored = m_Volume.FindVoxelIndex(i, j, k);
    if (stored >= 0)
        return voxels[stored].dx > 0 ? 1 : -1;
    // The last voxel before (i, j, k): in its own column below k, else the last voxel of the
    // nearest earlier column.
    const uint64_t key = ColumnKey(i, j);
    const auto column = std::lower_bound(m_ColumnKeys.begin(), m_ColumnKeys.end(), key);
    int end = static_cast<int>(column - m_ColumnKeys.begin()); // columns before this one: [0, end)
    int before = -1;
    if (column != m_ColumnKeys.end() && *column == key) {
        const int c = end;
        auto first = m_Sorted.begin() + m_ColumnStart[c], last = m_Sorted.begin() + m_ColumnStart[c + 1];
        auto it = std::lower_bound(first, last, k, [&](int v, int kk) { return voxels[v].k < kk; });
        if (it != first)
            before = *(it - 1);
    }
    if (before < 0 && end > 0)
        before = m_Sorted[m_ColumnStart[end] - 1];
    return before >= 0 && voxels[before].dx <= 0 ? -1 : 1;
}

void CQNLExtMCGrid::CollectCrossedEdges(const CStateField& field, std::vector<CCrossedEdge> edges[3])
{
    const int threads = volume::Threads();
    std::vector<std::vector<CCrossedEdge>> lists(3 * threads);
    const bool ok = volume::ForBlocks(GetNumVoxels(), threads, [&](int t, long begin, long end) {
        for (long v = begin; v < end; ++v) {
            const CQNLVoxel& x = m_Voxels[v];
            const bool positive = x.dx > 0;
            for (int axis = 0; axis < 3; ++axis) {
                int up[3] = {x.i, x.j, x.k}, down[3] = {x.i, x.j, x.k};
                ++up[axis], --down[axis];
                const int u = FindVoxelIndex(up[0], up[1], up[2]);
                const bool upPositive = u >= 0 ? m_Voxels[u].dx > 0 : field.State(up[0], up[1], up[2]) > 0;
                if (upPositive != positive)
                    lists[3 * t + axis].push_back({{x.i, x.j, x.k}, axis, static_cast<int>(v), u, positive});
                // An edge whose lower end is not stored is found from its upper end.
                if (FindVoxelIndex(down[0], down[1], down[2]) < 0) {
                    const bool downPositive = field.State(down[0], down[1], down[2]) > 0;
                    if (downPositive != positive)
                        lists[3 * t + axis].push_back({{down[0], down[1], down[2]}, axis, -1, static_cast<int>(v),
                                                       downPositive});
                }
            }
        }
    });
    if (!ok)
        throw std::bad_alloc();
    for (int axis = 0; axis < 3; ++axis)
        for (int t = 0; t < threads; ++t)
            edges[axis].insert(edges[axis].end(), lists[3 * t + axis].begin(), lists[3 * t + axis].end());
}

void CQNLExtMCGrid::CollectSurfaceCells(const std::vector<CCrossedEdge> edges[3], std::vector<int>& cells)
{
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
        lo[a] = m_MinIdx[a], hi[a] = m_MinIdx[a] + m_Extent[a] - 1;
    CQNLCellTable listed(4 * (edges[0].size() + edges[1].size() + edges[2].size()));
    int count = static_cast<int>(cells.size()) / 3;
    // Per axis the two other axes; the four cells around an edge are offered at the offsets
    // (0, 0), (-1, 0), (-1, -1), (0, -1) of those axes.
    static const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    static const int offsets[4][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
    for (int axis = 0; axis < 3; ++axis) {
        const int a = others[axis][0], b = others[axis][1];
        for (const CCrossedEdge& e : edges[axis]) {
            if (e.p[a] == lo[a] || e.p[a] == hi[a] || e.p[b] == lo[b] || e.p[b] == hi[b])
                continue;
            for (const auto& o : offsets) {
                int c[3] = {e.p[0], e.p[1], e.p[2]};
                c[a] += o[0], c[b] += o[1];
                if (listed.Insert(c[0], c[1], c[2], count)) {
                    cells.insert(cells.end(), {c[0], c[1], c[2]});
                    ++count;
                }
            }
        }
    }
}

void CQNLExtMCGrid::CalcQuads(CObjTriMesh* mesh, const std::vector<int>& cells, const CQNLCellTable& table,
                              const std::vector<int>& firstVertex, const std::vector<CCrossedEdge> edges[3],
                              std::vector<CQuad>& quads)
{
    quads.clear();
    const int nCells = static_cast<int>(cells.size()) / 3;
    // The vertices of cell c are firstVertex[c] .. the next listed cell's first vertex.
    std::vector<int> lastVertex(nCells, 0);
    {
        int next = mesh->GetNumPoints();
        for (int c = nCells - 1; c >= 0; --c) {
            lastVertex[c] = next;
            if (firstVertex[c] >= 0)
                next = firstVertex[c];
        }
    }
    // Per pass: the other two axes, the lower end's offsets from the cell's minimum corner
    // (n = 0..3) and the cell edge numbers; the slot order runs around the edge so that the
    // quad faces its outside end.
    struct CPass {
        int a, b;
        int off[4][2];
        int edge[4];
    };
    const CPass passes[3] = {{1, 2, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 4, 6, 2}},
                             {0, 2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 1, 5, 7}},
                             {0, 1, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {8, 11, 10, 9}}};
    const int threads = volume::Threads();
    for (int axis = 0; axis < 3; ++axis) {
        const CPass& pass = passes[axis];
        const std::vector<CCrossedEdge>& list = edges[axis];
        std::vector<std::vector<CQuad>> perThread(threads);
        const bool ok = volume::ForBlocks(static_cast<long>(list.size()), threads, [&](int t, long begin, long end) {
            for (long n = begin; n < end; ++n) {
                const CCrossedEdge& e = list[n];
                CQuad quad{{-1, -1, -1, -1}, {e.p[0], e.p[1], e.p[2]}, axis, e.lowerPositive, -1,
                           e.lowerPositive ? e.lower : e.upper};
                if (e.lower >= 0 && e.upper >= 0)
                    quad.crossing = m_CrossingMap[3 * e.lower + axis];
                bool any = false;
                for (int s = 0; s < 4; ++s) {
                    int c[3] = {e.p[0], e.p[1], e.p[2]};
                    c[pass.a] -= pass.off[s][0], c[pass.b] -= pass.off[s][1];
                    const int cell = table.Find(c[0], c[1], c[2]);
                    if (cell < 0 || firstVertex[cell] < 0)
                        continue;
                    const int bit = 1 << pass.edge[s];
                    for (int q = firstVertex[cell]; q < lastVertex[cell]; ++q)
                        if (mesh->m_Points[q].state & bit) {
                            quad.v[e.lowerPositive ? s : 3 - s] = q;
                            any = true;
                            break;
                        }
                }
                if (any)
                    perThread[t].push_back(quad);
            }
        });
        if (!ok)
            throw std::bad_alloc();
        for (auto& l : perThread)
            quads.insert(quads.end(), l.begin(), l.end());
    }
}

int CQNLExtMCGrid::MeshDualMC(CObjTriMesh* mesh, bool subdivide)
{
    const int total = m_pMonitor->StartTimer();
    int timer = m_pMonitor->StartTimer();
    CObjPtCloud edgePoints;
    std::vector<int> lists[3];
    if (CalcCrossingPoints(&edgePoints, lists[0], lists[1], lists[2]) != 0)
        return -1;
    const int nVoxels = GetNumVoxels();
    std::vector<int> maps[3];
    for (auto& map : maps)
        map.assign(nVoxels, -1);
    const int nPoints = edgePoints.GetNumPoints();
#pragma omp parallel for schedule(static) num_threads(volume::Threads())
    for (int p = 0; p < nPoints; ++p) {
        const int s = edgePoints.m_Points[p].state;
        maps[s % 3][s / 3] = p;
    }
    m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(nPoints) + " points");

    // The state of every grid point, so that the cells and the quads see the same crossed
    // edges: a cell corner without a voxel takes its state from the field, and every crossed
    // edge lists its four cells, also where one end is not stored or no crossing was stored.
    timer = m_pMonitor->StartTimer();
    std::vector<int> cells;
    std::vector<CCrossedEdge> edges[3];
    std::unique_ptr<CStateField> field;
    try {
        field = std::make_unique<CStateField>(m_pStateSource ? *m_pStateSource : *this);
        CollectCrossedEdges(*field, edges);
        CollectSurfaceCells(edges, cells);
    } catch (...) {
        return -1;
    }
    const int nCells = static_cast<int>(cells.size()) / 3;
    m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(nCells) + " cubes intersecting surface");

    // The configuration of every cell from the state field, and the faces whose four crossed
    // edges both cells would join into one surface piece: those faces are split in both cells.
    const int threads = volume::Threads();
    std::vector<uint8_t> configs(nCells), splitFaces;
    std::unique_ptr<CQNLCellTable> table;
    try {
        const bool configured = volume::ForBlocks(nCells, threads, [&](int, long begin, long end) {
            static const int offsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
            for (long c = begin; c < end; ++c) {
                const int i = cells[3 * c], j = cells[3 * c + 1], k = cells[3 * c + 2];
                int config = 0;
                for (int q = 0; q < 8; ++q)
                    if (field->State(i + offsets[q][0], j + offsets[q][1], k + offsets[q][2]) > 0)
                        config |= 1 << q;
                configs[c] = static_cast<uint8_t>(config);
            }
        });
        if (!configured)
            return -1;
        table = std::make_unique<CQNLCellTable>(nCells);
        for (int c = 0; c < nCells; ++c)
            table->Insert(cells[3 * c], cells[3 * c + 1], cells[3 * c + 2], c);
        const int split = SplitJoinedFaces(cells, *table, configs, splitFaces);
        if (split > 0)
            m_pMonitor->LogFormat("  Split %d faces joined in both cells\n", split);
    } catch (...) {
        return -1;
    }

    // Dual vertices, one per component of every cell, in cell order.
    timer = m_pMonitor->StartTimer();
    std::vector<int> firstVertex(nCells, -1), owner(nCells, -1);
    std::vector<std::vector<CQNLPt>> vertices(threads);
    std::vector<std::vector<float>> means(threads); // clamped mean of each vertex's points
    std::atomic<int> multi{0}, corrected{0}, approximated{0}, outside{0};
    bool ok = true;
    if (nPoints > 0)
        ok = volume::ForBlocks(nCells, threads, [&](int t, long begin, long end) {
            CObjPtCloud component;
            std::vector<double> work;
            std::vector<int> split;
            for (long c = begin; c < end; ++c) {
                const int i = cells[3 * c], j = cells[3 * c + 1], k = cells[3 * c + 2];
                firstVertex[c] = static_cast<int>(vertices[t].size());
                owner[c] = t;
                const std::vector<int>* components = &ComponentMasks(configs[c]);
                if (splitFaces[c]) {
                    split = ComponentMasks(configs[c], splitFaces[c]);
                    components = &split;
                }
                if (components->size() > 1)
                    ++multi;
                const float c0[3] = {i * m_fResolution, j * m_fResolution, k * m_fResolution};
                for (int mask : *components) {
                    CQNLPt vertex;
                    vertex.colour = 0xC0C0C0;
                    vertex.state = mask;
                    GatherComponentPoints(vertex, i, j, k, maps[0].data(), maps[1].data(), maps[2].data(),
                                          edgePoints, component);
                    const int code = CalcDualVertex(component, c0, &vertex.x, work);
                    {
                        double sum[3] = {0, 0, 0};
                        for (const CQNLPt& p : component.m_Points)
                            sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
                        const double n = std::max<size_t>(1, component.m_Points.size());
                        const float eps = 0.01f * m_fResolution;
                        for (int a = 0; a < 3; ++a)
                            means[t].push_back(std::clamp(static_cast<float>(sum[a] / n), c0[a] + eps,
                                                          c0[a] + m_fResolution - eps));
                    }
                    if (IsFeatureVertex(component))
                        vertex.state |= kFeatureBit;
                    if (code == 1)
                        ++corrected;
                    else if (code == 2)
                        ++approximated;
                    else if (code == 3) {
                        ++outside;
                        vertex.state |= kOutsideBit;
                    } else if (code == -1) {
                        double sum[3] = {0, 0, 0};
                        for (const CQNLPt& p : component.m_Points)
                            sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
                        const double n = std::max<size_t>(1, component.m_Points.size());
                        vertex.x = static_cast<float>(sum[0] / n), vertex.y = static_cast<float>(sum[1] / n),
                        vertex.z = static_cast<float>(sum[2] / n);
                    }
                    vertices[t].push_back(vertex);
                }
            }
        });
    if (!ok)
        return -1;
    try {
        std::vector<int> offset(threads + 1, 0);
        for (int t = 0; t < threads; ++t)
            offset[t + 1] = offset[t] + static_cast<int>(vertices[t].size());
        mesh->m_Points.reserve(offset[threads]);
        for (int t = 0; t < threads; ++t)
            mesh->m_Points.insert(mesh->m_Points.end(), vertices[t].begin(), vertices[t].end());
        for (int c = 0; c < nCells; ++c)
            if (owner[c] >= 0)
                firstVertex[c] += offset[owner[c]];
        const int numDual = offset[threads];
        std::vector<float> vertexMeans;
        vertexMeans.reserve(3 * static_cast<size_t>(numDual));
        for (int t = 0; t < threads; ++t)
            vertexMeans.insert(vertexMeans.end(), means[t].begin(), means[t].end());
        m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(numDual) + " dual vertices, " +
                                          std::to_string(multi.load()) + " cubes with > 1 point, corrected: " +
                                          std::to_string(corrected.load()) +
                                          ", approx: " + std::to_string(approximated.load()) +
                                          ", outside: " + std::to_string(outside.load()));

        timer = m_pMonitor->StartTimer();
        std::vector<CQuad> quads;
        CalcQuads(mesh, cells, *table, firstVertex, edges, quads);
        m_pMonitor->LogElapsed(timer, "  Calculating " + std::to_string(quads.size()) + " quads");

        timer = m_pMonitor->StartTimer();
        int centres = 0;
        std::vector<int> centreCells;
        CalcTriangles(quads, subdivide, mesh, centres, &centreCells);
        m_pMonitor->LogElapsed(timer, "  Calculating " + std::to_string(mesh->GetNumTriangles()) + " triangles");

        // Vertex voxel list: the cell of each dual vertex, the positive voxel of each centre vertex.
        timer = m_pMonitor->StartTimer();
        m_VertexVoxels.assign(3 * static_cast<size_t>(mesh->GetNumPoints()), -1);
        int next = numDual;
        for (int c = nCells - 1; c >= 0; --c) {
            if (firstVertex[c] < 0)
                continue;
            for (int v = firstVertex[c]; v < next; ++v) {
                m_VertexVoxels[3 * v] = cells[3 * c];
                m_VertexVoxels[3 * v + 1] = cells[3 * c + 1];
                m_VertexVoxels[3 * v + 2] = cells[3 * c + 2];
            }
            next = firstVertex[c];
        }
        std::copy(centreCells.begin(), centreCells.end(), m_VertexVoxels.begin() + 3 * static_cast<size_t>(numDual));
        m_pMonitor->LogElapsed(timer, "Flagging vertices");
        m_SelfIntersectionMeans.swap(vertexMeans);
    } catch (...) {
        // Out of memory in the quad or triangle stage: the mesh goes back to empty.
        mesh->Clear();
        m_VertexVoxels.clear();
        return -1;
    }
    if (subdivide && m_VertexVoxels.size() == 3 * static_cast<size_t>(mesh->GetNumPoints())) {
        timer = m_pMonitor->StartTimer();
        const int moved = RepairSelfIntersections(mesh, m_SelfIntersectionMeans);
        m_pMonitor->LogElapsed(timer, "  Moved " + std::to_string(moved) + " feature vertices off self-intersections");
    }
    m_SelfIntersectionMeans.clear();
    timer = m_pMonitor->StartTimer();
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
    m_pMonitor->LogElapsed(timer, "  Normals");
    m_pMonitor->LogElapsed(total, "Meshing dual marching cubes");
    return 0;
}
