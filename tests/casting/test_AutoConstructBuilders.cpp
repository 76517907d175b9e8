// Element builders from detected curves: the packed sizes along a sweep, the dimensions each
// element takes from the settings, and swept elements and a retention grid built on painted
// markings of the real scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/autoconstruct/QnlModelGrid.h"
#include "casting/construction/CCastVolume.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/JawTeeth.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/casting/ScanCausesUnderLine.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SharedScans.h"

namespace {

CObjPtCloud LineEvery(float length, float step)
{
    CObjPtCloud line;
    for (int k = 0; k * step <= length + 1e-4f; ++k) {
        CQNLPt p;
        p.x = k * step;
        line.AddPoint(p);
    }
    return line;
}

// Share of the full size (half width 1 mm, height 2 mm) that each point holds, in per cent.
std::vector<int> Shares(const CObjPtCloud& line)
{
    std::vector<int> shares;
    for (const CQNLPt& p : line.m_Points) {
        EXPECT_EQ(2 * (p.state >> 16), p.state & 0xFFFF) << "width and height taper alike";
        shares.push_back((p.state >> 16) / 10);
    }
    return shares;
}

TEST(SweepSizes, EndsTaperToHalfOverFiveMillimetres)
{
    struct Case {
        float length, step;
        int taper;
        std::vector<int> shares;
    } const cases[] = {
        {20, 2.5f, 0, {50, 75, 100, 100, 100, 100, 100, 75, 50}},
        {20, 2.5f, 1, {50, 75, 100, 100, 100, 100, 100, 100, 100}},
        {20, 2.5f, 2, {100, 100, 100, 100, 100, 100, 100, 75, 50}},
        {20, 2.5f, 3, {100, 100, 100, 100, 100, 100, 100, 100, 100}},
        // 8 mm: every point within 5 mm of an end; the backward pass wins where both reach.
        {8, 2.0f, 0, {50, 70, 90, 70, 50}},
    };
    for (const Case& c : cases) {
        CObjPtCloud line = LineEvery(c.length, c.step);
        CCastAutoLineDetection::SetSweepSizes(1.0f, 2.0f, c.taper, &line);
        EXPECT_EQ(Shares(line), c.shares) << c.length << " mm, taper " << c.taper;
    }
}

TEST(SweepSizes, EachElementTakesItsDimensions)
{
    CCastAutoConstructSettings s;
    s.storeDimensions = 0;
    using A3 = std::array<float, 3>;
    EXPECT_EQ(s.Clasp(), (A3{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(s.FinishLine(), (A3{1.8f, 2.0f, 0.0f}));
    EXPECT_EQ(s.LowerBase(), (A3{2.0f, 1.5f, 0.0f}));
    EXPECT_EQ(s.RetentionArea(), (A3{2.0f, 0.5f, 0.6f}));
    EXPECT_EQ(s.LowerJawRetentionArea(), (std::array<float, 4>{0.5f, 0.8f, 0.8f, 1.4f}));
    s.peekDefaults = 1;
    EXPECT_EQ(s.Clasp(), (A3{1.5f, 2.0f, 0.0f}));
    EXPECT_EQ(s.FinishLine(), (A3{2.0f, 2.5f, 0.0f}));
    EXPECT_EQ(s.LowerBase(), (A3{2.5f, 2.0f, 0.0f}));
    EXPECT_EQ(s.UpperBase(), (A3{2.0f, 0.3f, 10.0f}));
    s.storeDimensions = 1;
    s.claspDiameter = 3.0f;
    s.claspHeight = 1.2f;
    s.claspOffset = 0.3f;
    EXPECT_EQ(s.Clasp(), (A3{1.5f, 1.2f, 0.3f})) << "the stored diameter halved";
}

// The painted scan with the model's lazy data made, as the automated construction prepares it.
class ScanBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        ASSERT_TRUE(LoadGreyScan("upper_gap_16k.ply", m_Scan));
        m_Detection.m_pModel = &m_Scan;
        m_Detection.m_Settings.storeDimensions = 0;
    }
    static void ExpectClosedSolid(const CObjTriMesh& element)
    {
        ASSERT_GT(element.GetNumTriangles(), 0);
        const EdgeCensus census = CountEdges(element);
        EXPECT_EQ(census.open, 0);
        EXPECT_EQ(census.nonManifold, 0);
    }
    CObjTriMesh m_Scan;
    CCastAutoLineDetection m_Detection;
};

TEST_F(ScanBuilders, SweptElementsCarryTheirSizesProfilesAndRecords)
{
    const auto [x, y] = BoxPlace(m_Scan, 0.5f, 0.45f);
    CObjPtCloud line = LineOnScan(m_Scan, x - 7, y - 6, x + 7, y - 6);
    struct Case {
        int (CCastAutoLineDetection::*build)(CObjPtCloud*, CObjTriMesh*, std::string*);
        const char* name;
        int profile, middle, ends, type;
    } const cases[] = {
        {&CCastAutoLineDetection::BuildClasp, "Clasp", 0, (1000 << 16) + 1000, (500 << 16) + 500,
         CQNLConstructionRecord::kClasp},
        {&CCastAutoLineDetection::BuildFinishLine, "Finish Line", 5, (1800 << 16) + 2000, (1800 << 16) + 2000,
         CQNLConstructionRecord::kFinishLine},
        {&CCastAutoLineDetection::BuildLowerBase, "Lower Base", 1, (2000 << 16) + 1500, (2000 << 16) + 1500,
         CQNLConstructionRecord::kClasp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh element;
        const CObjPtCloud before(line);
        ASSERT_EQ((m_Detection.*c.build)(&line, &element, nullptr), 0);
        EXPECT_EQ(line.m_Points.size(), before.m_Points.size()) << "the detected curve is not changed";
        EXPECT_EQ(element.GetName(), c.name);
        EXPECT_EQ(element.GetGroupName(), "CastConst");
        EXPECT_EQ(element.GetColor(), 0x4A9543);
        EXPECT_NE(element.GetReducedMesh(), nullptr);
        ExpectClosedSolid(element);
        const CQNLConstructionRecord& r = element.m_ConstructionRecord;
        EXPECT_EQ(r.m_nElementType, c.type);
        CObjPtCloud drawn, control, swept;
        std::vector<float> values;
        CObjTriMesh unsubtracted;
        float width = 0, height = 0, offset = -1;
        int mode = -1, profile = -1, type = -1, adjust = -1, smoothing = -1, angle = -1;
        if (c.type == CQNLConstructionRecord::kClasp) {
            ASSERT_EQ(r.GetClasp(&width, &height, &offset, &mode, &profile, &type, &adjust, &smoothing, &drawn,
                                 &control, &swept, &values, &unsubtracted),
                      CQNLConstructionRecord::kRead);
            EXPECT_EQ(profile, c.profile);
            EXPECT_EQ(type, c.profile == 0 ? 0 : 3);
            EXPECT_EQ(mode, c.profile == 0 ? 0 : 1);
        } else {
            ASSERT_EQ(r.GetFinishLine(&width, &height, &angle, &offset, &adjust, &smoothing, &drawn, &control, &swept,
                                      &values, &unsubtracted),
                      CQNLConstructionRecord::kRead);
            EXPECT_EQ(angle, 0);
        }
        EXPECT_EQ(offset, 0.0f);
        EXPECT_EQ(adjust, 2);
        EXPECT_EQ(smoothing, 2);
        EXPECT_EQ(drawn.m_Points.size(), line.m_Points.size());
        ASSERT_GT(control.GetNumPoints(), 4);
        EXPECT_EQ(control.m_nScanId, c.profile);
        EXPECT_EQ(control.m_Points[control.m_Points.size() / 2].state, c.middle);
        EXPECT_EQ(control.m_Points.front().state, c.ends);
        EXPECT_EQ(control.m_Points.back().state, c.ends);
        EXPECT_EQ(values.size(), swept.m_Points.size());
        EXPECT_GT(unsubtracted.GetNumTriangles(), 0);
    }
}

TEST_F(ScanBuilders, RetentionGridHasItsOffsetBodyAndSharedTag)
{
    const auto [x, y] = BoxPlace(m_Scan, 0.5f, 0.45f);
    CObjPtCloud border = CircleOnScan(m_Scan, x, y, 4.0f);
    CObjTriMesh element, offsetBody, second, secondOffset;
    ASSERT_EQ(m_Detection.BuildRetentionArea(&border, &element, &offsetBody), 0);
    ASSERT_EQ(m_Detection.BuildRetentionArea(&border, &second, &secondOffset), 0);
    EXPECT_EQ(element.GetName(), "RetentionArea");
    EXPECT_EQ(element.GetGroupName(), "CastConst");
    EXPECT_EQ(offsetBody.GetName(), "RetentionOffset");
    EXPECT_EQ(offsetBody.GetGroupName(), "Calculated");
    EXPECT_EQ(offsetBody.GetColor(), 0x10C2EF);
    EXPECT_GT(offsetBody.GetNumTriangles(), 0);
    EXPECT_FALSE(element.GetLinkTag().empty());
    EXPECT_EQ(element.GetLinkTag(), offsetBody.GetLinkTag());
    EXPECT_NE(second.GetLinkTag(), element.GetLinkTag()) << "each pair built within one second gets its own tag";
    EXPECT_EQ(element.m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kRetentionArea);
    float diameter = 0, gap = 0, offset = 0, thickness = 0;
    int pitch = -1;
    ASSERT_EQ(element.m_ConstructionRecord.GetRetentionArea(&diameter, &gap, &pitch, &offset, &thickness, nullptr,
                                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr),
              CQNLConstructionRecord::kRead);
    EXPECT_EQ(gap, 2.0f);
    EXPECT_EQ(diameter, 2.0f);
    EXPECT_EQ(pitch, 0);
    // A border that cuts no patch (off the scan) fails and leaves the offset body empty.
    CObjPtCloud away;
    for (const CQNLPt& p : border.m_Points) {
        CQNLPt q = p;
        q.x += 500;
        away.AddPoint(q);
    }
    CObjTriMesh none, noneOffset;
    EXPECT_EQ(m_Detection.BuildRetentionArea(&away, &none, &noneOffset), -1);
    EXPECT_EQ(noneOffset.GetNumTriangles(), 0);
}

// The automated construction runs the builders on several threads over one model. Once the
// model is prepared, a builder must leave it exactly as it was: its marks (triangle flags and
// point states, which split projections once counted crossings in) and the edge list and
// search grid the other threads read (a builder that rebuilt either freed them under the
// others: the heap corruption of a parallel run on a model without an edge list).
TEST_F(ScanBuilders, EveryBuilderOnlyReadsThePreparedModel)
{
    m_Scan.DropDerivedData();
    for (size_t t = 0; t < m_Scan.m_Triangles.size(); ++t)
        m_Scan.m_Triangles[t].flag = static_cast<int>(t % 3) + 1;
    for (size_t v = 0; v < m_Scan.m_Points.size(); ++v)
        m_Scan.m_Points[v].state = static_cast<int>(v % 2) + 1;
    QnlPrepareSharedModel(&m_Scan);
    const void* const edges = m_Scan.GetEdges();
    const void* const grid = m_Scan.GetMeshGrid();
    const CObjTriMesh before(m_Scan);

    const auto [x, y] = BoxPlace(m_Scan, 0.5f, 0.45f);
    CObjPtCloud line = LineOnScan(m_Scan, x - 7, y - 6, x + 7, y - 6);
    CObjPtCloud border = CircleOnScan(m_Scan, x, y, 4.0f);
    struct Case {
        const char* name;
        std::function<int(CObjTriMesh&, CObjTriMesh&)> build;
    } const cases[] = {
        {"clasp", [&](CObjTriMesh& e, CObjTriMesh&) { return m_Detection.BuildClasp(&line, &e); }},
        {"lower base", [&](CObjTriMesh& e, CObjTriMesh&) { return m_Detection.BuildLowerBase(&line, &e); }},
        {"finish line", [&](CObjTriMesh& e, CObjTriMesh&) { return m_Detection.BuildFinishLine(&line, &e); }},
        {"retention area",
         [&](CObjTriMesh& e, CObjTriMesh& o) { return m_Detection.BuildRetentionArea(&border, &e, &o); }},
        {"upper base", [&](CObjTriMesh& e, CObjTriMesh&) { return m_Detection.BuildUpperBase(&border, &e); }},
        {"occlusal rest", [&](CObjTriMesh& e, CObjTriMesh&) { return m_Detection.BuildOcclusalRest(&border, &e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh element, offsetBody;
        ASSERT_EQ(c.build(element, offsetBody), 0);
        EXPECT_GT(element.GetNumTriangles(), 0);
        EXPECT_EQ(m_Scan.GetEdges(), edges) << "the edge list was (re)built";
        EXPECT_EQ(m_Scan.GetMeshGrid(), grid) << "the search grid was (re)built";
        ASSERT_EQ(m_Scan.m_Triangles.size(), before.m_Triangles.size());
        ASSERT_EQ(m_Scan.m_Points.size(), before.m_Points.size());
        int flags = 0, states = 0, moved = 0;
        for (size_t t = 0; t < before.m_Triangles.size(); ++t)
            flags += m_Scan.m_Triangles[t].flag != before.m_Triangles[t].flag;
        for (size_t v = 0; v < before.m_Points.size(); ++v) {
            const CQNLPt &p = m_Scan.m_Points[v], &q = before.m_Points[v];
            states += p.state != q.state;
            moved += p.x != q.x || p.y != q.y || p.z != q.z || p.nx != q.nx;
        }
        EXPECT_EQ(flags, 0) << "triangle flags changed";
        EXPECT_EQ(states, 0) << "point states changed";
        EXPECT_EQ(moved, 0) << "points or normals changed";
    }
}

// How far the scan reaches from the plan point along the plan direction: the last distance (in
// 0.25 mm steps) at which a ray from above still meets it.
float ScanReach(CObjTriMesh& scan, const float* from, const float* direction)
{
    float reach = 0;
    for (float s = 0; s < 40.0f; s += 0.25f) {
        if (DropOntoScan(scan, {{from[0] + s * direction[0], from[1] + s * direction[1]}}).GetNumPoints() == 0)
            break;
        reach = s;
    }
    return reach;
}

// A finish line on the free-end saddle of a real upper scan, as a technician draws it: on the
// palatal side of the ridge behind the last tooth of that side, from the tooth's distal side to
// the scan's open edge (within 0.5 mm). The bar swept along it reaches past that edge, where the
// model ends; the difference could not cut it there ("the model could not be subtracted from the
// bar"). The saddle is the arch end with the longest stretch of scan behind its last tooth.
TEST(FinishLineOnTheSaddle, UpToTheScansOpenEdgeItIsBuiltClosedAndSound)
{
    JawTeeth jaw;
    QNL_LOAD_SHARED_SCANS(FindJawTeeth("upper_gap_16k.ply", jaw), "dental/upper_gap_16k.ply");
    ASSERT_TRUE(jaw.upper);
    CObjTriMesh& model = jaw.model;
    model.CalcNormals();
    model.CalcBoundingBox();
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    model.UpdateEdges();
    float middle[2] = {0, 0};
    for (const JawTooth& t : jaw.chain)
        for (int k = 0; k < 2; ++k)
            middle[k] += t.centre[k] / static_cast<float>(jaw.chain.size());
    // Each end of the arch: its last tooth, the distal direction and the scan behind the tooth.
    struct CEnd {
        const JawTooth* tooth;
        float distal[2], behind, reach;
    };
    std::vector<CEnd> ends;
    for (const bool front : {true, false}) {
        const JawTooth& last = front ? jaw.chain.front() : jaw.chain.back();
        const JawTooth& next = front ? jaw.chain[1] : jaw.chain[jaw.chain.size() - 2];
        CEnd end{&last, {last.centre[0] - next.centre[0], last.centre[1] - next.centre[1]}, 0, 0};
        const float l = std::hypot(end.distal[0], end.distal[1]);
        end.distal[0] /= l, end.distal[1] /= l;
        for (const CQNLPt& p : last.crown.m_Points)
            end.behind = std::max(end.behind, (p.x - last.centre[0]) * end.distal[0] + (p.y - last.centre[1]) * end.distal[1]);
        end.reach = ScanReach(model, last.centre, end.distal);
        ends.push_back(end);
    }
    const CEnd& saddle = ends[0].reach - ends[0].behind > ends[1].reach - ends[1].behind ? ends[0] : ends[1];
    ASSERT_GT(saddle.reach - saddle.behind, 4.0f) << "a saddle behind the last tooth";
    // 4 mm towards the palate, past the tooth's palatal side.
    float palatal[2] = {-saddle.distal[1], saddle.distal[0]};
    if (palatal[0] * (middle[0] - saddle.tooth->centre[0]) + palatal[1] * (middle[1] - saddle.tooth->centre[1]) < 0)
        palatal[0] = -palatal[0], palatal[1] = -palatal[1];
    const float start[2] = {saddle.tooth->centre[0] + saddle.behind * saddle.distal[0] + 4 * palatal[0],
                            saddle.tooth->centre[1] + saddle.behind * saddle.distal[1] + 4 * palatal[1]};
    const float length = ScanReach(model, start, saddle.distal) - 0.25f;
    ASSERT_GT(length, 4.0f);
    CObjPtCloud line = LineOnScan(model, start[0], start[1], start[0] + length * saddle.distal[0],
                                  start[1] + length * saddle.distal[1]);
    ASSERT_GT(line.GetNumPoints(), static_cast<int>(length / 0.25f));

    CCastAutoLineDetection detection;
    detection.m_pModel = &model;
    detection.m_Settings.storeDimensions = 0;
    CObjTriMesh element;
    std::string why;
    ASSERT_EQ(detection.BuildFinishLine(&line, &element, &why), 0) << why;
    EXPECT_EQ(element.GetName(), "Finish Line");
    const CCastMeshCheckResult checks = CheckCastingMesh(&element);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", single " << checks.singleVertexConnections << ", inconsistent "
                                 << checks.inconsistentNormals << ", intersections " << checks.selfIntersections;
    // It runs the whole line, to the scan's edge.
    float reach = -1e30f;
    for (const CQNLPt& p : element.m_Points)
        reach = std::max(reach, (p.x - start[0]) * saddle.distal[0] + (p.y - start[1]) * saddle.distal[1]);
    EXPECT_GT(reach, length) << "the bar reaches the end of its line";
}

} // namespace

namespace {

// A bar reported as built passes the casting checks.
void ExpectBuiltSound(CObjTriMesh& element)
{
    const CCastMeshCheckResult checks = CheckCastingMesh(&element);
    EXPECT_TRUE(checks.Passes()) << "built, but open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", intersections " << checks.selfIntersections;
}

// 10 mm finish lines swept across the front row of a real upper scan (at tenths of its box,
// along both axes), as a technician might draw them anywhere: a bar that comes out of the
// subtraction open or crossing itself cannot be cast, and was reported as built. Every bar is
// now either sound or refused with its faults and what to change; on this row some bars cross
// themselves, so the refusal is met.
TEST(FinishLinesAcrossTheScan, EveryBarBuiltIsSoundAndAnUnsoundOneIsRefusedWithItsFaults)
{
    CObjTriMesh scan;
    QNL_LOAD_SHARED_SCANS(LoadGreyScan("upper_16k_b.ply", scan), "dental/upper_16k_b.ply");
    scan.CalcNormals();
    scan.CalcBoundingBox();
    scan.UpdateMeshGrid(3 * scan.GetAverageEdgeLength());
    scan.UpdateEdges();
    CCastAutoLineDetection detection;
    detection.m_pModel = &scan;
    detection.m_Settings.storeDimensions = 0;
    int refused = 0, built = 0;
    for (auto& [name, line] : FrontRowLines(scan)) {
        SCOPED_TRACE(name);
        CObjTriMesh element;
        std::string why;
        if (detection.BuildFinishLine(&line, &element, &why) == 0) {
            ++built;
            ExpectBuiltSound(element);
        } else if (why.find("not sound") != std::string::npos) {
            ++refused;
            EXPECT_NE(why.find("Finish Line"), std::string::npos) << why;
            EXPECT_NE(why.find("crossing triangles"), std::string::npos) << why;
            EXPECT_NE(why.find("draw the line again"), std::string::npos) << why;
        }
    }
    EXPECT_GT(refused, 0) << "an unsound bar on this row is refused";
    EXPECT_GT(built, 0) << "a sound bar on this row is built";
}

} // namespace

namespace {

// 10 mm finish lines swept across four rows of every shared scan, as a technician might draw
// them anywhere, up to and past the scan's open edge. A bar is either built sound or refused
// for a cause the scan holds: its surface crosses itself under the line (a fold of the scan),
// or an edge there has three triangles.
// Refused for anything else, it is a fault of the sweep or the subtraction; such faults were
// two crossings of nearly meeting edges left a float step apart in the difference (read as a
// crossing pair), a triangle the scan holds twice (edges of four triangles), and the model
// carried past its ragged open edge in strips that crossed one another. Each scan gives at
// least one bar, and one for every line over sound scan (ExpectTheFloorOfBarsBuilt).
TEST(FinishLinesAcrossTheScans, EveryBarIsBuiltSoundOrRefusedForACauseTheScanHolds)
{
    int scans = 0;
    for (const char* file : {"upper_gap_16k.ply", "upper_16k_b.ply", "lower_full_16k.ply", "upper_ios_100k.ply",
                             "arch_12k.obj"}) {
        SCOPED_TRACE(file);
        if (!AbsentSharedFile({std::string("dental/") + file}).empty())
            continue;
        CObjTriMesh scan;
        ASSERT_TRUE(LoadGreyScan(file, scan)) << "the shared scan is there but could not be read";
        ++scans;
        scan.UpdateEdges();
        CCastAutoLineDetection detection;
        detection.m_pModel = &scan;
        detection.m_Settings.storeDimensions = 0;
        std::vector<float> rows;
        for (int r = 0; r < 4; ++r)
            rows.push_back(0.15f + 0.2f * static_cast<float>(r));
        SweptBarTally tally;
        for (auto& [name, line] : RowLines(scan, rows)) {
            SCOPED_TRACE(name);
            CObjTriMesh element;
            std::string why;
            const bool built = detection.BuildFinishLine(&line, &element, &why) == 0;
            if (built) {
                ExpectBuiltSound(element);
            } else {
                ExpectRefusedForACauseTheScanHolds(scan, line, why);
            }
            tally.Count(scan, line, built);
        }
        ExpectTheFloorOfBarsBuilt(tally);
    }
    if (scans == 0)
        GTEST_SKIP() << "shared scans absent: " << SharedDataPath("dental");
}

} // namespace
