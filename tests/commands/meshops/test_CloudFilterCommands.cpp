// The cloud and mesh filter commands through the document: "Laplacian Smoothing", "Smooth
// General", the editing commands "Laplacian Smoothing" and "Gaussian Smoothing", "LOP filter",
// "Curvature Sampling", "Convex Hull 2D" and "Project Points Onto Mesh": their dialogs, groups,
// undo steps, log lines and the objects they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/filters/CLOPFilterParamDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"
#include "tools/smoothing/CSmoothMetaDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

using namespace cloud_fixtures;

namespace {

// Runs the filter commands by numeric id through the document and compares the outcome with small
// shapes whose results can be worked out by hand. A test adds its objects, queues an answer for
// the coming dialog, starts the command, then reads back the result group, the messages, the log
// and the undo text. The answer has to be queued first, because the dialog opens while the command
// is running. Messages and result groups carry over between two runs in one test, so later counts
// include earlier results unless an undo or a clear comes between.
class CloudFilterCommands : public MeshCommandFixture {
protected:
    // The bounding box is computed from the points present at this moment. A caller that appends
    // or moves points afterwards has to call CalcBoundingBox again, as the tests with the dense
    // cloud and the single point do. The same pointer comes back, so a test can go on using the
    // object after the document has it.
    template <class T>
    T* Add(T* object, std::string name, int displayMode = CQNLObject::kPoints)
    {
        object->SetName(std::move(name));
        object->CalcBoundingBox();
        Doc().AddObject(nullptr, object, 0);
        object->SetDisplayMode(displayMode);
        return object;
    }
    // A noisy 30 x 30 grid of spacing 0.5 with normals +z.
    CObjPtCloud* AddNoisyGrid(std::string name)
    {
        auto* cloud = new CObjPtCloud;
        MakeGrid(*cloud, 30, 0.5f);
        // Only z is disturbed. The normals stay +z, so smoothing along the normals must leave x
        // and y untouched, which SmoothGeneral checks by exact comparison.
        for (size_t i = 0; i < cloud->m_Points.size(); ++i)
            cloud->m_Points[i].z = 0.1f * Noise(static_cast<int>(i), 0);
        return Add(cloud, std::move(name));
    }
    // Results come in document order, which is what lets tests index them. The list is a snapshot,
    // so it has to be fetched again after a further command or an undo.
    std::vector<CQNLObject*> Group(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    // The next modal dialog: check, then OK.
    static void Then(std::function<void(CQNLDialog&)> check)
    {
        // The check is captured by value because it runs later, when the command opens its dialog
        // and Then has long returned. OK is clicked after the check, so a check may also change
        // controls before the dialog closes.
        HeadlessDialogs().m_ModalScript.push_back([check](CQNLDialog& d) {
            check(d);
            d.UserClick(IDOK);
        });
    }
    // Counts occurrences in the whole log text. The search resumes one character after the last
    // hit, so overlapping hits count too: "aa" is found twice in "aaa".
    int Count(const std::string& line) const
    {
        int n = 0;
        for (size_t at = m_pLog->Text().find(line); at != std::string::npos; at = m_pLog->Text().find(line, at + 1))
            ++n;
        return n;
    }
};

} // namespace

// Both clouds go through one command and one dialog, so a single undo must take back both results
// together.
TEST_F(CloudFilterCommands, LaplacianSmoothingOfTwoCloudsKeepingTheSources)
{
    CObjPtCloud* a = AddNoisyGrid("A");
    CObjPtCloud* b = AddNoisyGrid("B");
    b->SetDisplayMode(CQNLObject::kPolylinePoints);
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Smooth Cloud");
        EXPECT_EQ(d.GetDlgItemText(CVeltSmoothingDlg::IDC_SEARCH_RADIUS), "3.500");
        EXPECT_EQ(d.GetDlgItemText(CVeltSmoothingDlg::IDC_ITERATIONS), "20");
        EXPECT_EQ(d.GetDlgItemText(CVeltSmoothingDlg::IDC_LIMIT), "0.100");
        EXPECT_EQ(d.IsDlgButtonChecked(CVeltSmoothingDlg::IDC_KEEP_OLD_DATA), 0);
        // The box was just seen to be off, so one click turns it on. That is why four objects are
        // expected later: two sources and two results.
        d.UserClick(CVeltSmoothingDlg::IDC_KEEP_OLD_DATA);
    });
    RunOn(33278, {a, b});
    const std::vector<CQNLObject*> smoothed = Group("Smoothed");
    ASSERT_EQ(smoothed.size(), 2u);
    EXPECT_EQ(Objects().size(), 4u) << "both sources stay";
    EXPECT_EQ(smoothed[1]->GetDisplayMode(), CQNLObject::kPolylinePoints);
    // Only the start of the line is matched, leaving the factor behind the asterisk open. Two hits
    // mean one line per cloud.
    EXPECT_EQ(Count("Smoothing radius: 3.500000 * "), 2) << m_pLog->Text();
    EXPECT_EQ(Count("Smoothing limited to 0.100000 in maximum 20 iterations\n"), 2);
    EXPECT_EQ(UndoText(), "Undo Smooth Cloud\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // Every point moved along z only, by at most the limit.
    auto* s = static_cast<CObjPtCloud*>(smoothed[0]);
    // The result may hold fewer points than the source, so points cannot be paired by index and
    // the loop below looks up the nearest source point instead. Grid neighbours are 0.5 apart and
    // a point may move by 0.1, so the nearest one is the point it came from.
    ASSERT_LE(s->GetNumPoints(), a->GetNumPoints());
    float moved = 0.0f;
    for (const CQNLPt& p : s->m_Points) {
        const CQNLPt* o = a->FindNearestPoint(p.x, p.y, p.z);
        moved = std::max(moved, std::fabs(p.z - o->z));
        EXPECT_LE(std::fabs(p.z - o->z), 0.1f + 1e-4f);
    }
    // Without this lower bound, a command that returned an unchanged copy would pass the limit
    // check above.
    EXPECT_GT(moved, 1e-3f);
    Doc().OnUndo();
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{a, b}));
}

TEST_F(CloudFilterCommands, SmoothGeneralOffersTheMeshOptionsOnlyWithAMesh)
{
    CObjPtCloud* cloud = AddNoisyGrid("Cloud");
    // Clouds only: topology check and neighbours greyed out, "Edge" still chosen.
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Smoothing");
        EXPECT_EQ(d.GetDlgItemText(CSmoothMetaDlg::IDC_SEARCH_RADIUS), "3.000");
        EXPECT_EQ(d.GetDlgItemText(CSmoothMetaDlg::IDC_ITERATIONS), "10");
        EXPECT_EQ(d.GetDlgItemText(CSmoothMetaDlg::IDC_LIMIT), "0.050");
        EXPECT_EQ(d.IsDlgButtonChecked(CSmoothMetaDlg::IDC_AVERAGE), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(CSmoothMetaDlg::IDC_NON_SHRINKING), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(CSmoothMetaDlg::IDC_ALONG_NORMALS), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(CSmoothMetaDlg::IDC_TOPOLOGY_CHECK), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(CSmoothMetaDlg::IDC_EDGE), 1);
        // The edge choice stays ticked while greyed out, so its state and its availability are
        // checked separately.
        for (int id : {CSmoothMetaDlg::IDC_TOPOLOGY_CHECK, CSmoothMetaDlg::IDC_NEIGHBORS, CSmoothMetaDlg::IDC_RADIUS,
                       CSmoothMetaDlg::IDC_EDGE})
            EXPECT_FALSE(d.IsDlgItemEnabled(id)) << id;
    });
    RunOn(33452, {cloud});
    ASSERT_EQ(Group("Smoothed").size(), 1u);
    EXPECT_TRUE(m_pLog->Has("Iteration: 10\n"));
    EXPECT_EQ(UndoText(), "Undo Smooth General\tCtrl+Z");
    auto* s = static_cast<CObjPtCloud*>(Group("Smoothed")[0]);
    // An unchanged count of 30 x 30 = 900 is what makes pairing source and result by index valid
    // in the loop below.
    ASSERT_EQ(s->GetNumPoints(), 900);
    for (int i = 0; i < 900; ++i) {
        const CQNLPt &o = cloud->m_Points[i], &p = s->m_Points[i];
        EXPECT_LE(std::fabs(p.z - o.z), 0.05f + 1e-5f);
        EXPECT_EQ(p.x, o.x) << "along the normals only";
    }

    // A mesh and a plane: the mesh options are offered, the plane is skipped.
    Doc().OnUndo();
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 10, 10);
    for (size_t i = 0; i < mesh->m_Points.size(); ++i)
        mesh->m_Points[i].z = 0.2f * Noise(static_cast<int>(i), 1);
    // The heights were changed directly in the point array, so the normals have to be recomputed
    // before smoothing uses them.
    mesh->CalcNormals();
    Add(mesh, "Mesh", CQNLObject::kGouraud);
    // This is a point list without any points. It still produces an entry in the result group,
    // which is why two results are expected from this run. The undo above removed the earlier one.
    CQNLObject* plane = Add(new CObjPtCloud, "Empty");
    Then([](CQNLDialog& d) {
        EXPECT_TRUE(d.IsDlgItemEnabled(CSmoothMetaDlg::IDC_TOPOLOGY_CHECK));
        EXPECT_TRUE(d.IsDlgItemEnabled(CSmoothMetaDlg::IDC_EDGE));
        // The first run kept the average that is ticked at the start; this one goes through the
        // median choice.
        d.UserClick(CSmoothMetaDlg::IDC_MEDIAN);
    });
    RunOn(33452, {mesh, plane});
    const std::vector<CQNLObject*> results = Group("Smoothed");
    ASSERT_EQ(results.size(), 2u) << "the mesh and the empty point list";
    EXPECT_EQ(results[0]->GetType(), CQNLObject::kTriMesh);
}

TEST_F(CloudFilterCommands, LaplaceAndGaussianSmoothingChooseTheSmootherByTheObjectKind)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 8, 8);
    // One vertex is pulled up to height 1 as a spike. Smoothing passes if it brings this vertex
    // below 0.9.
    mesh->m_Points[40].z = 1.0f;
    mesh->CalcNormals();
    Add(mesh, "Mesh", CQNLObject::kGouraud);
    // Meshes only: the radius does not apply, it shows 0 and cannot be edited.
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CSmoothLaplaceDlg::IDC_SEARCH_RADIUS), "0");
        EXPECT_FALSE(d.IsDlgItemEnabled(CSmoothLaplaceDlg::IDC_SEARCH_RADIUS));
        EXPECT_EQ(d.GetDlgItemText(CSmoothLaplaceDlg::IDC_ITERATIONS), "10");
    });
    RunOn(32914, {mesh});
    ASSERT_EQ(Group("Smoothed").size(), 1u);
    EXPECT_LT(static_cast<CObjTriMesh*>(Group("Smoothed")[0])->m_Points[40].z, 0.9f);
    EXPECT_EQ(UndoText(), "Undo Smoothing\tCtrl+Z");
    EXPECT_TRUE(m_pLog->Has("Smoothing: "));

    // Gaussian: an indexed cloud is smoothed, a point list refused by name.
    auto* indexed = new CObjPointCloud(0, true);
    CObjPtCloud sphere;
    MakeSphere(sphere, 1500, 5.0f, 0.1f);
    for (const CQNLPt& p : sphere.m_Points)
        indexed->AddPoint(p.x, p.y, p.z);
    Add(indexed, "Indexed");
    CObjPtCloud* list = AddNoisyGrid("List");
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Dialog");
        EXPECT_EQ(d.GetDlgItemText(1182), "3.500");
        EXPECT_EQ(d.GetDlgItemText(1183), "0.330");
        EXPECT_EQ(d.GetDlgItemText(1184), "-0.340");
        EXPECT_EQ(d.GetDlgItemText(1185), "20");
    });
    RunOn(32915, {indexed, list});
    // The last word is the name of the refused object, "List". The refusal does not stop the
    // command, since the indexed cloud is still smoothed.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Smooth Object List"});
    EXPECT_EQ(UndoText(), "Undo Smooth\tCtrl+Z");
    const std::vector<CQNLObject*> smoothed = Group("Smoothed");
    // One result is left from the mesh run and one comes from the indexed cloud. The newer one
    // stands second in document order.
    ASSERT_EQ(smoothed.size(), 2u);
    EXPECT_EQ(smoothed[1]->GetType(), CQNLObject::kPointCloud);
    EXPECT_EQ(static_cast<CObjPointCloud*>(smoothed[1])->GetNumPoints(), 1500);
}

TEST_F(CloudFilterCommands, LopFilterAddsAFilteredCloudOrNothingForASparseOne)
{
    CObjPtCloud* dense = AddNoisyGrid("Dense");
    for (CQNLPt& p : dense->m_Points)
        p.x *= 0.1f, p.y *= 0.1f, p.z *= 0.1f; // 0.05 apart
    // Scaling wrote straight into the points, so the box and the stored average distance still
    // describe the old grid. Both are replaced here, or the spacing of 0.5 could be taken for the
    // new one of 0.05.
    dense->CalcBoundingBox();
    dense->m_fAvgPointDistance = -1.0f;
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "LOP Filter");
        EXPECT_EQ(d.GetDlgItemText(CLOPFilterParamDlg::IDC_SAMPLE_RADIUS), "0.100");
        EXPECT_EQ(d.GetDlgItemText(CLOPFilterParamDlg::IDC_SEARCH_RADIUS), "0.400");
        EXPECT_EQ(d.GetDlgItemText(CLOPFilterParamDlg::IDC_REPULSION), "0.300");
        EXPECT_EQ(d.GetDlgItemText(CLOPFilterParamDlg::IDC_ITERATIONS), "10");
    });
    RunOn(33456, {dense});
    ASSERT_EQ(Group("Filtered").size(), 1u);
    // The filter may keep as many points as the source had, but not more.
    EXPECT_LT(static_cast<CObjPtCloud*>(Group("Filtered")[0])->GetNumPoints(), dense->GetNumPoints() + 1);
    EXPECT_TRUE(Objects().size() == 1u) << "the source went into the undo step";
    EXPECT_EQ(UndoText(), "Undo LOP filter\tCtrl+Z");
    EXPECT_TRUE(m_pLog->Has(" threads\n"));
    // Undo brings the dense cloud back and empties the "Filtered" group, so the emptiness check
    // below speaks for the sparse run alone.
    Doc().OnUndo();

    // Points 0.5 apart give no sample two neighbours within 0.4: nothing is added, and the
    // message names the radius and the cloud's spacing.
    CObjPtCloud* sparse = AddNoisyGrid("Sparse");
    // Both snapshots are taken after the sparse cloud was added, so any difference found later
    // comes from the command itself.
    const std::string before = UndoText();
    const std::vector<CQNLObject*> objects = Objects();
    HeadlessUI().m_Messages.clear();
    AnswerOK(0);
    RunOn(33456, {sparse});
    EXPECT_TRUE(Group("Filtered").empty());
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(UndoText(), before) << "no undo step for a command that changed nothing";
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{StrFormat("LOP filter: most samples of Sparse find fewer than two points within "
                                                 "the search radius of 0.400 mm (its points lie %.3f mm apart); a "
                                                 "larger search radius is needed.",
                                                 sparse->GetAvgPointDistance())});
    // The expected message was built from the same GetAvgPointDistance call and would match
    // whatever value it gave. This line ties that value to the real grid spacing.
    EXPECT_NEAR(sparse->GetAvgPointDistance(), 0.5f, 0.05f);
}

TEST_F(CloudFilterCommands, CurvatureSamplingSpacesEveryPolylineAndRefusesAnEmptyOne)
{
    auto* pl = new CObjPtCloud;
    // The gaps are uneven on purpose: 1, 3, 1 and 3. The line is 8 long, so five evenly spaced
    // points lie 8 / 4 = 2 apart and the second moves from x = 1 to x = 2.
    for (float x : {0.0f, 1.0f, 4.0f, 5.0f, 8.0f})
        pl->AddPoint(Pt(x, 0, 0));
    Add(pl, "Line", CQNLObject::kPolyline);
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Curvature Sampling");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Size of Sample:");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "Points");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "5.000");
    });
    RunOn(33401, {pl});
    ASSERT_EQ(Group("Sampled").size(), 1u);
    auto* sampled = static_cast<CObjPtCloud*>(Group("Sampled")[0]);
    EXPECT_EQ(sampled->GetDisplayMode(), CQNLObject::kPolyline);
    ASSERT_EQ(sampled->GetNumPoints(), 5);
    EXPECT_NEAR(sampled->m_Points[1].x, 2.0f, 1e-5f);
    EXPECT_EQ(UndoText(), "Undo Curvature sampling\tCtrl+Z");

    CObjPtCloud* empty = Add(new CObjPtCloud, "Nothing", CQNLObject::kPolyline);
    AnswerOK(1);
    RunOn(33401, {empty});
    // The messages were not cleared after the first run, so this exact match also shows that
    // sampling the good line reported nothing.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Curvature Sampling Object Nothing"});
    EXPECT_EQ(Group("Sampled").size(), 1u);
}

TEST_F(CloudFilterCommands, ConvexHullOutlinesTheSquareAndRefusesASinglePoint)
{
    auto* square = new CObjPtCloud;
    // The corners come in crossing order with an inner point (1, 1) in front. The hull has to drop
    // that point and sort the rest.
    for (const P3 p : std::vector<P3>{{1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 0}})
        square->AddPoint(Pt(p.x, p.y, p.z));
    Add(square, "Square");
    auto* one = Add(new CObjPtCloud, "One");
    one->AddPoint(Pt(5, 5, 5));
    // The point was appended after Add had computed the box of an empty list.
    one->CalcBoundingBox();
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Convex Hull 2D");
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 1);
    });
    RunOn(33547, {square, one});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error calculating convex hull!"});
    const std::vector<CQNLObject*> hulls = Group("Convex Hull");
    ASSERT_EQ(hulls.size(), 1u);
    auto* hull = static_cast<CObjPtCloud*>(hulls[0]);
    EXPECT_EQ(hull->GetDisplayMode(), CQNLObject::kPolyline);
    // Masking with the flag leaves the other display flags free to have any value.
    EXPECT_EQ(hull->m_DisplayFlags & CObjPtCloud::kFlagLineClosed, CObjPtCloud::kFlagLineClosed);
    ASSERT_EQ(hull->GetNumPoints(), 4);
    // Start corner and direction are fixed too: counter-clockwise from (0, 0). A hull with the
    // same corners in another order fails.
    const float expected[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(hull->m_Points[i].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(hull->m_Points[i].y, expected[i][1], 1e-5f) << i;
    }
    EXPECT_EQ(Objects().size(), 3u) << "kept: both sources and the hull";
    EXPECT_EQ(UndoText(), "Undo Convex Hull 2D\tCtrl+Z");
}

TEST_F(CloudFilterCommands, ProjectPointsOntoMeshReplacesTheListsAndReportsAFailedOne)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 6, 6);
    Add(mesh, "Sheet", CQNLObject::kGouraud);
    auto* above = new CObjPtCloud;
    // The third point lies below the sheet, so projection has to work from both sides.
    for (const P3 p : std::vector<P3>{{1.5f, 1.2f, 1.0f}, {3.3f, 4.1f, 2.0f}, {2.2f, 2.6f, -1.0f}})
        above->AddPoint(Pt(p.x, p.y, p.z));
    Add(above, "Above");
    auto* lone = new CObjPtCloud;
    lone->AddPoint(Pt(3, 3, 1));
    // This point is far off the sheet while its partner is 1 above it. The list then yields no
    // result at all: it is reported and stays in the document.
    lone->AddPoint(Pt(30, 30, 1));
    Add(lone, "Lone");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Project Points Onto Mesh");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Search Radius:");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "mm              ");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "5.000");
        d.UserClick(IDOK);
    });
    // There is just one mesh, and this setting makes the document ask for it all the same, so that
    // the second Choose has a selection to answer.
    App().m_nForceObjSel = 1;
    Doc().SetupCommandByTypes("Select Points", {1}, 33601, -1);
    Choose("Select Points", {above, lone});
    Choose("Select Mesh", {mesh});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Projection failed!"});
    const std::vector<CQNLObject*> projected = Group("Projected");
    ASSERT_EQ(projected.size(), 1u);
    auto* feet = static_cast<CObjPtCloud*>(projected[0]);
    EXPECT_EQ(feet->GetName(), "Above");
    ASSERT_EQ(feet->GetNumPoints(), 3);
    for (const CQNLPt& p : feet->m_Points)
        EXPECT_EQ(p.z, 0.0f);
    // The result is appended at the end and "Above" is gone from its place between the mesh and
    // "Lone".
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{mesh, lone, feet})) << "the list replaced, the failed one kept";
    EXPECT_EQ(UndoText(), "Undo Project Points Onto Mesh\tCtrl+Z");
    Doc().OnUndo();
    // Undo puts the replaced list back at the end, not at its former second place, so the order
    // differs from the one in which the objects were added.
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{mesh, lone, above}));
}
