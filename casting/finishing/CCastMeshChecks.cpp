/*
 * Counts the defects that keep a mesh from passing as a casting. Four checks report their finds as
 * points, which are counted; self-intersections give only 0 or 1. A null or triangle-free mesh
 * returns early with the empty flag still set, so it cannot pass despite its zero counts.
 */
#include "casting/finishing/CCastMeshChecks.h"

#include <string>

#include "core/services/CQNLMonitorSilence.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

CCastMeshCheckResult CheckCastingMesh(CObjTriMesh* mesh, bool crossingFree)
{
    CCastMeshCheckResult result;
    if (!mesh || mesh->m_Triangles.empty())
        return result;
    result.empty = false;
    CQNLMonitorSilence silence;
    CQNLMeshFunc meshFunc;
    mesh->UpdateEdges();
    std::string text;
    // Each check gets a fresh cloud, so finds never add up across checks; the text they share is
    // not read.
    auto count = [&](std::string (CQNLMeshFunc::*check)(std::string&, CObjPtCloud*, CObjTriMesh*)) {
        CObjPtCloud found;
        (meshFunc.*check)(text, &found, mesh);
        return found.GetNumPoints();
    };
    result.openEdges = count(&CQNLMeshFunc::CheckOpenEdges);
    result.multiNeighbourEdges = count(&CQNLMeshFunc::CheckMultiNeighbourEdges);
    result.singleVertexConnections = count(&CQNLMeshFunc::CheckSingleVertexConnections);
    result.inconsistentNormals = count(&CQNLMeshFunc::CheckInconsistentNormals);
    // Without an output the answer is 0 (clean), 1 (crossing) or -1 (a worker failed).
    result.selfIntersections = !crossingFree && meshFunc.FindSelfIntersections(mesh, nullptr) != 0 ? 1 : 0;
    return result;
}
