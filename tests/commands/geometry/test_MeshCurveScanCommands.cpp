// The mesh toolbox commands on curves and scans, run on real scans through the document's
// selection road with scripted dialogs.

#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "core/model/CQNLUndo.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/meshops/CurveOnMeshChecks.h"

namespace {

class CurveScanCommands : public MeshCommandFixture {
protected:
    // The next modal dialog: its caption and texts are recorded, the keep box set, then OK.
    void AnswerAndRecord(int keep)
    {
        HeadlessDialogs().m_ModalScript.push_back([this, keep](CQNLDialog& d) {
            m_Caption = d.GetWindowText();
            for (int id : {1136, 1248, 1137})
                if (d.HasControl(id))
                    m_Texts.push_back(d.GetDlgItemText(id));
            for (int id : {1015, 1087})
                if (d.HasControl(id)) {
                    m_nKeepStart = d.IsDlgButtonChecked(id);
                    if (m_nKeepStart != keep)
                        d.UserClick(id);
                }
            d.UserClick(IDOK);
        });
    }

    CObjPtCloud* AddPolyline(const std::vector<std::array<float, 3>>& points, std::string name, bool closed)
    {
        auto* line = new CObjPtCloud;
        for (const auto& p : points) {
            CQNLPt pt{};
            pt.x = p[0], pt.y = p[1], pt.z = p[2];
            line->m_Points.push_back(pt);
        }
        line->SetName(std::move(name));
        line->SetDisplayMode(CQNLObject::kPolyline);
        if (closed)
            line->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        line->CalcBoundingBox();
        Doc().AddObject(nullptr, line, 0);
        return line;
    }

    // A step the document could undo before the command ran.
    void BeginEarlierStep()
    {
        Doc().m_Undo.Begin("Earlier");
        Doc().m_Undo.RecordVisibility(Doc().m_Objects.GetFirst()->GetId(), 1);
    }

    std::string m_Caption;
    std::vector<std::string> m_Texts;
    int m_nKeepStart = -1;
};

std::vector<std::string> Names(const std::vector<CQNLObject*>& objects)
{
    std::vector<std::string> names;
    for (const CQNLObject* o : objects)
        names.push_back(o->GetName());
    return names;
}

// Distance from the point to the mesh surface.
float SurfaceDistance(CObjTriMesh& mesh, const float* p)
{
    float s, t, d;
    return mesh.FindNearestTriangle(p, -1.0f, s, t, d) ? d : std::numeric_limits<float>::max();
}

} // namespace

// Three polylines around a vertical line through a triangle's centre: an open one that runs
// around the scan without touching it, the same points closed (the closing segment is the
// vertical line) and the vertical line alone. Only the last two cross the scan.
TEST_F(CurveScanCommands, IntersectMeshWithLinesKeepsTheCrossingsOfEachLine)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    float box[6];
    scan->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    scan->CalcTriangleNormals();
    int tri = 0;
    while (std::fabs(scan->m_Triangles[tri].nz) < 0.7f)
        ++tri;
    float c[3];
    scan->GetTriangleCenter(tri, c);
    const float top = box[5] + 5, bottom = box[4] - 5, far = box[1] + 20;
    const std::vector<std::array<float, 3>> around = {{c[0], c[1], top}, {far, c[1], top}, {far, c[1], bottom},
                                                      {c[0], c[1], bottom}};
    CObjPtCloud* open = AddPolyline(around, "Open", false);
    CObjPtCloud* closed = AddPolyline(around, "Closed", true);
    CObjPtCloud* through = AddPolyline({around[0], around[3]}, "Through", false);

    App().m_nKOD = 1;
    AnswerAndRecord(0);
    Doc().SetupCommandByTypes("Select Mesh", {2}, 33524, -1);
    Choose("Select Line", {open, closed, through});
    EXPECT_EQ(m_Caption, "Intersect Mesh with Lines");
    EXPECT_EQ(m_nKeepStart, 1) << "the box starts from the KOD setting";

    std::vector<CQNLObject*> results;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Intersection")
            results.push_back(o);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Closed", "Through"}));
    EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Lower", "Open", "Closed", "Through"}))
        << "the crossed lines left into the undo step, the open one stays";
    for (CQNLObject* o : results) {
        auto* crossings = dynamic_cast<CObjPtCloud*>(o);
        ASSERT_NE(crossings, nullptr);
        EXPECT_EQ(crossings->GetDisplayMode(), CQNLObject::kPoints);
        bool hitsCentre = false;
        for (const CQNLPt& p : crossings->m_Points) {
            const float q[3] = {p.x, p.y, p.z};
            EXPECT_NEAR(p.x, c[0], 1e-3f);
            EXPECT_NEAR(p.y, c[1], 1e-3f);
            EXPECT_LT(SurfaceDistance(*scan, q), 1e-3f);
            hitsCentre |= std::fabs(p.z - c[2]) < 1e-3f;
        }
        EXPECT_TRUE(hitsCentre) << o->GetName() << " should cross the scan at the triangle's centre";
    }
    EXPECT_EQ(UndoText(), "Undo Intersection\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Lower", "Open", "Closed", "Through"}));
    for (CQNLObject* o : Objects())
        EXPECT_NE(o->GetGroupName(), "Intersection");
}

// Refused selections and Cancel leave the document and its earlier undo step alone; a refusal
// says why before any dialog opens.
TEST_F(CurveScanCommands, RefusedSelectionsAndCancelChangeNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* upper = AddScan("upper_gap_16k_ascii.stl", "Upper");
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    CObjPtCloud* line = AddPolyline({{0, 0, -50}, {0, 0, 50}, {10, 0, 50}}, "Line", true);
    auto* scanCloud = new CObjPointCloud(0, true);
    scanCloud->AddPoint(0, 0, 0);
    scanCloud->AddPoint(1, 0, 0);
    scanCloud->SetName("Scan points");
    Doc().AddObject(nullptr, scanCloud, 0);

    struct Case {
        const char* what;
        int command;
        std::vector<CQNLObject*> first, second;
        const char* message; // null: the dialog is cancelled
    };
    const std::vector<Case> cases = {
        {"the first of two meshes", 33524, {upper, lower}, {line}, nullptr},
        {"lines without a mesh", 33524, {line}, {line}, "Please select a mesh!"},
        {"no polyline to intersect", 33524, {upper}, {lower}, "Please select a polyline!"},
        {"intersection cancelled", 33524, {upper}, {line}, nullptr},
        {"segmentation of a mesh", 33033, {upper}, {lower}, "Please select a scan point cloud!"},
        {"segmentation without patches", 33033, {scanCloud}, {line}, "Please select a mesh!"},
        {"segmentation cancelled", 33033, {scanCloud}, {upper}, nullptr},
        {"offset of a mesh", 33449, {lower}, {upper}, "Please select a polyline!"},
        {"offset on the first of two meshes", 33449, {line}, {upper, lower}, nullptr},
        {"offset cancelled", 33449, {line}, {upper}, nullptr},
        {"spline on a cloud", 33593, {line}, {scanCloud}, "Please select a mesh!"},
        {"spline cancelled", 33593, {line}, {upper}, nullptr},
    };
    const std::vector<std::string> before = Names(Objects());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUI().m_Messages.clear();
        HeadlessDialogs().Reset();
        BeginEarlierStep();
        if (!c.message)
            HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
        Doc().m_nPendingCommand = c.command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(c.first);
        Doc().m_nStage = 2;
        Doc().SetStageSelection(c.second);
        Doc().ExecutePendingCommand();
        EXPECT_EQ(Names(Objects()), before);
        EXPECT_EQ(UndoText(), "Undo Earlier\tCtrl+Z");
        if (c.message) {
            EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{c.message}));
            EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty()) << "refused before the dialog";
        } else {
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
            EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.size(), 1u);
        }
    }

    // On the road the lines are asked for after any first choice (the one line is taken at once)
    // and the command works on the first mesh chosen: its dialog opens, cancelled here.
    HeadlessUI().m_Messages.clear();
    HeadlessDialogs().Reset();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    Doc().SetupCommandByTypes("Select Mesh", {2}, 33524, -1);
    Choose("Select Mesh", {upper, lower});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.size(), 1u);
    EXPECT_EQ(Names(Objects()), before);
}

// Two scan clouds (alternate vertices of a scan, lifted 0.05 mm off the surface, the second
// with points far above it) and a third cloud far away, cut by three patches (the scan's
// triangles in three slabs across x): each reached cloud gives three segments named after the
// patches, every point in the segment of the patch nearest to it; the far points and the far
// cloud belong to none, and the far cloud stays in the document.
TEST_F(CurveScanCommands, SegmentationUsingPatchesSortsEachPointToItsNearestPatch)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ReadScan("upper_gap_16k_ascii.stl", scan);
    scan.CalcNormals();
    float box[6];
    scan.CalcBoundingBox();
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    std::vector<std::vector<CQNLMeshTri*>> slabs(3);
    for (int t = 0; t < scan.GetNumTriangles(); ++t) {
        float c[3];
        scan.GetTriangleCenter(t, c);
        const int slab = std::min(2, static_cast<int>(3 * (c[0] - box[0]) / (box[1] - box[0])));
        slabs[slab].push_back(&scan.m_Triangles[t]);
    }
    std::vector<CObjTriMesh*> patches;
    for (int k = 0; k < 3; ++k) {
        auto* patch = new CObjTriMesh;
        scan.ExtractTriangles(slabs[k], patch);
        patch->CalcBoundingBox();
        patch->SetName("Patch " + std::to_string(k + 1));
        Doc().AddObject(nullptr, patch, 0);
        patches.push_back(patch);
    }
    auto addCloud = [&](const char* name, int first, float lift, int farPoints) {
        auto* cloud = new CObjPointCloud(0, true);
        for (int i = first; i < scan.GetNumPoints(); i += 2) {
            const CQNLPt& p = scan.m_Points[i];
            cloud->AddPoint(p.x + lift * p.nx, p.y + lift * p.ny, p.z + lift * p.nz);
        }
        for (int i = 0; i < farPoints; ++i)
            cloud->AddPoint(box[0] + i, box[2], box[5] + 100);
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    };
    CObjPointCloud* even = addCloud("Even", 0, 0.05f, 0);
    CObjPointCloud* odd = addCloud("Odd", 1, -0.05f, 20);
    auto* far = new CObjPointCloud(0, true);
    for (int i = 0; i < 50; ++i)
        far->AddPoint(box[1] + 100 + i, box[3], box[5]);
    far->SetName("Far");
    Doc().AddObject(nullptr, far, 0);

    AnswerAndRecord(0);
    Doc().SetupCommandByTypes("Select Scans", {17}, 33033, -1);
    Choose("Select Scans", {even, odd, far});
    Choose("Select Nominal Surfaces", {patches[0], patches[1], patches[2]});
    EXPECT_EQ(m_Caption, "Segmentation Using Patches");
    ASSERT_GE(m_Texts.size(), 2u);
    EXPECT_EQ(m_Texts[0], "Search radius:");
    EXPECT_EQ(m_Texts[1], "* avg. Pointdistance");

    std::vector<CQNLObject*> segments;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Splitted")
            segments.push_back(o);
    ASSERT_EQ(Names(segments), (std::vector<std::string>{"Patch 1", "Patch 2", "Patch 3", "Patch 1", "Patch 2", "Patch 3"}));
    EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Patch 1", "Patch 2", "Patch 3", "Far", "Patch 1", "Patch 2",
                                                          "Patch 3", "Patch 1", "Patch 2", "Patch 3"}))
        << "the segmented clouds left into the undo step; the far cloud stays";

    // Every point lands in the segment of the patch nearest to it (checked where the nearest
    // patch is clearly nearer than the others).
    const std::vector<CObjPointCloud*> clouds = {even, odd};
    for (int c = 0; c < 2; ++c) {
        int total = 0, checked = 0;
        std::vector<std::set<std::array<float, 3>>> members(3);
        for (int k = 0; k < 3; ++k) {
            auto* segment = dynamic_cast<CObjPointCloud*>(segments[3 * c + k]);
            ASSERT_NE(segment, nullptr);
            total += segment->GetNumPoints();
            for (const CQNLPoint* p : segment->m_Points)
                members[k].insert({p->x, p->y, p->z});
        }
        EXPECT_EQ(total, clouds[c]->GetNumPoints() - (c == 1 ? 20 : 0)) << "all but the far points";
        for (int i = 0; i < clouds[c]->GetNumPoints(); i += 11) {
            const CQNLPoint* p = clouds[c]->GetPoint(i);
            const float q[3] = {p->x, p->y, p->z};
            float d[3];
            for (int k = 0; k < 3; ++k)
                d[k] = SurfaceDistance(*patches[k], q);
            const int best = static_cast<int>(std::min_element(d, d + 3) - d);
            const float second = std::min(d[(best + 1) % 3], d[(best + 2) % 3]);
            if (d[best] > 1.0f || second - d[best] < 1e-3f)
                continue;
            ++checked;
            EXPECT_EQ(members[best].count({p->x, p->y, p->z}), 1u) << "point " << i << " of " << clouds[c]->GetName();
        }
        EXPECT_GT(checked, clouds[c]->GetNumPoints() / 20);
    }
    EXPECT_TRUE(m_pLog->Has(StrFormat("3 Patches contain %d triangles\n\n", scan.GetNumTriangles())));
    EXPECT_TRUE(m_pLog->Has(StrFormat("Odd (%d points) divided into 3 segments\n", odd->GetNumPoints())));
    EXPECT_EQ(UndoText(), "Undo Segmentation\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");

    Doc().OnUndo();
    EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Patch 1", "Patch 2", "Patch 3", "Far", "Even", "Odd"}))
        << "Undo puts the clouds back (at the end) and takes the segments out";
}

namespace {

// A closed section contour of the scan (states are edge ids of the scan) without its repeated
// last point: the longest one of the first plane, from the top of the box downwards along
// each axis in turn, whose section has a closed contour of at least 20 points.
void ClosedSectionLoop(CObjTriMesh& scan, CObjPtCloud& loop)
{
    scan.CalcBoundingBox();
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int axis : {2, 1, 0})
        for (int side : {1, 0})
            for (float depth = 0.5f; depth < 6.0f && loop.m_Points.empty(); depth += 0.5f) {
                float centre[3] = {0.5f * (box[0] + box[1]), 0.5f * (box[2] + box[3]), 0.5f * (box[4] + box[5])};
                float normal[3] = {0, 0, 0};
                normal[axis] = 1;
                centre[axis] = side ? box[2 * axis + 1] - depth : box[2 * axis] + depth;
                std::vector<CObjPtCloud*> contours;
                CQNLMeshFunc().PlaneSection(&scan, centre, normal, contours, true);
                for (CObjPtCloud* c : contours) {
                    const CQNLPt& a = c->m_Points.front();
                    const CQNLPt& b = c->m_Points.back();
                    const bool closed = c->GetNumPoints() > 20 && a.x == b.x && a.y == b.y && a.z == b.z;
                    if (closed && c->GetNumPoints() - 1 > loop.GetNumPoints())
                        loop.m_Points.assign(c->m_Points.begin(), c->m_Points.end() - 1);
                    delete c;
                }
            }
}

float DistanceToPolyline(const CObjPtCloud& line, const CQNLPt& p)
{
    float best = std::numeric_limits<float>::max();
    for (const CQNLPt& q : line.m_Points)
        best = std::min(best, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
    return best;
}

} // namespace

// A closed loop on the scan (a section around a cusp) is offset by 0.5 mm along the surface,
// once with the scan's edge ids in its states and once with states that name no edge (that
// one is projected onto the scan first); both offsets lie on the scan's edges about 0.5 mm
// from the loop, and the loops stay (the box starts on).
TEST_F(CurveScanCommands, OffsetPolylineOnMeshTakesLinesOnTheMeshAndProjectsOthers)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    CObjPtCloud loop;
    ClosedSectionLoop(*scan, loop);
    ASSERT_GE(loop.GetNumPoints(), 20);
    std::vector<std::array<float, 3>> points;
    for (const CQNLPt& p : loop.m_Points)
        points.push_back({p.x, p.y, p.z});
    CObjPtCloud* onMesh = AddPolyline(points, "On mesh", true);
    for (size_t i = 0; i < loop.m_Points.size(); ++i)
        onMesh->m_Points[i].state = loop.m_Points[i].state;
    CObjPtCloud* loose = AddPolyline(points, "Loose", true);
    for (CQNLPt& p : loose->m_Points)
        p.state = -1;

    HeadlessDialogs().m_ModalScript.push_back([this](CQNLDialog& d) {
        m_Caption = d.GetWindowText();
        m_Texts = {d.GetDlgItemText(1136), d.GetDlgItemText(1248)};
        m_nKeepStart = d.IsDlgButtonChecked(1087);
        d.UserSetText(1137, "0.5");
        d.UserClick(IDOK);
    });
    Doc().SetupCommandByTypes("Select Lines", {1}, 33449, -1);
    Choose("Select Lines", {onMesh, loose});
    EXPECT_EQ(m_Caption, "Offset Polyline On Mesh");
    EXPECT_EQ(m_Texts, (std::vector<std::string>{"Offset:                ", "mm"}));
    EXPECT_EQ(m_nKeepStart, 1);

    std::vector<CQNLObject*> offsets;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Offset")
            offsets.push_back(o);
    ASSERT_EQ(Names(offsets), (std::vector<std::string>{"On mesh", "Loose"}));
    EXPECT_EQ(Doc().m_Objects.GetCount(), 5) << "scan and loops stay";
    for (CQNLObject* o : offsets) {
        SCOPED_TRACE(o->GetName());
        auto* offset = dynamic_cast<CObjPtCloud*>(o);
        ASSERT_NE(offset, nullptr);
        ASSERT_GT(offset->GetNumPoints(), 10);
        curve_checks::ExpectPointsOnTheirEdges(*scan, *offset);
        for (const CQNLPt& p : offset->m_Points) {
            EXPECT_GT(DistanceToPolyline(loop, p), 0.2f);
            EXPECT_LT(DistanceToPolyline(loop, p), 1.0f);
        }
    }
    EXPECT_EQ(UndoText(), "Undo Offset\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

// A coarse polyline on the scan becomes a dense closed yellow 3-D spline on its surface that
// replaces the polyline when the box is cleared; a polyline far from the scan is reported and
// changes nothing.
TEST_F(CurveScanCommands, FitSplineCurveLaysADenseClosedSplineOnTheMesh)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    float box[6];
    scan->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    CObjPtCloud loop;
    ClosedSectionLoop(*scan, loop);
    ASSERT_GE(loop.GetNumPoints(), 20);
    std::vector<std::array<float, 3>> coarse;
    for (size_t i = 0; i < loop.m_Points.size(); i += loop.m_Points.size() / 6)
        coarse.push_back({loop.m_Points[i].x, loop.m_Points[i].y, loop.m_Points[i].z});
    CObjPtCloud* line = AddPolyline(coarse, "Margin", false);
    CObjPtCloud* far = AddPolyline({{box[1] + 50, box[3], box[5]}, {box[1] + 60, box[3], box[5]}}, "Far", false);

    AnswerAndRecord(0);
    Doc().SetupCommandByTypes("Select Line", {1}, 33593, -1);
    Choose("Select Line", {line});
    EXPECT_EQ(m_Caption, "Fit Splinecurve");
    EXPECT_EQ(m_nKeepStart, 1);
    ASSERT_EQ(Names(Objects()), (std::vector<std::string>{"Lower", "Far", "Margin"}));
    auto* spline = dynamic_cast<CObjPtCloud*>(Objects().back());
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->GetGroupName(), "Fitted Curve");
    EXPECT_EQ(spline->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(spline->GetColor(), 0xFFFF);
    EXPECT_EQ(spline->GetPointSize(), 3.0f);
    EXPECT_EQ(spline->m_DisplayFlags & (CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D),
              CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D);
    EXPECT_GT(spline->GetNumPoints(), 5 * static_cast<int>(coarse.size()));
    for (const CQNLPt& p : spline->m_Points) {
        const float q[3] = {p.x, p.y, p.z};
        EXPECT_LT(SurfaceDistance(*scan, q), 0.01f);
    }
    EXPECT_EQ(UndoText(), "Undo Fit Splinecurve\tCtrl+Z");

    HeadlessUI().m_Messages.clear();
    AnswerAndRecord(0);
    Doc().SetupCommandByTypes("Select Line", {1}, 33593, -1);
    Choose("Select Line", {far});
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"The curve does not lie on the mesh!"}));
    EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Lower", "Far", "Margin"}));
    EXPECT_EQ(UndoText(), "Undo Fit Splinecurve\tCtrl+Z") << "the earlier step is still there";
}

// Umbrella sampling and Repair Mesh on a mesh and a cloud chosen together: only the mesh is
// worked on, the cloud stays as it was.
TEST_F(CurveScanCommands, SampleAndRepairWorkOnTheMeshesOfTheSelectionOnly)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    scan->SetDisplayMode(CQNLObject::kFlat);
    CObjPtCloud* cloud = AddPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "Cloud", false);

    AnswerAndRecord(1);
    RunOn(33315, {scan, cloud});
    EXPECT_EQ(m_Caption, "Sample Mesh");
    ASSERT_EQ(Names(Objects()), (std::vector<std::string>{"Lower", "Cloud", "Lower"}));
    auto* samples = dynamic_cast<CObjPtCloud*>(Objects().back());
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->GetGroupName(), "Sampled");
    std::vector<char> taken(scan->GetNumPoints(), 0);
    for (const CQNLPt& p : samples->m_Points) {
        ASSERT_GE(p.state, 0);
        ASSERT_LT(p.state, scan->GetNumPoints());
        EXPECT_EQ(p.x, scan->m_Points[p.state].x);
        taken[p.state] = 1;
    }
    for (const CQNLMeshTri& t : scan->m_Triangles)
        EXPECT_LE(taken[t.v[0]] + taken[t.v[1]] + taken[t.v[2]], 1) << "no two samples are neighbours";
    EXPECT_EQ(UndoText(), "Undo Sample Mesh Umbrella\tCtrl+Z");
    EXPECT_EQ(cloud->GetNumPoints(), 3);

    Objects().back()->SetName("Samples");
    RunOn(33550, {scan, cloud});
    ASSERT_EQ(Names(Objects()), (std::vector<std::string>{"Cloud", "Samples", "Lower"})) << "the scan replaced";
    auto* repaired = dynamic_cast<CObjTriMesh*>(Objects().back());
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->GetGroupName(), "Repaired");
    EXPECT_EQ(repaired->GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_GT(repaired->GetNumTriangles(), scan->GetNumTriangles() / 2);
    EXPECT_EQ(cloud->GetNumPoints(), 3);
    EXPECT_EQ(UndoText(), "Undo Repair Mesh\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Cloud", "Samples", "Lower"}));
    EXPECT_EQ(Objects().back(), scan) << "Undo brings the scan back";
}
