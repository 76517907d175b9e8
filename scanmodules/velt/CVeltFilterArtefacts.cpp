// The filters of CVeltFilterArtefacts.

#include "scanmodules/velt/CVeltFilterArtefacts.h"

#include <cmath>
#include <functional>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/QnlQuadricTest.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"

namespace {

// The neighbour grid of the input (3 x its average point distance) and that distance.
const CQNLCloudGrid* PrepareGrid(CObjPtCloud* cloud, float* avg = nullptr)
{
    // The average distance is read before the grid is refreshed because it sets the grid's size: a
    // spacing of 0.2 gives 0.6. The public filters call this once, before their parallel loop
    // starts, so the threads share one finished grid and only query it.
    const float a = cloud->GetAvgPointDistance();
    if (avg)
        *avg = a;
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * a);
    return cloud->GetGrid();
}

// The list is emptied first, so one vector can serve many points, and a null grid simply yields no
// neighbours. The entries are pointers to points, not copies: they hold only as long as the
// cloud's point vector is neither resized nor reallocated.
void Neighbours(const CQNLCloudGrid* grid, const CQNLPt& p, float radius, std::vector<CQNLPt*>& out)
{
    out.clear();
    if (grid)
        grid->GetPointsInRadius(p.x, p.y, p.z, out, radius);
}

// Runs the per-point filter on every input point in parallel (each thread with its own
// neighbour list) and appends the kept copies in input order, so that the result does not
// depend on the number of threads. The filter fills its copy and answers whether to keep it.
void FilterPoints(const CObjPtCloud* in, CObjPtCloud* out,
                  const std::function<bool(const CQNLPt& p, std::vector<CQNLPt*>& neighbours, CQNLPt& copy)>& filter)
{
    // A signed counter, because older OpenMP versions accept no unsigned index in a parallel for
    // loop.
    const long long n = static_cast<long long>(in->m_Points.size());
    std::vector<CQNLPt> copies(in->m_Points.size());
    // Bytes rather than vector<bool>: that type packs several flags into one word, so threads
    // setting neighbouring flags would race.
    std::vector<unsigned char> keep(in->m_Points.size(), 0);
#pragma omp parallel
    {
        std::vector<CQNLPt*> neighbours;
        neighbours.reserve(256);
#pragma omp for schedule(dynamic, 256)
        // Blocks of 256 points are handed out on demand, since the work per point varies with its
        // number of neighbours. Each thread writes only to slot i of both vectors, so no lock is
        // needed.
        for (long long i = 0; i < n; ++i) {
            const CQNLPt& p = in->m_Points[static_cast<size_t>(i)];
            // The copy starts as the full input point, so a filter sets only the fields it
            // changes. Neighbours are still read from the input, which keeps results of one pass
            // from feeding into the same pass.
            copies[static_cast<size_t>(i)] = p;
            keep[static_cast<size_t>(i)] = filter(p, neighbours, copies[static_cast<size_t>(i)]) ? 1 : 0;
        }
    }
    // Appending happens after the parallel part, on one thread. The output is not cleared here, so
    // a caller that reuses a cloud must empty it first.
    for (size_t i = 0; i < copies.size(); ++i)
        if (keep[i])
            out->AddPoint(copies[i]);
}

} // namespace

int CVeltFilterArtefacts::WeightedMean(const std::vector<CQNLPt*>& points, float* mean, float* normal)
{
    CQNLPt m;
    // On failure mean and normal stay as the caller passed them.
    if (CPlenk_MainOOC::WeightedMeanPoint(points, m) != 0)
        return -1;
    mean[0] = m.x, mean[1] = m.y, mean[2] = m.z;
    normal[0] = m.nx, normal[1] = m.ny, normal[2] = m.nz;
    return 0;
}

int CVeltFilterArtefacts::MoveTowardsMean(const std::vector<CQNLPt*>& neighbours, CQNLPt& point, float maxMove,
                                          bool weighted)
{
    double s[3] = {0, 0, 0}, w = 0.0;
    for (const CQNLPt* q : neighbours) {
        const double qw = weighted ? static_cast<double>(q->state) : 1.0;
        s[0] += qw * q->x, s[1] += qw * q->y, s[2] += qw * q->z;
        w += qw;
    }
    // A weighted mean needs a total state of at least 1, so neighbours that all have state 0 give
    // -1 and the point is not touched. Unweighted, the total is simply the number of neighbours.
    if (neighbours.empty() || (weighted && w < 1.0) || w == 0.0)
        return -1;
    const float mean[3] = {static_cast<float>(s[0] / w), static_cast<float>(s[1] / w), static_cast<float>(s[2] / w)};
    // Signed distance from the point to the mean, measured along the point's normal, which must
    // have unit length. With the point at the origin, normal (0, 0, 1) and mean (0.3, 0, 0.5), t
    // is 0.5; a maxMove of 0.2 then shifts z by 0.2 and leaves x alone.
    const float t = (mean[0] - point.x) * point.nx + (mean[1] - point.y) * point.ny + (mean[2] - point.z) * point.nz;
    // maxMove must not be negative, or the two bounds of the clamp would cross.
    const float move = std::fmin(std::fmax(t, -maxMove), maxMove);
    point.x += move * point.nx;
    point.y += move * point.ny;
    point.z += move * point.nz;
    return 0;
}

int CVeltFilterArtefacts::SmoothNormalsOfCloud(CObjPtCloud* in, CObjPtCloud* out, float radius, int minCount)
{
    const CQNLCloudGrid* grid = PrepareGrid(in);
    const CQNLMathCore* math = m_pMath;
    FilterPoints(in, out, [&](const CQNLPt& p, std::vector<CQNLPt*>& neighbours, CQNLPt& copy) {
        Neighbours(grid, p, radius, neighbours);
        // Sparse points are dropped, not passed on unsmoothed, so the output can hold fewer points
        // than the input.
        if (static_cast<int>(neighbours.size()) < minCount)
            return false;
        float n[3] = {0, 0, 0};
        for (const CQNLPt* q : neighbours) {
            // The state is the weight: a neighbour of state 3 counts three times as much as one of
            // state 1, and state 0 adds nothing.
            const float w = static_cast<float>(q->state);
            n[0] += w * q->nx, n[1] += w * q->ny, n[2] += w * q->nz;
        }
        math->Normalize(n[0], n[1], n[2]);
        copy.nx = n[0], copy.ny = n[1], copy.nz = n[2];
        return true;
    });
    out->m_bHasNormals = true;
    out->CalcBoundingBox();
    return 0;
}

int CVeltFilterArtefacts::QuadricFilterCloud(CObjPtCloud* in, CObjPtCloud* out, float radius, int minCount,
                                             float maxDist)
{
    const CQNLCloudGrid* grid = PrepareGrid(in);
    const bool show = maxDist < 0.0f;
    FilterPoints(in, out, [&](const CQNLPt& p, std::vector<CQNLPt*>& neighbours, CQNLPt& copy) {
        // Points of state 2 or more are kept without a neighbour search, however isolated they
        // are. When distances are shown they get 0, so that their old weight is not read as a
        // distance.
        if (p.state >= 2) {
            if (show)
                copy.state = 0;
            return true;
        }
        Neighbours(grid, p, radius, neighbours);
        float d = 0.0f;
        // The count is checked first, so the quadric is fitted only to enough neighbours. A point
        // with too few of them, or with a failed fit, is dropped even when distances are shown.
        if (static_cast<int>(neighbours.size()) < minCount || QnlQuadricDistance(neighbours, p, d) != 0)
            return false;
        // The distance is truncated to hundredths: 0.237 becomes state 23. From here on the state
        // of this output no longer serves as a weight.
        if (show)
            copy.state = static_cast<int>(d * 100.0f);
        return show || d <= maxDist;
    });
    out->m_bHasNormals = in->m_bHasNormals;
    out->CalcBoundingBox();
    return 0;
}

int CVeltFilterArtefacts::SmoothBorderOfCloud(CObjPtCloud* in, CObjPtCloud* out, float radius, int minCount,
                                              float maxMove)
{
    const CQNLCloudGrid* grid = PrepareGrid(in);
    FilterPoints(in, out, [&](const CQNLPt& p, std::vector<CQNLPt*>& neighbours, CQNLPt& copy) {
        if (p.state >= 2)
            return true;
        Neighbours(grid, p, radius, neighbours);
        if (static_cast<int>(neighbours.size()) < minCount)
            return false;
        // The result can be ignored: an unweighted mean fails only for an empty list, which gets
        // here only if minCount is 0 or less, and the point then stays in place.
        MoveTowardsMean(neighbours, copy, maxMove, false);
        return true;
    });
    out->m_bHasNormals = in->m_bHasNormals;
    out->CalcBoundingBox();
    return 0;
}

// Flood fill with an explicit stack, so large parts cannot exhaust the call stack. The caller must
// have built the grid and already marked the points it puts on the stack. The member neighbour
// list is reused at each step, so one object cannot run this on two threads.
int CVeltFilterArtefacts::GrowPart(CObjPtCloud* cloud, int part, std::vector<int>& stack, float radius,
                                   std::vector<int>& parts)
{
    const CQNLCloudGrid* grid = cloud->GetGrid();
    const CQNLPt* base = cloud->m_Points.data();
    int popped = 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++popped;
        Neighbours(grid, cloud->m_Points[static_cast<size_t>(i)], radius, m_Neighbours);
        for (const CQNLPt* q : m_Neighbours) {
            // The index comes from pointer subtraction, which is valid only while the grid's
            // pointers refer to this cloud's own point vector.
            const size_t j = static_cast<size_t>(q - base);
            if (parts[j] == -1) {
                // Marking on push rather than on pop lets each point enter the stack once, so the
                // popped count equals the size of the part.
                parts[j] = part;
                stack.push_back(static_cast<int>(j));
            }
        }
    }
    return popped;
}

int CVeltFilterArtefacts::RemoveOutliersOfCloud(CObjPtCloud* in, CObjPtCloud* out, float radius)
{
    // The part numbers are kept beside the cloud, so that its states stay as they were.
    std::vector<int> parts(in->m_Points.size(), -1), sizes, stack;
    // An empty cloud skips the grid; the loops below then do nothing, best stays -1 and the output
    // remains empty.
    if (!in->m_Points.empty())
        PrepareGrid(in);
    for (size_t i = 0; i < in->m_Points.size(); ++i) {
        if (parts[i] != -1)
            continue;
        const int part = static_cast<int>(sizes.size());
        // The seed is marked before growing, otherwise a neighbour's search could push it again
        // and count it twice.
        parts[i] = part;
        stack.assign(1, static_cast<int>(i));
        sizes.push_back(GrowPart(in, part, stack, radius, parts));
    }
    m_pMonitor->LogFormat("Result: %d parts\n", static_cast<int>(sizes.size()));
    int best = -1;
    // The strict comparison lets the earlier part win a tie: sizes 5, 9, 9 select part 1.
    for (size_t p = 0; p < sizes.size(); ++p)
        if (best < 0 || sizes[p] > sizes[static_cast<size_t>(best)])
            best = static_cast<int>(p);
    for (size_t i = 0; i < in->m_Points.size(); ++i)
        if (parts[i] == best)
            out->AddPoint(in->m_Points[i]);
    out->m_bHasNormals = in->m_bHasNormals;
    out->CalcBoundingBox();
    return 0;
}

int CVeltFilterArtefacts::SmoothAndRemoveOutliers(CObjPtCloud* in, CObjPtCloud* out)
{
    float avg = 0.0f;
    PrepareGrid(in, &avg);
    CObjPtCloud smoothed;
    if (SmoothNormalsOfCloud(in, &smoothed, 6.0f * avg, 6) < 0)
        return -1;
    // The spacing is measured again, because smoothing drops sparse points and so can change the
    // average.
    const float radius = 2.0f * smoothed.GetAvgPointDistance();
    return RemoveOutliersOfCloud(&smoothed, out, radius) < 0 ? -1 : 0;
}

int CVeltFilterArtefacts::FilterArtefactsOfCloud(CObjPtCloud* in, CObjPtCloud* out)
{
    // The two clouds take turns as source and target, so at most two intermediate results exist at
    // a time. The caller's output is filled only by the last step and stays untouched if an
    // earlier one fails.
    CObjPtCloud a, b;
    auto avg = [](CObjPtCloud* c) { return c->GetAvgPointDistance(); };
    if (SmoothNormalsOfCloud(in, &a, 6.0f * avg(in), 6) < 0)
        return -1;
    if (QuadricFilterCloud(&a, &b, 6.0f * avg(&a), 6, 3.0f * avg(&a)) < 0)
        return -1;
    // The first result is no longer needed; it must be emptied because the filters append.
    a.Clear();
    if (RemoveOutliersOfCloud(&b, &a, 2.0f * avg(&b)) < 0)
        return -1;
    // The three quadric passes with shrinking radius and tolerance.
    const float passes[3][2] = {{4.0f, 2.0f}, {3.0f, 1.0f}, {2.0f, 0.5f}};
    CObjPtCloud* from = &a;
    CObjPtCloud* to = &b;
    for (const auto& pass : passes) {
        to->Clear();
        // Radius and tolerance follow the current spacing. If it stayed at 0.2, the passes would
        // use 0.8 and 0.4, then 0.6 and 0.2, then 0.4 and 0.1.
        const float d = avg(from);
        if (QuadricFilterCloud(from, to, pass[0] * d, 6, pass[1] * d) < 0)
            return -1;
        // After the swap, from is always the newest result, which is what the final smoothing
        // reads.
        std::swap(from, to);
    }
    return SmoothNormalsOfCloud(from, out, 6.0f * avg(from), 6) < 0 ? -1 : 0;
}
