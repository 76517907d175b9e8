// The fit commands through the dispatcher on clouds built in code: one result per fitted
// object under one undo step, the routines' messages for objects they cannot fit (names shown
// as they are), no undo step when nothing was added, and the min/max command's constraint
// dialog, status texts and log lines.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjBSplineSurface.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjSphere.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "tests/fitting/ShapeFixtures.h"
#include "tests/support/CloudFixtures.h"
#include "tools/fitting/CFitCylinderDlg.h"
#include "tools/fitting/CFitObjectDlg.h"

namespace {

using shapes::V;

// Offers the same points as two kinds of object, a CObjPtCloud through AddList and a
// CObjPointCloud through AddRefs. Several commands accept one kind and refuse the other, so the
// choice of helper is part of what a test checks.
class FitCommands : public MeshCommandFixture {
protected:
    // Copies the points in the order given, which matters to the interpolation command and to the
    // shuffle test. The box is computed after the last point, before the document gets the cloud.
    CObjPtCloud* AddList(const std::vector<V>& points, const std::string& name)
    {
        auto* cloud = new CObjPtCloud;
        for (const V& v : points) {
            CQNLPt p;
            p.x = v.x, p.y = v.y, p.z = v.z;
            cloud->AddPoint(p);
        }
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // The counterpart of AddList for the commands that want a CObjPointCloud, such as the B-spline
    // surface and the outer circle.
    CObjPointCloud* AddRefs(const std::vector<V>& points, const std::string& name)
    {
        auto* cloud = new CObjPointCloud(0, true);
        for (const V& v : points)
            cloud->AddPoint(v.x, v.y, v.z);
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // The fixed-radius dialog answered: the box ticked with that radius, or left clear.
    static void AnswerRadius(bool fix, const char* radius = "")
    {
        // Captures the radius as a pointer, not a copy, so the text must live until the command
        // has run; a string literal does. The box is ticked before the text is set, in the order a
        // user would work.
        HeadlessDialogs().m_ModalScript.push_back([fix, radius](CQNLDialog& d) {
            if (fix) {
                d.UserClick(CFitCylinderDlg::IDC_FIXED_RADIUS);
                d.UserSetText(CFitCylinderDlg::IDC_RADIUS, radius);
            }
            d.UserClick(IDOK);
        });
    }
};

TEST_F(FitCommands, CircleFitsEachCloudInOneStepAndNamesTheMeshItCannotFit)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* a = AddList(shapes::Circle({1, 2, 3}, {0, 0, 1}, 5.0f, 60), "Ring A");
    // The format characters in the name are deliberate: the message must show them unchanged, so
    // the name may not be used as a format string.
    CObjTriMesh* mesh = AddScan("lower_full_16k.stl", "Jaw %s%n");
    CObjPtCloud* b = AddList(shapes::Circle({-4, 0, 0}, shapes::Unit({1, 1, 0}), 2.0f, 40), "Ring B");
    AnswerRadius(false);
    // The mesh stands between the two rings, so its failure must not keep the command from
    // reaching Ring B.
    RunOn(32866, {a, mesh, b});

    // One dialog for three objects: the radius choice is asked once and holds for the whole
    // selection.
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{336});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Fit Object Jaw %s%n"});
    const auto circles = Group<CObjCircle>("Fitted circle");
    // Stops the test here if a circle is missing, since the lines below index both entries.
    ASSERT_EQ(circles.size(), 2u);
    float c[3];
    circles[0]->GetCenterPoint(c[0], c[1], c[2]);
    EXPECT_NEAR(circles[0]->GetRadius(), 5.0f, 1e-3f);
    EXPECT_NEAR(c[0], 1.0f, 1e-3f);
    EXPECT_NEAR(c[2], 3.0f, 1e-3f);
    EXPECT_EQ(circles[0]->GetName(), "Ring A");
    // The results come in the order of selection, so the second circle belongs to Ring B with
    // radius 2.
    EXPECT_NEAR(circles[1]->GetRadius(), 2.0f, 1e-3f);
    EXPECT_EQ(UndoText(), "Undo Fit Object\tCtrl+Z");
    // One undo must take back both circles, which proves that they share a step.
    Doc().OnUndo();
    EXPECT_TRUE(Group<CObjCircle>("Fitted circle").empty());
}

TEST_F(FitCommands, SphereWithAFixedRadiusGivesThatRadiusToEveryCloud)
{
    // The true radii 3 and 5 both differ from the typed 4, so neither sphere can reach 4 by a free
    // fit.
    CObjPtCloud* a = AddList(shapes::Sphere({0, 0, 0}, 3.0f, 200), "S1");
    CObjPtCloud* b = AddList(shapes::Sphere({10, 0, 0}, 5.0f, 200), "S2");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Fit Sphere");
        d.UserClick(CFitCylinderDlg::IDC_FIXED_RADIUS);
        d.UserSetText(CFitCylinderDlg::IDC_RADIUS, "4");
        d.UserClick(IDOK);
    });
    RunOn(32857, {a, b});
    const auto spheres = Group<CObjSphere>("Fitted sphere");
    ASSERT_EQ(spheres.size(), 2u);
    for (CObjSphere* s : spheres)
        EXPECT_EQ(s->GetRadius(), 4.0f);
}

TEST_F(FitCommands, CancelledRadiusChangesNothing)
{
    CObjPtCloud* a = AddList(shapes::Circle({0, 0, 0}, {0, 0, 1}, 5.0f, 60), "A");
    // The undo text is compared with its earlier value rather than a fixed string, because adding
    // the cloud may itself have left a step.
    const std::string before = UndoText();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(32866, {a});
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(UndoText(), before);
}

TEST_F(FitCommands, FailedObjectsLeaveThePreviousUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    // The third point is 0.01 off in z, so the points are nearly but not exactly on a line and the
    // fit has a small error to absorb.
    CObjPtCloud* line = AddList({{0, 0, 0}, {1, 1, 1}, {2, 2, 2.01f}, {3, 3, 3}}, "Line 100%s");
    CObjTriMesh* mesh = AddScan("lower_full_16k.stl", "Jaw");
    RunOn(32839, {line, mesh});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Fit Line Object Jaw"});
    // The line is fitted although the mesh in the same selection fails. Its undo step is the one
    // that the refusals below must leave on top.
    EXPECT_EQ(Group<CQNLObject>("Fitted line").size(), 1u);
    // Messages pile up over runs, so they are cleared before each exact comparison.
    HeadlessUI().m_Messages.clear();

    // A point list never gives a quadric: the message, no object, the line's step stays.
    RunOn(32973, {line});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Fit Quadric Object Line 100%s"});
    EXPECT_TRUE(Group<CQNLObject>("Fitted quadric").empty());
    EXPECT_EQ(UndoText(), "Undo Fit Line\tCtrl+Z");

    // The cone and the interpolation pass a mesh over silently.
    HeadlessUI().m_Messages.clear();
    // A mesh alone gives these two commands nothing to fit. They add no message and no undo step,
    // so "Fit Line" stays on top.
    RunOn(32924, {mesh});
    RunOn(32899, {mesh});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(UndoText(), "Undo Fit Line\tCtrl+Z");
}

// A tolerance spline that cannot be fitted adds nothing and says why; the previous step stays.
TEST_F(FitCommands, FailedToleranceSplineSaysWhy)
{
    CObjPtCloud* line = AddList({{0, 0, 0}, {1, 1, 1}, {2, 2, 2.01f}, {3, 3, 3}}, "Line");
    // Creates a known undo step first; without it, the check at the end could not tell a kept step
    // from an empty list.
    RunOn(32839, {line});
    ASSERT_EQ(UndoText(), "Undo Fit Line\tCtrl+Z");
    CObjPtCloud* one = AddList({{1, 2, 3}}, "One");
    // Holds the object pointers, so the comparison below notices an added, removed, replaced or
    // reordered object, not just a changed count.
    const std::vector<CQNLObject*> before = Objects();
    HeadlessUI().m_Messages.clear();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    RunOn(32878, {one});
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Error fitting spline curve to One: it has fewer than two points"});
    EXPECT_EQ(UndoText(), "Undo Fit Line\tCtrl+Z");
}

// The least-squares curve (32859) on counts it cannot fit adds nothing, keeps the undo list
// and names the cause; counts it can fit add the curve.
TEST_F(FitCommands, BSplineCurveNamesTheCountsItCannotFit)
{
    // Eight points on the unit circle, 0.2 radians apart, from angle 0 to 1.4. They are distinct
    // and well spread, so only the counts can make the fit fail.
    std::vector<V> arc;
    for (int i = 0; i < 8; ++i)
        arc.push_back({std::cos(0.2f * i), std::sin(0.2f * i), 0.0f});
    CObjPointCloud* eight = AddRefs(arc, "Arc");
    CObjPointCloud* five = AddRefs({arc.begin(), arc.begin() + 5}, "Five");
    // Eight points are enough by count, so this cloud gets past the count checks and reaches the
    // refusal for coincident points.
    CObjPointCloud* same = AddRefs(std::vector<V>(8, V{1, 2, 3}), "Same");
    // One dialog input with its expected outcome. The counts are strings because they are typed
    // into the edit fields as they are.
    struct Case {
        CObjPointCloud* cloud;
        const char* degree;
        const char* controlPoints;
        std::string message; // empty: the curve is added
    };
    // The points needed are not simply one more than the control points: 10 need 11 and 8 need 9,
    // but 4 need 6. With 8 points, 5 control points of degree 3 are accepted. Only one case here
    // may succeed, since the success branch expects exactly one curve in the document.
    const std::vector<Case> cases = {
        {eight, "3", "10", "Cannot fit a B-spline curve to Arc: it has 8 points, and 10 control points of degree 3 "
                           "need at least 11."},
        {eight, "3", "8", "Cannot fit a B-spline curve to Arc: it has 8 points, and 8 control points of degree 3 "
                          "need at least 9."},
        {eight, "3", "0", "Cannot fit a B-spline curve to Arc: 0 control points are too few for a curve of degree 3: "
                          "it needs at least 4."},
        {five, "3", "4", "Cannot fit a B-spline curve to Five: it has 5 points, and 4 control points of degree 3 "
                         "need at least 6."},
        {same, "3", "5", "Cannot fit a B-spline curve to Same: its points all lie at one place."},
        {eight, "3", "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cloud->GetName()) + " " + c.degree + " " + c.controlPoints);
        // Taken anew for each case, so a refusal is measured against the state just before it and
        // the cases do not depend on their order.
        const std::vector<CQNLObject*> before = Objects();
        const std::string undo = UndoText();
        HeadlessUI().m_Messages.clear();
        // Refers to the current case by reference, which holds because RunOn uses up the script
        // within the same pass of the loop.
        HeadlessDialogs().m_ModalScript.push_back([&c](CQNLDialog& d) {
            d.UserSetText(1017, c.degree);
            d.UserSetText(1018, c.controlPoints);
            d.UserClick(IDOK);
        });
        RunOn(32859, {c.cloud});
        if (c.message.empty()) {
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
            EXPECT_EQ(Group<CQNLObject>("Fitted B-Spline curve").size(), 1u);
            EXPECT_EQ(UndoText(), "Undo Fit B-Spline curve\tCtrl+Z");
            // Skips the refusal checks, which would demand an unchanged document after a curve was
            // added.
            continue;
        }
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Objects(), before);
        EXPECT_EQ(UndoText(), undo);
    }
}

TEST_F(FitCommands, PlaneOfAMeshAndInterpolationOfAPointList)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* mesh = AddScan("lower_full_16k.stl", "Jaw");
    RunOn(32838, {mesh});
    const auto planes = Group<CObjPlane>("Fitted plane");
    ASSERT_EQ(planes.size(), 1u);
    // The result takes the name of the object it was fitted to, which lets a user match planes to
    // scans.
    EXPECT_EQ(planes[0]->GetName(), "Jaw");

    CObjPtCloud* list = AddList(shapes::Circle({0, 0, 0}, {0, 0, 1}, 5.0f, 12, 3.0f), "Arc");
    RunOn(32899, {list});
    const auto curves = Group<CQNLObject>("Interpolated B-Spline curve");
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->GetType(), CQNLObject::kSplineCurve);
    // The curve is drawn with points one size larger than the display default, so the expected
    // value follows the setting instead of a fixed number.
    EXPECT_EQ(curves[0]->GetPointSize(), static_cast<float>(QnlDisplaySwitches().defaultPtSize + 1));
    // The colour index is the curve's own id, so it can be checked only against the object itself.
    EXPECT_EQ(curves[0]->GetColorIndex(), curves[0]->GetId());
    EXPECT_EQ(UndoText(), "Undo Interpolate B-Spline curve\tCtrl+Z");
}

TEST_F(FitCommands, SurfaceTakesTheCloudsBoxAndAPointListIsRefused)
{
    CObjPointCloud* cloud = AddRefs(shapes::Sphere({0, 0, 0}, 3.0f, 100), "Cap");
    // The same points as the cloud, so only the kind of object can explain why the list gets no
    // surface.
    CObjPtCloud* list = AddList(shapes::Sphere({0, 0, 0}, 3.0f, 100), "List");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    RunOn(32895, {cloud, list});
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{187});
    const auto surfaces = Group<CObjBSplineSurface>("Fitted B-Spline surface");
    // Two objects were selected and one surface is expected, the cloud's; the box comparison below
    // confirms which of the two it came from.
    ASSERT_EQ(surfaces.size(), 1u);
    float box[6], want[6];
    surfaces[0]->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Both boxes are read through the same call in the same argument order, so the loop can
    // compare them entry by entry.
    cloud->GetBoundingBox(want[0], want[1], want[2], want[3], want[4], want[5]);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(box[k], want[k]) << k;
    EXPECT_EQ(surfaces[0]->GetDegreeU(), 0);
}

TEST_F(FitCommands, BoundingElementsOfPointCloudsOnly)
{
    std::vector<V> ring = shapes::Circle({0, 0, 0}, {0, 0, 1}, 4.0f, 120);
    CObjPointCloud* cloud = AddRefs(ring, "Ring");
    CObjPtCloud* list = AddList(ring, "List");
    RunOn(32961, {cloud, list});
    // Exactly one message, for the list; the cloud with the same points is fitted in the same run.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Fitting failed"});
    const auto circles = Group<CObjCircle>("Outer circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0]->GetRadius(), 4.0f, 1e-3f);
    EXPECT_EQ(UndoText(), "Undo Fit Outer Circle\tCtrl+Z");
    RunOn(32969, {cloud});
    EXPECT_EQ(Group<CQNLObject>("Enclosing Box").size(), 1u);
    EXPECT_EQ(UndoText(), "Undo Fit Box\tCtrl+Z");
    // Takes back only the latest step, the box; the outer circle was added by a separate run with
    // its own step.
    Doc().OnUndo();
    EXPECT_TRUE(Group<CQNLObject>("Enclosing Box").empty());
}

TEST_F(FitCommands, MinMaxCircleAsksItsConstraintsLogsAndReportsFailures)
{
    CObjPtCloud* ring = AddList(shapes::Circle({0, 0, 0}, {0, 0, 1}, 5.0f, 90), "Ring");
    // Two points are too few for a circle, so this one gives the evInsufficientPts result while
    // the ring succeeds. The "%d" in its name must reach the message unchanged.
    CObjPtCloud* pair = AddList({{0, 0, 0}, {1, 0, 0}}, "Pair %d");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Fit Circle");
        // The sign picks the side: the typed -0.5 is logged below as an outer probe radius of
        // 0.500000, without its minus.
        d.UserSetText(CFitObjectDlg::IDC_PROBE_RADIUS, "-0.5");
        d.UserClick(IDOK);
    });
    // Emptied first, so "Ready" at the end must have been written by this run and cannot be left
    // over from setup.
    HeadlessUI().m_StatusText[0].clear();
    RunOn(32968, {ring, pair});
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{384});
    EXPECT_TRUE(m_pLog->Has("Constant outer probe radius = 0.500000\n")) << m_pLog->Text();
    // Both return codes must be in the log, which shows that each cloud was tried and that the log
    // records successes as well as failures.
    EXPECT_TRUE(m_pLog->Has("Fitting returned: evOk\n"));
    EXPECT_TRUE(m_pLog->Has("Fitting returned: evInsufficientPts\n"));
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Fit Object Pair %d, val = evInsufficientPts"});
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    const auto circles = Group<CObjCircle>("Chebyshev circle");
    ASSERT_EQ(circles.size(), 1u);
    // The outer probe radius moves every point 0.5 against the outward direction first.
    EXPECT_NEAR(circles[0]->GetRadius(), 4.5f, 1e-3f);
    EXPECT_EQ(UndoText(), "Undo Fit Object\tCtrl+Z");
}

// The centre given as a start value: the first cloud starts from the typed centre, the second
// (the same points) from the first one's result, which is where a fit without a start value
// starts too (the least-squares centre of an exact circle). Pane 0 shows "Fitting..." while the
// clouds are fitted and "Ready" after them.
TEST_F(FitCommands, MinMaxStartValuesCarryOverToTheNextCloud)
{
    const std::vector<V> ring = shapes::Circle({0, 0, 0}, {0, 0, 1}, 5.0f, 90);
    CObjPtCloud* first = AddList(ring, "First");
    CObjPtCloud* second = AddList(ring, "Second");
    // The centres of the "Initial values" lines logged since the last call.
    size_t seen = m_pLog->Text().size();
    // Reads only the log text past the mark, then moves the mark to the end, so the next call does
    // not report these lines again.
    auto startCentres = [this, &seen] {
        std::vector<std::pair<float, float>> centres;
        std::istringstream lines(m_pLog->Text().substr(seen));
        seen = m_pLog->Text().size();
        for (std::string line; std::getline(lines, line);) {
            float x = 0.0f, y = 0.0f, r = 0.0f;
            // A line counts only if all three numbers convert; other log lines give fewer and are
            // passed over.
            if (std::sscanf(line.c_str(), "Initial values: C = %f %f, R = %f", &x, &y, &r) == 3)
                centres.emplace_back(x, y);
        }
        return centres;
    };
    // The start-value button of the position row is clicked before its three coordinates are
    // typed. The centre (3, -2, 0) is wrong for a ring around the origin, so a start taken from it
    // can be told from a fitted one.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        const auto row = CFitObjectDlg::Ids(CFitObjectDlg::kPosition);
        d.UserClick(row.buttons[CFitObjectDlg::kS]);
        d.UserSetText(row.edits[0], "3");
        d.UserSetText(row.edits[1], "-2");
        d.UserSetText(row.edits[2], "0");
        d.UserClick(IDOK);
    });
    {
        // The recorder lives only for this block, so its history is checked before the second run
        // can matter.
        cloud_fixtures::CStatusRecorder status;
        RunOn(32968, {first, second});
        ASSERT_GE(status.m_History.size(), 2u);
        EXPECT_EQ(status.m_History.front(), "Fitting...");
        EXPECT_EQ(status.m_History.back(), "Ready");
    }
    const auto given = startCentres();
    // One start line per cloud: entry 0 is the typed centre, entry 1 the start carried over to the
    // second cloud.
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(Group<CObjCircle>("Chebyshev circle").size(), 2u);

    // Confirmed without a start value, so this run shows where the command starts by itself and
    // gives the reference for the carried-over centre.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    RunOn(32968, {first});
    const auto estimated = startCentres();
    ASSERT_EQ(estimated.size(), 1u);
    EXPECT_NEAR(given[1].first, estimated[0].first, 1e-4f);
    EXPECT_NEAR(given[1].second, estimated[0].second, 1e-4f);
    // The typed centre lies 3.6 mm off, in working units too.
    EXPECT_GT(std::hypot(given[0].first - given[1].first, given[0].second - given[1].second), 0.1f)
        << given[0].first << " " << given[0].second << " / " << given[1].first << " " << given[1].second;
}

} // namespace

namespace {

// Every fit command through the dispatcher on a region of a real scan, as a point list and as a
// point-reference cloud, each dialog confirmed as shown: a result or the command's message, and
// Undo brings the object list back.
TEST_F(FitCommands, EveryCommandOnARealScanRegionAndUndo)
{
    if (!std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.stl")))
        GTEST_SKIP() << "shared scan folder absent";
    CObjTriMesh* scan = AddScan("upper_ios_100k.stl", "Upper");
    // The vertices within 3 mm of a vertex half way through the scan.
    const CQNLPt seed = scan->m_Points[scan->m_Points.size() / 2];
    std::vector<V> region;
    for (const CQNLPt& p : scan->m_Points)
        if (std::hypot(p.x - seed.x, p.y - seed.y, p.z - seed.z) < 3.0f)
            region.push_back({p.x, p.y, p.z});
    // Guards against a sparse region, where refusals for too few points would satisfy the loop
    // below without testing the fits.
    ASSERT_GT(region.size(), 200u);
    CObjPtCloud* list = AddList(region, "Region list");
    CObjPointCloud* cloud = AddRefs(region, "Region cloud");
    const int commands[] = {32837, 32838, 32839, 32857, 32859, 32861, 32866, 32867, 32872, 32878, 32895, 32897,
                            32899, 32924, 32960, 32961, 32969, 32973, 32968, 33242, 33264, 33265, 33266, 33267, 33270};
    for (int command : commands) {
        SCOPED_TRACE(command);
        const std::vector<CQNLObject*> before = Objects();
        HeadlessUI().m_Messages.clear();
        // Two confirmations are queued for a command that opens more than one dialog; one that
        // opens fewer leaves the rest unused.
        for (int k = 0; k < 2; ++k)
            HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        RunOn(command, {list, cloud});
        // Drops unused answers, which would otherwise stay queued and pile up from command to
        // command.
        HeadlessDialogs().m_ModalScript.clear();
        const size_t added = Objects().size() - before.size();
        EXPECT_GE(added + HeadlessUI().m_Messages.size(), 1u) << "a result or a message";
        // Undo runs only if something was added. A command that refuses both objects leaves no
        // step of its own, so an undo would take back an earlier one.
        if (added > 0) {
            Doc().OnUndo();
            EXPECT_EQ(Objects(), before);
        }
    }
}

} // namespace

namespace {

// The objects a run added, each by its kind and box.
struct Fitted {
    // Kind and box are copied out of each result because the run is undone before the two answers
    // are compared.
    int type;
    float box[6];
};

} // namespace

// Every fit the command-row sweep runs on a point list gives the same answer on each shared
// scan's list of vertices and on the same points in another order (within 0.01 mm), or the same
// refusal. The order-bound rows (the spline through the points, the interpolation) are not fits
// of a point set and stay out.
TEST_F(FitCommands, FitsOfAShuffledVertexListGiveTheSameAnswer)
{
    QNL_REQUIRE_SHARED_DATA();
    const int commands[] = {32837, 32838, 32839, 32857, 32866, 32867, 32924, 32968,
                            33242, 33264, 33265, 33266, 33267, 33270};
    for (const char* file : {"upper_ios_100k.stl", "lower_full_16k.stl", "upper_ios_100k.ply", "upper_gap_16k.ply",
                             "upper_gap_16k_ascii.stl", "upper_16k_b.ply", "lower_full_16k.ply", "arch_12k.obj"}) {
        SCOPED_TRACE(file);
        // Clears the previous scan's clouds, so the object lists searched below stay short and
        // hold only the current pair.
        Doc().DeleteAllObjects();
        CObjTriMesh scan;
        ReadScan(file, scan);
        // Thins a scan to roughly 3000 points: 16000 vertices give a step of 5 and 3200 points.
        // The lower bound of 1 matters for scans under 3000 vertices, where the division gives 0
        // and the loop would never advance.
        const size_t step = std::max<size_t>(1, scan.m_Points.size() / 3000);
        std::vector<V> points;
        for (size_t i = 0; i < scan.m_Points.size(); i += step)
            points.push_back({scan.m_Points[i].x, scan.m_Points[i].y, scan.m_Points[i].z});
        std::vector<V> shuffled = points;
        // The fixed seed gives the same order in repeated runs of one build, so a failure can be
        // reproduced.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(17));
        CObjPtCloud* list = AddList(points, "Points");
        // Both clouds are named "Points" because the refusals contain the object's name; different
        // names would make equal refusals compare as different.
        CObjPtCloud* other = AddList(shuffled, "Points");
        // Runs one command on one cloud, returns the kind and box of what it added, and undoes it,
        // so the second cloud meets the same document as the first.
        const auto run = [&](int command, CObjPtCloud* on, std::string& message) {
            const std::vector<CQNLObject*> before = Objects();
            HeadlessUI().m_Messages.clear();
            for (int k = 0; k < 2; ++k)
                HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
            RunOn(command, {on});
            HeadlessDialogs().m_ModalScript.clear();
            // Keeps only the last message, with an empty string standing for none, so success and
            // refusal can be compared in one step.
            message = HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back();
            std::vector<Fitted> added;
            for (CQNLObject* o : Objects())
                if (std::find(before.begin(), before.end(), o) == before.end()) {
                    Fitted f{o->GetType(), {}};
                    o->GetBoundingBox(f.box[0], f.box[1], f.box[2], f.box[3], f.box[4], f.box[5]);
                    added.push_back(f);
                }
            // The step is undone only if it exists; after a refusal the undo would hit an older
            // one. The boxes have been copied by now, so losing the objects does no harm.
            if (!added.empty())
                Doc().OnUndo();
            return added;
        };
        for (int command : commands) {
            SCOPED_TRACE(command);
            std::string first, second;
            // The declarators are evaluated from left to right, so the list's run is finished and
            // undone before the shuffled one starts.
            const std::vector<Fitted> a = run(command, list, first), b = run(command, other, second);
            EXPECT_EQ(first, second) << "the same refusal, or none";
            // Stops before the loop when the counts differ, since b is indexed by the length of a.
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].type, b[i].type);
                // The tolerance grows with the coordinate to allow for float rounding: at 50 mm it
                // is 0.01 + 0.005 = 0.015 mm.
                for (int k = 0; k < 6; ++k)
                    EXPECT_NEAR(a[i].box[k], b[i].box[k], 0.01f + 1e-4f * std::fabs(a[i].box[k])) << "result " << i << " box " << k;
            }
        }
    }
}
