// The matching and cloud processing of CPlenk_Main.

#include "scanmodules/CPlenk_Main.h"

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"
#include "scanmodules/plenk/CPlenk_Matching.h"
#include "scanmodules/plenk/CPlenk_Tools.h"

namespace {

// The fixed parameters of the module's own matchings: search radius 10 average point
// distances, 200 samples, precision 4, at least 5 pairs, verbose.
constexpr float kSearchRadiusFactor = 10.0f;
// Both MatchObjects and ExecuteMatching reach the matcher through Match, so a change here affects
// both.
constexpr int kSampleSize = 200, kPreset = 4, kOverlapMinimum = 5;

void Status(const char* text) { QnlProgress().SetStatusText(text, 0); }

} // namespace

// Returns 0 on success and -1 on failure. The radius test is written as a negated comparison so
// that NaN is refused along with zero and negative values.
int CPlenk_Main::ProcessMergedCloud(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* result, float r,
                                    int smoothing)
{
    // A merge radius of 0 or less gives the merge grid no size.
    if (!(r > 0.0f))
        return -1;
    CPlenk_Tools tools;
    CObjPtCloud merged;
    m_pMonitor->Log("\n*** Merging:\n");
    Status("Merging scans...");
    // The second distance follows the merge radius: r = 0.05 passes 0.05 and 0.15.
    if (tools.DoMergeScansEx(clouds, &merged, r, 3.0f * r) != 0)
        return -1;
    m_pMonitor->LogFormat("Merge radius: %f\n", r);
    m_pMonitor->LogFormat("Merged cloud contains %d points\n\n", merged.GetNumPoints());
    return FinishMergedCloud(&merged, result, smoothing);
}

// Runs filter, sampling and smoothing with two buffers in turn, so the caller's mergedCloud is
// overwritten: after the sampling step it holds the sampled cloud, not the merged one. The result
// is not written before the smoothing step.
int CPlenk_Main::FinishMergedCloud(CObjPtCloud* mergedCloud, CObjPtCloud* result, int smoothing)
{
    CPlenk_Tools tools;
    CObjPtCloud& merged = *mergedCloud;
    CObjPtCloud filtered;
    m_pMonitor->Log("*** Filtering:\n");
    Status("Filtering cloud...");
    if (CPlenk_FilterArtefacts().FilterCloud(&merged, &filtered) != 0)
        return -1;
    m_pMonitor->LogFormat("Filtered cloud contains %d points\n\n", filtered.GetNumPoints());
    // An empty cloud has no point spacing from which to derive the sample radius below.
    if (filtered.GetNumPoints() == 0)
        return -1;
    merged.Clear();
    // Clearing a vector keeps its capacity, so this asks for the memory back before the buffer is
    // filled with the smaller sample.
    merged.m_Points.shrink_to_fit();

    m_pMonitor->Log("*** Sampling:\n");
    Status("Sampling cloud...");
    const float d = filtered.GetAvgPointDistance();
    if (tools.SampleCloudOf(&filtered, &merged, d) != 0)
        return -1;
    m_pMonitor->LogFormat("Sample radius: %f * %f = %f\n", 1.0, d, d);
    m_pMonitor->LogFormat("Sampled cloud contains %d points\n\n", merged.GetNumPoints());
    filtered.Clear();
    filtered.m_Points.shrink_to_fit();

    m_pMonitor->Log("*** Smoothing:\n");
    // Zero or a negative level skips smoothing and copies the sampled cloud unchanged.
    if (smoothing <= 0) {
        result->Clear();
        *result = merged;
        m_pMonitor->Log("No smoothing\n\n");
        return 0;
    }
    Status("Smoothing cloud...");
    // The spacing is measured again because sampling has changed it; d belongs to the filtered
    // cloud.
    const float e = merged.GetAvgPointDistance();
    // The level sets three things: radius factor, limit and maximum iterations. Level 5 gives
    // factor 0.3 * 5 + 2.4 = 3.9, limit 0.02 * 5 + 0.01 = 0.11 and 5 iterations; with e = 0.1 the
    // radius is 0.39.
    const float factor = 0.3f * static_cast<float>(smoothing) + 2.4f;
    const float limit = 0.02f * static_cast<float>(smoothing) + 0.01f;
    if (tools.SmoothCloudOf(&merged, result, factor * e, smoothing, limit) != 0)
        return -1;
    m_pMonitor->LogFormat("Smoothing radius: %f * %f = %f\n", factor, e, factor * e);
    m_pMonitor->LogFormat("Smoothing limited to %f in maximum %d iterations\n\n", limit, smoothing);
    return 0;
}

// Moves each cloud in place. The array must hold 12 floats per cloud, in the order of the clouds:
// nine for the rotation, column by column, then three for the translation.
void CPlenk_Main::ApplyTransforms(const std::vector<CObjPtCloud*>& clouds, const float* transforms)
{
    CQNLPtCloudFunc func;
    for (size_t i = 0; i < clouds.size(); ++i) {
        const float* T = transforms + 12 * i;
        float R[9];
        // Transposes the column-wise rotation into rows: R[1], row 0 and column 1, comes from
        // T[3].
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                R[3 * row + col] = T[3 * col + row];
        func.TransformCloud(clouds[i], clouds[i], R, T + 9);
    }
}

int CPlenk_Main::Match(const std::vector<CObjPtCloud*>& clouds, std::vector<float>& transforms, int& quality)
{
    Status("Matching scans...");
    transforms.assign(12 * clouds.size(), 0.0f);
    // A vector of derived pointers does not convert to one of base pointers, so the list is
    // rebuilt. It keeps the order, on which the pairing of transforms with clouds rests.
    const std::vector<CQNLObject*> objects(clouds.begin(), clouds.end());
    return CPlenk_Matching().Match(objects, kSearchRadiusFactor, kSampleSize, kPreset, kOverlapMinimum, true,
                                   transforms.data(), quality) < 0
               ? -1
               : 0;
}

// Aligns the clouds themselves and produces no merged cloud; the matching quality is dropped.
int CPlenk_Main::MatchObjects(const std::vector<CObjPtCloud*>& clouds)
{
    m_pMonitor->Log("*** ExecuteMatching ***\n");
    if (clouds.size() < 2) {
        m_pMonitor->Log("Error: Less than 2 objects to match\n");
        return -1;
    }
    std::vector<float> transforms;
    int quality = 0;
    if (Match(clouds, transforms, quality) != 0)
        return -1;
    ApplyTransforms(clouds, transforms.data());
    return 0;
}

// If matching fails, the clouds are left untransformed. If a later step fails, they stay moved,
// though the return value is -1 in both cases.
int CPlenk_Main::ExecuteMatching(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* result, float mergeRadius,
                                 int smoothing, int& quality)
{
    m_pMonitor->Log("*** ExecuteMatching ***\n");
    m_pMonitor->LogFormat("Real MergeRadius: %.5f\niSmoothing: %d\n", mergeRadius, smoothing);
    std::vector<float> transforms;
    if (Match(clouds, transforms, quality) != 0)
        return -1;
    // Must precede merging, which needs the scans in one common position.
    ApplyTransforms(clouds, transforms.data());
    return ProcessMergedCloud(clouds, result, mergeRadius, smoothing);
}
