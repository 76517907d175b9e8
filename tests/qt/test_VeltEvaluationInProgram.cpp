// The Velt evaluation in the real program under Xvfb: the points of a real arch, moved a little
// off their model, are the only object; "Evaluation" (33190) sent through the frame's command
// route loads the model named in the options, puts the registered points in their place in
// "Prepared" and opens the comparison with the model ("Compare With Nominal") on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/qt/CQtDialogPeer.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanSeries.h"
#include "tools/inspection/CComparePointSTLDlg.h"

TEST(VeltEvaluationInProgram, MovedPointsOfTheModelAreRegisteredAndCompared)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-velt-evaluation");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    VeltOptions& options = QnlGetApp()->m_VeltOptions;
    options.ReferenceFile = file;
    options.ZSegmentation = 13.0f;
    options.SearchDistance = 1.0f;

    CObjTriMesh model;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &model), 0);
    CObjTriMesh moved;
    moved.m_Points = model.m_Points;
    const float axis[3] = {0.0f, 0.6f, 0.8f}, shift[3] = {0.3f, 0.4f, -0.2f};
    const velt_series::Pose offset = velt_series::Pose::Turned(axis, 1.0f, shift);
    for (CQNLPt& p : moved.m_Points)
        offset.Apply(&p.x, &p.x);
    CObjPtCloud* points = AddVertexCloud(run, moved, "Points");

    ASSERT_TRUE(SendFrameCommand(33190)) << "the frame offers the command";
    QApplication::processEvents();
    auto& view = *LeftPaneView(run);
    auto* compare = dynamic_cast<CComparePointSTLDlg*>(view.GetActiveElement());
    ASSERT_NE(compare, nullptr) << "the comparison opened";
    QWidget* window = QnlQtDialogPeer(*compare)->Window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Compare With Nominal");

    CQNLObject* loaded = nullptr;
    CObjPtCloud* result = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc())) {
        if (o->GetName() == "Model")
            loaded = o;
        else if (o->GetGroupName() == "Prepared")
            result = dynamic_cast<CObjPtCloud*>(o);
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetGroupName(), "Imported");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(compare->m_Nominal, std::vector<CQNLObject*>{loaded});
    EXPECT_EQ(compare->GetObjects(), std::vector<CQNLObject*>{result});
    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    EXPECT_EQ(std::find(objects.begin(), objects.end(), points), objects.end()) << "the points moved to the undo step";

    // Every point is back on its model vertex.
    ASSERT_EQ(result->GetNumPoints(), model.GetNumPoints());
    double sum = 0.0;
    for (int i = 0; i < model.GetNumPoints(); ++i) {
        const CQNLPt &p = result->m_Points[static_cast<size_t>(i)], &q = model.m_Points[static_cast<size_t>(i)];
        sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
    }
    EXPECT_LT(std::sqrt(sum / model.GetNumPoints()), 0.05);

    // ESC in the view ends the comparison.
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(view.GetActiveElement(), nullptr);
}
