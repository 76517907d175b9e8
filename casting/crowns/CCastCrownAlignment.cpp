#include "casting/crowns/CCastCrownAlignment.h"

#include <cmath>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/math/CQNLMathCore.h"
#include "fitting/FitMoments.h"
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
    const int count = normals.GetNumPoints();
    if (count < 3)
        return -1;
    // The plane fitted to the normals with each one weighted by its triangle's area (centre and
    // moments alike), so that the axis follows the crown's shape and not how finely its surface
    // is cut. The moments are those of the points c + sqrt(w / mean w) (n - c).
    std::vector<float> weights(static_cast<size_t>(count));
    double total = 0, sum[3] = {0, 0, 0};
    for (int t = 0; t < count; ++t) {
        const CQNLMeshTri& tri = crown->m_Triangles[static_cast<size_t>(t)];
        const CQNLPt &a = crown->m_Points[tri.v[0]], &b = crown->m_Points[tri.v[1]], &c = crown->m_Points[tri.v[2]];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double w = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const CQNLPt& p = normals.m_Points[static_cast<size_t>(t)];
        weights[static_cast<size_t>(t)] = static_cast<float>(w);
        total += w;
        sum[0] += w * p.x, sum[1] += w * p.y, sum[2] += w * p.z;
    }
    if (!(total > 0))
        return -1;
    const float centre[3] = {static_cast<float>(sum[0] / total), static_cast<float>(sum[1] / total),
                             static_cast<float>(sum[2] / total)};
    const float mean = static_cast<float>(total / count);
    auto weighted = [&](int i, float* p) {
        const CQNLPt& n = normals.m_Points[static_cast<size_t>(i)];
        const float s = std::sqrt(weights[static_cast<size_t>(i)] / mean);
        p[0] = centre[0] + s * (n.x - centre[0]);
        p[1] = centre[1] + s * (n.y - centre[1]);
        p[2] = centre[2] + s * (n.z - centre[2]);
    };
    if (QnlFit::FitDirection(count, weighted, centre, false, axis) != 0)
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
