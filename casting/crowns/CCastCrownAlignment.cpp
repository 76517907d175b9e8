#include "casting/crowns/CCastCrownAlignment.h"

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/CQNLMathCore.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/rings/CHalvex_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/CQNLRegiMatching.h"

namespace {

// The first hit of the ray from the origin along the direction on the mesh (its grid built with
// the average edge length); false without one.
bool FirstHit(CObjTriMesh* mesh, const float* origin, const float* direction, float* hit)
{
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    if (!grid)
        return false;
    int triangle = -1;
    float at[3];
    grid->FirstHitOnRay(origin, direction, triangle, at);
    if (triangle < 0)
        return false;
    if (hit)
        for (int k = 0; k < 3; ++k)
            hit[k] = at[k];
    return true;
}

void Move(CObjTriMesh* crown, CObjTriMesh* region, const float* R, const float* t)
{
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(crown, crown, R, t);
    if (region)
        meshFunc.TransformMesh(region, region, R, t);
}

} // namespace

int CCastCrownAlignment::CrownAxis(CObjTriMesh* crown, float* axis)
{
    CObjPtCloud normals;
    CQNLMeshFunc().TriangleCentresWithNormals(crown, &normals, -1.0f);
    if (normals.GetNumPoints() < 3)
        return -1;
    normals.CalcBoundingBox();
    float centre[3];
    if (CCalcFitPlane().FitPlane(&normals, centre, axis) != 0)
        return -1;
    float c[3];
    crown->GetCenter(c);
    if (!FirstHit(crown, c, axis, nullptr))
        for (int k = 0; k < 3; ++k)
            axis[k] = -axis[k];
    return 0;
}

int CCastCrownAlignment::AlignCrown(CObjTriMesh* crown, CObjTriMesh* model, const float* picked, CObjPtCloud* margin)
{
    if (!crown || !model || !picked || !margin || crown->GetNumTriangles() == 0 || model->GetNumTriangles() == 0)
        return -1;
    CQNLMathCore math;
    // Upright: the crown's axis turned onto +Z about its centre.
    float a[3];
    if (CrownAxis(crown, a) != 0)
        return -1;
    float c[3];
    crown->GetCenter(c);
    const float up[3] = {0, 0, 1};
    float R[9], t[3];
    math.TransformFromDirections(c, c, a, up, R, t, false);
    Move(crown, nullptr, R, t);

    // The margin region: the fitting surface inside the crown's border ring.
    CObjTriMesh region;
    if (CHalvex_Main().DetectBorderRing(crown, &region) != 0)
        return -1;
    float h[3] = {0, 0, 1};
    if (CQNLUndercuts().OptimalInsertionDirection(&region, 0.5f, 1, h) != 0)
        h[0] = 0, h[1] = 0, h[2] = 1;
    region.CalcBoundingBox();
    float o[3], l[3];
    region.GetCenter(o);
    if (!FirstHit(&region, o, h, l))
        return -1;
    float m[3], n[3];
    LocalMeanNormal(model, picked, m);
    LocalMeanNormal(&region, l, n);

    // Turns about the model's normal, then the fine fit.
    CQNLRegiMatching matching;
    if (matching.PreRegisterByRotation(model, &region, picked, l, m, n, 32, 5.0f, 50, 40, 3, false, true, R, t) != 0)
        return -1;
    Move(crown, &region, R, t);
    float transform[12];
    float average = 0;
    int pairs = 0;
    if (matching.BestFitTwoLevels(model, {&region}, 10.0f, 100, 200, 10, false, true, transform, average, pairs) != 0)
        return -1;
    // The fit stores the rotation column by column.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[3 * i + j] = transform[3 * j + i];
    Move(crown, &region, R, transform + 9);
    crown->CalcNormals();
    region.CalcNormals();
    margin->Clear();
    return CQNLMeshFunc().GetLongestBorder(&region, margin) == 0 ? 0 : -1;
}

void CCastCrownAlignment::LocalMeanNormal(CObjTriMesh* mesh, const float* point, float* normal)
{
    const float r = 5.0f * mesh->GetAverageEdgeLength();
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (const CQNLPt& p : mesh->m_Points) {
        const float dx = p.x - point[0], dy = p.y - point[1], dz = p.z - point[2];
        if (dx * dx + dy * dy + dz * dz < r * r) {
            sum[0] += p.nx;
            sum[1] += p.ny;
            sum[2] += p.nz;
            ++count;
        }
    }
    normal[0] = 0, normal[1] = 0, normal[2] = 1;
    if (count == 0)
        return;
    normal[0] = static_cast<float>(sum[0]), normal[1] = static_cast<float>(sum[1]), normal[2] = static_cast<float>(sum[2]);
    CQNLMathCore().Normalize(normal[0], normal[1], normal[2]);
}
