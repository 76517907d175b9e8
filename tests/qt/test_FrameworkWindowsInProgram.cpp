// The framework's windows and tools in the real program on a real scan, as the user works:
// ALT+2 opens the log window, which is resized, closed with ESC and opened again at its new
// size and empty; Object Info shows the order, then the scan's description; Rotate turns the
// scan by 90 degrees typed into its edit and keeps the scan's colours; a rectangle dragged with
// the left button zooms the view; Edit > Undo brings the unrotated scan back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLOutputSink.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "resources/FrameworkWindowIds.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/support/TestSupport.h"
#include "tools/framework/CObjInformationDlg.h"
#include "tools/framework/CRotateDlg.h"

namespace {

// ALT+2 as the user presses it on the view.
void PressAlt2(CQtViewPane* pane)
{
    // The main window's accelerators work while one of the program's windows is active.
    pane->window()->activateWindow();
    QApplication::setActiveWindow(pane->window());
    QTest::keyClick(pane, Qt::Key_2, Qt::AltModifier);
    QApplication::processEvents();
}

CQNLDialog* OutputWindow()
{
    return dynamic_cast<CQNLDialog*>(CQNLMonitor::GetInstance()->GetOutputWindow());
}

} // namespace

TEST(FrameworkWindowsInProgram, OutputWindowObjectInfoRotateZoomAndUndo)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-framework-windows");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->m_bVertexColors) << "the scan carries its colours";
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);

    // ALT+2: the log window, fed with what is logged from now on.
    PressAlt2(pane);
    CQNLDialog* output = OutputWindow();
    ASSERT_NE(output, nullptr) << "ALT+2 opened the log window";
    QDialog* outputWindow = QnlQtDialogPeer(*output)->Window();
    EXPECT_EQ(outputWindow->windowTitle(), "Quarnel Output Window");
    CQNLMonitor::GetInstance()->Log("hello from the test\n");
    auto* pane1124 = ControlOf<QPlainTextEdit>(*output, IDC_TEXT_PANE);
    ASSERT_NE(pane1124, nullptr);
    EXPECT_TRUE(pane1124->toPlainText().endsWith("hello from the test\n"));
    const QSize opened = outputWindow->size();
    outputWindow->resize(opened.width() + 80, opened.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(pane1124->width(), outputWindow->width()) << "the text pane stretches with the window";
    const QSize resized = outputWindow->size();
    QTest::keyClick(pane1124, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(OutputWindow(), nullptr) << "ESC closed it";
    EXPECT_EQ(QnlProfile().GetProfileInt("c6", "CX", 0), resized.width());
    PressAlt2(pane);
    output = OutputWindow();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*output)->Window()->size(), resized) << "reopened at its last size";
    EXPECT_TRUE(ControlOf<QPlainTextEdit>(*output, IDC_TEXT_PANE)->toPlainText().isEmpty());
    PressAlt2(pane);
    EXPECT_EQ(OutputWindow(), nullptr) << "ALT+2 again closes it";

    // Object Info: the order pane, then the scan chosen in the list.
    ASSERT_TRUE(run.Choose("Object Info", "&Objects"));
    auto* info = dynamic_cast<CObjInformationDlg*>(view->GetActiveElement());
    ASSERT_NE(info, nullptr);
    auto* text = ControlOf<QPlainTextEdit>(*info, IDC_TEXT_PANE);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Number of Objects: 1\nTriangle Meshes: 1\n")) << text->toPlainText().toStdString();
    auto* list = ControlOf<QListWidget>(*info, IDC_INFO_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(text->toPlainText().startsWith("*** upper_gap_16k:\nPoints: 8201\n")) << text->toPlainText().toStdString();
    QnlQtDialogPeer(*info)->Window()->close();
    QApplication::processEvents();
    EXPECT_EQ(view->GetActiveElement(), nullptr);

    // Rotate: the scan is the only candidate, so the tool opens at once; 90 degrees typed.
    const std::vector<CQNLPt> before = scan->m_Points;
    run.Doc().SetupCommandByTypes("Select Objects", {CQNLObject::kPtCloud, CQNLObject::kTriMesh}, 32927, -1);
    auto* rotate = dynamic_cast<CRotateDlg*>(view->GetActiveElement());
    ASSERT_NE(rotate, nullptr);
    auto* angle = ControlOf<QLineEdit>(*rotate, IDC_ROT_ANGLE);
    ASSERT_NE(angle, nullptr);
    angle->selectAll();
    QTest::keyClicks(angle, "90");
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(rotate->GetPos(IDC_ROT_SLIDER), 25);
    QTest::mouseClick(ControlOf<QPushButton>(*rotate, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u);
    auto* rotated = dynamic_cast<CObjTriMesh*>(objects[0]);
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->GetGroupName(), "Rotated");
    ASSERT_EQ(rotated->m_Points.size(), before.size());
    EXPECT_TRUE(rotated->m_bVertexColors);
    size_t sameColour = 0;
    for (size_t i = 0; i < before.size(); ++i)
        sameColour += rotated->m_Points[i].colour == before[i].colour;
    EXPECT_EQ(sameColour, before.size()) << "the scan keeps its colours";
    // About the X axis through the origin: x stays, (y, z) turns to (-z, y).
    EXPECT_NEAR(rotated->m_Points[7].x, before[7].x, 1e-3f);
    EXPECT_NEAR(rotated->m_Points[7].y, -before[7].z, 1e-3f);
    EXPECT_NEAR(rotated->m_Points[7].z, before[7].y, 1e-3f);

    // Rectangle zoom: a drag with the left button over the middle of the view.
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    const float zoom = view->m_OpenGLFunc.GetZoom();
    ASSERT_TRUE(run.Choose("Rectangular Zoom", "&View"));
    const QSize size = pane->grabFramebuffer().size();
    const QPoint from(size.width() / 2 - 40, size.height() / 2 - 30), to(size.width() / 2 + 40, size.height() / 2 + 30);
    SendMouse(pane, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_LT(view->m_OpenGLFunc.GetZoom(), zoom) << "the view zoomed in on the rectangle";
    EXPECT_EQ(view->GetActiveElement(), nullptr) << "the tool ends after one rectangle";

    // Undo: the scan as it was loaded.
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], scan);
    EXPECT_EQ(scan->m_Points[7].y, before[7].y);
}
