// "Sharp edges" (32971) in the real program: the command route opens the "Detect Sharp Edges"
// tool on a roof-shaped point cloud, the user clicks through its steps on its widgets
// (curvatures, a finer segmentation on the slider, tracking), OK adds the ridge as "Sharp Edge 1"
// and Edit > Undo takes it away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjPointCloud.h"
#include "tests/qt/ProgramRun.h"
#include "tools/detection/CSharpEdgeDetectionDlg.h"

// Builds a point cloud whose ridge is known in advance, then drives the tool's buttons in the
// order their enabling demands: calculating unlocks tracking, and OK must be enabled after
// tracking before it is clicked. The result is looked up by its group name, and the object count
// taken before the command shows whether the undo removed all that was added.
TEST(SharpEdgesInProgram, TheToolTracesTheRidgeOfARoof)
{
    UseFreshSettings("qt-sharp-edges");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* roof = new CObjPointCloud(0, true);
    // Gives 81 by 61 points, 0.05 apart: x runs from -1.5 to 1.5 and y from -2 to 2. The height
    // falls from 0 at x = 0 to -0.75 at both sides, so the ridge lies along the y axis.
    for (int j = -40; j <= 40; ++j)
        for (int i = -30; i <= 30; ++i) {
            const float x = 0.05f * static_cast<float>(i), y = 0.05f * static_cast<float>(j);
            // The remainder keeps the sign of its left operand, so the ripple runs from -0.012 to
            // 0.004: i = 2, j = 0 gives 14 % 5 = 4 and 0.004, while i = -2 gives -4 and -0.012.
            const float ripple = 0.002f * static_cast<float>(((i * 7 + j * 13) % 5) - 2);
            roof->AddPoint(x, y, -0.5f * std::fabs(x) + ripple);
        }
    roof->CalcBoundingBox();
    roof->SetName("Roof");
    run.Doc().AddObject(nullptr, roof, 0);
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    // Counted with the roof already in the document, so the undo must lead back to this number.
    const size_t before = DocumentObjects(run.Doc()).size();

    ASSERT_TRUE(SendFrameCommand(32971)) << "the frame offers the command";
    auto* tool = dynamic_cast<CSharpEdgeDetectionDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr) << "the tool is open";
    auto* calculate = ControlOf<QPushButton>(*tool, CSharpEdgeDetectionDlg::IDC_CALCULATE);
    auto* track = ControlOf<QPushButton>(*tool, CSharpEdgeDetectionDlg::IDC_TRACK);
    auto* fine = ControlOf<QSlider>(*tool, CSharpEdgeDetectionDlg::IDC_FINE_SLIDER);
    auto* ok = ControlOf<QPushButton>(*tool, IDOK);
    ASSERT_TRUE(calculate && track && fine && ok);
    EXPECT_FALSE(track->isEnabled());
    QTest::mouseClick(calculate, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(track->isEnabled());
    // Moved between calculating and tracking, so that the tracking works on the finer
    // segmentation.
    fine->setValue(50);
    QApplication::processEvents();
    QTest::mouseClick(track, Qt::LeftButton);
    QApplication::processEvents();
    // Qt ignores a click on a disabled button, so this stops the test before a click without
    // effect.
    ASSERT_TRUE(ok->isEnabled());
    ASSERT_GE(tool->m_nLargestEdge, 20);
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();

    CObjPointCloud* edge = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Sharp Edge 1")
            edge = dynamic_cast<CObjPointCloud*>(o);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetColor(), 0xFFFF);
    EXPECT_GT(DocumentObjects(run.Doc()).size(), before);
    ASSERT_TRUE(run.Choose("Undo Detect Sharp Edges", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), before);
}
