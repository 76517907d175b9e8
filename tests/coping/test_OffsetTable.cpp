// Offset tables of a coping shape mesh: the partly reduced area fill and its curve crossings,
// the smoothing of a table, the region map, the wall-thickness limit and the table files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/OffsetTableFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

using tablefixtures::CurvePoint;
using tablefixtures::MakeDomeShape;

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A shape mesh of points only, for the smoothing: clusters of points 0.1 mm apart, the
// clusters 10 mm from each other, so that every point's 0.5 mm neighbourhood is its cluster.
void AddCluster(CObjTriMesh& mesh, std::vector<float>& table, const std::vector<float>& values, float x0)
{
    for (size_t i = 0; i < values.size(); ++i) {
        CQNLPt p;
        p.x = x0 + 0.1f * static_cast<float>(i % 2);
        p.y = 0.1f * static_cast<float>(i / 2);
        mesh.AddPoint(p);
        table.push_back(values[i]);
    }
}

} // namespace

TEST(OffsetTable, CurveCrossingsOfAMeridian)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 20, 36, 5.0f);
    CVorlo_OffsetTable tables;
    struct Case {
        float ua, va, ub, vb;
        int meridian;
        std::vector<int> rings;
    } cases[] = {
        {2.0f, 4.0f, 6.0f, 8.0f, 4, {6}},     // halfway along the segment
        {6.0f, 8.0f, 2.0f, 4.0f, 4, {6}},     // the same segment backwards
        {2.0f, 4.0f, 6.0f, 8.0f, 7, {}},      // beyond its end
        {2.0f, 5.0f, 20.0f, 5.0f, 10, {}},    // spans exactly M / 2 meridians: no crossing
        {34.0f, 3.0f, 2.0f, 7.0f, 0, {5}},    // across the seam from meridian 35 to 1
        {34.0f, 3.0f, 2.0f, 7.0f, 35, {4}},   // the same segment before the seam (3.5 rounds up)
        {3.0f, 3.96f, 5.0f, 3.96f, 4, {4}},   // rounded to the nearest ring
    };
    for (const Case& c : cases) {
        // A two-point closed curve is the segment and its way back: every crossing twice.
        CObjPtCloud curve;
        curve.AddPoint(CurvePoint(c.ua, c.va));
        curve.AddPoint(CurvePoint(c.ub, c.vb));
        std::vector<int> rings;
        tables.FindCurveCrossings(&dome, c.meridian, &curve, rings);
        std::vector<int> twice;
        for (int r : c.rings)
            twice.insert(twice.end(), {r, r});
        EXPECT_EQ(rings, twice) << c.ua << "," << c.va << " -> " << c.ub << "," << c.vb << " at " << c.meridian;
    }
}

TEST(OffsetTable, AreaFillAroundThePoleAndInABand)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 20, 36, 5.0f);
    CVorlo_Tools tools;
    CVorlo_OffsetTable tables;
    // A curve on ring 3.4 around the pole crosses every meridian once: rings 0 .. 3 inside.
    CObjPtCloud aroundPole;
    for (int m = 0; m < 36; ++m)
        aroundPole.AddPoint(CurvePoint(static_cast<float>(m) + 0.5f, 3.4f));
    std::vector<float> table(dome.GetNumPoints(), 0.0f);
    ASSERT_EQ(tables.FillReductionArea(&dome, &aroundPole, table, 0.3f), 0);
    for (int m = 0; m < 36; ++m)
        for (int r = 0; r < 20; ++r)
            EXPECT_FLOAT_EQ(table[tools.GetShapeVertexIndex(&dome, r, m, 0)], r <= 3 ? 0.3f : 0.0f) << r << " " << m;

    // A quadrangle over meridians 4 .. 8 and rings 6 .. 10, its corners exact vertices. Its
    // first meridian is crossed by no segment (each starts there): only the corners are set.
    CObjPtCloud band;
    for (auto [u, v] : {std::pair{4.0f, 6.0f}, {8.0f, 6.0f}, {8.0f, 10.0f}, {4.0f, 10.0f}})
        band.AddPoint(CurvePoint(u, v));
    table.assign(dome.GetNumPoints(), 0.0f);
    ASSERT_EQ(tables.FillReductionArea(&dome, &band, table, 0.3f), 0);
    for (int m = 0; m < 36; ++m)
        for (int r = 0; r < 20; ++r) {
            const bool inside = (m >= 5 && m <= 8 && r >= 6 && r <= 10) || (m == 4 && (r == 6 || r == 10));
            EXPECT_FLOAT_EQ(table[tools.GetShapeVertexIndex(&dome, r, m, 0)], inside ? 0.3f : 0.0f) << r << " " << m;
        }

    // A curve that points past the last ring ends the fill with -1.
    CObjPtCloud outside;
    for (auto [u, v] : {std::pair{4.0f, 6.0f}, {8.0f, 6.0f}, {8.0f, 25.0f}, {4.0f, 25.0f}})
        outside.AddPoint(CurvePoint(u, v));
    EXPECT_EQ(tables.FillReductionArea(&dome, &outside, table, 0.3f), -1);

    // An empty curve sets nothing.
    CObjPtCloud empty;
    std::vector<float> partly;
    ASSERT_EQ(tables.CalcPartlyReducedTable(partly, &dome, nullptr, &empty, 0.3f), 0);
    EXPECT_EQ(partly, std::vector<float>(dome.GetNumPoints(), 0.0f));
}

TEST(OffsetTable, RoundedEdgeFollowsTheShareInsideTheArea)
{
    CObjTriMesh cloud;
    std::vector<float> table;
    AddCluster(cloud, table, {0.3f, 0.3f, 0.3f, 0.3f}, 0.0f);   // fully inside
    AddCluster(cloud, table, {0.3f, 0.3f, 0.0f, 0.0f}, 10.0f);  // half
    AddCluster(cloud, table, {0.3f, 0.3f, 0.3f, 0.0f}, 20.0f);  // three quarters
    AddCluster(cloud, table, {0.3f, 0.0f, 0.0f, 0.0f}, 30.0f);  // under half
    CVorlo_OffsetTable tables;
    ASSERT_EQ(tables.SmoothDistances(table, &cloud, 1, 0.5f, 0.3f), 0);
    EXPECT_NEAR(table[0], 0.3f, 1e-6f);
    EXPECT_NEAR(table[4], 0.15f, 1e-6f);
    EXPECT_NEAR(table[8], 0.3f * (0.5f + std::sqrt(0.1875f)), 1e-5f);
    EXPECT_NEAR(table[8], 0.28f, 0.005f);
    EXPECT_EQ(table[12], 0.0f);
    EXPECT_EQ(table[6], 0.0f) << "a point outside the area stays outside";
}

TEST(OffsetTable, PlainAveragingWithAndWithoutMaxAveraging)
{
    for (bool maxAveraging : {false, true}) {
        CObjTriMesh cloud;
        std::vector<float> table;
        AddCluster(cloud, table, {0.5f, 0.125f, 0.125f, 0.125f, 0.125f}, 0.0f); // mean 0.2
        CVorlo_OffsetTable tables;
        tables.m_Smoothing.maxAveraging = maxAveraging;
        std::vector<float> unchanged = table;
        tables.SmoothDistances(unchanged, &cloud, 0, 0.5f, -1.0f);
        EXPECT_EQ(unchanged, table) << "no iteration leaves the table";
        ASSERT_EQ(tables.SmoothDistances(table, &cloud, 1, 0.5f, -1.0f), 0);
        EXPECT_NEAR(table[0], maxAveraging ? 0.44f : 0.2f, 1e-6f);
        EXPECT_NEAR(table[1], 0.2f, 1e-6f) << "a mean above the value is taken in full";
    }
}

TEST(OffsetTable, RegionMapAndFullyReducedValues)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 20, 36, 5.0f);
    const float buccal[3] = {1, 0, 0}, mesial[3] = {0, 1, 0}, occlusal[3] = {0, 0, 1};
    CVorlo_OffsetTable tables;
    std::vector<float> map;
    ASSERT_EQ(tables.CalcFullyReducedTable(map, buccal, mesial, occlusal, {}, &dome, nullptr, true), 0);
    CVorlo_Tools tools;
    auto regionAt = [&](int ring, int meridian) { return map[tools.GetShapeVertexIndex(&dome, ring, meridian, 0)]; };
    // The dome's middle is at half its height; 36 meridians put meridian 0 on +x, 9 on +y.
    EXPECT_EQ(regionAt(0, 0), 3.0f);   // the pole: occlusal
    EXPECT_EQ(regionAt(19, 0), 1.0f);  // +x: buccal
    EXPECT_EQ(regionAt(19, 9), 2.0f);  // +y: mesial
    EXPECT_EQ(regionAt(19, 18), 5.0f); // -x: oral
    EXPECT_EQ(regionAt(19, 27), 4.0f); // -y: distal
    for (float v : map)
        EXPECT_TRUE(v >= 1.0f && v <= 5.0f) << "an open mesh has no apical region: " << v;

    // Unsmoothed, the fully reduced table keeps the sharp steps of the region values.
    std::vector<float> table;
    CVorlo_RegionValues values;
    ASSERT_EQ(tables.CalcFullyReducedTable(table, buccal, mesial, occlusal, values, &dome, nullptr, false), 0);
    const float byRegion[] = {0, values.buccal, values.mesial, values.occlusal, values.distal, values.oral};
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i], byRegion[static_cast<int>(map[i])]) << i;
}

TEST(OffsetTable, WallThicknessLimitAgainstTheReference)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 20, 36, 5.0f);
    const int N = dome.GetNumPoints();
    CVorlo_OffsetTable tables;
    struct Case {
        float referenceRadius;
        float entry;
        float expected;  // for every vertex but the margin
        int changed;     // count returned
    } cases[] = {
        {6.0f, 0.0f, -1.0f, N - 36},  // the shape lies 1 mm inside the reference: inverse points
        {4.5f, 1.0f, 0.5f, N - 36},   // the reference 0.5 mm behind: the entry is limited
        {4.5f, 0.3f, 0.3f, 0},        // a smaller entry stays
    };
    for (const Case& c : cases) {
        CObjTriMesh reference;
        MakeIcosphere(reference, 5, c.referenceRadius);
        std::vector<float> table(N, c.entry);
        CMonitorLogCapture log;
        EXPECT_EQ(tables.CheckWallThickness(table, &dome, &reference), c.changed) << c.referenceRadius;
        for (int i = 0; i < N - 36; ++i)
            ASSERT_NEAR(table[i], c.expected, 0.01f) << c.referenceRadius << " vertex " << i;
        for (int i = N - 36; i < N; ++i)
            EXPECT_EQ(table[i], 0.0f) << "the margin ring never moves";
        EXPECT_NE(log.Text().find("Total Points: " + std::to_string(N) + "\n"), std::string::npos);
    }
    // A reference the shape does not touch leaves a table of zeros.
    CObjTriMesh far;
    MakeIcosphere(far, 3, 1.0f, {40.0f, 0.0f, 0.0f});
    std::vector<float> zeros(N, 0.0f);
    EXPECT_EQ(tables.BuildCheckAnatomicTable(&dome, &far, zeros), 0);
    EXPECT_EQ(zeros, std::vector<float>(N, 0.0f));
}

TEST(OffsetTable, TableFilesInMeridianOrder)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 20, 36, 5.0f);
    std::vector<float> table(dome.GetNumPoints());
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 0.001f * static_cast<float>(i);
    const std::filesystem::path folder = TestTempDir("offset_table_files");
    CVorlo_OffsetTable tables;
    ASSERT_EQ(tables.WriteTableFiles(&dome, table, folder), 0);

    // Meridian m, position k from the pole: vertex 0 for the pole, else 1 + (k - 1) x 36 + m.
    std::string expectedText, expectedBinary;
    for (int m = 0; m < 36; ++m)
        for (int k = 0; k < 20; ++k) {
            const double v = table[k == 0 ? 0 : 1 + (k - 1) * 36 + m];
            char line[32];
            std::snprintf(line, sizeof line, "%.5f\r\n", v);
            expectedText += line;
            unsigned char bytes[8];
            std::memcpy(bytes, &v, 8); // the test machine is little-endian
            expectedBinary.append(reinterpret_cast<const char*>(bytes), 8);
        }
    const std::string text = ReadAll(folder / "offsettable.otd");
    const std::string binary = ReadAll(folder / "offsettable.ost");
    EXPECT_EQ(binary.size(), 5760u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 720);
    EXPECT_EQ(text, expectedText);
    EXPECT_EQ(binary, expectedBinary);

    // A folder that cannot hold files is reported.
    const std::filesystem::path blocked = folder / "offsettable.otd" / "inside";
    EXPECT_EQ(tables.WriteTableFiles(&dome, table, blocked), -1);
}
