/*
 * Fits planes to points from four kinds of container and measures the distance of a point from a
 * plane. Each fit checks for three points, computes the centre and passes it to
 * QnlFit::FitDirection, where the false flag selects the direction of least spread, while the line
 * fits pass true.
 */
#include "fitting/CCalcFitPlane.h"

#include "fitting/FitMoments.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"

void CCalcFitPlane::CalcCentroid(const float* xyz, int count, float* centre)
{
    // With a null array the count becomes 0, so no coordinate is read through the pointer.
    if (xyz == nullptr)
        count = 0;
    QnlFit::BoxCentredMean(count, QnlFit::ArrayCoords(xyz), centre);
}

void CCalcFitPlane::CalcPtrsCentroid(const std::vector<CQNLPt*>& points, float* centre)
{
    QnlFit::BoxCentredMean(static_cast<int>(points.size()), QnlFit::PtrCoords(points), centre);
}

int CCalcFitPlane::FitPlane(CObjPtCloud* points, float* centre, float* normal)
{
    const int n = points->GetNumPoints();
    if (n < 3)
        return -1;
    points->GetCenter(centre);
    return QnlFit::FitDirection(n, QnlFit::ListCoords(points), centre, false, normal);
}

int CCalcFitPlane::FitPlanePtrs(const std::vector<CQNLPt*>& points, float* centre, float* normal)
{
    if (points.size() < 3)
        return -1;
    CalcPtrsCentroid(points, centre);
    return QnlFit::FitDirection(static_cast<int>(points.size()), QnlFit::PtrCoords(points), centre, false,
                                normal);
}

int CCalcFitPlane::FitPlanePtrArray(const CObjPointCloud* points, float* centre, float* normal)
{
    const int n = points->GetNumPoints();
    if (n < 3)
        return -1;
    QnlFit::ReferenceMean(points, centre);
    return QnlFit::FitDirection(n, QnlFit::RefCoords(points), centre, false, normal);
}

int CCalcFitPlane::FitPlaneArray(const float* xyz, int count, float* centre, float* normal)
{
    if (xyz == nullptr || count < 3)
        return -1;
    CalcCentroid(xyz, count, centre);
    return QnlFit::FitDirection(count, QnlFit::ArrayCoords(xyz), centre, false, normal);
}

int CCalcFitPlane::PointPlaneDistance(const float* p, const float* q, const float* n, int& side, float* foot,
                                      float& distance)
{
    // The normal must have unit length, or foot misses the plane. For q = (0, 0, 1), n = (0, 0, 1)
    // and p = (2, 3, -1), d is -2, side -1, foot (2, 3, 1) and distance 2.
    const float d = (p[0] - q[0]) * n[0] + (p[1] - q[1]) * n[1] + (p[2] - q[2]) * n[2];
    side = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
    for (int k = 0; k < 3; ++k)
        foot[k] = p[k] - d * n[k];
    distance = d < 0.0f ? -d : d;
    return 0;
}
