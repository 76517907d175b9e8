// Rebuilding a shape grid from a shape mesh: the shape's axis, the meridian cuts of open and
// closed shapes and their resampling into a grid.
#include <cmath>
#include <limits>
#include <memory>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// Frees the clouds the vector owns and empties it, so a second call on the same vector does
// nothing.
void DeleteAll(std::vector<CObjPtCloud*>& meridians)
{
    for (CObjPtCloud* m : meridians)
        delete m;
    meridians.clear();
}

// Must run before anything asks the mesh for GetMeshGrid(). The cell size is three average edges,
// so the average has to be computed first.
void EnsureSearchGrid(CObjTriMesh* mesh)
{
    mesh->CalcAvgEdgeLength();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
}

// v turned about the unit axis a by the angle (Rodrigues).
void Rotate(const float* v, const float* a, float angle, float* out)
{
    // The vector across the axis turns by c and s, while its part along the axis, d, is kept.
    // Turning (1,0,0) by 90° about (0,0,1) gives d = 0, x = (0,1,0) and the result (0,1,0).
    const float c = std::cos(angle), s = std::sin(angle);
    const float d = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
    const float x[3] = {a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2], a[0] * v[1] - a[1] * v[0]};
    for (int k = 0; k < 3; ++k)
        out[k] = v[k] * c + x[k] * s + a[k] * d * (1.0f - c);
}

} // namespace

// Fills local with the mesh moved so that centre lies at the origin and axis points along +z. R
// and t go back to the caller, who needs them to undo the motion on the result.
void CVorlo_Tools::ToAxisFrame(CObjTriMesh* mesh, const float* centre, const float* axis, CObjTriMesh* local, float* R,
                               float* t)
{
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    m_pMath->TransformFromDirections(centre, origin, axis, up, R, t, false);
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(mesh, local, R, t);
    local->m_nScanId = mesh->m_nScanId;
}

// The companion cloud's scan id tells which kind of shape it describes and so how its points are
// read. Any other id gives -1 and leaves the grid alone.
int CVorlo_Tools::SampleShape(CObjTriMesh* mesh, CObjPtCloud* companion, CObjPtCloud* grid, float spacing)
{
    switch (companion->m_nScanId) {
    case vorlo::kOpenShape:
        return SampleStumpShape(mesh, companion, grid, spacing);
    case vorlo::kClosedShape:
        return SamplePonticShape(mesh, companion, grid, spacing);
    default:
        return -1;
    }
}

// Companion point 0 is a first guess of the pole, and each later point is a margin point that
// yields one meridian. Five points therefore give four meridians, in companion order.
int CVorlo_Tools::SampleStumpShape(CObjTriMesh* mesh, CObjPtCloud* companion, CObjPtCloud* grid, float spacing)
{
    const int timer = m_pMonitor->StartTimer();
    if (companion->GetNumPoints() < 2)
        return -1;
    EnsureSearchGrid(mesh);
    float P[3] = {companion->m_Points[0].x, companion->m_Points[0].y, companion->m_Points[0].z};
    float D[3] = {0, 0, 1};
    // P and D are both input and output: from here on they hold the fitted axis point and
    // direction, on which the cutting planes below depend.
    if (FitShapeAxis(mesh, P, D) != 0)
        return -1;
    std::vector<CObjPtCloud*> meridians;
    for (int i = 1; i < companion->GetNumPoints(); ++i) {
        const CQNLPt& b = companion->m_Points[i];
        const float B[3] = {b.x, b.y, b.z};
        const float BP[3] = {B[0] - P[0], B[1] - P[1], B[2] - P[2]};
        // The cross product of the axis and the line from pole to margin point is perpendicular to
        // both, so the plane through P with this normal contains the axis and the margin point.
        float n[3] = {D[1] * BP[2] - D[2] * BP[1], D[2] * BP[0] - D[0] * BP[2], D[0] * BP[1] - D[1] * BP[0]};
        m_pMath->Normalize(n[0], n[1], n[2]);
        if (CutStumpMeridian(mesh, P, n, B, meridians) != 0) {
            DeleteAll(meridians);
            return -1;
        }
    }
    // On success the builder has already freed the meridians; on failure they still belong to this
    // method.
    if (BuildGridFromMeridians(meridians, spacing, grid) != 0) {
        DeleteAll(meridians);
        return -1;
    }
    grid->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Building shape");
    return 0;
}

// Tries the given axis first, then tilted copies of it, and keeps the one AxisClearance rates
// highest. When no candidate passes it returns -1 with axis unchanged, but on a non-empty mesh
// pole has by then moved to the nearest vertex.
int CVorlo_Tools::FitShapeAxis(CObjTriMesh* mesh, float* pole, float* axis)
{
    if (mesh->GetNumPoints() == 0)
        return -1;
    float best = std::numeric_limits<float>::max();
    const CQNLPt* nearest = nullptr;
    for (const CQNLPt& v : mesh->m_Points) {
        const float d = (v.x - pole[0]) * (v.x - pole[0]) + (v.y - pole[1]) * (v.y - pole[1]) +
                        (v.z - pole[2]) * (v.z - pole[2]);
        if (d < best)
            best = d, nearest = &v;
    }
    pole[0] = nearest->x, pole[1] = nearest->y, pole[2] = nearest->z;

    CObjPtCloud centroids;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
        CQNLPt c;
        float centre[3];
        mesh->GetTriangleCenter(t, centre);
        c.x = centre[0], c.y = centre[1], c.z = centre[2];
        centroids.AddPoint(c);
    }
    centroids.CalcBoundingBox();
    centroids.UpdateGrid(3.0f * centroids.GetAvgPointDistance());
    // These pointers come from the grid of centroids, so that cloud has to stay alive through the
    // whole search. Without a grid the list stays empty and every candidate is rejected.
    std::vector<CQNLPt*> nearPole;
    if (centroids.GetGrid())
        centroids.GetGrid()->GetPointsInRadius(pole[0], pole[1], pole[2], nearPole, 1.0f);
    CObjPtCloud samples;
    CQNLMeshFunc meshFunc;
    meshFunc.RandomSampleMesh(mesh, &samples, 2000);

    const float given[3] = {axis[0], axis[1], axis[2]};
    float E[3];
    // E is perpendicular to the given axis, so turning about it by tilt leans the axis by exactly
    // that angle.
    m_pMath->PerpendicularVector(given, E);
    float b = -1.0f;
    // The tilts are 0°, 6.67°, 13.33° and 20°. The upright axis needs one try, while each tilted
    // one is swung around the given axis in 100 steps of 3.6°, so at most 301 candidates are
    // tested.
    for (int j = 0; j <= 3; ++j) {
        const float tilt = static_cast<float>(j) * kTwoPi / 54.0f;
        float tilted[3];
        Rotate(given, E, tilt, tilted);
        for (int k = 0; k < (j == 0 ? 1 : 100); ++k) {
            const float rot = static_cast<float>(k) * kTwoPi / 100.0f;
            float candidate[3], point[3];
            Rotate(tilted, given, rot, candidate);
            const float h = AxisClearance(mesh, nearPole, candidate, point, &samples);
            if (h < 0.0f)
                continue;
            m_pMonitor->LogFormat("tilt = %3.2f°, rot = %3.2f°, d = %f\n", tilt * 57.29578, rot * 57.29578,
                                  static_cast<double>(h));
            // The largest clearance wins; an untilted axis that passes ends the search.
            if (h > b) {
                b = h;
                for (int c = 0; c < 3; ++c)
                    pole[c] = point[c], axis[c] = candidate[c];
            }
            if (j == 0)
                return 0;
        }
    }
    return b >= 0.0f ? 0 : -1;
}

// Returns the distance from the axis line to the closest mesh sample, or -1 if the candidate is
// unusable. The line passes through axisPoint, which is derived from the nearPole point lying
// furthest along this axis and so can differ between candidates.
float CVorlo_Tools::AxisClearance(CObjTriMesh* mesh, const std::vector<CQNLPt*>& nearPole, const float* axis,
                                  float* axisPoint, CObjPtCloud* samples)
{
    const CQNLPt* top = nullptr;
    float highest = -std::numeric_limits<float>::max();
    for (const CQNLPt* p : nearPole) {
        const float t = p->x * axis[0] + p->y * axis[1] + p->z * axis[2];
        if (t > highest)
            highest = t, top = p;
    }
    if (!top)
        return -1.0f;
    const float T[3] = {top->x + 0.001893f, top->y - 0.001899f, top->z - 0.001893f};
    for (int k = 0; k < 3; ++k)
        axisPoint[k] = T[k];
    // The ray starts 0.01 down the axis from T, which leaves the surface at the pole behind it.
    // With axis (0,0,1) and T at z = 5 it starts at z = 4.99 and runs toward smaller z.
    const float O[3] = {T[0] - 0.01f * axis[0], T[1] - 0.01f * axis[1], T[2] - 0.01f * axis[2]};
    const float down[3] = {-axis[0], -axis[1], -axis[2]};
    int tri = -1;
    float hit[3];
    mesh->GetMeshGrid()->FirstHitOnRay(O, down, tri, hit);
    if (tri >= 0)
        return -1.0f; // the axis runs into the shape's own wall
    float clearance = -1.0f;
    for (const CQNLPt& s : samples->m_Points) {
        const float S[3] = {s.x, s.y, s.z};
        const float d2 = (S[0] - T[0]) * (S[0] - T[0]) + (S[1] - T[1]) * (S[1] - T[1]) + (S[2] - T[2]) * (S[2] - T[2]);
        // Samples within 0.3 of T are left out: the surface around the pole is close to every axis
        // through it and would hide the distance to the side walls.
        if (d2 < 0.09f)
            continue;
        const float d = std::sqrt(m_pMath->PointLineDistanceSq(S, T, axis));
        // A negative clearance means no sample has counted yet, so the first one is taken whatever
        // its distance. If none counts, -1 is returned and the candidate is dropped.
        if (clearance < 0.0f || d < clearance)
            clearance = d;
    }
    return clearance;
}

// Cuts the mesh with the plane and appends the stretch of the section between pole and margin as a
// new cloud owned by the vector. On failure nothing is appended.
int CVorlo_Tools::CutStumpMeridian(CObjTriMesh* mesh, const float* pole, const float* normal, const float* margin,
                                   std::vector<CObjPtCloud*>& meridians)
{
    CObjPtCloud Q;
    CQNLMeshFunc meshFunc;
    meshFunc.PlaneSectionNearPlane(mesh, pole, normal, &Q, 0.0f, true);
    if (Q.GetNumPoints() <= 2)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    float foot[3], arc = 0;
    int i1 = -1, i2 = -1;
    cloudFunc.ClosestPointOnPolyline(pole, &Q, foot, arc, i1, 0);
    cloudFunc.ClosestPointOnPolyline(margin, &Q, foot, arc, i2, 0);
    // With equal indices there is no stretch of section between the two ends to copy.
    if (i1 == i2 || i1 < 0 || i2 < 0)
        return -1;
    auto meridian = std::make_unique<CObjPtCloud>();
    CQNLPt p;
    p.x = pole[0], p.y = pole[1], p.z = pole[2];
    meridian->AddPoint(p);
    // The copy runs from pole to margin whichever way the section is ordered, and the exact end
    // points replace the ones found. Indices 3 and 7 copy 4, 5, 6; indices 7 and 3 copy 6, 5, 4.
    // Neighbouring indices copy nothing and fail the count check below.
    if (i1 < i2)
        for (int i = i1 + 1; i <= i2 - 1; ++i)
            meridian->AddPoint(Q.m_Points[i]);
    else
        for (int i = i1 - 1; i >= i2 + 1; --i)
            meridian->AddPoint(Q.m_Points[i]);
    p.x = margin[0], p.y = margin[1], p.z = margin[2];
    meridian->AddPoint(p);
    if (meridian->GetNumPoints() <= 2)
        return -1;
    meridian->CalcBoundingBox();
    meridians.push_back(meridian.release());
    return 0;
}

// Companion points 0 and 1 span the axis, and the state of point 0 carries the number of
// meridians. Cutting happens in a local frame, and the finished grid is moved back.
int CVorlo_Tools::SamplePonticShape(CObjTriMesh* mesh, CObjPtCloud* companion, CObjPtCloud* grid, float spacing)
{
    const int timer = m_pMonitor->StartTimer();
    if (companion->GetNumPoints() < 2)
        return -1;
    const int M = companion->m_Points[0].state;
    m_pMonitor->LogFormat("%d meridians\n", M);
    const CQNLPt& a = companion->m_Points[0];
    const CQNLPt& b = companion->m_Points[1];
    // The direction runs from b to a, so a ends up on the +z side. For a = (0,0,10) and b =
    // (0,0,4) the centre is (0,0,7), and they land at z = 3 and z = -3.
    float v[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    m_pMath->Normalize(v[0], v[1], v[2]);
    const float C[3] = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    float R[9], t[3];
    CObjTriMesh local;
    ToAxisFrame(mesh, C, v, &local, R, t);
    std::vector<CObjPtCloud*> meridians;
    if (M <= 0 || CutPonticMeridians(&local, M, meridians) != 0 || BuildGridFromMeridians(meridians, spacing, grid) != 0) {
        DeleteAll(meridians);
        return -1;
    }
    CQNLPtCloudFunc cloudFunc;
    // The grid is still in the local frame here, so it must be moved back before its bounding box
    // is computed.
    cloudFunc.InverseTransformCloud(grid, grid, R, t);
    grid->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Building pontic");
    return 0;
}

// Expects the mesh in the frame made by ToAxisFrame, with the axis along z through the origin.
// Each meridian runs from the top pole down to the bottom pole.
int CVorlo_Tools::CutPonticMeridians(CObjTriMesh* mesh, int count, std::vector<CObjPtCloud*>& meridians)
{
    EnsureSearchGrid(mesh);
    float top[3], bottom[3];
    if (FindVerticalExtremes(mesh, top, bottom) != 0)
        return -1;
    CQNLMeshFunc meshFunc;
    const float origin[3] = {0, 0, 0};
    for (int h = 0; h < count; ++h) {
        const float a = static_cast<float>(h) * kTwoPi / static_cast<float>(count);
        // This normal is perpendicular to the direction (cos a, sin a) of the wanted half. With
        // count 4 and h = 1 it is (-1,0,0), so the plane is x = 0 and the half with y >= 0 is
        // kept.
        const float normal[3] = {-std::sin(a), std::cos(a), 0.0f};
        CObjPtCloud Q;
        meshFunc.PlaneSectionNearPlane(mesh, origin, normal, &Q, 0.0f, true);
        const int n = Q.GetNumPoints();
        if (n == 0)
            return -1;
        std::vector<int> side(n);
        for (int i = 0; i < n; ++i)
            side[i] = Q.m_Points[i].x * std::cos(a) + Q.m_Points[i].y * std::sin(a) >= 0.0f ? 1 : -1;
        // The section is treated as a ring, and the walk begins where it enters the kept half, so
        // a run crossing the end of the array stays in one piece. Sides 1, 1, -1, -1, 1 give start
        // 4 and the order 4, 0, 1.
        int start = -1;
        for (int i = 0; i < n && start < 0; ++i)
            if (side[(i + n - 1) % n] == -1 && side[i] == 1)
                start = i;
        if (start < 0)
            return -1;
        std::vector<CQNLPt> collected;
        for (int k = 0; k < n; ++k)
            if (side[(start + k) % n] == 1)
                collected.push_back(Q.m_Points[(start + k) % n]);
        auto meridian = std::make_unique<CObjPtCloud>();
        CQNLPt pole;
        pole.x = top[0], pole.y = top[1], pole.z = top[2];
        meridian->AddPoint(pole);
        // The section may run either way, so the end with the larger z is put next to the top
        // pole. Otherwise equal positions on different meridians would not correspond in the grid.
        if (!collected.empty() && collected.front().z > collected.back().z)
            meridian->m_Points.insert(meridian->m_Points.end(), collected.begin(), collected.end());
        else
            meridian->m_Points.insert(meridian->m_Points.end(), collected.rbegin(), collected.rend());
        pole.x = bottom[0], pole.y = bottom[1], pole.z = bottom[2];
        meridian->AddPoint(pole);
        if (meridian->GetNumPoints() <= 2)
            return -1;
        meridian->CalcBoundingBox();
        meridians.push_back(meridian.release());
    }
    return 0;
}

// Takes the highest and lowest crossings of the z axis with the mesh as the poles. Needs the
// search grid, and fails with fewer than two crossings or when they are less than 0.01 apart in z.
int CVorlo_Tools::FindVerticalExtremes(CObjTriMesh* mesh, float* top, float* bottom)
{
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    const float P[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    mesh->GetMeshGrid()->GetTrianglesOnClippedSegment(P, d, tris, codes, pts);
    const size_t hits = pts.size() / 3;
    if (hits < 2)
        return -1;
    size_t hi = 0, lo = 0;
    for (size_t i = 1; i < hits; ++i) {
        if (pts[3 * i + 2] > pts[3 * hi + 2])
            hi = i;
        if (pts[3 * i + 2] < pts[3 * lo + 2])
            lo = i;
    }
    for (int k = 0; k < 3; ++k)
        top[k] = pts[3 * hi + k], bottom[k] = pts[3 * lo + k];
    return top[2] - bottom[2] < 0.01f ? -1 : 0;
}

// Takes over the meridians only on success, when it frees them and empties the vector. After -1
// the caller must still delete them, resampled or not.
int CVorlo_Tools::BuildGridFromMeridians(std::vector<CObjPtCloud*>& meridians, float spacing, CObjPtCloud* grid)
{
    // Written as a negation so that a NaN spacing is refused along with zero and negative ones.
    if (meridians.empty() || !(spacing > 0.0f))
        return -1;
    CQNLPtCloudFunc cloudFunc;
    float L = 0.0f;
    for (const CObjPtCloud* m : meridians)
        L = std::max(L, cloudFunc.PolylineLength(m, 0));
    // The longest meridian sets the count for all, rounded down: length 10.7 at spacing 0.5 gives
    // 21 points. Shorter meridians get the same count, packed more closely.
    const int n = static_cast<int>(L / spacing);
    m_pMonitor->LogFormat("%.5f mm max length --> %d points on meridian\n", static_cast<double>(L), n);
    if (n < 2)
        return -1; // fewer than two points per meridian make no shape
    if (ResampleMeridians(meridians, n) != 0 || MeridiansToGrid(meridians, grid) != 0)
        return -1;
    DeleteAll(meridians);
    return 0;
}

// Replaces each cloud in its own slot and frees the old one, so the vector remains the owner
// throughout.
int CVorlo_Tools::ResampleMeridians(std::vector<CObjPtCloud*>& meridians, int count)
{
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud*& m : meridians) {
        auto* resampled = new CObjPtCloud;
        cloudFunc.ResampleOpenPolyline(m, resampled, count, 1);
        delete m;
        m = resampled;
    }
    return 0;
}

int CVorlo_Tools::MeridiansToGrid(const std::vector<CObjPtCloud*>& meridians, CObjPtCloud* grid)
{
    if (meridians.empty())
        return -1;
    const int n = meridians.front()->GetNumPoints();
    for (const CObjPtCloud* m : meridians)
        if (m->GetNumPoints() != n)
            return -1;
    // Checked before the first point is added, so a refused size leaves the grid untouched.
    if (!vorlo::FitsGridWord(static_cast<int>(meridians.size()), n))
        return -1;
    // Stored row by row, one point from each meridian per row. In a grid that starts empty, with 4
    // meridians, point 2 of meridian 3 lands at index 2 * 4 + 3 = 11.
    for (int i = 0; i < n; ++i)
        for (const CObjPtCloud* m : meridians)
            grid->AddPoint(m->m_Points[i]);
    vorlo::SetGridSize(grid, static_cast<int>(meridians.size()), n);
    return 0;
}
