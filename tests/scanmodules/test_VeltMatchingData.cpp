// The Velt matching data on fixtures built in code: the overlap minimum, the pair threshold
// that decides which pairs are projected after the first iteration, parts of chained and of
// separate scans, a target that is not a cloud, and the solution applied about the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltMatchingData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A flat patch of nx x ny points spaced 1 apart from (x0, y0) at height z, normals +z.
std::unique_ptr<CObjPtCloud> Patch(int nx, int ny, float x0, float y0, float z = 0.0f)
{
    auto cloud = std::make_unique<CObjPtCloud>();
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            CQNLPt p;
            p.x = x0 + static_cast<float>(i);
            p.y = y0 + static_cast<float>(j);
            p.z = z;
            p.nz = 1.0f;
            cloud->AddPoint(p);
        }
    cloud->m_bHasNormals = true;
    cloud->CalcBoundingBox();
    return cloud;
}

} // namespace

// Sample size 50: pair threshold 15 coordinates. Scan B lies with 5 points over A, scan C with
// 4: both are stored at the first iteration, only (A, B) is flagged and projected later. An
// overlap minimum of 1 still needs 3 pairs.
TEST(VeltMatchingData, PairThresholdDecidesWhichPairsAreProjectedAgain)
{
    auto a = Patch(20, 20, 0, 0);
    auto b = Patch(5, 1, 2.2f, 3.3f, 0.4f);
    auto c = Patch(4, 1, 12.2f, 15.3f, 0.4f);
    auto d = Patch(2, 1, 2.2f, 10.3f, 0.4f); // two pairs only: below the minimum of 3
    CVeltMatchingData data;
    data.PrepareClouds({a.get(), b.get(), c.get(), d.get()}, 50, 1, false);
    EXPECT_EQ(data.m_nMinPairs, 3);
    EXPECT_EQ(data.m_nPairThreshold, 15);
    EXPECT_EQ(b->m_nScanId, -1) << "the scans are not changed";
    // The samples are the program's random choice for a cloud of that size.
    CObjPtCloud expected;
    CQNLEditFunc().RandomSample(a.get(), &expected, 50);
    ASSERT_EQ(data.m_Records[0].sample->GetNumPoints(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(data.m_Records[0].sample->m_Points[i].x, expected.m_Points[i].x) << i;
        EXPECT_EQ(data.m_Records[0].sample->m_Points[i].y, expected.m_Points[i].y) << i;
    }
    data.SetSearchRadii(2.0f);
    EXPECT_EQ(data.FindProjections(true), 4) << "(5 + 4) / 2";
    ASSERT_NE(data.m_Projections.Get(0, 1), nullptr);
    ASSERT_NE(data.m_Projections.Get(0, 2), nullptr);
    EXPECT_EQ(data.m_Projections.Get(0, 3), nullptr);
    EXPECT_EQ(data.m_Projections.Get(1, 0), nullptr) << "one direction only";
    EXPECT_EQ(data.m_Projections.Get(0, 1)->targetPoints.size(), 15u);
    EXPECT_EQ(data.m_OverlapFlags.At(0, 1), 1);
    EXPECT_EQ(data.m_OverlapFlags.At(0, 2), 0);
    // The feet lie on A's plane under B's points.
    const std::vector<float>& feet = data.m_Projections.Get(0, 1)->targetPoints;
    EXPECT_FLOAT_EQ(feet[0], 2.2f);
    EXPECT_FLOAT_EQ(feet[2], 0.0f);

    EXPECT_EQ(data.FindProjections(false), 5);
    EXPECT_NE(data.m_Projections.Get(0, 1), nullptr);
    EXPECT_EQ(data.m_Projections.Get(0, 2), nullptr) << "never projected again";
    EXPECT_EQ(data.m_OverlapFlags.At(0, 1), 1);
}

// Only (1, 2) and (2, 3) overlap: one part of three scans with scan 1 as its reference; two
// separate pairs form two parts with their own references; a mesh as target takes no
// projection and has no sample.
TEST(VeltMatchingData, PartsOfChainedAndSeparateScans)
{
    auto s1 = Patch(10, 10, 0, 0);
    auto s2 = Patch(10, 10, 8, 0, 0.2f);
    auto s3 = Patch(10, 10, 16, 0, 0.4f);
    auto far1 = Patch(10, 10, 100, 0);
    auto far2 = Patch(10, 10, 105, 0, 0.1f);
    {
        CVeltMatchingData data;
        data.PrepareClouds({s1.get(), s2.get(), s3.get()}, 300, 3, false);
        data.SetSearchRadii(1.5f);
        data.FindProjections(true);
        ASSERT_EQ(data.BuildParts(), 1);
        EXPECT_EQ(data.m_Parts[0].cloudIndices, (std::vector<int>{0, 1, 2}));
        const CQNLMatchMatrix* m = data.GetPartMatrix(0);
        EXPECT_NE(m->Get(0, 1), nullptr);
        EXPECT_NE(m->Get(1, 2), nullptr);
        EXPECT_EQ(m->Get(0, 2), nullptr);
        EXPECT_EQ(m->Get(1, 0), nullptr);
        EXPECT_THROW(data.GetPartMatrix(1), std::out_of_range);
        CMonitorLogCapture log;
        data.LogProjections();
        data.LogParts();
        EXPECT_NE(log.Text().find("Onto 1: 2 ("), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("Part 0: 1 2 3 \n\nMatrix:\nXXX\t"), std::string::npos) << log.Text();
    }
    {
        CVeltMatchingData data;
        data.PrepareClouds({s1.get(), far1.get(), s2.get(), far2.get()}, 300, 3, false);
        data.SetSearchRadii(1.5f);
        data.FindProjections(true);
        ASSERT_EQ(data.BuildParts(), 2);
        EXPECT_EQ(data.m_Parts[0].cloudIndices, (std::vector<int>{0, 2}));
        EXPECT_EQ(data.m_Parts[1].cloudIndices, (std::vector<int>{1, 3}));
        // A solution moves the second scan of each part, never the references.
        CMathFloatVector shift(6);
        shift.SetZero();
        shift[2] = 1.0f;
        const float z0 = data.m_Records[1].sample->m_Points[0].z, z3 = data.m_Records[3].sample->m_Points[0].z;
        data.ApplySolution(1, shift);
        EXPECT_EQ(data.m_Records[1].sample->m_Points[0].z, z0);
        EXPECT_FLOAT_EQ(data.m_Records[3].sample->m_Points[0].z, z3 + 1.0f);
    }
    {
        CObjTriMesh mesh;
        MakeSheet(mesh, 10, 10, 1.0f);
        CVeltMatchingData data;
        data.PrepareClouds({&mesh, s1.get()}, 300, 3, false);
        EXPECT_EQ(data.m_Records[0].sample, nullptr);
        EXPECT_EQ(data.m_Records[0].cloud, nullptr);
        data.SetSearchRadii(1.5f);
        EXPECT_EQ(data.FindProjections(true), 0);
        EXPECT_EQ(data.m_Projections.Get(0, 1), nullptr);
        EXPECT_EQ(data.BuildParts(), 0);
    }
}

// The six values turn the sample by Rz Ry Rx about the common centre, then shift it; the
// transforms of the records do what was done to their samples.
TEST(VeltMatchingData, SolutionTurnsAboutTheCentreAndAccumulates)
{
    auto s1 = Patch(10, 10, 0, 0);
    auto s2 = Patch(10, 10, 4, 0, 0.1f);
    CVeltMatchingData data;
    data.PrepareClouds({s1.get(), s2.get()}, 30, 3, false);
    EXPECT_FLOAT_EQ(data.m_Centre[0], (4.5f + 8.5f) / 2);
    EXPECT_FLOAT_EQ(data.m_Centre[2], 0.05f);
    data.SetSearchRadii(2.0f);
    data.FindProjections(true);
    ASSERT_EQ(data.BuildParts(), 1);
    const std::vector<CQNLPt> before = data.m_Records[1].sample->m_Points;
    CMathFloatVector step(6);
    const float values[6] = {0.5f, -0.2f, 0.1f, 0.3f, -0.2f, 0.25f};
    for (int k = 0; k < 6; ++k)
        step[k] = values[k];
    data.ApplySolution(0, step);
    data.ApplySolution(0, step);
    CMathFloatMatrix D(3, 3);
    D.SetRotation(values[3], values[4], values[5]);
    float transforms[24];
    data.GetTransforms(transforms);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(transforms[k], (k == 0 || k == 4 || k == 8) ? 1.0f : 0.0f) << "the reference stays";
    const float* T = transforms + 12;
    const float* c = data.m_Centre;
    for (size_t i = 0; i < before.size(); ++i) {
        // Twice: p -> D (p - c) + c + s.
        float p[3] = {before[i].x, before[i].y, before[i].z};
        for (int round = 0; round < 2; ++round) {
            const float v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
            for (int r = 0; r < 3; ++r)
                p[r] = D(r, 0) * v[0] + D(r, 1) * v[1] + D(r, 2) * v[2] + c[r] + values[r];
        }
        const CQNLPt& q = data.m_Records[1].sample->m_Points[i];
        EXPECT_NEAR(q.x, p[0], 1e-4f);
        EXPECT_NEAR(q.y, p[1], 1e-4f);
        EXPECT_NEAR(q.z, p[2], 1e-4f);
        // The transform array (rotation column by column) maps the start onto the moved point.
        const float* s = &before[i].x;
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(T[r] * s[0] + T[3 + r] * s[1] + T[6 + r] * s[2] + T[9 + r], p[r], 1e-4f);
    }
    // Rz Ry Rx: the x turn acts first.
    const float cz = std::cos(values[5]), sz = std::sin(values[5]);
    const float cy = std::cos(values[4]), sy = std::sin(values[4]);
    EXPECT_NEAR(D(0, 0), cz * cy, 1e-6f);
    EXPECT_NEAR(D(1, 0), sz * cy, 1e-6f);
    EXPECT_NEAR(D(2, 0), -sy, 1e-6f);
}
