// The hole list of CVeltFillHoles: holes sorted by area, the automatic filling below an area
// limit, the filling of one chosen hole and the merging of patches through the meshing grid.

#include <algorithm>

#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltFillHoles.h"

namespace {

// Marching Cubes edge codes of the x, y and z edge starting at a node.
constexpr int kEdgeCode[3] = {0, 3, 8};

} // namespace

// The pointer still belongs to the list and is dangling once ClearHoles has run.
CObjTriMesh* CVeltFillHoles::GetPatch(int index) const
{
    return index < 0 || index >= GetNumHoles() ? nullptr : holes[static_cast<size_t>(index)].patch;
}

CObjPtCloud* CVeltFillHoles::GetBorder(int index) const
{
    return index < 0 || index >= GetNumHoles() ? nullptr : holes[static_cast<size_t>(index)].border;
}

float CVeltFillHoles::GetArea(int index) const
{
    return index < 0 || index >= GetNumHoles() ? -1.0f : holes[static_cast<size_t>(index)].area;
}

void CVeltFillHoles::ClearHoles()
{
    // HoleElement deletes nothing itself, which lets BuildHoleList copy and sort elements freely;
    // the objects the list holds are deleted here.
    for (HoleElement& hole : holes) {
        delete hole.border;
        delete hole.patch;
    }
    holes.clear();
}

int CVeltFillHoles::BuildHoleList(CObjTriMesh* mesh)
{
    // Rebuilding here would drop patches already made and the indices callers hold, so another
    // mesh needs ClearHoles or ReleaseHoles first.
    if (!holes.empty())
        return GetNumHoles();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(mesh, borders);
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* border : borders) {
        HoleElement hole;
        hole.border = border;
        hole.area = cloudFunc.AreaOfClosedPolyline(border);
        holes.push_back(hole);
    }
    // The fill methods take the last index for the bottom border, which rests on this order. Equal
    // areas keep the order GetBorders gave.
    std::stable_sort(holes.begin(), holes.end(),
                     [](const HoleElement& a, const HoleElement& b) { return a.area < b.area; });
    // Numbering waits for the sort: FillHole copies this scan id to the patch, and MergePatches
    // copies it on to the triangle flags.
    for (size_t j = 0; j < holes.size(); ++j) {
        holes[j].border->SetGroupName(StrFormat("Boundary %d", static_cast<int>(j)));
        holes[j].border->m_nScanId = static_cast<int>(j);
    }
    return GetNumHoles();
}

// Runs FillHole in hole mode and merges once after the loop, so that all fills read the same mesh.
// A failed fill leaves its element without a patch, open to a later try.
void CVeltFillHoles::FillHolesBelowLimit(CObjTriMesh* mesh, CMCGrid* meshingGrid, float limit, int& attempted,
                                         int& filled, int* indices, bool merge)
{
    attempted = 0;
    filled = 0;
    std::vector<CObjTriMesh*> patches;
    for (int i = 0; i + 1 < GetNumHoles(); ++i) {
        HoleElement& hole = holes[static_cast<size_t>(i)];
        // The negated comparison also skips an area that is NaN. With areas 2, 5, 9 and 800 and a
        // limit of 5, only index 0 is filled, since 5 is not below 5.
        if (hole.patch || !(hole.area < limit))
            continue;
        QnlProgress().SetStatusText(StrFormat("Filling hole %d", i), 0);
        ++attempted;
        auto* patch = new CObjTriMesh;
        if (FillHole(mesh, meshingGrid, hole.border, patch, false) != 0) {
            delete patch;
            continue;
        }
        hole.patch = patch;
        patches.push_back(patch);
        indices[filled++] = i;
    }
    if (merge)
        MergeIntoMesh(mesh, meshingGrid, patches);
}

int CVeltFillHoles::FillHoleAt(CObjTriMesh* mesh, CMCGrid* meshingGrid, int index, bool merge)
{
    // A second fill would overwrite the list's pointer to the first patch, and the first fill has
    // already replaced or emptied the border.
    if (index < 0 || index >= GetNumHoles() || holes[static_cast<size_t>(index)].patch)
        return -1;
    HoleElement& hole = holes[static_cast<size_t>(index)];
    const bool bottom = index == GetNumHoles() - 1;
    QnlProgress().SetStatusText(bottom ? std::string("Filling bottom border") : StrFormat("Filling hole %d", index),
                                0);
    auto* patch = new CObjTriMesh;
    if (FillHole(mesh, meshingGrid, hole.border, patch, bottom) != 0) {
        delete patch;
        QnlProgress().SetStatusText("Ready", 0);
        return -1;
    }
    hole.patch = patch;
    if (merge)
        MergeIntoMesh(mesh, meshingGrid, {patch});
    return 0;
}

// The merged mesh must take the mesh's place, because MergePatches has entered the new points'
// indices in the meshing grid's edge-vertex table.
void CVeltFillHoles::MergeIntoMesh(CObjTriMesh* mesh, CMCGrid* meshingGrid, const std::vector<CObjTriMesh*>& patches)
{
    CObjTriMesh merged;
    MergePatches(mesh, meshingGrid, patches, &merged);
    merged.CalcBoundingBox();
    mesh->Clear();
    *mesh = merged;
}

// Patches go behind the mesh's own points and triangles, whose indices stay the same, so the
// triangle ids in the borders of unfilled holes remain valid.
void CVeltFillHoles::MergePatches(CObjTriMesh* mesh, CMCGrid* meshingGrid, const std::vector<CObjTriMesh*>& patches,
                                  CObjTriMesh* result)
{
    *result = *mesh;
    for (CObjTriMesh* patch : patches) {
        edgeMarks.resize(patch->m_Points.size());
        for (size_t v = 0; v < patch->m_Points.size(); ++v) {
            CQNLPt& p = patch->m_Points[v];
            const float pos[3] = {p.x, p.y, p.z};
            int i, j, k, axis;
            meshingGrid->PointToNearestEdge(pos, i, j, k, axis);
            p.state = kEdgeCode[axis];
            // The owner node is created when the grid has none, so that later patches find the
            // vertex on the same edge.
            meshingGrid->AddCell(i, j, k);
            // The index a new point would get. With 1000 points in the result, a patch vertex on
            // an edge that carries vertex 412 maps to 412, while one on a free edge is added as
            // 1000.
            const int offered = result->GetNumPoints();
            const int vertex = meshingGrid->EdgeVertex(i, j, k, kEdgeCode[axis], offered);
            if (vertex == offered)
                result->AddPoint(p);
            edgeMarks[v] = vertex;
        }
        // Each triangle is taken by value, so the patch keeps its own vertex numbers.
        for (CQNLMeshTri t : patch->m_Triangles) {
            for (int& v : t.v)
                v = edgeMarks[static_cast<size_t>(v)];
            t.flag = patch->m_nScanId;
            result->AddTriangle(t);
        }
    }
    result->DropDerivedData();
}
