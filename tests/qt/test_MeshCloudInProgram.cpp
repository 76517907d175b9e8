// "Mesh Cloud" in the real program with its Qt windows: a real scan is opened and its vertices
// become a point cloud, the frame runs the command on the cloud (the lone cloud is taken at
// once), dialog 371 is answered on its controls, and the mesh
// appears beside the cloud in group "Meshed".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CMeshOrgDlg.h"

TEST(MeshCloudInProgram, TheVertexCloudOfARealScanIsMeshed)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-mesh-cloud");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    CObjPtCloud* cloud = AddVertexCloud(run, *scan, "Scan points");
    const int points = cloud->GetNumPoints();

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Mesh Cloud");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* radius = ControlOf<QLineEdit>(*dlg, CMeshOrgDlg::IDC_SEARCH_RADIUS);
        auto* angle = ControlOf<QLineEdit>(*dlg, CMeshOrgDlg::IDC_MAX_ANGLE);
        auto* post = ControlOf<QCheckBox>(*dlg, CMeshOrgDlg::IDC_POSTPROCESSING);
        auto* keep = ControlOf<QCheckBox>(*dlg, CMeshOrgDlg::IDC_KEEP_OLD_DATA);
        ASSERT_TRUE(radius && angle && post && keep);
        EXPECT_EQ(radius->text().toFloat(), 4.0f);
        EXPECT_EQ(angle->text().toFloat(), 120.0f);
        EXPECT_FALSE(post->isChecked());
        // Each box is clicked on its indicator, at its left end.
        QTest::mouseClick(post, Qt::LeftButton, {}, QPoint(5, post->height() / 2));
        EXPECT_TRUE(post->isChecked());
        if (!keep->isChecked())
            QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(5, keep->height() / 2));
        EXPECT_TRUE(keep->isChecked());
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    CMonitorLogCapture log;
    ASSERT_TRUE(SendFrameCommand(33196)) << "the frame offers the command";
    ASSERT_TRUE(answered);
    QApplication::processEvents();

    CObjTriMesh* mesh = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Meshed")
            mesh = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), cloud->GetName());
    EXPECT_EQ(mesh->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_EQ(CountEdges(*mesh).nonManifold, 0);
    EXPECT_GT(mesh->GetNumPoints(), points * 9 / 10);
    EXPECT_TRUE(log.Has(", mesh: " + std::to_string(mesh->GetNumPoints()) + " points, " +
                        std::to_string(mesh->GetNumTriangles()) + " triangles\n"));
    EXPECT_TRUE(log.Has("Border 0: ")) << "the postprocessing closed the borders";
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 3u) << "scan and cloud were kept";
}
