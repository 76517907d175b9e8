// The profiles, the control curve and the builds of CCastVolume.
#include "casting/construction/CCastVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "resources/VolContours.h"

namespace {

// The index is the profile kind, so the order has to match the kinds in the header: kind 0 loads
// 505 and kind 1 loads 504. Kind 5 has no entry, as its section is computed.
const int kProfileIds[CCastVolume::kProfileCount] = {505, 504, 507, 508, 509};

// Works on the squared length, so lengths from about 0.95 to 1.05 pass and a zero normal fails.
bool ValidNormal(const CQNLPt& p)
{
    const float l2 = p.nx * p.nx + p.ny * p.ny + p.nz * p.nz;
    return l2 >= 0.9f && l2 <= 1.1f;
}

// Smooths the control curve's normals once: mean over 7 points, open, no limit.
void SmoothControlNormals(CObjPtCloud& curve)
{
    CQNLSmoother smoother;
    smoother.SmoothPolylineNormals(&curve, 1, 3, 0, &curve, 1, -1.0f);
}

} // namespace

CCastVolume::CCastVolume()
    : m_fMinAngle(static_cast<float>(-std::numbers::pi / 4)), m_fMaxAngle(static_cast<float>(std::numbers::pi / 4))
{
    for (int k = 0; k < kProfileCount; ++k)
        LoadVolContour(kProfileIds[k], &m_Profiles[k]);
}

CCastVolume::~CCastVolume() = default;

// The bytes are a 4-byte point count followed by three floats per point, so 34 points take 412
// bytes. All checks come before Clear, which is what leaves the cloud as it was on failure.
int CCastVolume::LoadVolContour(int id, CObjPtCloud* cloud)
{
    const std::vector<uint8_t>* bytes = QnlFindVolContour(id);
    if (!cloud || !bytes || bytes->size() < 4)
        return -1;
    int32_t n = 0;
    std::memcpy(&n, bytes->data(), 4);
    // The sign is tested first because a negative count would turn into a huge one in the size_t
    // product.
    if (n < 0 || bytes->size() != 4 + 12 * static_cast<size_t>(n))
        return -1;
    cloud->Clear();
    cloud->m_Points.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        float xyz[3];
        std::memcpy(xyz, bytes->data() + 4 + 12 * static_cast<size_t>(k), 12);
        CQNLPt p;
        p.x = xyz[0], p.y = xyz[1], p.z = xyz[2];
        p.colour = 0xC0C0C0;
        p.state = 0;
        cloud->AddPoint(p);
    }
    cloud->CalcBoundingBox();
    return 0;
}

float CCastVolume::PointDistance(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first entry is 0 and the last is the whole length: steps of 1 and 2 mm give 0, 1, 3. An
// empty curve gives an empty array.
std::vector<float> CCastVolume::ArcLengths(const CObjPtCloud& curve)
{
    const std::vector<CQNLPt>& p = curve.m_Points;
    std::vector<float> arc(p.size(), 0.0f);
    for (size_t i = 1; i < p.size(); ++i)
        arc[i] = arc[i - 1] + PointDistance(p[i - 1], p[i]);
    return arc;
}

// Width 1.5 and height 0.8 become 1500 and 800, packed as 1500 * 65536 + 800 = 98304800. Each
// field holds 16 bits, so both sizes must lie between 0 and 65.535 mm to be read back unchanged.
int CCastVolume::PackSizes(float width, float height)
{
    const long w = std::lround(width * 1000.0f), h = std::lround(height * 1000.0f);
    return static_cast<int>(((static_cast<uint32_t>(w) & 0xFFFFu) << 16) | (static_cast<uint32_t>(h) & 0xFFFFu));
}

int CCastVolume::CreateVolume(const CObjPtCloud* source, const std::vector<float>* sourceAngles, CObjTriMesh* out,
                              CObjPtCloud* outCurve)
{
    if (!out)
        return -1;
    out->Clear();
    if (!source || source->GetNumPoints() < 2)
        return 0;
    if (PrepareControlCurve(source, sourceAngles) != 0) {
        out->Clear();
        return -1;
    }
    // The sweep takes its profile kind from the control curve, so the id has to be set before
    // MeshSweep. It stays there for later rebuilds, which have no source curve.
    m_ControlCurve.m_nScanId = source->m_nScanId;
    MeshSweep(out, outCurve);
    return 0;
}

// Each resampled point is placed on a source segment by its parameter t, and the same t blends
// normal, sizes and angle from the segment's two ends. The source needs at least two points, which
// CreateVolume checks.
int CCastVolume::PrepareControlCurve(const CObjPtCloud* source, const std::vector<float>* sourceAngles)
{
    CQNLPtCloudFunc cloudFunc;
    m_ControlCurve.Clear();
    cloudFunc.ResampleByStep(source, &m_ControlCurve, 1.0f);
    std::vector<CQNLPt>& control = m_ControlCurve.m_Points;
    // The final step is between 1 and 2 mm long.
    if (control.size() > 2) {
        // The short rest at the end is merged into the step before it by dropping the last but one
        // point, so the curve's end stays in place. A 5.3 mm line sampled at 0, 1, 2, 3, 4, 5 and
        // 5.3 keeps 0 to 4 and 5.3.
        control[control.size() - 2] = control.back();
        control.pop_back();
    }
    // The source's neighbour grid, on a copy so that the caller's curve keeps no grid.
    CObjPtCloud near(*source);
    const std::vector<CQNLPt>& src = near.m_Points;
    const int m = static_cast<int>(src.size());
    float longest = 0;
    for (int i = 0; i + 1 < m; ++i)
        longest = std::max(longest, CCastVolume::PointDistance(src[i], src[i + 1]));
    // A point on a segment is at most half its length away from one of the ends, so twice the
    // longest segment leaves ample room for the search.
    const float radius = 2 * longest;
    near.CalcBoundingBox();
    // The lower bound keeps the cell size above zero when source points coincide.
    near.BuildGrid(3 * std::max(near.GetAvgPointDistance(), 1e-4f));
    m_Angles.assign(control.size(), 0.0f);
    auto angleOf = [&](int i) {
        return sourceAngles && i < static_cast<int>(sourceAngles->size()) ? (*sourceAngles)[static_cast<size_t>(i)] : 0.0f;
    };
    CQNLMathCore math;
    for (size_t c = 0; c < control.size(); ++c) {
        CQNLPt& p = control[c];
        const CQNLPt* nearest = near.GetGrid()->FindNearestPoint(p.x, p.y, p.z, radius);
        if (!nearest)
            return -1;
        // The grid hands back a pointer into near's points, so the difference is the source index;
        // near must not change while the loop runs.
        const int n = static_cast<int>(nearest - src.data());
        // The segment after the nearest point is used, or the last segment when that point is the
        // last. With source points at 0.6 and 1.6 on a straight line, a control point at 1.0 is
        // nearest to the first and gets t = 0.4, hence 60 % of its values and 40 % of the
        // second's.
        const int s = std::min(n, m - 2);
        const CQNLPt &a = src[static_cast<size_t>(s)], &b = src[static_cast<size_t>(s + 1)];
        const float P[3] = {p.x, p.y, p.z}, A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z};
        float t = 0, closest[3];
        math.PointSegmentDistanceSq(P, A, B, &t, closest);
        t = std::clamp(t, 0.0f, 1.0f);
        if (ValidNormal(a) && ValidNormal(b)) {
            float nx = (1 - t) * a.nx + t * b.nx, ny = (1 - t) * a.ny + t * b.ny, nz = (1 - t) * a.nz + t * b.nz;
            math.Normalize(nx, ny, nz);
            p.nx = nx, p.ny = ny, p.nz = nz;
        } else if (ValidNormal(a) || ValidNormal(b)) {
            // One usable normal is taken alone, since blending in a zero or badly scaled one would
            // distort the result.
            const CQNLPt& v = ValidNormal(a) ? a : b;
            p.nx = v.nx, p.ny = v.ny, p.nz = v.nz;
        } else {
            p.nx = 0, p.ny = 0, p.nz = 1;
        }
        // Sizes are unpacked before blending, because arithmetic on the packed words would mix
        // width bits into the height.
        const float height = (1 - t) * HeightOf(a.state) + t * HeightOf(b.state);
        const float width = (1 - t) * WidthOf(a.state) + t * WidthOf(b.state);
        p.state = PackSizes(width, height);
        // Angles are cut to the limits here, so the limits must be set before this call; widths
        // and heights are taken over uncut.
        m_Angles[c] = std::clamp((1 - t) * angleOf(s) + t * angleOf(s + 1), m_fMinAngle, m_fMaxAngle);
    }
    SmoothControlNormals(m_ControlCurve);
    m_ControlCurve.CalcBoundingBox();
    return m_ControlCurve.GetNumPoints() > 1 ? 0 : -1;
}

// A control point at 3 mm of a 10 mm curve goes to 4.5 mm on a 15 mm one. States, angles and
// profile kind are not touched, and input that is too short leaves both the control curve and out
// unchanged.
void CCastVolume::RebuildAlongCurve(const CObjPtCloud* newCurve, CObjTriMesh* out)
{
    std::vector<CQNLPt>& control = m_ControlCurve.m_Points;
    if (!newCurve || newCurve->GetNumPoints() < 2 || control.size() < 2 || !out)
        return;
    CQNLPtCloudFunc cloudFunc;
    const float b = cloudFunc.PolylineLength(&m_ControlCurve, 0);
    const float c = cloudFunc.PolylineLength(newCurve, 0);
    const std::vector<CQNLPt>& target = newCurve->m_Points;
    auto moveTo = [](CQNLPt& p, const CQNLPt& q) {
        p.x = q.x, p.y = q.y, p.z = q.z;
        p.nx = q.nx, p.ny = q.ny, p.nz = q.nz;
    };
    // Arc lengths of the control points before anything moves.
    const std::vector<float> arc = ArcLengths(m_ControlCurve);
    CQNLMathCore math;
    // Arc lengths never decrease along the control curve, so the walk goes on from the segment of
    // the previous point and passes over the new curve once.
    size_t segment = 0;
    float walked = 0; // length of the new curve before its segment 'segment'
    for (size_t i = 1; i + 1 < control.size(); ++i) {
        const float want = b > 0 ? c * arc[i] / b : 0.0f;
        // The bound stops the walk on the last segment, so target[segment + 1] exists even if
        // rounding puts want slightly past the end.
        while (segment + 2 < target.size() &&
               walked + CCastVolume::PointDistance(target[segment], target[segment + 1]) < want) {
            walked += CCastVolume::PointDistance(target[segment], target[segment + 1]);
            ++segment;
        }
        const CQNLPt &s = target[segment], &e = target[segment + 1];
        const float length = CCastVolume::PointDistance(s, e);
        const float f = length > 0 ? std::clamp((want - walked) / length, 0.0f, 1.0f) : 0.0f;
        CQNLPt& p = control[i];
        p.x = (1 - f) * s.x + f * e.x, p.y = (1 - f) * s.y + f * e.y, p.z = (1 - f) * s.z + f * e.z;
        float nx = (1 - f) * s.nx + f * e.nx, ny = (1 - f) * s.ny + f * e.ny, nz = (1 - f) * s.nz + f * e.nz;
        math.Normalize(nx, ny, nz);
        p.nx = nx, p.ny = ny, p.nz = nz;
    }
    // The ends are copied directly, so they match the new curve's ends exactly, without rounding
    // from the arc lengths.
    moveTo(control.front(), target.front());
    moveTo(control.back(), target.back());
    m_ControlCurve.CalcBoundingBox();
    SmoothControlNormals(m_ControlCurve);
    MeshSweep(out, nullptr);
}
