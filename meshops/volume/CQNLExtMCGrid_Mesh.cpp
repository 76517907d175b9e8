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

#include "core/CQNLMonitor.h"
#include "meshops/volume/VolumeParallel.h"

namespace {

// Open-addressing map from a cell's minimum corner to its index in the cell list.
class CCellTable {
public:
    explicit CCellTable(size_t cells)
    {
        size_t size = 16;
        while (size < 2 * cells + 16)
            size <<= 1;
        m_Keys.assign(size * 3, 0);
        m_Values.assign(size, -1);
        m_Mask = size - 1;
    }
    // Inserts the cell with the value; false when it was there already.
    bool Insert(int i, int j, int k, int value)
    {
        for (size_t s = Hash(i, j, k);; s = (s + 1) & m_Mask) {
            if (m_Values[s] < 0) {
                m_Keys[3 * s] = i, m_Keys[3 * s + 1] = j, m_Keys[3 * s + 2] = k;
                m_Values[s] = value;
                return true;
            }
            if (m_Keys[3 * s] == i && m_Keys[3 * s + 1] == j && m_Keys[3 * s + 2] == k)
                return false;
        }
    }
    int Find(int i, int j, int k) const
    {
        for (size_t s = Hash(i, j, k);; s = (s + 1) & m_Mask) {
            if (m_Values[s] < 0)
                return -1;
            if (m_Keys[3 * s] == i && m_Keys[3 * s + 1] == j && m_Keys[3 * s + 2] == k)
                return m_Values[s];
        }
    }

private:
    size_t Hash(int i, int j, int k) const
    {
        uint64_t h = static_cast<uint32_t>(i) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint32_t>(j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint32_t>(k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 29)) & m_Mask;
    }
    std::vector<int> m_Keys;
    std::vector<int> m_Values;
    size_t m_Mask = 0;
};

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

void CQNLExtMCGrid::CollectSurfaceCells(const std::vector<int>& xList, const std::vector<int>& yList,
                                        const std::vector<int>& zList, std::vector<int>& cells)
{
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
        lo[a] = m_MinIdx[a], hi[a] = m_MinIdx[a] + m_Extent[a] - 1;
    CCellTable listed(4 * (xList.size() + yList.size() + zList.size()));
    int count = static_cast<int>(cells.size()) / 3;
    auto offer = [&](int i, int j, int k) {
        if (listed.Insert(i, j, k, count)) {
            cells.push_back(i), cells.push_back(j), cells.push_back(k);
            ++count;
        }
    };
    // Per axis list: the two other axes, and the four cells around the edge in offer order
    // as offsets of those two axes.
    struct CFamily {
        const std::vector<int>* list;
        int a, b;
        int off[4][2];
    };
    const CFamily families[3] = {{&xList, 1, 2, {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}}},
                                 {&yList, 0, 2, {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}}},
                                 {&zList, 0, 1, {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}}}};
    for (const CFamily& f : families)
        for (int v : *f.list) {
            const CQNLVoxel& voxel = m_Voxels[v];
            int p[3] = {voxel.i, voxel.j, voxel.k};
            if (p[f.a] == lo[f.a] || p[f.a] == hi[f.a] || p[f.b] == lo[f.b] || p[f.b] == hi[f.b])
                continue;
            for (const auto& o : f.off) {
                int c[3] = {p[0], p[1], p[2]};
                c[f.a] += o[0], c[f.b] += o[1];
                offer(c[0], c[1], c[2]);
            }
        }
}

void CQNLExtMCGrid::CalcQuads(CObjTriMesh* mesh, const std::vector<int>& cells, const std::vector<int>& firstVertex,
                              std::vector<CQuad>& quads)
{
    quads.clear();
    const int nCells = static_cast<int>(cells.size()) / 3;
    CCellTable table(nCells);
    for (int c = 0; c < nCells; ++c)
        table.Insert(cells[3 * c], cells[3 * c + 1], cells[3 * c + 2], c);
    // The vertices of cell c are firstVertex[c] .. the next listed cell's first vertex.
    const int numVertices = mesh->GetNumPoints();
    std::vector<int> lastVertex(nCells, 0);
    {
        int next = numVertices;
        for (int c = nCells - 1; c >= 0; --c) {
            lastVertex[c] = next;
            if (firstVertex[c] >= 0)
                next = firstVertex[c];
        }
    }
    // Per pass: the other two axes, the lower end's offsets from the cell's minimum corner
    // (n = 0..3) and the cell edge numbers.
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
        std::vector<std::vector<CQuad>> perThread(threads);
        const bool ok = volume::ForBlocks(GetNumVoxels(), threads, [&](int t, long begin, long end) {
            for (long v = begin; v < end; ++v) {
                const CQNLVoxel& A = m_Voxels[v];
                const int n = FindVoxelIndex(A.i + (axis == 0), A.j + (axis == 1), A.k + (axis == 2));
                if (n < 0 || (m_Voxels[n].dx > 0) == (A.dx > 0))
                    continue;
                const bool aPositive = A.dx > 0;
                CQuad quad{{-1, -1, -1, -1}, aPositive ? static_cast<int>(v) : n, aPositive ? n : static_cast<int>(v)};
                bool any = false;
                for (int s = 0; s < 4; ++s) {
                    int c[3] = {A.i, A.j, A.k};
                    c[pass.a] -= pass.off[s][0], c[pass.b] -= pass.off[s][1];
                    const int cell = table.Find(c[0], c[1], c[2]);
                    if (cell < 0 || firstVertex[cell] < 0)
                        continue;
                    const int bit = 1 << pass.edge[s];
                    for (int q = firstVertex[cell]; q < lastVertex[cell] && q < firstVertex[cell] + 4; ++q)
                        if (mesh->m_Points[q].state & bit) {
                            quad.v[aPositive ? s : 3 - s] = q;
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
        for (auto& list : perThread)
            quads.insert(quads.end(), list.begin(), list.end());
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

    timer = m_pMonitor->StartTimer();
    std::vector<int> cells;
    CollectSurfaceCells(lists[0], lists[1], lists[2], cells);
    const int nCells = static_cast<int>(cells.size()) / 3;
    m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(nCells) + " cubes intersecting surface");

    // Dual vertices, one per component of every cell, in cell order.
    timer = m_pMonitor->StartTimer();
    const int threads = volume::Threads();
    std::vector<int> firstVertex(nCells, -1), owner(nCells, -1);
    std::vector<std::vector<CQNLPt>> vertices(threads);
    std::atomic<int> multi{0}, corrected{0}, approximated{0}, outside{0};
    bool ok = true;
    if (nPoints > 0)
        ok = volume::ForBlocks(nCells, threads, [&](int t, long begin, long end) {
            CObjPtCloud component;
            std::vector<double> work;
            for (long c = begin; c < end; ++c) {
                const int i = cells[3 * c], j = cells[3 * c + 1], k = cells[3 * c + 2];
                static const int offsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
                const CQNLVoxel* corners[8];
                for (int q = 0; q < 8; ++q)
                    corners[q] = FindVoxel(i + offsets[q][0], j + offsets[q][1], k + offsets[q][2]);
                float signs[8];
                CalcCornerSigns(corners, signs);
                int config = 0;
                for (int q = 0; q < 8; ++q)
                    if (signs[q] > 0)
                        config |= 1 << q;
                firstVertex[c] = static_cast<int>(vertices[t].size());
                owner[c] = t;
                const std::vector<int>& components = ComponentMasks(config);
                if (components.size() > 1)
                    ++multi;
                const float c0[3] = {i * m_fResolution, j * m_fResolution, k * m_fResolution};
                for (int mask : components) {
                    CQNLPt vertex;
                    vertex.colour = 0xC0C0C0;
                    vertex.state = mask;
                    GatherComponentPoints(vertex, i, j, k, maps[0].data(), maps[1].data(), maps[2].data(),
                                          edgePoints, component);
                    const int code = CalcDualVertex(component, c0, &vertex.x, work);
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
        m_pMonitor->LogElapsed(timer, "  Calculated " + std::to_string(numDual) + " dual vertices, " +
                                          std::to_string(multi.load()) + " cubes with > 1 point, corrected: " +
                                          std::to_string(corrected.load()) +
                                          ", approx: " + std::to_string(approximated.load()) +
                                          ", outside: " + std::to_string(outside.load()));

        timer = m_pMonitor->StartTimer();
        std::vector<CQuad> quads;
        CalcQuads(mesh, cells, firstVertex, quads);
        m_pMonitor->LogElapsed(timer, "  Calculating " + std::to_string(quads.size()) + " quads");

        timer = m_pMonitor->StartTimer();
        int centres = 0;
        CalcTriangles(quads, subdivide, mesh, centres);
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
        for (int v = numDual; v < mesh->GetNumPoints(); ++v) {
            const CQNLVoxel& voxel = m_Voxels[mesh->m_Points[v].state];
            m_VertexVoxels[3 * v] = voxel.i, m_VertexVoxels[3 * v + 1] = voxel.j, m_VertexVoxels[3 * v + 2] = voxel.k;
        }
        m_pMonitor->LogElapsed(timer, "Flagging vertices");
    } catch (...) {
        // Out of memory in the quad or triangle stage: the mesh goes back to empty.
        mesh->Clear();
        m_VertexVoxels.clear();
        return -1;
    }
    timer = m_pMonitor->StartTimer();
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
    m_pMonitor->LogElapsed(timer, "  Normals");
    m_pMonitor->LogElapsed(total, "Meshing dual marching cubes");
    return 0;
}
