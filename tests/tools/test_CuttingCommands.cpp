// The cross-section, cut, cloud-ray and plane commands through the document: their dialogs,
// result objects, undo steps and the view's camera at the time they run.
#include "tests/tools/ScriptedViewFixture.h"

#include <omp.h>

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "geometry/editfunc/CQNLCloudRay.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjPlane.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CCutObjDlg.h"
#include "tools/editing/CEditIsectDlg.h"
#include "tools/editing/CQNLConstruct.h"
#include "tools/parameters/CKODDlg.h"

namespace {

// AddObject gets the raw pointer and the helper hands the same pointer back, so a test can ask
// InDocument about this very sheet before and after a command or an Undo. x0 and y0 move the
// sheet's start; with -5, -5 it lies around the z axis.
CObjTriMesh* AddSheet(CQNLDoc& doc, int n, float spacing, float z = 0, float x0 = 0, float y0 = 0)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, n, n, spacing, z, x0, y0);
    mesh->SetName("Sheet");
    doc.AddObject(nullptr, mesh, 0);
    return mesh;
}

// The centre always sits on the x axis, so with kNormalX the plane is the set of points whose x
// equals the argument.
CObjPlane* AddPlane(CQNLDoc& doc, float x, const float* normal)
{
    auto* plane = new CObjPlane(0);
    plane->SetCenterPoint(x, 0, 0);
    plane->SetNormal(normal[0], normal[1], normal[2]);
    doc.AddObject(nullptr, plane, 0);
    return plane;
}

// The bounding box is calculated once all points are in and before the document gets the cloud.
// The default name is enough where a test finds its results by group rather than by the source's
// name.
CObjPtCloud* AddCloud(CQNLDoc& doc, const std::vector<std::array<float, 3>>& points, const char* name = "Cloud")
{
    auto* cloud = new CObjPtCloud;
    for (const auto& a : points) {
        CQNLPt p;
        p.x = a[0], p.y = a[1], p.z = a[2];
        cloud->AddPoint(p);
    }
    cloud->CalcBoundingBox();
    cloud->SetName(name);
    doc.AddObject(nullptr, cloud, 0);
    return cloud;
}

const float kNormalX[3] = {1, 0, 0};

// Whether the plane's rectangle (its corners c1 .. c4) covers the point of its plane.
bool Covers(const CObjPlane& plane, std::array<float, 3> p)
{
    // Only directions within the plane are measured: an offset of p along the normal drops out of
    // both dot products, so the caller must pass a point that already lies in the plane.
    float c[4][3];
    plane.GetCorners(c[0], c[1], c[2], c[3]);
    // Gives the position of p along the edge from c1 to another corner as a fraction: dot(d, e) /
    // dot(e, e), 0 at c1 and 1 at the other corner. On an edge from -10 to 10 a point at 10 gives
    // 400 / 400 = 1. An edge of zero length would divide by zero.
    auto along = [&](int to) {
        float e[3], d[3], ee = 0, de = 0;
        for (int k = 0; k < 3; ++k) {
            e[k] = c[to][k] - c[0][k];
            d[k] = p[k] - c[0][k];
            ee += e[k] * e[k];
            de += d[k] * e[k];
        }
        return de / ee;
    };
    // Indices 1 and 3 are c2 and c4, the two neighbours of c1; c3 lies diagonally opposite and is
    // not needed. Both fractions must be within 0..1. The slack of 1e-3 is relative to the edge,
    // so it is 0.02 on an edge of 20, and lets points exactly on the border pass despite rounding.
    const float s = along(1), t = along(3);
    return s > -1e-3f && s < 1 + 1e-3f && t > -1e-3f && t < 1 + 1e-3f;
}

} // namespace

using CuttingCommands = ScriptedViewFixture;

// Three planes against one sheet: x = 1.5 and x = 2.5 cross it, x = 10 passes beside it. The
// number in the group name counts contours within a plane, not planes, which is why both results
// share "Cross section 1".
TEST_F(CuttingCommands, MeshCrossSectionsArePolylinesNumberedPerPlaneAndTheMeshesCanGo)
{
    CObjTriMesh* mesh = AddSheet(Doc(), 4, 1.0f);
    CObjPlane* inside = AddPlane(Doc(), 1.5f, kNormalX);
    CObjPlane* missing = AddPlane(Doc(), 10.0f, kNormalX);
    CObjPlane* inside2 = AddPlane(Doc(), 2.5f, kNormalX);
    // The answer has to be queued before the command, because the command runs its modal dialog
    // before it returns.
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Cross Section");
        EXPECT_EQ(d.IsDlgButtonChecked(CKODDlg::IDC_KEEP_OLD_DATA), 1) << "meshes only: checked";
        // A click toggles the box, so from its checked preset this one turns keeping off.
        d.UserClick(CKODDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
    CQNLEditFunc().PlaneCrossSections({mesh}, {inside, missing, inside2});
    // Comparing the whole list proves that exactly one dialog came up, and that it was the plain
    // keep-data one without a neighbourhood field.
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{CKODDlg::IDD});
    // One contour per plane that meets the sheet, each the first of its plane.
    const std::vector<CQNLObject*> sections = InGroup("Cross section 1");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_TRUE(InGroup("Cross section 2").empty());
    for (CQNLObject* s : sections) {
        EXPECT_EQ(s->GetDisplayMode(), CQNLObject::kPolyline);
        EXPECT_EQ(s->GetColorIndex(), s->GetId());
        EXPECT_EQ(s->GetName(), "Sheet");
        // The comparison is exact on purpose: 1.5 and 2.5 have exact float values, so each contour
        // point must carry the plane's own x.
        for (const CQNLPt& p : static_cast<CObjPtCloud*>(s)->m_Points)
            EXPECT_TRUE(p.x == 1.5f || p.x == 2.5f);
    }
    EXPECT_FALSE(InDocument(mesh)) << "unchecked: the mesh goes into the undo step";
    EXPECT_TRUE(InDocument(inside)) << "planes always stay";
    EXPECT_EQ(UndoName(), "Cross Section");
    // A single Undo must both restore the mesh and remove the sections, which shows that the
    // command records them as one step.
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InDocument(mesh));
    EXPECT_TRUE(InGroup("Cross section 1").empty());
}

// The cloud is a 10 x 10 grid with spacing 1. The plane at x = 4.5 runs midway between columns 4
// and 5, so no point lies on it and the section depends on the neighbourhood of 1, which reaches
// the columns 0.5 away on either side.
TEST_F(CuttingCommands, CloudSectionsAskForTheNeighbourhoodWithinItsRange)
{
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            points.push_back({static_cast<float>(i), static_cast<float>(j), 0});
    CObjPtCloud* cloud = AddCloud(Doc(), points);
    CObjPlane* plane = AddPlane(Doc(), 4.5f, kNormalX);
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Cross Section");
        EXPECT_EQ(d.IsDlgButtonChecked(CEditIsectDlg::IDC_KEEP_OLD_DATA), 0);
        // Just above the accepted range. One scripted answer covers both the refused and the
        // accepted OK, since the dialog is still open after the first.
        d.UserSetText(CEditIsectDlg::IDC_NEIGHBORHOOD, "1000.5");
        d.UserClick(IDOK); // refused with the range message: the dialog stays open
        d.UserSetText(CEditIsectDlg::IDC_NEIGHBORHOOD, "1");
        d.UserClick(CEditIsectDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
    CQNLEditFunc().PlaneCrossSections({cloud}, {plane});
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{CEditIsectDlg::IDD});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty()) << "the range message for 1000.5";
    const std::vector<CQNLObject*> sections = InGroup("Intersection");
    ASSERT_EQ(sections.size(), 1u);
    // Ten points, as many as the grid has rows along the plane.
    EXPECT_EQ(static_cast<CObjPtCloud*>(sections[0])->m_Points.size(), 10u);
    EXPECT_EQ(sections[0]->GetColorIndex(), cloud->GetColorIndex());
    EXPECT_TRUE(InDocument(cloud)) << "kept";
}

namespace {

// The cut dialog answered with the mode and the keep choice (after checking its presets).
std::function<void(CQNLDialog&)> CutAnswer(int mode, bool keep)
{
    // mode and keep are captured by value because the lambda runs later, inside the command, when
    // CutAnswer has long returned.
    return [mode, keep](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Cut");
        EXPECT_EQ(d.GetCheckedRadioButton(CCutObjDlg::IDC_INSIDE, CCutObjDlg::IDC_SPLIT), CCutObjDlg::IDC_INSIDE);
        EXPECT_EQ(d.IsDlgButtonChecked(CCutObjDlg::IDC_KEEP_OLD_DATA), 0);
        // The radio button ids follow one another from IDC_INSIDE, so the mode is an offset: 0 is
        // Inside, 1 is Outside and 2 is Split. Reordering those ids would silently change what the
        // tests select.
        d.CheckRadioButton(CCutObjDlg::IDC_INSIDE, CCutObjDlg::IDC_SPLIT, CCutObjDlg::IDC_INSIDE + mode);
        // The click toggles, so it means "keep" only because the box was just checked to start at
        // 0.
        if (keep)
            d.UserClick(CCutObjDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    };
}

} // namespace

// The cylinder stands on the z axis, so only a point's distance from that axis in x and y decides
// its side. The parts of the test share one document, and each relies on what the part before it
// left there.
TEST_F(CuttingCommands, CylinderCutsAddTheirPiecesByTheResultCode)
{
    const float axisPoint[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    // Split with both pieces filled: "Split" and "Split_2", one Undo brings the source back.
    CObjPtCloud* cloud = AddCloud(Doc(), {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}});
    Answer(CutAnswer(2, false));
    CQNLEditFunc().CutByCylinder({cloud}, axisPoint, axis, 1.0f);
    ASSERT_EQ(InGroup("Split").size(), 1u);
    ASSERT_EQ(InGroup("Split_2").size(), 1u);
    CQNLObject* second = InGroup("Split_2")[0];
    EXPECT_EQ(second->GetColorIndex(), second->GetId());
    // The distances are 0, 1 and 5 against a radius of 1. Two points in "Split" mean that the one
    // exactly on the wall counts as inside; the point at 5 goes to "Split_2".
    EXPECT_EQ(static_cast<CObjPtCloud*>(InGroup("Split")[0])->m_Points.size(), 2u);
    EXPECT_FALSE(InDocument(cloud));
    EXPECT_EQ(UndoName(), "Cut");
    // Besides checking the Undo, this empties the split groups before the next cuts.
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InDocument(cloud));
    EXPECT_TRUE(InGroup("Split").empty() && InGroup("Split_2").empty());

    // Inside on a cloud wholly inside leaves nothing (code 3): the source goes into the undo
    // step; with "Keep old data" it stays.
    CObjPtCloud* small = AddCloud(Doc(), {{0, 0, 0}, {0.5f, 0, 3}}, "Small");
    // The keeping run comes first, so that the same cloud is still in the document for the second
    // run. Its point at z = 3 also counts as inside, as height along the axis plays no part.
    Answer(CutAnswer(0, true));
    CQNLEditFunc().CutByCylinder({small}, axisPoint, axis, 1.0f);
    EXPECT_TRUE(InDocument(small));
    Answer(CutAnswer(0, false));
    CQNLEditFunc().CutByCylinder({small}, axisPoint, axis, 1.0f);
    EXPECT_FALSE(InDocument(small));

    // Outside on a mesh keeps the inside as "Cut"; a plane is left alone; Cancel changes nothing.
    CObjTriMesh* mesh = AddSheet(Doc(), 10, 1.0f, 0, -5, -5);
    CObjPlane* plane = AddPlane(Doc(), 0, kNormalX);
    // Baseline for the Cancel check; it is taken after the mesh and the plane are added, so any
    // difference comes from the command.
    const int before = CountObjects();
    Answer([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    CQNLEditFunc().CutByCylinder({mesh, plane}, axisPoint, axis, 2.0f);
    EXPECT_EQ(CountObjects(), before);
    Answer(CutAnswer(1, false));
    CQNLEditFunc().CutByCylinder({mesh, plane}, axisPoint, axis, 2.0f);
    // The earlier cuts left no "Cut" object behind, so exactly one here also shows that the plane
    // in the selection produced no piece.
    ASSERT_EQ(InGroup("Cut").size(), 1u);
    EXPECT_LT(static_cast<CObjTriMesh*>(InGroup("Cut")[0])->GetNumTriangles(), 200);
    EXPECT_TRUE(InDocument(plane));
    EXPECT_FALSE(InDocument(mesh));
}

TEST_F(CuttingCommands, FenceCutsSeeThroughTheViewAndKeepAnUntouchedSourceOnCodeThree)
{
    // The top view looks down z; the fence square lies over x, y in 1..3.
    CObjPtCloud* cloud = AddCloud(Doc(), {{2, 2, 0}, {2.5f, 2.5f, -4}, {8, 8, 0}});
    // The fence is applied through the view, so the camera has to be fitted after the cloud is in
    // the document and before the cut.
    Fit();
    CObjPtCloud fence;
    for (const auto& c : std::vector<std::array<float, 2>>{{1, 1}, {3, 1}, {3, 3}, {1, 3}}) {
        CQNLPt p;
        // The fence's height of 10 only places it above the cloud. Seen along z, it encloses (2,
        // 2, 0) and (2.5, 2.5, -4) alike, whatever their depth.
        p.x = c[0], p.y = c[1], p.z = 10;
        fence.AddPoint(p);
    }
    Answer(CutAnswer(0, false));
    CQNLEditFunc().CutByFence({cloud}, &fence);
    ASSERT_EQ(InGroup("Cut").size(), 1u) << "Inside: the points outside remain, as \"Cut\"";
    // Two of the three points are inside the fence and removed; the one at (8, 8) is left.
    EXPECT_EQ(static_cast<CObjPtCloud*>(InGroup("Cut")[0])->m_Points.size(), 1u);
    EXPECT_FALSE(InDocument(cloud));

    // A fence that holds nothing of the cloud in Outside mode leaves the source in place.
    CObjPtCloud* far = AddCloud(Doc(), {{8, 8, 0}}, "Far");
    Answer(CutAnswer(1, false));
    CQNLEditFunc().CutByFence({far}, &fence);
    EXPECT_TRUE(InDocument(far));
}

// The sheet at z = 0 divides the points: seen from +z, those at z = 1 are in front of it and those
// at z = -1 behind it. The columns run in x from -4.5 to 4.4 and the rows in y from -4 to 0.4.
// First SeparateByRays is called directly, then the whole command with its dialog.
TEST_F(CuttingCommands, ShootCloudRaySeparatesByTheViewAxisIdenticallyOnAnyThreadCount)
{
    CObjTriMesh* mesh = AddSheet(Doc(), 10, 1.0f, 0, -5, -5);
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 4000; ++i)
        points.push_back({-4.5f + static_cast<float>(i % 90) * 0.1f, -4.0f + static_cast<float>(i / 90) * 0.1f,
                          i % 3 == 0 ? 1.0f : -1.0f});
    CObjPtCloud* above = AddCloud(Doc(), {{0, 0, 2}}, "Above");
    CObjPtCloud* mixed = AddCloud(Doc(), points, "Mixed");

    // The same split on 1 and 8 threads, in the cloud's order.
    CQNLCloudRay rays;
    const float up[3] = {0, 0, 1};
    std::vector<std::vector<CQNLPt>> runs;
    // omp_set_num_threads also affects later parallel regions, so the current limit is noted here
    // and put back after the loop.
    const int threads = omp_get_max_threads();
    for (int n : {1, 8}) {
        omp_set_num_threads(n);
        // Fresh output clouds for each run, so the counts below belong to that run alone.
        CObjPtCloud visible, hidden;
        ASSERT_TRUE(rays.SeparateByRays(mixed, &visible, &hidden, mesh, up));
        // Every third index from 0 to 3999 has z = 1: 0, 3, ... 3999 makes 1333 + 1 = 1334 visible
        // points, and the other 2666 are hidden.
        EXPECT_EQ(visible.m_Points.size(), 1334u);
        EXPECT_EQ(hidden.m_Points.size(), 2666u);
        // Visible points first, hidden ones after them, so a single pass over the joined list
        // compares both outputs. The counts checked above put the border at the same index in both
        // runs.
        runs.push_back(visible.m_Points);
        runs.back().insert(runs.back().end(), hidden.m_Points.begin(), hidden.m_Points.end());
    }
    omp_set_num_threads(threads);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // Coordinates are compared by == and by position, so a different order of the same points
    // fails just as a different split would.
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_TRUE(runs[0][i].x == runs[1][i].x && runs[0][i].y == runs[1][i].y && runs[0][i].z == runs[1][i].z);
    EXPECT_TRUE(CQNLMonitor::GetInstance()->m_bEchoToWindow) << "the echo is on again";

    // The command: the view axis of the top view; "Keep old data" starts unchecked.
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Shoot Cloud Ray");
        EXPECT_EQ(d.IsDlgButtonChecked(CKODDlg::IDC_KEEP_OLD_DATA), 0);
        d.UserClick(IDOK);
    });
    // The number in the result names is the cloud's place in this list: above is 0 and mixed is 1.
    // The single point of above lies over the sheet, so its invisible part is empty and gets no
    // object, leaving three results.
    CQNLCloudRay().ShootCloudRay(mesh, {above, mixed});
    const std::vector<CQNLObject*> generated = InGroup("generated");
    ASSERT_EQ(generated.size(), 3u) << "no empty \"Invisible Cloud 0\"";
    EXPECT_EQ(generated[0]->GetName(), "Visible Cloud 0");
    EXPECT_EQ(generated[1]->GetName(), "Visible Cloud 1");
    EXPECT_EQ(generated[2]->GetName(), "Invisible Cloud 1");
    EXPECT_EQ(generated[0]->GetColor(), 65280);
    EXPECT_EQ(generated[2]->GetColor(), 255);
    EXPECT_FALSE(InDocument(mixed));
    EXPECT_EQ(UndoName(), "Separate visible and invisible cloud");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // One step covers both source clouds and all generated ones.
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InDocument(mixed) && InDocument(above));
    EXPECT_TRUE(InGroup("generated").empty());
}

// Runs the command twice with the same point and normal, first in an empty document and then with
// sheets, so the difference in size comes from the objects alone.
TEST_F(CuttingCommands, AConstructedPlaneCoversTheVisibleObjectsSeenAlongItsNormal)
{
    const float point[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    // Nothing visible: the projections of the four fixed points (a 20 x 20 square).
    CQNLConstruct().ConstructPlane(point, normal);
    std::vector<CQNLObject*> planes = InGroup("Construced");
    ASSERT_EQ(planes.size(), 1u);
    auto* plane = static_cast<CObjPlane*>(planes[0]);
    EXPECT_EQ(plane->GetName(), "Plane");
    EXPECT_EQ(plane->GetDisplayMode(), 13);
    // Three corners of the square, lying right on the rectangle's border; the slack in Covers is
    // what lets them pass.
    for (const std::array<float, 3>& corner : {std::array<float, 3>{-10, -10, 0}, {10, 10, 0}, {10, -10, 0}})
        EXPECT_TRUE(Covers(*plane, corner)) << corner[0] << " " << corner[1];
    EXPECT_EQ(UndoName(), "Construct Plane");
    // The first plane has to go, or the group would hold two planes after the second run and the
    // old one could count as a visible object.
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InGroup("Construced").empty());

    // A visible sheet far along x widens the rectangle; a hidden one does not.
    AddSheet(Doc(), 2, 1.0f, 0, 0, 0);
    CObjTriMesh* hidden = AddSheet(Doc(), 2, 1.0f, 0, 100, 0);
    // The sheet stays in the document and is only switched invisible, which separates "visible"
    // from merely "present".
    hidden->SetVisible(0);
    CQNLConstruct().ConstructPlane(point, normal);
    planes = InGroup("Construced");
    ASSERT_EQ(planes.size(), 1u);
    float e1, e2;
    static_cast<CObjPlane*>(planes[0])->GetExtents(e1, e2);
    // The limit of 5 also rules out the fixed 20 x 20 square, whether the extents are whole or
    // half lengths (20 or 10), so those points must not count once something is visible.
    EXPECT_LT(std::max(e1, e2), 5.0f) << "the hidden sheet at x = 100 does not count";
    // The counterpart to the upper limit: a rectangle that is merely small, and does not reach
    // across the visible sheet, fails here.
    EXPECT_TRUE(Covers(*static_cast<CObjPlane*>(planes[0]), {2, 2, 0}));
}
