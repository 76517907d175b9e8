// Depth 0 of the block CT meshing: the cells of a block triangulated from the grey values as
// they are, in pieces of consecutive cell layers that threads mesh side by side, joined in
// order into the block mesh the whole range would give.
#include <algorithm>
#include <numeric>
#include <type_traits>

#include "meshing/ct/CQNLCTMeshing.h"
#include "meshing/ct/CellCorners.h"
#include "meshing/ct/CellMasks.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjTriMesh.h"
#include "platform/LargePages.h"

using Block = CQNLCTMeshing::CCTMeshBlock;

template <class Voxel>
void Block::MeshRawCells(const Voxel* voxels, int W, int H, float F, CCellScratch& scratch, CCellPiece& piece) const
{
    piece.points.clear();
    piece.triangles.clear();
    MeshRawCells(voxels, W, H, F, scratch, piece, piece.points, piece.triangles, false);
}

template <class Voxel>
void Block::MeshRawCells(const Voxel* voxels, int W, int H, float F, CCellScratch& scratch, CCellPiece& piece,
                         std::vector<CCellVertex>& points, std::vector<CCellTriangle>& triangles, bool large) const
{
    const CGreyLevelSides level(F * m_fThreshold);
    // A corner's value from its grey value: one-byte voxels look it up in a table of the 256
    // values computed as below.
    auto cornerValue = [F, this](unsigned grey) { return CellCornerValue(float(uint16_t(grey)) / F - m_fThreshold); };
    float byteValues[256];
    if constexpr (std::is_same_v<Voxel, unsigned char>)
        for (unsigned g = 0; g < 256; ++g)
            byteValues[g] = cornerValue(g);
    // Each case's crossed edges and triangle row, at hand for every cell.
    uint16_t crossedEdges[256];
    const int8_t* triangleRows[256];
    for (int c = 0; c < 256; ++c) {
        crossedEdges[c] = CMarchingCubes33::CrossedEdges(c);
        triangleRows[c] = CMarchingCubes33::TriangleRow(c);
    }
    // The vertices on the x and y edges of voxel slices k and k + 1 (layers k & 1 and
    // (k + 1) & 1), and on the z edges of voxel rows j and j + 1 of cell layer k (ring rows
    // j & 1 and (j + 1) & 1). The layers and the ring stay all -1 between cell layers, pieces
    // and blocks.
    constexpr size_t kSlots = CCellScratch::kSlotsPerVoxel;
    const size_t layer = size_t(W) * size_t(H) * kSlots;
    for (int l = 0; l < 2; ++l)
        if (scratch.edgeLayers[l].size() != layer) {
            scratch.edgeLayers[l].clear();
            QnlLargePages::Resize(scratch.edgeLayers[l], layer, -1);
            scratch.written[l].clear();
        }
    if (scratch.zRows.size() != 2 * size_t(W)) {
        scratch.zRows.assign(2 * size_t(W), -1);
        scratch.zWritten[0].clear();
        scratch.zWritten[1].clear();
    }
    auto clearLayer = [&scratch](int l) {
        for (uint32_t e : scratch.written[l])
            scratch.edgeLayers[l][e] = -1;
        scratch.written[l].clear();
    };
    auto clearRingRow = [&scratch](int r) {
        for (uint32_t e : scratch.zWritten[r])
            scratch.zRows[e] = -1;
        scratch.zWritten[r].clear();
    };
    CMarchingCubes33 mc;
    SetCellGrid(mc);
    const size_t first = points.size();
    piece.bottom.clear();
    piece.top.clear();
    const size_t slice = size_t(W) * size_t(H);
    size_t offsets[8];
    for (int c = 0; c < 8; ++c)
        offsets[c] = size_t(kCorner[c][0]) + size_t(kCorner[c][1]) * size_t(W) + size_t(kCorner[c][2]) * slice;
    // Each x or y cube edge's slot: in the layer of the cell's lower or upper slice, at an offset
    // from the slots of the cell's corner 0; each z edge's: in the ring row of its voxel row.
    int edgeLayer[12], edgeAxis[12], edgeRow[12], edgeColumn[12];
    size_t edgeSlot[12];
    for (int e = 0; e < 12; ++e) {
        int di, dj, dk, slot;
        CMCGrid::EdgeOwner(e, di, dj, dk, slot);
        edgeLayer[e] = dk;
        edgeAxis[e] = slot;
        edgeRow[e] = dj;
        edgeColumn[e] = di;
        edgeSlot[e] = slot == 2 ? 0 : (size_t(dj) * size_t(W) + size_t(di)) * kSlots + size_t(slot);
    }
    const int k0 = piece.firstLayer;
    int ringLayer = -1, ringRow = -1;  // the cell row whose z edges the ring holds
    ForActiveCellsOfLayers(voxels, W, H, k0, piece.endLayer, level, scratch.sides, scratch.masks, [&](int i, int j, int k) {
        if (k != ringLayer || j != ringRow) {
            // Voxel row j - 1 is no cell's from here on; after a gap neither ring row holds
            // this cell row's z edges.
            const bool next = k == ringLayer && j == ringRow + 1;
            clearRingRow((j + 1) & 1);
            if (!next)
                clearRingRow(j & 1);
            ringLayer = k;
            ringRow = j;
        }
        int32_t* layers[2] = {scratch.edgeLayers[k & 1].data(), scratch.edgeLayers[(k + 1) & 1].data()};
        const Voxel* cell = voxels + size_t(k) * slice + size_t(j) * size_t(W) + size_t(i);
        float values[8];
        int caseIndex = 0;
        for (int c = 0; c < 8; ++c) {
            if constexpr (std::is_same_v<Voxel, unsigned char>)
                values[c] = byteValues[cell[offsets[c]]];
            else
                values[c] = cornerValue(unsigned(cell[offsets[c]]));
            caseIndex |= int(values[c] < 0) << c;
        }
        if (caseIndex == 0 || caseIndex == 255)
            return;
        // The vertices of the crossed edges in ascending edge order, new ones appended.
        const size_t base = (size_t(j) * size_t(W) + size_t(i)) * kSlots;
        int vertex[12];
        float corner0[3];
        bool cornerSet = false;
        for (unsigned crossed = crossedEdges[caseIndex]; crossed != 0; crossed &= crossed - 1) {
            const int e = __builtin_ctz(crossed);
            const bool z = edgeAxis[e] == 2;
            const int ring = (j + edgeRow[e]) & 1;
            const size_t at = z ? size_t(ring) * size_t(W) + size_t(i + edgeColumn[e]) : base + edgeSlot[e];
            int32_t& stored = z ? scratch.zRows[at] : layers[edgeLayer[e]][at];
            if (stored < 0) {
                if (!cornerSet) {
                    mc.GridCorner(i, j, k, corner0);
                    cornerSet = true;
                }
                stored = int(points.size() - first);
                if (large && points.size() == points.capacity())
                    QnlLargePages::ReserveForAppending(points, 1);
                CQNLPt p;
                mc.EdgeVertex(corner0, values, e, p);
                points.push_back(CCellVertex::Of(p));
                if (z) {
                    scratch.zWritten[ring].push_back(uint32_t(at));
                } else {
                    scratch.written[(k + edgeLayer[e]) & 1].push_back(uint32_t(at));
                    if (k == k0 && edgeLayer[e] == 0)
                        piece.bottom.emplace_back(uint32_t(at), stored);
                }
            }
            vertex[e] = stored;
        }
        const int8_t* row = triangleRows[caseIndex];
        if (large && triangles.size() + 5 > triangles.capacity())
            QnlLargePages::ReserveForAppending(triangles, 5);
        for (int s = 0; s < 15 && row[s] >= 0; s += 3) {
            CCellTriangle& tri = triangles.emplace_back();
            for (int c = 0; c < 3; ++c)
                tri.v[c] = vertex[row[s + c]];
        }
    }, [&](int k) { clearLayer(k & 1); });  // slice k is no cell's corner from here on
    // What is left in the layers are the vertices on the piece's last slice.
    const int top = piece.endLayer & 1;
    for (uint32_t e : scratch.written[top])
        piece.top.emplace_back(e, scratch.edgeLayers[top][e]);
    clearLayer(0);
    clearLayer(1);
    clearRingRow(0);
    clearRingRow(1);
}

void Block::PlanPieces(int slices, int count)
{
    const int k0 = std::max(m_nMeshingStart, 0), k1 = std::max(k0, std::min(m_nMeshingEnd - 1, slices - 1));
    count = std::clamp(count, 1, std::max(1, k1 - k0));
    m_Pieces.resize(size_t(count));
    for (int p = 0; p < count; ++p) {
        m_Pieces[size_t(p)].firstLayer = k0 + int(int64_t(k1 - k0) * p / count);
        m_Pieces[size_t(p)].endLayer = k0 + int(int64_t(k1 - k0) * (p + 1) / count);
    }
}

void Block::MeshFilePiece(int piece, int width, int height, CCellScratch& scratch)
{
    MeshRawCells(m_FileBytes.data(), width, height, 255.0f, scratch, m_Pieces[size_t(piece)]);
}

void Block::MeshFirstFilePieceInto(int width, int height, std::vector<CCellVertex>& points,
                                   std::vector<CCellTriangle>& triangles)
{
    CCellPiece& piece = m_Pieces[0];
    piece.points.clear();
    piece.triangles.clear();
    MeshRawCells(m_FileBytes.data(), width, height, 255.0f, m_Scratch, piece, points, triangles, true);
}

void Block::MeshVolumeCells(CObjTriMesh& mesh)
{
    const float F = m_Volume.GetBytesPerVoxel() == 1 ? 255.0f : 65535.0f;
    PlanPieces(m_Volume.GetFilledSlices(), 1);
    MeshRawCells(m_Volume.GetVoxels(), m_Volume.GetWidth(), m_Volume.GetHeight(), F, m_Scratch, m_Pieces[0]);
    JoinPieces(m_Volume.GetWidth(), m_Volume.GetHeight(), mesh);
}

void Block::JoinPieces(int width, int height, CObjTriMesh& mesh)
{
    std::vector<CCellVertex> points;
    std::vector<CCellTriangle> triangles;
    JoinPieces(width, height, points, triangles);
    // The mesh's records, their other fields at their defaults; the corners index all its
    // vertices.
    const int firstPoint = mesh.GetNumPoints();
    mesh.m_Points.reserve(mesh.m_Points.size() + points.size());
    mesh.m_Triangles.reserve(mesh.m_Triangles.size() + triangles.size());
    for (const CCellVertex& v : points)
        mesh.m_Points.push_back(v.Point());
    for (const CCellTriangle& t : triangles)
        mesh.m_Triangles.push_back(t.Triangle(firstPoint));
}

void Block::JoinPieces(int width, int height, std::vector<CCellVertex>& points, std::vector<CCellTriangle>& triangles,
                       size_t placed)
{
    // A vertex of a piece goes to its own new index, or, on the piece's first slice, to the
    // index of the same edge's vertex of the piece below (found through the edge slots).
    // The scratch's slots are all -1 between pieces.
    std::vector<int32_t>& slots = m_Scratch.edgeLayers[0];
    if (slots.size() != size_t(width) * size_t(height) * CCellScratch::kSlotsPerVoxel) {
        slots.assign(size_t(width) * size_t(height) * CCellScratch::kSlotsPerVoxel, -1);
        m_Scratch.written[0].clear();
    }
    size_t pointCount = 0, triangleCount = 0;
    for (const CCellPiece& piece : m_Pieces) {
        pointCount += piece.points.size();
        triangleCount += piece.triangles.size();
    }
    QnlLargePages::ReserveForAppending(points, pointCount);
    QnlLargePages::ReserveForAppending(triangles, triangleCount);
    const size_t first = points.size() - placed;
    std::vector<int> below, current;
    for (size_t p = 0; p < m_Pieces.size(); ++p) {
        const CCellPiece& piece = m_Pieces[p];
        if (p == 0 && placed > 0) {
            below.resize(placed);
            std::iota(below.begin(), below.end(), 0);
            continue;
        }
        current.assign(piece.points.size(), -1);
        if (p > 0) {
            for (const auto& [slot, vertex] : m_Pieces[p - 1].top)
                slots[slot] = below[size_t(vertex)];
            for (const auto& [slot, vertex] : piece.bottom)
                current[size_t(vertex)] = slots[slot];
            for (const auto& [slot, vertex] : m_Pieces[p - 1].top)
                slots[slot] = -1;
        }
        for (size_t i = 0; i < piece.points.size(); ++i)
            if (current[i] < 0) {
                current[i] = int(points.size() - first);
                points.push_back(piece.points[i]);
            }
        for (CCellTriangle t : piece.triangles) {
            for (int& v : t.v)
                v = current[size_t(v)];
            triangles.push_back(t);
        }
        below.swap(current);
    }
}
