// The Velt pipelines on a series of ".3d" shots of a real scan, written with slightly wrong
// poses: the import (read, border weights, normals, pre-registration, cylinder cut), then
// "Matching" (33146) and "Meshing" (33147) through the dispatcher, which give one mesh within
// 0.05 mm of the scanned model; and the failing matching that leaves the scans where they were.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltMain.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/SectionContours.h"
#include "tests/support/VeltScanSeries.h"

using namespace velt_series;

namespace {

class VeltPipeline : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        VeltOptions& o = App().m_VeltOptions;
        o.Borderfilter = 5;
        o.CylBottom = -1000.0f;
        o.CylRad = 1000.0f;
        o.MergeRadius = 0.24f;
        o.Smoothing = 2;
        o.EnlHoles = 0.3f;
    }
    // Shoots the scan from the positions, writes the ".3d" files and imports each into the
    // document; the reference is the scan in the frame the first shot's pose gives the series.
    void ImportSeries(const char* file, const std::vector<std::pair<int, int>>& positions)
    {
        ReadScan(file, m_Source);
        m_Shots = ShootSeries(m_Source, positions);
        const std::filesystem::path dir = TestTempDir(std::string("velt-pipeline-") + file);
        for (size_t i = 0; i < m_Shots.size(); ++i) {
            const Pose written = ErrorOf(static_cast<int>(i)).After(m_Shots[i].pose);
            if (i == 0)
                m_Gauge = written.After(m_Shots[0].pose.Inverse());
            const std::string name = "shot" + std::to_string(i);
            const std::string path = (dir / (name + ".3d")).string();
            WriteShot(path, m_Shots[i], written);
            m_Written.push_back(written);
            auto* scan = new CObjPtCloud;
            ASSERT_EQ(CVeltMain().ImportScan(path, name, scan, 1), 0) << path;
            scan->SetName(name);
            Doc().AddObject(nullptr, scan, 0);
            m_Scans.push_back(scan);
        }
        for (CQNLPt& p : m_Source.m_Points) {
            float q[3];
            m_Gauge.Apply(&p.x, q);
            p.x = q[0], p.y = q[1], p.z = q[2];
        }
        m_Source.CalcBoundingBox();
    }
    void MatchAndMesh(const char* file);

    CObjTriMesh m_Source;
    Pose m_Gauge;
    std::vector<Shot> m_Shots;
    std::vector<Pose> m_Written;
    std::vector<CQNLObject*> m_Scans;
};

} // namespace

// The whole road on the file's series: import, 33146, 33147, compared with the model.
void VeltPipeline::MatchAndMesh(const char* file)
{
    ImportSeries(file, kTenPositions);
    EXPECT_TRUE(m_pLog->Has("Reading scan \"shot3\""));
    // The position comes from the pose in the file (the true one off by about a degree), as the
    // module's tools read a position from a transform.
    int tilt = 0, rotation = 0;
    CVeltTools().TrafoToTiltRot(m_Written[3].R, tilt, rotation);
    EXPECT_NEAR(rotation, 108, 2);
    EXPECT_TRUE(m_pLog->Has("Tilt: " + std::to_string(tilt) + ", Rotation: " + std::to_string(rotation) + "\n"));
    EXPECT_EQ(static_cast<const CObjPtCloud*>(m_Scans[3])->m_nScanId, CVeltTools::PackPosition(tilt, rotation));
    // Border weights 1 near the edges of the measured area, 100 inside, nothing else.
    int inner = 0, border = 0, other = 0;
    for (const CQNLObject* scan : m_Scans)
        for (const CQNLPt& p : static_cast<const CObjPtCloud*>(scan)->m_Points)
            ++(p.state == 100 ? inner : p.state == 1 ? border : other);
    EXPECT_GT(inner, 10000);
    EXPECT_GT(border, 10000);
    EXPECT_EQ(other, 0);
    RunOn(33146, m_Scans);
    EXPECT_TRUE(m_pLog->Has("Real MergeRadius: 0.21818"));
    const auto matched = Group<CObjPtCloud>("Matched");
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(Objects().size(), 1u) << "the scans are gone";
    EXPECT_EQ(matched[0]->GetName(), "shot0");

    RunOn(33147, {matched[0]});
    const auto meshed = Group<CObjTriMesh>("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), 12);
    const MeshDeviationFigures figures = DeviationOf(meshed[0]->m_Points, m_Source);
    EXPECT_LT(figures.mean, 0.05) << "max " << figures.max;
    RecordProperty(std::string(file) + "_mean_deviation_mm", std::to_string(figures.mean));
    RecordProperty(std::string(file) + "_max_deviation_mm", std::to_string(figures.max));
    // The mesh faces out of the model: its normals agree with the scan's there.
    m_Source.BuildMeshGrid(2.0f * m_Source.GetAverageEdgeLength());
    int agree = 0, total = 0;
    for (size_t t = 0; t < meshed[0]->m_Triangles.size(); t += 50) {
        const CQNLMeshTri& tri = meshed[0]->m_Triangles[t];
        float s, u, d;
        int code;
        const CQNLMeshTri* hit =
            m_Source.GetMeshGrid()->FindClosestTriangle(&meshed[0]->m_Points[static_cast<size_t>(tri.v[0])].x, 1.0f,
                                                        s, u, d, code, 0);
        if (!hit)
            continue;
        ++total;
        agree += tri.nx * hit->nx + tri.ny * hit->ny + tri.nz * hit->nz > 0.0f ? 1 : 0;
    }
    m_Source.DeleteMeshGrid();
    EXPECT_GT(agree, 0.95 * total);
}

TEST_F(VeltPipeline, IntraoralScanSeriesIsMatchedAndMeshedCloseToTheModel)
{
    QNL_REQUIRE_SHARED_DATA();
    MatchAndMesh("upper_ios_100k.stl");
}

TEST_F(VeltPipeline, GapModelSeriesIsMatchedAndMeshedCloseToTheModel)
{
    QNL_REQUIRE_SHARED_DATA();
    MatchAndMesh("upper_gap_16k_ascii.stl");
}

// A shot of each dental scan whose every seventh measured pixel holds a NaN depth and every
// eleventh a NaN x (a scanner's dropouts) reads without those pixels: the others keep their
// places, the log counts the skipped ones, and the import goes on with the rest.
TEST_F(VeltPipeline, ShotsWithPixelsThatAreNoNumbersAreReadWithoutThem)
{
    QNL_REQUIRE_SHARED_DATA();
    const float nan = std::nanf("");
    for (const char* file : sections::kDentalScans) {
        SCOPED_TRACE(file);
        ReadScan(file, m_Source);
        const std::vector<Shot> shots = ShootSeries(m_Source, {{40, 0}}, 200, 150);
        const Shot& shot = shots[0];
        const int measured = shot.local.GetNumPoints();
        ASSERT_GT(measured, 1000);
        const std::string path = (TestTempDir("velt-nan-pixels") / "shot.3d").string();
        WriteShot(path, shot, shot.pose);
        std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<int> kept;
        for (int k = 0; k < measured; ++k) {
            const int state = shot.local.m_Points[static_cast<size_t>(k)].state;
            if (k % 7 != 0 && k % 11 != 0) {
                kept.push_back(state);
                continue;
            }
            const size_t pixel = static_cast<size_t>(state & 0xFFFF) * static_cast<size_t>(shot.height) +
                                 static_cast<size_t>(state >> 16);
            bytes.seekp(static_cast<std::streamoff>(CVeltFileIO::kHeaderSize + 4 * (3 * pixel + (k % 7 == 0 ? 2 : 0))));
            bytes.write(reinterpret_cast<const char*>(&nan), sizeof nan);
        }
        bytes.close();
        CObjPtCloud read;
        float t[3], R[9];
        ASSERT_EQ(CVeltFileIO().ReadBinaryScan(path, &read, t, R), 0);
        std::vector<int> states;
        for (const CQNLPt& p : read.m_Points)
            states.push_back(p.state);
        EXPECT_EQ(states, kept);
        const int skipped = measured - static_cast<int>(kept.size());
        EXPECT_TRUE(m_pLog->Has("Scan " + path + ": " + std::to_string(skipped) +
                                " pixels hold values that are not numbers and are skipped\n"));
        CObjPtCloud imported;
        EXPECT_EQ(CVeltMain().ImportScan(path, "shot", &imported, 1), 0);
        EXPECT_GT(imported.GetNumPoints(), 0);
    }
}

TEST_F(VeltPipeline, FailedMatchingLeavesTheScansWhereTheyWere)
{
    QNL_REQUIRE_SHARED_DATA();
    ImportSeries("upper_ios_100k.stl", {{10, 0}, {65, 180}});
    // Move the second scan far away: no overlap, the matching fails.
    auto* far = static_cast<CObjPtCloud*>(m_Scans[1]);
    for (CQNLPt& p : far->m_Points)
        p.x += 500.0f;
    const std::vector<CQNLPt> before0 = static_cast<CObjPtCloud*>(m_Scans[0])->m_Points;
    RunOn(33146, m_Scans);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error matching objects"});
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_TRUE(Group<CObjPtCloud>("Matched").empty());
    const auto& after0 = static_cast<CObjPtCloud*>(m_Scans[0])->m_Points;
    ASSERT_EQ(after0.size(), before0.size());
    for (size_t i = 0; i < after0.size(); i += 97)
        EXPECT_EQ(after0[i].x, before0[i].x);
}
