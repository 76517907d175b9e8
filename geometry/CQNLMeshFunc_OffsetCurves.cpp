// Offset curves and splines on meshes.

#include "geometry/CQNLMeshFunc.h"

#include "objects/CObjPtCloud.h"

// Returns -1 for every input and reads none of its arguments, so null pointers are accepted and
// the output cloud keeps what it held.
int CQNLMeshFunc::OffsetCurveOnMesh(CObjPtCloud* curve, int onMesh, CObjTriMesh* mesh, float offset,
                                    CObjPtCloud* output)
{
    (void)curve; (void)onMesh; (void)mesh; (void)offset; (void)output;
    return -1;
}

// The four reference arguments keep the caller's values, and the triangle index is not checked
// against the mesh.
int CQNLMeshFunc::OffsetCrossingInTriangle(CObjPtCloud* curve, float offset, CObjTriMesh* mesh, int triangle,
                                           std::vector<float>& values, std::vector<int>& labels,
                                           int& entryEdge, CQNLPt& point)
{
    (void)curve; (void)offset; (void)mesh; (void)triangle; (void)values; (void)labels; (void)entryEdge; (void)point;
    return -1;
}

int CQNLMeshFunc::SideOfCurve(const float* point, float offset, CObjTriMesh* mesh, CObjPtCloud* curve)
{
    (void)point; (void)offset; (void)mesh; (void)curve;
    // The value is the same for every point and offset, so it does not tell one side from the
    // other.
    return -1;
}

int CQNLMeshFunc::FitSplineOnMesh(CObjPtCloud* polyline, CObjTriMesh* mesh, float spacing, unsigned char closed,
                                  CObjPtCloud* output)
{
    (void)polyline; (void)mesh; (void)spacing; (void)closed; (void)output;
    // Here the constant is 0, not the -1 of the functions above, and it comes back with the output
    // unchanged.
    return 0;
}
