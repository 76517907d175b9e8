// Model preparation in the real program with its Qt windows: a new order with a real scan,
// Improve Working Model from the Preparation menu (complete crowns picked with SHIFT and the
// left button on the model, ENTER; a gingiva mask imported through the file dialog), Insertion
// Direction, Block Out (the draft-angle dialog), Finalize Model, Save Order; after a restart Open
// Order brings the fixed model back in the construction state.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "app/document/CQNLDocCommandSupport.h"
#include "casting/preparation/CCastBlockOutDlg.h"
#include "casting/preparation/CCastBlockOutManualDlg.h"
#include "casting/preparation/CCastExposeUCDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "casting/preparation/CCastImproveModelDlg.h"
#include "casting/preparation/CCastInsertionDirDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "resources/MeshModellingIds.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/MeshVolume.h"

namespace {

// New Order: the patient's name typed, the scan chosen through the file dialog, OK; the scan
// becomes "WorkModel".
void NewOrderWithScan(CProgramRun& run, const std::string& scan)
{
    ASSERT_TRUE(run.Choose("New Order"));
    auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement());
    ASSERT_NE(order, nullptr);
    QTest::keyClicks(ControlOf<QLineEdit>(*order, 1018), "Ola Berg");
    bool answered = false;
    AnswerFileDialog(scan, answered);
    QTest::mouseClick(ControlOf<QPushButton>(*order, 1626), Qt::LeftButton);
    ASSERT_TRUE(answered);
    QTest::mouseClick(ControlOf<QPushButton>(*order, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(run.Doc().m_Objects.FindByName("WorkModel"), nullptr);
}

// Insertion Direction kept with ENTER, then Block Out with the draft angle asked at its start
// value and OK: "BlockedModel" and the hidden closed "WorkModel".
void InsertionDirectionAndBlockOut(CProgramRun& run)
{
    ASSERT_TRUE(run.Choose("Insertion Direc", "&Preparation"));
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<CCastInsertionDirDlg*>(QnlActiveElement()), nullptr);
    QTest::keyClick(run.window->Pane(0), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(run.Doc().m_Objects.FindByName("InsertionDir"), nullptr);

    bool asked = false;
    WhenModalShown([&asked](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* angle = ControlOf<QLineEdit>(*dlg, CCastBlockOutDlg::IDC_DRAFT_ANGLE);
        ASSERT_NE(angle, nullptr);
        EXPECT_EQ(angle->text(), "2.000");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        asked = true;
    });
    ASSERT_TRUE(run.Choose("Block Out", "&Preparation"));
    QApplication::processEvents();
    ASSERT_TRUE(asked);
    auto* blocked = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("BlockedModel"));
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->GetGroupName(), "Calculated");
    auto* closed = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("WorkModel", 1));
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->GetGroupName(), "Closed");
    EXPECT_EQ(closed->IsVisible(), 0);
}

// A brush stroke in the view: where it began and ended on the model (the hover's picks), and
// the view direction.
struct CStroke {
    CQNLPt from, to;
    float view[3] = {0, 0, 1};
    // The distance of p from the stroke's path across the line of sight (the brush sweeps a
    // cylinder along it).
    float Distance(const CQNLPt& p) const
    {
        float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z}, q[3] = {p.x - from.x, p.y - from.y, p.z - from.z};
        for (float* w : {d, q}) {
            const float along = w[0] * view[0] + w[1] * view[1] + w[2] * view[2];
            for (int i = 0; i < 3; ++i)
                w[i] -= along * view[i];
        }
        const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float t = dd > 0 ? std::clamp((q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / dd, 0.0f, 1.0f) : 0.0f;
        return std::hypot(q[0] - t * d[0], q[1] - t * d[1], q[2] - t * d[2]);
    }
};

// Hovers the brush over a and b, then strokes from a to b with SHIFT and the left button held
// (press, moves, release). False when a hover missed the model.
bool BrushStroke(CQNLMeshModellingDlg& tool, CQNLView& view, CQtViewPane* pane, QPoint a, QPoint b, CStroke& stroke)
{
    view.m_OpenGLFunc.GetViewDirection(stroke.view);
    for (const auto& [pixel, pick] : {std::pair{b, &stroke.to}, std::pair{a, &stroke.from}}) {
        SendMouse(pane, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
        if (tool.m_PickPoint.state < 0)
            return false;
        *pick = tool.m_PickPoint;
    }
    DragInPane(pane, a, b, Qt::LeftButton, Qt::ShiftModifier, 6);
    return true;
}

// The distance from p to the surface of the reference (2 mm where none is that near); the
// reference's search grid is built on the first call.
float OffsetFrom(CObjTriMesh& reference, const CQNLPt& p)
{
    if (!reference.GetMeshGrid()) {
        reference.CalcBoundingBox();
        reference.UpdateMeshGrid(3.0f * reference.GetAverageEdgeLength());
    }
    float s, t, d = 2.0f;
    int code;
    if (!reference.GetMeshGrid()->FindClosestTriangle(&p.x, 2.0f, s, t, d, code, 0))
        d = 2.0f;
    return std::fabs(d);
}

// The largest distance from the vertices of mesh where `at` holds to the surface of reference.
float LargestOffset(const CObjTriMesh& mesh, CObjTriMesh& reference, const std::function<bool(const CQNLPt&)>& at)
{
    float largest = 0.0f;
    for (const CQNLPt& p : mesh.m_Points)
        if (at(p))
            largest = std::max(largest, OffsetFrom(reference, p));
    return largest;
}

} // namespace

TEST(ModelPreparationInProgram, ImproveModelInsertionDirectionBlockOutAndFinalizeThenSaveAndReopen)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = UseFreshOrderArchive("model-preparation");
    // A gingiva mask file: a band of the scan around a cusp (occlusal side +y in the file),
    // lifted 0.3 mm.
    const std::string maskFile = std::filesystem::absolute(folder / "mask.stl").string();
    {
        CObjTriMesh whole, mask;
        ASSERT_EQ(CQNLImportData(1).ReadPLY(scan, &whole), 0);
        const CQNLPt* cusp = nullptr;
        for (const CQNLPt& p : whole.m_Points)
            if (p.x > -12.0f && p.x < -8.0f && (!cusp || p.y > cusp->y))
                cusp = &p;
        ASSERT_NE(cusp, nullptr);
        const CQNLPt c = *cusp;
        for (CQNLMeshTri& t : whole.m_Triangles) {
            bool in = true;
            for (int v : t.v) {
                const CQNLPt& p = whole.m_Points[static_cast<size_t>(v)];
                const float r = std::hypot(p.x - c.x, p.y - c.y, p.z - c.z);
                in = in && r > 4.0f && r < 8.0f;
            }
            t.flag = in ? 0 : -1;
        }
        whole.CopyUnmarkedTo(&mask);
        for (CQNLPt& p : mask.m_Points)
            p.y += 0.3f;
        mask.CalcNormals();
        ASSERT_EQ(CQNLExportData().WriteBinarySTL(maskFile, &mask), 0);
    }

    std::string archive;
    {
        CProgramRun run;
        ASSERT_TRUE(run.started);
        ASSERT_NO_FATAL_FAILURE(NewOrderWithScan(run, scan));
        bool answered = false;

        // Improve Working Model: two complete crowns picked on the model, ENTER.
        ASSERT_TRUE(run.Choose("Improve Working Model", "&Preparation"));
        QApplication::processEvents();
        auto* tool = dynamic_cast<CCastImproveModelDlg*>(QnlActiveElement());
        ASSERT_NE(tool, nullptr) << "the tool is open";
        QPushButton* pickCrown = ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_PICK_CROWN);
        ASSERT_NE(pickCrown, nullptr);
        EXPECT_EQ(pickCrown->text(), "Pick Complete Crown");
        QTest::mouseClick(pickCrown, Qt::LeftButton);
        EXPECT_FALSE(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_GINGIVA_MASK)->isEnabled());
        EXPECT_EQ(run.window->GetStatusText(1),
                  "SHIFT + LMB to pick on each primary crown, mouse to transform view, ENTER to finish, ESC to abort");
        CQtViewPane* pane = run.window->Pane(0);
        const std::vector<QPoint> onModel = ModelPixels(pane);
        ASSERT_GT(onModel.size(), 10u);
        ShiftClick(pane, onModel[onModel.size() / 4]);
        QApplication::processEvents();
        ShiftClick(pane, onModel[3 * onModel.size() / 4]);
        QApplication::processEvents();
        EXPECT_EQ(tool->m_FirstPicks.GetNumPoints(), 2) << "two picks on the model";
        QTest::keyClick(pane, Qt::Key_Return);
        QApplication::processEvents();
        auto* crowns = dynamic_cast<CObjPtCloud*>(run.Doc().m_Objects.FindByName("SegInfoCld", 1));
        ASSERT_NE(crowns, nullptr);
        EXPECT_EQ(crowns->GetNumPoints(), 2);
        EXPECT_EQ(crowns->IsVisible(), 0);
        EXPECT_TRUE(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_GINGIVA_MASK)->isEnabled());

        // The gingiva mask through the file dialog.
        answered = false;
        AnswerFileDialog(maskFile, answered);
        QTest::mouseClick(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_GINGIVA_MASK), Qt::LeftButton);
        ASSERT_TRUE(answered);
        auto* mask = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("GingivaMask"));
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetColor(), 9079501);
        // The tool's window closes by its close box.
        QnlQtDialogPeer(*tool)->Window()->close();
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr) << "the tool closed";

        ASSERT_NO_FATAL_FAILURE(InsertionDirectionAndBlockOut(run));

        // Finalize Model: the fixed model, the crown positions of both picks, the gingiva.
        ASSERT_TRUE(run.Choose("Finalize Model", "&Preparation"));
        QApplication::processEvents();
        auto* fixed = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("FixedModel"));
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->m_DisplayFlags, 2);
        EXPECT_EQ(run.Doc().m_Objects.FindByName("WorkModel", 1), nullptr);
        EXPECT_EQ(run.Doc().m_Order.m_nState, 2);
        EXPECT_NE(run.Doc().m_Objects.FindByName("GingivaModel", 1), nullptr);
        EXPECT_EQ(run.Doc().m_Objects.FindByName("SegInfoCld", 1), nullptr);
        EXPECT_FALSE(run.Choose("Block Out", "&Preparation")) << "the preparation commands are done";

        ASSERT_TRUE(run.Choose("Save Order"));
        archive = run.Doc().m_Order.m_ArchiveFileName;
        ASSERT_FALSE(archive.empty());
    }
    {
        CProgramRun run;
        ASSERT_TRUE(run.started);
        bool chosen = false;
        OpenTheOnlyListedOrder(chosen);
        ASSERT_TRUE(run.Choose("Open Order"));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(run.Doc().m_Order.m_ArchiveFileName, archive);
        auto* fixed = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("FixedModel"));
        ASSERT_NE(fixed, nullptr);
        EXPECT_GT(fixed->GetNumTriangles(), 10000);
        int blockOut = 0;
        for (const CQNLPt& p : fixed->m_Points)
            blockOut += p.state == -1;
        EXPECT_GT(blockOut, 100) << "the block-out marks were saved";
        for (const char* gone : {"WorkModel", "InsertionDir", "SegInfoCld", "BlockedModel"})
            EXPECT_EQ(run.Doc().m_Objects.FindByName(gone, 1), nullptr) << gone;
        EXPECT_NE(run.Doc().m_Objects.FindByName("GingivaMask"), nullptr);
        EXPECT_NE(run.Doc().m_Objects.FindByName("GingivaModel", 1), nullptr);
        EXPECT_EQ(run.Doc().m_Order.m_nState, 2);
    }
}

// The two brushes on the blocked model, each opened by its tool-bar button, stroked across the
// model with SHIFT and the left button in the view, kept with OK and taken back with Undo: Block
// Out Manual fills the brushed region with block-out material, Expose Undercuts erases block-out
// material; the model elsewhere stays as it was.
TEST(ModelPreparationInProgram, BlockOutManualAndExposeUndercutsStrokedOnTheBlockedModelThenUndone)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    UseFreshOrderArchive("model-preparation-brushes");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_NO_FATAL_FAILURE(NewOrderWithScan(run, scan));
    ASSERT_NO_FATAL_FAILURE(InsertionDirectionAndBlockOut(run));
    CQNLDoc& doc = run.Doc();
    auto* blocked = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("BlockedModel"));
    auto* work = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("WorkModel", 1));
    CQtViewPane* pane = run.window->Pane(0);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);

    // ---- Block Out Manual, seen from above: a stroke over the occlusal surfaces ------------------
    ASSERT_TRUE(run.ClickToolButton("Top"));
    ASSERT_TRUE(run.ClickToolButton("Block Out Manual"));
    auto* manual = dynamic_cast<CCastBlockOutManualDlg*>(QnlActiveElement());
    ASSERT_NE(manual, nullptr) << "the tool is open";
    EXPECT_EQ(ControlOf<QLineEdit>(*manual, IDC_MM_RADIUS)->text(), "2.50");
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_GT(onModel.size(), 10u);
    // SHIFT and the wheel over the model widen the brush by 0.1 mm a notch.
    SendWheel(pane, onModel[onModel.size() / 2], 1200, Qt::ShiftModifier);
    EXPECT_EQ(ControlOf<QLineEdit>(*manual, IDC_MM_RADIUS)->text(), "3.50");
    const std::set<std::pair<int, int>> modelSet = [&] {
        std::set<std::pair<int, int>> out;
        for (const QPoint& p : onModel)
            out.emplace(p.x(), p.y());
        return out;
    }();
    QPoint a, b;
    for (size_t k = onModel.size() / 2; k < onModel.size() && a.isNull(); ++k)
        if (modelSet.count({onModel[k].x() + 42, onModel[k].y()}))
            a = onModel[k], b = onModel[k] + QPoint(42, 0);
    ASSERT_FALSE(a.isNull()) << "a stretch of 42 pixels on the model";
    const CObjTriMesh before(*blocked);
    CStroke stroke;
    ASSERT_TRUE(BrushStroke(*manual, *view, pane, a, b, stroke));
    const float reach = manual->m_fRadius + 1.0f;
    QTest::mouseClick(ControlOf<QPushButton>(*manual, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the tool";
    auto* filled = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("BlockedModel"));
    ASSERT_NE(filled, nullptr);
    EXPECT_NE(filled, blocked) << "the stroked model replaces the blocked one";
    EXPECT_EQ(CountEdges(*filled).open, 0) << "still closed";
    EXPECT_GT(EnclosedVolume(*filled), EnclosedVolume(before) + 0.05) << "material was added";
    // The vertices off the former surface are new block-out material along the stroke; the
    // model elsewhere is unchanged.
    CObjTriMesh reference(before);
    int added = 0, unmarked = 0;
    for (const CQNLPt& p : filled->m_Points)
        if (OffsetFrom(reference, p) > 0.02f) {
            ++added;
            unmarked += p.state != -1;
        }
    const auto away = [&stroke](float distance) {
        return [&stroke, distance](const CQNLPt& p) { return stroke.Distance(p) >= distance; };
    };
    EXPECT_GT(added, 10) << "new material";
    EXPECT_EQ(unmarked, 0) << "the new material is marked as block-out";
    EXPECT_LT(LargestOffset(*filled, reference, away(reach)), 1e-3f) << "the model elsewhere unchanged";
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindByName("BlockedModel"), blocked) << "Undo brings the blocked model back";

    // ---- Expose Undercuts, seen from the front: a stroke up over block-out material ---------------
    ASSERT_TRUE(run.ClickToolButton("Front"));
    ASSERT_TRUE(run.ClickToolButton("Expose Undercuts"));
    auto* expose = dynamic_cast<CCastExposeUCDlg*>(QnlActiveElement());
    ASSERT_NE(expose, nullptr) << "the tool is open";
    auto* modelled = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("BlockedModel"));
    ASSERT_NE(modelled, nullptr);
    ASSERT_NE(modelled, blocked) << "the tool works on the blocked model's volume";
    // A point of block-out material facing the viewer, 2 mm above the base, where the hover
    // meets the model.
    float v[3];
    view->m_OpenGLFunc.GetViewDirection(v);
    modelled->CalcBoundingBox();
    float box[6];
    modelled->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    a = QPoint();
    const QSize size = pane->size() * pane->devicePixelRatioF();
    for (const CQNLPt& p : modelled->m_Points) {
        if (p.state != -1 || p.z < box[4] + 2.0f || p.nx * v[0] + p.ny * v[1] + p.nz * v[2] < 0.9f)
            continue;
        const QPoint at = PixelOf(*view, &p.x);
        if (at.x() < 30 || at.y() < 30 || at.x() > size.width() - 30 || at.y() > size.height() - 60)
            continue;
        expose->m_PickPoint.state = -1;
        SendMouse(pane, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        if (expose->m_PickPoint.state >= 0 &&
            std::hypot(expose->m_PickPoint.x - p.x, expose->m_PickPoint.y - p.y, expose->m_PickPoint.z - p.z) < 1.0f) {
            a = at;
            break;
        }
    }
    ASSERT_FALSE(a.isNull()) << "block-out material in sight";
    const CObjTriMesh exposedBefore(*modelled);
    ASSERT_TRUE(BrushStroke(*expose, *view, pane, a, a - QPoint(0, 18), stroke));
    const float sweep = expose->m_fRadius + 1.0f;
    QTest::mouseClick(ControlOf<QPushButton>(*expose, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the tool";
    auto* exposed = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("BlockedModel"));
    ASSERT_EQ(exposed, modelled);
    EXPECT_EQ(CountEdges(*exposed).open, 0) << "still closed";
    EXPECT_LT(EnclosedVolume(*exposed), EnclosedVolume(exposedBefore) - 0.2) << "block-out material erased";
    CObjTriMesh exposedReference(exposedBefore), exposedNow(*exposed);
    const auto erasable = [&](const CQNLPt& p) { return p.state == -1 && stroke.Distance(p) < sweep; };
    EXPECT_GT(LargestOffset(exposedBefore, exposedNow, erasable), 0.3f)
        << "the surface of block-out material went down where the eraser went";
    EXPECT_LT(LargestOffset(*exposed, exposedReference, away(sweep)), 0.5f * CCastExposeUCDlg::kVoxel)
        << "the model elsewhere unchanged";
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindByName("BlockedModel"), blocked) << "Undo brings the blocked model back";
    EXPECT_EQ(doc.m_Objects.FindByName("WorkModel", 1), work);
}
