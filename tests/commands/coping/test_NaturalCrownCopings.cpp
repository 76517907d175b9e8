// Every natural crown of the labelled intraoral scan on the coping road, one row a tooth: the
// tooth cut from the scan by its label, its hull of the minimum wall (its offset surface)
// beside it; Prepline finds
// its line and cuts it into jaw and cap; Build Shape shapes the cap along the line, Check
// Anatomic pushes the shape out onto the hull, Fully Reduced Coping reduces it, Get Mesh
// Boundaries gives its margin, Build Shape shapes the reduced coping along it (the outer layer,
// at 0.3 and at 0.5 mm) and the cap along the line (the inner layer), and Glue Crown joins the
// layers. Each layer is open only at its margin (the glued coping closed) and two-manifold, and
// Check Intersections finds no crossing; the reduced coping's margin runs along the line; the
// reduced and the glued coping keep the minimum wall
// above the line's 1 mm band, read against the hull and against the tooth alike. A tooth without a line has Prepline say why, a cap that cannot be
// shaped has Build Shape say why with the document as it was. The teeth run in three groups,
// each its own test entry.
#include "tests/commands/coping/CopingCommandFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/view/CQNLView.h"
#include "core/model/CQNLAfxObject.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffset.h"
#include "tests/coping/CopingWallProbe.h"
#include "tests/support/CTestViewHost.h"
#include "tests/support/StumpScans.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

constexpr float kMinimumWall = 0.4f;
// The coping's facets are chords over the hull, and its vertices lie on the hull's facets, which
// are chords of the offset surface.
constexpr float kScanHullAllowance = 0.03f;
const char* const kOuterDistances[2] = {"0.3", "0.5"};
// How far the median point of the reduced coping's margin may lie off the line: its vertices
// go onto the hull (0.4 mm off) where the offset there lies just behind it.
constexpr float kMarginOffTheLine = 0.2f;

// What a tooth's road must give: whether Prepline finds a line and Build Shape shapes the cap,
// and for a tooth not yet mended (known to fail) the most crossings each layer may have and the
// thinnest wall it may keep, as found when its row was written: a mend lowers them, no change
// may raise them. The goal is the defaults: no crossing anywhere and the wall of every tooth at
// the minimum.
struct CrownRow {
    int tooth;
    bool line = true;
    bool shapes = true;
    bool outerShapes = true; // Build Shape shapes the reduced coping along its margin
    int shape = 0, reduced = 0;
    int outer[2] = {0, 0}, glued[2] = {0, 0};
    float wall = -kScanHullAllowance;
};

// One tooth's road as measured.
struct CrownRoad {
    bool line = false, shaped = false, outerShaped = false;
    int shape = -1, reduced = -1, inner = -1;
    int outer[2] = {-1, -1}, glued[2] = {-1, -1};
    bool layersSound = true; // open only at the margin, two-manifold, the glued coping closed
    float wall = 1.0f;       // the thinnest wall outside the hull, reduced and glued copings
    float toTooth = 1.0f;    // the same read against the tooth
    float marginOff = -1.0f; // the reduced coping's margin off the line (median)
};

std::string Describe(const CrownRow& row, const CrownRoad& road)
{
    char text[240];
    std::snprintf(text, sizeof text,
                  "tooth %2d | line %s | shape %d | reduced %d | inner %d | outer 0.3: %d, 0.5: %d | glued 0.3: %d, 0.5: %d | "
                  "sound %s | wall %+.3f (tooth %+.3f) | margin %.3f",
                  row.tooth, road.line ? "yes" : "no", road.shape, road.reduced, road.inner, road.outer[0], road.outer[1],
                  road.glued[0], road.glued[1], road.layersSound ? "yes" : "no", road.wall, road.toTooth, road.marginOff);
    return text;
}

int Crossings(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    CObjPtCloud points;
    return CQNLMeshFunc().FindSelfIntersections(&copy, &points);
}

// Two-manifold and consistently oriented, and open only along one border (none when closed).
bool OpenOnlyAtTheMargin(const CObjTriMesh& mesh, bool closed)
{
    const EdgeCensus edges = CountEdges(mesh);
    if (edges.nonManifold != 0 || edges.inconsistent != 0)
        return false;
    if (closed)
        return edges.open == 0;
    CObjTriMesh copy(mesh);
    CObjPtCloud margin;
    return CQNLOffset().GetLongestBorder(&copy, &margin) >= 0 && edges.open == margin.GetNumPoints();
}

// How far a margin lies off the line: the median distance of its points to the line (a
// closed polyline).
float MarginOffTheLine(const CObjPtCloud& margin, const CObjPtCloud& line)
{
    CQNLMathCore math;
    std::vector<float> gaps;
    const size_t n = line.m_Points.size();
    for (const CQNLPt& p : margin.m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        double best = 1e30;
        for (size_t i = 0; i < n; ++i) {
            const CQNLPt &a = line.m_Points[i], &b = line.m_Points[(i + 1) % n];
            const float A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z};
            float t, closest[3];
            best = std::min(best, math.PointSegmentDistanceSq(P, A, B, &t, closest));
        }
        gaps.push_back(static_cast<float>(std::sqrt(best)));
    }
    if (gaps.empty())
        return 0.0f;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

class NaturalCrownCopings : public CopingCommands, public ::testing::WithParamInterface<CrownRow> {
protected:
    void SetUp() override
    {
        CopingCommands::SetUp();
        // Prepline is a tool of the view.
        m_pView = std::make_unique<CQNLView>(&Doc());
        CQNLAfxObject::GetInstance()->m_pView = m_pView.get();
        m_pHost = std::make_unique<CTestViewHost>(*m_pView, 64, 64);
        App().m_nKOD = 1;
    }
    void TearDown() override
    {
        if (auto* dlg = dynamic_cast<CInteractionDlg*>(m_pView->GetActiveElement()))
            dlg->DestroyWindow();
        m_pHost.reset();
        m_pView.reset();
        CQNLAfxObject::GetInstance()->m_pView = nullptr;
        CopingCommands::TearDown();
    }

    // The next stage's object: chosen in the selection dialog, or taken by the document itself
    // when it is the only candidate.
    static void Pick(const std::string& prompt, CQNLObject* object)
    {
        if (CObjectSelectionDlg::GetOpenDialog())
            Choose(prompt, {object});
    }
    // The mesh of the group that the stage added.
    CObjTriMesh* Added(const std::string& group, const std::function<void()>& stage)
    {
        const std::vector<CQNLObject*> before = Objects();
        stage();
        CObjTriMesh* made = nullptr;
        for (CQNLObject* o : Group(group))
            if (std::find(before.begin(), before.end(), o) == before.end())
                made = dynamic_cast<CObjTriMesh*>(o);
        return made;
    }
    // Build Shape on the mesh along the line at the distance, the mesh kept.
    CObjTriMesh* BuildShape(CObjTriMesh* mesh, CQNLObject* line, const char* distance)
    {
        return Added("Shaped", [&] {
            Answer(nullptr, [distance](CQNLDialog& d) {
                d.UserSetText(1137, distance);
                if (!d.IsDlgButtonChecked(1087))
                    d.UserClick(1087);
            });
            RunOn(33361, {mesh});
            Pick("Select Shape Border", line);
        });
    }
    // Check Anatomic or Fully Reduced Coping (with its presets) on the coping against the hull.
    CObjTriMesh* AgainstTheHull(int command, const char* group, CObjTriMesh* coping, CObjTriMesh* hull)
    {
        return Added(group, [&] {
            if (command == 33363)
                Answer(nullptr, nullptr);
            RunOn(command, {coping});
            Pick("Select Offset Coping", hull);
        });
    }
    void ExpectSound(CrownRoad& road, const CObjTriMesh* mesh, bool closed, const char* what)
    {
        const bool sound = mesh && OpenOnlyAtTheMargin(*mesh, closed);
        EXPECT_TRUE(sound) << what << (closed ? " is closed" : " is open only at its margin") << " and two-manifold";
        road.layersSound = road.layersSound && sound;
    }
    // A known-failing row's wall may be as thin as its row says. Where the coping lies within
    // the minimum wall of the hull and of the tooth, the two readings agree within the hull's
    // sampling step.
    void MeasureWall(CrownRoad& road, const CrownRow& row, const CObjTriMesh& mesh, WallProbe& probe, const CObjPtCloud& line,
                     bool onStump, const char* what)
    {
        const ThinnestWall wall = ThinnestWallAboveTheLine(mesh, probe, line, onStump);
        // The probe saw the coping (the reduced coping of tooth 5's small crown keeps 26 vertices
        // above the band).
        EXPECT_GT(wall.checked, 20) << what;
        EXPECT_GE(wall.outside, std::min(row.wall, -kScanHullAllowance))
            << what << ": a wall thinner than the minimum at " << wall.at.x << " " << wall.at.y << " " << wall.at.z;
        EXPECT_LE(wall.disagreement, stump_fixtures::kHullResolution) << what << ": the hull and the tooth read alike";
        road.wall = std::min(road.wall, wall.outside);
        road.toTooth = std::min(road.toTooth, wall.beyond);
    }

    // The tooth's road to its glued copings, measured as it goes.
    void Road(const CrownRow& row, CrownRoad& road)
    {
        StumpScan scan;
        if (!LoadStumpScan({row.tooth}, scan))
            GTEST_SKIP() << "the shared scan dental/upper_ios_100k.ply is not available";
        const CObjTriMesh& tooth = scan.stumps[0];
        CObjTriMesh* stump = Add(new CObjTriMesh(tooth), "Tooth");
        CObjTriMesh* hull = Add(new CObjTriMesh(stump_fixtures::OffsetHull(tooth, kMinimumWall)), "Tooth-hull");
        ASSERT_GT(hull->GetNumTriangles(), 0) << "the tooth's offset hull";

        // Prepline finds the line or says why; Accept cuts jaw and cap.
        RunOn(33120, {stump});
        auto* curve = dynamic_cast<CPreplineDlg*>(m_pView->GetActiveElement());
        ASSERT_NE(curve, nullptr) << "the curve dialog took over";
        road.line = curve->m_pLine && !curve->m_pLine->m_Points.empty();
        if (!road.line) {
            EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Automatic prepline detection in Tooth failed",
                                                                         "Could not find prepline in object Tooth"}));
            return;
        }
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        curve->OnButtonClicked(IDOK);
        const std::vector<CQNLObject*> caps = Group("Cap"), lines = Group("New Prepline");
        ASSERT_EQ(caps.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        auto* cap = dynamic_cast<CObjTriMesh*>(caps[0]);
        auto* line = dynamic_cast<CObjPtCloud*>(lines[0]);
        ASSERT_NE(cap, nullptr);
        ASSERT_NE(line, nullptr);

        // Build Shape shapes the cap, or says why and leaves the document as it was.
        const std::vector<std::string> beforeShape = ObjectSummaries(Objects());
        CObjTriMesh* shape = BuildShape(cap, line, "0.3");
        road.shaped = shape != nullptr;
        if (!road.shaped) {
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error shaping object Tooth"});
            EXPECT_EQ(ObjectSummaries(Objects()), beforeShape) << "the document as it was";
            return;
        }
        road.shape = Crossings(*shape);
        ExpectSound(road, shape, false, "the shape");

        CObjTriMesh* anatomic = AgainstTheHull(33364, "Check Anatomic", shape, hull);
        ASSERT_NE(anatomic, nullptr) << "Check Anatomic";
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0].rfind("Altered ", 0), 0u) << HeadlessUI().m_Messages[0];
        HeadlessUI().m_Messages.clear();
        CObjTriMesh* reduced = AgainstTheHull(33363, "Reduced Coping", anatomic, hull);
        ASSERT_NE(reduced, nullptr) << "the reduced coping";
        road.reduced = Crossings(*reduced);
        ExpectSound(road, reduced, false, "the reduced coping");
        WallProbe probe(tooth, kMinimumWall);
        MeasureWall(road, row, *reduced, probe, *line, false, "the reduced coping");

        RunOn(33070, {reduced});
        const std::vector<CQNLObject*> margins = Group("Boundary 0");
        ASSERT_EQ(margins.size(), 1u) << "the reduced coping's margin";
        // The margin runs along the line (an offset's skirt beyond the shape's margin, left
        // uncut, puts it a millimetre off).
        const auto* margin = dynamic_cast<CObjPtCloud*>(margins[0]);
        ASSERT_NE(margin, nullptr);
        road.marginOff = MarginOffTheLine(*margin, *line);
        EXPECT_LE(road.marginOff, kMarginOffTheLine) << "the reduced coping's margin along the line";
        CObjTriMesh* inner = BuildShape(cap, line, "0.3");
        ASSERT_NE(inner, nullptr) << "the inner layer";
        road.inner = Crossings(*inner);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(std::string("the outer layer at ") + kOuterDistances[k] + " mm");
            const std::vector<std::string> beforeOuter = ObjectSummaries(Objects());
            CObjTriMesh* outer = BuildShape(reduced, margins[0], kOuterDistances[k]);
            road.outerShaped = outer != nullptr;
            if (!road.outerShaped) {
                EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error shaping object Tooth"});
                EXPECT_EQ(ObjectSummaries(Objects()), beforeOuter) << "the document as it was";
                return;
            }
            road.outer[k] = Crossings(*outer);
            ExpectSound(road, outer, false, "the outer layer");
            CObjTriMesh* glued = Added("Glued", [&] {
                AnswerOK(1);
                RunOn(33468, {inner});
                Pick("Select Coping Layer", outer);
            });
            ASSERT_NE(glued, nullptr) << "the glued coping";
            road.glued[k] = Crossings(*glued);
            ExpectSound(road, glued, true, "the glued coping");
            MeasureWall(road, row, *glued, probe, *line, true, "the glued coping");
        }
        EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    }

    std::unique_ptr<CQNLView> m_pView;
    std::unique_ptr<CTestViewHost> m_pHost;
};

} // namespace

TEST_P(NaturalCrownCopings, EachLayerIsSoundAndUncrossedWithTheMinimumWall)
{
    const CrownRow& row = GetParam();
    CrownRoad road;
    Road(row, road);
    if (IsSkipped())
        return;
    std::printf("%s\n", Describe(row, road).c_str());
    EXPECT_EQ(road.line, row.line) << "Prepline finds a line";
    if (!road.line || !row.line)
        return;
    EXPECT_EQ(road.shaped, row.shapes) << "Build Shape shapes the cap";
    if (!road.shaped)
        return;
    EXPECT_LE(road.shape, row.shape) << "crossings of the shape";
    EXPECT_LE(road.reduced, row.reduced) << "crossings of the reduced coping";
    EXPECT_EQ(road.outerShaped, row.outerShapes) << "Build Shape shapes the reduced coping";
    EXPECT_EQ(road.inner, road.shape) << "the inner layer is shaped as the shape was";
    EXPECT_GE(road.wall, std::min(row.wall, -kScanHullAllowance)) << "the thinnest wall";
    if (!road.outerShaped)
        return;
    for (int k = 0; k < 2; ++k) {
        EXPECT_LE(road.outer[k], row.outer[k]) << "crossings of the outer layer at " << kOuterDistances[k] << " mm";
        EXPECT_LE(road.glued[k], row.glued[k]) << "crossings of the glued coping at " << kOuterDistances[k] << " mm";
    }
}

const auto kName = [](const ::testing::TestParamInfo<CrownRow>& info) { return "Tooth" + std::to_string(info.param.tooth); };

// The teeth of the scan by its labels (1 and 16 are not in it), in three groups. Every layer of
// every tooth with a line is uncrossed. Tooth 7's scan has a sliver folded back on an edge of
// three triangles 1.1 mm above the line: its hull is the offset of the tooth without it (with
// the sliver the offset had a hole there, and the copings came 0.031 mm thin by the tooth,
// 0.058 by the hull). On teeth 9 and 11 the cut of Check Anatomic's offset along the image of
// the shape's margin leaks (on tooth 9 the line runs along the scan's cut at its contact with
// tooth 10), and the offset's skirt beyond the margin is cut off by its nearest points
// instead. Tooth 2's cap is not shaped; tooth 13 has no line.
INSTANTIATE_TEST_SUITE_P(Left, NaturalCrownCopings,
                         ::testing::Values(CrownRow{.tooth = 2, .shapes = false},
                                           CrownRow{.tooth = 3},
                                           CrownRow{.tooth = 4},
                                           CrownRow{.tooth = 5},
                                           CrownRow{.tooth = 6}),
                         kName);
INSTANTIATE_TEST_SUITE_P(Front, NaturalCrownCopings,
                         ::testing::Values(CrownRow{.tooth = 7},
                                           CrownRow{.tooth = 8},
                                           CrownRow{.tooth = 9},
                                           CrownRow{.tooth = 10}),
                         kName);
INSTANTIATE_TEST_SUITE_P(Right, NaturalCrownCopings,
                         ::testing::Values(CrownRow{.tooth = 11},
                                           CrownRow{.tooth = 12},
                                           CrownRow{.tooth = 13, .line = false},
                                           CrownRow{.tooth = 14},
                                           CrownRow{.tooth = 15}),
                         kName);
