// One block of the block-parallel CT meshing: active cells (the surface crosses them), local
// subvoxel refinement around them and their triangulation with shared edge vertices.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "meshing/ct/CQNLCTMeshing.h"
#include "meshing/ct/CellCorners.h"
#include "meshing/ct/CellMasks.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjTriMesh.h"

using Block = CQNLCTMeshing::CCTMeshBlock;

// Appends the voxel's record with its unrefined value and enters its index in m_IndexMap. The map
// must already cover the block and the voxel must have no record yet: a second call would redirect
// the map to a new record and lose the values and edge vertices of the first. The append may move
// m_Records, so no reference into it survives this call.
int Block::AddRecord(int c, int r, int k, float fullScale)
{
    CActiveVoxel record;
    record.column = uint16_t(c);
    record.row = uint16_t(r);
    record.slice = uint16_t(k);
    record.value = float(uint16_t(m_Volume.Voxel(c, r, k))) / fullScale;
    m_Records.push_back(record);
    const int index = int(m_Records.size()) - 1;
    m_IndexMap[VoxelIndex(c, r, k)] = index;
    return index;
}

float Block::LocalThreshold(std::vector<float>& samples, int dark, int bright)
{
    const int n = int(samples.size());
    if (n == 0)
        return -1;
    // One sample on each side needs only the extremes, so the sort is spared and the samples keep
    // their order.
    if (dark == 1 && bright == 1)
        return (*std::min_element(samples.begin(), samples.end()) + *std::max_element(samples.begin(), samples.end())) / 2;
    std::sort(samples.begin(), samples.end());
    auto mean = [&](int count, bool fromTop) {
        if (count == 1)
            return fromTop ? samples.back() : samples.front();
        // The two means never share a sample: of 6 sorted samples 10, 20, 30, 200, 210, 220 each
        // side takes at most (6 - 1) / 2 = 2, so counts of 2 or more give 15 and 215 and the
        // threshold 115.
        count = std::min(count, (n - 1) / 2);
        if (count <= 0)
            return 0.0f;
        double sum = 0;
        for (int i = 0; i < count; ++i)
            sum += fromTop ? samples[size_t(n - 1 - i)] : samples[size_t(i)];
        return float(sum / count);
    };
    return (mean(dark, false) + mean(bright, true)) / 2;
}

int Block::GetEdgeVertex(int c, int r, int k, int edge, int newIndex)
{
    int di, dj, dk, slot;
    CMCGrid::EdgeOwner(edge, di, dj, dk, slot);
    const int record = m_IndexMap[VoxelIndex(c + di, r + dj, k + dk)];
    // An owner without a record has nowhere to keep the vertex, so it would not be shared.
    // MeshBlock passes on only cells whose eight corners all have records.
    if (record < 0)
        return newIndex;
    int32_t& stored = m_Records[size_t(record)].edge[slot];
    if (stored < 0)
        stored = newIndex;
    return stored;
}

void Block::StoreCell(CObjTriMesh& mesh, int c, int r, int k, const std::vector<CQNLPt>& points,
                      const std::vector<CQNLMeshTri>& triangles)
{
    m_CellMap.resize(points.size());
    for (size_t p = 0; p < points.size(); ++p) {
        const int count = mesh.GetNumPoints();
        // The point count is the index the next AddPoint will give. Getting it back means the edge
        // had no vertex yet and the point must be added now; a smaller index is a vertex made
        // earlier, and the point is dropped.
        m_CellMap[p] = GetEdgeVertex(c, r, k, points[p].state, count);
        if (m_CellMap[p] == count)
            mesh.AddPoint(points[p]);
    }
    for (CQNLMeshTri tri : triangles) {
        for (int& v : tri.v)
            v = m_CellMap[size_t(v)];
        mesh.AddTriangle(tri);
    }
}

void Block::SetCellGrid(CMarchingCubes33& mc) const
{
    const float origin[3] = {m_fXOrigin, m_fYOrigin, m_fZOrigin};
    mc.SetGrid(m_fPixelSize, m_fPixelSize, m_fSliceDistance, origin);
}

void Block::MeshBlock(int depth, float calibration, int dark, int bright, CObjTriMesh& mesh)
{
    const int W = m_Volume.GetWidth(), H = m_Volume.GetHeight(), S = m_Volume.GetFilledSlices();
    const float F = m_Volume.GetBytesPerVoxel() == 1 ? 255.0f : 65535.0f;
    std::array<std::array<int, 3>, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] = {kCorner[i][0], kCorner[i][1], kCorner[i][2]};
    m_Volume.SetCornerOffsets(corners);
    if (depth == 0) {
        MeshVolumeCells(mesh);
        return;
    }
    const size_t voxels = size_t(W) * size_t(H) * size_t(S);
    m_Records.clear();
    m_Records.reserve(voxels * 3 / 100 + 10000);
    if (m_bVerbose)
        CQNLMonitor::GetInstance()->LogFormat("Reserving %d voxels\n", int(voxels * 3 / 100));
    // Every voxel starts without a record (-1), which the tests for a negative index below rely
    // on.
    m_IndexMap.assign(voxels, -1);
    ForActiveCellsOfLayers(m_Volume.GetVoxels(), W, H, 0, S - 1, CGreyLevelSides(F * m_fThreshold), m_Scratch.sides, m_Scratch.masks,
                           [&](int i, int j, int k) { AddRecord(i, j, k, F); }, [](int) {});

    // Refinement around each active cell.
    const size_t active = m_Records.size();
    std::vector<float> samples;
    samples.reserve(size_t(8) * depth * depth * depth + 10000);
    const int size[3] = {W, H, S};
    for (size_t n = 0; n < active; ++n) {
        // Copied, as AddRecord below may move the records.
        const int v[3] = {m_Records[n].column, m_Records[n].row, m_Records[n].slice};
        int lo[3], hi[3], slo[3], shi[3];
        for (int a = 0; a < 3; ++a) {
            // Two windows, both clipped to the block: records are made for v - depth to v + depth
            // + 1, samples taken from v - depth + 1 to v + depth. For depth 2 and v = 10 that is 8
            // to 13 and 9 to 12. The extra voxel on each side gives every cell touching a refined
            // voxel its eight corners, except at the block's border.
            lo[a] = std::max(0, v[a] - depth);
            hi[a] = std::min(size[a], v[a] + depth + 2);
            slo[a] = std::max(0, v[a] - depth + 1);
            shi[a] = std::min(size[a], v[a] + depth + 1);
        }
        for (int k = lo[2]; k < hi[2]; ++k)
            for (int j = lo[1]; j < hi[1]; ++j)
                for (int i = lo[0]; i < hi[0]; ++i)
                    if (m_IndexMap[VoxelIndex(i, j, k)] < 0)
                        AddRecord(i, j, k, F);
        if (slo[0] >= shi[0] || slo[1] >= shi[1] || slo[2] >= shi[2])
            continue;
        samples.clear();
        for (int k = slo[2]; k < shi[2]; ++k)
            for (int j = slo[1]; j < shi[1]; ++j)
                for (int i = slo[0]; i < shi[0]; ++i)
                    samples.push_back(float(uint16_t(m_Volume.Voxel(i, j, k))));
        // Taken from the raw voxels, not the refined values, so the order of the cells does not
        // feed back into the thresholds.
        const float K = LocalThreshold(samples, dark, bright);
        for (int k = slo[2]; k < shi[2]; ++k)
            for (int j = slo[1]; j < shi[1]; ++j)
                for (int i = slo[0]; i < shi[0]; ++i) {
                    CActiveVoxel& r = m_Records[size_t(m_IndexMap[VoxelIndex(i, j, k)])];
                    const float g = float(uint16_t(m_Volume.Voxel(i, j, k)));
                    // Shifts the grey value so that the local threshold K falls on the global one
                    // (at calibration 1), then averages over all windows covering the voxel. With
                    // threshold 0.5, F = 255, K = 102 and g = 153 the first window gives 0.5 - 0.4
                    // + 0.6 = 0.7, replacing the raw value as count is 0; a second giving 0.5
                    // makes it (0.5 + 0.7) / 2 = 0.6.
                    r.value = ((m_fThreshold - K / F + g / F) * calibration + float(r.count) * r.value) / float(r.count + 1);
                    ++r.count;
                }
    }

    // Triangulation of the cells of the meshing range.
    mesh.m_Triangles.reserve(mesh.m_Triangles.size() + 3 * active);
    mesh.m_Points.reserve(mesh.m_Points.size() + active * 3 / 2);
    if (m_bVerbose)
        CQNLMonitor::GetInstance()->LogFormat("Reserving %d tris, %d points\n", int(3 * active), int(active * 3 / 2));
    CMarchingCubes33 mc;
    SetCellGrid(mc);
    std::vector<CQNLPt>& points = m_CellPoints;
    std::vector<CQNLMeshTri>& triangles = m_CellTriangles;
    // Runs over all records, not just the active ones, because refined values can move the surface
    // into neighbouring cells.
    for (size_t n = 0; n < m_Records.size(); ++n) {
        const int i = m_Records[n].column, j = m_Records[n].row, k = m_Records[n].slice;
        // A cell needs the next voxel on each axis, so slices 0 to 9 (end 10) give the layers 0 to
        // 8. Records outside the meshing range only supply corner values.
        if (i >= W - 1 || j >= H - 1 || k < m_nMeshingStart || k >= m_nMeshingEnd - 1)
            continue;
        float values[8];
        bool complete = true;
        for (int c = 0; c < 8 && complete; ++c) {
            const int record = m_IndexMap[VoxelIndex(i + kCorner[c][0], j + kCorner[c][1], k + kCorner[c][2])];
            if (record < 0) {
                complete = false;
                break;
            }
            // Measured from the threshold, so the surface lies at zero.
            const float value = m_Records[size_t(record)].value - m_fThreshold;
            values[c] = CellCornerValue(value);
        }
        if (!complete)
            continue;
        points.clear();
        triangles.clear();
        mc.PolygoniseGridCell(i, j, k, values, points, triangles);
        StoreCell(mesh, i, j, k, points, triangles);
    }
    if (m_bVerbose)
        CQNLMonitor::GetInstance()->LogFormat("Voxels: %d, tris: %d, points: %d\n", int(m_Records.size()), mesh.GetNumTriangles(),
                              mesh.GetNumPoints());
}
