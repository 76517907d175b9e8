// The re-scan planner's visibility count, the choice of a scanner position for a hole and the
// planning steps the re-scan dialog calls.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltReScan.h"
#include "scanmodules/velt/CVeltTools.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Palette colour of the holes whose rough analysis found a position.
constexpr int kWhite = 15;

void Status(const char* text) { QnlProgress().SetStatusText(text, 0); }

// The rotation difference of two positions, at most 180.
int RotationDifference(int a, int b)
{
    // Positions 350 and 10 differ by 340 at first, which becomes 20 the short way round.
    const int dr = std::abs(a - b) % 360;
    return dr > 180 ? 360 - dr : dr;
}

// Snaps a value to the grid of the step (rounded half away from zero).
int Snap(int value, int step)
{
    // With a step of 10, 37 becomes 40 and -25 becomes -30. The step must not be zero.
    return CVeltReScan::RoundHalfAway(static_cast<double>(value) / step) * step;
}

} // namespace

// Tests two rays per point against the quick mesh, one along the viewing direction and one turned
// away from it by m_SecondViewRotation; a point counts only if both are free. The call overwrites
// the points' states as well as m_ViewDirection and m_SecondDirection, so these describe the
// position counted last.
int CVeltReScan::CountVisible(CObjPtCloud* points, int tilt, int rotation)
{
    CVeltTools().TiltRotToDirection(tilt, rotation, m_ViewDirection);
    const float* R = m_SecondViewRotation;
    const float* v = m_ViewDirection;
    for (int r = 0; r < 3; ++r)
        m_SecondDirection[r] = R[3 * r] * v[0] + R[3 * r + 1] * v[1] + R[3 * r + 2] * v[2];
    m_QuickMesh.UpdateMeshGrid(3.0f * m_QuickMesh.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = m_QuickMesh.GetMeshGrid();
    int seen = 0;
    for (CQNLPt& p : points->m_Points) {
        // The ray starts 0.05 off the point, as a point on a hole border lies on the mesh and
        // could otherwise hit the triangles next to it.
        const float start[3] = {p.x + 0.05f * v[0], p.y + 0.05f * v[1], p.z + 0.05f * v[2]};
        int triangle = -1;
        float hit[3];
        // Without a grid nothing can block a ray, and every point counts as seen.
        if (grid)
            grid->FirstHitOnRay(start, m_ViewDirection, triangle, hit);
        ++m_nShots;
        if (triangle >= 0) {
            p.state = 2;
            continue;
        }
        // The hit index is still -1 here, since a hit of the first ray has already moved on to the
        // next point.
        if (grid)
            grid->FirstHitOnRay(start, m_SecondDirection, triangle, hit);
        ++m_nShots;
        if (triangle >= 0) {
            p.state = 3;
            continue;
        }
        p.state = 4;
        ++seen;
    }
    return seen;
}

int CVeltReScan::ChooseBestDirection(const std::vector<CScan>& candidates, CObjPtCloud* points, int& tilt,
                                     int& rotation)
{
    // A fifth of the points, but at least 1, so that a position seeing nothing is never chosen.
    // For 40 points k is 8: the best candidate must see 8, and with a best of 30 all candidates
    // seeing 26 or more compete by cosine alone.
    const int k = std::max(1, RoundHalfAway(0.2 * points->GetNumPoints()));
    int best = -1;
    for (const CScan& c : candidates)
        best = std::max(best, c.visible);
    if (best < k)
        return -1;
    const CScan* chosen = nullptr;
    float cosine = -1.0f;
    // A tie in the cosine keeps the earlier candidate, which in EvaluateAngles' order is the one
    // with the lower tilt, then the lower rotation.
    for (const CScan& c : candidates)
        if (c.visible >= best - k / 2 && c.cosine > cosine) {
            cosine = c.cosine;
            chosen = &c;
        }
    if (!chosen)
        return -1;
    tilt = chosen->tilt;
    rotation = chosen->rotation;
    return 0;
}

int CVeltReScan::EvaluateAngles(CObjPtCloud* points, int t0, int r0, int stepTilt, int stepRot, int& tilt,
                                int& rotation)
{
    // Steps of zero or less would divide by zero in Snap or keep the loops below from ending.
    if (!HasSteps() || stepTilt <= 0 || stepRot <= 0 || points->m_Points.empty())
        return -1;
    const float cosLim = static_cast<float>(std::cos(m_nHitAngle * kDegree));
    const int tiltLow = std::max(t0 - m_nHitAngle, m_nMinTilt), tiltHigh = std::min(t0 + m_nHitAngle, m_nMaxTilt);
    // The rotation window may leave the range 0 to 359: around 10 with a hit angle of 30 it runs
    // from -20 to 40. The result is wrapped at the end.
    const int rotLow = r0 - m_nHitAngle;
    int rotHigh = r0 + m_nHitAngle;
    if (rotHigh < rotLow)
        rotHigh += 360;
    CVeltTools tools;
    float h[3];
    tools.TiltRotToDirection(t0, r0, h);
    std::vector<CScan> candidates;
    // Both loops start on the option grid whatever the step, so the coarse 20 degree search and
    // the fine one begin at the same positions.
    for (int t = Snap(tiltLow, m_nDeltaTilt); t <= tiltHigh; t += stepTilt)
        for (int r = Snap(rotLow, m_nDeltaRot); r <= rotHigh; r += stepRot) {
            if (IsBlocked(t, r))
                continue;
            float d[3];
            tools.TiltRotToDirection(t, r, d);
            const float c = Dot(d, h);
            // The tilt and rotation window is only a box around the hole's direction. This test
            // cuts it down to the cone of the hit angle before the costly ray count.
            if (c < cosLim)
                continue;
            CScan candidate;
            candidate.tilt = t;
            candidate.rotation = r;
            candidate.visible = CountVisible(points, t, r);
            candidate.cosine = c;
            candidates.push_back(candidate);
        }
    int chosenTilt = 0, chosenRot = 0;
    if (ChooseBestDirection(candidates, points, chosenTilt, chosenRot) != 0)
        return -1;
    // Counted again because every candidate has overwritten the states and view directions;
    // afterwards they belong to the chosen position.
    const int seen = CountVisible(points, chosenTilt, chosenRot);
    if (chosenRot < 0)
        chosenRot += 360;
    else if (chosenRot >= 360)
        chosenRot -= 360;
    // The outputs are written only on success, so a caller's values survive a return of -1.
    tilt = chosenTilt;
    rotation = chosenRot;
    m_pMonitor->LogFormat("angles evaluated: %d, result: %d\xC2\xB0/%d\xC2\xB0, visible: %d/%d\n",
                          static_cast<int>(candidates.size()), tilt, rotation, seen, points->GetNumPoints());
    return 0;
}

void CVeltReScan::RoughAnalysis(std::vector<HoleElement>& holes)
{
    CQNLPtCloudFunc cloudFunc;
    std::vector<HoleElement> found;
    // A hole for which no position is found is not dropped: it stays in the list with the tilt and
    // rotation of its normal, and CalcDirection tries it again with the fine steps.
    for (HoleElement& hole : holes) {
        CObjPtCloud sample;
        cloudFunc.ResampleByCount(hole.border, &sample, 20);
        int tilt = 0, rotation = 0;
        if (EvaluateAngles(&sample, hole.tilt, hole.rotation, 20, 20, tilt, rotation) == 0) {
            hole.tilt = tilt;
            hole.rotation = rotation;
            // The copy shares the border pointer with the original. The found list is only drawn
            // and must not delete the borders.
            found.push_back(hole);
        }
    }
    m_pMonitor->LogFormat("Number of holes after rough analysis: %d\n", static_cast<int>(holes.size()));
    DrawHoles(found, kWhite);
    const size_t n = holes.size();
    if (n > 0 && m_pScans && !m_pScans->empty()) {
        int lastTilt = 0, lastRot = 0;
        CVeltTools::UnpackPosition(m_pScans->back()->m_nScanId, lastTilt, lastRot);
        m_pMonitor->LogFormat("Last position: %d\xC2\xB0/%d\xC2\xB0\n", lastTilt, lastRot);
        // A nearest-neighbour tour from the last scanner position.
        for (size_t l = 0; l < n; ++l) {
            const int refTilt = l == 0 ? lastTilt : holes[l - 1].tilt;
            const int refRot = l == 0 ? lastRot : holes[l - 1].rotation;
            size_t best = l;
            long bestDistance = -1;
            for (size_t j = l; j < n; ++j) {
                const long dt = holes[j].tilt - refTilt;
                const long dr = RotationDifference(holes[j].rotation, refRot);
                // Squared degrees suffice for comparing: 10 in tilt and 20 in rotation give 100 +
                // 400 = 500.
                const long distance = dt * dt + dr * dr;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = j;
                }
            }
            // Holes up to l are now in their final place; the next round measures from this one
            // and searches only those behind it.
            std::swap(holes[l], holes[best]);
        }
    }
    // The rough result decides only the order: every hole looks along its normal again.
    for (HoleElement& hole : holes) {
        NormalToPosition(hole.normal, hole.tilt, hole.rotation);
        hole.tilt = ClampedTilt(hole.tilt);
    }
}

int CVeltReScan::CalcDirection(int& tilt, int& rotation)
{
    Status("Calculating direction...");
    const int timer = m_pMonitor->StartTimer();
    m_nShots = 0;
    // Every new hole choice gives SkipScan its three further attempts back.
    m_nSkipRetries = 0;
    tilt = rotation = -1;
    std::vector<HoleElement> holes;
    FindHoles(holes);
    RoughAnalysis(holes);
    // An empty list holds no borders, so there is nothing to delete on this way out.
    if (holes.empty()) {
        Status("Ready");
        m_HoleBorder.Clear();
        m_HoleSample.Clear();
        LogBlocked();
        return -2;
    }
    CQNLPtCloudFunc cloudFunc;
    for (HoleElement& hole : holes) {
        m_pMonitor->LogFormat("rough: %d\xC2\xB0/%d\xC2\xB0\n", hole.tilt, hole.rotation);
        CObjPtCloud sample;
        // Unlike the 20 points of the rough analysis, this sample follows the border at a spacing
        // of 0.5, so longer borders get more points and more rays.
        cloudFunc.ResampleBySpacing(hole.border, &sample, 0.5f, 0);
        if (EvaluateAngles(&sample, hole.tilt, hole.rotation, m_nDeltaTilt, m_nDeltaRot, tilt, rotation) != 0) {
            tilt = rotation = -1;
            continue;
        }
        // EvaluateAngles compares candidates with the blocked list before it wraps the rotation. A
        // candidate tested as -20 comes out as 340, which may be blocked, so the wrapped position
        // is tested once more.
        if (IsBlocked(tilt, rotation)) {
            tilt = rotation = -1;
            continue;
        }
        // All that later steps need is copied, as the hole's border is deleted below. The current
        // hole's own cloud is overwritten rather than its pointer replaced, because the planner
        // owns that cloud.
        m_HoleBorder = *hole.border;
        m_HoleBorder.CalcBoundingBox();
        m_HoleSample = sample;
        m_HoleSample.CalcBoundingBox();
        std::copy(hole.centre, hole.centre + 3, m_HoleCentre);
        std::copy(hole.normal, hole.normal + 3, m_HoleNormal);
        *m_CurrentHole.border = sample;
        m_CurrentHole.length = hole.length;
        std::copy(hole.normal, hole.normal + 3, m_CurrentHole.normal);
        std::copy(hole.centre, hole.centre + 3, m_CurrentHole.centre);
        // These are the angles of the hole's normal, not the proposal, so that SkipScan searches
        // around the same centre again.
        m_CurrentHole.tilt = hole.tilt;
        m_CurrentHole.rotation = hole.rotation;
        m_CurrentHole.count = hole.count;
        // The holes are in tour order, so the first one that allows a position wins, even if a
        // later one would show more points.
        break;
    }
    // FindHoles handed the borders over to this method, including those of holes never tried.
    for (HoleElement& hole : holes)
        delete hole.border;
    m_pMonitor->LogElapsed(timer, StrFormat("%d shots", m_nShots));
    Status("Ready");
    if (tilt == -1) {
        m_HoleBorder.Clear();
        m_HoleSample.Clear();
        LogBlocked();
        return -2;
    }
    return 0;
}

void CVeltReScan::SnappedPosition(const CQNLObject* scan, int& tilt, int& rotation) const
{
    CVeltTools::UnpackPosition(scan->m_nScanId, tilt, rotation);
    tilt = Snap(tilt, m_nDeltaTilt);
    rotation = Snap(rotation, m_nDeltaRot);
    // With a step of 10 a rotation of 359 snaps to 360. It has to become 0, since IsBlocked
    // compares plain numbers.
    if (rotation == 360)
        rotation = 0;
}

int CVeltReScan::CalculateAngles(std::vector<CQNLObject*>* scans, int& tilt, int& rotation)
{
    m_QuickMesh.Clear();
    m_BlockedList.clear();
    m_ProcessedHoles.clear();
    // Only the pointer is kept. The list must stay alive while planning goes on, and PlanNextScan
    // appends to it.
    m_pScans = scans;
    m_nTopHoles = 0;
    if (!HasSteps()) {
        // The option block was never confirmed: there is no grid to snap positions to.
        m_pMonitor->Log("Re-scan planning needs a tilt and a rotation step above 0\n");
        return -1;
    }
    // Positions already scanned are blocked from the start, so that they are not proposed again;
    // those outside the tilt limits cannot matter.
    for (const CQNLObject* scan : *scans) {
        int t = 0, r = 0;
        SnappedPosition(scan, t, r);
        if (m_nMinTilt <= t && t <= m_nMaxTilt && 0 <= r && r <= 360)
            BlockDirection(t, r);
    }
    int timer = m_pMonitor->StartTimer();
    if (BuildFastMesh() != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "BuildFastMesh");
    m_pMonitor->Log("\n***** Calculate Angles\n");
    timer = m_pMonitor->StartTimer();
    const int result = CalcDirection(tilt, rotation);
    m_pMonitor->LogElapsed(timer, "CalcAngles");
    m_pMonitor->Log("\n");
    for (const char* line : {"Red: Failed height filter\n", "Light Blue: Failed size filter\n",
                             "Orange: Failed tophole filter\n", "Blue: Failed normal filter\n",
                             "Green: Hole already processed\n", "Yellow: Failed rough analysis\n", "White: OK\n\n"})
        m_pMonitor->Log(line);
    return result;
}

int CVeltReScan::PlanNextScan(CObjPtCloud* scan, int& tilt, int& rotation)
{
    int scanTilt = 0, scanRot = 0;
    CVeltTools::UnpackPosition(scan->m_nScanId, scanTilt, scanRot);
    // Checked before anything changes, so after -3 the planner still stands at the same proposal.
    // For a proposal of 30/350 a scan at 25/5 is off by 5 and 15 and is accepted with a tolerance
    // of 20.
    if (std::abs(scanTilt - tilt) > m_nPositionTolerance || RotationDifference(scanRot, rotation) > m_nPositionTolerance)
        return -3;
    int snappedTilt = 0, snappedRot = 0;
    SnappedPosition(scan, snappedTilt, snappedRot);
    // Has to be asked before the proposal is blocked below, otherwise a scan made exactly at the
    // proposal would count as a duplicate.
    const bool dup = IsBlocked(snappedTilt, snappedRot);
    if (!m_pScans) {
        // No planning was started: there is no scan list to take the scan into.
        delete scan;
        return -1;
    }
    BlockDirection(tilt, rotation);
    RememberHole(m_CurrentHole);
    // Compares with the height of the quick mesh the hole was found in, so it must run before that
    // mesh is cleared.
    if (InTopQuarter(m_HoleSample))
        ++m_nTopHoles;
    if (!dup) {
        // From here on the scan belongs to the list, even when the following mesh build fails and
        // -1 is returned.
        m_pScans->push_back(scan);
        BlockDirection(snappedTilt, snappedRot);
        m_QuickMesh.Clear();
        const int timer = m_pMonitor->StartTimer();
        if (BuildFastMesh() != 0)
            return -1;
        m_pMonitor->LogElapsed(timer, "BuildFastMesh");
        m_pMonitor->Log("\n");
    } else {
        delete scan;
    }
    const int timer = m_pMonitor->StartTimer();
    const int result = CalcDirection(tilt, rotation);
    m_pMonitor->LogElapsed(timer, "CalcAngles");
    m_pMonitor->Log("\n");
    return result;
}

int CVeltReScan::SkipScan(int& tilt, int& rotation)
{
    // Blocked first, so that the search below cannot come up with the refused position again.
    BlockDirection(tilt, rotation);
    // The body runs at most once per call, as it either returns or breaks. The counter limits the
    // attempts over successive calls for the same hole until CalcDirection resets it.
    while (m_nSkipRetries < 3) {
        ++m_nSkipRetries;
        int t = 0, r = 0;
        if (EvaluateAngles(m_CurrentHole.border, m_CurrentHole.tilt, m_CurrentHole.rotation, m_nDeltaTilt, m_nDeltaRot,
                           t, r) != 0)
            break;
        tilt = t;
        rotation = r;
        return 0;
    }
    // The hole has no further position to offer or its attempts are used up. Remembering it brings
    // it closer to being filtered out by FindHoles.
    RememberHole(m_CurrentHole);
    return CalcDirection(tilt, rotation);
}
