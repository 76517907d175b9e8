#pragma once
// A prepared stump from a real scan: the lower scan's highest tooth cut off at its margin (the
// level plane of the test crowns' margin line), with that margin line.
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CrownFixtures.h"

// False when the shared scans are absent.
inline bool LoadRealToothStump(CObjTriMesh& stump, CObjPtCloud& margin)
{
    CObjTriMesh model;
    if (!LowerScanTooth(kLowerToothColour, model, margin))
        return false;
    CObjTriMesh region;
    if (!ToothRegion(model, kLowerToothColour, region))
        return false;
    CQNLMeshFunc meshFunc;
    const float level[3] = {0, 0, margin.m_Points[0].z}, up[3] = {0, 0, 1};
    meshFunc.CutMeshByPlane(&region, level, up, &stump);
    stump.CalcNormals();
    stump.CalcBoundingBox();
    return stump.GetNumTriangles() > 100;
}
