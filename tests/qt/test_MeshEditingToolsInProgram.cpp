// The point and hole editing tools and the cloud curvature plot in the real program on real
// scans, each started through the frame's command route: Move Points drags a point of the
// kitten scan with the left button and Edit > Undo puts it back; the curvature plot of the
// kitten is calculated, pre-segmented and plotted from its widgets; Fill Holes Manual closes one
// hole of the bunny scan (its boundary chosen in the selection dialog) by triangulation and OK.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <filesystem>

#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/KittenCloud.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CEditMovePointDlg.h"
#include "tools/measuring/CCurvPlotDlg.h"
#include "tools/meshing/CFillHolesManualDlg.h"

namespace {

// The kitten scan as an indexed point cloud named "Kitten", shown in the views; null when the
// shared data is absent.
CObjPointCloud* AddKitten(CProgramRun& run)
{
    // Only a carrier for loading: the coordinates are copied into the indexed cloud below, and
    // nothing else of it is passed on.
    CObjPtCloud points;
    if (!LoadKittenCloud(points))
        return nullptr;
    auto* cloud = new CObjPointCloud(0, true);
    for (const CQNLPt& p : points.m_Points)
        cloud->AddPoint(p.x, p.y, p.z);
    // Comes after the last point, so that the box covers the whole cloud.
    cloud->CalcBoundingBox();
    cloud->SetName("Kitten");
    run.Doc().AddObject(nullptr, cloud, 0);
    run.Doc().UpdateAllViews(0);
    // Lets the views handle the update before a test turns cloud points into pixels.
    QApplication::processEvents();
    return cloud;
}

// Needs a started program whose left pane has a view, as the pointer is dereferenced directly.
CQNLView& LeftView(CProgramRun& run)
{
    return *LeftPaneView(run);
}

} // namespace

// Drags from the pixel of one kitten point, then compares the document's cloud with the original
// object point by point. The original pointer stays in use throughout, because the tool works on a
// copy and Undo must bring that same object back.
TEST(MeshEditingToolsInProgram, MovePointsDragsAKittenPointAndUndoPutsItBack)
{
    if (!std::filesystem::exists(SharedDataPath("general/kitten_normals.xyz")))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-move-points");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjPointCloud* kitten = AddKitten(run);
    ASSERT_NE(kitten, nullptr);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView& view = LeftView(run);

    ASSERT_TRUE(SendFrameCommand(32908));
    auto* tool = dynamic_cast<CEditMovePointDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(view.GetInteractionState(), CQNLView::kStateRectangle);
    // Only supplies a pixel to press on. The tool may grab another point that is drawn at the same
    // place, so the checks below use m_nGrabbed and not this index.
    const int index = kitten->GetNumPoints() / 2;
    const CQNLPoint original = *kitten->GetPoint(index);
    const QPoint from = PixelOf(view, original.x, original.y, original.z);
    DragInPane(pane, from, from + QPoint(40, 0), Qt::LeftButton);
    ASSERT_NE(tool->m_pGrabbed, nullptr) << "the press grabbed a kitten point";
    auto* moved = dynamic_cast<CObjPointCloud*>(run.Doc().m_Objects.FindByName("Kitten"));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, kitten) << "the dragged cloud is the step's copy";
    const int grabbed = tool->m_nGrabbed;
    const CQNLPoint* after = moved->GetPoint(grabbed);
    const CQNLPoint* before = kitten->GetPoint(grabbed);
    const QPoint shown = PixelOf(view, after->x, after->y, after->z);
    // The drag was 40 pixels to the right, so the grabbed point's old and new positions must lie
    // 37 to 43 pixels apart in x.
    EXPECT_NEAR(shown.x() - PixelOf(view, before->x, before->y, before->z).x(), 40, 3) << "moved with the mouse";
    int unchanged = 0;
    // Each comparison adds 1 for an equal x. Exact equality is meant: untouched points keep their
    // value bit for bit, so with 10 points and one moved the sum is 9.
    for (int i = 0; i < kitten->GetNumPoints(); ++i)
        unchanged += kitten->GetPoint(i)->x == moved->GetPoint(i)->x;
    EXPECT_EQ(unchanged, kitten->GetNumPoints() - 1) << "only the grabbed point moved";

    // Ends the tool first, so that Undo is chosen with no element active in the view.
    QTest::keyClick(pane, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(view.GetActiveElement(), nullptr);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(run.Doc().m_Objects.FindByName("Kitten"), kitten);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 1u);
}

// Takes the tool through its states by its widgets: Calculate leads to state 1 and enables Plot,
// the slider sets the threshold, and Plot leads to state 2. The label at the band's right end is
// then checked against a maximum worked out from the tool's own plot points.
TEST(MeshEditingToolsInProgram, TheCurvaturePlotSegmentsTheKitten)
{
    if (!std::filesystem::exists(SharedDataPath("general/kitten_normals.xyz")))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-curv-plot");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjPointCloud* kitten = AddKitten(run);
    ASSERT_NE(kitten, nullptr);

    ASSERT_TRUE(SendFrameCommand(32959));
    auto* tool = dynamic_cast<CCurvPlotDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "Curvature Plot I");
    auto* calculate = ControlOf<QPushButton>(*tool, CCurvPlotDlg::IDC_CALCULATE);
    auto* plot = ControlOf<QPushButton>(*tool, CCurvPlotDlg::IDC_PLOT);
    auto* threshold = ControlOf<QSlider>(*tool, CCurvPlotDlg::IDC_THRESHOLD_SLIDER);
    auto* right = ControlOf<QLabel>(*tool, 1205);
    ASSERT_TRUE(calculate && plot && threshold && right);
    EXPECT_FALSE(plot->isEnabled());
    QTest::mouseClick(calculate, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(tool->m_nState, 1);
    ASSERT_TRUE(plot->isEnabled());
    // Setting the value emits the slider's change signal, just as dragging it would, and the
    // tool's threshold has to follow.
    threshold->setValue(80);
    QApplication::processEvents();
    EXPECT_EQ(tool->m_nThreshold, 80);
    QTest::mouseClick(plot, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(tool->m_nState, 2);
    // The band's right end is the largest curvature of the scan.
    float largest = -1.0f;
    // Starts from -1, so if there were no points, or none with a positive curvature, the check
    // after the loop would fail.
    for (int i = 0; i < tool->m_Plot.PointCount(); ++i) {
        float x, y, z, k;
        tool->m_Plot.GetPointInfo(i, x, y, z, k);
        largest = std::max(largest, k);
    }
    EXPECT_GT(largest, 0.0f);
    // The label holds rounded text, so the tolerance has a fixed part and a relative part: for a
    // largest value of 0.5 it is 0.002 + 0.01 = 0.012.
    EXPECT_NEAR(right->text().toFloat(), largest, 0.002f + 0.02f * largest) << right->text().toStdString();

    QTest::keyClick(run.window->Pane(kLeftPane), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 1u) << "the plot adds nothing";
}

// Gets the hole outlines from the boundaries command first, because the fill tool takes one of
// them as its second input. Success is measured by counting open edges before and after, which
// also shows whether the other holes were left alone.
TEST(MeshEditingToolsInProgram, FillHolesManualClosesOneHoleOfTheBunny)
{
    const std::string file = SharedDataPath("general/bunny_lowres.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-fill-manual");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "bunny_lowres");
    ASSERT_NE(scan, nullptr);
    const int openBefore = CountEdges(*scan).open;
    // The hole boundaries as polylines beside the scan ("Get Mesh Boundaries").
    run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, 33070, -1);
    QApplication::processEvents();
    CObjPtCloud* hole = nullptr;
    // Picks the smallest loop that has at least 8 points, the first one on a tie. With loops of 5,
    // 30 and 12 points, 5 is skipped, 30 is taken and 12 then replaces it.
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (auto* loop = dynamic_cast<CObjPtCloud*>(o); loop && loop->GetNumPoints() >= 8)
            if (!hole || loop->GetNumPoints() < hole->GetNumPoints())
                hole = loop;
    ASSERT_NE(hole, nullptr);

    // Stage 1 takes the only mesh at once; stage 2 asks for the boundary.
    QTimer::singleShot(0, [&] {
        // Runs from the event loop, once the command below has brought up the selection dialog, so
        // it has to be queued before that command is started.
        CObjectSelectionDlg* dlg = ShownSelectionDialog();
        ASSERT_NE(dlg, nullptr);
        ChooseAndOk(*dlg, hole->GetDisplayName());
    });
    run.Doc().SetupCommandByTypes("Select Mesh", {2}, 33433, -1);
    // Waits up to 50 times 20 ms, about one second, for the tool to become active and leaves as
    // soon as it is. Running out of rounds is reported by the ASSERT below.
    for (int round = 0; round < 50 && !dynamic_cast<CFillHolesManualDlg*>(QnlActiveElement()); ++round)
        QTest::qWait(20);
    auto* tool = dynamic_cast<CFillHolesManualDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_Boundaries.front(), hole);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "Fill Hole");
    QTest::mouseClick(ControlOf<QPushButton>(*tool, CFillHolesManualDlg::IDC_TRIANGULATE), Qt::LeftButton);
    QApplication::processEvents();
    // OK is pressed only after the triangulation has brought the tool to stage 2.
    ASSERT_EQ(tool->m_nStage, 2);
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);

    CObjTriMesh* filled = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Filled")
            filled = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(filled, nullptr);
    // A closed loop of n points has n open edges, and filling it gives each of them a second
    // triangle. With 100 open edges and a 12-point hole, 88 must remain; a patch that left gaps of
    // its own would give more.
    EXPECT_EQ(CountEdges(*filled).open, openBefore - hole->GetNumPoints()) << "that hole closed, the others stay";
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_NE(run.Doc().m_Objects.FindByName("bunny_lowres"), nullptr);
    // Counts on the scan opened at the start, which shows that its own mesh did not keep the
    // filling.
    EXPECT_EQ(CountEdges(*scan).open, openBefore);
}
