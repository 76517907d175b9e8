/*
 * Fits lines and segments to points held in a list, a pointer vector or a reference cloud. Each
 * fit first computes the centre and then passes it, with a coordinate reader for its container, to
 * QnlFit::FitDirection. The segment versions turn centre and direction into two points on the line
 * and let one shared pass replace them with the outermost foot points. Nothing is kept in the
 * object between calls.
 */
#include "fitting/CCalcFitLine.h"

#include "fitting/CFitMath.h"
#include "fitting/FitMoments.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"

namespace {

// The extreme foot points of the points on the line through a and b; a and b take them at
// the end, so the line stays fixed during the pass.
template <class Coords>
void SegmentEnds(int count, Coords coords, float* a, float* b)
{
    CFitMath math;
    // The feet start as a and b themselves, so a count of 0 leaves both ends unchanged.
    float tMin = 0, tMax = 0, footMin[3] = {a[0], a[1], a[2]}, footMax[3] = {b[0], b[1], b[2]};
    for (int i = 0; i < count; ++i) {
        float p[3], t, foot[3], d2;
        coords(i, p);
        math.ProjectPointOnLine(p, a, b, t, foot, d2);
        // The first point is taken unconditionally: with parameters 0.4, 0.9, 0.2 the minimum must
        // be 0.2, not the initial 0.
        if (i == 0 || t < tMin) {
            tMin = t;
            footMin[0] = foot[0], footMin[1] = foot[1], footMin[2] = foot[2];
        }
        if (i == 0 || t > tMax) {
            tMax = t;
            footMax[0] = foot[0], footMax[1] = foot[1], footMax[2] = foot[2];
        }
    }
    for (int k = 0; k < 3; ++k) {
        a[k] = footMin[k];
        b[k] = footMax[k];
    }
}

// The line from the fit as the segment centre .. centre + direction, for the end search.
void SegmentStart(const float* c, const float* d, float* start, float* end)
{
    for (int k = 0; k < 3; ++k) {
        start[k] = c[k];
        end[k] = c[k] + d[k];
    }
}

} // namespace

int CCalcFitLine::FitLine(CObjPtCloud* points, float* centre, float* direction)
{
    const int n = points->GetNumPoints();
    if (n < 2)
        return -1;
    // The centre must be known before the direction, which is measured about it; it stays written
    // even if the next step fails.
    points->GetCenter(centre);
    if (QnlFit::FitDirection(n, QnlFit::ListCoords(points), centre, true, direction) != 0)
        return -1;
    const float len2 = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    // A proper direction has squared length 1, so 0.5 separates it from a degenerate result near
    // zero without being sensitive to rounding.
    return len2 < 0.5f ? -1 : 0;
}

int CCalcFitLine::FitLineSegment(CObjPtCloud* points, float* start, float* end)
{
    float c[3], d[3];
    if (FitLine(points, c, d) != 0)
        return -1;
    // Reached only after a successful fit, so start and end keep their old values on failure.
    SegmentStart(c, d, start, end);
    CalcSegmentEnds(points, start, end);
    return 0;
}

void CCalcFitLine::CalcSegmentEnds(const CObjPtCloud* points, float* a, float* b)
{
    SegmentEnds(points->GetNumPoints(), QnlFit::ListCoords(points), a, b);
}

int CCalcFitLine::FitLinePtrs(const std::vector<CQNLPt*>& points, float* centre, float* direction)
{
    if (points.size() < 2)
        return -1;
    const int n = static_cast<int>(points.size());
    QnlFit::BoxCentredMean(n, QnlFit::PtrCoords(points), centre);
    return QnlFit::FitDirection(n, QnlFit::PtrCoords(points), centre, true, direction);
}

int CCalcFitLine::FitLinePtrArray(const CObjPointCloud* points, float* centre, float* direction)
{
    const int n = points->GetNumPoints();
    if (n < 2)
        return -1;
    QnlFit::ReferenceMean(points, centre);
    return QnlFit::FitDirection(n, QnlFit::RefCoords(points), centre, true, direction);
}

void CCalcFitLine::CalcSegmentEndsPtrArray(const CObjPointCloud* points, float* a, float* b)
{
    SegmentEnds(points->GetNumPoints(), QnlFit::RefCoords(points), a, b);
}

int CCalcFitLine::FitLineSegmentPtrArray(const CObjPointCloud* points, float* start, float* end)
{
    float c[3], d[3];
    if (FitLinePtrArray(points, c, d) != 0)
        return -1;
    SegmentStart(c, d, start, end);
    CalcSegmentEndsPtrArray(points, start, end);
    return 0;
}

int CCalcFitLine::CalcPrincipalAxes(const CObjPointCloud* points, float* centre, float* axes)
{
    const int n = points->GetNumPoints();
    if (n < 2)
        return -1;
    QnlFit::ReferenceMean(points, centre);
    // The last argument asks for all three axes, so axes must have room for nine floats, where the
    // other fits write three.
    return QnlFit::FitDirection(n, QnlFit::RefCoords(points), centre, true, axes, true);
}
