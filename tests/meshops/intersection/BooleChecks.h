#pragma once
// Checks of a Boolean result with the mesh toolbox's own checks: open edges, edges of more
// than two triangles, single-vertex connections, inconsistent normals and degenerate
// triangles all find nothing (each logs "None" and counts 0), no edge runs twice in the same
// direction (orientation), and the signed volume.
#include <set>
#include <string>
#include <utility>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/MeshVolume.h"

struct BooleCheckReport {
    std::string open, multi, single, inconsistent, degenerate;
    int sameDirection = 0; // edges run twice in the same direction
    bool AllNone() const
    {
        if (sameDirection != 0)
            return false;
        auto none = [](const std::string& s) { return s.size() >= 3 && s.compare(s.size() - 3, 3, ": 0") == 0; };
        return none(open) && none(multi) && none(single) && none(inconsistent) && none(degenerate);
    }
    std::string Text() const
    {
        return open + " | " + multi + " | " + single + " | " + inconsistent + " | " + degenerate +
               " | same direction: " + std::to_string(sameDirection);
    }
};

inline BooleCheckReport CheckBooleResult(CObjTriMesh& mesh)
{
    CQNLMeshFunc func;
    mesh.UpdateEdges();
    BooleCheckReport r;
    CObjPtCloud out;
    std::string s;
    r.open = func.CheckOpenEdges(s, &out, &mesh);
    r.multi = func.CheckMultiNeighbourEdges(s, &out, &mesh);
    r.single = func.CheckSingleVertexConnections(s, &out, &mesh);
    r.inconsistent = func.CheckInconsistentNormals(s, &out, &mesh);
    r.degenerate = func.CheckDegeneratedTriangles(s, &out, &mesh);
    std::set<std::pair<int, int>> directed;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            if (!directed.insert({t.v[k], t.v[(k + 1) % 3]}).second)
                ++r.sameDirection;
    return r;
}

// The mesh's self-crossings (FindSelfIntersections), their points appended to the cloud when
// one is given.
inline int SelfCrossings(CObjTriMesh& mesh, CObjPtCloud* points = nullptr)
{
    CObjPtCloud out;
    CQNLMeshFunc func;
    return func.FindSelfIntersections(&mesh, points ? points : &out);
}

// Moves every point by (dx, dy, dz) and renews box and normals.
inline void TranslateMesh(CObjTriMesh& m, float dx, float dy, float dz)
{
    for (CQNLPt& p : m.m_Points) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
    m.DropDerivedData();
    m.CalcBoundingBox();
    m.CalcNormals();
}
