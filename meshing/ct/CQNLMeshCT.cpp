#include "meshing/ct/CQNLMeshCT.h"

#include <algorithm>

#include "core/services/CQNLProgress.h"
#include "ct/CQNLCTImageStack.h"
#include "meshing/ct/CellMasks.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/LargePages.h"
#include "platform/StrFormat.h"

CQNLMeshCT::CQNLMeshCT()
{
    m_CellPoints.reserve(12);
    m_CellMap.reserve(12);
    m_CellTriangles.reserve(4);
}

CQNLMeshCT::~CQNLMeshCT() { m_Caches.Free(); }

void CQNLMeshCT::InitCommon(CQNLCTImageStack* stack, int first, int last, float x0, float y0, float z0, float dx,
                            float dy, float dz, int closeSides, int closeEnds)
{
    m_pStack = stack;
    m_nFirst = first;
    m_nLast = last;
    m_nCloseSides = closeSides;
    m_nCloseEnds = closeEnds;
    m_nRows = m_nColumns = 0;
    if (const CQNLCTImage* image = stack->GetCurrentImage(1))
        image->GetSize(m_nRows, m_nColumns);
    const float origin[3] = {x0, y0, z0};
    m_MC.SetGrid(dx, dy, dz, origin);
}

void CQNLMeshCT::Init(CQNLCTImageStack* stack, CObjTriMesh* mesh, int first, int last, float x0, float y0, float z0,
                      float dx, float dy, float dz, int closeSides, int closeEnds)
{
    InitCommon(stack, first, last, x0, y0, z0, dx, dy, dz, closeSides, closeEnds);
    m_pMesh = mesh;
    m_pCloud = nullptr;
}

void CQNLMeshCT::Init(CQNLCTImageStack* stack, CObjPtCloud* cloud, int first, int last, float x0, float y0, float z0,
                      float dx, float dy, float dz, int closeSides, int closeEnds)
{
    InitCommon(stack, first, last, x0, y0, z0, dx, dy, dz, closeSides, closeEnds);
    m_pMesh = nullptr;
    m_pCloud = cloud;
}

int CQNLMeshCT::LoadSlice(CQNLCTImage& image, int index)
{
    return m_pStack->ReadSliceImage(image, index, 0) < 0 ? -1 : 0;
}

namespace {

// Slice index at a position of the walk (-1 the empty slice).
int SequenceEntry(int position, int first, int closeEnds, int last)
{
    // With closed ends the sequence is: empty, first .. last, empty (empty = index -1).
    if (closeEnds != 1)
        return first + position;
    if (position == 0)
        return -1;
    const int slice = first + position - 1;
    return slice > last ? -1 : slice;
}

} // namespace

int CQNLMeshCT::MeshSlices(const std::function<int(bool lastPair)>& afterPair)
{
    CQNLWaitCursor wait;
    if (!m_pStack || m_nRows < 1 || m_nColumns < 1 || m_nLast < m_nFirst)
        return -1;
    const int count = (m_nLast - m_nFirst + 1) + (m_nCloseEnds == 1 ? 2 : 0);
    auto entry = [&](int position) { return SequenceEntry(position, m_nFirst, m_nCloseEnds, m_nLast); };
    CQNLCTImage images[2];
    CQNLCTImage* lower = &images[0];
    CQNLCTImage* upper = &images[1];
    std::vector<uint8_t>* lowerSides = &m_Sides[0];
    std::vector<uint8_t>* upperSides = &m_Sides[1];
    if (LoadSlice(*lower, entry(0)) != 0)
        return -1;
    FindSides(*lower, *lowerSides);
    if (!m_Caches.Init(m_nColumns + 1, m_nRows + 1))
        return -1;
    for (int position = 1; position < count; ++position) {
        if (LoadSlice(*upper, entry(position)) != 0) {
            m_Caches.Free();
            return -1;
        }
        FindSides(*upper, *upperSides);
        // The pair's cells lie in the layer of its lower slice: the opening pair below the
        // first slice, the closing pair above the last.
        const int lowerSlice = entry(position - 1);
        const int z = lowerSlice >= 0 ? lowerSlice : m_nFirst - 1;
        const int s = entry(position);
        // The closing pair (the last entry) has no status text of its own.
        if (position < count - 1)
            QnlProgress().SetStatusText(StrFormat("Meshing slice %d of %d", s - m_nFirst + 1, m_nLast - m_nFirst + 1), 0);
        MeshSlicePair(*lower, *upper, lowerSides->data(), upperSides->data(), z);
        std::swap(lower, upper);
        std::swap(lowerSides, upperSides);
        // The bar shows the share of slice pairs done; ESC ends the walk there.
        const bool stopped = QnlProgress().SetProgress(std::max(1, int(1000LL * position / count)));
        if (stopped || (afterPair && afterPair(position == count - 1) != 0)) {
            m_Caches.Free();
            QnlProgress().SetProgress(0);
            return stopped ? kQnlStopped : -1;
        }
    }
    m_Caches.Free();
    QnlProgress().SetProgress(0);
    return 0;
}

void CQNLMeshCT::FindSides(const CQNLCTImage& image, std::vector<uint8_t>& sides) const
{
    // A pixel lies inside exactly when its grey value is above the level (a value at the level
    // counts as below).
    const float level = m_pStack->GetStoredIsoLevel();
    const size_t count = image.m_Values.size();
    sides.resize(count);
    const float* values = image.m_Values.data();
    uint8_t* out = sides.data();
#pragma omp simd
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(values[i] > level);
}

void CQNLMeshCT::MeshSlicePair(const CQNLCTImage& lower, const CQNLCTImage& upper, const uint8_t* lowerSides,
                               const uint8_t* upperSides, int z)
{
    const int start = m_nCloseSides == 1 ? -1 : 0;
    const int rowEnd = m_nCloseSides == 1 ? m_nRows - 1 : m_nRows - 2;
    float values[8];
    // Each column of a row of cells gets a mask of its four pixels' sides (bit 0 the lower
    // slice at row r, 1 at row r + 1, 2 and 3 the same on the upper slice): a cell inside the
    // slice whose two column masks are equal and all 0 or all 15 has its eight corners on one
    // side and makes nothing. It is passed over without touching the caches: none of its faces
    // is crossed, so no neighbour ever asks for a vertex on an edge it shares with it. A row
    // whose masks are all 0 or all 15 passes over all its cells inside the slice at once.
    const size_t width = size_t(m_nColumns);
    m_ColumnMasks.resize(width);
    uint8_t* masks = m_ColumnMasks.data();
    auto mesh = [&](int c, int r) {
        m_pStack->GetCellCorners(lower, upper, c, r, values);
        MeshCell(c, r, z, values);
    };
    for (int r = start; r <= rowEnd; ++r) {
        // The closing column before the first one and the closing rows are meshed cell by cell.
        if (m_nCloseSides == 1)
            mesh(-1, r);
        if (r >= 0 && r + 1 < m_nRows) {
            const uint8_t* a0 = lowerSides + size_t(r) * width;
            const uint8_t* a1 = a0 + width;
            const uint8_t* b0 = upperSides + size_t(r) * width;
            const uint8_t* b1 = b0 + width;
            unsigned any = 0, all = 15;
#pragma omp simd reduction(| : any) reduction(& : all)
            for (size_t c = 0; c < width; ++c) {
                const uint8_t m = uint8_t(a0[c] | a1[c] << 1 | b0[c] << 2 | b1[c] << 3);
                masks[c] = m;
                any |= m;
                all &= m;
            }
            if (any != 0 && all != 15)
                ForCrossedCellsOfRow(masks, m_nColumns, 0, 15, [&](int c) { mesh(c, r); });
        } else {
            for (int c = 0; c + 1 < m_nColumns; ++c)
                mesh(c, r);
        }
        if (m_nCloseSides == 1)
            mesh(m_nColumns - 1, r);
        m_Caches.ResetCell();
    }
    m_Caches.ResetRow();
}

void CQNLMeshCT::MeshCell(int c, int r, int z, const float* values)
{
    // The corner values are at least the stack's epsilon off 0: an edge is crossed exactly when
    // its corners lie on different sides, and its vertex is made only when no cube before has
    // made it (as the triangulation makes it, from this cube's corner and values). A NaN value
    // goes through the triangulation's own rules.
    unsigned below = 0, above = 0;
    for (int i = 0; i < 8; ++i) {
        below |= unsigned(values[i] < 0) << i;
        above |= unsigned(values[i] > 0) << i;
    }
    const int column = c + 1, row = r + 1;
    if ((below | above) != 255) {
        m_CellPoints.clear();
        m_CellTriangles.clear();
        m_MC.PolygoniseGridCell(c, r, z, values, m_CellPoints, m_CellTriangles);
        StoreCell(column, row);
        return;
    }
    int vertex[12];
    float corner0[3];
    bool cornerSet = false;
    for (unsigned crossed = CMarchingCubes33::CrossedEdges(int(below)); crossed != 0; crossed &= crossed - 1) {
        const int e = __builtin_ctz(crossed);
        int index = m_Caches.GetEdgeVertex(column, row, e);
        if (index == -1) {
            if (!cornerSet) {
                m_MC.GridCorner(c, r, z, corner0);
                cornerSet = true;
            }
            CQNLPt p;
            m_MC.EdgeVertex(corner0, values, e, p);
            std::vector<CQNLPt>& points = m_pMesh ? m_pMesh->m_Points : m_pCloud->m_Points;
            // The output grows to many megabytes: in large pages, moved rarely.
            if (points.size() == points.capacity())
                QnlLargePages::ReserveForAppending(points, 1);
            points.push_back(p);
            index = int(points.size()) - 1;
        }
        m_Caches.SetEdgeVertex(e, index);
        vertex[e] = index;
    }
    m_Caches.StoreCell(column, row);
    if (!m_pMesh)
        return;
    const int8_t* triangles = CMarchingCubes33::TriangleRow(int(below));
    if (m_pMesh->m_Triangles.size() + 5 > m_pMesh->m_Triangles.capacity())
        QnlLargePages::ReserveForAppending(m_pMesh->m_Triangles, 5);
    for (int s = 0; s < 15 && triangles[s] >= 0; s += 3) {
        CQNLMeshTri t;
        for (int k = 0; k < 3; ++k)
            t.v[k] = vertex[triangles[s + k]];
        m_pMesh->m_Triangles.push_back(t);
    }
}

int CQNLMeshCT::AddCellVertex(int column, int row, const CQNLPt& vertex)
{
    int index = m_Caches.GetEdgeVertex(column, row, vertex.state);
    if (index == -1) {
        std::vector<CQNLPt>& points = m_pMesh ? m_pMesh->m_Points : m_pCloud->m_Points;
        points.push_back(vertex);
        index = int(points.size()) - 1;
    }
    m_Caches.SetEdgeVertex(vertex.state, index);
    return index;
}

void CQNLMeshCT::StoreCell(int column, int row)
{
    m_CellMap.resize(m_CellPoints.size());
    for (size_t i = 0; i < m_CellPoints.size(); ++i)
        m_CellMap[i] = AddCellVertex(column, row, m_CellPoints[i]);
    m_Caches.StoreCell(column, row);
    if (!m_pMesh)
        return;
    for (CQNLMeshTri t : m_CellTriangles) {
        for (int& v : t.v)
            v = m_CellMap[v];
        m_pMesh->m_Triangles.push_back(t);
    }
}

int CQNLMeshCT::BuildMesh()
{
    if (!m_pMesh)
        return -1;
    if (const int walked = MeshSlices(); walked != 0)
        return walked;
    QnlProgress().SetStatusText("Calculating normals...", 0);
    m_pMesh->CalcBoundingBox();
    // The vertex and crease normals are made in the edge build's pass over the vertices.
    m_pMesh->CalcTriangleNormals();
    m_pMesh->BuildEdgesWithVertexAndCreaseNormals();
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

int CQNLMeshCT::BuildPointCloud()
{
    if (!m_pCloud)
        return -1;
    if (const int walked = MeshSlices(); walked != 0)
        return walked;
    m_pCloud->CalcBoundingBox();
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

bool CQNLMeshCT::RestartCaches()
{
    m_Caches.Free();
    return m_Caches.Init(m_nColumns + 1, m_nRows + 1);
}
