// The casting workflow from start to finish in the real program, as the technician works: a new
// order with its job data and a real scan, the scan as the working model, Improve Working Model,
// the insertion direction turned with the mouse while the undercuts are shown, Block Out,
// Finalize Model, the framework drawn on the fixed model (clasp, occlusal rest, base over the
// gap, connector, retention), Merge Elements, Finalize Casting and Export Casting, whose file is
// read back and checked on the scan file; then Save Order, quit, start again, Open Order, Edit
// Element on the clasp and the casting finished again. Each stage that takes long is first
// stopped with ESC at its first progress step and must leave the order as it was. Run on an
// upper arch with a gap, on a complete lower arch, on a complete arch whose file faces the
// insertion direction already (no turn) and on an intraoral scan whose file faces away from it
// (turned by half a turn); no message box may open on this road; the automatic path builds the framework from colour markings on the same upper scan. Each
// stage runs under its name (a failure names the stage that broke) and leaves a screenshot of
// the main window in the test's own folder.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/archive/CCastIO.h"
#include "casting/preparation/CCastBlockOutDlg.h"
#include "casting/preparation/CCastImproveModelDlg.h"
#include "casting/preparation/CCastInsertionDirDlg.h"
#include "casting/commands/construction/CCastClaspDlg.h"
#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/commands/construction/CCastOccRestDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLImportData.h"
#include "objects/CObjPtCloud.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/qt/DocumentContents.h"
#include "tests/qt/EscOnFirstProgress.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/WorkflowStages.h"
#include "tests/support/MeshVolume.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

// The mesh checks' counts, for the failure message.
std::string Counts(const CCastMeshCheckResult& c)
{
    return "open " + std::to_string(c.openEdges) + ", multi " + std::to_string(c.multiNeighbourEdges) + ", single-vertex " +
           std::to_string(c.singleVertexConnections) + ", inconsistent " + std::to_string(c.inconsistentNormals) +
           ", self-intersections " + std::to_string(c.selfIntersections) + (c.empty ? ", empty" : "");
}

// Whether the mesh passes the casting checks; the counts of a failing one in the message.
::testing::AssertionResult PassesChecks(CObjTriMesh* mesh)
{
    if (!mesh)
        return ::testing::AssertionFailure() << "no mesh";
    const CCastMeshCheckResult checks = CheckCastingMesh(mesh);
    if (checks.Passes())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mesh->GetName() << ": " << Counts(checks);
}

CObjTriMesh* Mesh(CQNLDoc& doc, const char* name, int visibleOnly = 0)
{
    return dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName(name, visibleOnly));
}

std::vector<CObjTriMesh*> Elements(CQNLDoc& doc)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "CastConst")
            out.push_back(dynamic_cast<CObjTriMesh*>(o));
    return out;
}

// The left view pane and its view.
CQNLView& LeftView(CProgramRun& run)
{
    return *LeftPaneView(run);
}

// The highest model vertex (a cusp tip, occlusal side up) within the radius of (x, y).
CQNLPt CuspNear(const CObjTriMesh& model, const std::array<float, 2>& at, float radius)
{
    const CQNLPt* tip = nullptr;
    for (const CQNLPt& p : model.m_Points)
        if (std::hypot(p.x - at[0], p.y - at[1]) <= radius && (!tip || p.z > tip->z))
            tip = &p;
    return tip ? *tip : model.m_Points.front();
}

// Draws an open curve with the curve definition that has taken over: "Freehand", clicks at the
// pixels, the right button on the last one, "Accept".
void DrawCurve(CQtViewPane* pane, const std::vector<QPoint>& clicks, bool closed)
{
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the curve definition took over";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
    for (const QPoint& p : clicks)
        Click(pane, p, Qt::LeftButton);
    Click(pane, closed ? clicks.front() : clicks.back(), Qt::RightButton);
    ASSERT_NE(curve->m_pLine, nullptr);
    ASSERT_GT(curve->m_pLine->GetNumPoints(), 10) << "the curve lies on the model";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

// Pixels of an arc of the degrees around the point, of the radius in mm, as the view shows it
// from above.
std::vector<QPoint> ArcAround(CQNLView& view, const CQNLPt& at, float radius, double degrees, int clicks)
{
    const QPoint centre = PixelOf(view, at);
    const QPoint side = PixelOf(view, at.x + radius, at.y, at.z);
    const double r = std::hypot(side.x() - centre.x(), side.y() - centre.y());
    std::vector<QPoint> arc;
    for (int i = 0; i <= clicks; ++i) {
        const double a = degrees * std::numbers::pi / 180 * i / clicks;
        arc.emplace_back(centre.x() + static_cast<int>(std::lround(r * std::cos(a))),
                         centre.y() - static_cast<int>(std::lround(r * std::sin(a))));
    }
    return arc;
}

// A scan of the workflow and where on it (in the file's frame across its occlusal side: x and
// z for a scan facing +y, x and y for one facing +z) the framework goes: the base over the gap
// (on the complete arch over a molar), the tooth to clasp beside it and the far end of the
// connector.
struct CWorkflowScan {
    const char* file;
    // Whether the workflow goes on past the drawn elements (false: the finishing of this design
    // is still to come).
    bool finishes;
    float base[2];
    float clasp[2];
    float connectorEnd[2];
    // The side the teeth face: +1 along y, 0 along z (the insertion direction as imported, or
    // with downward its opposite).
    int occlusal = 1;
    bool downward = false;
};

const CWorkflowScan kScans[] = {
    {"upper_gap_16k.ply", true, {-24.5f, -28.0f}, {-14.5f, -28.0f}, {-4.0f, 2.0f}},
    {"lower_full_16k.ply", true, {-22.0f, -29.5f}, {-12.0f, -29.5f}, {8.0f, -14.0f}},
    {"arch_12k.obj", true, {-24.0f, -12.0f}, {-23.0f, -2.0f}, {-6.0f, 16.0f}, 0},
    // An intraoral scan of a complete upper arch without its palate, its teeth facing -z: the
    // base over the first molar, the second premolar clasped, the connector along the arch to
    // the canine.
    {"upper_ios_100k.ply", true, {-26.5f, 7.5f}, {-24.0f, -2.0f}, {-18.0f, -18.5f}, 0, true},
};

// The surface point seen from above (occlusal side +z) at (x, y).
bool FromAbove(CObjTriMesh& model, float x, float y, CQNLPt& at)
{
    float hit[3];
    if (!SurfacePoint(model, x, y, false, hit))
        return false;
    at.x = hit[0], at.y = hit[1], at.z = hit[2];
    return true;
}

// The middle of the arch near (x, y): the mean position of the model's vertices that face up
// (occlusal side +z) within the radius.
std::array<float, 2> OnArch(const CObjTriMesh& model, const std::array<float, 2>& near, float radius)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (const CQNLPt& p : model.m_Points)
        if (p.nz > 0.3f && std::hypot(p.x - near[0], p.y - near[1]) <= radius)
            sx += p.x, sy += p.y, ++n;
    return n ? std::array<float, 2>{static_cast<float>(sx / n), static_cast<float>(sy / n)} : near;
}

// The pixels of the surface points seen from above along the polyline (x, y pairs), n per leg;
// points where the model is missing are left out.
std::vector<QPoint> AlongModel(CQNLView& view, CObjTriMesh& model, const std::vector<std::array<float, 2>>& path, int n)
{
    std::vector<QPoint> out;
    for (size_t leg = 0; leg + 1 < path.size(); ++leg)
        for (int i = leg ? 1 : 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            CQNLPt at;
            if (FromAbove(model, path[leg][0] + t * (path[leg + 1][0] - path[leg][0]),
                          path[leg][1] + t * (path[leg + 1][1] - path[leg][1]), at))
                out.push_back(PixelOf(view, at));
        }
    return out;
}

// The pixels of a ring of twelve steps of the radius round the centre, on the model seen from
// above, without the ring's first point again (the right button closes the contour there).
std::vector<QPoint> RingOnModel(CQNLView& view, CObjTriMesh& model, std::array<float, 2> centre, float radius)
{
    std::vector<std::array<float, 2>> ring;
    for (int i = 0; i <= 12; ++i) {
        const double a = 2 * std::numbers::pi * i / 12;
        ring.push_back({centre[0] + radius * static_cast<float>(std::cos(a)), centre[1] + radius * static_cast<float>(std::sin(a))});
    }
    std::vector<QPoint> clicks = AlongModel(view, model, ring, 1);
    if (!clicks.empty())
        clicks.pop_back();
    return clicks;
}

void PrintTo(const CWorkflowScan& scan, std::ostream* out)
{
    *out << scan.file;
}

// The triangle counts of the edge-connected parts of the mesh.
std::vector<int> PartSizes(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoParts(&copy, parts);
    std::vector<int> sizes;
    for (CObjTriMesh* part : parts) {
        sizes.push_back(part->GetNumTriangles());
        delete part;
    }
    return sizes;
}

size_t PartCount(const CObjTriMesh& mesh)
{
    return PartSizes(mesh).size();
}

// The share of the mesh's volume (each part's counted whole, a void's too) in its largest
// part.
double LargestPartVolumeShare(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoParts(&copy, parts);
    double total = 0, largest = 0;
    for (CObjTriMesh* part : parts) {
        const double v = std::fabs(EnclosedVolume(*part));
        total += v, largest = std::max(largest, v);
        delete part;
    }
    return total > 0 ? largest / total : 0.0;
}

// The distance of each vertex of the mesh to the model's surface (up to the limit).
std::vector<float> DistancesToModel(CObjTriMesh& model, const CObjTriMesh& mesh, float limit)
{
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    std::vector<float> out;
    for (const CQNLPt& p : mesh.m_Points) {
        float s = 0, t = 0, d = limit;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        out.push_back(model.GetMeshGrid()->FindClosestTriangle(at, limit, s, t, d, code, 0) ? std::fabs(d) : limit);
    }
    return out;
}

// One workflow in the real program: its starts one after the other (quitting is destroying
// it), the stages with their screenshots in the test's folder, and the stages every workflow
// runs. The scan files lie occlusal side +y unless the scan says otherwise.
class CWorkflowRun : public ::testing::Test {
protected:
    // Starts the program on fresh settings with an empty order archive in the test's folder.
    void Start(const std::string& name)
    {
        folder = UseFreshOrderArchive(("workflow-" + name).c_str());
        QnlProfile().WriteProfileInt("Settings", "JobCounter", 31);
        run.emplace();
        ASSERT_TRUE(run->started);
        stages.emplace(folder, [this]() -> QWidget* { return run ? run->window.get() : nullptr; });
    }
    CQNLDoc& doc() { return run->Doc(); }
    // The place in the fixed model's frame (x, y) of a place in the file's frame (x, z; x, y
    // for a scan facing +z).
    std::array<float, 2> site(const float* fileXZ) const
    {
        float p[3] = {fileXZ[0], occlusal ? 0.0f : fileXZ[1], occlusal ? fileXZ[1] : 0.0f};
        turn.TransformPoint(p[0], p[1], p[2]);
        return {p[0], p[1]};
    }

    // New Order with the scan, Improve Working Model, Insertion Direction, Block Out, Finalize
    // Model.
    void Prepare(const std::string& scan)
    {
        NewOrder(scan);
        Improve();
        Fix();
    }

    // New Order with the scan (job data typed in): the scan becomes the working model.
    void NewOrder(const std::string& scan)
    {
        scanFile = scan;
        stages->Run("New Order", [&] {
            ASSERT_TRUE(Command("New Order", "&File")) << "the New Order command";
            auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement());
            ASSERT_NE(order, nullptr);
            EXPECT_EQ(ControlOf<QLineEdit>(*order, 1017)->text(), "00031");
            QTest::keyClicks(ControlOf<QLineEdit>(*order, 1018), "Ida Lund");
            QTest::keyClicks(ControlOf<QLineEdit>(*order, 1021), "Dr. Holm");
            bool answered = false;
            AnswerFileDialog(scan, answered);
            QTest::mouseClick(ControlOf<QPushButton>(*order, 1626), Qt::LeftButton);
            ASSERT_TRUE(answered);
            QTest::mouseClick(ControlOf<QPushButton>(*order, IDOK), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(QnlActiveElement(), nullptr);
            CObjTriMesh* model = Mesh(doc(), "WorkModel");
            ASSERT_NE(model, nullptr) << "the scan is the working model";
            // All of the file's triangles, but for the few without area that the import drops.
            CObjTriMesh file;
            ASSERT_GE(CCastIO().ImportScan(scan, &file, 0), 0) << scan;
            EXPECT_NEAR(model->GetNumTriangles(), file.GetNumTriangles(), 4);
            EXPECT_EQ(doc().m_Order.m_JobId, "00031");
            EXPECT_EQ(doc().m_Order.m_nState, 1);
        });
    }

    // Improve Working Model: the complete crowns picked.
    void Improve()
    {
        stages->Run("Improve Working Model", [&] {
            ASSERT_TRUE(run->ClickToolButton("Improve Working Model"));
            auto* tool = dynamic_cast<CCastImproveModelDlg*>(QnlActiveElement());
            ASSERT_NE(tool, nullptr);
            QTest::mouseClick(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_PICK_CROWN), Qt::LeftButton);
            const std::vector<QPoint> onModel = ModelPixels(run->window->Pane(kLeftPane));
            ASSERT_GT(onModel.size(), 10u);
            for (size_t i : {onModel.size() / 4, 3 * onModel.size() / 4}) {
                ShiftClick(run->window->Pane(kLeftPane), onModel[i]);
                QApplication::processEvents();
            }
            QTest::keyClick(run->window->Pane(kLeftPane), Qt::Key_Return);
            QApplication::processEvents();
            auto* crowns = dynamic_cast<CObjPtCloud*>(doc().m_Objects.FindByName("SegInfoCld", 1));
            ASSERT_NE(crowns, nullptr);
            EXPECT_EQ(crowns->GetNumPoints(), 2);
            QnlQtDialogPeer(*tool)->Window()->close();
            QApplication::processEvents();
            EXPECT_EQ(QnlActiveElement(), nullptr);
        });
    }

    // Insertion Direction, Block Out and Finalize Model.
    void Fix()
    {
        // A scan lying occlusal side +y reaches the insertion direction (+z) by a turn of 90
        // degrees about the view's right axis, dragged with the left button in the X-Axis mode;
        // one facing +z is taken as it lies.
        stages->Run("Insertion Direction", [&] {
            ASSERT_TRUE(Command("Insertion Direction", "&Preparation", "Insertion Directon"));
            auto* tool = dynamic_cast<CCastInsertionDirDlg*>(QnlActiveElement());
            ASSERT_NE(tool, nullptr);
            ASSERT_NE(tool->m_pWorkingCopy, nullptr);
            int shown = 0;
            for (const CQNLPt& p : tool->m_pWorkingCopy->m_Points)
                shown += p.state > 0;
            EXPECT_GT(shown, 0) << "undercuts are shown along the first direction";
            ASSERT_TRUE(run->Choose("X-Axis", "&Rotation"));
            CQtViewPane* own = run->window->Pane(kLeftPane);
            const int h = static_cast<int>(own->height() * own->devicePixelRatioF());
            const float factor = run->program->GetApp()->m_fAlignFactor;
            // The drag of a quarter turn; down the view turns +y towards +z.
            const int quarter = static_cast<int>(std::lround(h / 2.0 / factor));
            const auto dragDown = [&](int pixels) {
                const QPoint from(own->width() / 2, h / 2 - pixels / 2);
                MoveTo(own, from);
                SendMouse(own, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
                for (int step = 1; step <= 10; ++step)
                    MoveTo(own, from + QPoint(0, pixels * step / 10), Qt::LeftButton);
                SendMouse(own, QEvent::MouseButtonRelease, from + QPoint(0, pixels), Qt::LeftButton, Qt::NoButton);
            };
            // The occlusal side in the turned frame.
            const auto occlusalSide = [&] {
                float up[3] = {0, static_cast<float>(occlusal), occlusal ? 0.0f : (downward ? -1.0f : 1.0f)}, origin[3] = {0, 0, 0};
                tool->m_Accumulated.TransformPoint(up[0], up[1], up[2]);
                tool->m_Accumulated.TransformPoint(origin[0], origin[1], origin[2]);
                return std::array<float, 3>{up[0] - origin[0], up[1] - origin[1], up[2] - origin[2]};
            };
            // Down the view for a scan whose occlusal side is +y, up it for one facing -y; one
            // facing -z is turned down twice. As the user does, a turn that falls short is
            // corrected by eye with a shorter drag (twice at most).
            if (occlusal)
                dragDown(occlusal * quarter);
            for (int turns = downward ? 2 : 0; turns > 0; --turns)
                dragDown(quarter);
            for (int correction = 0; correction < 2 && (occlusal || downward) && occlusalSide()[2] < 0.95f; ++correction) {
                const std::array<float, 3> side = occlusalSide();
                dragDown(static_cast<int>(std::lround(std::atan2(side[1], side[2]) / (std::numbers::pi / 2) * quarter)));
            }
            EXPECT_GT(occlusalSide()[2], 0.95f) << "the occlusal side faces the insertion direction";
            turn = tool->m_Accumulated;
            QTest::keyClick(own, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(QnlActiveElement(), nullptr);
            ASSERT_NE(doc().m_Objects.FindByName("InsertionDir"), nullptr);
            ASSERT_TRUE(run->Choose("Free", "&Rotation"));
        });

        stages->Run("Block Out", [&] {
            StartLong([&] {
                bool asked = false;
                WhenModalShown([&asked](QWidget* modal) {
                    CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
                    ASSERT_NE(dlg, nullptr);
                    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
                    asked = true;
                });
                ASSERT_TRUE(Command("Block Out", "&Preparation"));
                ASSERT_TRUE(asked) << "the draft angle was asked";
            });
            CObjTriMesh* blocked = Mesh(doc(), "BlockedModel");
            ASSERT_NE(blocked, nullptr);
            int material = 0;
            for (const CQNLPt& p : blocked->m_Points)
                material += p.state == -1;
            EXPECT_GT(material, 100) << "block-out material and base were added";
        });

        stages->Run("Finalize Model", [&] {
            StartLong([&] { ASSERT_TRUE(Command("Finalize Model", "&Preparation")); });
            CObjTriMesh* fixed = Mesh(doc(), "FixedModel");
            ASSERT_NE(fixed, nullptr);
            EXPECT_EQ(doc().m_Order.m_nState, 2);
            EXPECT_EQ(doc().m_Objects.FindByName("WorkModel", 1), nullptr);
            EXPECT_TRUE(PassesChecks(fixed)) << "the fixed model is a healed solid";
        });
    }

    // Merge Elements, then Finalize Casting on the merged casting with OK: the casting is
    // closed, manifold and of the parts the design asks for.
    void Finish(size_t parts = 1)
    {
        stages->Run("Merge Elements and Finalize Casting", [&] {
            StartLong([&] { ASSERT_TRUE(Command("Merge Elements", "F&inishing")); });
            CObjTriMesh* merged = dynamic_cast<CObjTriMesh*>(doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
            ASSERT_NE(merged, nullptr);
            EXPECT_TRUE(PassesChecks(merged));
            // Joined into one casting; a void closed in by crossing elements (a retention
            // through a grid) may stay inside it until the casting is finalized.
            if (parts == 1)
                EXPECT_GE(LargestPartVolumeShare(*merged), 0.99) << "the elements joined into one casting";
            ASSERT_TRUE(run->Choose("Finalize Casting", "F&inishing"));
            QApplication::processEvents();
            // A casting of several parts: the user is told which elements each holds, and goes on.
            bool told = false;
            if (parts > 1)
                WhenModalShown([&told, parts](QWidget* modal) { told = AnswerParts(modal, parts); });
            StartLong([&] {
                auto* tool = dynamic_cast<CQNLDialog*>(QnlActiveElement());
                ASSERT_NE(tool, nullptr) << "the Finalize Casting tool is open";
                QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
                QApplication::processEvents();
            });
            EXPECT_EQ(QnlActiveElement(), nullptr);
            EXPECT_EQ(told, parts > 1) << "the separate parts were named before the casting was finalized";
            CObjTriMesh* casting = dynamic_cast<CObjTriMesh*>(doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
            ASSERT_NE(casting, nullptr);
            EXPECT_TRUE(PassesChecks(casting));
            EXPECT_EQ(PartCount(*casting), parts);
        });
    }

    // Export Casting writes "<Job-ID>.stl"; the file read back passes the casting checks, is of
    // the parts the design asks for, and lies on the scan file as imported (the insertion
    // direction's turn undone): every part's inner side comes within standOff + 0.05 mm of it (a
    // retention grid keeps its offset above the ridge; others touch it) and no vertex stands
    // farther out than reach.
    void ExportAndCheck(float reach, size_t parts = 1, float standOff = 0.0f)
    {
        exported = (folder / (doc().m_Order.m_JobId + ".stl")).string();
        stages->Run("Export Casting", [&] {
            bool answered = false, told = false;
            const auto answerFile = [&](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr) << "a file dialog";
                ASSERT_FALSE(files->selectedFiles().isEmpty());
                EXPECT_TRUE(files->selectedFiles().front().endsWith("00031.stl")) << "the job id names the file";
                ChooseFile(files, exported);
                answered = true;
            };
            // Several parts: the question comes first, Yes goes on to the file.
            if (parts > 1)
                WhenModalShown([&, parts](QWidget* modal) {
                    told = AnswerParts(modal, parts);
                    WhenModalShown(answerFile);
                });
            else
                WhenModalShown(answerFile);
            ASSERT_TRUE(Command("Export Casting", "&File"));
            ASSERT_TRUE(answered);
            EXPECT_EQ(told, parts > 1);
            ASSERT_TRUE(std::filesystem::exists(exported));
        });

        stages->Run("Exported casting", [&] {
            CObjTriMesh casting;
            ASSERT_EQ(CQNLImportData(1).ReadSTL(exported, &casting), 0);
            auto* finished = dynamic_cast<CObjTriMesh*>(doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
            ASSERT_NE(finished, nullptr);
            // The turned copy may have been healed where the turn's rounding made a crossing.
            EXPECT_NEAR(casting.GetNumTriangles(), finished->GetNumTriangles(), finished->GetNumTriangles() / 100);
            EXPECT_TRUE(PassesChecks(&casting));
            CObjTriMesh scan;
            ASSERT_GE(CCastIO().ImportScan(scanFile, &scan, 0), 0) << scanFile;
            CObjTriMesh copy(casting);
            std::vector<CObjTriMesh*> split;
            CQNLMeshFunc().SplitIntoParts(&copy, split);
            std::vector<std::unique_ptr<CObjTriMesh>> owned(split.begin(), split.end());
            EXPECT_EQ(owned.size(), parts);
            for (const std::unique_ptr<CObjTriMesh>& part : owned) {
                std::vector<float> d = DistancesToModel(scan, *part, 20.0f);
                std::sort(d.begin(), d.end());
                // The inner side: a tenth of the part's vertices at least lies on the scan.
                EXPECT_LE(d[d.size() / 10], standOff + 0.05f) << "the casting sits on the scan file: nothing floats";
                EXPECT_LE(d.back(), reach) << "nothing stands off the scan";
            }
        });
    }

    // Starts a stage that takes long. With escFirst it is started once before with ESC pressed
    // at its first progress step: the stage shows progress, stops, and leaves the document as
    // it was (same objects, same meshes) with the progress bar back at zero; then it is
    // started again and runs to the end.
    void StartLong(const std::function<void()>& start)
    {
        if (escFirst) {
            SCOPED_TRACE("started with ESC at the first progress step");
            const std::vector<std::string> before = DocumentContents(doc());
            {
                CEscOnFirstProgress esc(*run->window);
                start();
                QApplication::processEvents();
                EXPECT_TRUE(esc.Pressed()) << "the stage shows its progress";
                if (escAtOnce)
                    EXPECT_EQ(esc.ShownAfter(), std::vector<int>{0}) << "the stage stopped at the step that saw ESC";
            }
            EXPECT_EQ(DocumentContents(doc()), before) << "ESC stopped the stage and left the document as it was";
            EXPECT_EQ(run->window->GetProgress(), 0);
            if (HasFatalFailure())
                return;
        }
        start();
    }

    // Starts a command as the user does: by its tool-bar button (its tip), or with viaMenus by
    // its entry in the menu (menuText where it differs from the tip).
    bool Command(const char* tip, const char* menu, const char* menuText = nullptr)
    {
        if (!viaMenus)
            return run->ClickToolButton(tip);
        const bool chosen = run->Choose(menuText ? menuText : tip, menu);
        QApplication::processEvents();
        return chosen;
    }
    // Answers the question about a casting of several parts with Yes; whether it named that
    // many parts.
    static bool AnswerParts(QWidget* modal, size_t parts)
    {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        const bool named = box->text().startsWith(QString("The casting is %1 separate parts:").arg(parts));
        EXPECT_TRUE(named) << box->text().toStdString();
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        EXPECT_NE(yes, nullptr);
        if (yes)
            QTest::mouseClick(yes, Qt::LeftButton);
        return named;
    }

    // Whether the steps are started from the menus alone (else from the tool-bar buttons), and
    // the side of the scan file that the teeth face along y (+1 or -1; 0: they face +z, or -z
    // with downward).
    bool viaMenus = false;
    int occlusal = 1;
    bool downward = false;
    // Whether the long stages are first started and stopped with ESC, and whether they stop
    // at the very progress step that sees it (the bar shows no later step, only its reset).
    bool escFirst = false;
    bool escAtOnce = false;
    std::filesystem::path folder;
    std::optional<CProgramRun> run;
    std::optional<CWorkflowStages> stages;
    // The turn of the insertion direction: file frame to the fixed model's frame.
    CQNLQTrafo turn;
    std::string exported;
    // The scan file of the working model.
    std::string scanFile;
};

class CastingWorkflowInProgram : public CWorkflowRun, public ::testing::WithParamInterface<CWorkflowScan> {};
class AutomatedWorkflowInProgram : public CWorkflowRun {};
class ImprovementWorkflowInProgram : public CWorkflowRun {};
class FirstCastingWorkflowInProgram : public CWorkflowRun {};

// Closes every modal window that comes up while it lives and keeps its text: a step that
// should ask nothing fails with what the program said instead of waiting for an answer.
class CUnexpectedMessages {
public:
    CUnexpectedMessages()
    {
        QObject::connect(&m_Poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            m_Texts.push_back(box ? box->text().toStdString() : modal->windowTitle().toStdString());
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        m_Poll.start(20);
    }
    std::vector<std::string> m_Texts;

private:
    QTimer m_Poll;
};

// Writes the part of the mesh within the radius of the point, moved by the offset, as an OBJ
// file: the scan of the adjacent teeth that the scanner gives, a little off the model.
bool WriteCutOut(const CObjTriMesh& mesh, const CQNLPt& at, float radius, const std::array<float, 3>& offset,
                 const std::filesystem::path& out)
{
    std::vector<int> index(mesh.m_Points.size(), -1);
    std::ofstream file(out);
    int n = 0;
    for (size_t i = 0; i < mesh.m_Points.size(); ++i) {
        const CQNLPt& p = mesh.m_Points[i];
        if (std::hypot(p.x - at.x, p.y - at.y, p.z - at.z) > radius)
            continue;
        index[i] = ++n;
        file << "v " << p.x + offset[0] << ' ' << p.y + offset[1] << ' ' << p.z + offset[2] << '\n';
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        if (index[t.v[0]] > 0 && index[t.v[1]] > 0 && index[t.v[2]] > 0)
            file << "f " << index[t.v[0]] << ' ' << index[t.v[1]] << ' ' << index[t.v[2]] << '\n';
    return n > 0 && static_cast<bool>(file);
}

// Writes the scan file as the technician's scanner would give it after the framework was marked
// on the stone model with colour pencils: the markings of the upper framework painted on a copy
// of the scan laid flat, their colours written with the scan in its own frame as OBJ with vertex
// colours. name: the scan's file in the shared dental folder. False when the scan does not read
// or the file cannot be written.
bool WritePaintedScan(const std::string& name, const std::filesystem::path& out)
{
    CObjTriMesh scan, flat;
    if (!ReadDentalScan(name, scan) || !LoadGreyScan(name, flat) ||
        flat.m_Points.size() != scan.m_Points.size())
        return false;
    PaintUpperFramework(flat);
    for (size_t i = 0; i < scan.m_Points.size(); ++i)
        scan.m_Points[i].colour = flat.m_Points[i].colour;
    std::ofstream file(out);
    for (const CQNLPt& p : scan.m_Points) {
        // Channels as fractions the reader turns back into the same bytes.
        const auto channel = [&p](int shift) { return (((p.colour >> shift) & 255) + 0.5) / 255.0; };
        file << "v " << p.x << ' ' << p.y << ' ' << p.z << ' ' << channel(16) << ' ' << channel(8) << ' ' << channel(0)
             << '\n';
    }
    for (const CQNLMeshTri& t : scan.m_Triangles)
        file << "f " << t.v[0] + 1 << ' ' << t.v[1] + 1 << ' ' << t.v[2] + 1 << '\n';
    return static_cast<bool>(file);
}

} // namespace

TEST_P(CastingWorkflowInProgram, FromNewOrderToTheExportedCasting)
{
    const CWorkflowScan& plan = GetParam();
    const std::string scan = SharedDataPath(std::string("dental/") + plan.file);
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    Start(std::filesystem::path(scan).stem().string());
    if (HasFatalFailure())
        return;
    occlusal = plan.occlusal;
    downward = plan.downward;
    // No step of this workflow asks anything with a message box: one that opens fails the test
    // and is closed, so that the run goes on instead of waiting for an answer.
    CMessageBoxesFail noMessages;
    CQNLPt cusp; // the clasped tooth's cusp tip
    std::pair<QString, QString> claspSizes; // the clasp's width and height as drawn
    escFirst = true;
    Prepare(scan);
    stages->Run("Clasp", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->ClickToolButton("Top")) << "the Top view button";
        ASSERT_TRUE(run->ClickToolButton("Clasp"));
        auto* clasp = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(clasp, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDC_CAST_DEFINE), Qt::LeftButton);
        QApplication::processEvents();
        cusp = CuspNear(*model, site(plan.clasp), 4.0f);
        DrawCurve(run->window->Pane(kLeftPane), ArcAround(LeftView(*run), cusp, 3.5f, 240.0, 12), false);
        ASSERT_EQ(QnlActiveElement(), clasp) << "the clasp dialog is back";
        claspSizes = {ControlOf<QLineEdit>(*clasp, IDC_CLASP_WIDTH)->text(), ControlOf<QLineEdit>(*clasp, IDC_CLASP_HEIGHT)->text()};
        QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        const std::vector<CObjTriMesh*> elements = Elements(doc());
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0]->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kClasp);
        EXPECT_TRUE(PassesChecks(elements[0]));
    });

    // The occlusal rest on the clasped tooth: its border drawn round the fossa, the lowest part
    // of the tooth's occlusal surface near its middle.
    stages->Run("Occlusal Rest", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->Choose("Occlusal Rest", "&Construction"));
        QApplication::processEvents();
        const std::array<float, 2> middle = OnArch(*model, site(plan.clasp), 3.0f);
        const CQNLPt* fossa = nullptr;
        for (const CQNLPt& p : model->m_Points)
            if (p.nz > 0.3f && std::hypot(p.x - middle[0], p.y - middle[1]) <= 1.5f && (!fossa || p.z < fossa->z))
                fossa = &p;
        ASSERT_NE(fossa, nullptr);
        const std::vector<QPoint> clicks = RingOnModel(LeftView(*run), *model, {fossa->x, fossa->y}, 1.5f);
        ASSERT_GE(clicks.size(), 9u);
        DrawCurve(run->window->Pane(kLeftPane), clicks, true);
        auto* rest = dynamic_cast<CCastOccRestDlg*>(QnlActiveElement());
        ASSERT_NE(rest, nullptr) << "the occlusal rest dialog follows the border";
        QTest::mouseClick(ControlOf<QPushButton>(*rest, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        CObjTriMesh* plate = Mesh(doc(), "Occlusal Rest");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->GetGroupName(), "CastConst");
        EXPECT_EQ(plate->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kOcclusalRest);
        EXPECT_TRUE(PassesChecks(plate));
    });

    stages->Run("Base over the gap", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->ClickToolButton("Retention Area"));
        const std::array<float, 2> centre = OnArch(*model, site(plan.base), 5.0f);
        const std::vector<QPoint> clicks = RingOnModel(LeftView(*run), *model, centre, 2.5f);
        ASSERT_GE(clicks.size(), 9u);
        DrawCurve(run->window->Pane(kLeftPane), clicks, true);
        auto* area = dynamic_cast<CCastConstructionDlg*>(QnlActiveElement());
        ASSERT_NE(area, nullptr) << "the retention area dialog follows the border";
        QTest::mouseClick(ControlOf<QPushButton>(*area, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        CObjTriMesh* grid = Mesh(doc(), "RetentionArea");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetGroupName(), "CastConst");
        EXPECT_TRUE(PassesChecks(grid));
    });

    stages->Run("Connector", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->Choose("Connector", "&Construction"));
        QApplication::processEvents();
        auto* connector = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(connector, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*connector, IDC_CAST_DEFINE), Qt::LeftButton);
        QApplication::processEvents();
        // From the base over the clasped tooth (across the clasp's arm) to the far end.
        const std::vector<QPoint> clicks =
            AlongModel(LeftView(*run), *model,
                       {OnArch(*model, site(plan.base), 5.0f), {cusp.x, cusp.y}, OnArch(*model, site(plan.connectorEnd), 5.0f)}, 6);
        ASSERT_GE(clicks.size(), 8u);
        DrawCurve(run->window->Pane(kLeftPane), clicks, false);
        ASSERT_EQ(QnlActiveElement(), connector) << "the connector dialog is back";
        QTest::mouseClick(ControlOf<QPushButton>(*connector, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        const std::vector<CObjTriMesh*> elements = Elements(doc());
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements.back()->GetName(), "Connector");
        EXPECT_TRUE(PassesChecks(elements.back()));
    });

    stages->Run("Retention", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->Choose("Retention", "&Construction"));
        QApplication::processEvents();
        auto* retention = dynamic_cast<CCastConstructionDlg*>(QnlActiveElement());
        ASSERT_NE(retention, nullptr);
        // On the base over the gap.
        const std::array<float, 2> centre = OnArch(*model, site(plan.base), 5.0f);
        CQNLPt at;
        ASSERT_TRUE(FromAbove(*model, centre[0], centre[1], at));
        ShiftClick(run->window->Pane(kLeftPane), PixelOf(LeftView(*run), at));
        QApplication::processEvents();
        QTest::mouseClick(ControlOf<QPushButton>(*retention, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        const std::vector<CObjTriMesh*> elements = Elements(doc());
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements.back()->GetName(), "Retention");
        EXPECT_TRUE(PassesChecks(elements.back()));
    });

    // Each element lies on the model where it was drawn: it touches the model (the retention
    // area keeps its 0.5 mm offset), and its vertices lie within its height of the surface
    // (clasp 1 mm, occlusal rest 0.6 mm, connector 2 mm, retention area offset and plate 1.1 mm,
    // retention 4 mm out),
    // grooves bridged by up to 1 mm.
    stages->Run("Elements on the model", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        const struct {
            const char* name;
            float offset, height;
        } kinds[] = {{"Clasp", 0.0f, 1.0f}, {"Occlusal Rest", 0.0f, 0.6f}, {"RetentionArea", 0.5f, 1.1f}, {"Connector", 0.0f, 2.0f}, {"Retention", 0.0f, 4.0f}};
        const std::vector<CObjTriMesh*> elements = Elements(doc());
        ASSERT_EQ(elements.size(), std::size(kinds));
        for (size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(kinds[i].name);
            ASSERT_EQ(elements[i]->GetName(), kinds[i].name);
            EXPECT_EQ(PartCount(*elements[i]), 1u) << "one piece";
            std::vector<float> d = DistancesToModel(*model, *elements[i], 20.0f);
            std::sort(d.begin(), d.end());
            EXPECT_LE(d.front(), kinds[i].offset + 0.05f) << "it touches the model";
            EXPECT_LE(d[d.size() * 9 / 10], kinds[i].height + 0.5f);
            EXPECT_LE(d.back(), kinds[i].height + 1.0f);
        }
    });

    if (!plan.finishes)
        return;
    Finish();
    // The retention stands out farthest: 4 mm.
    ExportAndCheck(5.0f);

    // What the order holds: every element and the casting by name, group and size.
    auto contents = [&] {
        std::vector<std::string> out;
        for (CQNLObject* o : DocumentObjects(doc()))
            if (auto* mesh = dynamic_cast<CObjTriMesh*>(o); mesh && (o->GetGroupName() == "CastConst" || o->GetGroupName() == "Calculated"))
                out.push_back(o->GetName() + " / " + o->GetGroupName() + " / " + std::to_string(mesh->GetNumTriangles()));
        return out;
    };
    std::vector<std::string> saved;
    stages->Run("Save Order", [&] {
        ASSERT_TRUE(run->ClickToolButton("Save Order"));
        EXPECT_FALSE(doc().m_Order.m_ArchiveFileName.empty());
        EXPECT_FALSE(doc().m_bOrderModified);
        saved = contents();
    });

    stages->Run("Quit, start again and Open Order", [&] {
        run.reset();
        run.emplace();
        ASSERT_TRUE(run->started);
        EXPECT_EQ(doc().m_Objects.GetCount(), 0);
        bool chosen = false;
        OpenTheOnlyListedOrder(chosen);
        ASSERT_TRUE(run->ClickToolButton("Open Order"));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(doc().m_Order.m_JobId, "00031");
        EXPECT_EQ(contents(), saved) << "every element is back";
    });

    stages->Run("Edit Element", [&] {
        ASSERT_TRUE(run->Choose("Separate Elements", "F&inishing"));
        QApplication::processEvents();
        EXPECT_EQ(doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"), nullptr);
        CObjTriMesh* clasp = nullptr;
        for (CObjTriMesh* element : Elements(doc()))
            if (element->GetName() == "Clasp")
                clasp = element;
        ASSERT_NE(clasp, nullptr);
        const double volume = EnclosedVolume(*clasp);
        ASSERT_TRUE(run->ClickToolButton("Edit Element"));
        CObjectSelectionDlg* select = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(select, nullptr) << "five elements: the user picks";
        select->ChooseObjects({clasp});
        QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        auto* edit = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(edit, nullptr) << "the clasp dialog opens on the clasp";
        QLineEdit* width = ControlOf<QLineEdit>(*edit, IDC_CLASP_WIDTH);
        EXPECT_EQ(width->text(), claspSizes.first);
        EXPECT_EQ(ControlOf<QLineEdit>(*edit, IDC_CLASP_HEIGHT)->text(), claspSizes.second);
        // A wider clasp: the width typed into the field and taken with ENTER, the field keeping
        // the focus: the clasp is rebuilt at once.
        QWidget* window = QnlQtDialogPeer(*edit)->Window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        width->setFocus();
        width->selectAll();
        const double wanted = claspSizes.first.toDouble() + 0.5;
        QTest::keyClicks(width, QString::number(wanted, 'f', 3));
        QTest::keyClick(width, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(width->hasFocus());
        EXPECT_NEAR(2 * edit->m_fHalfWidth, wanted, 1e-3) << "ENTER took the typed width";
        ASSERT_NE(edit->m_pElement, nullptr);
        EXPECT_GT(EnclosedVolume(*edit->m_pElement), 1.1 * volume) << "the preview is rebuilt wider";
        EXPECT_EQ(QnlActiveElement(), edit) << "ENTER does not close the dialog";
        // The status bar says how the line changes, and it does so: the middle control point
        // dragged with the left button in the view from above.
        EXPECT_EQ(run->window->GetStatusText(1), CastConstructionTexts::kControlPointHint);
        ASSERT_TRUE(run->ClickToolButton("Top"));
        QApplication::processEvents();
        std::vector<CQNLPt> handles;
        for (const CQNLPt& p : edit->m_Contour.m_Points)
            if (p.state >= 0)
                handles.push_back(p);
        ASSERT_GE(handles.size(), 3u) << "the clasp's line has control points";
        const std::vector<CQNLPt> before = edit->m_Contour.m_Points;
        CQtViewPane* pane = run->window->Pane(kLeftPane);
        const QPoint at = PixelOf(LeftView(*run), handles[handles.size() / 2]);
        MoveTo(pane, at);
        DragInPane(pane, at, at + QPoint(0, 10), Qt::LeftButton, Qt::NoModifier, 5);
        float moved = 0;
        for (size_t i = 0; i < before.size() && i < edit->m_Contour.m_Points.size(); ++i) {
            const CQNLPt &p = before[i], &q = edit->m_Contour.m_Points[i];
            moved = std::max(moved, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
        }
        EXPECT_TRUE(moved > 0.1f || before.size() != edit->m_Contour.m_Points.size()) << "the drag reshaped the line";
        QTest::mouseClick(ControlOf<QPushButton>(*edit, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        CObjTriMesh* wider = nullptr;
        for (CObjTriMesh* element : Elements(doc()))
            if (element->GetName() == "Clasp")
                wider = element;
        ASSERT_NE(wider, nullptr);
        EXPECT_TRUE(PassesChecks(wider));
        EXPECT_GT(EnclosedVolume(*wider), 1.1 * volume) << "the clasp is wider";
    });

    Finish();
}

INSTANTIATE_TEST_SUITE_P(Scans, CastingWorkflowInProgram, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<CWorkflowScan>& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// The automatic path: the framework marked in colour on the scan; the painted scan goes through
// the same preparation, Automated Construction builds the elements from the markings, and the
// casting is finished and exported like a drawn one.
TEST_F(AutomatedWorkflowInProgram, ColourMarkingsToTheExportedCasting)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    Start("automated");
    if (HasFatalFailure())
        return;
    const std::filesystem::path painted = folder / "painted.obj";
    ASSERT_TRUE(WritePaintedScan("upper_gap_16k.ply", painted));
    Prepare(painted.string());
    stages->Run("Automated Construction", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->m_bVertexColors) << "the markings came through the preparation";
        // It says what it found and built (AutomatedConstructionInProgram reads the message).
        std::string told;
        bool shown = false;
        AcceptNextMessageBox(told, shown);
        ASSERT_TRUE(run->ClickToolButton("Automated Construction"));
        WaitFor(shown);
        EXPECT_TRUE(shown);
        std::vector<std::string> names;
        for (CObjTriMesh* element : Elements(doc())) {
            names.push_back(element->GetName());
            EXPECT_TRUE(PassesChecks(element));
        }
        EXPECT_EQ(names, (std::vector<std::string>{"RetentionArea", "RetentionArea", "Upper Base", "Clasp", "Clasp", "Clasp"}));
    });
    // The markings join nothing: the two retention grids, the base and the three clasps stay
    // apart; the grids keep their offset of at most 0.5 mm above the ridge.
    Finish(6);
    ExportAndCheck(3.0f, 6, 0.5f);
}

// Improve Working Model with a scan of the adjacent teeth (here a cut-out of the scan itself,
// a little off): three points picked on the scan, ENTER, the same three on the model, and
// ENTER merges. The merge is first stopped with ESC at its first progress step: the working
// model and the registered scan stay as they were, and ENTER then merges.
TEST_F(ImprovementWorkflowInProgram, AdjacentTeethMergedAfterAMergeStoppedWithEsc)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    Start("improvement");
    if (HasFatalFailure())
        return;
    escFirst = true;
    NewOrder(scan);
    CQNLPt picks[3];
    const std::array<float, 3> offset = {0.4f, 0.3f, -0.3f};
    const std::filesystem::path teeth = folder / "adjacent_teeth.obj";
    stages->Run("Adjacent teeth picked", [&] {
        CObjTriMesh* model = Mesh(doc(), "WorkModel");
        ASSERT_NE(model, nullptr);
        // The scan lies occlusal side +y: a cusp tip is the highest point along y, and two
        // points 3 mm off it facing up make the other picks.
        picks[0] = *std::max_element(model->m_Points.begin(), model->m_Points.end(),
                                     [](const CQNLPt& a, const CQNLPt& b) { return a.y < b.y; });
        for (int k = 1; k < 3; ++k) {
            float best = 1e9f;
            for (const CQNLPt& p : model->m_Points) {
                const float d = std::fabs(std::hypot(p.x - picks[0].x, p.z - picks[0].z) - 3.0f);
                const bool side = k == 1 ? p.x - picks[0].x > 1.5f : p.z - picks[0].z > 1.5f;
                if (p.ny > 0.6f && side && d < best)
                    best = d, picks[k] = p;
            }
            ASSERT_LT(best, 0.5f) << "a point facing up 3 mm off the cusp";
        }
        ASSERT_TRUE(WriteCutOut(*model, picks[0], 6.0f, offset, teeth));
        ASSERT_TRUE(run->ClickToolButton("Front")) << "the occlusal side faces the user";
        ASSERT_TRUE(run->ClickToolButton("Improve Working Model"));
        auto* tool = dynamic_cast<CCastImproveModelDlg*>(QnlActiveElement());
        ASSERT_NE(tool, nullptr);
        bool answered = false;
        AnswerFileDialog(teeth.string(), answered);
        QTest::mouseClick(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_ADJACENT_TEETH), Qt::LeftButton);
        ASSERT_TRUE(answered);
        ASSERT_NE(tool->m_pScan, nullptr) << "the scan of the adjacent teeth is in";
        CQtViewPane* pane = run->window->Pane(kLeftPane);
        CUnexpectedMessages messages;
        for (const CQNLPt& p : picks) {
            ShiftClick(pane, PixelOf(LeftView(*run), p.x + offset[0], p.y + offset[1], p.z + offset[2]));
            QApplication::processEvents();
        }
        ASSERT_EQ(tool->m_FirstPicks.GetNumPoints(), 3);
        QTest::keyClick(pane, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(tool->m_nState, CCastImproveModelDlg::kModelPicks);
        for (const CQNLPt& p : picks) {
            ShiftClick(pane, PixelOf(LeftView(*run), p));
            QApplication::processEvents();
        }
        EXPECT_EQ(messages.m_Texts, std::vector<std::string>{}) << "the scan was matched to the model";
        ASSERT_EQ(tool->m_nState, CCastImproveModelDlg::kRegistered);
        EXPECT_FALSE(tool->m_bMatchingFailed);
    });

    stages->Run("Adjacent teeth merged", [&] {
        auto* tool = dynamic_cast<CCastImproveModelDlg*>(QnlActiveElement());
        ASSERT_NE(tool, nullptr);
        const std::vector<std::string> before = DocumentContents(doc());
        CUnexpectedMessages messages;
        escAtOnce = true;
        StartLong([&] {
            QTest::keyClick(run->window->Pane(kLeftPane), Qt::Key_Return);
            QApplication::processEvents();
        });
        escAtOnce = false;
        EXPECT_EQ(messages.m_Texts, std::vector<std::string>{}) << "merged without a message";
        EXPECT_EQ(tool->m_nState, CCastImproveModelDlg::kIdle);
        EXPECT_EQ(tool->m_pScan, nullptr);
        EXPECT_EQ(doc().m_Objects.FindByName("AdjacentTeeth"), nullptr) << "the scan went with the merge";
        CObjTriMesh* model = Mesh(doc(), "WorkModel");
        ASSERT_NE(model, nullptr);
        EXPECT_NE(DocumentContents(doc()), before) << "the working model is the merged one";
        EXPECT_GT(model->GetNumTriangles(), 15000);
        QnlQtDialogPeer(*tool)->Window()->close();
        QApplication::processEvents();
    });
}

// A first casting as a new user makes it, on an upper arch that no other test uses, through the
// menus alone: New Order, Insertion Direction, Block Out, Finalize Model, a clasp, an occlusal
// rest on the clasped tooth, an upper base on the palate, a connector from the base over the
// clasped tooth to the other side, Merge Elements, Finalize Casting, Export Casting (the file
// is one closed part lying on the model), Save Order, quit, start again and Open Order. The
// scan's teeth face -y; the places are given in the file's frame (x, z).
TEST_F(FirstCastingWorkflowInProgram, UpperArchThroughTheMenusToAOnePartCasting)
{
    const std::string scan = SharedDataPath("dental/upper_16k_b.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    Start("first-casting");
    if (HasFatalFailure())
        return;
    viaMenus = true;
    occlusal = -1;
    const float claspSite[2] = {-18.5f, 17.0f}, baseSite[2] = {-8.0f, 26.0f}, crossSite[2] = {0.0f, 28.0f},
                farSite[2] = {15.0f, 24.0f};
    NewOrder(scan);
    Fix();
    CQNLPt cusp;
    stages->Run("Clasp", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->Choose("Top", "&View")) << "View > Projection > Top is a sub-menu";
        QApplication::processEvents();
        ASSERT_TRUE(run->Choose("Clasp", "&Construction"));
        QApplication::processEvents();
        auto* clasp = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(clasp, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDC_CAST_DEFINE), Qt::LeftButton);
        QApplication::processEvents();
        cusp = CuspNear(*model, site(claspSite), 4.0f);
        DrawCurve(run->window->Pane(kLeftPane), ArcAround(LeftView(*run), cusp, 3.5f, 240.0, 12), false);
        ASSERT_EQ(QnlActiveElement(), clasp) << "the clasp dialog is back";
        QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        ASSERT_EQ(Elements(doc()).size(), 1u);
        EXPECT_TRUE(PassesChecks(Elements(doc())[0]));
    });

    // A closed ring drawn on the model round the place (the fixed model's frame; right button
    // on its first point), for the command of the menu; the element dialog that follows is
    // taken with OK.
    const auto ringElement = [&](const char* command, std::array<float, 2> centre, float radius, const char* name) {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->Choose(command, "&Construction"));
        QApplication::processEvents();
        const std::vector<QPoint> clicks = RingOnModel(LeftView(*run), *model, centre, radius);
        ASSERT_GE(clicks.size(), 9u);
        DrawCurve(run->window->Pane(kLeftPane), clicks, true);
        auto* element = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        ASSERT_NE(element, nullptr) << "the element dialog follows the border";
        QTest::mouseClick(ControlOf<QPushButton>(*element, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        CObjTriMesh* made = Mesh(doc(), name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetGroupName(), "CastConst");
        EXPECT_TRUE(PassesChecks(made));
    };
    // The occlusal rest round the fossa of the clasped tooth (the lowest point facing up near
    // its middle).
    stages->Run("Occlusal Rest", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        const std::array<float, 2> middle = OnArch(*model, {cusp.x, cusp.y}, 3.0f);
        const CQNLPt* fossa = nullptr;
        for (const CQNLPt& p : model->m_Points)
            if (p.nz > 0.3f && std::hypot(p.x - middle[0], p.y - middle[1]) <= 1.5f && (!fossa || p.z < fossa->z))
                fossa = &p;
        ASSERT_NE(fossa, nullptr);
        ringElement("Occlusal Rest", {fossa->x, fossa->y}, 1.5f, "Occlusal Rest");
    });
    stages->Run("Upper Base", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ringElement("Upper Base", OnArch(*model, site(baseSite), 2.0f), 3.5f, "Upper Base");
    });
    stages->Run("Connector", [&] {
        CObjTriMesh* model = Mesh(doc(), "FixedModel");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(run->Choose("Connector", "&Construction"));
        QApplication::processEvents();
        auto* connector = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(connector, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*connector, IDC_CAST_DEFINE), Qt::LeftButton);
        QApplication::processEvents();
        // From the base over the clasped tooth (across the clasp's arm), then over the palate to
        // the other side.
        const std::vector<QPoint> clicks =
            AlongModel(LeftView(*run), *model,
                       {OnArch(*model, site(baseSite), 2.0f), {cusp.x, cusp.y}, OnArch(*model, site(crossSite), 2.0f),
                        OnArch(*model, site(farSite), 3.0f)},
                       6);
        ASSERT_GE(clicks.size(), 12u);
        DrawCurve(run->window->Pane(kLeftPane), clicks, false);
        ASSERT_EQ(QnlActiveElement(), connector) << "the connector dialog is back";
        QTest::mouseClick(ControlOf<QPushButton>(*connector, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        const std::vector<CObjTriMesh*> elements = Elements(doc());
        ASSERT_EQ(elements.size(), 4u);
        EXPECT_EQ(elements.back()->GetName(), "Connector");
        EXPECT_TRUE(PassesChecks(elements.back()));
    });
    Finish(1);
    // The connector runs over blocked-out undercuts: farther from the scan than from the model.
    ExportAndCheck(3.5f);

    std::vector<std::string> saved;
    stages->Run("Save Order", [&] {
        ASSERT_TRUE(run->Choose("Save Order", "&File"));
        QApplication::processEvents();
        EXPECT_FALSE(doc().m_Order.m_ArchiveFileName.empty());
        EXPECT_FALSE(doc().m_bOrderModified);
        saved = DocumentContents(doc());
    });
    stages->Run("Quit, start again and Open Order", [&] {
        run.reset();
        run.emplace();
        ASSERT_TRUE(run->started);
        bool chosen = false;
        OpenTheOnlyListedOrder(chosen);
        ASSERT_TRUE(run->Choose("Open Order", "&File"));
        QApplication::processEvents();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(doc().m_Order.m_JobId, "00031");
        ASSERT_NE(doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"), nullptr) << "the casting is back";
        EXPECT_EQ(DocumentContents(doc()).size(), saved.size()) << "every object is back";
    });
}
