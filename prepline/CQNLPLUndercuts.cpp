/*
 * Finds undercuts in the radial slices of a stump and joins them across neighbouring slices into
 * regions. Each slice profile is first searched for dips, stored as pairs of a top and an exit;
 * the normals of these pairs are then clamped, overlapping pairs are chained around the ring of
 * slices, and the resulting borders are moved into the local frame. The state of a top controls
 * the chaining: 1 is free, 3 is already claimed. All steps work on the slices set by
 * FindUndercuts, so their order matters.
 */
#include "prepline/CQNLPLUndercuts.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "prepline/PLSliceNormals.h"

namespace {

constexpr float kMinDepth = 0.05f;
constexpr int kMinSlices = 5;
constexpr float kUp = 0.0872665f;    // 5 degrees
constexpr float kDown = 0.7853982f;  // 45 degrees

} // namespace

// Follows the profile with d as the largest x so far; a dip opens when x falls below d and closes
// when x reaches it again. For x = 1, 3, 2.5, 2, 4 the top is the point at 3 and the depth is 1.
int CQNLPLUndercuts::FindSliceUndercuts(PLSlice& slice)
{
    slice.m_Undercuts.m_Points.clear(); // a second search finds the pairs anew, not twice
    if (!slice.m_pProfile || slice.m_pProfile->m_Points.size() < 2)
        return 0;
    std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    std::vector<CQNLPt>& out = slice.m_Undercuts.m_Points;
    const int n = static_cast<int>(P.size());
    CQNLPt exit;
    auto record = [&](int top, float d, float y, float z, float nx, float ny, float nz) {
        P[top].state = 1;
        out.push_back(P[top]);
        exit.x = d;
        exit.y = y;
        exit.z = z;
        exit.nx = nx;
        exit.ny = ny;
        exit.nz = nz;
        exit.state = 1;
        out.push_back(exit);
    };
    int top = 0;
    float d = P[0].x, depth = 0.0f;
    bool inside = false;
    for (int i = 1; i < n; ++i) {
        if (!inside) {
            if (P[i].x >= d) {
                top = i;
                d = P[i].x;
            } else {
                inside = true;
                depth = 0.0f;
            }
        } else if (P[i].x < d) {
            depth = std::max(depth, d - P[i].x);
        } else {
            if (depth >= kMinDepth) {
                const CQNLPt& a = P[i - 1];
                // The exit height is interpolated at x = d, halfway between the last two points in
                // that example. The divisor is positive, because the previous point lies below d
                // and this one does not.
                const float y = a.y + (P[i].y - a.y) * (d - a.x) / (P[i].x - a.x);
                record(top, d, y, P[i].z, a.nx, a.ny, a.nz);
            }
            inside = false;
            top = i;
            d = P[i].x;
        }
    }
    // A dip still open at the end of the profile gets its last point as the exit height, with an
    // almost straight downward normal of about (-0.01, -1, 0).
    if (inside && depth >= kMinDepth) {
        const float length = std::sqrt(1.0f + 100.0f * 100.0f);
        record(top, d, P[n - 1].y, P[n - 1].z, -1.0f / length, -100.0f / length, 0.0f);
    }
    return static_cast<int>(out.size() / 2);
}

void CQNLPLUndercuts::ClampUndercutNormals()
{
    for (PLSlice& slice : *m_pSlices)
        for (CQNLPt& p : slice.m_Undercuts.m_Points)
            PLClampSliceNormal(p, kUp, kDown);
}

int CQNLPLUndercuts::TraceRegionDirection(int s, int step, Trace& trace)
{
    std::vector<PLSlice>& slices = *m_pSlices;
    const int n = static_cast<int>(slices.size());
    int c = s;
    for (int k = 1; k <= n - 1; ++k) {
        c = ((s + step * k) % n + n) % n;
        // The comparison uses the most recent pair, not the seed, so a region can drift up or down
        // from slice to slice.
        const float t = trace.tops.back().y, e = trace.exits.back().y;
        std::vector<CQNLPt>& pairs = slices[c].m_Undercuts.m_Points;
        bool found = false;
        for (size_t j = 0; j + 1 < pairs.size(); j += 2) {
            // The two height ranges must overlap: after a pair from 2 to 5, one from 4 to 7 joins
            // and one from 6 to 8 does not.
            if (pairs[j].state == 1 && pairs[j + 1].y <= t && pairs[j].y >= e) {
                pairs[j].state = 3;
                trace.tops.push_back(pairs[j]);
                trace.exits.push_back(pairs[j + 1]);
                found = true;
                break;
            }
        }
        if (!found)
            break;
    }
    // c is the slice where the chain broke. Going backwards from 10 through 9 and 8, it stops at 7
    // and returns 8, the first slice of the region. The result can equal n, which stands for slice
    // 0 once taken modulo n.
    return c + 1;
}

int CQNLPLUndercuts::TraceRegion(int s, int j, CObjPtCloud& tops, CObjPtCloud& exits)
{
    const int n = static_cast<int>(m_pSlices->size());
    tops.m_Points.reserve(n);
    exits.m_Points.reserve(n);
    const std::vector<CQNLPt>& seed = (*m_pSlices)[s].m_Undercuts.m_Points;
    Trace forward{{seed[j]}, {seed[j + 1]}}, backward = forward;
    // The forward trace claims its pairs first, so in a ring with one pair per slice the backward
    // trace stops at once and no slice is listed twice.
    TraceRegionDirection(s, 1, forward);
    const int first = TraceRegionDirection(s, -1, backward);
    // The backward part from its far end down to the slice after the seed, then the forward
    // part from the seed on.
    for (size_t k = backward.tops.size(); k-- > 1;) {
        tops.m_Points.push_back(backward.tops[k]);
        exits.m_Points.push_back(backward.exits[k]);
    }
    tops.m_Points.insert(tops.m_Points.end(), forward.tops.begin(), forward.tops.end());
    exits.m_Points.insert(exits.m_Points.end(), forward.exits.begin(), forward.exits.end());
    tops.m_nScanId = first;
    return tops.GetNumPoints();
}

int CQNLPLUndercuts::CollectRegions(std::vector<CObjPtCloud*>& regions)
{
    std::vector<PLSlice>& slices = *m_pSlices;
    for (int s = 0; s < static_cast<int>(slices.size()); ++s) {
        for (size_t j = 0; j + 1 < slices[s].m_Undercuts.m_Points.size(); j += 2) {
            if (slices[s].m_Undercuts.m_Points[j].state != 1)
                continue;
            // Claiming the seed keeps traces started from later slices from taking it again.
            slices[s].m_Undercuts.m_Points[j].state = 3;
            auto* tops = new CObjPtCloud;
            auto* exits = new CObjPtCloud;
            if (TraceRegion(s, static_cast<int>(j), *tops, *exits) >= kMinSlices) {
                // The caller takes ownership of both clouds. Regions of fewer than 5 slices are
                // deleted, yet their pairs stay claimed and are not tried again.
                regions.push_back(tops);
                regions.push_back(exits);
                m_pMonitor->LogFormat("Undercut at %d for %d slices\n", tops->m_nScanId, tops->GetNumPoints());
            } else {
                delete tops;
                delete exits;
            }
        }
    }
    return 0;
}

int CQNLPLUndercuts::TransformRegionsToLocal(std::vector<CObjPtCloud*>& regions)
{
    const std::vector<PLSlice>& slices = *m_pSlices;
    const int n = static_cast<int>(slices.size());
    CQNLPtCloudFunc cloudFunc;
    for (size_t r = 0; r + 1 < regions.size(); r += 2) {
        CObjPtCloud& tops = *regions[r];
        CObjPtCloud& exits = *regions[r + 1];
        for (int j = 0; j < tops.GetNumPoints(); ++j) {
            // Point j comes from slice first + j around the ring, so m_nScanId has to be set for
            // the right rotation and translation to be found.
            const PLSlice& slice = slices[static_cast<size_t>((n + j + tops.m_nScanId) % n)];
            for (CQNLPt* p : {&tops.m_Points[j], &exits.m_Points[j]}) {
                CQNLPt local;
                cloudFunc.InverseTransformPoint(p, &local, slice.m_Rotation, slice.m_Translation);
                local.state = p->state;
                *p = local;
            }
        }
        tops.CalcBoundingBox();
        exits.CalcBoundingBox();
    }
    return 0;
}

// regions should be empty on entry, since every pair in it is transformed at the end, including
// any that were there before.
int CQNLPLUndercuts::FindUndercuts(std::vector<PLSlice>& slices, std::vector<CObjPtCloud*>& regions)
{
    m_pSlices = &slices;
    for (PLSlice& slice : slices)
        FindSliceUndercuts(slice);
    // The normals are clamped before the regions are collected, because the regions hold copies of
    // these points.
    ClampUndercutNormals();
    CollectRegions(regions);
    TransformRegionsToLocal(regions);
    return 0;
}
