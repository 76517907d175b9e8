#pragma once
// Hole filling of a Velt scan mesh on its own meshing voxel grid. A hole is patched from the
// implicit surface, not from its border polygon: the signed distances of the meshing grid
// around the hole are copied into a local grid, the nodes next to the border are fixed, a
// region of free nodes grows into the hole one layer per pass and is filled by neighbourhood
// averaging, Marching Cubes extracts the zero surface, and the piece on the hole's side of the
// border is cut out. The patch's border vertices lie on the same grid edges as the mesh's, so
// merging through the grid's edge-vertex table joins them without a seam. The largest border
// of a scan is its open base (the bottom border); its patch is a skirt that runs from the
// border down to the bottom face of the local grid.
//
// Conventions:
// - The meshing grid passed in must be the one CVeltMeshing::Triangulate handed out for the
//   mesh (or that grid after earlier merges into the mesh).
// - Local node weights: 1 fixed (keeps its value), 0 computed by a diffusion pass, -1 no value
//   yet. A node is known above -0.5 and takes part in averages from -0.5 on. Every step leaves
//   all node marks at 0.
// - Border polylines come from CQNLMeshFunc::GetBorders: each point's state is the id
//   (triangle x 3 + edge) of the mesh edge starting there; the polyline's scan id holds the
//   hole's index in the sorted list.
//
// Sources: CVeltFillHoles_Patch.cpp (one patch), CVeltFillHoles_List.cpp (hole list, filling,
// merging); the command "Find Holes" lives in commands/scanmodules/CVeltFillHoles_Commands.cpp.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "meshing/mc/CMCGrid.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CVeltFillHoles : public CQNLBase {
public:
    // One hole of the list; the list owns border and patch (ClearHoles deletes them).
    struct HoleElement {
        virtual ~HoleElement() = default;
        float area = -1.0f;
        CObjPtCloud* border = nullptr;
        CObjTriMesh* patch = nullptr;
    };

    CVeltFillHoles();
    ~CVeltFillHoles() override;
    CVeltFillHoles(const CVeltFillHoles&) = delete;
    CVeltFillHoles& operator=(const CVeltFillHoles&) = delete;

    // Patches the hole of the border into the patch mesh (hole mode, or the skirt of the
    // bottom border); 0 with the patch filled, the border replaced by the patch's rim (bottom
    // mode) or emptied, both keeping the hole index; -1 with the patch empty and the border
    // unchanged when no pass gave a patch.
    int FillHole(CObjTriMesh* mesh, CMCGrid* meshingGrid, CObjPtCloud* border, CObjTriMesh* patch, bool bottom);

    // The element's patch, border or area; null, null or -1 outside the list.
    CObjTriMesh* GetPatch(int index) const;
    CObjPtCloud* GetBorder(int index) const;
    float GetArea(int index) const;
    int GetNumHoles() const { return static_cast<int>(holes.size()); }
    // Deletes every element's border and patch and empties the list.
    void ClearHoles();
    // Empties the list without deleting its objects (their owner is now someone else).
    void ReleaseHoles() { holes.clear(); }

    // The holes of the mesh sorted by ascending area (the last one is the bottom border), each
    // border named "Boundary %d" with its index in its scan id; the count. A list that is not
    // empty is kept as it is and its size returned. The mesh's edge table must exist.
    int BuildHoleList(CObjTriMesh* mesh);
    // Fills every hole but the last whose area is strictly below the limit (mm^2) and which has
    // no patch yet; attempted and filled count them, indices receives the filled holes' indices
    // (room for one per hole). With merge the patches are merged into the mesh.
    void FillHolesBelowLimit(CObjTriMesh* mesh, CMCGrid* meshingGrid, float limit, int& attempted, int& filled,
                             int* indices, bool merge);
    // Fills one hole (the last one in bottom mode); 0, or -1 for an index outside the list, a
    // hole with a patch already or a failed fill. With merge the patch is merged into the mesh.
    int FillHoleAt(CObjTriMesh* mesh, CMCGrid* meshingGrid, int index, bool merge);
    // The mesh with the patches appended: a patch vertex on a grid edge that already carries a
    // vertex becomes that vertex, else a new vertex that later patches share through the grid;
    // each patch triangle's flag is its patch's hole index (scan id). Patches keep all but
    // their vertex states (set to the edge code 0, 3 or 8 of their grid edge).
    void MergePatches(CObjTriMesh* mesh, CMCGrid* meshingGrid, const std::vector<CObjTriMesh*>& patches,
                      CObjTriMesh* result);

    // Command 33152 "Find Holes" (commands/scanmodules/CVeltFillHoles_Commands.cpp): the holes
    // of every selected mesh added beside it as red polylines in "Boundary %d" from 0 per mesh.
    void FindHoles(const std::vector<CQNLObject*>& selection);

    // Steps of FillHole, in calling order.
    void SetupLocalGrid(CObjPtCloud* border, CMCGrid* meshingGrid);
    void MarkHoleRegion(CObjTriMesh* mesh, CObjPtCloud* border);
    // Grows the active nodes by the radius; -1 when every node of the grid is already active.
    int DilateActiveNodes(int radius);
    void DiffuseValues(int radius);
    void PolygoniseActiveNodes(CObjTriMesh* patch);
    void AddCubeToPatch(CObjTriMesh* patch, int i, int j, int k, const std::vector<CQNLPt>& points,
                        const std::vector<CQNLMeshTri>& triangles);
    void AddPatchVertex(CObjTriMesh* patch, const CQNLPt& point);
    // Cuts the piece of the patch on the hole's side of the border out of the patch; 0, or -1
    // when the border is not found on the patch or the piece is not closed. In bottom mode rim
    // receives the patch's border farthest from the hole's border.
    int ExtractPatch(CObjTriMesh* mesh, CObjTriMesh* patch, CObjPtCloud* border, CObjPtCloud* rim);
    // Flood from the stacked triangles over edges not cut; 0 with the region filled, -1 (region
    // empty) when it meets an open edge it may not end at or finds no triangle.
    int GrowPatchRegion(CObjTriMesh* patch, CObjTriMesh* region, std::vector<int>& stack,
                        const std::vector<int>& cuts);

    CMCGrid localGrid;
    std::vector<int> activeNodes;
    std::vector<int> edgeMarks;
    std::vector<float> diffusionBuffer;
    bool bottomMode = false;
    std::vector<HoleElement> holes;

private:
    // The patch vertex on the local grid edge that carries the position, -1 none.
    int PatchVertexAt(const CQNLPt& point);
    // The mesh replaced by its merge with the patches.
    void MergeIntoMesh(CObjTriMesh* mesh, CMCGrid* meshingGrid, const std::vector<CObjTriMesh*>& patches);
};
