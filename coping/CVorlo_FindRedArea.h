#pragma once
// Reduction areas of a coping shape mesh. ClassifyRegions sorts the vertices into the six tooth
// regions that the fully reduced coping gives one value each, seen from the tooth axes (taken
// from the view's camera: occlusal = up, buccal = view direction, mesial = right).

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;

class CVorlo_FindRedArea : public CQNLBase {
public:
    // Region codes of ClassifyRegions.
    enum ERegion { kBuccal = 1, kMesial = 2, kOcclusal = 3, kDistal = 4, kOral = 5, kApical = 6 };

    ~CVorlo_FindRedArea() override = default;

    // One region code per vertex in vertex order: occlusal within 60 degrees of the occlusal
    // axis seen from the mesh's middle, apical likewise below (closed meshes only), the rest by
    // the quadrant between the buccal and mesial diagonals. The mesh is not changed. Returns 0.
    int ClassifyRegions(CObjTriMesh* mesh, const float* buccal, const float* mesial, const float* occlusal,
                        std::vector<int>& regions);
};
