// Multi-cloud matching data on fixtures built in code: masks, pair counts, projections and
// parts.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/CMathFloatVector.h"
#include "objects/CObjPtCloud.h"
#include "registration/CQNLMultiMatchingData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A cloud of count points 0.5 above the sheet's squares, spaced 1 apart along x at y = y0.
CObjPtCloud* Row(int count, float y0, float x0 = 0.3f)
{
    auto* cloud = new CObjPtCloud;
    for (int i = 0; i < count; ++i) {
        CQNLPt p;
        p.x = x0 + static_cast<float>(i);
        p.y = y0;
        p.z = 0.5f;
        cloud->AddPoint(p);
    }
    cloud->CalcBoundingBox();
    return cloud;
}

} // namespace

// Cloud 0 a mesh, clouds 1 and 2 rows of 7 and 8 points over it but far from each other:
// projections (0, 1) with 7 pairs and (0, 2) with 8, their average truncated to 7; all three
// form one part whose lowest cloud is fixed.
TEST(MultiMatchingData, AveragePairCountIsTruncatedAndPartsAreConnectedGroups)
{
    MeshTestDocument();
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20, 1.0f);
    std::unique_ptr<CObjPtCloud> a(Row(7, 2.2f)), b(Row(8, 15.2f));
    // A fourth cloud far away takes part in nothing.
    std::unique_ptr<CObjPtCloud> lone(Row(5, 0.0f, 500.0f));
    sheet.m_nScanId = 0x138; // low byte 0x38
    a->m_nScanId = -1;       // mask 0xFF
    b->m_nScanId = 0;
    lone->m_nScanId = 0;
    CQNLMultiMatchingData data;
    data.PrepareClouds({&sheet, a.get(), b.get(), lone.get()}, 1.0f, 200, 0, false);
    EXPECT_EQ(data.m_nMinPairs, 3);
    EXPECT_EQ(data.m_Records[0].mask, 0x38);
    EXPECT_EQ(data.m_Records[1].mask, 0xFF);
    data.SetSearchRadii(2.0f);
    EXPECT_EQ(data.FindProjections(false), 7);
    ASSERT_NE(data.m_Projections.Get(0, 1), nullptr);
    EXPECT_EQ(data.m_Projections.Get(0, 1)->targetPoints.size(), 21u);
    EXPECT_EQ(data.m_Projections.Get(0, 2)->targetPoints.size(), 24u);
    EXPECT_EQ(data.m_Projections.Get(1, 0), nullptr);
    EXPECT_EQ(data.m_Projections.Get(1, 2), nullptr);

    ASSERT_EQ(data.BuildParts(), 1);
    EXPECT_EQ(data.m_Parts[0].cloudIndices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(data.m_Parts[0].masks, (std::vector<uint8_t>{0x38, 0xFF, 0}));
    EXPECT_EQ(data.m_Records[2].partIndex, 2);
    EXPECT_EQ(data.m_Records[3].partIndex, -1);
    const CQNLMatchMatrix* m = data.GetPartMatrix(0);
    ASSERT_NE(m->Get(0, 2), nullptr);
    EXPECT_EQ(m->Get(0, 2)->m_pFirst->GetSize(), 24);
    EXPECT_EQ(m->Get(2, 0), nullptr);
    EXPECT_THROW(data.GetPartMatrix(1), std::out_of_range);

    // The solution of the part moves cloud 2 (position 2), never cloud 0.
    CMathFloatVector solution(12);
    solution[6] = 1.0f;
    const float before0 = data.m_Records[0].sample->m_Points[0].x;
    const float before2 = data.m_Records[2].sample->m_Points[0].x;
    data.ApplySolution(0, solution);
    EXPECT_EQ(data.m_Records[0].sample->m_Points[0].x, before0);
    EXPECT_FLOAT_EQ(data.m_Records[2].sample->m_Points[0].x, before2 + 1.0f);
    float transforms[48];
    data.GetTransforms(transforms);
    EXPECT_FLOAT_EQ(transforms[24 + 9], 1.0f);
    EXPECT_EQ(transforms[9], 0.0f);

    CMonitorLogCapture log;
    data.LogProjections();
    data.LogParts();
    EXPECT_TRUE(log.Has("Onto 1: 2 (7 Pts) 3 (8 Pts) \n")) << log.Text();
    EXPECT_TRUE(log.Has("Part 0: 1 2 3 \n\nMatrix:\nXXX\t21\t24\t\nXXX\tXXX\tXXX\t\n")) << log.Text();
}

TEST(MultiMatchingData, SingleProjectionsSearchNeighboursAndCloseTheRing)
{
    MeshTestDocument();
    CObjTriMesh s0, s1, s2;
    MakeSheet(s0, 10, 10, 1.0f, 0.0f);
    MakeSheet(s1, 10, 10, 1.0f, 0.01f);
    MakeSheet(s2, 10, 10, 1.0f, 0.02f);
    for (CObjTriMesh* s : {&s0, &s1, &s2})
        s->m_nScanId = 0;
    {
        CQNLMultiMatchingData data;
        data.PrepareClouds({&s0, &s1}, 1.0f, 200, 3, false);
        data.SetSearchRadii(3.0f);
        EXPECT_GT(data.FindProjections(true), 0);
        EXPECT_NE(data.m_Projections.Get(0, 1), nullptr);
    }
    {
        CQNLMultiMatchingData data;
        data.PrepareClouds({&s0, &s1, &s2}, 1.0f, 200, 3, false);
        data.SetSearchRadii(3.0f);
        EXPECT_GT(data.FindProjections(true), 0);
        EXPECT_NE(data.m_Projections.Get(0, 1), nullptr);
        EXPECT_NE(data.m_Projections.Get(1, 2), nullptr);
        EXPECT_NE(data.m_Projections.Get(0, 2), nullptr); // the ring's closing pair
    }
    {
        CQNLMultiMatchingData data;
        data.PrepareClouds({&s0}, 1.0f, 200, 3, false);
        data.SetSearchRadii(3.0f);
        EXPECT_EQ(data.FindProjections(true), 0);
        EXPECT_EQ(data.BuildParts(), 0);
    }
}

// Steps smaller than the samples' rounding still move them: after one large step and 400 of
// 1e-7 mm (under half the float spacing at the row's coordinates) each sample point is its
// accumulated transform's image of where it was taken.
TEST(MultiMatchingData, SampleFollowsItsTransformThroughStepsBelowTheRounding)
{
    MeshTestDocument();
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20, 1.0f);
    std::unique_ptr<CObjPtCloud> row(Row(7, 2.2f));
    CQNLMultiMatchingData data;
    data.PrepareClouds({&sheet, row.get()}, 1.0f, 200, 0, false);
    data.SetSearchRadii(2.0f);
    ASSERT_GT(data.FindProjections(false), 0);
    ASSERT_EQ(data.BuildParts(), 1);
    const std::vector<CQNLPt> taken = data.m_Records[1].sample->m_Points;
    ASSERT_EQ(taken.size(), 7u);

    CMathFloatVector step(6);
    const float first[6] = {0.3f, -0.4f, 0.1f, 0.01f, -0.02f, 0.03f};
    for (int k = 0; k < 6; ++k)
        step[k] = first[k];
    data.ApplySolution(0, step);
    const float tiny[6] = {1e-7f, -1e-7f, 1e-7f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 6; ++k)
        step[k] = tiny[k];
    for (int it = 0; it < 400; ++it)
        data.ApplySolution(0, step);

    float transforms[24];
    data.GetTransforms(transforms);
    const float* t = transforms + 12; // column by column, then the translation
    for (size_t i = 0; i < taken.size(); ++i) {
        const float* p = &taken[i].x;
        const CQNLPt& s = data.m_Records[1].sample->m_Points[i];
        const float moved[3] = {s.x, s.y, s.z};
        for (int r = 0; r < 3; ++r) {
            const double image = t[r] * double(p[0]) + t[3 + r] * double(p[1]) + t[6 + r] * double(p[2]) + t[9 + r];
            EXPECT_NEAR(moved[r], image, 1e-5) << "point " << i << ", coordinate " << r;
        }
    }
}
