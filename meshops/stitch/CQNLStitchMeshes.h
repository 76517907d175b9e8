#pragma once
// Stitching two open meshes into one: a copy of the second mesh and the first mesh, their
// longest borders joined by a strip. Two offset surfaces of one patch so become one closed
// shell (a slab). Callers construct one on the stack.

#include "core/CQNLBase.h"

class CObjTriMesh;

class CQNLStitchMeshes : public CQNLBase {
public:
    CQNLStitchMeshes() = default;
    ~CQNLStitchMeshes() override = default;

    // The result (may be a or b) becomes b (turned over when flip is set) and a, their longest
    // borders joined by a straight strip (connection type 1; the only one built here; the
    // reinforcement is not used by it), oriented consistently and outwards. 0, or -1 when a
    // mesh has no border, the type is not 1 or the strip cannot be built (result untouched).
    int Stitch(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result, int flip, float reinforcement, int type);
};
