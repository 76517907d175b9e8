#pragma once
// A patch cut out of a real scan for the patch meshing and stitching tests: the triangles with a
// vertex within the hole radius of a point on the lower arch are removed, and the vertices
// within the patch radius (normals from the scan) become the patch cloud, shifted along x.

#include <cmath>
#include <string>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

// False when the scan cannot be read.
inline bool CutRoundPatch(CObjTriMesh& scan, CObjPtCloud& patch, float holeRadius, float patchRadius, float shift)
{
    if (CQNLImportData(1).ReadPLY(SharedDataPath("dental/lower_full_16k.ply"), &scan) != 0)
        return false;
    scan.CalcNormals();
    const CQNLPt centre = scan.m_Points[scan.m_Triangles[scan.GetNumTriangles() / 3].v[0]];
    auto distance = [&](const CQNLPt& p) {
        return std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) +
                         (p.z - centre.z) * (p.z - centre.z));
    };
    for (const CQNLPt& p : scan.m_Points)
        if (distance(p) < patchRadius) {
            CQNLPt moved = p;
            moved.x += shift;
            patch.AddPoint(moved);
        }
    patch.m_bHasNormals = true;
    patch.CalcBoundingBox();
    for (CQNLMeshTri& t : scan.m_Triangles) {
        const bool inside = distance(scan.m_Points[t.v[0]]) < holeRadius || distance(scan.m_Points[t.v[1]]) < holeRadius ||
                            distance(scan.m_Points[t.v[2]]) < holeRadius;
        t.flag = inside ? -1 : 0;
    }
    scan.DeleteMarkedTriangles();
    scan.DropDerivedData();
    scan.CalcBoundingBox();
    scan.CalcNormals();
    return true;
}
