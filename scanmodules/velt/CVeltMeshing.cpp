// Surface extraction of CVeltMeshing: node values, seeds, the flood over trustworthy faces and
// the merging of every cube's triangles through the grid's shared edge vertices.

#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltMeshing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Corner offsets in Marching Cubes order.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The six faces: their corners and the offset of the cube across.
constexpr int kFaceCorners[6][4] = {{0, 3, 4, 7}, {1, 2, 5, 6}, {0, 1, 4, 5},
                                    {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
// Runs in the same order as kFaceCorners. The corners of face 0 (0, 3, 4, 7) all have x offset 0,
// so the cube across it is one step down in i. Reordering one table without the other would send
// the flood through the wrong faces.
constexpr int kFaceNeighbour[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr int kStatusStep = 136;

} // namespace

CVeltMeshing::~CVeltMeshing() = default;

// In each row the projection factor exceeds the cube factor times the square root of 3, for
// example 4.0 against 3.46. The radius is thus longer than the cube diagonal, so every corner of a
// cube that holds a scan point has that point within reach.
void CVeltMeshing::ResolutionFactors(int resolution, float& projectionFactor, float& cubeFactor)
{
    switch (resolution) {
    case 1:
        projectionFactor = 4.0f;
        cubeFactor = 2.0f;
        break;
    case 2:
        projectionFactor = 6.0f;
        cubeFactor = 3.0f;
        break;
    default:
        projectionFactor = 2.8f;
        cubeFactor = 1.2f;
        break;
    }
}

int CVeltMeshing::Triangulate(CObjPtCloud* cloud, CObjTriMesh* result, float projectionRadius, float cubeSize,
                              float enlargeHoles, CMCGrid** gridOut, bool cleanOuterBorder)
{
    // Set before the first check, so the caller finds a null pointer after every failure.
    if (gridOut)
        *gridOut = nullptr;
    m_Failure.Clear();
    if (!cloud || !result || cloud->GetNumPoints() < 3)
        return m_Failure.Fail(StrFormat("the cloud has %d points, a surface needs 3", cloud ? cloud->GetNumPoints() : 0));
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!(cubeSize > 0.0f))
        return m_Failure.Fail("the cube size is not above 0");
    const int timer = m_pMonitor->StartTimer();
    m_pCloud = cloud;
    QnlProgress().SetStatusText("Running marching cube....", 0);
    CObjTriMesh raw;
    if (BuildSurface(&raw, cubeSize, projectionRadius) != 0) {
        QnlProgress().SetStatusText("Ready", 0);
        return m_Failure.Fail(StrFormat("the marching cubes of %.4g mm found no surface within the projection radius "
                                        "of %.4g mm",
                                        static_cast<double>(cubeSize), static_cast<double>(projectionRadius)));
    }
    // BuildSurface leaves a raw pointer that owns the grid on success and has already deleted the
    // grid on failure. From here the unique_ptr owns it, and m_pGrid only lends it to CleanUpMesh.
    std::unique_ptr<CMCGrid> grid(m_pGrid);
    m_pGrid = grid.get();
    const int cleaned = CleanUpMesh(&raw, enlargeHoles, cleanOuterBorder, result);
    // Cleared before the grid is destroyed or handed to the caller, so the member never outlives
    // its use in this run.
    m_pGrid = nullptr;
    if (cleaned != 0) {
        QnlProgress().SetStatusText("Ready", 0);
        return m_Failure.Fail(StrFormat("cleaning the surface of the marching cubes of %.4g mm left no mesh",
                                        static_cast<double>(cubeSize)));
    }
    if (gridOut)
        *gridOut = grid.release();
    QnlProgress().SetStatusText("Ready", 0);
    m_pMonitor->Log("\n** Triangulation statistics **\n");
    m_pMonitor->LogElapsed(timer, "Total Triangulation Time");
    m_pMonitor->LogFormat("Number of points in original point cloud:   %i\n", cloud->GetNumPoints());
    m_pMonitor->LogFormat("Number of triangles in resulting triang cloud: %i\n", result->GetNumTriangles());
    return 0;
}

bool CVeltMeshing::NodeValue(int i, int j, int k, float& value)
{
    const int index = GetOrCreateNode(i, j, k);
    if (index < 0)
        return false;
    value = m_pGrid->GetCell(index)->value;
    return true;
}

// A node without a scan point in reach gets no record, so it is searched again whenever it is
// asked for. Since a cube is recorded under its lowest corner, a cube whose lowest corner has no
// value can neither be marked nor visited.
int CVeltMeshing::GetOrCreateNode(int i, int j, int k)
{
    const int existing = m_pGrid->FindCellIndex(i, j, k);
    if (existing >= 0)
        return existing;
    if (i < 0 || j < 0 || k < 0 || i >= m_pGrid->m_nDim[0] || j >= m_pGrid->m_nDim[1] || k >= m_pGrid->m_nDim[2])
        return -1;
    float node[3];
    m_pGrid->CellToPoint(i, j, k, node);
    const CQNLPt* p = m_pCloud->GetGrid()->FindNearestPoint(node[0], node[1], node[2], m_fProjectionRadius);
    if (!p)
        return -1;
    const float q[3] = {p->x, p->y, p->z}, n[3] = {p->nx, p->ny, p->nz};
    float value = m_pMath->SignedPlaneDistance(node, q, n);
    // Keep every value away from zero, so that a node never sits exactly on the surface.
    const float minimum = 0.005f * m_fCubeSize;
    // With a cube size of 2 the minimum is 0.01: 0.003 becomes 0.01, -0.003 becomes -0.01, and an
    // exact 0 goes to the positive side.
    value = value >= 0.0f ? std::max(value, minimum) : std::min(value, -minimum);
    const int index = m_pGrid->AddCellIndex(i, j, k);
    if (index >= 0)
        m_pGrid->GetCell(index)->value = value;
    return index;
}

// An unknown corner is left at 0, which is no real distance, so callers must look at known before
// using a value.
int CVeltMeshing::CornerValues(int i, int j, int k, float* values, bool* known)
{
    int count = 0;
    for (int c = 0; c < 8; ++c) {
        values[c] = 0.0f;
        known[c] = NodeValue(i + kCorner[c][0], j + kCorner[c][1], k + kCorner[c][2], values[c]);
        count += known[c] ? 1 : 0;
    }
    return count;
}

// Needs four known corners with both signs among them. Two corners of a face are at most 1.41 cube
// sizes apart, so their distances to one plane cannot differ by more than that. A larger jump
// means the values come from different planes, for example two nearby sheets, and the flood must
// not pass there.
bool CVeltMeshing::FaceHasCrossing(const float* values, const bool* known) const
{
    bool allPositive = true, allNegative = true;
    float smallestPositive = 0.0f, largestNegative = 0.0f;
    bool havePositive = false, haveNegative = false;
    for (int c = 0; c < 4; ++c) {
        if (!known[c])
            return false;
        const float v = values[c];
        allPositive = allPositive && v > 0.0f;
        allNegative = allNegative && v < 0.0f;
        if (v >= 0.0f) {
            smallestPositive = havePositive ? std::min(smallestPositive, v) : v;
            havePositive = true;
        } else {
            largestNegative = haveNegative ? std::max(largestNegative, v) : v;
            haveNegative = true;
        }
    }
    if (allPositive || allNegative || !havePositive || !haveNegative)
        return false;
    // With a cube size of 1 the limit is 1.73: 0.4 and -0.3 differ by 0.7 and pass, while 1.2 and
    // -0.9 differ by 2.1 and are refused.
    return smallestPositive - largestNegative <= std::sqrt(3.0f) * m_fCubeSize;
}

// One good face is enough, so a cube with unknown corners can pass. The test also creates the
// missing corner nodes as a side effect.
bool CVeltMeshing::CubeHasCrossing(int i, int j, int k)
{
    float values[8];
    bool known[8];
    CornerValues(i, j, k, values, known);
    for (const auto& face : kFaceCorners) {
        const float fv[4] = {values[face[0]], values[face[1]], values[face[2]], values[face[3]]};
        const bool fk[4] = {known[face[0]], known[face[1]], known[face[2]], known[face[3]]};
        if (FaceHasCrossing(fv, fk))
            return true;
    }
    return false;
}

// Picks scan points spread evenly over the cloud's list and marches from each along the i axis to
// the first cube with a crossing, first upwards, then downwards. Several seeds let the flood reach
// parts of the surface that are not connected. One pushed cube is enough for success.
int CVeltMeshing::FindSeedCubes(int count, std::vector<int>& stack)
{
    const int n = m_pCloud->GetNumPoints();
    bool pushed = false;
    // Pushes cube (i, j, k) unless visited; true when the march stops at it.
    auto push = [&](int i, int j, int k) {
        // The record must exist here because its pointer is used unchecked; both marches make sure
        // of that by calling GetOrCreateNode first.
        const int index = m_pGrid->FindCellIndex(i, j, k);
        CMCGridCell* cell = m_pGrid->GetCell(index);
        if (cell->mark != 0)
            return false;
        // Marked when pushed, not when popped, so that a cube enters the stack only once.
        cell->mark = 1;
        stack.push_back(index);
        pushed = true;
        return true;
    };
    for (int s = 0; s < count; ++s) {
        // With 2100 points and a count of 20 the step is 100, which gives the indices 0, 100 up to
        // 1900.
        int index = static_cast<int>(static_cast<float>(n) / static_cast<float>(count + 1) * static_cast<float>(s));
        if (index >= n - 1)
            index = n - 1;
        const CQNLPt& p = m_pCloud->m_Points[static_cast<size_t>(index)];
        const float pos[3] = {p.x, p.y, p.z};
        int i0, j, k;
        m_pGrid->PointToCell(pos, i0, j, k);
        bool found = false;
        for (int i = std::max(i0, 0); i < m_pGrid->m_nDim[0]; ++i) {
            if (GetOrCreateNode(i, j, k) < 0 || !CubeHasCrossing(i, j, k))
                continue;
            found = push(i, j, k);
            break;
        }
        // A march that ended at an already marked cube counts as not found, so the downward search
        // still gets its turn.
        if (found)
            continue;
        for (int i = std::min(i0 - 1, m_pGrid->m_nDim[0] - 1); i >= 0; --i) {
            if (GetOrCreateNode(i, j, k) < 0 || !CubeHasCrossing(i, j, k))
                continue;
            push(i, j, k);
            break;
        }
    }
    return pushed ? 0 : -1;
}

void CVeltMeshing::AddCubeToMesh(CObjTriMesh* mesh, int i, int j, int k, const std::vector<CQNLPt>& points,
                                 const std::vector<CQNLMeshTri>& triangles)
{
    m_VertexMap.resize(points.size());
    for (size_t p = 0; p < points.size(); ++p) {
        const int offered = mesh->GetNumPoints();
        // The grid is offered the index the next new point would get. If it returns that index,
        // the vertex is new and must be added at once; otherwise a neighbouring cube has already
        // made it. With 40 points in the mesh, an answer of 40 adds a point and an answer of 17
        // reuses vertex 17.
        const int vertex = m_pGrid->EdgeVertex(i, j, k, points[p].state, offered);
        if (vertex == offered)
            mesh->AddPoint(points[p]);
        m_VertexMap[p] = vertex;
    }
    // Each triangle is copied, since its indices are rewritten from the cube's own point list to
    // the mesh.
    for (CQNLMeshTri t : triangles) {
        for (int& v : t.v)
            v = m_VertexMap[static_cast<size_t>(v)];
        mesh->AddTriangle(t);
    }
}

// On success m_pGrid owns a new grid that the caller has to take over. The cube size and radius
// must be stored before the seed search, because GetOrCreateNode and FaceHasCrossing read them.
int CVeltMeshing::BuildSurface(CObjTriMesh* mesh, float cubeSize, float projectionRadius)
{
    const float avg = m_pCloud->GetAvgPointDistance();
    m_pCloud->CalcBoundingBox();
    // An average distance of 0 would give a grid without cell size, so the cube size stands in for
    // it.
    m_pCloud->UpdateGrid(3.0f * (avg > 0.0f ? avg : cubeSize));
    // One cube diagonal on every side leaves room for the nodes around the outermost points; a
    // cube size of 2 adds about 3.46.
    const float margin = std::sqrt(3.0f) * cubeSize;
    float box[6];
    m_pCloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float lo[3] = {box[0] - margin, box[2] - margin, box[4] - margin};
    const float hi[3] = {box[1] + margin, box[3] + margin, box[5] + margin};
    m_pGrid = new CMCGrid(lo, hi, cubeSize);
    m_fCubeSize = cubeSize;
    m_fProjectionRadius = projectionRadius;
    std::vector<int> stack;
    stack.reserve(100000);
    if (FindSeedCubes(20, stack) != 0) {
        delete m_pGrid;
        m_pGrid = nullptr;
        return -1;
    }
    CMarchingCubes33 cubes;
    cubes.SetCellSize(cubeSize);
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    points.reserve(12);
    triangles.reserve(4);
    int reported = mesh->GetNumTriangles();
    while (!stack.empty()) {
        // Works on a copy, so nothing below depends on the record staying in place while new nodes
        // are added to the grid.
        const CMCGridCell cube = *m_pGrid->GetCell(stack.back());
        stack.pop_back();
        const int i = cube.i, j = cube.j, k = cube.k;
        float values[8];
        bool known[8];
        const int knownCount = CornerValues(i, j, k, values, known);
        // The surface leaves the cube through each crossed face, so the cube across must contain
        // it too. This runs before the corner count is checked: a cube with unknown corners still
        // passes the flood on, though it gives no triangles itself.
        for (int f = 0; f < 6; ++f) {
            const int* face = kFaceCorners[f];
            const float fv[4] = {values[face[0]], values[face[1]], values[face[2]], values[face[3]]};
            const bool fk[4] = {known[face[0]], known[face[1]], known[face[2]], known[face[3]]};
            if (!FaceHasCrossing(fv, fk))
                continue;
            const int next =
                GetOrCreateNode(i + kFaceNeighbour[f][0], j + kFaceNeighbour[f][1], k + kFaceNeighbour[f][2]);
            if (next < 0)
                continue;
            CMCGridCell* neighbour = m_pGrid->GetCell(next);
            if (neighbour->mark == 0) {
                neighbour->mark = 1;
                stack.push_back(next);
            }
        }
        if (knownCount != 8)
            continue;
        points.clear();
        triangles.clear();
        float corner[3];
        m_pGrid->CellToPoint(i, j, k, corner);
        cubes.PolygoniseCube(corner, values, points, triangles);
        AddCubeToMesh(mesh, i, j, k, points, triangles);
        // Limits the status updates: starting from an empty mesh, the first text appears once
        // there are at least 137 triangles.
        if (mesh->GetNumTriangles() > reported + kStatusStep) {
            reported = mesh->GetNumTriangles();
            char text[64];
            std::snprintf(text, sizeof text, "Building Triangles: %d", reported);
            QnlProgress().SetStatusText(text, 0);
        }
    }
    // Success means that a seed was found; the mesh is still empty if no visited cube had all
    // eight corners known.
    return 0;
}
