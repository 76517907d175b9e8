// Sizes along the control curve of CCastVolume: reading them at a point or an arc length,
// writing fixed sizes at the ends, and local changes by the mouse wheel.
#include <algorithm>
#include <cmath>

#include "casting/construction/CCastVolume.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

namespace {

float Distance(const float* a, const CQNLPt& p)
{
    const float dx = a[0] - p.x, dy = a[1] - p.y, dz = a[2] - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The index must be valid. The angle array may be shorter than the curve, and a point without an
// entry counts as untilted.
void CCastVolume::SizesOf(int i, float& width, float& height, float& angle) const
{
    const CQNLPt& p = m_ControlCurve.m_Points[static_cast<size_t>(i)];
    width = WidthOf(p.state);
    height = HeightOf(p.state);
    angle = i < static_cast<int>(m_Angles.size()) ? m_Angles[static_cast<size_t>(i)] : 0.0f;
}

void CCastVolume::GetSizesAtPoint(const float* point, float& width, float& height, float& angle) const
{
    width = height = angle = 0;
    if (m_ControlCurve.m_Points.empty())
        return;
    CQNLPtCloudFunc cloudFunc;
    float foot[3], arc = 0;
    int j = 0;
    cloudFunc.ClosestPointOnPolyline(point, &m_ControlCurve, foot, arc, j, 0);
    const int count = m_ControlCurve.GetNumPoints();
    j = std::clamp(j, 0, count - 1);
    // The first and last index return that control point's own sizes without blending; the last
    // one has no successor to blend with.
    if (j == 0 || j == count - 1) {
        SizesOf(j, width, height, angle);
        return;
    }
    // Distances are measured from the given point, not from its foot on the curve, so a point far
    // off the curve gets nearly the mean of both sizes.
    const float f = Distance(point, m_ControlCurve.m_Points[static_cast<size_t>(j)]);
    const float g = Distance(point, m_ControlCurve.m_Points[static_cast<size_t>(j + 1)]);
    float w0, h0, a0, w1, h1, a1;
    SizesOf(j, w0, h0, a0);
    SizesOf(j + 1, w1, h1, a1);
    // Both distances are zero only when the two control points coincide with the point; dividing
    // would then fail.
    if (f + g <= 0) {
        width = w0, height = h0, angle = a0;
        return;
    }
    width = (w1 * f + w0 * g) / (f + g);
    height = (h1 * f + h0 * g) / (f + g);
    angle = (a1 * f + a0 * g) / (f + g);
}

// The curve must not be empty, which SizesAtArcLength checks first.
void CCastVolume::PointAtArcLength(float distance, bool fromEnd, float* point) const
{
    const std::vector<CQNLPt>& c = m_ControlCurve.m_Points;
    const int n = static_cast<int>(c.size());
    // Mirrors the index so that one walk serves both directions. On points at 0, 1, 2 and 3.4 mm,
    // a distance of 2 from the end passes the 1.4 mm step, then goes 0.6 of the next one, to 1.4
    // mm.
    auto at = [&](int k) -> const CQNLPt& { return c[static_cast<size_t>(fromEnd ? n - 1 - k : k)]; };
    const CQNLPt& first = at(0);
    point[0] = first.x, point[1] = first.y, point[2] = first.z;
    float sum = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const CQNLPt &a = at(k), &b = at(k + 1);
        const float length = CCastVolume::PointDistance(a, b);
        if (sum + length > distance) {
            const float f = length > 0 ? (distance - sum) / length : 0.0f;
            point[0] = a.x + f * (b.x - a.x), point[1] = a.y + f * (b.y - a.y), point[2] = a.z + f * (b.z - a.z);
            return;
        }
        sum += length;
    }
    // A distance of the whole length or more ends at the opposite end of the curve.
    const CQNLPt& last = at(n - 1);
    point[0] = last.x, point[1] = last.y, point[2] = last.z;
}

void CCastVolume::GetSizesAtStart(float distance, float& width, float& height, float& angle) const
{
    SizesAtArcLength(distance, false, width, height, angle);
}

void CCastVolume::GetSizesAtEnd(float distance, float& width, float& height, float& angle) const
{
    SizesAtArcLength(distance, true, width, height, angle);
}

// Goes through a point in space, so sizes at an arc length follow the same blending and end rules
// as GetSizesAtPoint.
void CCastVolume::SizesAtArcLength(float distance, bool fromEnd, float& width, float& height, float& angle) const
{
    width = height = angle = 0;
    if (m_ControlCurve.m_Points.empty())
        return;
    float point[3];
    PointAtArcLength(distance, fromEnd, point);
    GetSizesAtPoint(point, width, height, angle);
}

// With points 1 mm apart and a length of 2, the points at 0, 1, 2 and 3 mm are written, since only
// 3 exceeds the length. The sizes are not cut to the limits, the angles stay, and no sweep is
// built.
void CCastVolume::SetPointSizes(bool atStart, bool atEnd, float length, float width, float height)
{
    std::vector<CQNLPt>& c = m_ControlCurve.m_Points;
    const int n = static_cast<int>(c.size());
    const int state = PackSizes(width, height);
    for (const bool fromEnd : {false, true}) {
        if ((fromEnd && !atEnd) || (!fromEnd && !atStart))
            continue;
        float sum = 0;
        for (int k = 0; k < n; ++k) {
            const int i = fromEnd ? n - 1 - k : k;
            if (k > 0)
                sum += CCastVolume::PointDistance(c[static_cast<size_t>(fromEnd ? i + 1 : i - 1)], c[static_cast<size_t>(i)]);
            c[static_cast<size_t>(i)].state = state;
            if (sum > length)
                break;
        }
    }
}

void CCastVolume::AdjustSizesAtPoint(const float* point, float widthDelta, float heightDelta, float angleDelta,
                                     CObjTriMesh* out, CObjPtCloud* outCurve)
{
    std::vector<CQNLPt>& c = m_ControlCurve.m_Points;
    if (c.empty() || (widthDelta == 0 && heightDelta == 0 && angleDelta == 0))
        return;
    // The loop below writes angles by index, so there must be one for each control point.
    m_Angles.resize(c.size(), 0.0f);
    const CQNLPt* nearest = m_ControlCurve.FindNearestPoint(point[0], point[1], point[2]);
    const int centre = static_cast<int>(nearest - c.data());
    static const float kSizeWeights[] = {1.0f, 0.5f};
    // The angle weights fall smoothly as 1 - 3x² + 2x³ at x = 0, 0.25, 0.5, 0.75 and 1. A nonzero
    // angle delta selects them for width and height too. The outermost weight is 0, so those
    // points are merely cut to the limits.
    static const float kAngleWeights[] = {1.0f, 0.84375f, 0.5f, 0.15625f, 0.0f};
    const float* weights = angleDelta != 0 ? kAngleWeights : kSizeWeights;
    const int reach = angleDelta != 0 ? 4 : 1;
    // The centre takes the deltas cut to the limits; the neighbours weighted shares of them.
    float w, h, a;
    SizesOf(centre, w, h, a);
    // At width 1.8 with a limit of 2.0, a delta of 0.5 is cut to 0.2, and a neighbour of weight
    // 0.5 gets 0.1. A size already outside its limits is pulled back inside even if its own delta
    // is zero. Each minimum must not exceed its maximum.
    const float dw = std::clamp(w + widthDelta, m_fMinWidth, m_fMaxWidth) - w;
    const float dh = std::clamp(h + heightDelta, m_fMinHeight, m_fMaxHeight) - h;
    const float da = std::clamp(a + angleDelta, m_fMinAngle, m_fMaxAngle) - a;
    for (int offset = -reach; offset <= reach; ++offset) {
        const int i = centre + offset;
        if (i < 0 || i >= static_cast<int>(c.size()))
            continue;
        const float weight = weights[std::abs(offset)];
        // Every neighbour starts from its own sizes, so differences along the bar are kept until a
        // limit cuts them. This reuses w, h and a, which is why the cut deltas are computed before
        // the loop.
        SizesOf(i, w, h, a);
        w = std::clamp(w + weight * dw, m_fMinWidth, m_fMaxWidth);
        h = std::clamp(h + weight * dh, m_fMinHeight, m_fMaxHeight);
        a = std::clamp(a + weight * da, m_fMinAngle, m_fMaxAngle);
        c[static_cast<size_t>(i)].state = PackSizes(w, h);
        m_Angles[static_cast<size_t>(i)] = a;
    }
    // Without an output mesh the new sizes are still stored and take effect at the next sweep of
    // this control curve.
    if (out)
        MeshSweep(out, outCurve);
}
