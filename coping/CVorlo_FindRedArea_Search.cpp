// The reduction area searches: local frame, wall runs of the meridians, the facing meridians,
// the border pieces and the assembly of the transition curve.
#include <cmath>
#include <memory>

#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kPi = 3.1415927f;

// The pieces the border of an area is assembled from (local frame).
struct AreaBorder {
    // The walls left and right run from their upper end down; top and bottom take one point per
    // meridian.
    CObjPtCloud left, right, top, bottom;
};

void AppendRange(const CObjPtCloud& from, int first, int last, CObjPtCloud& to)
{
    for (int i = first; i <= last; ++i)
        to.AddPoint(from.m_Points[i]);
}

// Number of meridians from a forwards to b, both included.
int MeridiansBetween(int a, int b, int M) { return b >= a ? b - a + 1 : b - a + M + 1; }

} // namespace

int CVorlo_FindRedArea::CalcOutwardDirection(CObjPtCloud* meridian, float* direction)
{
    const int n = meridian->GetNumPoints();
    if (n < 4)
        return -1;
    // The vertical plane that fits the meridian best: the principal direction of its points
    // seen from above. A free plane fit is ill-posed for a nearly straight meridian (every
    // plane through the line fits), and its tilt would turn the direction across the meridian.
    double cx = 0, cy = 0;
    for (const CQNLPt& p : meridian->m_Points) {
        cx += p.x;
        cy += p.y;
    }
    cx /= n;
    cy /= n;
    double sxx = 0, syy = 0, sxy = 0;
    for (const CQNLPt& p : meridian->m_Points) {
        const double dx = p.x - cx, dy = p.y - cy;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // Half the angle of the doubled covariance is the axis of greatest spread: points along x = y
    // have sxx = syy and sxy > 0, so atan2 gives 90 degrees and phi is 45.
    const double phi = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    direction[0] = static_cast<float>(std::cos(phi));
    direction[1] = static_cast<float>(std::sin(phi));
    direction[2] = 0.0f;
    const CQNLPt& p0 = meridian->m_Points[0];
    const CQNLPt& p3 = meridian->m_Points[3];
    // An axis has no sign, so it is turned to agree with the way from point 0 to point 3; hence
    // the minimum of four points.
    if (direction[0] * (p3.x - p0.x) + direction[1] * (p3.y - p0.y) < 0.0f)
        for (int k = 0; k < 2; ++k)
            direction[k] = -direction[k];
    return 0;
}

// Walks the meridian run by run and keeps the longest; among equals the first stays, since a run
// must be strictly longer to replace it. The points are appended to run, which is not emptied
// here. Below four points first and length are not written.
int CVorlo_FindRedArea::FindWallRun(CObjPtCloud* meridian, CObjPtCloud* run, float t, int& first, int& length)
{
    float d[3];
    if (CalcOutwardDirection(meridian, d) != 0)
        return -1;
    first = -1;
    length = 0;
    const int n = meridian->GetNumPoints();
    for (int i = 0; i < n;) {
        auto qualifies = [&](int k) {
            // For a unit normal t is the sine of the tilt allowed: 0.7071 lets normals less than
            // 45 degrees from the horizontal pass.
            const CQNLPt& p = meridian->m_Points[k];
            return std::fabs(p.nz) < t && p.nx * d[0] + p.ny * d[1] + p.nz * d[2] > 0.0f;
        };
        if (!qualifies(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && qualifies(end))
            ++end;
        if (end - i > length) {
            first = i;
            length = end - i;
        }
        i = end;
    }
    if (length == 0)
        return -1;
    if (run)
        AppendRange(*meridian, first, first + length - 1, *run);
    return 0;
}

// Gives each meridian the angle between its wall's mean normal, taken without nz and so
// horizontal, and the buccal axis. The smallest angle is the centre, from which the walk goes both
// ways round the ring.
int CVorlo_FindRedArea::FindFacingMeridians(CObjTriMesh* local, const float* buccal, float v, float t, int closed,
                                            int& left, int& right)
{
    CVorlo_Tools tools;
    const int M = vorlo::GridMeridians(local->m_nScanId);
    std::vector<float> alpha(M, -1.0f); // -1: no wall run
    for (int j = 0; j < M; ++j) {
        CObjPtCloud meridian, run;
        int s = 0, n = 0;
        if (tools.GetMeridian(local, j, &meridian, closed) != 0 || FindWallRun(&meridian, &run, t, s, n) != 0)
            continue;
        float f[3] = {0, 0, 0};
        for (const CQNLPt& p : run.m_Points) {
            f[0] += p.nx;
            f[1] += p.ny;
        }
        m_pMath->Normalize(f[0], f[1], f[2]);
        alpha[j] = m_pMath->AngleBetween(f, buccal);
    }
    int c = -1;
    for (int j = 0; j < M; ++j)
        if (alpha[j] >= 0.0f && alpha[j] < kPi && (c < 0 || alpha[j] < alpha[c]))
            c = j;
    if (c < 0)
        return -1;
    auto walk = [&](int step) {
        int bound = c;
        for (int k = 1; k < M; ++k) {
            // Adding M keeps the index from going negative on the way back: M = 8, c = 1, step -1
            // and k = 3 give -2, then 6.
            const int j = ((c + step * k) % M + M) % M;
            if (alpha[j] < 0.0f)
                continue;
            // Set before the test, so the bound is the first wall beyond v, or the last wall met
            // when none exceeds v. Meridians without a wall are passed over.
            bound = j;
            if (alpha[j] > v)
                break;
        }
        return bound;
    };
    left = walk(-1);
    right = walk(+1);
    return 0;
}

int CVorlo_FindRedArea::FindReductionAreaFront(CObjTriMesh* mesh, const float* buccal, const float* occlusal, float h,
                                               float v, CObjPtCloud* curve)
{
    return FindArea(mesh, buccal, occlusal, h, v, true, curve);
}

int CVorlo_FindRedArea::FindReductionAreaMolar(CObjTriMesh* mesh, const float* buccal, const float* occlusal, float h,
                                               float v, CObjPtCloud* curve)
{
    return FindArea(mesh, buccal, occlusal, h, v, false, curve);
}

// The border is gathered in the local frame in four pieces and joined into a loop: down the left
// wall, along the bottom, up the right wall and back along the top. State -1 marks the points that
// smoothing may move and whose coordinates come from projection; the others keep the state they
// came with.
int CVorlo_FindRedArea::FindArea(CObjTriMesh* mesh, const float* buccal, const float* occlusal, float h, float v,
                                 bool front, CObjPtCloud* curve)
{
    const int timer = m_pMonitor->StartTimer();
    CVorlo_Tools tools;
    if (mesh->GetNumPoints() == 0)
        return -1;
    const int closed = tools.IsClosedShapeMesh(mesh) ? 1 : 0;
    const int M = vorlo::GridMeridians(mesh->m_nScanId);

    // 1. Local frame: the occlusal axis becomes +z, the pole the origin.
    const float pole[3] = {mesh->m_Points[0].x, mesh->m_Points[0].y, mesh->m_Points[0].z};
    float R[9], T[3];
    CObjTriMesh local;
    tools.ToAxisFrame(mesh, pole, occlusal, &local, R, T);
    const float zero[3] = {0, 0, 0};
    float b[3];
    // The axis is a direction, so it is rotated without the translation.
    m_pMath->TransformPoint(buccal, b, R, zero);

    // 2 and 3. The bounding meridians.
    int L = 0, Rb = 0;
    // The bounds are found with a fixed tilt of 0.7071, the wall runs further down with the
    // caller's h.
    if (FindFacingMeridians(&local, b, v * kPi / 180.0f, 0.7071f, closed, L, Rb) != 0)
        return -1;

    // 4. The border pieces.
    const float t = std::sin(h * kPi / 180.0f);
    AreaBorder border;
    // L = 70, Rb = 5 and M = 72 give 5 - 70 + 72 + 1 = 8 meridians: 70, 71 and 0 to 5.
    const int count = MeridiansBetween(L, Rb, M);
    for (int k = 0; k < count; ++k) {
        const int j = (L + k) % M;
        CObjPtCloud meridian;
        int s = 0, n = 0;
        // Unlike in the search for the bounds, a meridian without a wall run ends the search here,
        // as the border would have a gap.
        if (tools.GetMeridian(&local, j, &meridian, closed) != 0 || FindWallRun(&meridian, nullptr, t, s, n) != 0)
            return -1;
        // On an open mesh the wall goes down to the meridian's last point even where the run ends
        // sooner.
        const int e = closed ? s + n - 1 : meridian.GetNumPoints() - 1;
        if (!front)
            border.top.AddPoint(meridian.m_Points[s]);
        border.bottom.AddPoint(meridian.m_Points[e]);
        if (j == L && k == 0)
            AppendRange(meridian, s, e, border.left);
        if (k == count - 1)
            AppendRange(meridian, s, e, border.right);
    }
    if (front) {
        // The rest of the tooth above the cut plane through the upper ends of the two walls.
        const CQNLPt& A = border.left.m_Points.front();
        const CQNLPt& B = border.right.m_Points.front();
        const float q[3] = {(A.x + B.x) / 2, (A.y + B.y) / 2, (A.z + B.z) / 2};
        float u[3] = {B.x - A.x, B.y - A.y, B.z - A.z};
        float w[3] = {(A.nx + B.nx) / 2, (A.ny + B.ny) / 2, (A.nz + B.nz) / 2};
        m_pMath->Normalize(u[0], u[1], u[2]);
        m_pMath->Normalize(w[0], w[1], w[2]);
        // The plane holds both the line between the upper ends and the mean of their normals, so
        // its normal is their cross product.
        float kn[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        m_pMath->Normalize(kn[0], kn[1], kn[2]);
        // Both bounding meridians are included again: with L = 70, Rb = 5 and M = 72 these are 5
        // to 70, 66 in all.
        const int rest = MeridiansBetween(Rb, L, M);
        for (int k = 0; k < rest; ++k) {
            CObjPtCloud meridian;
            if (tools.GetMeridian(&local, (Rb + k) % M, &meridian, closed) != 0)
                return -1;
            const CQNLPt* below = nullptr;
            for (const CQNLPt& p : meridian.m_Points) {
                const float P[3] = {p.x, p.y, p.z};
                // The first point on the negative side is taken, counted from the meridian's
                // start; a meridian without one ends the search.
                if (m_pMath->SignedPlaneDistance(P, q, kn) < 0.0f) {
                    below = &p;
                    break;
                }
            }
            if (!below)
                return -1;
            border.top.AddPoint(*below);
        }
    } else {
        // Gathered from left to right, but the loop comes up the right wall and returns to the
        // left; the front teeth's piece is already gathered that way.
        border.top.ReverseOrder();
    }

    // 5. Assembly; the points to be smoothed get state -1.
    for (CQNLPt& p : border.top.m_Points)
        p.state = -1;
    for (CObjPtCloud* side : {&border.left, &border.right}) {
        const int n = side->GetNumPoints();
        // Of 30 points, 0 to 9 are released for smoothing, and on a closed mesh 21 to 29 as well.
        for (int i = 0; i < n; ++i)
            if (i < 10 || (closed && i > n - 10))
                side->m_Points[i].state = -1;
    }
    if (closed)
        for (CQNLPt& p : border.bottom.m_Points)
            p.state = -1;
    const int nl = border.left.GetNumPoints(), nr = border.right.GetNumPoints();
    // The walls' own end points are left out: the bottom piece already holds the lower ones, and
    // for molars the top piece the upper ones, which would otherwise appear twice.
    AppendRange(border.left, 1, nl - 2, *curve);
    AppendRange(border.bottom, 0, border.bottom.GetNumPoints() - 1, *curve);
    for (int i = nr - 2; i >= 1; --i)
        curve->AddPoint(border.right.m_Points[i]);
    AppendRange(border.top, 0, border.top.GetNumPoints() - 1, *curve);

    // 6 and 7. Smoothing, then back to the world frame.
    SmoothTransitionCurve(curve);
    // The curve has to be back in the world frame before the next step, which projects its points
    // onto the untransformed mesh.
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.InverseTransformCloud(curve, curve, R, T);

    // 8. The grid coordinates on the mesh itself.
    if (CalcGridCoordinates(mesh, curve, closed) != 0)
        return -1;
    curve->CalcBoundingBox();
    static const char* const labels[2][2] = {{"Find reduction area molar", "Find reduction area molar pontic"},
                                             {"Find reduction area front", "Find reduction area front pontic"}};
    m_pMonitor->LogElapsed(timer, labels[front ? 1 : 0][closed]);
    return 0;
}
