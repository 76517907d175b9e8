// Registration data on a real scan: the iterations' tracked mesh search against the plain grid
// search, on one thread and on several.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "geometry/grids/CQNLTrackedClosest.h"
#include "objects/CObjPtCloud.h"
#include "registration/CQNLCorrespondenceSearch.h"
#include "registration/CQNLMatchingFunc.h"
#include "registration/CRegiMatchingData.h"
#include "registration/CStorePtrMatrix.h"
#include "tests/registration/RegistrationFixture.h"

using namespace regtest;

namespace {

// Every vertex of the sample (the random sample of this size is the whole cloud).
constexpr int kWholeCloud = 1 << 30;

struct CRun {
    std::vector<int> pairs;
    std::vector<float> transform = std::vector<float>(12);
    long long listAnswers = 0, queries = 0;
};

// Iterations of the best fit with every vertex of the moved scan as sample; the pairs come
// from FindProjections (tracked) or from the plain search of the same sample.
CRun Iterate(CMovedScan& c, int iterations, bool tracked)
{
    CObjPtCloud moved;
    for (const CQNLPt& p : c.measured.m_Points)
        moved.AddPoint(p);
    moved.CalcBoundingBox();
    CRegiMatchingData data;
    data.PrepareClouds(&c.nominal, {&moved}, kWholeCloud, 15, false);
    data.SetSearchRadii(10.0f);
    data.m_Records[0].tracked = std::make_unique<CQNLTrackedClosest>();
    data.m_Records[0].tracked->m_bStatistics = true;
    CQNLMatchingFunc solver;
    CRun run;
    for (int it = 0; it < iterations; ++it) {
        if (tracked) {
            run.pairs.push_back(data.FindProjections());
        } else {
            std::vector<float> samples, targets;
            CQNLCorrespondenceSearch plain;
            run.pairs.push_back(plain.Find(&c.nominal, *data.m_Records[0].sample, nullptr, nullptr,
                                           data.m_SearchRadii[0], 0.0f, 0.0f, false, samples, targets));
            auto* sampleVector = new CMathFloatVector(static_cast<int>(samples.size()));
            auto* targetVector = new CMathFloatVector(static_cast<int>(targets.size()));
            data.BuildMatchVectors(samples, targets, *sampleVector, *targetVector);
            data.GetMatchMatrix()->DeleteElements();
            data.GetMatchMatrix()->Set(0, 1, new CQNLMatchMatrixElement(targetVector, sampleVector));
        }
        run.queries += data.m_Records[0].sample->GetNumPoints();
        CMathFloatVector parameters(6);
        solver.SolveTransforms(data.GetMatchMatrix(), parameters, nullptr);
        data.ApplySolution(parameters);
    }
    data.GetTransforms(run.transform.data());
    run.listAnswers = data.m_Records[0].tracked->GetListAnswers();
    return run;
}

} // namespace

// The tracked search repeats exactly on any thread count and follows the plain search: pair
// counts within a small share (they differ only where triangles measure within rounding of
// each other) and the same motion, while most of its queries are answered from the lists.
TEST(RegiMatchingData, TrackedSearchRepeatsOnAnyThreadCountAndFollowsThePlainSearch)
{
    QNL_REQUIRE_SHARED_DATA();
    CMovedScan c("lower_full_16k.ply");
    const int threads = omp_get_max_threads();
    std::vector<CRun> runs;
    for (int n : {1, 4}) {
        omp_set_num_threads(n);
        runs.push_back(Iterate(c, 60, true));
    }
    const CRun plain = Iterate(c, 60, false);
    omp_set_num_threads(threads);
    EXPECT_EQ(runs[1].pairs, runs[0].pairs);
    EXPECT_EQ(runs[1].transform, runs[0].transform);
    EXPECT_GT(runs[0].listAnswers, runs[0].queries / 2) << "of " << runs[0].queries;
    for (size_t it = 0; it < plain.pairs.size(); ++it)
        EXPECT_NEAR(runs[0].pairs[it], plain.pairs[it], 0.02 * plain.pairs[it]) << "iteration " << it;
    float R[9], Rp[9], rms, largest, rmsPlain, largestPlain;
    RowsOf(runs[0].transform.data(), R);
    RowsOf(plain.transform.data(), Rp);
    RecoveryError(c.scan, c.motion, R, runs[0].transform.data() + 9, rms, largest);
    RecoveryError(c.scan, c.motion, Rp, plain.transform.data() + 9, rmsPlain, largestPlain);
    EXPECT_LT(rms, 1e-3f);
    EXPECT_NEAR(rms, rmsPlain, 1e-4f);
}

// A long run ends in steps far smaller than the rounding of the sample's float coordinates: the
// sample must still be its transform's image of the points it was taken from (within that
// rounding), or the solver, seeing points that did not move, asks for the same step again and
// the transform runs off while the pairs stay calm.
TEST(RegiMatchingData, SampleFollowsItsTransformThroughStepsBelowTheRounding)
{
    CObjPtCloud reference, moving;
    const float points[][3] = {{21.3f, -17.9f, 25.4f}, {-28.7f, 19.2f, 22.6f}, {24.1f, 26.8f, -18.3f},
                               {-19.5f, -23.4f, -27.1f}, {0.5f, 30.2f, 17.7f}};
    for (const auto& q : points) {
        CQNLPt p;
        p.x = q[0], p.y = q[1], p.z = q[2];
        reference.AddPoint(p);
        moving.AddPoint(p);
    }
    reference.CalcBoundingBox();
    moving.CalcBoundingBox();
    CRegiMatchingData data;
    data.PrepareClouds(&reference, {&moving}, kWholeCloud, 3, false);
    const std::vector<CQNLPt> taken = data.m_Records[0].sample->m_Points;
    ASSERT_EQ(taken.size(), std::size(points));

    // One large step, then 400 of 2e-7 mm and 1e-8 rad (about a tenth of the rounding at 30 mm).
    CMathFloatVector step(6);
    const float first[6] = {0.3f, -0.4f, 0.1f, 0.01f, -0.02f, 0.03f};
    for (int k = 0; k < 6; ++k)
        step[k] = first[k];
    data.ApplySolution(step);
    const float tiny[6] = {2e-7f, -2e-7f, 1e-7f, 1e-8f, 0.0f, -1e-8f};
    for (int k = 0; k < 6; ++k)
        step[k] = tiny[k];
    for (int it = 0; it < 400; ++it)
        data.ApplySolution(step);

    std::vector<float> transform(12);
    data.GetTransforms(transform.data());
    float R[9];
    RowsOf(transform.data(), R);
    for (size_t i = 0; i < taken.size(); ++i) {
        const float* p = &taken[i].x;
        const CQNLPt& s = data.m_Records[0].sample->m_Points[i];
        const float moved[3] = {s.x, s.y, s.z};
        for (int r = 0; r < 3; ++r) {
            const double image = R[3 * r] * double(p[0]) + R[3 * r + 1] * double(p[1]) + R[3 * r + 2] * double(p[2]) +
                                 transform[9 + r];
            EXPECT_NEAR(moved[r], image, 1e-5) << "point " << i << ", coordinate " << r;
        }
    }
}
