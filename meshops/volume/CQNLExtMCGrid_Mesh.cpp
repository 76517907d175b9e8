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
#include <parallel/algorithm>

#include "core/services/CQNLMonitor.h"
#include "meshops/volume/CQNLCellTable.h"
#include "meshops/volume/CQNLVoxelColumns.h"
#include "meshops/volume/VolumeParallel.h"

namespace {

// A neighbour column walked in step with a column's voxels: the voxel of this volume at each
// height and the state there, from the state source when the volume is a part of one.
class CNeighbourProbe {
public:
    CNeighbourProbe(const CQNLVoxelColumns& stored, const CQNLVoxelColumns& field, int i, int j)
        : m_Stored(stored, i, j), m_Same(&stored == &field)
    {
        if (!m_Same)
            m_Field = CQNLVoxelColumns::CWalker(field, i, j);
    }
    // The voxel at height k (-1 when not stored) and the state there; k never decreases.
    int At(int k, int& state)
    {
        const int voxel = m_Stored.At(k, state);
        if (!m_Same)
            m_Field.At(k, state);
        return voxel;
    }

private:
    CQNLVoxelColumns::CWalker m_Stored, m_Field;
    bool m_Same;
};

} // namespace

void CQNLExtMCGrid::CollectCrossedEdges(const CQNLVoxelColumns& stored, const CQNLVoxelColumns& field,
                                        std::vector<CCrossedEdge> edges[3])
{
    // Column by column: the x and y neighbours of a column's voxels lie in four neighbour
    // columns walked upward in step, the z neighbours in the column itself.
    const bool same = &stored == &field;
    const int threads = volume::Threads();
    std::vector<std::vector<CCrossedEdge>> lists(3 * threads);
    const bool ok = volume::ForBlocks(stored.Count(), threads, [&](int t, long begin, long end) {
        for (long c = begin; c < end; ++c) {
            const int i = stored.ColumnI(c), j = stored.ColumnJ(c);
            CNeighbourProbe up[2] = {{stored, field, i + 1, j}, {stored, field, i, j + 1}};
            CNeighbourProbe down[2] = {{stored, field, i - 1, j}, {stored, field, i, j - 1}};
            const int first = stored.First(c), last = stored.End(c);
            for (int p = first; p < last; ++p) {
                const int v = stored.Voxel(p), k = stored.K(p);
                const bool positive = stored.Sign(p) > 0;
                for (int axis = 0; axis < 3; ++axis) {
                    int u, d, upState, downState;
                    if (axis < 2) {
                        u = up[axis].At(k, upState);
                        d = down[axis].At(k, downState);
                    } else {
                        u = p + 1 < last && stored.K(p + 1) == k + 1 ? stored.Voxel(p + 1) : -1;
                        d = p > first && stored.K(p - 1) == k - 1 ? stored.Voxel(p - 1) : -1;
                        if (u >= 0)
                            upState = stored.Sign(p + 1);
                        else
                            upState = same ? stored.Sign(p) : field.State(i, j, k + 1);
                        if (!same)
                            downState = field.State(i, j, k - 1);
                        else
                            downState = p > first ? stored.Sign(p - 1) : stored.EntryState(static_cast<int>(c));
                    }
                    if ((upState > 0) != positive)
                        lists[3 * t + axis].push_back({{i, j, k}, axis, v, u, positive});
                    // An edge whose lower end is not stored is found from its upper end.
                    if (d < 0 && (downState > 0) != positive)
                        lists[3 * t + axis].push_back(
                            {{i - (axis == 0), j - (axis == 1), k - (axis == 2)}, axis, -1, v, downState > 0});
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

int CQNLExtMCGrid::CalcCrossingPoints(const std::vector<CCrossedEdge> edges[3], CObjPtCloud* edgePoints,
                                      std::vector<int> maps[3])
{
    const int threads = volume::Threads();
    for (int axis = 0; axis < 3; ++axis)
        maps[axis].assign(GetNumVoxels(), -1);
    for (int axis = 0; axis < 3; ++axis) {
        const std::vector<CCrossedEdge>& list = edges[axis];
        std::vector<std::vector<CQNLPt>> points(threads);
        const bool ok = volume::ForBlocks(static_cast<long>(list.size()), threads, [&](int t, long begin, long end) {
            for (long n = begin; n < end; ++n) {
                const CCrossedEdge& e = list[n];
                if (e.lower < 0 || e.upper < 0)
                    continue;
                const int m = m_CrossingMap[3 * e.lower + axis];
                if (m < 0)
                    continue;
                CQNLPt p = m_Crossings.m_Points[m];
                p.colour = 0xC0C0C0;
                p.state = 3 * e.lower + axis;
                points[t].push_back(p);
            }
        });
        if (!ok)
            return -1;
        for (const auto& block : points)
            for (const CQNLPt& p : block) {
                maps[axis][p.state / 3] = edgePoints->GetNumPoints();
                edgePoints->m_Points.push_back(p);
            }
    }
    return 0;
}

void CQNLExtMCGrid::CollectSurfaceCells(const std::vector<CCrossedEdge> edges[3], std::vector<int>& cells)
{
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
        lo[a] = m_MinIdx[a], hi[a] = m_MinIdx[a] + m_Extent[a] - 1;
    // The four cells around every edge as keys, sorted: the cells in lexicographic order.
    // Per axis the two other axes; the cells lie at the offsets (0, 0), (-1, 0), (-1, -1),
    // (0, -1) of those axes.
    static const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    static const int offsets[4][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
    const CQNLCellKeys keys(m_MinIdx);
    const int threads = volume::Threads();
    std::vector<std::vector<uint64_t>> offered(threads);
    for (int axis = 0; axis < 3; ++axis) {
        const int a = others[axis][0], b = others[axis][1];
        const std::vector<CCrossedEdge>& list = edges[axis];
        const bool ok = volume::ForBlocks(static_cast<long>(list.size()), threads, [&](int t, long begin, long end) {
            for (long n = begin; n < end; ++n) {
                const CCrossedEdge& e = list[n];
                if (e.p[a] == lo[a] || e.p[a] == hi[a] || e.p[b] == lo[b] || e.p[b] == hi[b])
                    continue;
                for (const auto& o : offsets) {
                    int c[3] = {e.p[0], e.p[1], e.p[2]};
                    c[a] += o[0], c[b] += o[1];
                    offered[t].push_back(keys.Key(c[0], c[1], c[2]));
                }
            }
        });
        if (!ok)
            throw std::bad_alloc();
    }
    std::vector<uint64_t> all;
    {
        size_t total = 0;
        for (const auto& list : offered)
            total += list.size();
        all.reserve(total);
        for (auto& list : offered) {
            all.insert(all.end(), list.begin(), list.end());
            std::vector<uint64_t>().swap(list);
        }
    }
    __gnu_parallel::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const size_t base = cells.size();
    cells.resize(base + 3 * all.size());
#pragma omp parallel for schedule(static) num_threads(threads)
    for (long n = 0; n < static_cast<long>(all.size()); ++n)
        keys.Cell(all[n], &cells[base + 3 * n]);
}

void CQNLExtMCGrid::CalcCellConfigurations(const std::vector<int>& cells, const CQNLVoxelColumns& stored,
                                           const CQNLVoxelColumns& field, std::vector<uint8_t>& configs,
                                           std::vector<int>& corners)
{
    // The cells come column by column in ascending k: the four columns of a cell's corners
    // are walked upward once per column of cells.
    const long nCells = static_cast<long>(cells.size()) / 3;
    configs.assign(nCells, 0);
    corners.assign(8 * nCells, -1);
    // Corner q of a cell lies in column (i + dx, j + dy) of the probe below at height k or k + 1.
    static const int probeOf[8] = {0, 1, 3, 2, 0, 1, 3, 2};
    const bool ok = volume::ForBlocks(nCells, volume::Threads(), [&](int, long begin, long end) {
        std::vector<CNeighbourProbe> probes;
        for (long c = begin; c < end; ++c) {
            const int i = cells[3 * c], j = cells[3 * c + 1], k = cells[3 * c + 2];
            if (c == begin || cells[3 * c - 3] != i || cells[3 * c - 2] != j) {
                probes.clear();
                for (int q = 0; q < 4; ++q)
                    probes.emplace_back(stored, field, i + (q & 1), j + (q >> 1));
            }
            // Corners 0..3 at height k, then 4..7 at k + 1: each probe walks upward.
            int states[8];
            int config = 0;
            for (int level = 0; level < 2; ++level)
                for (int q = 4 * level; q < 4 * level + 4; ++q) {
                    corners[8 * c + q] = probes[probeOf[q]].At(k + level, states[q]);
                    if (states[q] > 0)
                        config |= 1 << q;
                }
            configs[c] = static_cast<uint8_t>(config);
        }
    });
    if (!ok)
        throw std::bad_alloc();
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
    // The voxels by columns, and the state of every grid point, so that the cells and the
    // quads see the same crossed edges: a cell corner without a voxel takes its state from the
    // field, and every crossed edge lists its four cells, also where one end is not stored or
    // no crossing was stored. A part of a volume takes the states from the whole one.
    CObjPtCloud edgePoints;
    std::vector<int> maps[3];
    std::vector<int> cells, corners;
    std::vector<CCrossedEdge> edges[3];
    std::unique_ptr<CQNLVoxelColumns> stored, source;
    try {
        stored = std::make_unique<CQNLVoxelColumns>(*this);
        if (m_pStateSource)
            source = std::make_unique<CQNLVoxelColumns>(*m_pStateSource);
        CollectCrossedEdges(*stored, source ? *source : *stored, edges);
        if (CalcCrossingPoints(edges, &edgePoints, maps) != 0)
            return -1;
    } catch (...) {
        return -1;
    }
    const int nPoints = edgePoints.GetNumPoints();
    m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(nPoints) + " points");

    timer = m_pMonitor->StartTimer();
    try {
        CollectSurfaceCells(edges, cells);
    } catch (...) {
        return -1;
    }
    const int nCells = static_cast<int>(cells.size()) / 3;
    m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(nCells) + " cubes intersecting surface");

    // The configuration of every cell from the state field, and the faces whose four crossed
    // edges both cells would join into one surface piece: those faces are split in both cells.
    const int threads = volume::Threads();
    std::vector<uint8_t> configs, splitFaces;
    std::unique_ptr<CQNLCellTable> table;
    try {
        CalcCellConfigurations(cells, *stored, source ? *source : *stored, configs, corners);
        stored.reset();
        source.reset();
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
                    GatherComponentPoints(vertex, &corners[8 * c], maps[0].data(), maps[1].data(),
                                          maps[2].data(), edgePoints, component);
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
