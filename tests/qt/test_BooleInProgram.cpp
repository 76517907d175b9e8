// "Union" in the real program with its Qt windows: a real scan, closed at its base, and a
// sphere on one of its cusps are united through the dispatcher (the second mesh is the only
// other candidate, so it is taken at once), the "Keep old data" dialog is answered on its
// widgets, the result replaces both inputs, and Edit > Undo brings them back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

TEST(BooleInProgram, UnionOfAClosedScanAndASphereWithUndo)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-boole-union");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    // Close the open base, then put a sphere on the highest cusp (the occlusal side faces +y).
    CQNLFillHole2 filler;
    const int holes = filler.FindHoles(scan);
    for (int i = 0; i < holes; ++i)
        filler.FillHole(i, 0, 1);
    scan->CalcBoundingBox();
    scan->UpdateEdges();
    scan->CalcNormals();
    const CQNLPt top = *std::max_element(scan->m_Points.begin(), scan->m_Points.end(),
                                         [](const CQNLPt& a, const CQNLPt& b) { return a.y < b.y; });
    auto* ball = new CObjTriMesh;
    CQNLMeshFunc().MakeIcosphere(&top.x, 1.2f, 3, ball);
    ball->SetName("Ball");
    run.Doc().AddObject(nullptr, ball, 0);
    const double volumes = EnclosedVolume(*scan) + EnclosedVolume(*ball);

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Union");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(ControlOf<QCheckBox>(*dlg, 1015), nullptr);
        EXPECT_FALSE(ControlOf<QCheckBox>(*dlg, 1015)->isChecked()) << "the program starts with keep old data off";
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    run.Doc().m_nPendingCommand = 33436;
    run.Doc().m_nStage = 1;
    run.Doc().SetStageSelection({scan});
    run.Doc().ExecutePendingCommand();
    ASSERT_TRUE(answered);
    QApplication::processEvents();

    CQNLObject* first = run.Doc().m_Objects.GetFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNext(), nullptr) << "the result replaced both inputs";
    auto* result = dynamic_cast<CObjTriMesh*>(first);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetGroupName(), "Union");
    EXPECT_EQ(result->GetName(), "lower_full_16k");
    EXPECT_TRUE(CheckBooleResult(*result).AllNone()) << CheckBooleResult(*result).Text();
    // The union is smaller than both together by their overlap, which is less than the sphere.
    const double v = EnclosedVolume(*result);
    EXPECT_LT(v, volumes);
    EXPECT_GT(v, volumes - EnclosedVolume(*ball));

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    std::vector<CQNLObject*> objects;
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        objects.push_back(o);
    std::sort(objects.begin(), objects.end());
    std::vector<CQNLObject*> inputs = {scan, ball};
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(objects, inputs) << "Undo brings the scan and the sphere back";
}
