// The LOP filter: a sparse, evenly spaced sample of the cloud is projected onto it by weighted
// local averaging while the samples push each other apart.

#include <atomic>
#include <cmath>
#include <omp.h>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// The neighbours of sample s within h in the grid that pass the normal test.
void Neighbours(const CQNLCloudGrid& grid, const CQNLPt& s, float h, float minDot, std::vector<CQNLPt*>& out)
{
    out.clear();
    // Unit normals never have a dot product below -1, so such a bound rejects nothing and the
    // normals, which may be unset, are left unread.
    if (minDot <= -1.0f)
        grid.GetPointsInRadius(s.x, s.y, s.z, out, h);
    else
        grid.GetPointsInRadiusWithNormal(s.x, s.y, s.z, s.nx, s.ny, s.nz, out, h, minDot);
}

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Runs step(i, found) for every sample on the threads, static blocks of sample indices; an
// exception stops the remaining samples and makes the call return false.
template <class Step>
bool ForEachSample(int threads, int count, Step&& step)
{
    std::atomic<int> failed{0};
#pragma omp parallel num_threads(threads)
    {
        // Each thread owns one neighbour list and reuses it for all its samples, so queries need
        // neither locks nor a fresh allocation per sample.
        std::vector<CQNLPt*> found;
        found.reserve(256);
#pragma omp for schedule(static)
        for (int i = 0; i < count; ++i) {
            // An OpenMP loop cannot be left with break, so after a failure the remaining indices
            // are passed over one by one.
            if (failed.load(std::memory_order_relaxed))
                continue;
            // An exception must not leave the parallel region, or the program would terminate; it
            // is turned into the flag here.
            try {
                step(i, found);
            } catch (...) {
                failed = 1;
            }
        }
    }
    return failed == 0;
}

} // namespace

// Runs one plain projection of the samples, then iterations - 1 rounds of attraction plus
// repulsion scaled by mu. Returns 0 on success, kLopTooFewNeighbours when under half the samples
// could be projected, and -1 on ESC or an exception in a step. The grid and bounding box of src
// are rebuilt on the way.
int CQNLPtCloudFunc::LopFilter(CObjPtCloud* src, float sampleRadius, float h, float mu, int iterations,
                               CObjPtCloud* out)
{
    const int timer = m_pMonitor->StartTimer();
    // With unit normals 0.5 is the cosine of 60 degrees: only points whose normals differ by less
    // than about that from the sample's count as neighbours, which keeps opposite sides of a thin
    // wall apart.
    const float minDot = src->m_bHasNormals ? 0.5f : -1.0f;
    // theta(r) = exp(-r^2 / (h/4)^2).
    const float h4 = h / 4.0f;
    // For h = 4 this gives h4 = 1 and inv = 1, so the weight falls from 1 at the sample to
    // exp(-16), about 1e-7, at distance h. Cutting the search off at h therefore loses almost
    // nothing.
    const float inv = 1.0f / (h4 * h4);
    auto theta = [inv](float r) { return std::exp(-r * r * inv); };
    src->CalcBoundingBox();
    src->UpdateGrid(3.0f * src->GetAvgPointDistance());

    CObjPtCloud X;
    SpaceSampleWithNormals(src, &X, sampleRadius, 1, minDot);
    *out = X;
    const int threads = omp_get_max_threads();
    m_pMonitor->Log(StrFormat("LOP: %d threads\n", threads));
    const int count = X.GetNumPoints();
    const CQNLCloudGrid& sourceGrid = *src->GetGrid();

    // Projection of the first samples onto the source.
    std::atomic<int> projected{0};
    // The step reads X and writes only element i of out, so the threads never touch the same
    // point. A sample that returns early keeps the position copied from X and is not counted as
    // projected.
    bool ok = ForEachSample(threads, count, [&](int i, std::vector<CQNLPt*>& found) {
        const CQNLPt& s = X.m_Points[i];
        Neighbours(sourceGrid, s, h, minDot, found);
        if (found.size() < 2)
            return;
        float sum[3] = {0.0f, 0.0f, 0.0f}, w = 0.0f;
        for (const CQNLPt* p : found) {
            const float t = theta(Distance(s, *p));
            sum[0] += t * p->x, sum[1] += t * p->y, sum[2] += t * p->z;
            w += t;
        }
        if (w == 0.0f)
            return;
        CQNLPt& o = out->m_Points[i];
        o.x = sum[0] / w, o.y = sum[1] / w, o.z = sum[2] / w;
        ++projected;
    });
    // Exactly half is enough: of 10 samples, 5 projected ones pass and 4 do not.
    if (!ok || projected < 0.5 * count) {
        out->Clear();
        QnlProgress().SetProgress(0);
        return ok ? kLopTooFewNeighbours : -1;
    }
    out->CalcBoundingBox();
    // The points have moved, so the stored average distance no longer holds; a negative value
    // marks it as not computed.
    out->m_fAvgPointDistance = -1.0f;

    // The projection above counts as the first iteration. With iterations = 5, k runs from 1 to 4
    // and progress shows 250, 500, 750 and 1000; with 1 the loop is skipped, so the division by
    // iterations - 1 never meets zero.
    for (int k = 1; k <= iterations - 1 && ok; ++k) {
        // The iterations as progress; ESC stops the filter with nothing made.
        if (QnlProgress().SetProgress(
                static_cast<int>(static_cast<float>(k) / static_cast<float>(iterations - 1) * 1000.0f))) {
            out->Clear();
            QnlProgress().SetProgress(0);
            return -1;
        }
        // X holds the positions of the previous round while out receives the new ones. Every
        // sample thus sees the same state, and the result does not depend on the order in which
        // threads work. The grid has to be rebuilt after the copy because the samples have moved.
        X = *out;
        X.CalcBoundingBox();
        X.UpdateGrid(1.1f * h);
        const CQNLCloudGrid& sampleGrid = *X.GetGrid();
        ok = ForEachSample(threads, count, [&](int i, std::vector<CQNLPt*>& found) {
            const CQNLPt& s = X.m_Points[i];
            // Attraction to the source: weights theta(r) / r (0 at distance 0).
            float A[3] = {s.x, s.y, s.z};
            Neighbours(sourceGrid, s, h, minDot, found);
            if (found.size() >= 2) {
                float sum[3] = {0.0f, 0.0f, 0.0f}, w = 0.0f;
                for (const CQNLPt* p : found) {
                    const float r = Distance(s, *p);
                    const float a = r > 0.0f ? theta(r) / r : 0.0f;
                    sum[0] += a * p->x, sum[1] += a * p->y, sum[2] += a * p->z;
                    w += a;
                }
                if (w > 0.0f)
                    A[0] = sum[0] / w, A[1] = sum[1] / w, A[2] = sum[2] / w;
            }
            // Repulsion from the other samples: weights theta(r) / r^5 (0 at distance 0).
            float R[3] = {0.0f, 0.0f, 0.0f};
            Neighbours(sampleGrid, s, h, minDot, found);
            if (found.size() >= 2) {
                float sum[3] = {0.0f, 0.0f, 0.0f}, w = 0.0f;
                for (const CQNLPt* q : found) {
                    // The sample grid hands out pointers into X.m_Points, and s refers to an
                    // element there, so comparing addresses finds the sample itself.
                    if (q == &s)
                        continue;
                    const float r = Distance(s, *q);
                    if (r <= 0.0f)
                        continue;
                    const float r2 = r * r;
                    // Halving the distance raises the 1 / r^5 factor 32 times, so the closest
                    // samples dominate the mean.
                    const float b = theta(r) / r * (1.0f / (r2 * r2));
                    sum[0] += b * (s.x - q->x), sum[1] += b * (s.y - q->y), sum[2] += b * (s.z - q->z);
                    w += b;
                }
                // R is a weighted mean of offsets, not a sum. A single neighbour 0.2 away along x
                // gives R = (0.2, 0, 0) whatever its weight, and mu = 0.3 then moves the sample
                // 0.06 away from it.
                if (w > 0.0f)
                    R[0] = sum[0] / w, R[1] = sum[1] / w, R[2] = sum[2] / w;
            }
            CQNLPt& o = out->m_Points[i];
            o.x = A[0] + mu * R[0], o.y = A[1] + mu * R[1], o.z = A[2] + mu * R[2];
        });
        out->CalcBoundingBox();
        out->m_fAvgPointDistance = -1.0f;
    }
    QnlProgress().SetProgress(0);
    if (!ok)
        return -1;
    m_pMonitor->LogElapsed(timer, "LOP");
    out->m_bHasNormals = src->m_bHasNormals;
    return 0;
}
