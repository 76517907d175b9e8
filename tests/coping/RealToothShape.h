#pragma once
// A coping shape of a real tooth: the lower scan's prepared stump (RealToothStump.h) resampled
// into an open shape grid at 0.3 mm and meshed as a stump, outward normals, and its offset
// coping, the shape moved 0.4 mm inwards with every border closed.
#include <vector>

#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/RealToothStump.h"

// False when the shared scans are absent or the shape could not be built (the test says which).
inline bool LoadRealToothShape(CObjTriMesh& shape, CObjTriMesh& offsetCoping, float* marginZ = nullptr)
{
    CObjTriMesh tooth;
    CObjPtCloud margin, grid, border;
    if (!LoadRealToothStump(tooth, margin))
        return false;
    CVorlo_Shaping shaping;
    CVorlo_Tools tools;
    if (shaping.BuildShape(&tooth, &margin, 0, &grid, 0.3f) != 0 || tools.MeshShape(&grid, &shape, &border) != 0)
        return false;
    shape.CalcNormals();
    shape.CalcBoundingBox();
    shape.CalcAvgEdgeLength();
    if (tools.OffsetAndClip(&shape, &offsetCoping, std::vector<float>(shape.GetNumPoints(), -0.4f), nullptr) != 0)
        return false;
    offsetCoping.CalcNormals();
    offsetCoping.CalcBoundingBox();
    if (marginZ)
        *marginZ = margin.m_Points[0].z;
    return true;
}
