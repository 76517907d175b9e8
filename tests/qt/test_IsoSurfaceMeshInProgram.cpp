// "Mesh" (iso-surface meshing of an unstructured cloud) in the real program with its Qt windows:
// a real scan is opened and its vertices become a point cloud, the frame runs the command on the
// cloud, dialog 230 is answered on its controls (a smoothing factor typed in), and the mesh
// appears in group "Meshed" while the cloud moves into the undo step.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tools/meshing/CTriangulationMSTDlg.h"

TEST(IsoSurfaceMeshInProgram, TheVertexCloudOfARealScanBecomesAnIsoSurface)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-iso-surface-mesh");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    CObjPtCloud* cloud = AddVertexCloud(run, *scan, "Scan points");
    cloud->m_bHasNormals = false; // the method fits its own tangent planes

    int shown = 0;
    WhenModalShown([&shown](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Mesh Unstructured Points");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        using D = CTriangulationMSTDlg;
        auto* cube = ControlOf<QLineEdit>(*dlg, D::IDC_CUBE_SIZE);
        auto* smoothing = ControlOf<QLineEdit>(*dlg, D::IDC_SMOOTHING);
        auto* ok = ControlOf<QPushButton>(*dlg, IDOK);
        ASSERT_TRUE(cube && smoothing && ok);
        EXPECT_EQ(cube->text().toFloat(), 1.2f);
        EXPECT_EQ(smoothing->text().toFloat(), 0.5f);
        smoothing->selectAll();
        QTest::keyClicks(smoothing, "0.3");
        QTest::mouseClick(ok, Qt::LeftButton);
        ++shown;
    });
    CMonitorLogCapture log;
    ASSERT_TRUE(SendFrameCommand(32885)) << "the frame offers the command";
    ASSERT_EQ(shown, 1);
    QApplication::processEvents();

    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    CObjTriMesh* mesh = nullptr;
    for (CQNLObject* o : objects)
        if (o->GetGroupName() == "Meshed")
            mesh = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), "Scan points");
    EXPECT_EQ(mesh->GetDisplayMode(), 12);
    EXPECT_GT(mesh->GetNumTriangles(), 5000);
    // Cubes whose corner values come from two parts of the scan (thin places, the open border)
    // are triangulated as they are and may leave an odd edge with more than two triangles; the
    // sheet itself is two-manifold.
    EXPECT_LE(CountEdges(*mesh).nonManifold, mesh->GetNumTriangles() / 1000);
    EXPECT_TRUE(log.Has("Number of triangles in resulting triang cloud: " +
                        std::to_string(mesh->GetNumTriangles()) + "\n"))
        << log.Text();
    // "Keep old data" was left off: the cloud went into the undo step, the scan stays.
    EXPECT_EQ(std::count(objects.begin(), objects.end(), static_cast<CQNLObject*>(cloud)), 0);
    EXPECT_EQ(objects.size(), 2u);
}
