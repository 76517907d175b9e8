#pragma once
// Feature points of one intraoral scan mesh: the curvature-based convex and concave feature
// points (state 1 convex, 0 concave; convex first) with their two directions and value each,
// and a uniform surface sample of the mesh. One object serves all meshes of one command; every
// Compute replaces what the last one left.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CIOMeshFeatures : public CQNLBase {
public:
    CIOMeshFeatures() = default;
    ~CIOMeshFeatures() override = default;

    // Feature points of the mesh thinned to the spacing, convex where the curvature exceeds
    // convexLimit and concave below concaveLimit, then the 1.5 mm surface sample; logs the
    // mesh's counts and the sample count.
    void Compute(CObjTriMesh* mesh, float spacing, float convexLimit, float concaveLimit);
    // Empties the feature cloud, the three per-feature arrays and the sample.
    void Clear();

    CObjPtCloud m_Features;
    std::vector<float> m_FirstDirections;  // 3 floats per feature point
    std::vector<float> m_SecondDirections; // 3 floats per feature point
    std::vector<float> m_Values;           // 1 float per feature point
    CObjPtCloud m_Samples;
};
