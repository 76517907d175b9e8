#pragma once
// The volume road for whole meshes: a closed mesh rebuilt on a voxel grid (scan conversion and
// dual marching cubes), two closed meshes united or subtracted through their volumes, and the
// document command "Remeshing" (33583). No state between calls; every call works on its own
// volumes.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CQNLObject;

class CQNLDualContour : public CQNLBase {
public:
    CQNLDualContour() = default;
    ~CQNLDualContour() override = default;

    // Rebuilds the closed mesh at the resolution into the (empty) result: 0, or -1 when the
    // mesh is open ("Open mesh!"), cannot be scan-converted or the meshing fails; the result
    // is then left as it was.
    int Remesh(CObjTriMesh* mesh, float resolution, CObjTriMesh* result);
    // Union (operation 1) or difference a minus b (operation 3) of two closed meshes through
    // their volumes, meshed into the (empty) result. A negative resolution takes a quarter of
    // the sum of the average edge lengths, rounded to 0.001 mm. With a direction, a union adds
    // only the piece of b outside a that reaches furthest along it. 0, or -1 ("Open mesh 1!",
    // "Open mesh 2!", "Boole failed!" for another operation or a failed Boolean).
    int VoxelBoolean(CObjTriMesh* a, CObjTriMesh* b, const float* direction, CObjTriMesh* result, int operation,
                     float resolution);
    // Document command 33583 "Remeshing" on the selected meshes (commands/meshops).
    void RemeshCommand(const std::vector<CQNLObject*>& selection);

private:
    // True when the mesh has a border vertex.
    bool IsOpen(CObjTriMesh* mesh);
};
