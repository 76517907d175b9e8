#pragma once
// Editing toolbox of the framework's editing commands; created on the caller's stack.

#include "core/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLEditFunc : public CQNLBase {
public:
    CQNLEditFunc() = default;
    ~CQNLEditFunc() override = default;

    // Appends copies of the mesh's vertices (position, normal, colour, state) to the cloud's
    // points, marks the cloud as having normals and recomputes its bounding box.
    void CopyMeshVerticesToPtCloud(const CObjTriMesh* mesh, CObjPtCloud* cloud);

    // Mirrors the source into the destination (may be the source): the chosen coordinates of
    // every position and normal are negated. An odd number of mirrored axes would turn the
    // triangles inside out, so their corners 1 and 2 are swapped and normals and edges are
    // rebuilt; the destination's box is recomputed.
    void FlipTriMesh(CObjTriMesh* source, CObjTriMesh* destination, bool negateX, bool negateY, bool negateZ);
};
