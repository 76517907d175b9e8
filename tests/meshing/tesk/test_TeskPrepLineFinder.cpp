// The preparation-line finder end to end on stumps built in code: the line is closed with one
// point per slice on the margin, through both entry points; the cut keeps the points above; a
// stump turned about z gives the same line; and the failures (no sections, too few points,
// no spacing) end with "Error in PL-Finding".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/services/CQNLProgramSettings.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"
#include "tests/meshing/tesk/StumpFixtures.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The values both commands pass.
constexpr float kAxisBox = 6, kNeighbourhood = 1, kSeparation = 14, kApproxBox = 4.5f, kZCut = 0.75f;

struct LineRun {
    bool ok = false;
    int tracked = -1;
    std::unique_ptr<CTesk_PointCloud> stump = std::make_unique<CTesk_PointCloud>(true);
    std::unique_ptr<CTesk_PointCloud> cut = std::make_unique<CTesk_PointCloud>(true);
    std::unique_ptr<CTesk_PointCloud> line = std::make_unique<CTesk_PointCloud>(true);
    std::string log;
};

LineRun FindLine(const StumpShape& shape, int sections)
{
    LineRun run;
    BuildStump(shape, *run.stump);
    CMonitorLogCapture capture;
    CTesk_PrepLineFinder finder;
    run.ok = finder.FindPrepLine(*run.stump, *run.cut, *run.line, kAxisBox, kNeighbourhood, sections, kSeparation,
                                 kApproxBox, kZCut, run.tracked);
    run.log = capture.Text();
    return run;
}

float MaxMarginDistance(const StumpShape& shape, const CTesk_PointCloud& line)
{
    float worst = 0;
    for (const CTesk_Point* p : line.GetPoints())
        worst = std::max(worst, shape.MarginDistance(p->x, p->y, p->z));
    return worst;
}

TEST(TeskPrepLineFinder, TiltedStumpGivesClosedLineOnMarginAndCutAbove)
{
    const StumpShape shape;
    const LineRun run = FindLine(shape, 200);
    ASSERT_TRUE(run.ok) << run.log;
    EXPECT_EQ(run.line->GetNumPoints(), 200);
    EXPECT_EQ(run.tracked, 200);
    EXPECT_LT(MaxMarginDistance(shape, *run.line), 0.2f);
    // Tracker 1 found it: the later trackers never ran.
    EXPECT_NE(run.log.find("***Tracker1 statistics\n"), std::string::npos);
    EXPECT_EQ(run.log.find("***Tracker2 statistics"), std::string::npos);
    // Consecutive line points are neighbours round the stump (no jump across it).
    for (int i = 0; i < run.line->GetNumPoints(); ++i) {
        const CTesk_Point* p = run.line->GetPoint(i);
        const CTesk_Point* q = run.line->GetPoint((i + 1) % run.line->GetNumPoints());
        EXPECT_LT(std::hypot(p->x - q->x, p->y - q->y, p->z - q->z), 0.6f) << i;
    }
    // The stump is back where it was.
    CTesk_PointCloud fresh(true);
    BuildStump(shape, fresh);
    ASSERT_EQ(run.stump->GetNumPoints(), fresh.GetNumPoints());
    for (int i : {0, fresh.GetNumPoints() / 2, fresh.GetNumPoints() - 1}) {
        EXPECT_NEAR(run.stump->GetPoint(i)->x, fresh.GetPoint(i)->x, 1e-5f) << i;
        EXPECT_NEAR(run.stump->GetPoint(i)->y, fresh.GetPoint(i)->y, 1e-5f) << i;
    }
    // The cut: everything well above the margin, nothing well below.
    int above = 0;
    for (const CTesk_Point* p : run.stump->GetPoints())
        above += shape.StumpHeight(p->x, p->y, p->z) > StumpShape::kMarginHeight + 0.3f;
    int cutAbove = 0;
    for (const CTesk_Point* p : run.cut->GetPoints()) {
        const float h = shape.StumpHeight(p->x, p->y, p->z);
        EXPECT_GT(h, StumpShape::kMarginHeight - 0.3f);
        cutAbove += h > StumpShape::kMarginHeight + 0.3f;
    }
    EXPECT_EQ(cutAbove, above);
}

// The meshing entry point: one profile per slice in the object's coordinates, running from the
// cap down, whose line point lies on the margin; the axis point is the section's centre.
TEST(TeskPrepLineFinder, SliceProfilesCarryTheLineIndices)
{
    const StumpShape shape;
    CTesk_PointCloud stump(true);
    BuildStump(shape, stump);
    CTesk_PrepLineFinder finder;
    std::vector<int> indices;
    std::vector<CTesk_PointCloud*> slices;
    float centre[3] = {-1, -1, -1}, axis[3] = {-1, -1, -1};
    ASSERT_TRUE(finder.FindPrepLineOnSlices(stump, indices, centre, axis, kAxisBox, kNeighbourhood, 200, kSeparation,
                                            kApproxBox, kZCut, slices));
    std::vector<std::unique_ptr<CTesk_PointCloud>> owned(slices.begin(), slices.end());
    ASSERT_EQ(slices.size(), 200u);
    ASSERT_EQ(indices.size(), 200u);
    EXPECT_EQ(axis[0], 0.0f);
    EXPECT_EQ(axis[1], 0.0f);
    EXPECT_EQ(axis[2], 1.0f);
    // The section at three quarters of the height is the tilted shaft's: its centre lies near
    // the stump's axis at that level.
    const float level = 6.0f;
    const float onAxis[3] = {0, 0, level};
    float expected[3];
    shape.ToObject(onAxis, expected);
    EXPECT_NEAR(centre[0], expected[0], 0.6f);
    EXPECT_NEAR(centre[1], expected[1], 0.6f);
    for (size_t i = 0; i < slices.size(); ++i) {
        const CTesk_PointCloud& profile = *slices[i];
        ASSERT_GE(indices[i], 0) << i;
        ASSERT_LT(indices[i], profile.GetNumPoints()) << i;
        const CTesk_Point* p = profile.GetPoint(indices[i]);
        EXPECT_LT(shape.MarginDistance(p->x, p->y, p->z), 0.2f) << i;
        const CTesk_Point* top = profile.GetPoint(0);
        EXPECT_GT(shape.StumpHeight(top->x, top->y, top->z), 7.0f) << i;
    }
}

// The same stump turned about z gives the same line, and an odd count of sections is rounded up
// to an even count of slices with one line point each.
TEST(TeskPrepLineFinder, TurnedStumpGivesTheSameLine)
{
    const StumpShape shape;
    StumpShape turned;
    turned.turnDegrees = 37;
    const LineRun first = FindLine(shape, 200), second = FindLine(turned, 199);
    ASSERT_TRUE(first.ok && second.ok) << second.log;
    EXPECT_EQ(second.line->GetNumPoints(), 200);
    EXPECT_LT(MaxMarginDistance(turned, *second.line), 0.2f);
    float worst = 0;
    for (const CTesk_Point* p : second.line->GetPoints()) {
        // Back into the first stump's coordinates.
        const float o[3] = {p->x, p->y, p->z};
        float s[3], back[3];
        turned.ToStump(o, s);
        shape.ToObject(s, back);
        float nearest = 1e9f;
        for (const CTesk_Point* q : first.line->GetPoints())
            nearest = std::min(nearest, std::hypot(q->x - back[0], q->y - back[1], q->z - back[2]));
        worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, 0.2f);
}

std::string g_DataPath;

CQNLProgramSettings TestSettings()
{
    CQNLProgramSettings settings;
    settings.dataPath = g_DataPath;
    return settings;
}

// The data folder of a test: the slice files land there.
class DataFolder {
public:
    explicit DataFolder(const std::string& name)
        : m_Path(std::filesystem::temp_directory_path() / ("tesk_prepline_" + name + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
        g_DataPath = m_Path.string();
        SetQnlProgramSettingsSource(TestSettings);
    }
    ~DataFolder()
    {
        SetQnlProgramSettingsSource(nullptr);
        std::filesystem::remove_all(m_Path);
    }
    bool Has(const std::string& file) const { return std::filesystem::exists(m_Path / file); }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// A found line leaves both slice files in the data folder; an unwritable folder is skipped
// without a message and the line is found all the same.
TEST(TeskPrepLineFinder, SliceFilesGoToTheDataFolder)
{
    {
        DataFolder folder("files");
        ASSERT_TRUE(FindLine(StumpShape(), 200).ok);
        EXPECT_TRUE(folder.Has("slices.pcr"));
        EXPECT_TRUE(folder.Has("raw_slices.pcr"));
        // 200 slices: 256-byte header, count, and a count per slice before the points.
        EXPECT_GT(std::filesystem::file_size(folder.Path() / "raw_slices.pcr"), 260u + 4u * 200);
    }
    DataFolder folder("unwritable");
    g_DataPath = (folder.Path() / "missing" / "deeper").string();
    HeadlessUI().Reset();
    EXPECT_TRUE(FindLine(StumpShape(), 200).ok);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

// Inputs that give no line: each fails with "Error in PL-Finding", the slicing failure with the
// status "Ready" and no slice file.
TEST(TeskPrepLineFinder, FailuresReportErrorInPLFinding)
{
    struct Case {
        const char* name;
        int sections;
        int keep;  // 0 all points, 1 a half shell without its cap, 2 two points
    } cases[] = {{"no sections", 0, 0}, {"half stump", 200, 1}, {"two points", 200, 2}};
    for (const Case& c : cases) {
        DataFolder folder("fail");
        CTesk_PointCloud full(true), stump(true);
        BuildStump(StumpShape(), full);
        for (const CTesk_Point* p : full.GetPoints())
            if (c.keep == 0 || (c.keep == 1 && p->x > 5.3f && p->z < 6) || (c.keep == 2 && stump.GetNumPoints() < 2))
                stump.AddPoint(p->x, p->y, p->z);
        stump.UpdateBox();
        CTesk_PointCloud cut(true), line(true);
        CMonitorLogCapture capture;
        CTesk_PrepLineFinder finder;
        int tracked = -1;
        EXPECT_FALSE(finder.FindPrepLine(stump, cut, line, kAxisBox, kNeighbourhood, c.sections, kSeparation,
                                         kApproxBox, kZCut, tracked))
            << c.name;
        EXPECT_TRUE(capture.Has("Error in PL-Finding")) << c.name;
        EXPECT_EQ(line.GetNumPoints(), 0) << c.name;
        EXPECT_EQ(cut.GetNumPoints(), 0) << c.name;
        EXPECT_FALSE(folder.Has("slices.pcr")) << c.name;
        if (c.keep == 1)
            EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    }
}

// The vertices of the faces of one label of a binary little-endian PLY whose faces are
// triangles followed by an int label (the layout of the labelled intraoral scan), turned upside
// down so that the crown points up. False when the file is not of that layout.
bool ReadLabelledTooth(const std::string& path, int label, CTesk_PointCloud& cloud)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t end = bytes.find("end_header\n");
    int vertices = 0, faces = 0;
    if (end == std::string::npos ||
        std::sscanf(bytes.c_str() + bytes.find("element vertex"), "element vertex %d", &vertices) != 1 ||
        std::sscanf(bytes.c_str() + bytes.find("element face"), "element face %d", &faces) != 1)
        return false;
    const size_t start = end + 11;
    if (vertices <= 0 || faces <= 0 || bytes.size() < start + 12ull * vertices + 17ull * faces)
        return false;
    std::vector<char> used(static_cast<size_t>(vertices), 0);
    for (int f = 0; f < faces; ++f) {
        const char* record = bytes.data() + start + 12ull * vertices + 17ull * f;
        int32_t v[4];
        std::memcpy(v, record + 1, sizeof v);
        if (record[0] != 3)
            return false;
        for (int k = 0; k < 3; ++k)
            if (v[3] == label && v[k] >= 0 && v[k] < vertices)
                used[static_cast<size_t>(v[k])] = 1;
    }
    for (int i = 0; i < vertices; ++i)
        if (used[static_cast<size_t>(i)]) {
            float p[3];
            std::memcpy(p, bytes.data() + start + 12ull * i, sizeof p);
            cloud.AddPoint(p[0], -p[1], -p[2]);
        }
    cloud.UpdateBox();
    return cloud.GetNumPoints() > 100;
}

// Real teeth cut by their label from the intraoral scan are no prepared stumps: the finder runs
// to a closed line with its cut, or to "Error in PL-Finding", without fault.
TEST(TeskPrepLineFinder, RealTeethRunToALineOrAnError)
{
    QNL_REQUIRE_SHARED_DATA();
    for (int label : {3, 8, 12}) {
        CTesk_PointCloud tooth(true), cut(true), line(true);
        ASSERT_TRUE(ReadLabelledTooth(SharedDataPath("dental/upper_ios_100k.ply"), label, tooth)) << label;
        const int count = tooth.GetNumPoints();
        CMonitorLogCapture capture;
        CTesk_PrepLineFinder finder;
        int tracked = -1;
        const bool ok = finder.FindPrepLine(tooth, cut, line, kAxisBox, kNeighbourhood, 200, kSeparation, kApproxBox,
                                            kZCut, tracked);
        EXPECT_EQ(tooth.GetNumPoints(), count) << label;
        if (ok) {
            EXPECT_EQ(line.GetNumPoints(), 200) << label;
            EXPECT_GT(cut.GetNumPoints(), 0) << label;
            EXPECT_LT(cut.GetNumPoints(), count) << label;
        } else {
            EXPECT_TRUE(capture.Has("Error in PL-Finding")) << label;
        }
    }
}

} // namespace
