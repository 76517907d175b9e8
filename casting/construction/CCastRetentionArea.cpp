#include "casting/construction/CCastRetentionArea.h"

#include "casting/archive/CCastIO.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/intersection/CQNLBoole.h"

CCastRetentionArea::CCastRetentionArea()
{
    CCastIO io;
    io.LoadLibraryPart("NormSphere.ois", &m_BeadTemplate);
    m_LibraryFault = io.m_LibraryFault;
}

void CCastRetentionArea::AlignMeanNormalToZ(CObjTriMesh* mesh, CObjTriMesh* out)
{
    mesh->CalcTriangleNormals();
    float n[3] = {0, 0, 0};
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        n[0] += t.nx;
        n[1] += t.ny;
        n[2] += t.nz;
    }
    m_pMath->Normalize(n[0], n[1], n[2]);
    const float z[3] = {0, 0, 1};
    float R[9];
    m_pMath->RotationFromTo(n, z, R);
    const float t[3] = {0, 0, 0};
    CQNLMeshFunc().TransformMesh(mesh, out, R, t);
    out->SetRotation(R);
    out->SetTranslation(t);
    Finish(out);
}

int CCastRetentionArea::UniteMeshes(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* out)
{
    CQNLBoole boole;
    boole.m_nTries = 10;
    return boole.Union(a, b, out) == 0 ? 0 : -1;
}

void CCastRetentionArea::TransformBack(CObjTriMesh* aligned, CObjTriMesh* mesh)
{
    float R[9], t[3];
    aligned->GetRotation(R);
    aligned->GetTranslation(t);
    CQNLMeshFunc().InverseTransformMesh(mesh, mesh, R, t);
}

void CCastRetentionArea::Finish(CObjTriMesh* mesh)
{
    mesh->CalcBoundingBox();
    mesh->BuildEdges();
    mesh->CalcNormals();
}
