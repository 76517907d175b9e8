// "Clip Mesh With Curve" in the real program with its Qt windows, on a real scan with a curve
// drawn around a cusp: the scan is chosen in the selection dialog by a SHIFT pick in the view,
// the curve in the second selection dialog's list, the search radius dialog is confirmed, the
// green inner and red outer parts replace the scan in the view, and Edit > Undo brings it back.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/meshops/CurveOnMeshChecks.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

// The open selection dialog with its window shown, or null.
CObjectSelectionDlg* ShownSelectionDialog()
{
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    if (!dlg || !QnlQtDialogPeer(*dlg) || !QnlQtDialogPeer(*dlg)->Window()->isVisible())
        return nullptr;
    return dlg;
}

// Pixels of the drawing (not of the background) whose colour is clearly of the channel (0 red,
// 1 green), every second one in both directions.
int PixelsOf(const QImage& image, int channel)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            if (!OnModel(image, x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            const int mine = channel == 0 ? c.red() : c.green(), other = channel == 0 ? c.green() : c.red();
            n += mine > other + 60 && mine > c.blue() + 60;
        }
    return n;
}

// The curve the user drew: a closed curve on the scan around its highest cusp.
CObjPtCloud* CurveAroundCusp(const CObjTriMesh& scan)
{
    auto* curve = new CObjPtCloud;
    if (!curve_checks::LoopAroundCusp(scan, *curve)) {
        delete curve;
        return nullptr;
    }
    curve->SetName("Border");
    curve->SetDisplayMode(CQNLObject::kPolyline);
    curve->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
    curve->CalcBoundingBox();
    return curve;
}

} // namespace

TEST(ClipMeshInProgram, ClipAScanAlongADrawnCurveAndUndo)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-clip-mesh", 1);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const size_t triangles = scan->m_Triangles.size();
    CObjPtCloud* curve = CurveAroundCusp(*scan);
    ASSERT_NE(curve, nullptr);
    run.Doc().AddObject(nullptr, curve, 0);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    // Green and red pixels before (the view's axis cross has some).
    const int greenBefore = PixelsOf(pane->grabFramebuffer(), 1);
    const int redBefore = PixelsOf(pane->grabFramebuffer(), 0);

    // The mesh: the lone candidate starts chosen; the user clears the choice in the list and
    // picks the scan in the view instead.
    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33205, -1);
    CObjectSelectionDlg* dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle(), "Select Mesh");
    auto* list = ControlOf<QListWidget>(*dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(dlg->GetChosenObjects().empty()) << "CTRL and click took the choice away";
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_FALSE(onModel.empty()) << "the fitted scan covers the view";
    ShiftClick(pane, onModel[onModel.size() / 2]);
    EXPECT_EQ(dlg->GetChosenObjects(), std::vector<CQNLObject*>{scan}) << "the SHIFT pick chose the scan";
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();

    // The curve, in the second dialog; OK opens the search radius dialog, confirmed as shown.
    dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr) << "the second selection dialog";
    EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle(), "Select Curve");
    list = ControlOf<QListWidget>(*dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(dlg->GetChosenObjects(), std::vector<CQNLObject*>{curve});
    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Clip Mesh With Curve");
        CQNLDialog* radius = QnlQtDialogOfWindow(modal);
        ASSERT_NE(radius, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*radius, IDOK), Qt::LeftButton);
        answered = true;
    });
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(run.Doc().m_nToolActive, 0);

    // The parts replace the scan (keep old data starts off): "In" green, "Out" red, together
    // the scan's triangles and the new ones along the curve.
    CObjTriMesh *inner = nullptr, *outer = nullptr;
    int meshes = 0;
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext()) {
        meshes += o->GetType() == CQNLObject::kTriMesh;
        if (o->GetGroupName() == "In")
            inner = dynamic_cast<CObjTriMesh*>(o);
        if (o->GetGroupName() == "Out")
            outer = dynamic_cast<CObjTriMesh*>(o);
    }
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(meshes, 2) << "the scan went into the undo step";
    EXPECT_GT(inner->m_Triangles.size(), 20u);
    EXPECT_GT(inner->m_Triangles.size() + outer->m_Triangles.size(), triangles);
    EXPECT_LT(inner->m_Triangles.size(), outer->m_Triangles.size() / 10);
    const QImage clipped = pane->grabFramebuffer();
    EXPECT_GT(PixelsOf(clipped, 1), greenBefore + 20) << "the green patch is drawn";
    EXPECT_GT(PixelsOf(clipped, 0), redBefore + 1000) << "the red rest is drawn";

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    std::vector<CQNLObject*> objects;
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        objects.push_back(o);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_NE(std::find(objects.begin(), objects.end(), scan), objects.end()) << "the scan is back";
    EXPECT_EQ(scan->m_Triangles.size(), triangles);
    const QImage undone = pane->grabFramebuffer();
    EXPECT_LE(PixelsOf(undone, 1), greenBefore + 5) << "the green patch is gone";
    EXPECT_LE(PixelsOf(undone, 0), redBefore + 50) << "the red rest is gone";
}
