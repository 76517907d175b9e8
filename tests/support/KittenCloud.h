#pragma once
// The kitten scan of the shared data (kitten_normals.xyz: "x y z nx ny nz" per line) as a
// cloud with its stored normals and its box.

#include <fstream>

#include "objects/CObjPtCloud.h"
#include "tests/support/TestSupport.h"

// False when the file cannot be read or holds no point.
inline bool LoadKittenCloud(CObjPtCloud& cloud)
{
    std::ifstream in(SharedDataPath("general/kitten_normals.xyz"));
    CQNLPt p;
    while (in >> p.x >> p.y >> p.z >> p.nx >> p.ny >> p.nz)
        cloud.AddPoint(p);
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    return cloud.GetNumPoints() > 0;
}
