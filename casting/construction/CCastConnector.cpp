#include "casting/construction/CCastConnector.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "casting/construction/MarkEvenlySpacedPoints.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kPointColour = 0xC0C0C0;

CQNLPt MakePoint(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.nx = p.ny = p.nz = 0.0f;
    p.colour = kPointColour;
    p.state = 0;
    return p;
}

float Angle(int i)
{
    return static_cast<float>(i) / static_cast<float>(CCastConnector::kSectionPoints) * kTwoPi;
}

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

float Dot(const CQNLPt& p, const float* d)
{
    return p.x * d[0] + p.y * d[1] + p.z * d[2];
}

// The triangles of a tube of n profiles of d points each (profile i at base + i d ..), closed
// round and open at both ends, each with zero normal and flag 0.
void AppendTubeTriangles(CObjTriMesh* mesh, int base, int n, int d)
{
    for (int i = 0; i < n; ++i) {
        const int i2 = (i + 1) % n;
        for (int j = 0; j + 1 < d; ++j) {
            CQNLMeshTri t1, t2;
            t1.v[0] = base + i * d + j, t1.v[1] = base + i * d + j + 1, t1.v[2] = base + i2 * d + j;
            t2.v[0] = base + i * d + j + 1, t2.v[1] = base + i2 * d + j + 1, t2.v[2] = base + i2 * d + j;
            for (CQNLMeshTri* t : {&t1, &t2}) {
                t->nx = t->ny = t->nz = 0.0f;
                t->flag = 0;
                mesh->AddTriangle(*t);
            }
        }
    }
}

} // namespace

void CCastConnector::PrepareCrownGrids(const std::vector<CObjTriMesh*>& crowns)
{
    const int n = static_cast<int>(crowns.size());
#pragma omp parallel for schedule(static) num_threads(omp_get_num_procs())
    for (int i = 0; i < n; ++i) {
        CObjTriMesh* crown = crowns[static_cast<size_t>(i)];
        if (!crown || crown->m_Triangles.empty())
            continue;
        crown->CalcBoundingBox();
        crown->UpdateMeshGrid(crown->GetAverageEdgeLength());
        crown->m_bPickFlag = true;
        crown->m_nScanId = i;
    }
}

void CCastConnector::Frame(float* R, float* t, float* axis) const
{
    const CQNLMathCore math;
    const CQNLPt &p0 = m_Picked.m_Points[0], &p1 = m_Picked.m_Points[1];
    const float c[3] = {(p0.x + p1.x) / 2, (p0.y + p1.y) / 2, (p0.z + p1.z) / 2};
    axis[0] = p1.x - p0.x, axis[1] = p1.y - p0.y, axis[2] = p1.z - p0.z;
    const int s0 = p0.state, s1 = p1.state, n = static_cast<int>(m_Crowns.size());
    if (m_bCrownAxis && s0 != s1 && s0 >= 0 && s1 >= 0 && s0 < n && s1 < n) {
        float a[6], b[6];
        m_Crowns[static_cast<size_t>(s0)]->GetBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
        m_Crowns[static_cast<size_t>(s1)]->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 3; ++k)
            axis[k] = (b[2 * k] + b[2 * k + 1] - a[2 * k] - a[2 * k + 1]) / 2;
    }
    math.Normalize(axis[0], axis[1], axis[2]);
    // The world's z across the line; for a vertical line the world's y, then x.
    const float candidates[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const float zero[3] = {0, 0, 0};
    float up[3] = {0, 0, 1};
    for (const auto& candidate : candidates) {
        math.ProjectPointOnPlane(candidate, zero, axis, up);
        if (up[0] * up[0] + up[1] * up[1] + up[2] * up[2] > 1e-6f)
            break;
    }
    math.Normalize(up[0], up[1], up[2]);
    const float localZ[3] = {0, 0, 1}, localY[3] = {0, 1, 0};
    math.TransformFromAxisPairs(zero, c, localZ, axis, localY, up, R, t);
}

int CCastConnector::Build(CObjTriMesh* mesh)
{
    m_nFailure = kSameCrown;
    m_nFailedPick = -1;
    m_FailedSection.Clear();
    m_Missed.Clear();
    if (!mesh || m_Picked.GetNumPoints() != 2)
        return -1;
    const int s0 = m_Picked.m_Points[0].state, s1 = m_Picked.m_Points[1].state;
    const int crowns = static_cast<int>(m_Crowns.size());
    if (s0 == s1 || s0 < 0 || s1 < 0 || s0 >= crowns || s1 >= crowns)
        return -1;
    CObjTriMesh& crown0 = *m_Crowns[static_cast<size_t>(s0)];
    CObjTriMesh& crown1 = *m_Crowns[static_cast<size_t>(s1)];

    CObjPtCloud section;
    for (int i = 0; i < kSectionPoints; ++i)
        section.AddPoint(MakePoint((m_fTransition + m_fRadiusX) * std::cos(Angle(i)),
                                   (m_fTransition + m_fRadiusY) * std::sin(Angle(i)), 0.0f));
    float R[9], t[3], m[3];
    Frame(R, t, m);
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.TransformCloud(&section, &section, R, t);

    const float back[3] = {-m[0], -m[1], -m[2]};
    for (const int pick : {1, 0}) {
        const int code = pick == 1 ? ProjectSectionOntoCrown(section, m, crown1, m_Curve1, &m_Missed)
                                   : ProjectSectionOntoCrown(section, back, crown0, m_Curve2, &m_Missed);
        if (code != 0) {
            m_nFailure = code == -2 ? kSectionBehindFace : kSectionPastCrown;
            m_nFailedPick = pick;
            m_FailedSection = section;
            return -1;
        }
    }
    // The connector runs along the axis from the first crown to the second: the section's hits
    // on the second crown lie ahead of those on the first, on the average (a few rim points may
    // lie in the crowns' contact, where they overlap, inside both). Where the crowns overlap at
    // the picks, the rays meet the crowns' far sides and the tube would run backwards.
    float ahead = 0;
    for (int i = 0; i < kSectionPoints; ++i)
        ahead += Dot(m_Curve1.m_Points[static_cast<size_t>(i)], m) - Dot(m_Curve2.m_Points[static_cast<size_t>(i)], m);
    if (!(ahead > 0)) {
        m_nFailure = kCrownsOverlap;
        return -1;
    }
    // Where the crowns overlap on a ray of the section, as at their contact, its two border
    // points (the second's behind the first's) move apart along the axis to kMinProfile about
    // their middle, each
    // into its own crown (the overlap lies inside both): the tube runs forward everywhere and
    // joins the crowns across their contact.
    for (int i = 0; i < kSectionPoints; ++i) {
        CQNLPt &a = m_Curve1.m_Points[static_cast<size_t>(i)], &b = m_Curve2.m_Points[static_cast<size_t>(i)];
        const float ha = Dot(a, m), hb = Dot(b, m);
        if (ha - hb >= 0)
            continue;
        const float mid = (ha + hb) / 2, da = mid + kMinProfile / 2 - ha, db = mid - kMinProfile / 2 - hb;
        a.x += da * m[0], a.y += da * m[1], a.z += da * m[2];
        b.x += db * m[0], b.y += db * m[1], b.z += db * m[2];
    }
    m_nFailure = kBuilt;

    const CQNLMathCore math;
    const float c[3] = {t[0], t[1], t[2]};
    m_Middle.Clear();
    for (int i = 0; i < m_Curve1.GetNumPoints(); ++i) {
        const CQNLPt &a = m_Curve1.m_Points[static_cast<size_t>(i)], &b = m_Curve2.m_Points[static_cast<size_t>(i)];
        const float q[3] = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        float h = 0, foot[3];
        math.ProjectPointOnLine(q, c, m, &h, foot);
        m_Middle.AddPoint(MakePoint(m_fRadiusX * std::cos(Angle(i)), m_fRadiusY * std::sin(Angle(i)), h));
    }
    cloudFunc.TransformCloud(&m_Middle, &m_Middle, R, t);
    m_Border1 = m_Curve1;
    m_Border2 = m_Curve2;
    BuildTubeMesh(m_Curve1, m_Curve2, m_Middle, mesh);
    // Without an output the answer is 0 (clean), 1 (crossing) or -1 (a worker failed); the
    // test runs on every rebuild, unlogged.
    CObjTriMesh tube(*mesh);
    const CQNLMonitorSilence silence;
    if (CQNLMeshFunc().FindSelfIntersections(&tube, nullptr) != 0) {
        m_nFailure = kTubeCrosses;
        mesh->Clear();
        return -1;
    }
    return 0;
}

int CCastConnector::BuildNearPicks(CObjTriMesh* mesh)
{
    m_fShift = 0;
    m_bCrownAxis = false;
    if (Build(mesh) == 0 || m_nFailure == kSameCrown)
        return m_nFailure == kBuilt ? 0 : -1;
    const CObjPtCloud picked = m_Picked, failedSection = m_FailedSection, missed = m_Missed;
    const int failure = m_nFailure, failedPick = m_nFailedPick;
    // Along the line between the crowns' middles, through the middle of the picks and then
    // moved across it; the picks move onto that line, so that the line between them runs
    // along the crowns' line too (as a connector edited again rebuilds it).
    m_bCrownAxis = true;
    float R[9], t[3], m[3];
    Frame(R, t, m);
    // The frame's local x and y axes in the world (the section's width and height).
    const float across[2][3] = {{R[0], R[3], R[6]}, {R[1], R[4], R[7]}};
    CObjTriMesh& crown0 = *m_Crowns[static_cast<size_t>(picked.m_Points[0].state)];
    CObjTriMesh& crown1 = *m_Crowns[static_cast<size_t>(picked.m_Points[1].state)];
    const float back[3] = {-m[0], -m[1], -m[2]};
    const int rings = static_cast<int>(std::lround(SearchReach(crown0, crown1, across) / kSearchStep));
    for (int ring = 0; ring <= rings; ++ring) {
        const float r = kSearchStep * static_cast<float>(ring);
        for (int k = 0; k < (ring == 0 ? 1 : kSearchDirections); ++k) {
            const float a = kTwoPi * static_cast<float>(k) / kSearchDirections;
            const float o[3] = {r * (std::cos(a) * across[0][0] + std::sin(a) * across[1][0]),
                                r * (std::cos(a) * across[0][1] + std::sin(a) * across[1][1]),
                                r * (std::cos(a) * across[0][2] + std::sin(a) * across[1][2])};
            // The moved picks: where the middle of the section, moved by o, meets each crown.
            CObjPtCloud centre;
            centre.AddPoint(MakePoint(t[0] + o[0], t[1] + o[1], t[2] + o[2]));
            CObjPtCloud on1, on0;
            if (ProjectSectionOntoCrown(centre, m, crown1, on1) != 0 || ProjectSectionOntoCrown(centre, back, crown0, on0) != 0)
                continue;
            m_Picked = picked;
            for (const int i : {0, 1}) {
                const CQNLPt& q = (i == 0 ? on0 : on1).m_Points[0];
                CQNLPt& p = m_Picked.m_Points[static_cast<size_t>(i)];
                // Back onto the surface from 5 micrometres inside it.
                p.x = q.x + kInside * q.nx, p.y = q.y + kInside * q.ny, p.z = q.z + kInside * q.nz;
            }
            mesh->Clear();
            if (Build(mesh) == 0) {
                m_fShift = r;
                return 0;
            }
        }
    }
    mesh->Clear();
    m_bCrownAxis = false;
    m_Picked = picked;
    m_nFailure = failure, m_nFailedPick = failedPick;
    m_FailedSection = failedSection, m_Missed = missed;
    return -1;
}

float CCastConnector::SearchReach(const CObjTriMesh& crown0, const CObjTriMesh& crown1, const float across[2][3])
{
    float reach = kSearchReach;
    for (const CObjTriMesh* crown : {&crown0, &crown1})
        for (int k = 0; k < 2; ++k) {
            float low = 1e30f, high = -1e30f;
            for (const CQNLPt& p : crown->m_Points) {
                const float s = Dot(p, across[k]);
                low = std::min(low, s), high = std::max(high, s);
            }
            reach = std::max(reach, (high - low) / 2);
        }
    return std::min(reach, kMaxSearchReach);
}

bool CCastConnector::LargestFit(float minRadius, float& rx, float& ry, float& shift)
{
    const CCastConnector saved = *this;
    CObjTriMesh scratch;
    bool found = false;
    for (float k = std::sqrt(kShrink);; k *= std::sqrt(kShrink)) {
        m_fRadiusX = k * saved.m_fRadiusX, m_fRadiusY = k * saved.m_fRadiusY;
        if (std::min(m_fRadiusX, m_fRadiusY) < minRadius)
            break;
        m_Picked = saved.m_Picked;
        scratch.Clear();
        if (BuildNearPicks(&scratch) == 0) {
            rx = m_fRadiusX, ry = m_fRadiusY, shift = m_fShift;
            found = true;
            break;
        }
    }
    *this = saved;
    return found;
}

int CCastConnector::ProjectSectionOntoCrown(const CObjPtCloud& section, const float* d, CObjTriMesh& crown,
                                            CObjPtCloud& border, CObjPtCloud* missed)
{
    border.Clear();
    const CQNLMeshGrid* grid = crown.GetMeshGrid();
    if (!grid || section.GetNumPoints() < 1)
        return -1;
    float b[6];
    crown.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float L = std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]) + (b[5] - b[4]) * (b[5] - b[4]));
    std::vector<size_t> passing;
    float nearest = 1e30f;
    for (size_t i = 0; i < section.m_Points.size(); ++i) {
        const CQNLPt& s = section.m_Points[i];
        const float from[3] = {s.x - L * d[0], s.y - L * d[1], s.z - L * d[2]};
        int triangle = -1;
        float hit[3];
        grid->FirstHitOnRay(from, d, triangle, hit);
        if (triangle < 0) {
            // Without a record of the misses the first one decides.
            if (!missed)
                return -1;
            passing.push_back(i);
            border.AddPoint(s);
            continue;
        }
        const CQNLMeshTri& tri = crown.m_Triangles[static_cast<size_t>(triangle)];
        CQNLPt p = MakePoint(hit[0] - kInside * tri.nx, hit[1] - kInside * tri.ny, hit[2] - kInside * tri.nz);
        p.nx = tri.nx, p.ny = tri.ny, p.nz = tri.nz;
        nearest = std::min(nearest, Dot(p, d) - Dot(s, d));
        border.AddPoint(p);
    }
    if (!passing.empty()) {
        // Each passing point drawn level with the crown's nearest hit of the section.
        const float depth = nearest < 1e29f ? nearest : 0.0f;
        for (const size_t i : passing) {
            const CQNLPt& s = section.m_Points[i];
            missed->AddPoint(MakePoint(s.x + depth * d[0], s.y + depth * d[1], s.z + depth * d[2]));
        }
        border.Clear();
        return -1;
    }
    const int n = border.GetNumPoints();
    int code = 0;
    for (int j = 0; j < n; ++j) {
        const size_t k = static_cast<size_t>(j), next = static_cast<size_t>((j + 1) % n);
        if (n > 1 && Distance(border.m_Points[k], border.m_Points[next]) >
                         kMaxGrowth * Distance(section.m_Points[k], section.m_Points[next])) {
            code = -2;
            if (!missed)
                break;
            missed->AddPoint(border.m_Points[k]);
            missed->AddPoint(border.m_Points[next]);
        }
    }
    if (code != 0)
        return code;
    MarkEvenlySpacedPoints(&border, kControlMarks);
    SetBorderSideVectors(border);
    border.CalcBoundingBox();
    return 0;
}

void CCastConnector::SetBorderSideVectors(CObjPtCloud& border)
{
    const int n = border.GetNumPoints();
    if (n < 3)
        return;
    std::vector<CQNLPt>& P = border.m_Points;
    std::vector<float> side(static_cast<size_t>(3 * n));
    for (int i = 0; i < n; ++i) {
        const CQNLPt &a = P[static_cast<size_t>((i + 1) % n)], &b = P[static_cast<size_t>((i + n - 1) % n)],
                     &p = P[static_cast<size_t>(i)];
        const float tangent[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        float* s = &side[static_cast<size_t>(3 * i)];
        s[0] = tangent[1] * p.nz - tangent[2] * p.ny;
        s[1] = tangent[2] * p.nx - tangent[0] * p.nz;
        s[2] = tangent[0] * p.ny - tangent[1] * p.nx;
        CQNLMathCore().Normalize(s[0], s[1], s[2]);
    }
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = P[static_cast<size_t>(i)];
        p.nx = side[static_cast<size_t>(3 * i)], p.ny = side[static_cast<size_t>(3 * i + 1)],
        p.nz = side[static_cast<size_t>(3 * i + 2)];
    }
    CQNLSmoother().SmoothPolylineNormals(&border, 1, 5, 1, &border, 3, -1.0f);
}

void CCastConnector::RebuildBorder(const CObjPtCloud& curve, CObjTriMesh& crown, CObjPtCloud& border)
{
    if (curve.GetNumPoints() < 2)
        return;
    const bool hasStart = border.GetNumPoints() > 0;
    const CQNLPt start = hasStart ? border.m_Points.front() : CQNLPt();
    CObjPtCloud resampled;
    CQNLPtCloudFunc().ResampleByCount(&curve, &resampled, kSectionPoints);
    const int n = resampled.GetNumPoints();
    if (n == 0)
        return;
    int first = 0;
    if (hasStart) {
        float best = 1e30f;
        for (int i = 0; i < n; ++i) {
            const float d = Distance(resampled.m_Points[static_cast<size_t>(i)], start);
            if (d < best)
                best = d, first = i;
        }
    }
    border.Clear();
    const CQNLMeshGrid* grid = crown.GetMeshGrid();
    for (int k = 0; k < n; ++k) {
        CQNLPt p = resampled.m_Points[static_cast<size_t>((first + k) % n)];
        p.colour = kPointColour;
        float s, t, distance;
        int code;
        const float at[3] = {p.x, p.y, p.z};
        if (const CQNLMeshTri* tri = grid ? grid->FindClosestTriangle(at, kReprojectRadius, s, t, distance, code, 0)
                                          : nullptr) {
            p.nx = tri->nx, p.ny = tri->ny, p.nz = tri->nz;
            p.x -= kInside * tri->nx, p.y -= kInside * tri->ny, p.z -= kInside * tri->nz;
        }
        border.AddPoint(p);
    }
    SetBorderSideVectors(border);
    border.CalcBoundingBox();
}

void CCastConnector::BuildTubeMesh(const CObjPtCloud& a, const CObjPtCloud& b, const CObjPtCloud& middle,
                                   CObjTriMesh* mesh)
{
    const int n = a.GetNumPoints();
    if (!mesh || n < 3 || b.GetNumPoints() != n || middle.GetNumPoints() != n)
        return;
    double gap = 0;
    for (int i = 0; i < n; ++i)
        gap += Distance(a.m_Points[static_cast<size_t>(i)], b.m_Points[static_cast<size_t>(i)]);
    gap /= n;
    const int d = static_cast<int>(std::max(static_cast<double>(kMinProfilePoints), gap / kProfileSpacing));
    const int base = mesh->GetNumPoints();
    CQNLSmoother smoother;
    CObjPtCloud profile, samples;
    for (int i = 0; i < n; ++i) {
        const CQNLPt &pa = a.m_Points[static_cast<size_t>(i)], &pm = middle.m_Points[static_cast<size_t>(i)],
                     &pb = b.m_Points[static_cast<size_t>(i)];
        profile.Clear();
        profile.AddPoint(MakePoint(pa.x, pa.y, pa.z));
        profile.AddPoint(MakePoint(pm.x, pm.y, pm.z));
        profile.AddPoint(MakePoint(pb.x, pb.y, pb.z));
        // The spline's end handles run along the side vectors, a third of the end chord long
        // but at most kMaxEndHandle (see there).
        const float ka = std::min(1.0f, 3 * kMaxEndHandle / std::max(Distance(pa, pm), 1e-6f));
        const float kb = std::min(1.0f, 3 * kMaxEndHandle / std::max(Distance(pb, pm), 1e-6f));
        const float startTangent[3] = {ka * pa.nx, ka * pa.ny, ka * pa.nz},
                    endTangent[3] = {kb * pb.nx, kb * pb.ny, kb * pb.nz};
        samples.Clear();
        smoother.SmoothPolylineBySplineCount(&profile, startTangent, endTangent, d, &samples);
        // A profile always has d points: a spline that cannot be built gives the straight
        // line through the three points instead.
        if (samples.GetNumPoints() != d) {
            samples.Clear();
            CQNLPtCloudFunc().ResampleOpenPolyline(&profile, &samples, d, 1);
        }
        for (int k = 0; k < d; ++k) {
            const CQNLPt& s = samples.m_Points[static_cast<size_t>(std::min(k, samples.GetNumPoints() - 1))];
            mesh->AddPoint(MakePoint(s.x, s.y, s.z));
        }
    }
    AppendTubeTriangles(mesh, base, n, d);
    mesh->DeleteEdges();
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
}

int CCastConnector::ExtendEndsIntoCrowns(const CObjTriMesh& tube, CObjTriMesh* out) const
{
    const int n = kSectionPoints;
    const int points = tube.GetNumPoints();
    if (!out || m_Picked.GetNumPoints() != 2 || points < 2 * n || points % n != 0)
        return -1;
    const int d = points / n;
    float R[9], t[3], m[3];
    Frame(R, t, m);
    // End 0 (the profiles' first points) lies on crown 1, which lies along +m; the last points
    // on crown 0, along -m. Each end plane lies kEndDepth behind its ring's deepest point.
    const auto& P = tube.m_Points;
    auto ringPoint = [&](int i, int end) -> const CQNLPt& {
        return P[static_cast<size_t>(i * d + (end == 0 ? 0 : d - 1))];
    };
    float plane[2] = {-1e30f, 1e30f};
    for (int i = 0; i < n; ++i) {
        plane[0] = std::max(plane[0], Dot(ringPoint(i, 0), m));
        plane[1] = std::min(plane[1], Dot(ringPoint(i, 1), m));
    }
    plane[0] += kEndDepth, plane[1] -= kEndDepth;
    // One straight edge from each end point to its plane. (Splitting it would put several
    // edges on one line, and the mesh checks' crossing test takes a line that runs in a
    // triangle's plane through its corner for a crossing.)
    CObjTriMesh extended;
    auto addEnd = [&](const CQNLPt& from, int end) {
        const float s = plane[end] - Dot(from, m);
        extended.AddPoint(MakePoint(from.x + s * m[0], from.y + s * m[1], from.z + s * m[2]));
    };
    for (int i = 0; i < n; ++i) {
        addEnd(ringPoint(i, 0), 0);
        for (int j = 0; j < d; ++j) {
            const CQNLPt& p = P[static_cast<size_t>(i * d + j)];
            extended.AddPoint(MakePoint(p.x, p.y, p.z));
        }
        addEnd(ringPoint(i, 1), 1);
    }
    AppendTubeTriangles(&extended, 0, n, d + 2);
    extended.CalcBoundingBox();
    extended.CalcNormals();
    *out = extended;
    return 0;
}

int CCastConnector::CloseTube(const CObjTriMesh& tube, CObjTriMesh* out) const
{
    CObjTriMesh closed;
    if (!out || ExtendEndsIntoCrowns(tube, &closed) != 0)
        return -1;
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    filler.m_fRefineFactor = 0.0f;
    if (filler.FindHoles(&closed) != 2)
        return -1;
    for (int i = 0; i < 2; ++i)
        if (filler.FillHole(i, 0, 1) != 0)
            return -1;
    *out = closed;
    return 0;
}
