// Tool windows are held to the rules of dialogs (tests/support/ToolWindowFields.h drives them).
// Each tool window is opened the way the user opens it: its command on a real scan through the
// dispatcher, the parameter dialogs before it answered with OK, each later selection taking the
// first object offered; then every edit is typed into with the hostile values and the field's
// ends, left, and every push button pressed on each refused value. The tool-window templates
// with an edit that no row opens are named.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tools/editing/CEditOneIntersectDlg.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/ToolWindowFields.h"

namespace {

// What a row starts on: the scan or its point list as the row offers them, the point list, an
// indexed cloud of the scan's vertices (with a nominal cylinder beside it), or (Evaluation) the
// scan with the Velt options naming the scan's file as the reference model.
enum class EStart { kOffered, kPointList, kIndexedCloud, kIndexedCloudAndCylinder, kEvaluation };

// The command that opens a tool window, the scan it opens on and what it starts on; confirm:
// the window the command opens is confirmed with OK, and the tool window that OK opens is the
// one driven; section: the section line is drawn across the scan's middle with the window the
// command opens, and the window its section opens is the one driven.
struct CToolOpening {
    int command;
    const char* scan = "upper_gap_16k.ply";
    EStart start = EStart::kOffered;
    bool confirm = false;
    bool section = false;
};

// Every tool window with edits, by the command that opens it.
const CToolOpening kToolWindows[] = {
    {32919}, // Compare With Nominal (438)
    {33460}, // Create IO Curve (444)
    {33155}, // Analyze Scandata: the confidence display (353)
    {32927}, // Rotation (422)
    {32921}, // Scale (421)
    {32911}, // Translate Objects (417)
    {33600}, // Gingiva Pressure (484)
    {32964}, // Detect Cylinder Using Picked Point (285)
    {33072}, // Best-Fit Registration (182)
    {33071}, // Match Pointclouds (204)
    {33314}, // Curvatures (401)
    {33566}, // the scan simulation's confidence display (367)
    {33190, "lower_full_16k.stl", EStart::kEvaluation}, // Evaluation: the comparison with the model (222)
    {33569}, // 3D Curve Drawing (435)
    {33462}, // Unify Z-Level (108)
    {33565}, // Scan Simulation (480)
    {33588}, // IO Scan Simulation (482)
    {33432, "upper_gap_16k.ply", EStart::kPointList}, // Move Prepline: a line, then its stump (429)
    {33142, "upper_16k_b.ply"}, // the undercut viewer (352)
    {32959, "upper_gap_16k.ply", EStart::kIndexedCloud}, // Curvature Plot I (279)
    {32963, "upper_gap_16k.ply", EStart::kIndexedCloudAndCylinder}, // Detect Cylinder Using Nominal Cylinder (286)
    {32971, "upper_gap_16k.ply", EStart::kIndexedCloud}, // Detect Sharp Edges (281)
    {33119}, // 3D modelling's parameters (346)
    {33119, "upper_gap_16k.ply", EStart::kOffered, true}, // 3D modelling (347)
    {33118, "upper_gap_16k.ply", EStart::kOffered, true}, // 2D modelling (348)
    {33127, "upper_16k_b.ply"}, // the stump viewer (349)
    {33099, "upper_gap_16k.ply", EStart::kOffered, false, true}, // Slice Objects: Slicing (339)
};

// Tool windows with edits that no row of this test opens: the casting construction, preparation
// and crown windows, which open on an order's model or crown or from another tool window, and
// are driven with the same driver by the tests named below.
const int kDrivenByOtherTests[] = {
    // casting: Clasp, Lower Base, Connector (497), Finish Line (499), Retention Area (112),
    // Occlusal Rest (498), Upper Base (496), Retention Offset (505), the lower jaw's retention
    // area (506), Marking Colors (645), Stabilizer (504), Library Tooth (500), Import Geometry
    // (643), Retention Beads (601) and Finalize Casting (495) are opened and driven on the scans
    // by tests/casting/test_CastingToolWindowFields.cpp; Block Out Manual (502) and Expose
    // Undercuts (503) by tests/casting/preparation/test_BlockOutBrushFields.cpp; Connector
    // (Crowns) (602) by tests/casting/test_ConnectorDialog.cpp; Inner Spacing (264) by
    // tests/casting/test_ImportCrownDialog.cpp; the Telescopic Crown wizard's pages up to the
    // lingual band (546) by tests/casting/test_TelCrownWizard.cpp; Reduction (596) on a crown
    // by tests/casting/test_AnatomicReductionDialog.cpp
    497, 499, 112, 498, 496, 505, 506, 645, 504, 500, 643, 601, 495, 502, 503, 602, 264, 546, 596,
};

class ToolWindowFields : public MeshCommandFixture {
protected:
    // The tool window the command opens on the scan, or null.
    CQNLDialog* Open(const CToolOpening& row)
    {
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        CObjTriMesh* scan = AddScan(row.scan, "Scan");
        AddScan(row.scan, "Copy");
        const size_t step = std::max<size_t>(1, scan->m_Points.size() / 3000);
        CObjPtCloud* points = AddVertices(*scan, "Points", step);
        AddVertices(*scan, "Other Points", step + 1);
        // The row starts on the point list where it offers point lists first (or no meshes),
        // else on the scan.
        CQNLObject* first = scan;
        if (row.start == EStart::kIndexedCloud || row.start == EStart::kIndexedCloudAndCylinder) {
            auto* cloud = new CObjPointCloud(0, true);
            for (size_t i = 0; i < scan->m_Points.size(); i += step)
                cloud->AddPoint(scan->m_Points[i].x, scan->m_Points[i].y, scan->m_Points[i].z);
            cloud->SetName("Indexed Points");
            cloud->CalcBoundingBox();
            Doc().AddObject(nullptr, cloud, 0);
            first = cloud;
            if (row.start == EStart::kIndexedCloudAndCylinder)
                Doc().AddObject(nullptr, new CObjCylinder(0), 0);
        } else if (row.start == EStart::kPointList) {
            first = points;
        } else if (row.start == EStart::kEvaluation) {
            VeltOptions& options = App().m_VeltOptions;
            options.ReferenceFile = SharedDataPath(std::string("dental/") + row.scan);
            options.ZSegmentation = -10000.0f;
            options.SearchDistance = 1.0f;
        } else if (const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(row.command)) {
            const std::vector<int>& kinds = data->stage1Types;
            const auto offers = [&kinds](int kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
            if (offers(CQNLObject::kPtCloud) && (kinds.front() == CQNLObject::kPtCloud || !offers(CQNLObject::kTriMesh)))
                first = points;
        }
        const std::vector<CQNLDialog*> before = QnlModelessDialogs();
        HeadlessDialogs().m_ModalScript.clear();
        for (int i = 0; i < 6; ++i)
            HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        RunOn(row.command, {first});
        TakeFirstOfferedInLaterStages();
        if (row.section)
            DrawSection(*scan, before);
        HeadlessDialogs().m_ModalScript.clear();
        HeadlessUI().m_Messages.clear();
        CQNLDialog* window = NewToolWindow(before);
        if (window && row.confirm) {
            window->UserClick(IDOK);
            window = NewToolWindow(before);
        }
        return window;
    }

    // The section line the user draws with two clicks (the far point, then the near and far
    // points of a second ray), given to the section tool opened since before across the scan's
    // middle (a headless document has no view to click in), and its section applied.
    static void DrawSection(CObjTriMesh& scan, const std::vector<CQNLDialog*>& before)
    {
        auto* tool = dynamic_cast<CEditOneIntersectDlg*>(NewToolWindow(before));
        ASSERT_NE(tool, nullptr) << "the section tool is open";
        float x0, x1, y0, y1, z0, z1;
        scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
        const float x = (x0 + x1) / 2, y = (y0 + y1) / 2, z = (z0 + z1) / 2;
        for (const auto& [dx, dz] : {std::pair{0.0f, 10.0f}, std::pair{0.0f, 0.0f}, std::pair{10.0f, 0.0f}}) {
            CQNLPt p;
            p.x = x + dx, p.y = y, p.z = z + dz;
            tool->m_Points.AddPoint(p);
        }
        tool->ApplySection();
    }

    // The tool window opened since before, or null.
    static CQNLDialog* NewToolWindow(const std::vector<CQNLDialog*>& before)
    {
        for (CQNLDialog* d : QnlModelessDialogs())
            if (std::find(before.begin(), before.end(), d) == before.end() && (d->GetTemplate().style & kDialogToolWindow))
                return d;
        return nullptr;
    }

    // What the document holds and its undo step, to tell that nothing acted.
    std::string DocumentState()
    {
        std::string state;
        for (CQNLObject* o : Objects())
            state += StrFormat("%p %s %d %d;", static_cast<void*>(o), o->GetName().c_str(), o->GetType(), o->IsVisible());
        std::string undo;
        Doc().m_Undo.GetMenuName(undo);
        return state + "undo " + undo;
    }

};

} // namespace

TEST_F(ToolWindowFields, EveryEditRefusesWhatItsFieldRefusesOnLeavingAndOnEveryButton)
{
    QNL_REQUIRE_SHARED_DATA();
    std::set<int> opened;
    std::vector<std::string> notOpened, undeclared;
    CToolWindowFieldDriver driver([this] { return DocumentState(); });
    for (const CToolOpening& row : kToolWindows) {
        SCOPED_TRACE("command " + std::to_string(row.command));
        CQNLDialog* window = Open(row);
        if (!window) {
            notOpened.push_back(std::to_string(row.command));
            QnlDestroyModelessDialogs();
            continue;
        }
        const int templateId = window->GetTemplateId();
        opened.insert(templateId);
        SCOPED_TRACE("tool window " + std::to_string(templateId) + " \"" + window->GetWindowText() + "\"");
        std::cout << "[ tool     ] " << row.command << " opens " << templateId << " \"" << window->GetWindowText()
                  << "\"\n";
        driver.DriveWindow(*window, undeclared);
        QnlDestroyModelessDialogs();
    }
    // Every tool-window template with a number to drive is opened by a row or by another test.
    for (int id : kDrivenByOtherTests)
        EXPECT_EQ(opened.count(id), 0u) << id << " is opened here too: take it off the list";
    for (const CQNLDialogTemplate* t : QnlProgramDialogTemplates()) {
        if (!(t->style & kDialogToolWindow) || opened.count(t->id) ||
            std::find(std::begin(kDrivenByOtherTests), std::end(kDrivenByOtherTests), t->id) != std::end(kDrivenByOtherTests))
            continue;
        // A window whose edits all hold texts (Create Order's job id, patient, names and date) has
        // no number to drive.
        const bool edits = std::any_of(t->controls.begin(), t->controls.end(), [t](const CQNLControlTemplate& c) {
            const CQNLOtherEdit* other = QnlFindOtherEdit(t->id, c.id);
            return c.kind == CQNLControlKind::kEdit && !(c.style & (kStyleReadOnly | kStyleMultiLine)) &&
                   !(other && other->text);
        });
        if (edits)
            notOpened.push_back(std::to_string(t->id) + " \"" + t->caption + "\"");
    }
    std::string names;
    for (const std::string& n : notOpened)
        names += "\n  " + n;
    EXPECT_TRUE(notOpened.empty()) << "tool windows not opened:" << names;
    names.clear();
    for (const std::string& n : undeclared)
        names += "\n  " + n;
    EXPECT_TRUE(undeclared.empty()) << "edits of tool windows that are no number fields:" << names;
}
