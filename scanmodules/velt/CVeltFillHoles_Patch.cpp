// One patch of CVeltFillHoles: the local grid around the hole, the fixed and active nodes, the
// diffusion passes, the polygonisation and the cut along the hole's border.

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/velt/CVeltFillHoles.h"

namespace {

// Node offsets of a cube's corners, first the ring at k, then the same ring at k + 1.
// PolygoniseActiveNodes hands its values to the cube code in this order, so the rows must not be
// reordered.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Leads from the node that owns a grid edge to the edge's other end, indexed by the axis
// PointToNearestEdge returns.
constexpr int kAxisStep[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

bool Contains(const CQNLMeshTri& t, int v)
{
    return t.v[0] == v || t.v[1] == v || t.v[2] == v;
}

} // namespace

CVeltFillHoles::CVeltFillHoles()
{
    activeNodes.reserve(100);
}

CVeltFillHoles::~CVeltFillHoles()
{
    ClearHoles();
}

// Each pass grows the free region by one layer, averages, polygonises and tries the cut. The first
// cut that succeeds ends the growth; in hole mode more passes then smooth the values in the same
// region, and the cut of the last pass is the one kept.
int CVeltFillHoles::FillHole(CObjTriMesh* mesh, CMCGrid* meshingGrid, CObjPtCloud* border, CObjTriMesh* patch,
                             bool bottom)
{
    CQNLWaitCursor wait;
    // Set before the steps run, since SetupLocalGrid, ExtractPatch and GrowPatchRegion read it.
    bottomMode = bottom;
    // Kept aside because the border is overwritten by the rim at the end, scan id included.
    const int hole = border->m_nScanId;
    if (!mesh->GetEdges())
        mesh->BuildEdges();
    SetupLocalGrid(border, meshingGrid);
    MarkHoleRegion(mesh, border);
    CObjPtCloud rim;
    int limit = bottom ? 25 : 60;
    int iterations = 0, extracted = -1;
    for (int pass = 1; pass <= limit; ++pass) {
        // Growth stops once a cut has succeeded. The return value is not needed: when the grid is
        // fully active, the passes go on with averaging alone.
        if (iterations == 0)
            DilateActiveNodes(1);
        DiffuseValues(1);
        patch->Clear();
        PolygoniseActiveNodes(patch);
        // In hole mode ExtractPatch never writes the rim, so it stays empty and empties the border
        // on success.
        rim.m_Points.clear();
        extracted = ExtractPatch(mesh, patch, border, &rim);
        if (iterations != 0 || extracted != 0)
            continue;
        iterations = pass;
        if (bottom)
            break;
        // Fifteen smoothing passes follow the first success: a hole closed in pass 12 runs to pass
        // 27, and one closed in pass 60 to pass 75.
        limit = pass + 15;
    }
    // A success in an earlier pass is not enough. Every pass clears the patch, so the last cut
    // must have succeeded as well.
    if (iterations == 0 || extracted != 0 || patch->GetNumTriangles() == 0) {
        patch->Clear();
        m_pMonitor->LogFormat("PATCH %d: NOT FILLED!\n", hole);
        return -1;
    }
    *border = rim;
    border->m_nScanId = hole;
    patch->m_nScanId = hole;
    if (bottom)
        m_pMonitor->LogFormat("Patch for bottom border: %d points in %d triangles, %d iterations\n",
                              patch->GetNumPoints(), patch->GetNumTriangles(), iterations);
    else
        m_pMonitor->LogFormat("Patch for hole%d: %d points in %d triangles, %d iterations\n", hole,
                              patch->GetNumPoints(), patch->GetNumTriangles(), iterations);
    // The region was built with bare triangles and zero normals, so box, edges and normals are
    // computed for the final patch only.
    patch->CalcBoundingBox();
    patch->BuildEdges();
    patch->CalcNormals();
    return 0;
}

// Lays a box of whole meshing cells around the border and copies the meshing grid's nodes into it.
// Both grids share their node positions, which is why a point on an edge of one can be looked up
// on the same edge of the other.
void CVeltFillHoles::SetupLocalGrid(CObjPtCloud* border, CMCGrid* meshingGrid)
{
    const float c = meshingGrid->m_fCellSize;
    border->CalcBoundingBox();
    float b[6];
    border->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Four cells of margin give the free region room to grow around the border. In bottom mode the
    // lower z side stays close to the border instead, as the skirt is to end on that face.
    const float lo[3] = {b[0] - 4.0f * c, b[2] - 4.0f * c, bottomMode ? b[4] + 0.5f * c : b[4] - 4.0f * c};
    const float hi[3] = {b[1] + 4.0f * c, b[3] + 4.0f * c, b[5] + 4.0f * c};
    int l[3], h[3];
    meshingGrid->PointToCell(lo, l[0], l[1], l[2]);
    meshingGrid->PointToCell(hi, h[0], h[1], h[2]);
    if (bottomMode)
        --l[2];
    float origin[3], top[3];
    meshingGrid->CellToPoint(l[0], l[1], l[2], origin);
    meshingGrid->CellToPoint(h[0] + 1, h[1] + 1, h[2] + 1, top);
    // Keep the node counts exact whatever the rounding of the corner positions: half a cell
    // short of the upper corner still gives its node.
    for (int a = 0; a < 3; ++a)
        top[a] -= 0.5f * c;
    localGrid.Reset(origin, top, c);
    for (int i = 0; i < localGrid.m_nDim[0]; ++i)
        for (int j = 0; j < localGrid.m_nDim[1]; ++j)
            for (int k = 0; k < localGrid.m_nDim[2]; ++k) {
                // Node positions are looked up half a cell further along each axis, in the middle
                // of the cell, so that rounding cannot pick a neighbouring cell.
                float p[3];
                localGrid.CellToPoint(i, j, k, p);
                for (float& x : p)
                    x += 0.5f * c;
                int mi, mj, mk;
                meshingGrid->PointToCell(p, mi, mj, mk);
                const CMCGridCell* source = meshingGrid->FindCell(mi, mj, mk);
                // A node the meshing grid lacks is left out here; DilateActiveNodes creates it
                // when the region reaches it.
                if (!source)
                    continue;
                CMCGridCell* cell = localGrid.AddCell(i, j, k);
                cell->value = source->value;
                cell->weight = source->weight;
                std::copy(source->edgeVertex, source->edgeVertex + 3, cell->edgeVertex);
            }
}

// Replaces the copied weights: the corners of the cubes holding the border triangles' centroids
// become fixed, all other nodes become unknown. The fixed values tie the new surface to the mesh
// along the border. The first active nodes are the ends of the grid edges that carry border
// points.
void CVeltFillHoles::MarkHoleRegion(CObjTriMesh* mesh, CObjPtCloud* border)
{
    activeNodes.clear();
    for (CMCGridCell& cell : localGrid.m_Cells) {
        cell.mark = 0;
        cell.weight = -1.0f;
    }
    for (const CQNLPt& p : border->m_Points) {
        // A state of 7 is edge 1 of triangle 2. The sign is tested separately because -1 / 3 is 0
        // and would pass for triangle 0.
        const int t = p.state / 3;
        if (p.state < 0 || t >= mesh->GetNumTriangles())
            continue;
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        float centroid[3] = {0, 0, 0};
        for (int v : tri.v) {
            const CQNLPt& q = mesh->m_Points[static_cast<size_t>(v)];
            centroid[0] += q.x / 3.0f, centroid[1] += q.y / 3.0f, centroid[2] += q.z / 3.0f;
        }
        int i, j, k;
        localGrid.PointToCell(centroid, i, j, k);
        for (const auto& d : kCorner) {
            CMCGridCell* cell = localGrid.FindCell(i + d[0], j + d[1], k + d[2]);
            if (cell && cell->mark == 0) {
                cell->weight = 1.0f;
                cell->mark = 1;
            }
        }
    }
    // Distances copied from the meshing grid survive at fixed nodes only; elsewhere the diffusion
    // starts without them.
    for (CMCGridCell& cell : localGrid.m_Cells) {
        if (!(cell.weight > 0.999f))
            cell.value = 0.0f;
        cell.mark = 0;
    }
    // The mark keeps a node shared by several border edges from entering the list twice. Nodes are
    // held by index, and a node that is not in the grid is not created.
    auto activate = [this](int i, int j, int k) {
        const int index = localGrid.FindCellIndex(i, j, k);
        if (index < 0)
            return false;
        CMCGridCell* cell = localGrid.GetCell(index);
        if (cell->mark == 0) {
            cell->mark = 1;
            activeNodes.push_back(index);
        }
        return true;
    };
    for (const CQNLPt& p : border->m_Points) {
        const float pos[3] = {p.x, p.y, p.z};
        int i, j, k, axis;
        localGrid.PointToNearestEdge(pos, i, j, k, axis);
        // The far end of the edge is tried only when its owner node exists.
        if (activate(i, j, k))
            activate(i + kAxisStep[axis][0], j + kAxisStep[axis][1], k + kAxisStep[axis][2]);
    }
    for (int index : activeNodes)
        localGrid.GetCell(index)->mark = 0;
}

int CVeltFillHoles::DilateActiveNodes(int radius)
{
    const long long all = static_cast<long long>(localGrid.m_nDim[0]) * localGrid.m_nDim[1] * localGrid.m_nDim[2];
    if (static_cast<long long>(activeNodes.size()) >= all)
        return -1;
    // Marks now mean "already active", which stops the spread below from listing a node twice.
    for (int index : activeNodes)
        localGrid.GetCell(index)->mark = 1;
    // Only nodes active on entry spread. Without this fixed bound the appended nodes would spread
    // too, and one call would flood the whole grid. A lone node with radius 1 grows to 27 nodes,
    // fewer at the grid's faces.
    const size_t before = activeNodes.size();
    for (size_t a = 0; a < before; ++a) {
        // Taken by value, so the centre stays valid whatever AddCellIndex does to the cell
        // storage.
        const CMCGridCell centre = *localGrid.GetCell(activeNodes[a]);
        for (int i = std::max(centre.i - radius, 0); i <= std::min(centre.i + radius, localGrid.m_nDim[0] - 1); ++i)
            for (int j = std::max(centre.j - radius, 0); j <= std::min(centre.j + radius, localGrid.m_nDim[1] - 1);
                 ++j)
                for (int k = std::max(centre.k - radius, 0);
                     k <= std::min(centre.k + radius, localGrid.m_nDim[2] - 1); ++k) {
                    const int index = localGrid.AddCellIndex(i, j, k);
                    CMCGridCell* cell = localGrid.GetCell(index);
                    if (cell->mark != 0)
                        continue;
                    cell->mark = 1;
                    activeNodes.push_back(index);
                }
    }
    for (int index : activeNodes)
        localGrid.GetCell(index)->mark = 0;
    return 0;
}

// Averages over the cube of neighbours, the node itself included once it has a value. Results go
// to a buffer first, so the outcome does not depend on the order of the active nodes, and a value
// moves inward by at most the radius per pass.
void CVeltFillHoles::DiffuseValues(int radius)
{
    // Computed values keep at least this distance from zero, so the surface does not run exactly
    // through a free node. With a cell size of 1, a mean of 0.002 becomes 0.005, -0.002 becomes
    // -0.005, and 0 becomes 0.005.
    const float minimum = 0.005f * localGrid.m_fCellSize;
    diffusionBuffer.resize(activeNodes.size());
    for (size_t a = 0; a < activeNodes.size(); ++a) {
        const CMCGridCell& node = *localGrid.GetCell(activeNodes[a]);
        // Fixed nodes pass their value through unchanged, so that the buffer matches the active
        // list entry by entry.
        if (node.weight > 0.999f) {
            diffusionBuffer[a] = node.value;
            continue;
        }
        double sum = 0.0;
        int count = 0;
        for (int i = node.i - radius; i <= node.i + radius; ++i)
            for (int j = node.j - radius; j <= node.j + radius; ++j)
                for (int k = node.k - radius; k <= node.k + radius; ++k) {
                    const CMCGridCell* other = localGrid.FindCell(i, j, k);
                    if (other && other->weight >= -0.5f) {
                        sum += other->value;
                        ++count;
                    }
                }
        // No neighbour has a value yet; the node takes the smallest positive distance and counts
        // as computed from here on.
        if (count == 0) {
            diffusionBuffer[a] = minimum;
            continue;
        }
        const float mean = static_cast<float>(sum / count);
        diffusionBuffer[a] = mean >= 0.0f ? std::max(mean, minimum) : std::min(mean, -minimum);
    }
    for (size_t a = 0; a < activeNodes.size(); ++a) {
        CMCGridCell* node = localGrid.GetCell(activeNodes[a]);
        // Raised only after all averages are done: a node reached in this pass first contributes
        // to its neighbours in the next one.
        if (node->weight < -0.5f)
            node->weight = 0.0f;
        node->value = diffusionBuffer[a];
    }
}

// Treats each active node as the lower corner of a cube. The neighbouring cubes share vertices
// through the local grid's edge table, which PatchVertexAt reads afterwards to find the border on
// the patch.
void CVeltFillHoles::PolygoniseActiveNodes(CObjTriMesh* patch)
{
    CMarchingCubes33 cubes;
    cubes.SetCellSize(localGrid.m_fCellSize);
    // Clears the vertex indices copied from the meshing grid or left by the previous pass, which
    // do not belong to the patch being built.
    for (CMCGridCell& cell : localGrid.m_Cells)
        std::fill(cell.edgeVertex, cell.edgeVertex + 3, -1);
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    for (int index : activeNodes) {
        const CMCGridCell node = *localGrid.GetCell(index);
        float values[8];
        bool complete = true;
        for (int c = 0; c < 8 && complete; ++c) {
            const CMCGridCell* corner = localGrid.FindCell(node.i + kCorner[c][0], node.j + kCorner[c][1],
                                                           node.k + kCorner[c][2]);
            // A cube with an unknown corner gives no triangles, so the surface ends open there.
            // GrowPatchRegion takes such an open edge as the sign that the hole is not closed yet.
            complete = corner && corner->weight > -0.5f;
            values[c] = complete ? corner->value : 0.0f;
        }
        if (!complete)
            continue;
        points.clear();
        triangles.clear();
        float corner0[3];
        localGrid.CellToPoint(node.i, node.j, node.k, corner0);
        cubes.PolygoniseCube(corner0, values, points, triangles);
        AddCubeToPatch(patch, node.i, node.j, node.k, points, triangles);
    }
}

void CVeltFillHoles::AddCubeToPatch(CObjTriMesh* patch, int i, int j, int k, const std::vector<CQNLPt>& points,
                                    const std::vector<CQNLMeshTri>& triangles)
{
    if (points.empty() || triangles.empty())
        return;
    // Serves here as the table from the cube's point numbers to the patch's; ExtractPatch later
    // reuses the same array for its cuts.
    edgeMarks.resize(points.size());
    for (size_t p = 0; p < points.size(); ++p) {
        const int offered = patch->GetNumPoints();
        // The point's state is its edge code in the cube. The offered index is one past the last
        // vertex, so getting it back means the edge was free and the point must be added.
        const int vertex = localGrid.EdgeVertex(i, j, k, points[p].state, offered);
        if (vertex == offered)
            AddPatchVertex(patch, points[p]);
        edgeMarks[p] = vertex;
    }
    for (CQNLMeshTri t : triangles) {
        for (int& v : t.v)
            v = edgeMarks[static_cast<size_t>(v)];
        patch->AddTriangle(t);
    }
}

// The point has to be appended at the end, since AddCubeToPatch has already entered that index on
// the grid edge.
void CVeltFillHoles::AddPatchVertex(CObjTriMesh* patch, const CQNLPt& point)
{
    patch->AddPoint(point);
}

// Matches by grid edge and not by distance, so a border point finds its patch vertex even when the
// two positions on the edge differ slightly. The indices hold only until ExtractPatch swaps in the
// cut region.
int CVeltFillHoles::PatchVertexAt(const CQNLPt& point)
{
    const float pos[3] = {point.x, point.y, point.z};
    int i, j, k, axis;
    localGrid.PointToNearestEdge(pos, i, j, k, axis);
    const CMCGridCell* cell = localGrid.FindCell(i, j, k);
    return cell ? cell->edgeVertex[axis] : -1;
}

// Marks the patch edges along the border as cuts, picks a triangle on the hole's side and floods
// from it. The patch is replaced only when the flood succeeds; in bottom mode its outer border is
// then copied to the rim.
int CVeltFillHoles::ExtractPatch(CObjTriMesh* mesh, CObjTriMesh* patch, CObjPtCloud* border, CObjPtCloud* rim)
{
    const int count = border->GetNumPoints();
    if (count == 0 || patch->GetNumTriangles() == 0)
        return -1;
    patch->BuildEdges();
    const CQNLMeshEdges* edges = patch->GetEdges();
    // One entry per triangle edge, at triangle x 3 + edge.
    edgeMarks.assign(3 * static_cast<size_t>(patch->GetNumTriangles()), 0);
    for (int p = 0; p < count; ++p) {
        const int a = PatchVertexAt(border->m_Points[static_cast<size_t>(p)]);
        // The border is closed: with 4 points, point 3 pairs with point 0.
        const int b = PatchVertexAt(border->m_Points[static_cast<size_t>((p + 1) % count)]);
        if (a < 0 || b < 0)
            continue;
        int ids[2];
        const int n = edges->GetEdgesBetween(a, b, ids);
        // An edge between two triangles has an id in each of them; both are cut, so the flood is
        // stopped from either side.
        for (int e = 0; e < n; ++e)
            edgeMarks[static_cast<size_t>(ids[e])] = 1;
    }
    // Seed: of the two patch triangles on the first border edge, the one away from the mesh's
    // border triangle.
    const int state = border->m_Points[0].state;
    // The border's first point names the mesh triangle that tells the two sides apart, so without
    // a valid state there is no seed.
    if (state < 0 || state / 3 >= mesh->GetNumTriangles())
        return -1;
    const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(state / 3)];
    const int e = state % 3;
    const int pa = PatchVertexAt(mesh->m_Points[static_cast<size_t>(tri.v[e])]);
    const int pb = PatchVertexAt(mesh->m_Points[static_cast<size_t>(tri.v[(e + 1) % 3])]);
    // The corner opposite the border edge lies on the mesh's side. The patch triangle that
    // contains it repeats the mesh there and must stay outside the region.
    const int pg = PatchVertexAt(mesh->m_Points[static_cast<size_t>(tri.v[(e + 2) % 3])]);
    if (pa < 0 || pb < 0 || pg < 0)
        return -1;
    int ids[2];
    // Both sides of the border edge must be present, or there is no triangle on the hole's side to
    // start from.
    if (edges->GetEdgesBetween(pa, pb, ids) != 2)
        return -1;
    // Ids 13 and 22 stand for triangles 4 and 7; if triangle 4 holds the opposite corner, the seed
    // is triangle 7.
    const int t0 = ids[0] / 3, t1 = ids[1] / 3;
    int seed;
    if (Contains(patch->m_Triangles[static_cast<size_t>(t0)], pg))
        seed = t1;
    else if (Contains(patch->m_Triangles[static_cast<size_t>(t1)], pg))
        seed = t0;
    else
        return -1;
    // The flag serves as the flood's visited mark. The seed gets it before the flood starts, so it
    // cannot be stacked again.
    for (CQNLMeshTri& t : patch->m_Triangles)
        t.flag = 0;
    patch->m_Triangles[static_cast<size_t>(seed)].flag = 1;
    std::vector<int> stack{seed};
    CObjTriMesh region;
    if (GrowPatchRegion(patch, &region, stack, edgeMarks) != 0)
        return -1;
    // From here the patch has new vertex numbers; the edge table and PatchVertexAt refer to the
    // old ones until the next pass rebuilds them.
    patch->Swap(&region);
    if (!bottomMode)
        return 0;
    std::vector<CObjPtCloud*> rims;
    CQNLMeshFunc().GetBorders(patch, rims);
    // Takes ownership of the borders, so they are deleted on return; the chosen one is copied out
    // before that.
    std::vector<std::unique_ptr<CObjPtCloud>> owned(rims.begin(), rims.end());
    CQNLPtCloudFunc cloudFunc;
    // Starts below zero so that a border with a distance sum of 0 can still be chosen.
    double best = -1.0;
    const CObjPtCloud* farthest = nullptr;
    for (const CObjPtCloud* candidate : rims) {
        // The sum of squared distances tells the skirt's two ends apart: it is close to 0 for the
        // end lying on the hole's border and large for the lower end.
        double sum = 0.0;
        for (const CQNLPt& q : candidate->m_Points) {
            const float pos[3] = {q.x, q.y, q.z};
            // The foot starts at the point itself, so a search that writes no foot adds 0.
            float foot[3] = {q.x, q.y, q.z}, arc;
            int segment;
            cloudFunc.ClosestPointOnPolyline(pos, border, foot, arc, segment, 0);
            sum += (pos[0] - foot[0]) * (pos[0] - foot[0]) + (pos[1] - foot[1]) * (pos[1] - foot[1]) +
                   (pos[2] - foot[2]) * (pos[2] - foot[2]);
        }
        if (sum > best) {
            best = sum;
            farthest = candidate;
        }
    }
    if (farthest)
        *rim = *farthest;
    return 0;
}

// Copies the triangles it reaches into the region, with vertices renumbered in the order they are
// met. The caller must have flagged the stacked triangles and cleared the flags of the rest.
int CVeltFillHoles::GrowPatchRegion(CObjTriMesh* patch, CObjTriMesh* region, std::vector<int>& stack,
                                    const std::vector<int>& cuts)
{
    const float c = localGrid.m_fCellSize;
    // The box of the local grid's nodes: a skirt may end on its faces.
    float lo[3], hi[3];
    localGrid.CellToPoint(0, 0, 0, lo);
    localGrid.CellToPoint(localGrid.m_nDim[0] - 1, localGrid.m_nDim[1] - 1, localGrid.m_nDim[2] - 1, hi);
    const CQNLMeshEdges* edges = patch->GetEdges();
    // Patch vertex to region vertex, -1 until the vertex is copied, so that triangles sharing it
    // in the patch share it in the region.
    std::vector<int> map(patch->m_Points.size(), -1);
    // The tolerance is relative to the cell size: with cells of 2, a vertex within 0.01 of a face
    // counts as lying on it.
    auto onFace = [&](int v) {
        const CQNLPt& p = patch->m_Points[static_cast<size_t>(v)];
        const float pos[3] = {p.x, p.y, p.z};
        return m_pMath->MinAxisDistance(pos, lo, hi) <= 0.005f * c;
    };
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        const CQNLMeshTri tri = patch->m_Triangles[static_cast<size_t>(t)];
        CQNLMeshTri copy;
        for (int corner = 0; corner < 3; ++corner) {
            const int v = tri.v[corner];
            if (map[static_cast<size_t>(v)] < 0) {
                CQNLPt p = patch->m_Points[static_cast<size_t>(v)];
                // The normals are left at zero; FillHole computes them once the patch is final.
                p.nx = p.ny = p.nz = 0.0f;
                p.colour = 0xC0C0C0;
                map[static_cast<size_t>(v)] = region->GetNumPoints();
                region->AddPoint(p);
            }
            copy.v[corner] = map[static_cast<size_t>(v)];
        }
        region->AddTriangle(copy);
        for (int e = 0; e < 3; ++e) {
            if (cuts[3 * static_cast<size_t>(t) + e] != 0)
                continue;
            const int next = edges->GetNeighbourIndex(t, e);
            if (next < 0) {
                // Both ends must lie on the box's faces, since an edge with one end inside is a
                // gap in the skirt. In hole mode any open edge reached fails the flood, and
                // FillHole goes on to its next pass.
                if (bottomMode && onFace(tri.v[e]) && onFace(tri.v[(e + 1) % 3]))
                    continue;
                region->Clear();
                stack.clear();
                return -1;
            }
            CQNLMeshTri& neighbour = patch->m_Triangles[static_cast<size_t>(next)];
            if (neighbour.flag == 0) {
                // Flagged when stacked, not when taken off, so a triangle reached from two sides
                // is copied once.
                neighbour.flag = 1;
                stack.push_back(next);
            }
        }
    }
    return region->GetNumTriangles() > 0 ? 0 : -1;
}
