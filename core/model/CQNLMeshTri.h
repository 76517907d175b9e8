#pragma once
// One triangle of a mesh: its normal, three indices into the mesh's point vector and an
// integer flag that algorithms use as a per-triangle mark.

struct CQNLMeshTri {
    float nx = 0, ny = 0, nz = 0;
    int v[3] = {0, 0, 0};
    int flag = 0;
};
