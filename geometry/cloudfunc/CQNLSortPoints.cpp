// Ordering a band of points into a polyline.

#include "geometry/cloudfunc/CQNLSortPoints.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// x-y helpers: (a - b) . (c - d) and the length of a - b.
float Dot2(const CQNLPt& a, const CQNLPt& b, const CQNLPt& c, const CQNLPt& d)
{
    return (a.x - b.x) * (c.x - d.x) + (a.y - b.y) * (c.y - d.y);
}

float Len2(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Projection of p - a onto the unit direction from a to b, in x-y.
float Along(const CQNLPt& p, const CQNLPt& a, const CQNLPt& b)
{
    // The two points must differ in x-y, or this divides by zero.
    return Dot2(p, a, b, a) / Len2(b, a);
}

float Dist3Sq(const CQNLPt* a, const CQNLPt* b)
{
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Thins the cloud to a skeleton, links that into one chain, then orders the original points along
// the chain and appends them to out. A box is computed before its grid is built, because the grid
// covers the box.
int CQNLSortPoints::SortPoints(CObjPtCloud* cloud, CObjPtCloud* out, float chainDistance, float spacing)
{
    CObjPtCloud skeleton, chain;
    skeleton.m_Points.reserve(cloud->GetNumPoints());
    out->m_Points.reserve(out->m_Points.size() + cloud->GetNumPoints());
    CQNLPtCloudFunc func;
    // Without averaging and with normal mode 0 the skeleton consists of unchanged source points.
    func.SpaceSample(cloud, &skeleton, spacing, 0, 0);
    cloud->DeleteGrid();
    skeleton.CalcBoundingBox();
    skeleton.BuildGrid(3.0f * spacing);
    BuildChains(&skeleton, &chain, chainDistance);
    skeleton.DeleteGrid();
    chain.CalcBoundingBox();
    chain.BuildGrid(3.0f * spacing);
    AssignPointsToChain(&chain, cloud, out, std::sqrt(3.0f) * spacing);
    out->CalcBoundingBox();
    out->m_fAvgPointDistance = cloud->GetAvgPointDistance();
    return 0;
}

// Grows chains by stepping to the nearest unused point within chainDistance, where state 1 means
// unused and 3 used. A chain grows at its back only, so a start in the middle of the band leaves
// the other part to a later chain.
void CQNLSortPoints::BuildChains(CObjPtCloud* skeleton, CObjPtCloud* chain, float chainDistance)
{
    const int n = skeleton->GetNumPoints();
    for (CQNLPt& p : skeleton->m_Points)
        p.state = 1;
    const CQNLCloudGrid* grid = skeleton->GetGrid();
    // The chains hold pointers into this array, so the skeleton must not be resized while they are
    // in use.
    CQNLPt* base = skeleton->m_Points.data();
    std::vector<std::vector<CQNLPt*>> chains;
    for (int i = 0; i < n; ++i) {
        if (base[i].state != 1)
            continue;
        base[i].state = 3;
        std::vector<CQNLPt*> c{&base[i]};
        for (;;) {
            CQNLPt* next = grid->FindNearestOtherMarkedPoint(static_cast<int>(c.back() - base), chainDistance);
            if (!next)
                break;
            next->state = 3;
            c.push_back(next);
        }
        chains.push_back(std::move(c));
    }
    if (chains.empty())
        return;
    JoinChains(chains);
    for (const CQNLPt* p : chains.front())
        chain->AddPoint(*p);
    chain->CalcBoundingBox();
}

// Merges the two chains with the closest ends until one is left. There is no distance limit, so
// wide gaps are bridged too.
void CQNLSortPoints::JoinChains(std::vector<std::vector<CQNLPt*>>& chains)
{
    while (chains.size() > 1) {
        const int m = static_cast<int>(chains.size());
        int bestB = -1, bestE = -1, bestKind = -1;
        float best = 0.0f;
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                if (i == j)
                    continue;
                // Back to front is not listed because the loops visit both orders of a pair, and
                // it appears as front to back with i and j swapped.
                const float d[3] = {Dist3Sq(chains[i].front(), chains[j].front()),
                                    Dist3Sq(chains[i].front(), chains[j].back()),
                                    Dist3Sq(chains[i].back(), chains[j].back())};
                for (int kind = 0; kind < 3; ++kind)
                    if (bestB < 0 || d[kind] < best) {
                        best = d[kind];
                        bestB = i;
                        bestE = j;
                        bestKind = kind;
                    }
            }
        std::vector<CQNLPt*>& b = chains[bestB];
        std::vector<CQNLPt*>& e = chains[bestE];
        if (bestKind == 0) {
            // The fronts meet, so b is reversed and put first: b = 1, 2 and e = 3, 4 give 2, 1, 3,
            // 4.
            std::vector<CQNLPt*> joined(b.rbegin(), b.rend());
            joined.insert(joined.end(), e.begin(), e.end());
            e = std::move(joined);
        } else if (bestKind == 1) {
            e.insert(e.end(), b.begin(), b.end());
        } else {
            e.insert(e.end(), b.rbegin(), b.rend());
        }
        // The points of b are already in e. Erasing shifts the later chains, so neither reference
        // may be used afterwards.
        chains.erase(chains.begin() + bestB);
    }
}

// Returns the chain point that names the segment closest to p in x-y; point g names the segment
// from g to g + 1. Only segments around the nearest chain point are tried, and that pointer must
// lie in the chain's own array, as its index is found by subtraction.
const CQNLPt* CQNLSortPoints::FindNearestSegment(const CQNLPt& p, const CQNLPt* nearest, const CObjPtCloud* chain)
{
    const int n = chain->GetNumPoints();
    const CQNLPt* V = chain->m_Points.data();
    const int k = static_cast<int>(nearest - V);
    std::vector<int> starts;
    for (int g = k - 1; g >= k - 3; --g)
        if (g >= 0)
            starts.push_back(g);
    for (int g = k; g < std::min(k + 2, n - 2); ++g)
        starts.push_back(g);
    const CQNLPt* result = nearest;
    float best = 0.0f;
    bool found = false;
    for (size_t c = 0; c < starts.size(); ++c) {
        const int g = starts[c];
        if (g + 1 >= n)
            continue;
        const CQNLPt& a = V[g];
        const CQNLPt& b = V[g + 1];
        // True when p projects strictly between a and b. With a = 0 and b = 4 on a line, p = 1
        // gives 4 * -12, which is negative, while p = 5 gives 20 * 4.
        const bool inside = Dot2(p, a, b, a) * Dot2(b, a, p, b) < 0.0f;
        float d;
        if (inside) {
            float l2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            if (l2 <= 0.0f) {
                m_pMonitor->Log("discriminant <= 0!!\n");
                l2 = 1e-5f;
            }
            const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            // The cross product divided by the segment's length is the distance from its line.
            d = std::fabs(cross) / std::sqrt(l2);
        } else {
            d = std::min(Len2(p, a), Len2(p, b));
        }
        // When p projects outside the segment just before the nearest point, that segment is named
        // by the nearest point itself, so p is later classified at that vertex.
        const CQNLPt* names = (c == 0 && g == k - 1 && !inside) ? &V[k] : &V[g];
        if (!found || d < best) {
            found = true;
            best = d;
            result = names;
        }
    }
    return result;
}

// Decides whether p belongs to the segment before V, the one after it, or the corner between them.
// w and c are the distances of p past V along the incoming and outgoing directions. Returns 1 for
// a corner bucket and 0 for a segment bucket.
int CQNLSortPoints::ClassifyAtVertex(const CQNLPt& p, const CQNLPt& A, const CQNLPt& V, const CQNLPt& B, int k,
                                     int& bucket, float& key)
{
    const float w = Dot2(p, V, V, A) / Len2(V, A);
    const float c = Dot2(p, V, B, V) / Len2(B, V);
    if (w < 0.0f && c < 0.0f) {
        bucket = k;
        key = Along(p, A, V);
        return 0;
    }
    if (c > 0.0f && (w > 0.0f || w < 0.0f)) {
        bucket = k + 1;
        key = c;
        return 0;
    }
    bucket = k - 1;
    const float r = Len2(p, V);
    // The key is the sum of two cosines and grows around the outside of the bend. For A = (-1, 0),
    // V = (0, 0) and B = (0, 1), the points (0, -1), (1, -1) and (1, 0) get -1, 0 and 1. A point
    // on V gets 0.
    key = r > 0.0f ? (w + c) / r : 0.0f;
    return 1;
}

// Sorts the cloud's points into buckets along the chain and appends them bucket by bucket. Points
// with no chain point within the radius are left out, and a chain of fewer than two points yields
// nothing.
void CQNLSortPoints::AssignPointsToChain(CObjPtCloud* chain, CObjPtCloud* cloud, CObjPtCloud* out, float radius)
{
    const int n = chain->GetNumPoints();
    if (n <= 1)
        return;
    CQNLPt* V = chain->m_Points.data();
    for (int i = 0; i < n; ++i)
        V[i].state = i;
    using Bucket = std::vector<std::pair<float, int>>;
    // Bucket 0 lies before the first vertex, bucket j between vertices j - 1 and j, and bucket n
    // past the last. Corner j belongs to vertex j + 1, since the two end vertices have none.
    std::vector<Bucket> segments(n + 1), corners(std::max(n - 2, 0));
    const CQNLCloudGrid* grid = chain->GetGrid();
    for (int i = 0; i < cloud->GetNumPoints(); ++i) {
        const CQNLPt& p = cloud->m_Points[i];
        const CQNLPt* nearest = grid->FindNearestPoint(p.x, p.y, p.z, radius);
        if (!nearest)
            continue;
        const int k = static_cast<int>(FindNearestSegment(p, nearest, chain) - V);
        if (k == 0) {
            const float m = Along(p, V[0], V[1]);
            // A negative projection lies before the start of the chain.
            segments[m < 0.0f ? 0 : 1].emplace_back(m, i);
        } else if (k == n - 1) {
            const float w = Dot2(p, V[n - 1], V[n - 1], V[n - 2]) / Len2(V[n - 1], V[n - 2]);
            if (w >= 0.0f)
                segments[n].emplace_back(w, i);
            else
                segments[n - 1].emplace_back(Along(p, V[n - 2], V[n - 1]), i);
        } else {
            int bucket;
            float key;
            if (ClassifyAtVertex(p, V[k - 1], V[k], V[k + 1], k, bucket, key) == 1)
                corners[bucket].emplace_back(key, i);
            else
                segments[bucket].emplace_back(key, i);
        }
    }
    auto emit = [&](Bucket& b) {
        std::sort(b.begin(), b.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        for (const auto& e : b)
            out->AddPoint(cloud->m_Points[e.second]);
    };
    emit(segments[0]);
    emit(segments[1]);
    // A corner goes between the segments it joins: for n = 4 the order is segments 0 and 1, corner
    // 0, segment 2, corner 1, segments 3 and 4.
    for (int j = 2; j <= n - 1; ++j) {
        emit(corners[j - 2]);
        emit(segments[j]);
    }
    emit(segments[n]);
}

// The ordering measures mostly in x-y, so the cloud is first turned to bring its best-fit plane
// into x-y, then sorted and turned back. Returns -1 for two points or fewer, or when the fit
// fails.
int CQNLSortPoints::SortPointsInBestPlane(CObjPtCloud* cloud, CObjPtCloud* out, float chainDistance, float spacing)
{
    float centre[3], normal[3];
    CCalcFitPlane fit;
    if (cloud->GetNumPoints() <= 2 || fit.FitPlane(cloud, centre, normal) != 0)
        return -1;
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    float R[9], t[3];
    // Takes the plane's centre to the origin and its normal to the z axis; the same R and t serve
    // for the way back.
    m_pMath->TransformFromDirections(centre, origin, normal, up, R, t, true);
    CQNLPtCloudFunc func;
    CObjPtCloud local, sorted;
    func.TransformCloud(cloud, &local, R, t);
    local.CalcBoundingBox();
    SortPoints(&local, &sorted, chainDistance, spacing);
    func.InverseTransformCloud(&sorted, out, R, t);
    for (CQNLPt& p : out->m_Points)
        p.colour = 0xC0C0C0;
    out->CalcBoundingBox();
    return 0;
}
