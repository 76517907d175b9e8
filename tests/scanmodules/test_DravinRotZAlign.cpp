// The camera-displacement estimate of the Dravin module on turntable series shot in code from a
// real scan, the pairing of the scan angles and the filtered mean of the values.
#include <gtest/gtest.h>

#include <memory>

#include "scanmodules/dravin/CDravinRotScanning.h"
#include "scanmodules/dravin/CDravinRotZAlign.h"
#include "scanmodules/dravin/CDravinRotZAlignData.h"
#include "tests/scanmodules/ScanFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RotationSeries.h"

namespace {

// The displacement built into the simulated shots, and therefore the value that Align has to find
// again.
constexpr float kH = 0.8f;

// The lower jaw scan on the simulated turntable: the device installed and loaded, the shots
// owned by the fixture.
class RotationSeriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs; it then finds
        // an empty shot list.
        if (!scan_fixtures::ReadMesh("dental/lower_full_16k.stl", m_Mesh))
            GTEST_SKIP() << "the shared scans are not present";
        float box[6];
        m_Mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        // The middle of the box in x and y, but for z one limit of the box instead of its middle.
        const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, box[4]};
        // The device needs the centre, so it can only be made once the mesh is read, and it must
        // exist before the calibration is loaded.
        m_pDevice = std::make_unique<rotation_series::SimulatedTurntable>(centre);
        ASSERT_EQ(QnlLoadDravinCalibration(), 0);
    }
    void TearDown() override
    {
        for (CObjPtCloud* shot : m_Shots)
            delete shot;
    }
    // Meant for one call per test: the assignment replaces the list, and TearDown deletes only the
    // shots listed last. The returned reference is to the member, so it stays valid through the
    // test body.
    std::vector<CObjPtCloud*>& Shoot(const std::vector<int>& angles)
    {
        m_Shots = rotation_series::Shoot(m_Mesh, angles, kH, m_nX, m_nY);
        return m_Shots;
    }
    int m_nX = 720, m_nY = 540;
    CObjTriMesh m_Mesh;
    std::unique_ptr<rotation_series::SimulatedTurntable> m_pDevice;
    std::vector<CObjPtCloud*> m_Shots;
};

} // namespace

TEST_F(RotationSeriesTest, AlignFindsTheCameraDisplacement)
{
    CMonitorLogCapture log;
    const std::vector<CObjPtCloud*>& shots = Shoot(rotation_series::EveryThirtyDegrees());
    // Makes sure that each shot really saw the jaw, so a wrong estimate further down cannot stem
    // from nearly empty clouds.
    for (CObjPtCloud* shot : shots)
        ASSERT_GT(shot->GetNumPoints(), 1000) << shot->GetName();
    float d[3];
    m_pDevice->Direction(d);
    CDravinRotZAlign align;
    float h = 0.0f;
    ASSERT_EQ(align.Align(shots, 100, 3.5f, d, h), 0);
    EXPECT_NEAR(h, kH, 0.02f);
    EXPECT_TRUE(log.Has("\n*******  Rot-Z-Alignment\n\n*** Preparing clouds\n"));
    // The log counts scans from 1 but parts from 0. 330 degrees is 30 degrees the other way round,
    // which closes the ring, and all twelve scans end up in a single part.
    EXPECT_TRUE(log.Has("\nProjections:\nOnto 1: 2 (")) << "30 degrees apart are paired";
    EXPECT_TRUE(log.Has(" 12 (")) << "330 degrees apart are paired as well";
    EXPECT_TRUE(log.Has("\nParts:\nPart 0: 1 2 3 4 5 6 7 8 9 10 11 12 \n\nMatrix:\n"));
}

TEST_F(RotationSeriesTest, AnglesMoreThan45DegreesApartOrEqualAreNeverPaired)
{
    // Differences are taken around the circle: 0 to 90 is 90 degrees, 90 to 350 is 100, and 0 to
    // 350 is only 10. Just the last pair is within 45.
    const std::vector<CObjPtCloud*>& shots = Shoot({0, 90, 350});
    float d[3];
    m_pDevice->Direction(d);
    // Runs the stages one by one, each building on the one before: prepared clouds, then
    // projections, then parts.
    CDravinRotZAlignData data;
    data.m_bVerbose = false;
    data.PrepareClouds(shots, 50, 3.5f, d);
    std::vector<float> values;
    data.FindProjections(values);
    EXPECT_EQ(data.m_Projections.Get(0, 1), nullptr) << "0 and 90 degrees";
    EXPECT_EQ(data.m_Projections.Get(1, 2), nullptr) << "90 and 350 degrees";
    ASSERT_NE(data.m_Projections.Get(0, 2), nullptr) << "0 and 350 degrees";
    EXPECT_LE(values.size(), 50u) << "at most the pairs per scan pair";
    EXPECT_EQ(data.BuildParts(), 1);
    EXPECT_EQ(data.m_Records[1].partIndex, -1) << "the 90 degree scan is in no part";

    // Two scans at one angle: no pair at all.
    CMonitorLogCapture log;
    CDravinRotZAlign align;
    float h = 0.0f;
    // The same cloud twice gives an angle difference of 0, which is below 45 degrees but must not
    // count as a pair.
    const std::vector<CObjPtCloud*> same = {shots[0], shots[0]};
    EXPECT_EQ(align.Align(same, 50, 3.5f, d, h), -1);
    EXPECT_TRUE(log.Has("JUST SINGLE OBJECTS, NO MATCHING!!!!\n"));
    EXPECT_EQ(align.Align({shots[0], shots[1]}, 50, 3.5f, d, h), -1) << "0 and 90 degrees";
}

TEST(DravinRotZAlign, TheFilteredMeanTakesTheMiddleThird)
{
    struct Case {
        std::vector<float> values;
        int result;
        float h;
    };
    // The rows are unsorted, so the sorting has to happen inside the call. The upper position is
    // excluded: 1 .. 3 of the sorted six takes 2 and 3, whose mean is 2.5.
    const Case cases[] = {
        {{0.9f, 0.2f, 0.5f}, 0, 0.2f},                   // positions 0 .. 1: the smallest
        {{6, 1, 5, 2, 4, 3}, 0, 2.5f},                   // positions 1 .. 3
        {{0.4f, 0.1f}, -1, 0.0f},                        // fewer than 3
    };
    for (const Case& c : cases) {
        CDravinRotZAlignData data;
        data.m_Records.resize(2);
        std::vector<float> values = c.values;
        CDravinRotZAlign align;
        EXPECT_EQ(align.CalcFilteredDeltaH(data, values), c.result);
        EXPECT_FLOAT_EQ(data.m_Records[0].deltaH, c.h);
        EXPECT_FLOAT_EQ(data.m_Records[1].deltaH, c.h) << "every record holds h";
    }
}

TEST(DravinRotZAlign, AZeroCalibrationFindsNothingInsteadOfNaN)
{
    *GetRotScanStaticCell() = CDravinRotCalibration{};
    // Two identical 20 by 20 grids with 0.5 spacing; point 45 lies at (2.5, 1.0).
    CObjPtCloud a, b;
    for (int i = 0; i < 400; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i % 20) * 0.5f, p.y = static_cast<float>(i / 20) * 0.5f;
        a.AddPoint(p);
        b.AddPoint(p);
    }
    a.m_nScanId = 0;
    // 30 degrees apart is a permitted pair, so the failure cannot be put down to the angles.
    b.m_nScanId = 30;
    // A direction of length zero cannot be normalised; dividing by its length would spread NaN
    // through the estimate.
    const float d[3] = {0, 0, 0};
    CDravinRotZAlign align;
    align.m_bVerbose = false;
    // A start value other than 0 reveals any write to h by the failed call, and NaN would fail the
    // comparison too.
    float h = 1.5f;
    EXPECT_EQ(align.Align({&a, &b}, 20, 3.5f, d, h), -1);
    EXPECT_EQ(h, 1.5f);
}
