// Framework commands without a menu entry in the real program with its Qt windows: the command id
// goes through the main frame's command route (as an accelerator or a tool-bar button sends it),
// the document offers the objects of the command's types, and the dispatcher runs the row. A
// real scan comes in through File > Import, "Split" (32970) cuts it into its parts after its
// "Keep old data" question, Edit > Undo brings the scan back, and "Find Intersection Curves"
// (33438) walks through both selection dialogs: the first for the mesh (several may be
// chosen), the second, titled with the row's prompt, for exactly one other mesh.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/dispatch/CObjectSelectionSinDlg.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLEventGuard.h"
#include "platform/CQNLProfile.h"
#include "resources/ObjectSelectionIds.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Calls act with the modal window of the title once it shows (the selection dialogs are modal
// too and are passed over); sets answered.
void WhenModalTitled(const char* title, bool& answered, std::function<void(CQNLDialog&)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, title, &answered, act] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->windowTitle() != title)
            return;
        poll->stop();
        poll->deleteLater();
        answered = true;
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
        if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal) {
            ADD_FAILURE() << "the window stayed open: " << title;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    poll->start(20);
}

} // namespace

TEST(CommandRowsInProgram, SplitThroughTheFrameWithUndoThenATwoStageRowThroughBothDialogs)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    // Every selection is asked in its dialog, even of a single candidate.
    UseFreshSettings("qt-command-rows", 1);
    CProgramRun run;
    ASSERT_TRUE(run.started);

    // File > Import, answered in the file dialog.
    WhenModalShown([&file](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << modal->windowTitle().toStdString();
        ChooseFile(files, file);
    });
    ASSERT_TRUE(run.Choose("&Import"));
    QApplication::processEvents();
    auto* scan = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("upper_ios_100k"));
    ASSERT_NE(scan, nullptr) << "the import put the scan into the object list";
    ASSERT_EQ(DocumentObjects(run.Doc()).size(), 1u);
    const int triangles = scan->GetNumTriangles();

    // Split: the meshes are offered, then the command asks whether to keep the scan.
    bool asked = false;
    WhenModalTitled("Split Meshes", asked, [](CQNLDialog& dlg) {
        auto* keep = ControlOf<QCheckBox>(dlg, 1015);
        ASSERT_NE(keep, nullptr);
        EXPECT_FALSE(keep->isChecked()) << "the program starts with keep old data off";
        QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(32970)) << "the frame offers the command";
    CObjectSelectionDlg* meshes = ShownSelectionDialog();
    ASSERT_NE(meshes, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*meshes)->Window()->windowTitle(), "Split");
    EXPECT_EQ(ListTexts(*meshes), std::vector<std::string>{"upper_ios_100k (Imported)"});
    ChooseAndOk(*meshes, "upper_ios_100k");
    for (int round = 0; round < 100 && !asked; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(asked);
    const std::vector<CQNLObject*> parts = DocumentObjects(run.Doc());
    ASSERT_EQ(parts.size(), 5u) << "the intraoral scan has five separate parts";
    int partTriangles = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto* part = dynamic_cast<CObjTriMesh*>(parts[i]);
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part, scan);
        EXPECT_EQ(part->GetName(), "upper_ios_100k");
        EXPECT_EQ(part->GetGroupName(), "Part " + std::to_string(i + 1));
        partTriangles += part->GetNumTriangles();
    }
    EXPECT_EQ(partTriangles, triangles) << "every triangle is in exactly one part";
    ASSERT_TRUE(run.Choose("Undo Split Meshes", "&Edit")) << "the step is named after the command";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan}) << "Undo brings the scan back";

    // A ball around a scan vertex of the largest part: its surface crosses the scan in a curve.
    std::vector<CObjTriMesh*> split;
    CQNLMeshFunc().SplitIntoParts(scan, split);
    ASSERT_FALSE(split.empty());
    auto largest = std::max_element(split.begin(), split.end(), [](const CObjTriMesh* a, const CObjTriMesh* b) {
        return a->GetNumTriangles() < b->GetNumTriangles();
    });
    const CQNLPt centre = (*largest)->m_Points[(*largest)->m_Points.size() / 2];
    for (CObjTriMesh* part : split)
        delete part;
    auto* ball = new CObjTriMesh;
    CQNLMeshFunc().MakeIcosphere(&centre.x, 1.0f, 3, ball);
    ball->SetName("Ball");
    run.Doc().AddObject(nullptr, ball, 0);

    // Find Intersection Curves: both meshes are offered, then the one other mesh is asked for.
    ASSERT_TRUE(SendFrameCommand(33438));
    CObjectSelectionDlg* first = ShownSelectionDialog();
    ASSERT_NE(first, nullptr) << "the meshes are offered";
    EXPECT_EQ(first->GetTemplateId(), 324) << "several may be chosen";
    EXPECT_EQ(QnlQtDialogPeer(*first)->Window()->windowTitle(), "Find Intersection Curves");
    EXPECT_EQ(ListTexts(*first).size(), 2u);
    ChooseAndOk(*first, "upper_ios_100k");
    CObjectSelectionDlg* second = ShownSelectionDialog();
    ASSERT_NE(second, nullptr) << "the second mesh is asked for";
    EXPECT_NE(dynamic_cast<CObjectSelectionSinDlg*>(second), nullptr);
    EXPECT_EQ(second->GetTemplateId(), 398) << "exactly one";
    EXPECT_EQ(QnlQtDialogPeer(*second)->Window()->windowTitle(), "Select Mesh2");
    ASSERT_EQ(ListTexts(*second).size(), 1u) << "the scan chosen first is not offered again";
    EXPECT_EQ(ListTexts(*second)[0].rfind("Ball", 0), 0u);
    ChooseAndOk(*second, "Ball");
    EXPECT_EQ(ShownSelectionDialog(), nullptr);

    std::vector<CObjPtCloud*> curves;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (auto* curve = dynamic_cast<CObjPtCloud*>(o))
            curves.push_back(curve);
    ASSERT_FALSE(curves.empty()) << "the ball's rim on the scan";
    EXPECT_EQ(curves[0]->GetGroupName(), "Curve 1");
    EXPECT_EQ(curves[0]->GetName(), "upper_ios_100k");
    EXPECT_GT(curves[0]->m_Points.size(), 10u);
    for (const CQNLPt& p : curves[0]->m_Points)
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z), 1.0, 0.05) << "on the ball";
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 2u + curves.size()) << "scan and ball stay";
    ASSERT_TRUE(run.Choose("Undo Intersection curves", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), (std::vector<CQNLObject*>{scan, ball}));
}
