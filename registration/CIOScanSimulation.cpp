// Construction, target mesh and hit normals of the intraoral scan simulation.

#include "registration/CIOScanSimulation.h"

#include "core/model/CQNLObject.h"
#include "geometry/CQNLMeshEdges.h"

CIOScanSimulation::CIOScanSimulation() = default;

CIOScanSimulation::~CIOScanSimulation() = default;

void CIOScanSimulation::SetMesh(CObjTriMesh& target, const std::vector<CObjTriMesh*>& meshes)
{
    // The target is emptied before the first Append, so it must not itself be one of the meshes.
    // Null entries are skipped.
    target.Clear();
    for (CObjTriMesh* mesh : meshes)
        if (mesh)
            target.Append(mesh);
    target.CalcBoundingBox();
    // Clear and Append drop the cached length, so it is computed here for the new target.
    const float cell = target.GetAverageEdgeLength();
    target.BuildMeshGrid(cell);
    // GetHitNormal looks up neighbours in these edges; without them an edge hit gets only its own
    // triangle's normal.
    target.BuildEdges();
    target.CalcNormals();
}

void CIOScanSimulation::SetMesh(const std::vector<CQNLObject*>& objects)
{
    std::vector<CObjTriMesh*> meshes;
    // Null objects and other types are dropped; if no mesh remains, the target ends up empty.
    for (CQNLObject* object : objects)
        if (object && object->GetType() == CQNLObject::kTriMesh)
            meshes.push_back(static_cast<CObjTriMesh*>(object));
    SetMesh(m_TargetMesh, meshes);
}

void CIOScanSimulation::GetHitNormal(const CObjTriMesh& target, int tri, int code, float* N)
{
    // N stays untouched for a triangle index out of range or an unknown code, so the caller must
    // preset it.
    if (tri < 0 || tri >= target.GetNumTriangles())
        return;
    const CQNLMeshTri& T = target.m_Triangles[tri];
    if (code == 0) {
        N[0] = T.nx;
        N[1] = T.ny;
        N[2] = T.nz;
    } else if (code >= 1 && code <= 3) {
        N[0] = T.nx;
        N[1] = T.ny;
        N[2] = T.nz;
        const CQNLMeshEdges* edges = target.GetEdges();
        // Codes 1 to 3 mean edges 0 to 2. At a border edge there is no neighbour and the triangle
        // normal stands alone.
        const int across = edges ? edges->GetNeighbourIndex(tri, code - 1) : -1;
        if (across >= 0) {
            const CQNLMeshTri& B = target.m_Triangles[across];
            N[0] += B.nx;
            N[1] += B.ny;
            N[2] += B.nz;
            CQNLMathCore().Normalize(N[0], N[1], N[2]);
        }
    } else if (code >= 4 && code <= 6) {
        // Codes 4 to 6 select corners 0 to 2, so code 5 reads T.v[1]. The stored point normal is
        // returned without normalizing.
        const CQNLPt& V = target.m_Points[T.v[code - 4]];
        N[0] = V.nx;
        N[1] = V.ny;
        N[2] = V.nz;
    }
}
