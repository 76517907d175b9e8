// Crown cylinders, pick normals and the transfer of colours and states between meshes.

#include "casting/preparation/CCastImproveModel.h"

#include <memory>

#include "casting/preparation/QnlVertexColourTransfer.h"
#include "casting/preparation/QnlVertexStateTransfer.h"
#include "core/math/CQNLMathCore.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Whether p lies inside the crown cylinder of any pick (half-length L, radius r).
bool InsideAnyCylinder(const CQNLMathCore& math, const float* p, const CObjPtCloud& picks, float L, float r)
{
    // The cylinder is centred on the pick and 2 L long: L = 10 at the origin with normal +z runs
    // from z = -10 to z = 10. The normals must have unit length for L to be a true distance.
    // Without picks the answer is false.
    for (const CQNLPt& q : picks.m_Points) {
        const float A[3] = {q.x - L * q.nx, q.y - L * q.ny, q.z - L * q.nz};
        const float B[3] = {q.x + L * q.nx, q.y + L * q.ny, q.z + L * q.nz};
        if (math.IsInsideCylinder(p, A, B, r))
            return true;
    }
    return false;
}

} // namespace

int CCastImproveModel::CutCrownCylinders(CObjTriMesh* mesh, CObjPtCloud* picks, float L, CObjTriMesh* out)
{
    const float r = m_fCrownDiameter / 2.0f;
    // Each vertex is tested once and its mark then read by all the triangles sharing it. This
    // overwrites the mesh's point states and triangle flags.
    for (CQNLPt& p : mesh->m_Points) {
        const float pos[3] = {p.x, p.y, p.z};
        p.state = InsideAnyCylinder(*m_pMath, pos, *picks, L, r) ? 1 : -1;
    }
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        bool inside = true;
        for (int v : t.v)
            inside = inside && mesh->m_Points[static_cast<size_t>(v)].state == 1;
        t.flag = inside ? 0 : -1;
    }
    // Emptied before the copy, so out must not be the input mesh.
    out->Clear();
    mesh->CopyUnmarkedTo(out);
    out->CalcBoundingBox();
    return 0;
}

void CCastImproveModel::SplitBorderByCylinders(CObjPtCloud* points, CObjPtCloud* picks, float L, CObjPtCloud* inside,
                                               CObjPtCloud* outside)
{
    // Neither output cloud is cleared here, so points already in them stay.
    const float r = m_fCrownDiameter / 2.0f;
    for (const CQNLPt& p : points->m_Points) {
        const float pos[3] = {p.x, p.y, p.z};
        (InsideAnyCylinder(*m_pMath, pos, *picks, L, r) ? inside : outside)->AddPoint(p);
    }
    inside->CalcBoundingBox();
    outside->CalcBoundingBox();
}

void CCastImproveModel::CalcPickNormal(CObjTriMesh* mesh, int triangle, const float* p, float* n)
{
    float tn[3];
    mesh->CalcTriangleNormal(triangle, tn);
    // Set first as the fallback, so that both early returns below leave a valid normal.
    for (int c = 0; c < 3; ++c)
        n[c] = tn[c];
    // Average edges of 0.2 mm give a reach of 1 mm. Squared distances are compared, which spares a
    // root per vertex.
    const float reach = 5.0f * mesh->GetAverageEdgeLength();
    std::vector<CQNLPt*> near;
    for (CQNLPt& q : mesh->m_Points) {
        const float d[3] = {q.x - p[0], q.y - p[1], q.z - p[2]};
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < reach * reach)
            near.push_back(&q);
    }
    if (near.size() < 5)
        return;
    float centre[3], normal[3];
    if (CCalcFitPlane().FitPlanePtrs(near, centre, normal) != 0)
        return;
    // A fitted plane's normal may point to either side; a negative dot product with the triangle's
    // normal flips it.
    const float sign = normal[0] * tn[0] + normal[1] * tn[1] + normal[2] * tn[2] < 0.0f ? -1.0f : 1.0f;
    for (int c = 0; c < 3; ++c)
        n[c] = sign * normal[c];
}

void CCastImproveModel::TransferColors(CObjPtCloud* samples, CObjPtCloud* source, float radius)
{
    TransferPointColours(samples->m_Points, source, radius);
}

// The leading :: in the call picks the free function, which the member of the same name would
// otherwise hide.
void CCastImproveModel::TransferVertexStates(CObjTriMesh* source, CObjTriMesh* target)
{
    ::TransferVertexStates(source, target, 0.001f, 0, source->m_bVertexColors);
}

int CCastImproveModel::GetTwoLongestBorders(CObjTriMesh* mesh, CObjPtCloud* first, CObjPtCloud* second)
{
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(mesh, borders);
    // Takes ownership at once, so that the early return frees the borders too.
    std::vector<std::unique_ptr<CObjPtCloud>> owned(borders.begin(), borders.end());
    if (owned.size() < 2)
        return -1;
    CQNLPtCloudFunc func;
    std::vector<float> lengths;
    for (const auto& b : owned)
        lengths.push_back(func.PolylineLength(b.get(), 1));
    size_t best = 0;
    for (size_t i = 1; i < owned.size(); ++i)
        if (lengths[i] > lengths[best])
            best = i;
    // Starts at a border other than the best. Lengths 12, 40, 25 give best = 1 and next = 0, then
    // next = 2 as 25 > 12. On equal lengths the earlier border wins.
    size_t next = best == 0 ? 1 : 0;
    for (size_t i = 0; i < owned.size(); ++i)
        if (i != best && lengths[i] > lengths[next])
            next = i;
    *first = *owned[best];
    *second = *owned[next];
    return 0;
}
