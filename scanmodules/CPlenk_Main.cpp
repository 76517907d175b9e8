// Matching and merging of scan clouds for the patch stitching.

#include <algorithm>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "registration/CQNLRegiMatching.h"
#include "scanmodules/CPlenk_Main.h"

namespace {
// Best fit: search radius 3 x the average point distance, up to 1000 samples and 100
// iterations, at least 10 pairs.
constexpr float kSearchRadiusFactor = 3.0f;
constexpr int kSampleSize = 1000, kMaxIterations = 100, kMinPairs = 10;
} // namespace

int CPlenk_Main::MatchObjects(const std::vector<CObjPtCloud*>& clouds)
{
    if (clouds.size() < 2)
        return -1;
    CObjPtCloud* reference = clouds[0];
    for (size_t i = 1; i < clouds.size(); ++i) {
        CQNLRegiMatching matching;
        float R[9], t[3], distance = 0.0f;
        int pairs = 0;
        if (matching.BestFitTransform(reference, {clouds[i]}, kSearchRadiusFactor, kSampleSize, kMaxIterations,
                                      kMinPairs, 2, distance, pairs, R, t) != 0)
            return -1;
        for (CQNLPt& p : clouds[i]->m_Points) {
            const float position[3] = {p.x, p.y, p.z}, normal[3] = {p.nx, p.ny, p.nz}, none[3] = {0, 0, 0};
            float moved[3], turned[3];
            m_pMath->TransformPoint(position, moved, R, t);
            m_pMath->TransformPoint(normal, turned, R, none);
            p.x = moved[0], p.y = moved[1], p.z = moved[2];
            p.nx = turned[0], p.ny = turned[1], p.nz = turned[2];
        }
        clouds[i]->DeleteGrid();
        clouds[i]->CalcBoundingBox();
    }
    return 0;
}

int CPlenk_Main::ProcessMergedCloud(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* out, float mergeRadius,
                                    int smoothingIterations)
{
    auto all = std::make_unique<CObjPtCloud>();
    float spacing = 0.0f;
    int counted = 0;
    for (CObjPtCloud* cloud : clouds) {
        if (cloud->GetNumPoints() == 0)
            continue;
        all->m_Points.insert(all->m_Points.end(), cloud->m_Points.begin(), cloud->m_Points.end());
        if (cloud->GetNumPoints() > 1) {
            spacing += cloud->GetAvgPointDistance();
            ++counted;
        }
    }
    if (all->GetNumPoints() == 0)
        return -1;
    all->m_bHasNormals = true;
    all->CalcBoundingBox();
    if (mergeRadius <= 0.0f)
        mergeRadius = counted > 0 ? spacing / static_cast<float>(counted) : all->GetAvgPointDistance();

    CQNLPtCloudFunc func;
    auto merged = std::make_unique<CObjPtCloud>();
    func.SpaceSample(all.get(), merged.get(), mergeRadius, 1, 3);
    all.reset();
    merged->m_bHasNormals = true;
    merged->CalcBoundingBox();

    // Outlier filter: connected parts (steps of two merge radii) below the minimum size go.
    if (m_nMinPartSize != 0 && merged->GetNumPoints() > 0) {
        std::vector<CObjPtCloud*> parts;
        func.SplitIntoClusters(merged.get(), parts, 2.0f * mergeRadius);
        int limit = m_nMinPartSize;
        if (limit < 0)
            for (const CObjPtCloud* part : parts)
                limit = std::max(limit, part->GetNumPoints());
        auto kept = std::make_unique<CObjPtCloud>();
        for (CObjPtCloud* part : parts) {
            if (part->GetNumPoints() >= limit)
                kept->m_Points.insert(kept->m_Points.end(), part->m_Points.begin(), part->m_Points.end());
            delete part;
        }
        kept->m_bHasNormals = true;
        kept->CalcBoundingBox();
        merged = std::move(kept);
    }
    if (merged->GetNumPoints() == 0)
        return -1;

    out->Clear();
    if (smoothingIterations > 0) {
        const float radius = 3.5f * merged->GetAvgPointDistance();
        CQNLSmoother().SmoothCloudWithNormals(merged.get(), out, radius, smoothingIterations, 0.05f, 1);
    } else {
        *out = *merged;
    }
    out->m_bHasNormals = true;
    out->CalcBoundingBox();
    out->m_fAvgPointDistance = -1.0f;
    return out->GetNumPoints() > 0 ? 0 : -1;
}
