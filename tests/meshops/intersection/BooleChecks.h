#pragma once
// Checks of a Boolean result with the mesh toolbox's own checks: open edges, edges of more
// than two triangles, single-vertex connections, inconsistent normals and degenerate
// triangles all find nothing (each logs "None" and counts 0), and the signed volume.
#include <string>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

struct BooleCheckReport {
    std::string open, multi, single, inconsistent, degenerate;
    bool AllNone() const
    {
        auto none = [](const std::string& s) { return s.size() >= 3 && s.compare(s.size() - 3, 3, ": 0") == 0; };
        return none(open) && none(multi) && none(single) && none(inconsistent) && none(degenerate);
    }
    std::string Text() const { return open + " | " + multi + " | " + single + " | " + inconsistent + " | " + degenerate; }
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
    return r;
}

// Signed enclosed volume (positive for outward triangles), by the divergence theorem.
inline double SignedVolume(const CObjTriMesh& mesh)
{
    double v = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const CQNLPt& a = mesh.m_Points[t.v[0]];
        const CQNLPt& b = mesh.m_Points[t.v[1]];
        const CQNLPt& c = mesh.m_Points[t.v[2]];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
    }
    return v;
}
