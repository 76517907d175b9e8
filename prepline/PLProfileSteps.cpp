/*
 * Measures steps along profile polylines, builds such a profile from raw section points, and
 * derives angles and normals at its corners. The steps need points already ordered along the
 * curve, which is what PLSortedProfile arranges. Directions are handled in x and y alone and
 * scaled by PLUnit2D, which leaves a zero vector as it is instead of dividing by zero.
 */
#include "prepline/PLProfileSteps.h"

#include <algorithm>
#include <cmath>

#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "objects/CObjPtCloud.h"

namespace {

float SegmentLength(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

int PLProfileStepForward(const CObjPtCloud& profile, int a, float length)
{
    const auto& P = profile.m_Points;
    const int n = static_cast<int>(P.size());
    float sum = 0.0f;
    // With points 1 apart, a = 0 and length 2.5, the sum reaches 3 at k = 3 and the answer is 2.
    // When the first segment alone is too long, k - 1 equals a, and the max still forces one step.
    for (int k = a + 1; k < n; ++k) {
        sum += SegmentLength(P[k], P[k - 1]);
        if (sum > length)
            return std::max(a + 1, k - 1);
    }
    return n > 0 ? n - 1 : a;
}

int PLProfileStepBackward(const CObjPtCloud& profile, int a, float length)
{
    const auto& P = profile.m_Points;
    float sum = 0.0f;
    for (int k = a - 1; k >= 0; --k) {
        sum += SegmentLength(P[k], P[k + 1]);
        if (sum > length)
            return std::min(a - 1, k + 1);
    }
    return 0;
}

void PLUnit2D(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) {
        x /= length;
        y /= length;
    }
}

// The section itself is changed: its average point distance may stay raised after the call.
std::unique_ptr<CObjPtCloud> PLSortedProfile(CObjPtCloud& section, float spacing, float a)
{
    section.CalcBoundingBox();
    // The sampling searches the section's grid (cells of 3 average distances) within the
    // spacing; sections whose crossing points nearly coincide would give it tiny cells and
    // the search very many of them, so the cells are kept at least a spacing wide.
    section.m_fAvgPointDistance = std::max(section.GetAvgPointDistance(), spacing / 3.0f);
    CObjPtCloud sampled;
    CQNLPtCloudFunc().SpaceSample(&section, &sampled, spacing, 1, 0);
    sampled.CalcBoundingBox();
    sampled.m_fAvgPointDistance = spacing;
    auto profile = std::make_unique<CObjPtCloud>();
    CQNLSortPoints().SortPoints(&sampled, profile.get(), 7.5f * a, 5.0f * a);
    profile->CalcBoundingBox();
    profile->m_fAvgPointDistance = spacing;
    return profile;
}

void PLBisectorNormal(float& ux, float& uy, float& wx, float& wy, CQNLPt& point)
{
    PLUnit2D(ux, uy);
    PLUnit2D(wx, wy);
    float sx = (wx + ux) / 2.0f, sy = (wy + uy) / 2.0f;
    PLUnit2D(sx, sy);
    point.nx = sx;
    point.ny = sy;
    point.nz = 0.0f;
}

float PLCornerAngle(float ux, float uy, float wx, float wy, CQNLPt& point)
{
    // Must come before the dot product, because it scales the local copies of u and w to unit
    // length.
    PLBisectorNormal(ux, uy, wx, wy, point);
    // Rounding can push the dot product just past 1, where acos would give NaN.
    const float dot = std::fmax(-1.0f, std::fmin(1.0f, wx * ux + wy * uy));
    float angle = std::acos(dot) * 57.2957763671875f;
    // The cross product separates the two turning senses: u = (0, -1), w = (1, 0) gives 90, while
    // u = (1, 0), w = (0, -1) gives 270.
    if (wy * ux - wx * uy <= 0.0f)
        angle += 180.0f;
    return angle;
}

bool PLRunCorner(const CQNLPt& A, const CQNLPt& A2, const CQNLPt& B, const CQNLPt& B2, const CQNLPt& mid,
                 const CObjPtCloud* section, CQNLPt& out)
{
    float u[2] = {A2.x - A.x, A2.y - A.y};
    float v[2] = {B2.x - B.x, B2.y - B.y};
    PLUnit2D(u[0], u[1]);
    PLUnit2D(v[0], v[1]);
    if (std::fabs(u[0] * v[0] + u[1] * v[1]) >= 0.999f)
        return false;
    const float a[2] = {A.x, A.y}, b[2] = {B.x, B.y};
    float X[2];
    CQNLMathCore().IntersectLines2D(a, u, b, v, X);
    const float dx = X[0] - mid.x, dy = X[1] - mid.y;
    if (dx * dx + dy * dy > 1.0f)
        return false;
    out = CQNLPt{};
    out.x = X[0];
    out.y = X[1];
    const CQNLPt* near = nullptr;
    float best = 1.0f;
    // A null section searches this empty list, so the crossing itself stays the corner.
    static const std::vector<CQNLPt> kNone;
    for (const CQNLPt& p : section ? section->m_Points : kNone) {
        const float ex = p.x - X[0], ey = p.y - X[1];
        const float d = ex * ex + ey * ey + p.z * p.z;
        // The first hit may lie at exactly 1; later ones must be strictly nearer, so ties keep the
        // earlier point.
        if (d <= best && (!near || d < best)) {
            near = &p;
            best = d;
        }
    }
    if (near) {
        out.x = near->x;
        out.y = near->y;
        out.z = near->z;
    }
    float sx = (v[0] - u[0]) / 2.0f, sy = (v[1] - u[1]) / 2.0f;
    PLUnit2D(sx, sy);
    out.nx = sx;
    out.ny = sy;
    return true;
}
