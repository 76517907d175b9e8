// Merging scans: the plain union of their points, and the cylinder merging that replaces every
// group of overlapping points along a normal by one averaged point.

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "scanmodules/QnlCylinderClaims.h"

namespace {
// The points a selected object contributes: a mesh's vertices, a cloud's points; null for
// other kinds.
std::vector<CQNLPt>* ScanPoints(CQNLObject* object)
{
    if (object->GetType() == CQNLObject::kTriMesh)
        return &static_cast<CObjTriMesh*>(object)->m_Points;
    if (object->GetType() == CQNLObject::kPtCloud)
        return &static_cast<CObjPtCloud*>(object)->m_Points;
    return nullptr;
}
} // namespace

int CQNLScanProcessing::JoinScans(const std::vector<CQNLObject*>& selection, CObjPtCloud* result)
{
    bool normals = true;
    for (CQNLObject* object : selection) {
        std::vector<CQNLPt>* points = ScanPoints(object);
        if (!points)
            continue;
        result->m_Points.insert(result->m_Points.end(), points->begin(), points->end());
        if (object->GetType() == CQNLObject::kPtCloud && !static_cast<CObjPtCloud*>(object)->m_bHasNormals)
            normals = false;
    }
    result->m_bHasNormals = normals;
    result->CalcBoundingBox();
    return 0;
}

namespace {
// The averaged record of count points, point(k) giving the k-th: unweighted mean position and
// mean normal scaled to length 1 (a zero mean stays zero), grey, state 0.
template <class Point> CQNLPt MeanRecord(const CQNLMathCore& math, size_t count, Point&& point)
{
    double p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    for (size_t k = 0; k < count; ++k) {
        const CQNLPt& q = point(k);
        p[0] += q.x, p[1] += q.y, p[2] += q.z;
        n[0] += q.nx, n[1] += q.ny, n[2] += q.nz;
    }
    const double c = static_cast<double>(count);
    CQNLPt out;
    out.x = static_cast<float>(p[0] / c), out.y = static_cast<float>(p[1] / c), out.z = static_cast<float>(p[2] / c);
    out.nx = static_cast<float>(n[0] / c), out.ny = static_cast<float>(n[1] / c), out.nz = static_cast<float>(n[2] / c);
    math.Normalize(out.nx, out.ny, out.nz);
    return out;
}
} // namespace

int CQNLScanProcessing::AveragePointsByIndex(const std::vector<CQNLPt*>& points, const std::vector<int>& indices,
                                             CQNLPt& out)
{
    if (indices.empty())
        return -1;
    out = MeanRecord(*m_pMath, indices.size(), [&](size_t k) -> const CQNLPt& { return *points[static_cast<size_t>(indices[k])]; });
    return 0;
}

int CQNLScanProcessing::AveragePoints(const std::vector<CQNLPt*>& points, CQNLPt& out)
{
    if (points.empty())
        return -1;
    out = MeanRecord(*m_pMath, points.size(), [&](size_t k) -> const CQNLPt& { return *points[k]; });
    return 0;
}

int CQNLScanProcessing::CylinderMerge(const std::vector<CQNLObject*>& selection, CObjPtCloud* result, float r,
                                      float L)
{
    const int timer = m_pMonitor->StartTimer();
    std::vector<CQNLPt*> list;
    for (CQNLObject* object : selection)
        if (std::vector<CQNLPt>* points = ScanPoints(object))
            for (CQNLPt& p : *points)
                list.push_back(&p);
    const int n = static_cast<int>(list.size());
    CQNLCloudGrid grid(list, 2.0f * std::sqrt(r * r + L * L));
    const int error = QnlClaimCylinders(
        n, m_nThreads,
        [&](int i, std::vector<int>& neighbours, CQNLPt& averaged) {
            grid.GetListPointsInCylinder(*list[static_cast<size_t>(i)], neighbours, r, L, 0.5f);
            return AveragePointsByIndex(list, neighbours, averaged) == 0;
        },
        [&](const CQNLPt& averaged) { result->AddPoint(averaged); });
    if (error != 0)
        return -1;
    result->CalcBoundingBox();
    result->m_bHasNormals = true;
    m_pMonitor->LogElapsed(timer, "Cylindermerging");
    // Nothing merged (every normal zero, or no points): a failure rather than an empty scan.
    return result->GetNumPoints() > 0 ? 0 : -1;
}
