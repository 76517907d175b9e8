// The grid-scan tools of the jaw alignment: scan files, scan-line features, the cutting of a
// scan into parts and the small-part rule, the pair-choice rule, and the part registration on
// parts of a range image of a real scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/services/CQNLProgramSettings.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/jawalign/CQNLJawAlignTools.h"
#include "tests/support/RangeImage.h"
#include "tests/support/TestSupport.h"

namespace {

std::string& DataFolder()
{
    static std::string folder;
    return folder;
}
CQNLProgramSettings FolderSettings()
{
    CQNLProgramSettings s;
    s.dataPath = DataFolder();
    s.scannerResolution = 0.1f;
    return s;
}

class JawAlignFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFolder() = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
        SetQnlProgramSettingsSource(FolderSettings);
    }
    void TearDown() override { SetQnlProgramSettingsSource(nullptr); }
    static std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = DataFolder() + "/" + name + ".dat";
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::stringstream s;
        s << std::ifstream(path).rdbuf();
        return s.str();
    }
};

// The cells of one line with vertices at the given positions (x = position, z = height).
struct Line {
    std::vector<CQNLPt> points;
    std::vector<CQNLPt*> cells;
    Line(int n, const std::vector<int>& present, const std::vector<float>& z)
    {
        points.resize(static_cast<size_t>(n));
        cells.assign(static_cast<size_t>(n), nullptr);
        for (int i : present) {
            points[i].x = float(i);
            points[i].z = z.empty() ? 0.0f : z[static_cast<size_t>(i)];
            points[i].state = i;
            cells[i] = &points[i];
        }
    }
    std::vector<int> Features(int offset = 1, float maxAngle = 2.0943952f)
    {
        std::vector<CQNLPt*> out;
        CQNLJawAlignTools().FindLineFeatures(cells, offset, maxAngle, out);
        std::vector<int> positions;
        for (const CQNLPt* p : out)
            positions.push_back(p->state);
        return positions;
    }
};

std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// A grid-scan mesh of lines x positions, unit steps, flat; a position of every line left out
// (gap < 0: none) and whole lines left out.
CObjTriMesh GridScanMesh(int lines, int positions, int gap, const std::vector<int>& emptyLines)
{
    CObjPtCloud cloud;
    for (int r = 0; r < lines; ++r) {
        if (std::find(emptyLines.begin(), emptyLines.end(), r) != emptyLines.end())
            continue;
        for (int c = 0; c < positions; ++c) {
            if (c == gap)
                continue;
            CQNLPt p;
            p.x = float(c), p.y = float(r), p.state = (r << 16) | c;
            cloud.AddPoint(p);
        }
    }
    cloud.m_nScanId = (lines << 16) | positions;
    CObjTriMesh mesh;
    CQNLMeshPoints meshing;
    meshing.m_bShowProgress = 0;
    meshing.MeshPixelArrayRegion(&cloud, &mesh, 1, -1.0f, 0);
    mesh.m_nScanId = cloud.m_nScanId;
    return mesh;
}

} // namespace

TEST_F(JawAlignFiles, TransformLineIsReadAfterTheGrid)
{
    struct Case {
        const char* text;
        int result;
        float t0, tx;
    };
    // The rotation of the transform lines: a turn by 90 degrees about x, column by column.
    const Case cases[] = {
        {"0  0\n1 0 0 0 0 1 0 -1 0 7 8 9\n", 0, 1.0f, 7.0f},
        {"2  3\n1 2 3\n4 5 6\n1 0 0 0 0 1 0 -1 0 -1 -2 -3\n", 0, 1.0f, -1.0f},
        // Values may break across lines.
        {"2  3\n1 2\n3 4 5 6 1 0 0\n0 0 1 0 -1 0 -1 -2 -3\n", 0, 1.0f, -1.0f},
        {"2  3\n1 2 3\n4 5 6\n2 0 0 0 1\n", 0, 1.0f, 0.0f},  // too short: identity
        {"2  3\n1 2 3\n4 5 6\n", 0, 1.0f, 0.0f},              // none: identity
        {"2  3\n1 2 3\n4 5\n", -1, 0, 0},                      // too few grid values
        {"", -1, 0, 0},                                        // no size line
        {"1 2 3 0.1 0.2 0.3\n1  1\n5\n", -1, 0, 0},            // a placement line first
        // Transforms that are no rotation or no numbers.
        {"0  0\n0.5 0 0 0 1 0 0 0 1 7 8 9\n", -1, 0, 0},
        {"0  0\n1 0 0 0 1 0 0 0 -1 7 8 9\n", -1, 0, 0},
        {"0  0\n1 0 0 0 nan 0 0 0 1 7 8 9\n", -1, 0, 0},
        {"0  0\n1 0 0 0 1 0 0 0 1 inf 8 9\n", -1, 0, 0},
        // A size whose product passes 64 bits, and one larger than the file.
        {"4294967296  4294967297\n1\n", -1, 0, 0},
        {"100000  100000\n1 2 3\n", -1, 0, 0},
    };
    CQNLJawAlignTools tools;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("scan", c.text);
        CObjPtCloud scan;
        scan.SetName("scan");
        float T[12] = {};
        ASSERT_EQ(tools.ReadTransformFile(&scan, T), c.result);
        if (c.result == 0) {
            EXPECT_EQ(T[0], c.t0);
            EXPECT_EQ(T[9], c.tx);
        }
    }
    CObjPtCloud missing, unsafe;
    missing.SetName("missing");
    unsafe.SetName("../scan");
    float T[12];
    EXPECT_EQ(tools.ReadTransformFile(&missing, T), -1);
    EXPECT_EQ(tools.ReadTransformFile(&unsafe, T), -1);
    EXPECT_EQ(CQNLJawAlignTools::ScanFilePath("a/b"), "");
}

TEST_F(JawAlignFiles, TransformLineIsRewrittenBehindTheGrid)
{
    const float T[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1.5f, -2.25f, 3};
    CQNLJawAlignTools tools;
    const std::string path = Write("scan", "2  3\n1 2 3\n4 5 6\n9 9 9 9 9 9 9 9 9 9 9 9\nextra\n");
    ASSERT_EQ(tools.WriteTransformFile(path, T), 0);
    EXPECT_EQ(Read(path), "2  3\n1 2 3\n4 5 6\n"
                          "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 "
                          "1.500000 -2.250000 3.000000\n");
    // Read back as the scan's transform.
    CObjPtCloud scan;
    scan.SetName("scan");
    float back[12];
    ASSERT_EQ(tools.ReadTransformFile(&scan, back), 0);
    EXPECT_EQ(back[10], -2.25f);
    // Files it must not touch.
    const std::string placement = Write("placed", "1 2 3 0.1 0.2 0.3\n1  1\n5\n");
    const std::string shortFile = Write("short", "3  1\n1\n2\n");
    EXPECT_EQ(tools.WriteTransformFile(placement, T), -1);
    EXPECT_EQ(tools.WriteTransformFile(shortFile, T), -1);
    EXPECT_EQ(tools.WriteTransformFile(DataFolder() + "/none.dat", T), -1);
    EXPECT_EQ(Read(placement), "1 2 3 0.1 0.2 0.3\n1  1\n5\n");
    EXPECT_EQ(Read(shortFile), "3  1\n1\n2\n");
}

// Whatever the layout of the grid's values over the lines, the rewrite keeps the grid as it was
// (line ends included) and changes only the transform line, which then reads back.
TEST_F(JawAlignFiles, RewriteKeepsEveryGridLayoutAndReadsBack)
{
    const float T[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1.5f, -2.25f, 3};
    const std::string line = "0.000000 1.000000 0.000000 -1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 "
                             "1.500000 -2.250000 3.000000";
    struct Case {
        const char* name;
        std::string grid; // up to the transform line
        std::string after;
        std::string lineEnd;
    };
    const Case cases[] = {
        {"one value a line", "2  3\n1\n2\n3\n4\n5\n6\n", "1 0 0 0 1 0 0 0 1 0 0 0\n", "\n"},
        {"rows wrapped", "2  3\n1 2\n3 4\n5 6\n", "", "\n"},
        {"one line, no transform, no end", "2  3\n1 2 3 4 5 6", "", "\n"},
        {"blanks behind the last value", "2  3\n1 2 3\n4 5 6  \t\n", "9 9 9\n9 9 9 9 9 9 9 9 9\n", "\n"},
        {"Windows line ends", "2  3\r\n1 2 3\r\n4 5 6\r\n", "1 0 0 0 1 0 0 0 1 0 0 0\r\n", "\r\n"},
        {"empty grid", "0  5\n", "1 0 0 0 1 0 0 0 1 0 0 0\n", "\n"},
    };
    CQNLJawAlignTools tools;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("scan", c.grid + c.after);
        ASSERT_EQ(tools.WriteTransformFile(path, T), 0);
        const std::string kept = c.grid.back() == '\n' ? c.grid : c.grid + c.lineEnd;
        EXPECT_EQ(Read(path), kept + line + c.lineEnd);
        float back[12];
        ASSERT_EQ(tools.ReadTransformFile(path, back), 0);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(back[k], T[k]) << k;
    }
    // A transform that would not read back (no rotation) leaves the file alone.
    const float scaled[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    const std::string path = Write("scan", "1  1\n5\n");
    EXPECT_EQ(tools.WriteTransformFile(path, scaled), -1);
    EXPECT_EQ(Read(path), "1  1\n5\n");
}

TEST(JawAlignFeatures, LineFeaturesAreEndsAndAdjacentBends)
{
    const float kMaxAngle = 2.0943952f; // 120 degrees
    // A roof: heights rise to position 5 and fall again (a 90 degree bend alone).
    std::vector<float> roof(11);
    for (int i = 0; i <= 10; ++i)
        roof[i] = 5.0f - std::fabs(float(i) - 5.0f);
    struct Case {
        const char* name;
        Line line;
        std::vector<int> expected;
    };
    Case cases[] = {
        {"straight unbroken line: its two ends", Line(11, Range(0, 10), {}), {0, 10}},
        {"a single vertex", Line(11, {4}, {}), {4}},
        {"two pieces: four ends", Line(11, {0, 1, 2, 3, 6, 7, 8, 9, 10}, {}), {0, 3, 6, 10}},
        {"an isolated bend is dropped", Line(11, Range(0, 10), roof), {0, 10}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.line.Features(1, kMaxAngle), c.expected);
    }
    // A step: the bends at 4 and 5 lie side by side and both stay.
    std::vector<float> cliff(11, 0.0f);
    for (int i = 5; i <= 10; ++i)
        cliff[i] = 3.0f;
    Line stepped(11, Range(0, 10), cliff);
    EXPECT_EQ(stepped.Features(1, kMaxAngle), (std::vector<int>{0, 4, 5, 10}));
}

TEST(JawAlignFeatures, TurnAngleNeedsCellsOnBothSides)
{
    CQNLJawAlignTools tools;
    Line straight(11, Range(0, 10), {});
    EXPECT_NEAR(tools.TurnAngle(straight.cells, 5, 4), 3.14159265f, 1e-5f);
    EXPECT_EQ(tools.TurnAngle(straight.cells, 3, 4), -1.0f) << "i - k < 0";
    // A gap behind: the search skips empty cells and runs off the line.
    Line gap(11, {0, 1, 2, 3, 6, 7, 8, 9, 10}, {});
    EXPECT_EQ(tools.TurnAngle(gap.cells, 9, 4), -1.0f) << "nothing at 13 or later";
    EXPECT_NEAR(tools.TurnAngle(gap.cells, 7, 3), 3.14159265f, 1e-5f) << "the search back skips 4 and finds 3";
    EXPECT_EQ(tools.TurnAngle(gap.cells, 4, 1), -1.0f) << "empty cell";
    // An offset below 1 is no angle: it would look at the cell itself or behind the line.
    for (int k : {0, -1, -3, -100})
        EXPECT_EQ(tools.TurnAngle(straight.cells, 5, k), -1.0f) << k;
    EXPECT_EQ(tools.TurnAngle(straight.cells, 1, -3), -1.0f);
}

TEST(JawAlignFeatures, ScanLineDirectionAndSmallParts)
{
    CQNLJawAlignTools tools;
    CObjPtCloud lonely;
    for (int r = 0; r < 5; ++r) {
        CQNLPt p;
        p.x = float(r), p.state = r << 16;
        lonely.AddPoint(p);
    }
    float d[3];
    EXPECT_EQ(tools.ScanLineDirection(&lonely, d), -1) << "every line holds one point";
    CObjPtCloud part;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c <= r + 2; ++c) {
            CQNLPt p;
            p.y = float(c), p.x = 0.1f * r, p.state = (r << 16) | c;
            part.AddPoint(p);
        }
    ASSERT_EQ(tools.ScanLineDirection(&part, d), 0);
    EXPECT_NEAR(d[1], 1.0f, 1e-6f);

    CObjPtCloud small;
    for (int i = 0; i < 600; ++i) {
        CQNLPt p;
        p.state = ((i / 30) << 16) | (i % 30); // 20 lines
        small.AddPoint(p);
    }
    small.m_nScanId = 0;
    EXPECT_FALSE(CQNLJawAlignTools::IsSmallPart(&small, 5000, 100)) << "not a grid scan";
    small.m_nScanId = -1;
    EXPECT_FALSE(CQNLJawAlignTools::IsSmallPart(&small, 5000, 100));
    small.m_nScanId = (20 << 16) | 30;
    EXPECT_FALSE(CQNLJawAlignTools::IsSmallPart(&small, 500, 20));
    EXPECT_TRUE(CQNLJawAlignTools::IsSmallPart(&small, 601, 20));
    EXPECT_TRUE(CQNLJawAlignTools::IsSmallPart(&small, 500, 21));
}

TEST(JawAlignFeatures, BuccalViewIsCutAlongTheLinesBetweenFeatures)
{
    CQNLJawAlignTools tools;
    // 30 lines of 40 positions with a gap at 20: two pieces per line, ends 0, 19, 21, 39, and
    // runs of 18 (1 ... 18) and 17 (22 ... 38) positions between them.
    CObjTriMesh mesh = GridScanMesh(30, 40, 20, {});
    CObjPtCloud features;
    tools.CalcFeaturePoints(&mesh, 4, 2.0943952f, &features);
    ASSERT_EQ(features.GetNumPoints(), 120);
    std::vector<CObjPtCloud*> parts;
    tools.SegmentBuccalView(&mesh, &features, 10, 6, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetNumPoints(), 30 * 18) << "largest first";
    EXPECT_EQ(parts[1]->GetNumPoints(), 30 * 17);
    for (CObjPtCloud* p : parts) {
        EXPECT_EQ(p->m_nScanId, mesh.m_nScanId);
        const bool left = (p->m_Points.front().state & 0xFFFF) < 20;
        for (const CQNLPt& q : p->m_Points)
            ASSERT_EQ((q.state & 0xFFFF) < 20, left) << "a part stays on its side of the gap";
        delete p;
    }
    parts.clear();
    tools.SegmentBuccalView(&mesh, &features, 10, 0, parts);
    EXPECT_TRUE(parts.empty()) << "no parts asked";

    // An empty line ends the segments there; the lines after it still use their own feature
    // points, so the cut goes on beyond it.
    CObjTriMesh broken = GridScanMesh(30, 40, 20, {10});
    CObjPtCloud marks;
    tools.CalcFeaturePoints(&broken, 4, 2.0943952f, &marks);
    tools.SegmentBuccalView(&broken, &marks, 10, 6, parts);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]->GetNumPoints(), 19 * 18);
    EXPECT_EQ(parts[1]->GetNumPoints(), 19 * 17);
    EXPECT_EQ(parts[2]->GetNumPoints(), 10 * 18);
    EXPECT_EQ(parts[3]->GetNumPoints(), 10 * 17);
    for (CObjPtCloud* p : parts)
        delete p;

    // A mesh without grid size has no line view.
    CObjTriMesh plain = GridScanMesh(5, 5, -1, {});
    plain.m_nScanId = -1;
    CObjPtCloud none;
    tools.CalcFeaturePoints(&plain, 4, 2.0943952f, &none);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(JawAlignRegistration, BestPairRuleWeighsCountAgainstDistance)
{
    struct Case {
        bool have;
        int bestCount;
        float bestDistance;
        int count;
        float distance;
        bool replaces;
    };
    const Case cases[] = {
        {false, 0, 0, 50, 1.0f, true},  {false, 0, 0, 49, 0.01f, false}, {true, 100, 0.1f, 96, 0.2f, false},
        {true, 100, 0.1f, 96, 0.05f, true}, {true, 100, 0.1f, 106, 0.5f, true}, {true, 100, 0.1f, 94, 0.01f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQNLJawAlignTools::ReplacesBest(c.have, c.bestCount, c.bestDistance, c.count, c.distance), c.replaces)
            << c.bestCount << " -> " << c.count;
}

TEST(JawAlignRegistration, MovedPartOfARealScanAlignsBack)
{
    QNL_REQUIRE_SHARED_DATA();
    // A part: the thinned and meshed range image of the upper molars, as the filter makes it.
    CObjPtCloud image;
    CRangeView view;
    ASSERT_TRUE(UpperMolarImage(0.1f, image, view));
    CQNLJawAlignTools tools;
    CObjTriMesh scan;
    ASSERT_EQ(tools.PreprocessMesh(&image, &scan, 3, 2, 6.0f, 1000), 0);
    EXPECT_EQ(scan.m_nScanId, image.m_nScanId) << "the unthinned grid size";
    ASSERT_GT(scan.GetNumTriangles(), 10000);
    CObjPtCloud fixed;
    for (const CQNLPt& p : scan.m_Points)
        fixed.AddPoint(p);
    fixed.m_nScanId = scan.m_nScanId;
    fixed.CalcBoundingBox();

    // The moving copy: turned 3 degrees about z through its centre and shifted.
    float c[3];
    fixed.GetCenter(c);
    const float a = 3.0f * 3.14159265f / 180.0f;
    CObjPtCloud moving(fixed);
    for (CQNLPt& p : moving.m_Points) {
        const float x = p.x - c[0], y = p.y - c[1];
        p.x = c[0] + std::cos(a) * x - std::sin(a) * y + 0.3f;
        p.y = c[1] + std::sin(a) * x + std::cos(a) * y - 0.2f;
        p.z += 0.25f;
        const float nx = p.nx;
        p.nx = std::cos(a) * nx - std::sin(a) * p.ny;
        p.ny = std::sin(a) * nx + std::cos(a) * p.ny;
    }
    moving.CalcBoundingBox();
    std::vector<int> states;
    for (const CQNLPt& p : fixed.m_Points)
        states.push_back(p.state);

    CObjPtCloud out;
    ASSERT_EQ(tools.AlignPartPair(&moving, 1.0f, &fixed, &out), 0);
    ASSERT_EQ(out.GetNumPoints(), moving.GetNumPoints());
    EXPECT_EQ(out.m_nScanId, moving.m_nScanId);
    double error = 0;
    for (int i = 0; i < out.GetNumPoints(); ++i) {
        const CQNLPt &p = out.m_Points[i], &q = fixed.m_Points[i];
        ASSERT_EQ(p.state, moving.m_Points[i].state);
        error += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
    }
    EXPECT_LT(std::sqrt(error / out.GetNumPoints()), 0.02) << "RMS error of the recovered motion (mm)";
    for (size_t i = 0; i < states.size(); ++i)
        ASSERT_EQ(fixed.m_Points[i].state, states[i]) << "the reference keeps its pixel indices";
}
