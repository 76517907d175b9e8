// The sweep of CCastVolume: the path with its two caps, one section per path point placed in
// the point's frame, every section column interpolated along the sweep by cubic segments, and
// the tube between the columns closed by the triangulated end sections.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "casting/construction/CCastVolume.h"
#include "core/math/CQNLMathCore.h"
#include "fitting/CQNLSplineFunc.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshing/CQNLMeshPolygon.h"
#include "objects/CObjTriMesh.h"

namespace {

// One station of the sweep. A cap point is a copy of its end point with a new place and size, so
// it keeps the normal and the angle.
struct CPathPoint {
    float p[3];
    float n[3];
    float width, height, angle;
};

void Normalise(float* v)
{
    CQNLMathCore().Normalize(v[0], v[1], v[2]);
}

// The result is built in locals first, so out may be the same array as a or b.
void Cross(const float* a, const float* b, float* out)
{
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

// The ten cap points around the end point e, away from its neighbour q, from the far tip
// towards e (start) or from e outwards (end).
void AddCap(std::vector<CPathPoint>& path, const CPathPoint& e, const CPathPoint& q, int capMode, bool start)
{
    float u[3] = {q.p[0] - e.p[0], q.p[1] - e.p[1], q.p[2] - e.p[2]};
    Normalise(u);
    const float l = e.width;
    // Cap mode 0 makes the cap about as long as the width, other modes a quarter of that: for
    // width 2 the outermost point lies 1.98 or 0.49 beyond e.
    const float L = capMode == 0 ? l : l / 4;
    for (int step = 1; step <= CCastVolume::kCapPoints; ++step) {
        const int k = start ? step : CCastVolume::kCapPoints + 1 - step;
        // k = 1 is the tip (8.2 degrees, reach 0.99 L, scale 0.14) and k = 10 lies next to e (81.8
        // degrees, 0.14 L, 0.99). k = 11 would be e itself, which the caller adds.
        const double a = k * std::numbers::pi / 22;
        const float reach = static_cast<float>(L * std::cos(a)), scale = static_cast<float>(std::sin(a));
        CPathPoint c = e;
        for (int i = 0; i < 3; ++i)
            c.p[i] = e.p[i] - reach * u[i];
        c.height = e.height * scale;
        c.width = l * scale;
        path.push_back(c);
    }
}

// The distance-dependent sample count of every interval between neighbouring sections.
std::vector<int> IntervalSamples(const std::vector<std::vector<CQNLPt>>& sections)
{
    // One list of counts serves all columns, which gives them equal lengths. The sections must
    // have the same number of points, since b is read at the indices of a.
    std::vector<int> counts;
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const std::vector<CQNLPt>&a = sections[i], &b = sections[i + 1];
        double sum = 0;
        for (size_t k = 0; k < a.size(); ++k)
            sum += CCastVolume::PointDistance(a[k], b[k]);
        // The mean gap in steps of 0.2 mm: a gap of 1 mm gives 5 steps and 6 samples, both ends
        // counted. A gap below 0.1 mm rounds to 0 and still gets its two ends.
        const long rounded = a.empty() ? 0 : std::lround(sum / static_cast<double>(a.size()) / 0.2);
        counts.push_back(rounded <= 0 ? 2 : static_cast<int>(rounded) + 1);
    }
    return counts;
}

// One column (point k of every section) interpolated along the sweep into out.
void InterpolateColumn(const std::vector<std::vector<CQNLPt>>& sections, int k, const std::vector<int>& counts,
                       CObjSplineCurve& spline, std::vector<CQNLPt>& out)
{
    const int S = static_cast<int>(sections.size());
    // Clamping lets the tangents below ask for sections before the first and after the last; there
    // the difference becomes one-sided.
    auto Q = [&](int i) -> const CQNLPt& { return sections[static_cast<size_t>(std::clamp(i, 0, S - 1))][static_cast<size_t>(k)]; };
    auto direction = [](const CQNLPt& from, const CQNLPt& to, float* d) {
        d[0] = to.x - from.x, d[1] = to.y - from.y, d[2] = to.z - from.z;
        Normalise(d);
    };
    CQNLSplineFunc splines;
    CObjPtCloud ends, samples;
    out.clear();
    for (int i = 0; i + 1 < S; ++i) {
        const CQNLPt &a = Q(i), &b = Q(i + 1);
        float start[3], end[3];
        // Section kCapPoints is the first control point, as the start cap fills the places before
        // it. The curve leaves it along the section axis, which MeshSweep stores in the normals.
        if (i == CCastVolume::kCapPoints)
            start[0] = a.nx, start[1] = a.ny, start[2] = a.nz;
        else
            direction(Q(i - 1), Q(i + 1), start);
        if (i == S - 1 - CCastVolume::kCapPoints)
            end[0] = b.nx, end[1] = b.ny, end[2] = b.nz;
        else
            direction(Q(i), Q(i + 2), end);
        const int count = counts[static_cast<size_t>(i)];
        ends.m_Points = {a, b};
        samples.m_Points.clear();
        if (splines.InterpolateCurve(&ends, &spline, start, end) == 0)
            spline.Sample(&samples, count);
        if (samples.GetNumPoints() != count) {
            // Coinciding points: the interval is a repeated point.
            samples.m_Points.assign(static_cast<size_t>(count), a);
            // The interval still has to end on b and keep its count, or this column would fall out
            // of step with the others.
            samples.m_Points.back() = b;
        }
        // The last sample of an interval is the first of the next, so only the final interval
        // keeps it: counts 6 and 4 give 5 + 4 = 9 points.
        const bool last = i + 2 == S;
        out.insert(out.end(), samples.m_Points.begin(), samples.m_Points.end() - (last ? 0 : 1));
    }
}

} // namespace

// The section is a triangle with its apex at y = -H, shifted sideways by H tan(angle), and its
// base at y = 0.5. The flanks run on past y = 0 so that the width holds there: height 1, width 2
// and angle 0 give base corners at z = -1.5 and 1.5, and flanks crossing y = 0 at -1 and 1.
void CCastVolume::FinishLineSection(float height, float width, float angle, std::vector<float>& y, std::vector<float>& z)
{
    const float H = std::max(height, 1e-3f);
    const float c = H * std::tan(angle);
    const float e = (H + 0.5f) / H;
    const float corners[3][2] = {{0.5f, c + e * (-width / 2 - c)}, {0.5f, c + e * (width / 2 - c)}, {-H, c}};
    // The base gets 8 points and each flank 13, 34 in all, with the apex at index 8 + 13 = 21.
    // kFinishLinePoints and kFinishLineApex have to agree with these counts.
    const int counts[3] = {8, 13, 13};
    y.clear();
    z.clear();
    for (int edge = 0; edge < 3; ++edge) {
        const float* a = corners[edge];
        const float* b = corners[(edge + 1) % 3];
        for (int j = 0; j < counts[edge]; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(counts[edge]);
            y.push_back(a[0] + t * (b[0] - a[0]));
            z.push_back(a[1] + t * (b[1] - a[1]));
        }
    }
}

// out is emptied first, so each early return leaves an empty mesh. outCurve is optional and
// written only for the finish line profile; for the others it keeps its content.
void CCastVolume::MeshSweep(CObjTriMesh* out, CObjPtCloud* outCurve)
{
    out->Clear();
    const std::vector<CQNLPt>& control = m_ControlCurve.m_Points;
    if (control.size() < 2)
        return;
    const int kind = m_ControlCurve.m_nScanId >= 0 && m_ControlCurve.m_nScanId <= kFinishLine ? m_ControlCurve.m_nScanId : kCircle;
    const bool finishLine = kind == kFinishLine;
    // The unit section of the profile at 0.1 mm spacing.
    CObjPtCloud unit;
    if (!finishLine)
        CQNLPtCloudFunc().ResampleBySpacing(&m_Profiles[kind], &unit, 0.1f, 3);
    const int K = finishLine ? kFinishLinePoints : unit.GetNumPoints();
    if (K < 3)
        return;

    // The sweep path: start cap, control points, end cap.
    std::vector<CPathPoint> controlPath(control.size());
    for (size_t i = 0; i < control.size(); ++i) {
        const CQNLPt& c = control[i];
        CPathPoint& p = controlPath[i];
        p = {{c.x, c.y, c.z}, {c.nx, c.ny, c.nz}, WidthOf(c.state), HeightOf(c.state), i < m_Angles.size() ? m_Angles[i] : 0.0f};
        if (CQNLMathCore().Normalize(p.n[0], p.n[1], p.n[2]) != 0)
            p.n[2] = 1;
    }
    std::vector<CPathPoint> path;
    path.reserve(control.size() + 2 * kCapPoints);
    // The start cap has to come first and hold kCapPoints points: InterpolateColumn finds the
    // first control point by that index.
    AddCap(path, controlPath.front(), controlPath[1], m_nCapMode, true);
    path.insert(path.end(), controlPath.begin(), controlPath.end());
    AddCap(path, controlPath.back(), controlPath[controlPath.size() - 2], m_nCapMode, false);
    const int S = static_cast<int>(path.size());

    // Section axes: the tangent made perpendicular to the point normal; the side the profile's
    // width axis takes is the one that points up (+z) at most points.
    std::vector<std::array<float, 3>> axes(static_cast<size_t>(S));
    int downward = 0;
    for (int i = 0; i < S; ++i) {
        const CPathPoint &a = path[static_cast<size_t>(std::min(i + 1, S - 1))], &b = path[static_cast<size_t>(std::max(i - 1, 0))];
        const float T[3] = {a.p[0] - b.p[0], a.p[1] - b.p[1], a.p[2] - b.p[2]};
        float side[3];
        Cross(path[static_cast<size_t>(i)].n, T, side);
        if (side[2] < 0)
            ++downward;
        float* D = axes[static_cast<size_t>(i)].data();
        // (n x T) x n is T without its part along n: n = (0, 0, 1) and T = (1, 0, 1) give D = (1,
        // 0, 0).
        Cross(side, path[static_cast<size_t>(i)].n, D);
        // A tangent along the normal gives no axis: the neighbour's is taken.
        if (CQNLMathCore().Normalize(D[0], D[1], D[2]) != 0 && i > 0)
            axes[static_cast<size_t>(i)] = axes[static_cast<size_t>(i - 1)];
    }
    // One sign for the whole sweep: choosing it per section could flip neighbouring sections
    // against each other and twist the tube. A tie keeps +1.
    const float d = downward > S / 2 ? -1.0f : 1.0f;

    // One section per path point in its frame.
    CQNLMathCore math;
    std::vector<std::vector<CQNLPt>> sections(static_cast<size_t>(S));
    std::vector<float> ys, zs;
    for (int i = 0; i < S; ++i) {
        const CPathPoint& p = path[static_cast<size_t>(i)];
        if (finishLine) {
            FinishLineSection(p.height, p.width, p.angle, ys, zs);
        } else {
            ys.resize(static_cast<size_t>(K));
            zs.resize(static_cast<size_t>(K));
            for (int k = 0; k < K; ++k) {
                ys[static_cast<size_t>(k)] = unit.m_Points[static_cast<size_t>(k)].y * p.height;
                zs[static_cast<size_t>(k)] = unit.m_Points[static_cast<size_t>(k)].z * p.width;
            }
        }
        const float* D = axes[static_cast<size_t>(i)].data();
        float side[3];
        Cross(p.n, D, side);
        if (!finishLine)
            for (float& s : side)
                s *= d;
        static const float origin[3] = {0, 0, 0}, xAxis[3] = {1, 0, 0}, zAxis[3] = {0, 0, 1};
        float R[9], t[3];
        // The profile's x axis goes to the sweep axis D and its z axis to side, which leaves its y
        // axis on the line of the point normal.
        math.TransformFromAxisPairs(origin, p.p, zAxis, side, xAxis, D, R, t);
        std::vector<CQNLPt>& section = sections[static_cast<size_t>(i)];
        section.resize(static_cast<size_t>(K));
        for (int k = 0; k < K; ++k) {
            const float local[3] = {0, ys[static_cast<size_t>(k)], zs[static_cast<size_t>(k)]};
            float world[3];
            math.TransformPoint(local, world, R, t);
            CQNLPt& q = section[static_cast<size_t>(k)];
            q.x = world[0], q.y = world[1], q.z = world[2];
            // The normal carries the sweep axis as far as InterpolateColumn, which uses it as a
            // tangent; the surface normals come from CalcNormals at the end.
            q.nx = D[0], q.ny = D[1], q.nz = D[2];
        }
    }

    // Every column along the sweep; the apex line of the finish line is not meshed.
    const std::vector<int> counts = IntervalSamples(sections);
    // A few milliseconds for a clasp: the columns run on the calling thread.
    std::vector<std::vector<CQNLPt>> columns(static_cast<size_t>(K));
    // All calls share m_Spline, so running them side by side would need a spline for each thread.
    for (int k = 0; k < K; ++k)
        InterpolateColumn(sections, k, counts, m_Spline, columns[static_cast<size_t>(k)]);
    if (finishLine && outCurve) {
        outCurve->Clear();
        outCurve->m_Points = columns[kFinishLineApex];
        outCurve->CalcBoundingBox();
    }
    std::vector<int> meshed;
    // Leaving out the apex makes its two neighbours adjacent in meshed, so the strip between them
    // closes the tube there.
    for (int k = 0; k < K; ++k)
        if (!finishLine || k != kFinishLineApex)
            meshed.push_back(k);
    const int dCount = static_cast<int>(columns.front().size());
    const int M = static_cast<int>(meshed.size());
    out->m_Points.reserve(static_cast<size_t>(M) * static_cast<size_t>(dCount));
    for (int k : meshed)
        for (CQNLPt q : columns[static_cast<size_t>(k)]) {
            q.colour = 0xC0C0C0;
            q.state = 0;
            out->AddPoint(q);
        }
    // Vertices are stored column by column: with 50 samples per column, sample 3 of column 2 is
    // vertex 103.
    auto vertex = [dCount](int column, int j) { return column * dCount + j; };
    auto addTriangle = [out](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        out->AddTriangle(t);
    };
    for (int m = 0; m < M; ++m) {
        const int prev = (m + M - 1) % M;
        if (m == 0 && M < 2)
            break;
        if (m == 0)
            continue; // the closing strip between the last and the first column follows the loop
        for (int j = 0; j + 1 < dCount; ++j) {
            addTriangle(vertex(prev, j), vertex(m, j), vertex(prev, j + 1));
            addTriangle(vertex(prev, j + 1), vertex(m, j), vertex(m, j + 1));
        }
    }
    for (int j = 0; j + 1 < dCount; ++j) {
        addTriangle(vertex(M - 1, j), vertex(0, j), vertex(M - 1, j + 1));
        addTriangle(vertex(M - 1, j + 1), vertex(0, j), vertex(0, j + 1));
    }

    // End caps: the meshed section ring triangulated in the profile plane.
    CObjPtCloud ring;
    {
        const CPathPoint& p = path.front();
        if (finishLine)
            FinishLineSection(p.height, p.width, p.angle, ys, zs);
        for (int m = 0; m < M; ++m) {
            const int k = meshed[static_cast<size_t>(m)];
            CQNLPt q;
            q.y = finishLine ? ys[static_cast<size_t>(k)] : unit.m_Points[static_cast<size_t>(k)].y;
            q.z = finishLine ? zs[static_cast<size_t>(k)] : unit.m_Points[static_cast<size_t>(k)].z;
            q.state = m;
            ring.AddPoint(q);
        }
    }
    static const float kPlaneNormal[3] = {1, 0, 0};
    std::vector<CQNLMeshTri> capTriangles;
    CQNLMeshPolygon polygon;
    // One triangulation serves both ends, as its corners are positions in meshed. If it fails, the
    // tube is kept with open ends.
    if (polygon.TriangulatePlanar(&ring, kPlaneNormal, capTriangles) == 0)
        for (const CQNLMeshTri& t : capTriangles) {
            // The start swaps two corners, so the two ends face opposite ways along the sweep.
            addTriangle(vertex(t.v[0], 0), vertex(t.v[2], 0), vertex(t.v[1], 0));
            addTriangle(vertex(t.v[0], dCount - 1), vertex(t.v[1], dCount - 1), vertex(t.v[2], dCount - 1));
        }
    out->CalcBoundingBox();
    out->CalcNormals();
}
