// Insertion direction of least undercut: a coarse and a fine scan over two tilts of +z, each
// direction costed by its undercut share and its angle to the model's symmetric direction,
// weighted by how steep the model's walls are.

#include <algorithm>
#include <cmath>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float k35Degrees = 0.6108653f;
constexpr float k4Degrees = 0.06981317f;
constexpr float k1Degree = 0.017453292f;
constexpr float k45Degrees = 0.7853982f;
constexpr float k60Degrees = 1.0471976f;
constexpr float k85Degrees = 1.4835298f;
constexpr float kToDegrees = 180.0f / 3.1415927f;

// The result has unit length for any tilts, since sin²a + cos²a (sin²b + cos²b) = 1. Zero tilts
// give +z. The tilts compound: a = b = 35 degrees gives about (0.574, 0.470, 0.671), which is some
// 48 degrees from +z.
void DirectionOf(float a, float b, float* d)
{
    d[0] = std::sin(a);
    d[1] = std::cos(a) * std::sin(b);
    d[2] = std::cos(a) * std::cos(b);
}

// The record of least cost; the first of equal costs wins. Null for an empty list.
const CQNLUndercuts::CDirection* Cheapest(const std::vector<CQNLUndercuts::CDirection>& list)
{
    // The returned pointer points into the list, so it is valid only until the list is changed;
    // callers must copy what they need first.
    const CQNLUndercuts::CDirection* best = nullptr;
    for (const CQNLUndercuts::CDirection& r : list)
        if (!best || r.cost < best->cost)
            best = &r;
    return best;
}

} // namespace

// Mode 1 searches around +z as the mesh stands. Any other mode first turns a copy so that its mean
// sample normal points along +z, searches there and turns the result back. The search only tilts
// about 35 degrees each way, so a model lying otherwise would have its best direction outside the
// scan.
int CQNLUndercuts::OptimalInsertionDirection(CObjTriMesh* mesh, float spacing, int mode, float* direction)
{
    if (mode == 1)
        return FindInsertionDirection(mesh, spacing, direction);
    CObjPtCloud samples;
    CQNLMeshFunc meshFunc;
    meshFunc.SampleMeshSpaced(mesh, spacing, &samples);
    float mean[3] = {0, 0, 0};
    for (const CQNLPt& p : samples.m_Points) {
        mean[0] += p.nx;
        mean[1] += p.ny;
        mean[2] += p.nz;
    }
    m_pMath->Normalize(mean[0], mean[1], mean[2]);
    const float up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    float R[9];
    m_pMath->RotationFromTo(mean, up, R);
    // The caller's mesh is not turned; only this local copy is, and the shift is zero because
    // directions have no position.
    CObjTriMesh turned;
    meshFunc.TransformMesh(mesh, &turned, R, zero);
    float found[3];
    if (FindInsertionDirection(&turned, spacing, found) != 0)
        return -1;
    // The found direction belongs to the turned copy's frame. The same R must be undone here to
    // express it in the caller's frame.
    m_pMath->InverseTransformPoint(found, direction, R, zero);
    return 0;
}

int CQNLUndercuts::FindInsertionDirection(CObjTriMesh* mesh, float spacing, float* direction)
{
    // The flag is switched off for the scans and put back before the return, so a new early return
    // between the two must restore it as well.
    const unsigned char showProgress = m_bShowProgress;
    m_bShowProgress = 0;
    direction[0] = 0, direction[1] = 0, direction[2] = 1;
    CObjPtCloud samples;
    SampleMesh(mesh, spacing, &samples);
    float symmetric[3];
    // The symmetric direction and the steepness are worked out once and shared by both scans,
    // which keeps coarse and fine costs on the same scale. The order is fixed: the steepness is
    // measured against the symmetric direction.
    BestSymmetricDirection(&samples, symmetric);
    const int steepness = ClassifySteepness(&samples, symmetric);
    const int timer = m_pMonitor->StartTimer();

    std::vector<CDirection> list;
    // 35 / 4 = 8.75 rounds to 9 steps each way, so each tilt runs from -36 to 36 degrees in 19
    // values and the coarse scan tries 361 directions.
    ScanDirections(mesh, &samples, -k35Degrees, 0.0f, k35Degrees, -k35Degrees, 0.0f, k35Degrees, k4Degrees, symmetric,
                   steepness, list);
    float a = 0.0f, b = 0.0f;
    // Besides logging, this stores the winner's tilts in a and b, which centre the fine scan and
    // later give the result. With an empty list they keep their values: +z after the coarse scan,
    // the coarse winner after the fine one.
    auto logBest = [&](const char* format, const CDirection* best) {
        if (best) {
            a = best->a;
            b = best->b;
            m_pMonitor->LogFormat(format, a * kToDegrees, b * kToDegrees, best->cost, best->share, best->angle);
        }
    };
    logBest("Best raw direction: %4.3f, %4.3f --> %f (%f uc, %f dir)\n\n", Cheapest(list));
    // The count is saved for the log because the list is emptied next. The scan appends to the
    // list, so without the clear the coarse records would compete again.
    const int coarse = static_cast<int>(list.size());
    list.clear();
    // One coarse step either way in steps of one degree: for a winner well inside the range that
    // is 9 x 9 = 81 directions. The limits are clamped to 35 degrees.
    ScanDirections(mesh, &samples, std::max(a - k4Degrees, -k35Degrees), a, std::min(a + k4Degrees, k35Degrees),
                   std::max(b - k4Degrees, -k35Degrees), b, std::min(b + k4Degrees, k35Degrees), k1Degree, symmetric,
                   steepness, list);
    logBest("Best fine direction: %4.3f, %4.3f --> %f (%f uc, %f dir)\n\n", Cheapest(list));
    DirectionOf(a, b, direction);
    m_pMonitor->LogElapsed(timer, "Undercuts");
    m_pMonitor->LogFormat("Direction checked: %d / %d\n", coarse, static_cast<int>(list.size()));
    m_pMonitor->LogFormat("Optimal direction: %.5f / %5f / %5f\n", direction[0], direction[1], direction[2]);
    m_bShowProgress = showProgress;
    QnlProgress().SetProgress(0);
    return 0;
}

// Treats the normals of the wall samples as points on the unit sphere and fits a plane to them;
// its normal is the direction the walls stand around. For an upright cylinder the tips form the
// circle z = 0, whose plane normal is the z axis.
void CQNLUndercuts::BestSymmetricDirection(CObjPtCloud* samples, float* direction)
{
    const float up[3] = {0, 0, 1};
    CObjPtCloud tips;
    for (const CQNLPt& p : samples->m_Points) {
        const float n[3] = {p.nx, p.ny, p.nz};
        if (m_pMath->AngleBetween(n, up) >= k60Degrees) {
            CQNLPt tip{};
            tip.x = p.nx, tip.y = p.ny, tip.z = p.nz;
            tips.AddPoint(tip);
        }
    }
    tips.CalcBoundingBox();
    m_pMonitor->LogFormat("Nrv-Cloud contains %d points\n", tips.GetNumPoints());
    float centre[3], normal[3];
    // Two points or fewer do not define a plane, so +z is used, as it is when the fit fails.
    if (tips.GetNumPoints() <= 2 || CCalcFitPlane().FitPlane(&tips, centre, normal) != 0) {
        direction[0] = 0, direction[1] = 0, direction[2] = 1;
        return;
    }
    // A plane's normal may come out with either sign; the one with z not negative is taken so that
    // the direction points up.
    const float sign = normal[2] < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
        direction[i] = sign * normal[i];
    m_pMonitor->LogFormat("Best Sym Dir: %.3f / %.3f / %.3f\n", direction[0], direction[1], direction[2]);
}

// Among samples at least 45 degrees from the symmetric direction, takes the share at 85 degrees or
// more, overhanging ones included. The result is a code, not a scale: 1 is steep (over 0.5), 2 is
// flat (under 0.33), 0 is in between. So 60 of 100 gives 1, 40 gives 0 and 20 gives 2.
int CQNLUndercuts::ClassifySteepness(CObjPtCloud* samples, const float* symmetric)
{
    int considered = 0, steep = 0;
    for (const CQNLPt& p : samples->m_Points) {
        const float n[3] = {p.nx, p.ny, p.nz};
        const float angle = m_pMath->AngleBetween(n, symmetric);
        if (angle >= k45Degrees) {
            ++considered;
            steep += angle >= k85Degrees;
        }
    }
    const float share = considered > 0 ? static_cast<float>(steep) / static_cast<float>(considered) : 0.0f;
    m_pMonitor->LogFormat("Steepness: %.2f%% (%d of %d)\n", share * 100.0f, steep, considered);
    // Must come before the test below: with nothing considered the share is 0 and would be taken
    // for flat.
    if (considered == 0)
        return 0;
    if (static_cast<double>(share) < 0.33)
        return 2;
    return static_cast<double>(share) > 0.5 ? 1 : 0;
}

std::vector<float> CQNLUndercuts::TiltGrid(float from, float centre, float to, float step)
{
    // Aligned on the centre; may reach up to half a step beyond from and to.
    const float first = centre - std::round((centre - from) / step) * step;
    // The half step beyond the last tilt keeps rounding errors, which add up in the loop, from
    // dropping that tilt or adding another. The step must be positive, or the loop would not end.
    const float limit = centre + (std::round((to - centre) / step) + 0.5f) * step;
    std::vector<float> tilts;
    for (float tilt = first; tilt < limit; tilt += step)
        tilts.push_back(tilt);
    return tilts;
}

void CQNLUndercuts::ScanDirections(CObjTriMesh* mesh, CObjPtCloud* samples, float aFrom, float aCentre, float aTo,
                                   float bFrom, float bCentre, float bTo, float step, const float* symmetric,
                                   int steepness, std::vector<CDirection>& list)
{
    const int timer = m_pMonitor->StartTimer();
    // Steep walls put the weight on the angle to the symmetric direction, flat ones on the
    // undercuts. With share 0.2 and an angle of 0.1 radians, w = 0.9 costs 0.02 + 0.09 = 0.11,
    // while w = 0.1 costs 0.18 + 0.01 = 0.19.
    const float w = steepness == 1 ? 0.9f : steepness == 2 ? 0.1f : 0.5f;
    m_pMonitor->LogFormat("DirWeight: %f\n", w);
    std::vector<float> tilts, directions;
    for (float a : TiltGrid(aFrom, aCentre, aTo, step))
        for (float b : TiltGrid(bFrom, bCentre, bTo, step)) {
            float d[3];
            DirectionOf(a, b, d);
            // Flat arrays in step with each other: direction k has its tilts at 2k and its vector
            // at 3k. Anything added to one must be added to the other.
            tilts.insert(tilts.end(), {a, b});
            directions.insert(directions.end(), d, d + 3);
        }
    // All shares at once; the records follow in the order of the tilt loops.
    const std::vector<float> shares = UndercutShares(mesh, samples, directions);
    // The loop runs over the shares returned, not the directions asked for, so an empty result
    // adds no records and the caller keeps its earlier tilts.
    const int measured = static_cast<int>(shares.size());
    for (int k = 0; k < measured; ++k) {
        const float share = shares[static_cast<size_t>(k)];
        const float angle = m_pMath->AngleBetween(&directions[3 * static_cast<size_t>(k)], symmetric);
        list.push_back({tilts[2 * static_cast<size_t>(k)], tilts[2 * static_cast<size_t>(k) + 1],
                        (1.0f - w) * share + w * angle, share, angle});
    }
    m_pMonitor->LogElapsed(timer, "Check " + std::to_string(measured) + " directions");
}
