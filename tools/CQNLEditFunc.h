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
};
