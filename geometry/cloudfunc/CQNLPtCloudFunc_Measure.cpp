// Polyline measures and queries: lengths, nearest points, turning direction, ray crossings
// and points at fractions of the length.

#include <cmath>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

float CQNLPtCloudFunc::SegmentLength(const CQNLPt& A, const CQNLPt& B)
{
    const float dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The weight is not clamped: 0 gives A, 1 gives B, and values outside that range extrapolate along
// the line. Blending two unit normals shortens them, hence the normalisation.
CQNLPt CQNLPtCloudFunc::InterpolatePoint(const CQNLPt& A, const CQNLPt& B, float w) const
{
    CQNLPt p;
    p.x = A.x + w * (B.x - A.x);
    p.y = A.y + w * (B.y - A.y);
    p.z = A.z + w * (B.z - A.z);
    p.nx = A.nx + w * (B.nx - A.nx);
    p.ny = A.ny + w * (B.ny - A.ny);
    p.nz = A.nz + w * (B.nz - A.nz);
    m_pMath->Normalize(p.nx, p.ny, p.nz);
    return p;
}

float CQNLPtCloudFunc::PolylineLength(const CObjPtCloud* pl, unsigned char closed)
{
    return PolylineLength(pl->m_Points, closed);
}

float CQNLPtCloudFunc::PolylineLength(const std::vector<CQNLPt>& P, unsigned char closed)
{
    const size_t n = P.size();
    if (n < 2)
        return 0.0f;
    // Summing in double keeps rounding errors from building up over long polylines.
    double sum = 0.0;
    for (size_t i = 0; i + 1 < n; ++i)
        sum += SegmentLength(P[i], P[i + 1]);
    // Two points have no separate closing segment; counting one would add the same stretch twice.
    if (closed == 1 && n >= 3)
        sum += SegmentLength(P[n - 1], P[0]);
    return static_cast<float>(sum);
}

// Length along the open polyline between two point indices. Both ends are clamped: with 5 points,
// from = -2 and to = 9 measure points 0 to 4. The result is 0 when to does not lie after from.
float CQNLPtCloudFunc::PolylineLengthBetween(const CObjPtCloud* pl, int from, int to)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    if (n < 2 || from >= n - 1)
        return 0.0f;
    // A negative start would read before the first point: the walk starts at point 0.
    if (from < 0)
        from = 0;
    if (to > n - 1)
        to = n - 1;
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += SegmentLength(P[i], P[i + 1]);
    return static_cast<float>(sum);
}

// Finds the nearest point on the polyline, the segment it lies on and its arc length from point 0.
// An empty polyline gives segment -1 and arc length -1 and leaves foot unwritten; a lone point is
// its own foot at length 0.
void CQNLPtCloudFunc::ClosestPointOnPolyline(const float* pos, const CObjPtCloud* pl, float* foot,
                                             float& arcLength, int& segment,
                                             unsigned char closed)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    if (n == 0) {
        segment = -1;
        arcLength = -1.0f;
        return;
    }
    if (n == 1) {
        segment = 0;
        arcLength = 0.0f;
        foot[0] = P[0].x;
        foot[1] = P[0].y;
        foot[2] = P[0].z;
        return;
    }
    const int segments = closed == 1 ? n : n - 1;
    double best = 0.0;
    float bestT = 0.0f;
    float bestFoot[3] = {0, 0, 0};
    int bestSeg = -1;
    for (int i = 0; i < segments; ++i) {
        const CQNLPt& A = P[i];
        const CQNLPt& B = P[(i + 1) % n];
        float t, f[3];
        const double d = m_pMath->PointSegmentDistanceSq(pos, &A.x, &B.x, &t, f);
        // The strict comparison keeps the earlier segment on a tie, for instance when the nearest
        // point is a vertex shared by two segments.
        if (bestSeg < 0 || d < best) {
            best = d;
            bestT = t;
            bestSeg = i;
            bestFoot[0] = f[0];
            bestFoot[1] = f[1];
            bestFoot[2] = f[2];
        }
    }
    // The arc length is summed once for the winner rather than during the search. With segments of
    // length 2, a foot at t = 0.25 on segment 1 gives 2 + 0.25 * 2 = 2.5.
    double arc = 0.0;
    for (int i = 0; i < bestSeg; ++i)
        arc += SegmentLength(P[i], P[i + 1]);
    // The modulo leads the closing segment from the last point back to point 0.
    arc += bestT * SegmentLength(P[bestSeg], P[(bestSeg + 1) % n]);
    foot[0] = bestFoot[0];
    foot[1] = bestFoot[1];
    foot[2] = bestFoot[2];
    arcLength = static_cast<float>(arc);
    segment = bestSeg;
}

// Returns the distance itself, not its square, or -1 when there is no segment, which includes a
// lone point. The foot is optional and may be null.
float CQNLPtCloudFunc::DistanceToPolyline(const float* pos, const CObjPtCloud* pl,
                                          unsigned char closed, float* foot)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    const int segments = (closed == 1 && n > 2) ? n : n - 1;
    if (segments < 1)
        return -1.0f;
    // A squared distance cannot be negative, so -1 stands for no segment examined yet.
    double best = -1.0;
    for (int i = 0; i < segments; ++i) {
        float t, f[3];
        const double d = m_pMath->PointSegmentDistanceSq(pos, &P[i].x, &P[(i + 1) % n].x, &t, f);
        if (best < 0.0 || d < best) {
            best = d;
            if (foot) {
                foot[0] = f[0];
                foot[1] = f[1];
                foot[2] = f[2];
            }
        }
    }
    return static_cast<float>(std::sqrt(best));
}

// Decides the direction by total turning in the x-y plane; z is ignored. False also covers loops
// without a usable direction: fewer than three points, or fewer than two segments with length in
// x-y.
bool CQNLPtCloudFunc::IsCounterClockwiseXY(const CObjPtCloud* pl)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    if (n < 3)
        return false;
    // Unit x-y directions of the segments of positive length, closing segment included.
    // A zero-length segment (a repeated point) has no direction and adds no turn.
    std::vector<float> dx, dy;
    dx.reserve(n);
    dy.reserve(n);
    for (int i = 0; i < n; ++i) {
        const CQNLPt& A = P[i];
        const CQNLPt& B = P[(i + 1) % n];
        const float x = B.x - A.x, y = B.y - A.y;
        const float len = std::sqrt(x * x + y * y);
        if (len > 0.0f) {
            dx.push_back(x / len);
            dy.push_back(y / len);
        }
    }
    const int m = static_cast<int>(dx.size());
    if (m < 2)
        return false;
    // Sum of the signed turning angles between consecutive directions, cyclically: +2 pi for
    // a simple counter-clockwise loop, -2 pi for a clockwise one.
    double sum = 0.0;
    // Starting from the last direction makes the first pass measure the turn where the loop
    // closes.
    float px = dx[m - 1], py = dy[m - 1];
    for (int i = 0; i < m; ++i) {
        const float cx = dx[i], cy = dy[i];
        const float c = px * cx + py * cy;
        const float s = px * cy - py * cx;
        // Near 0 and 180 degrees the cosine is flat and acos loses precision, so the angle comes
        // from the sine there and from the cosine in between. A 90 degree left turn has c = 0 and
        // s = 1 and takes acos(0) = pi/2; four of them make 2 pi. The clamp stops rounding just
        // beyond 1 from producing NaN.
        const float as = std::fabs(std::asin(std::fmin(1.0f, std::fmax(-1.0f, s))));
        float angle;
        if (c > 0.7f)
            angle = as;
        else if (c < -0.7f)
            angle = 3.14159265f - as;
        else
            angle = std::acos(std::fmin(1.0f, std::fmax(-1.0f, c)));
        sum += s > 0.0f ? angle : -angle;
        px = cx;
        py = cy;
    }
    // A figure eight whose turns cancel out sums to about 0; a sum of exactly 0 counts as
    // counter-clockwise.
    return sum >= 0.0;
}

void CQNLPtCloudFunc::MakeCounterClockwiseXY(CObjPtCloud* pl)
{
    // The direction test returns false for one or two points as well, so the count check keeps
    // such short lines in their order.
    if (pl->GetNumPoints() > 2 && !IsCounterClockwiseXY(pl))
        pl->ReverseOrder();
}

// Finds the first crossing of a ray with the polyline, judged in x-y. Returns the ray parameter,
// which is a length only if dir has unit length in x-y, or -1 without a crossing, in which case
// pos is left unwritten.
float CQNLPtCloudFunc::NearestSegmentToLine(const float* origin, const float* dir,
                                            const CObjPtCloud* pl, unsigned char closed,
                                            float* pos)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    const int segments = closed != 0 ? n : n - 1;
    if (n < 2 || segments < 1)
        return -1.0f;
    float bestR = -1.0f, bestS = 0.0f;
    int bestSeg = -1;
    for (int i = 0; i < segments; ++i) {
        float r, s;
        if (m_pMath->IntersectRaySegment2D(origin, dir, &P[i].x, &P[(i + 1) % n].x, &r, &s) != 0)
            continue;
        if (bestSeg < 0 || r < bestR) {
            bestR = r;
            bestS = s;
            bestSeg = i;
        }
    }
    if (bestSeg < 0)
        return -1.0f;
    pos[0] = origin[0] + bestR * dir[0];
    pos[1] = origin[1] + bestR * dir[1];
    // The height comes from the polyline, not from the ray: between z = 10 and z = 20, a crossing
    // at 0.3 of the segment gives 13.
    pos[2] = (1.0f - bestS) * P[bestSeg].z + bestS * P[(bestSeg + 1) % n].z;
    return bestR;
}

// Appends one point to out per fraction and records the segment each lies on. Fractions refer to
// the closed length, so the stretch from the last point back to the first is included.
int CQNLPtCloudFunc::PointsAtLengthFractions(const CObjPtCloud* pl, CObjPtCloud* out,
                                             const std::vector<float>& fractions,
                                             std::vector<int>& segments)
{
    CObjPtCloud copy;
    // P remains a reference while points are appended to out, so the source must not share its
    // storage with out.
    pl = SourceApartFrom(pl, out, copy);
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    const int count = static_cast<int>(fractions.size());
    if (n == 0 || count == 0)
        return count;
    // The list is only ever lengthened; entries beyond count keep their values.
    if (static_cast<int>(segments.size()) < count)
        segments.resize(count, -1);
    out->m_Points.reserve(out->m_Points.size() + count);
    // L[k]: length from point 0 to point k mod n; L[n] is the closed length.
    std::vector<double> L(n + 1, 0.0);
    for (int k = 1; k <= n; ++k)
        L[k] = L[k - 1] + SegmentLength(P[k - 1], P[k % n]);
    // When all points coincide there is no length to divide, and nothing is appended.
    if (L[n] == 0.0)
        return count;
    int j = 0;
    for (int i = 0; i < count; ++i) {
        const double b = L[n] * fractions[i];
        // Forward from the previous fraction's segment, then once more from the start; a
        // fraction outside 0..1 keeps the previous segment (and extrapolates along it).
        int found = -1;
        // Starting at the last segment found makes ascending fractions cheap. On a unit square L
        // is 0, 1, 2, 3, 4, so fraction 0.625 gives b = 2.5, segment 2 and u = 0.5. A target
        // exactly on a vertex goes to the first matching segment from j onwards.
        for (int k = j; k < n && found < 0; ++k)
            if (L[k] <= b && b <= L[k + 1])
                found = k;
        for (int k = 0; k < n && found < 0; ++k)
            if (L[k] <= b && b <= L[k + 1])
                found = k;
        if (found >= 0)
            j = found;
        const double len = L[j + 1] - L[j];
        // A zero-length segment holding the target gives its (single) position.
        const float u = len > 0.0 ? static_cast<float>((b - L[j]) / len) : 0.0f;
        out->m_Points.push_back(InterpolatePoint(P[j], P[(j + 1) % n], u));
        segments[i] = j;
    }
    out->CalcBoundingBox();
    return count;
}
