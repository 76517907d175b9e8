/*
 * Turns one scan cloud into a mesh by splitting it into lines, filtering them and meshing the
 * survivors, then carries the scan's placement and direction over to the mesh.
 */
#include "registration/inear/CQNLInEarFunc.h"

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/inear/CQNLInEarTools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int CQNLInEarFunc::PreprocessScan(CObjPtCloud* scan, CObjTriMesh* mesh)
{
    const float spacing = scan->GetAvgPointDistance();
    CQNLInEarTools tools;
    std::vector<CObjPtCloud*> lines, kept;
    // The split length follows the scan's own density: an average spacing of 0.02 gives 0.1.
    tools.SplitPolylinesOf(scan, lines, 5.0f * spacing);
    for (CObjPtCloud* line : lines) {
        auto* filtered = new CObjPtCloud;
        if (tools.FilterPolylinesOf(line, filtered) == 0)
            kept.push_back(filtered);
        else
            delete filtered;
        delete line;
    }
    const int result = kept.size() >= 3 ? tools.MeshPolylinesOf(kept, mesh) : -1;
    for (CObjPtCloud* line : kept)
        delete line;

    float R[9], t[3], direction[3], turned[3];
    scan->GetRotation(R);
    scan->GetTranslation(t);
    CQNLMeshFunc().TransformMesh(mesh, mesh, R, t);
    scan->GetReferencePoint(direction);
    // R is read row by row and t is left out, since shifting a direction would change it. A
    // quarter turn about z takes (1, 0, 0) to (0, 1, 0).
    for (int r = 0; r < 3; ++r)
        turned[r] = R[3 * r] * direction[0] + R[3 * r + 1] * direction[1] + R[3 * r + 2] * direction[2];
    mesh->SetReferencePoint(turned);
    return result;
}
