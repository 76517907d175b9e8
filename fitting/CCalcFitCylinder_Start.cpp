// Start values of the cylinder fit: the scan of axis directions and the working frame.
#include "fitting/CCalcFitCylinder.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "fitting/CylinderModel.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

constexpr float kAngleStep = 0.02617994f; // 1.5 degrees
// Half a step beyond 90 degrees, so rounding can neither drop ring 60 (90 degrees) nor let in ring
// 61 (91.5 degrees).
constexpr float kLastRing = 1.5838864f;   // rings below 90.75 degrees
constexpr float kTwoPi = 6.2831855f;
constexpr int kScanSample = 100;
// Projected circle fits one thread should get before another one joins.
constexpr std::size_t kDirectionsPerThread = 256;

// The scan directions, three floats each, in scan order.
const std::vector<float>& Directions()
{
    // Built on the first call and only read afterwards; CalcStartValues asks for the count before
    // its parallel loop, so the table exists by the time the threads read it.
    static const std::vector<float> directions = [] {
        std::vector<float> out;
        for (int k = 0;; ++k) {
            const float theta = static_cast<float>(k) * kAngleStep;
            if (!(theta < kLastRing))
                break;
            const float st = std::sin(theta), ct = std::cos(theta);
            // The ring size follows the circumference, which keeps neighbours about 1.5 degrees
            // apart: theta = 30 degrees gives 0.5 * 240 = 120 directions, 3 degrees of phi each.
            // The lower bound of 1 keeps the pole, where st is 0.
            const int m = std::max(1, static_cast<int>(std::lround(st * kTwoPi / kAngleStep)));
            const float g = kTwoPi / static_cast<float>(m);
            for (int j = 0;; ++j) {
                const float phi = static_cast<float>(j) * g;
                // The half step of slack stops rounding in j * g from adding a direction j = m
                // that would repeat j = 0.
                if (!(phi < kTwoPi - g / 2))
                    break;
                out.insert(out.end(), {st * std::cos(phi), st * std::sin(phi), ct});
            }
        }
        return out;
    }();
    return directions;
}

} // namespace

int CCalcFitCylinder::ScanDirectionCount()
{
    return static_cast<int>(Directions().size() / 3);
}

// The index must lie in 0 .. ScanDirectionCount() - 1; the direction written has unit length up to
// rounding.
void CCalcFitCylinder::ScanDirection(int index, float* direction)
{
    const float* d = Directions().data() + 3 * static_cast<std::size_t>(index);
    direction[0] = d[0], direction[1] = d[1], direction[2] = d[2];
}

// The mask is ignored, so all five parameters get a start value. On success the caller's cloud has
// been moved into the start frame; when no direction yields a circle, -1 is returned before params
// or the frame are written.
int CCalcFitCylinder::CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask&)
{
    const int timer = m_pMonitor->StartTimer();
    CObjPtCloud sample;
    CQNLEditFunc().RandomSample(cloud, &sample, kScanSample);
    // Cached once here: every projection copies it from the sample.
    sample.GetAvgPointDistance();

    // Each direction's circle goes into its own slot; the choice below reads the slots in scan
    // order, so the first of equal scores wins however the scan was shared among threads.
    const int tries = ScanDirectionCount();
    struct Slot {
        float centre[3], radius, score;
        bool ok;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(tries));
    const int threads = QnlThreads::For(static_cast<std::size_t>(tries), kDirectionsPerThread);
    std::vector<std::unique_ptr<CObjPtCloud>> projections;
    // One scratch cloud per thread, picked below by thread number, so that no two threads project
    // into the same cloud.
    for (int t = 0; t < threads; ++t)
        projections.push_back(std::make_unique<CObjPtCloud>());
    const CQNLMathCore& math = *m_pMath;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 64)
    for (int i = 0; i < tries; ++i) {
        Slot& slot = slots[static_cast<std::size_t>(i)];
        float direction[3], second[3];
        ScanDirection(i, direction);
        slot.ok = QnlCylinder::FitProjectedCircle(&sample, direction, projections[omp_get_thread_num()].get(),
                                                  slot.centre, second, slot.radius) == 0;
        if (!slot.ok)
            continue;
        // Sum of the absolute differences between each point's distance from the axis and the
        // radius. Every direction is scored on the same sample, so the sums compare without
        // dividing by the point count.
        float score = 0.0f;
        for (const CQNLPt& p : sample.m_Points) {
            float t, foot[3];
            score += std::fabs(math.ProjectPointOnLine(&p.x, slot.centre, direction, &t, foot) - slot.radius);
        }
        slot.score = score;
    }

    int successes = 0, best = -1;
    for (int i = 0; i < tries; ++i) {
        const Slot& slot = slots[static_cast<std::size_t>(i)];
        if (!slot.ok)
            continue;
        ++successes;
        if (best < 0 || slot.score < slots[static_cast<std::size_t>(best)].score)
            best = i;
    }
    m_pMonitor->LogFormat("Starting values: calculated %d/%d fit circles\n", successes, tries);
    m_pMonitor->LogElapsed(timer, "Starting values");
    if (best < 0)
        return -1;
    const Slot& chosen = slots[static_cast<std::size_t>(best)];
    float direction[3];
    ScanDirection(best, direction);
    // A second point on the axis, one direction length from the centre, because SetStartFrame
    // takes the axis as two points.
    const float b[3] = {chosen.centre[0] + direction[0], chosen.centre[1] + direction[1], chosen.centre[2] + direction[2]};
    SetStartFrame(cloud, chosen.centre, b, chosen.radius, params);
    return 0;
}

// Builds the rigid motion F = Rz * M with translation -F a, which carries a to the origin, stores
// it in the start members and applies it to the cloud in place. The points a and b must differ.
void CCalcFitCylinder::SetStartFrame(CObjPtCloud* cloud, const float* a, const float* b, float radius,
                                     CMathFloatVector& params)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float alpha, beta, M[9];
    QnlCylinder::AnglesOfDirection(d, 1e-4f, alpha, beta);
    QnlCylinder::AxisRotation(alpha, beta, M);
    // The turn about the axis that puts the first point 0.01 or more off the axis onto +y.
    float gamma = 0.0f;
    for (const CQNLPt& p : cloud->m_Points) {
        const float q[3] = {p.x - a[0], p.y - a[1], p.z - a[2]};
        const float x = M[0] * q[0] + M[1] * q[1] + M[2] * q[2], y = M[3] * q[0] + M[4] * q[1] + M[5] * q[2];
        if (x * x + y * y < 1e-4f)
            continue;
        // The asin only covers y >= 0; the branch below mirrors it for y < 0. For (3, 4) gamma =
        // asin(0.6), c = 0.8, s = 0.6, and the turn gives (0.8 * 3 - 0.6 * 4, 0.6 * 3 + 0.8 * 4) =
        // (0, 5).
        gamma = std::asin(x / std::sqrt(x * x + y * y));
        if (y < 0.0f)
            gamma = 3.14159265f - gamma;
        break;
    }
    const float c = std::cos(gamma), s = std::sin(gamma);
    const float Rz[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    float* F = m_StartRotation;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            F[3 * r + k] = Rz[3 * r] * M[k] + Rz[3 * r + 1] * M[3 + k] + Rz[3 * r + 2] * M[6 + k];
    // Needs the finished F, since the translation has to cancel the turned position of a.
    for (int r = 0; r < 3; ++r)
        m_StartTranslation[r] = -(F[3 * r] * a[0] + F[3 * r + 1] * a[1] + F[3 * r + 2] * a[2]);
    CQNLPtCloudFunc().TransformCloud(cloud, cloud, F, m_StartTranslation);
    // The frame was laid along the start axis, so the first four parameters begin at zero; the
    // radius is unchanged by a rigid motion.
    for (int k = 0; k < 4; ++k)
        params[k] = 0.0f;
    params[4] = radius;
}
