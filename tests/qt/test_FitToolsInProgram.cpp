// The fitting and detection tools in the real program with its Qt windows, on a real scan:
// "Pick Plane" takes SHIFT clicks on the occlusal surface and OK adds the plane with its
// region; "Minmax Circle", sent through the frame's command route, asks its constraints in
// dialog 384 and adds the circle of a section band of the scan; Edit > Undo takes each away.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>
#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjCircle.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/detection/CFitDetectCylPickDlg.h"

TEST(FitToolsInProgram, PickPlaneAndMinmaxCircleOnAScan)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-fit-tools");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    // Pick Plane on the only mesh: SHIFT clicks on the model until a plane is detected.
    ASSERT_TRUE(SendFrameCommand(33101));
    auto* tool = dynamic_cast<CFitDetectCylPickDlg*>(run.program->GetActiveView()->GetActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "Detect Plane Using Picked Point");
    auto* ok = ControlOf<QPushButton>(*tool, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_FALSE(onModel.empty());
    for (size_t k = onModel.size() / 2; k < onModel.size() && tool->m_Results.empty(); k += 5) {
        ShiftClick(pane, onModel[k]);
        QApplication::processEvents();
    }
    ASSERT_FALSE(tool->m_Results.empty()) << "a plane grown from a picked point";
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(ObjectsInGroup(run.Doc(), "Detected plane 1").size(), 1u);
    ASSERT_EQ(ObjectsInGroup(run.Doc(), "Region Cloud 1").size(), 1u);
    EXPECT_EQ(run.program->GetActiveView()->GetActiveElement(), nullptr);
    ASSERT_TRUE(run.Choose("Undo Detect Plane Using Picked Point", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);

    // A band of the scan's vertices 1 mm high at mid height, as a point list.
    float box[6];
    scan->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float mid = 0.5f * (box[4] + box[5]);
    auto* band = new CObjPtCloud;
    for (const CQNLPt& p : scan->m_Points)
        if (std::fabs(p.z - mid) < 0.5f)
            band->AddPoint(p);
    ASSERT_GT(band->GetNumPoints(), 50);
    band->CalcBoundingBox();
    band->SetName("Section");
    run.Doc().AddObject(nullptr, band, 0);
    const std::vector<CQNLObject*> withBand = DocumentObjects(run.Doc());

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Fit Circle");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetTemplateId(), 384);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(32968));
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    const auto circles = ObjectsInGroup(run.Doc(), "Chebyshev circle");
    ASSERT_EQ(circles.size(), 1u);
    auto* circle = dynamic_cast<CObjCircle*>(circles[0]);
    ASSERT_NE(circle, nullptr);
    // The arch-shaped band gives a circle of some millimetres inside the scan's extent.
    float c[3];
    circle->GetCenterPoint(c[0], c[1], c[2]);
    EXPECT_NEAR(c[2], mid, 0.5f);
    EXPECT_GT(circle->GetRadius(), 1.0f);
    EXPECT_LT(circle->GetRadius(), box[1] - box[0]);
    EXPECT_EQ(circle->GetName(), "Section");
    ASSERT_TRUE(run.Choose("Undo Fit Object", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), withBand);
}
