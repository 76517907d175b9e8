/*
 * Writes a rotated and shifted, or a scaled, copy of one mesh or point cloud into a destination of
 * the same kind. Scaling first runs the rigid transform with an identity rotation and no shift,
 * which fills the destination, and then changes the destination's points and normals in place.
 * Where source and destination differ in kind, the casts fail and nothing is written.
 */
#include "tools/framework/ObjectTransforms.h"

#include <cmath>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// n scaled by the cofactors of diag(s) (the inverse transpose up to a factor), normalised.
void ScaleNormal(float* n, const float* cof)
{
    // Factors (2, 1, 1) give cofactors (1, 2, 2): the normal (0.6, 0.8, 0) becomes (0.6, 1.6, 0)
    // and, divided by its length 1.709, about (0.351, 0.936, 0).
    const float m[3] = {n[0] * cof[0], n[1] * cof[1], n[2] * cof[2]};
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // Factors (1, 1, 0) give cofactors (0, 0, 1), so a normal lying in the xy plane ends up here
    // and is not divided by zero.
    if (length <= 0.0f)
        return;
    for (int k = 0; k < 3; ++k)
        n[k] = m[k] / length;
}

void ScalePoints(std::vector<CQNLPt>& points, const float* c, const float* s, const float* cof)
{
    const int n = static_cast<int>(points.size());
#pragma omp parallel for schedule(static) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = points[i];
        p.x = (p.x - c[0]) * s[0] + c[0];
        p.y = (p.y - c[1]) * s[1] + c[1];
        p.z = (p.z - c[2]) * s[2] + c[2];
        // The address of nx stands for three floats, so ny and nz must follow it directly.
        ScaleNormal(&p.nx, cof);
    }
}

} // namespace

void QnlRigidTransformInto(CQNLObject* source, CQNLObject* destination, const float* R, const float* t)
{
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(source)) {
        if (auto* out = dynamic_cast<CObjTriMesh*>(destination)) {
            CQNLMeshFunc func;
            func.TransformMesh(mesh, out, R, t);
        }
    } else if (auto* cloud = dynamic_cast<CObjPtCloud*>(source)) {
        if (auto* out = dynamic_cast<CObjPtCloud*>(destination)) {
            CQNLPtCloudFunc func;
            func.TransformCloud(cloud, out, R, t);
        }
    }
}

void QnlScaleInto(CQNLObject* source, CQNLObject* destination, const float* pivot, const float* factors)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
    // Products are used instead of reciprocals, so a factor of 0 causes no division.
    const float cof[3] = {factors[1] * factors[2], factors[0] * factors[2], factors[0] * factors[1]};
    QnlRigidTransformInto(source, destination, identity, zero);
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(destination); mesh && dynamic_cast<CObjTriMesh*>(source)) {
        ScalePoints(mesh->m_Points, pivot, factors, cof);
        for (CQNLMeshTri& t : mesh->m_Triangles)
            ScaleNormal(&t.nx, cof);
        mesh->m_bCenterValid = false;
        mesh->CalcAvgEdgeLength();
        mesh->InvalidateDisplayList();
        mesh->CalcBoundingBox();
    } else if (auto* cloud = dynamic_cast<CObjPtCloud*>(destination); cloud && dynamic_cast<CObjPtCloud*>(source)) {
        ScalePoints(cloud->m_Points, pivot, factors, cof);
        cloud->m_bCenterValid = false;
        cloud->DeleteGrid();
        cloud->CalcBoundingBox();
    }
}
