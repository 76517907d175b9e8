// The lingual band: its line model (per point a width and an angle), its mesh, the edits of
// width and angle with a smooth falloff, the segment cut, and the entry operations that build
// and rebuild it from the raw offset surface.
#include <algorithm>
#include <cmath>

#include "casting/crowns/CCastTelCrown.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/smoothing/CQNLSmoother.h"

namespace {

// Both the band line and its base line are resampled at this spacing. With the 21 points required
// below, a loop much shorter than 4 mm is therefore refused.
constexpr float kBandSpacing = 0.2f;
// The falloff reaches 10 points to each side, so a band needs 21 points for every edit to touch
// each point at most once.
constexpr int kFalloff = 10;
constexpr int kMinBandPoints = 2 * kFalloff + 1;

// Falloff weight w(k) = 1 - 3 t^2 + 2 t^3, t = k / 10.
float Weight(int k)
{
    // w(0) = 1, w(5) = 1 - 0.75 + 0.25 = 0.5 and w(10) = 0. The slope is zero at both ends, so an
    // edit runs into the untouched band without a kink.
    const float t = static_cast<float>(k) / static_cast<float>(kFalloff);
    return 1.0f - 3.0f * t * t + 2.0f * t * t * t;
}

int Wrap(int i, int n)
{
    // The remainder of a negative number is negative in C++, hence the added n: with n = 50, -1
    // becomes 49 and 50 becomes 0. n must not be zero.
    return ((i % n) + n) % n;
}

// A band direction: the horizontal part of the normal kept, tilted up by the angle.
void TiltNormal(CQNLPt& p, float angle)
{
    // The old tilt is dropped first, so that a repeated call sets the angle anew instead of adding
    // to it.
    float h[3] = {p.nx, p.ny, 0.0f};
    const float l = std::sqrt(h[0] * h[0] + h[1] * h[1]);
    if (l > 0.0f) {
        h[0] /= l;
        h[1] /= l;
    }
    // The band leaves the crown at the entered angle above the horizontal.
    h[2] = std::tan(angle);
    // With a horizontal part of length 1, nz comes out as the sine of the angle (in radians). A
    // width laid off along this direction is thus measured up the slope, not horizontally.
    const float m = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    p.nx = h[0] / m;
    p.ny = h[1] / m;
    p.nz = h[2] / m;
}

// A width in mm as the state in whole micrometres, truncated; the guard keeps a width read back
// from its state (548 -> 0.548f -> 547.99994) at the same state.
int WidthState(float mm)
{
    return static_cast<int>(mm * 1000.0f + 0.001f);
}

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

} // namespace

// The band line keeps its widths in the points' state, in micrometres as WidthState writes them:
// 548 reads back as 0.548 mm. The index is not checked.
float CCastTelCrown::BandWidth(int i) const
{
    return static_cast<float>(m_BandLine.m_Points[static_cast<size_t>(i)].state) / 1000.0f;
}

// The index comes from the pointer's distance to the first point, so it holds only until the line
// is resampled. It is -1 when no point is found.
int CCastTelCrown::NearestBandPoint(const float* picked)
{
    const CQNLPt* p = m_BandLine.FindNearestPoint(picked[0], picked[1], picked[2]);
    return p ? static_cast<int>(p - m_BandLine.m_Points.data()) : -1;
}

// Starts every point with the same width and angle. m_BandAngles runs parallel to the line's
// points, and the edits rely on equal lengths. A line that is too short is still filled in before
// -1 is returned.
int CCastTelCrown::InitBandLine(CObjPtCloud* top, float width, float angle, CObjPtCloud* band)
{
    if (!top || !band)
        return -1;
    CObjPtCloud resampled;
    CQNLPtCloudFunc().ResampleBySpacing(top, &resampled, kBandSpacing, 0);
    band->m_Points = resampled.m_Points;
    band->CalcBoundingBox();
    // The saved widths belong to the previous line. A new line with the same number of points
    // would pass the size test in CutBandSegment, so the running cut is ended here.
    m_nCutStart = -1;
    for (CQNLPt& p : band->m_Points)
        p.state = WidthState(width);
    m_BandAngles.assign(band->m_Points.size(), angle);
    return band->GetNumPoints() < kMinBandPoints ? -1 : 0;
}

// Derives each point's direction from the chord between its two neighbours, taking the line as a
// closed loop, then tilts it by the point's angle. The angles must therefore be in m_BandAngles
// before the call.
int CCastTelCrown::CalcBandNormals(CObjPtCloud* band)
{
    if (!band)
        return -1;
    const int n = band->GetNumPoints();
    if (n < 3)
        return -1;
    std::vector<CQNLPt>& P = band->m_Points;
    for (int i = 0; i < n; ++i) {
        const CQNLPt &a = P[static_cast<size_t>(Wrap(i - 1, n))], &b = P[static_cast<size_t>(Wrap(i + 1, n))];
        float t[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        m_pMath->Normalize(t[0], t[1], t[2]);
        // (0, 0, 1) x t: horizontal and at right angles to the line.
        CQNLPt& p = P[static_cast<size_t>(i)];
        // For t = (1, 0, 0) this gives (0, 1, 0), the left side of the direction of travel seen
        // from above. A loop thus has to run clockwise for the band to point outwards; reversing
        // the order turns it inwards.
        p.nx = -t[1];
        p.ny = t[0];
        p.nz = 0.0f;
        const float angle = static_cast<size_t>(i) < m_BandAngles.size() ? m_BandAngles[static_cast<size_t>(i)] : 0.0f;
        TiltNormal(p, angle);
    }
    CQNLSmoother smoother;
    smoother.SmoothPolylineNormals(band, 2, 2, 1, band, 1, -1.0f);
    smoother.SmoothPolylineNormals(band, 1, 5, 1, band, 10, -1.0f);
    return 0;
}

// Lays an upper strip from the band line to an outer line set off by each point's width, then a
// lower strip from there to m_BandBaseLine. When the lower strip cannot be made, the result is -1
// but the mesh still holds the upper one.
int CCastTelCrown::BuildBandMesh(CObjPtCloud* band, CObjTriMesh* mesh)
{
    if (!band || !mesh)
        return -1;
    mesh->Clear();
    const int n = band->GetNumPoints();
    if (n < 3)
        return -1;
    CObjPtCloud outer;
    for (const CQNLPt& p : band->m_Points)
        mesh->AddPoint(p);
    for (const CQNLPt& p : band->m_Points) {
        const float w = static_cast<float>(p.state) / 1000.0f;
        CQNLPt o;
        o.x = p.x + p.nx * w;
        o.y = p.y + p.ny * w;
        o.z = p.z + p.nz * w;
        o.state = 0;
        mesh->AddPoint(o);
        outer.AddPoint(o);
    }
    // Vertices 0 to n - 1 are the band line, n to 2n - 1 the outer line. The last round closes the
    // loop: with n = 50, j = 50 gives b = 0 and the triangles (49, 50, 99) and (49, 0, 50).
    for (int j = 1; j <= n; ++j) {
        const int b = j % n;
        CQNLMeshTri t1, t2;
        t1.v[0] = j - 1, t1.v[1] = n + b, t1.v[2] = n + j - 1;
        t2.v[0] = j - 1, t2.v[1] = b, t2.v[2] = n + b;
        mesh->AddTriangle(t1);
        mesh->AddTriangle(t2);
    }
    int result = 0;
    CObjTriMesh lower;
    outer.CalcBoundingBox();
    if (m_BandBaseLine.GetNumPoints() < 3 ||
        CQNLMeshingStructured().MeshBetweenPolylines(&outer, &m_BandBaseLine, &lower, 1, 0) != 0) {
        result = -1;
    } else {
        CQNLMeshFunc().InvertNormals(&lower);
        mesh->Append(&lower);
    }
    mesh->DropDerivedData();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return result;
}

// Adds da to the width and dg to the angle at the point nearest the pick, fading out over ten
// points to each side. The angle list must match the line, so InitBandLine has to come first.
int CCastTelCrown::AdjustBand(const float* picked, float da, float dg, CObjTriMesh* mesh)
{
    const int n = m_BandLine.GetNumPoints();
    if (!picked || n < kMinBandPoints || m_BandAngles.size() != static_cast<size_t>(n))
        return -1;
    // Nothing to change counts as success, and the mesh is not rebuilt.
    if (da == 0.0f && dg == 0.0f)
        return 0;
    const int s = NearestBandPoint(picked);
    float e = da, d = dg;
    // The picked point has to come first, because it cuts e and d down to what its limits allow
    // and the neighbours then share the reduced change.
    for (int step = 0; step <= 2 * kFalloff; ++step) {
        // Offsets 0, +1, -1, +2, -2, ... +10, -10.
        const int k = step == 0 ? 0 : (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));
        const int f = Wrap(s + k, n);
        float h = BandWidth(f), g = m_BandAngles[static_cast<size_t>(f)];
        if (k == 0) {
            // With a maximum of 1 mm and a width of 0.8 mm, a change of 0.5 is cut to 0.2. The
            // point five places away then gets 0.1 instead of 0.25, which keeps the shape of the
            // falloff.
            if (h + e > m_fMaxBandWidth)
                e = m_fMaxBandWidth - h;
            if (h + e < 0.0f)
                e = -h;
            if (g + d > m_fMaxBandAngle)
                d = m_fMaxBandAngle - g;
            if (g + d < m_fMinBandAngle)
                d = m_fMinBandAngle - g;
            h += e;
            g += d;
        } else {
            const float w = Weight(std::abs(k));
            // Neighbours may start nearer to a limit than the picked point, so each one is clamped
            // by itself.
            h = std::clamp(h + w * e, 0.0f, m_fMaxBandWidth);
            g = std::clamp(g + w * d, m_fMinBandAngle, m_fMaxBandAngle);
        }
        CQNLPt& p = m_BandLine.m_Points[static_cast<size_t>(f)];
        p.state = WidthState(h);
        // Only the tilt changes. The horizontal direction stays as CalcBandNormals left it, so the
        // normals need no new pass.
        TiltNormal(p, g);
        m_BandAngles[static_cast<size_t>(f)] = g;
    }
    if (mesh)
        BuildBandMesh(&m_BandLine, mesh);
    return 0;
}

// Narrows the band to nothing from the picked point along the line, forwards for a positive length
// and backwards for a negative one. Calls with the same start add up, and each works from the
// widths saved at the first, so drawing back restores the band.
int CCastTelCrown::CutBandSegment(const float* picked, float dx, CObjTriMesh* mesh)
{
    const int n = m_BandLine.GetNumPoints();
    if (!picked || n < kMinBandPoints)
        return -1;
    if (dx == 0.0f)
        return 0;
    const int s = NearestBandPoint(picked);
    if (s != m_nCutStart || m_CutSavedWidths.size() != static_cast<size_t>(n)) {
        m_nCutStart = s;
        m_fCutLength = 0.0f;
        m_CutSavedWidths.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            m_CutSavedWidths[static_cast<size_t>(i)] = BandWidth(i);
    }
    // Steps of 1.0 and then -0.4 leave a cut of 0.6 mm. At exactly zero all factors stay 1 and the
    // saved widths return.
    m_fCutLength += dx;
    std::vector<float> factor(static_cast<size_t>(n), 1.0f);
    const std::vector<CQNLPt>& P = m_BandLine.m_Points;
    if (m_fCutLength != 0.0f) {
        const int dir = m_fCutLength > 0.0f ? 1 : -1;
        const float target = std::fabs(m_fCutLength);
        float walked = 0.0f;
        int c = -1;
        for (int step = 0; step < n; ++step) {
            // With points 0.2 mm apart and a target of 0.5, the sum passes it at step 2 (0.6), so
            // c = 2 and three points are cut.
            walked += Distance(P[static_cast<size_t>(Wrap(s + dir * step, n))], P[static_cast<size_t>(Wrap(s + dir * (step + 1), n))]);
            if (walked > target) {
                c = step;
                break;
            }
        }
        if (c < 0) {
            // The whole loop is cut.
            m_fCutLength = static_cast<float>(dir) * walked;
            std::fill(factor.begin(), factor.end(), 0.0f);
        } else {
            for (int m = 0; m <= c; ++m)
                factor[static_cast<size_t>(Wrap(s + dir * m, n))] = 0.0f;
            // Ramps lead from both ends of the cut back to full width, from w(9) = 0.028 to w(0) =
            // 1. Taking the minimum keeps the cut points at zero and lets the lower ramp win where
            // the two overlap.
            for (int m = 0; m <= 9; ++m) {
                float& ahead = factor[static_cast<size_t>(Wrap(s + dir * (c + m), n))];
                ahead = std::min(ahead, Weight(9 - m));
                float& behind = factor[static_cast<size_t>(Wrap(s - dir * m, n))];
                behind = std::min(behind, Weight(9 - m));
            }
        }
    }
    for (int i = 0; i < n; ++i)
        m_BandLine.m_Points[static_cast<size_t>(i)].state =
            WidthState(m_CutSavedWidths[static_cast<size_t>(i)] * factor[static_cast<size_t>(i)]);
    if (mesh)
        BuildBandMesh(&m_BandLine, mesh);
    return 0;
}

int CCastTelCrown::CreateLingualBand(CObjTriMesh* raw, CObjPtCloud* border, float width, float angle, float height,
                                     CObjPtCloud* top, CObjTriMesh* band)
{
    m_FailedStep.clear();
    constexpr const char* kOperation = "Lingual band";
    if (!raw || !border || !top || !band)
        return FailStep(kOperation, "taking the outer surface", kRemedyMarginLine);
    if (OffsetCurveOnSurface(raw, border, height, top) != 0)
        return FailStep(kOperation, "offsetting the crown's border to the band height", kRemedyPageValues);
    AlignCurveStart(border, top);
    // BuildBandMesh needs this line for the lower strip. UpdateBandHeight and UpdateBandShape
    // reuse it without building it, so the band has to be created before either is called.
    m_BandBaseLine.Clear();
    CQNLPtCloudFunc().ResampleBySpacing(border, &m_BandBaseLine, kBandSpacing, 0);
    m_BandBaseLine.ReverseOrder();
    m_BandBaseLine.CalcBoundingBox();
    m_BandLine.Clear();
    if (InitBandLine(top, width, angle, &m_BandLine) != 0 || CalcBandNormals(&m_BandLine) != 0)
        return FailStep(kOperation, "laying the band line at the band height", kRemedyPageValues);
    if (BuildBandMesh(&m_BandLine, band) != 0)
        return FailStep(kOperation, "building the band", kRemedyPageValues);
    return 0;
}

// Moves the band to another height and lays it anew with one width and angle, which drops earlier
// edits and cuts.
int CCastTelCrown::UpdateBandHeight(CObjTriMesh* raw, CObjPtCloud* border, float width, float angle, float height,
                                    CObjPtCloud* top, CObjTriMesh* band)
{
    if (!raw || !border || !top || !band)
        return -1;
    height = std::max(height, 0.001f);
    // The curve is emptied before the offset is tried, so a copy is needed to give the caller the
    // old one back if that fails.
    const CObjPtCloud kept(*top);
    top->m_Points.clear();
    if (OffsetCurveOnSurface(raw, border, height, top) != 0) {
        *top = kept;
        return -1;
    }
    AlignCurveStart(border, top);
    m_BandLine.Clear();
    if (InitBandLine(top, width, angle, &m_BandLine) != 0 || CalcBandNormals(&m_BandLine) != 0 ||
        BuildBandMesh(&m_BandLine, band) != 0)
        return -1;
    return 0;
}

int CCastTelCrown::UpdateBandShape(CObjPtCloud* top, float width, float angle, CObjTriMesh* band, bool keep)
{
    if (!top || !band)
        return -1;
    // The old line and angles have to be copied now, since InitBandLine overwrites both.
    CObjPtCloud oldLine;
    std::vector<float> oldAngles;
    if (keep) {
        oldLine.m_Points = m_BandLine.m_Points;
        oldAngles = m_BandAngles;
    }
    m_BandLine.Clear();
    if (InitBandLine(top, width, angle, &m_BandLine) != 0)
        return -1;
    // Each new point takes width and angle from the nearest old point, in place of the values
    // passed in. This must precede CalcBandNormals, which reads the angles.
    if (keep && !oldLine.m_Points.empty() && oldAngles.size() == oldLine.m_Points.size())
        for (size_t i = 0; i < m_BandLine.m_Points.size(); ++i) {
            CQNLPt& p = m_BandLine.m_Points[i];
            const CQNLPt* q = oldLine.FindNearestPoint(p.x, p.y, p.z);
            p.state = q->state;
            m_BandAngles[i] = oldAngles[static_cast<size_t>(q - oldLine.m_Points.data())];
        }
    if (CalcBandNormals(&m_BandLine) != 0 || BuildBandMesh(&m_BandLine, band) != 0)
        return -1;
    return 0;
}
