// The curve-definition dialog in the real program with its Qt windows on a real scan, driven
// with the mouse as the user does: "3D Curve Drawing" traces a closed curve around a cusp and
// Accept stores it as "Curve"; "Interactive Prepline" draws a line around the cusp with strokes,
// Accept cuts the scan into jaw and cap, and Edit > Undo brings the scan back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjPtCloud.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

// The open curve-definition dialog (the views' active element), or null.
CPreplineDlg* OpenCurveDialog()
{
    return dynamic_cast<CPreplineDlg*>(QnlActiveElement());
}

// Device pixels on a circle around the scan's highest cusp (occlusal side +y) as the view
// shows it.
std::vector<QPoint> AroundCusp(CQNLView& view, const CObjTriMesh& scan, double radius, int n)
{
    const CQNLPt* tip = &scan.m_Points.front();
    for (const CQNLPt& p : scan.m_Points)
        if (p.y > tip->y)
            tip = &p;
    int cx = 0, cy = 0;
    view.MakeCurrent();
    view.m_OpenGLFunc.Project(tip->x, tip->y, tip->z, cx, cy);
    std::vector<QPoint> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        out.emplace_back(cx + static_cast<int>(std::lround(radius * std::cos(a))),
                         cy - static_cast<int>(std::lround(radius * std::sin(a))));
    }
    return out;
}

std::vector<CQNLObject*> Group(CQNLDoc& doc, const char* group)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == group)
            out.push_back(o);
    return out;
}

// The mesh of the name (the curve drawn on the scan carries its name too).
CQNLObject* MeshNamed(CQNLDoc& doc, const char* name)
{
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetName() == name && o->GetType() == CQNLObject::kTriMesh)
            return o;
    return nullptr;
}

} // namespace

TEST(CurveDefinitionInProgram, ThreeDCurveAndInteractivePreplineOnAScan)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-curve-definition", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const size_t triangles = scan->m_Triangles.size();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);
    // The user turns the scan to look at its occlusal side.
    TurnView(*view, EViewSide::kFront);

    // "3D Curve Drawing" on the lone mesh: the dialog traces paths over the scan.
    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33569, -1);
    QApplication::processEvents();
    CPreplineDlg* dlg = OpenCurveDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(QnlQtDialogPeer(*dlg), nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle(), "3D-Curve");
    auto* accept = ControlOf<QPushButton>(*dlg, IDOK);
    ASSERT_NE(accept, nullptr);
    EXPECT_FALSE(accept->isEnabled());
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDC_PL_FREEHAND), Qt::LeftButton);
    const std::vector<QPoint> path = AroundCusp(*view, *scan, 16, 8);
    for (const QPoint& p : path)
        Click(pane, p, Qt::LeftButton);
    Click(pane, path.front(), Qt::RightButton);
    ASSERT_FALSE(dlg->m_pLine->m_Points.empty()) << "the traced curve closed over its start";
    EXPECT_TRUE(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(OpenCurveDialog(), nullptr);
    const std::vector<CQNLObject*> curves = Group(run.Doc(), "Curve");
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_GT(dynamic_cast<CObjPtCloud*>(curves[0])->m_Points.size(), 20u);
    EXPECT_EQ(curves[0]->m_DisplayFlags, CObjPtCloud::kFlag3D | CObjPtCloud::kFlagLineClosed);

    // "Interactive Prepline": strokes with "Colored" unchecked, then Accept cuts the scan.
    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33210, -1);
    QApplication::processEvents();
    dlg = OpenCurveDialog();
    ASSERT_NE(dlg, nullptr);
    auto* colored = ControlOf<QCheckBox>(*dlg, IDC_PL_COLORED);
    ASSERT_NE(colored, nullptr);
    EXPECT_TRUE(colored->isChecked());
    QTest::mouseClick(colored, Qt::LeftButton, Qt::NoModifier, QPoint(4, colored->height() / 2));
    EXPECT_FALSE(colored->isChecked());
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDC_PL_FREEHAND), Qt::LeftButton);
    const std::vector<QPoint> strokes = AroundCusp(*view, *scan, 18, 10);
    for (const QPoint& p : strokes)
        Click(pane, p, Qt::LeftButton);
    Click(pane, strokes.front(), Qt::RightButton);
    ASSERT_FALSE(dlg->m_pLine->m_Points.empty());
    // ENTER typed in the dialog (it goes to the control with the focus) neither accepts nor
    // presses the focused button.
    QWidget* window = QnlQtDialogPeer(*dlg)->Window();
    QWidget* focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(OpenCurveDialog(), dlg);
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(OpenCurveDialog(), nullptr);
    const std::vector<CQNLObject*> jaw = Group(run.Doc(), "Jaw"), cap = Group(run.Doc(), "Cap");
    ASSERT_EQ(jaw.size(), 1u);
    ASSERT_EQ(cap.size(), 1u);
    EXPECT_EQ(cap[0]->GetColor(), 255);
    EXPECT_LT(dynamic_cast<CObjTriMesh*>(cap[0])->m_Triangles.size(),
              dynamic_cast<CObjTriMesh*>(jaw[0])->m_Triangles.size() / 10);
    EXPECT_EQ(Group(run.Doc(), "Prepline").size(), 1u);
    EXPECT_EQ(Group(run.Doc(), "New Prepline").size(), 1u);
    EXPECT_EQ(MeshNamed(run.Doc(), "lower_full_16k"), jaw[0]) << "the scan left the document";

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(Group(run.Doc(), "Jaw").empty());
    EXPECT_TRUE(Group(run.Doc(), "Cap").empty());
    EXPECT_EQ(MeshNamed(run.Doc(), "lower_full_16k"), scan);
    EXPECT_EQ(scan->m_Triangles.size(), triangles);
    EXPECT_EQ(Group(run.Doc(), "Curve").size(), 1u) << "the curve stays";
}
