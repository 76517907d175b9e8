// The open shape build: rings marched from the north pole over the crown mesh towards its
// border, each ring kept a clean closed curve, and with border samples steered onto them.
#include <algorithm>
#include <cmath>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "core/math/CQNLMathCore.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kMaxMarchedRings = 300;
constexpr float kHalfPi = 1.5707964f;

bool Unit(float* v)
{
    const float len = std::sqrt(Vec3Dot(v, v));
    if (len == 0.0f)
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] /= len;
    return true;
}

// Below this sine of the angle between a ring point's normal and the direction to its margin
// sample, the plane through both is turned by the scatter of the triangle normals rather than
// by the sample (its error grows as that scatter divided by the sine): on a chewing surface over
// a margin straight below, neighbouring meridians get planes turned every way and the rings
// cross. A stump's wall and a cap rounded towards it stay above it.
constexpr float kSteadySine = 0.4f;

// The walk plane normal T that steers the meridian at p towards the point target (p's normal n,
// t its ring tangent): the plane through n and the direction to target. Where that plane would
// send the walk backwards (more than a right angle from w, the tangent laid into the tangent
// plane, whose plane walks straight across the ring) it is turned to w rotated by a right
// angle about n, whichever way is nearer; returns true then (an invalid tangent). Where n and
// the direction to target nearly coincide (their sine below kSteadySine) the plane is blended
// with w's, the weight of the sample's plane falling with the square of the sine to none at 0,
// so that the meridian walks on across its ring where the sample cannot steer it.
bool SteeringPlane(const CQNLMathCore& math, const CQNLPt& p, const float* t, const float* target, float* T)
{
    const float n[3] = {p.nx, p.ny, p.nz};
    float towards[3] = {target[0] - p.x, target[1] - p.y, target[2] - p.z};
    Unit(towards);
    Vec3Cross(n, towards, T);
    const float sine = std::sqrt(Vec3Dot(T, T));
    Unit(T);
    float txn[3], w[3];
    Vec3Cross(t, n, txn);
    Vec3Cross(n, txn, w);
    Unit(w);
    bool invalid = false;
    if (math.AngleBetween(w, T) > kHalfPi) {
        invalid = true;
        float plus[3], minus[3];
        Vec3Cross(n, w, plus);
        for (int k = 0; k < 3; ++k)
            minus[k] = -plus[k];
        const bool usePlus = math.AngleBetween(plus, T) < math.AngleBetween(minus, T);
        std::copy_n(usePlus ? plus : minus, 3, T);
    }
    if (sine < kSteadySine) {
        // T and w are at most a right angle apart here, so the blend never vanishes.
        const float a = (sine / kSteadySine) * (sine / kSteadySine);
        for (int k = 0; k < 3; ++k)
            T[k] = a * T[k] + (1.0f - a) * w[k];
        Unit(T);
    }
    return invalid;
}

// The pole of the build (position, normal, colour, state = its triangle); false on failure,
// logged as the build needs it.
bool FindPole(CVorlo_Shaping& shaping, CObjTriMesh* mesh, const CObjPtCloud* border, int poleMode, float D,
              CQNLPt& pole)
{
    const bool hasFirst = border && border->GetNumPoints() > 0;
    if (poleMode == 0 || poleMode == 1) {
        float p[3];
        if (poleMode == 0 || !hasFirst) {
            float b[6];
            mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            p[0] = (b[0] + b[1]) / 2;
            p[1] = (b[2] + b[3]) / 2;
            p[2] = b[5];
        } else {
            p[0] = border->m_Points[0].x;
            p[1] = border->m_Points[0].y;
            p[2] = border->m_Points[0].z;
        }
        int triangle = -1;
        if (shaping.FindNorthPole(mesh, p, D, nullptr, triangle) != 0 || triangle < 0) {
            shaping.m_pMonitor->Log("Error calculating north pole\n");
            return false;
        }
        const CQNLMeshTri& T = mesh->m_Triangles[triangle];
        pole = CQNLPt{};
        pole.x = p[0];
        pole.y = p[1];
        pole.z = p[2];
        pole.nx = T.nx;
        pole.ny = T.ny;
        pole.nz = T.nz;
        pole.state = triangle;
        return true;
    }
    if (!hasFirst)
        return false;
    pole = border->m_Points[0];
    const CVorlo_Shaping::CRing projector(0, mesh);
    return projector.ProjectOnMesh(pole) >= 0;
}

} // namespace

int CVorlo_Shaping::BuildShape(CObjTriMesh* mesh, const CObjPtCloud* border, int poleMode, CObjPtCloud* shape, float D)
{
    if (!mesh || !shape || !(D > 0.0f) || mesh->GetNumTriangles() == 0)
        return -1;
    const int timer = m_pMonitor->StartTimer();
    mesh->UpdateMeshGrid(0.5f * mesh->GetAverageEdgeLength());
    mesh->UpdateEdges();

    CQNLPt pole;
    if (!FindPole(*this, mesh, border, poleMode, D, pole))
        return -1;
    m_pMonitor->LogFormat("Projected pole = %f  %f  %f\n", pole.x, pole.y, pole.z);

    CObjPtCloud samples, meshBorder;
    int M = 0;
    if (SampleBorder(mesh, border, poleMode, &samples, &meshBorder, D, M) != 0 || M <= 0)
        return -1;
    m_nWalkStepLimit = M + 50;
    shape->m_Points.reserve(static_cast<size_t>(M) * kMaxMarchedRings);

    std::vector<CRing> rings;
    rings.reserve(kMaxMarchedRings);
    rings.emplace_back(M, mesh);
    rings[0].m_Points.m_Points.assign(M, pole);
    const bool hasSamples = border && border->GetNumPoints() > 1;
    CRing borderRing(M, mesh);
    int invalidTangents = 0;
    if (hasSamples) {
        for (int i = 0; i < M; ++i) {
            borderRing.m_Points.m_Points[i] = samples.m_Points[i];
            borderRing.m_Points.m_Points[i].state = 0;
        }
        invalidTangents = M;
    }
    std::vector<float> targets(3 * static_cast<size_t>(M), 0.0f);
    std::vector<float> steps;
    int idx1 = -1, idx2 = -1;
    CRing C = rings[0];
    // The bar shows how much of the first ring's largest distance to the border the rings
    // have covered; ESC at a ring stops the build.
    CQNLProgressSteps progress;
    float firstMaxDist = 0;

    for (int F = 1; F < kMaxMarchedRings; ++F) {
        if (F > 1) {
            CRing work = C;
            if (work.Resample() != 0) {
                m_pMonitor->Log("Sampling ring1 failed!\n");
                return -1;
            }
            C = work;
            // The next ring's meridian k is walked from the resampled point k, so the grid
            // keeps the resampled ring: with the ring as walked, each point of which may sit
            // elsewhere along the ring, the meridians would shear between the two rings.
            rings.back() = C;
        }
        if (std::all_of(C.m_Flags.begin(), C.m_Flags.end(), [](int f) { return f == kBorderPoint; }))
            break;
        C.CalcTangents(F == 1, 3);
        float minDist = 0, maxDist = 0;
        CalcBorderSteps(C, &meshBorder, D, steps, minDist, maxDist);
        m_pMonitor->LogFormat("Dist to Border: min = %f, max = %f, dist = %f\n", minDist, maxDist, D);
        firstMaxDist = F == 1 ? maxDist : firstMaxDist;
        if (progress.Show(static_cast<int64_t>(1000.0f * (firstMaxDist - maxDist)), static_cast<int64_t>(1000.0f * firstMaxDist)))
            return kQnlStopped;
        if (hasSamples ? (maxDist < 2.0f * D || minDist < 0.2f * D) : maxDist < D)
            break;
        rings.push_back(rings.back());
        CRing& N = rings.back();

        if (F > 1 && hasSamples) {
            // Steer every meridian towards its border sample: the walk plane that contains the
            // point's normal and the direction to the sample.
            invalidTangents = 0;
            ReorderBorderRing(C, borderRing);
            for (int I = 0; I < M; ++I) {
                const CQNLPt& p = C.m_Points.m_Points[I];
                const CQNLPt& q0 = borderRing.m_Points.m_Points[I];
                const CQNLPt& q1 = borderRing.m_Points.m_Points[(I + 1) % M];
                const float target[3] = {0.99f * q0.x + 0.01f * q1.x, 0.99f * q0.y + 0.01f * q1.y,
                                         0.99f * q0.z + 0.01f * q1.z};
                float* T = &targets[3 * static_cast<size_t>(I)];
                if (SteeringPlane(*m_pMath, p, &C.m_Tangents[3 * static_cast<size_t>(I)], target, T))
                    ++invalidTangents;
                else
                    QnlViewMarkers().AddMarkerPoint(&p.x, 3.0f, 2);
            }
            if (idx1 < 0 && maxDist < 20.0f * D && invalidTangents == 0) {
                idx1 = F;
                idx2 = F + 10;
            }
        }
        m_pMonitor->LogFormat("Invalid tangents: %d, idx1 = %d\n", invalidTangents, idx1);

        int onBorder = 0, inner = 0;
        for (int k = 0; k < M; ++k) {
            if (C.m_Flags[k] == kBorderPoint) {
                ++onBorder;
                continue;
            }
            const float* tangent = &C.m_Tangents[3 * static_cast<size_t>(k)];
            const float* T = &targets[3 * static_cast<size_t>(k)];
            float normal[3];
            if (idx1 < 0) {
                std::copy_n(tangent, 3, normal);
            } else if (F < idx2) {
                const float P = static_cast<float>(F - idx1 + 1) / static_cast<float>(idx2 - idx1 + 1);
                for (int i = 0; i < 3; ++i)
                    normal[i] = P * T[i] + (1.0f - P) * tangent[i];
                Unit(normal);
                QnlViewMarkers().AddMarkerPoint(&C.m_Points.m_Points[k].x, 3.0f, 11);
            } else {
                std::copy_n(T, 3, normal);
            }
            const int walked = WalkOnSection(mesh, C.m_Points.m_Points[k], normal, steps[k], N.m_Points.m_Points[k]);
            if (walked < 0) {
                m_pMonitor->LogFormat("Error moving point %d of ring %d\n", k, F);
                return -1;
            }
            if (walked == 1) {
                ++onBorder;
            } else {
                N.m_Flags[k] = kInnerPoint;
                ++inner;
            }
        }
        m_pMonitor->LogFormat("ring %d: %d border, %d inner\n", F, onBorder, inner);
        if (inner == 0)
            break;
        if (F > 1) {
            if (N.FindCusps() > 0 && N.RepairMarkedRuns() != 0)
                return -1;
            if (N.FindSelfIntersections() > 0 && N.RepairMarkedRuns() != 0)
                return -1;
            N.SnapToCrease();
        }
        C = N;
    }
    m_pMonitor->LogFormat("#rings = %d, #meridians = %d\n", static_cast<int>(rings.size()), M);
    // A pole nearer the border samples than the march's last two spacings (a small crown at a
    // coarse distance) leaves the pole ring alone: its meridians are filled in from the pole
    // straight to their samples. Without samples there is nothing to fill in towards.
    if (rings.size() == 1 && !hasSamples)
        return -1;
    if (hasSamples)
        ReorderBorderRing(rings.back(), borderRing);
    // The marched rings reach the margin sheared along it, their meridians up to a few
    // spacings to one side of their samples. Where the fill-in rings from there cross
    // themselves beyond what the untangling clears (a margin with a narrow notch, its far wall
    // reached across the notch), the last rings' meridians are slid along their rings towards
    // their samples and the grid is filled in again; the grid with fewer crossings is kept.
    // Without samples there is nothing to slide towards.
    const std::vector<CRing> marched = rings;
    int left = FillAndUntangle(mesh, rings, borderRing, hasSamples, shape, M, D);
    if (left > 0 && hasSamples && marched.size() > 2) {
        std::vector<CRing> slid = marched;
        CObjPtCloud again;
        if (SlideTowardsSamples(slid, borderRing) > 0) {
            const int fewer = FillAndUntangle(mesh, slid, borderRing, hasSamples, &again, M, D);
            m_pMonitor->LogFormat("Meridians slid towards their samples: %d crossings left (%d before)\n", fewer, left);
            if (fewer >= 0 && fewer < left) {
                shape->m_Points = again.m_Points;
                vorlo::SetGridSize(shape, M, static_cast<int>(slid.size()));
                left = fewer;
            }
        }
    }
    if (left < 0)
        return -1;
    shape->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Shaping");
    return 0;
}

int CVorlo_Shaping::FillAndUntangle(CObjTriMesh* mesh, std::vector<CRing>& rings, const CRing& borderRing, bool hasSamples,
                                    CObjPtCloud* shape, int M, float D)
{
    if (hasSamples && FillIntermediateRings(rings, borderRing, D) < 0)
        return -1;
    shape->m_Points.clear();
    for (const CRing& ring : rings)
        shape->m_Points.insert(shape->m_Points.end(), ring.m_Points.m_Points.begin(), ring.m_Points.m_Points.end());
    vorlo::SetGridSize(shape, M, static_cast<int>(rings.size()));
    // Rings that stop unevenly or fold into a notch leave the grid crossing itself, and a
    // coping that crosses itself cannot be made: the crossings are smoothed out.
    return UntangleShape(mesh, shape, M, static_cast<int>(rings.size()));
}
