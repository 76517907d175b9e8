// A CT voxel model in the real program: File > Import takes the ".rek" of a synthetic sphere,
// the document holds it as a CT image stack placed by its header, and the view draws the
// current slice as a grey picture on its plane: bright inside the sphere, black around it.
// Goto Image then pages to a slice typed into its dialog, and Voxel Info shows the grey value
// of a pixel picked with SHIFT.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "app/view/CQNLView.h"
#include "ct/CQNLCTImageStack.h"
#include "objects/CObjTriMesh.h"
#include "platform/qt/CQtDialogPeer.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/measuring/CEditPointInfoDlg.h"
#include "tests/support/CtVolumes.h"

namespace {

// Pixels of the image whose three channels are all above (bright) or all below (dark) a bound.
int GreyPixels(const QImage& image, bool bright)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            n += bright ? (c.red() > 220 && c.green() > 220 && c.blue() > 220)
                        : (c.red() < 20 && c.green() < 20 && c.blue() < 20);
        }
    return n;
}

// File > Import of the sphere's ".rek" (40 voxels of 0.5 mm a side, radius 12 voxels) written
// into the folder; the stack it made, or null.
CQNLCTImageStack* ImportSphere(CProgramRun& run, const char* folderName)
{
    const std::filesystem::path model = TestTempDir(folderName) / "sphere.rek";
    ct_volume::WriteBytes(model, ct_volume::RekBytes(ct_volume::MakeSphere(40, 8, 12.0f), 500, 500));
    WhenModalShown([model](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << modal->windowTitle().toStdString();
        files->selectNameFilter("Voxelmodel (*.rek)");  // the user picks the voxel models' type
        ChooseFile(files, model.string());
    });
    if (!run.Choose("&Import"))
        return nullptr;
    QApplication::processEvents();
    return dynamic_cast<CQNLCTImageStack*>(run.Doc().m_Objects.FindByName("sphere"));
}

// The left pane's view fitted to the document and drawn.
CQNLView* FittedView(CProgramRun& run)
{
    CQNLView* view = LeftPaneView(run);
    if (!view)
        return nullptr;
    view->m_OpenGLFunc.ResetView(&run.Doc(), nullptr);
    run.Doc().UpdateAllViews(0);
    view->Redraw();
    QApplication::processEvents();
    return view;
}

// Mean distance (mm) of the mesh's vertices from the imported sphere's surface (radius 6 mm).
double MeanRadiusError(const CObjTriMesh& mesh, const float* centre)
{
    double sum = 0;
    for (const CQNLPt& p : mesh.m_Points)
        sum += std::fabs(std::sqrt((p.x - centre[0]) * (p.x - centre[0]) + (p.y - centre[1]) * (p.y - centre[1]) +
                                   (p.z - centre[2]) * (p.z - centre[2])) - 6.0f);
    return mesh.m_Points.empty() ? 1e9 : sum / double(mesh.m_Points.size());
}

} // namespace

TEST(CTImportInProgram, AVoxelModelIsImportedAsAStackAndItsSliceIsDrawn)
{
    UseFreshSettings("qt-ct-import");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CQNLCTImageStack* stack = ImportSphere(run, "qt-ct-import-model");
    ASSERT_NE(stack, nullptr) << "the import put the stack into the object list";
    EXPECT_EQ(stack->GetType(), 14);
    EXPECT_EQ(stack->GetGroupName(), "Imported");
    int columns, rows, slices;
    stack->GetSize(columns, rows, slices);
    EXPECT_EQ(columns * 10000 + rows * 100 + slices, 404040);
    EXPECT_NEAR(stack->GetVolumeBox()[0], 0.25f - 64 * 0.25f, 1e-4) << "placed in the centred 64-voxel grid";

    // The middle slice cuts the sphere through its centre.
    ASSERT_EQ(stack->GotoSlice(20), 0);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    ASSERT_NE(FittedView(run), nullptr);
    const QImage image = pane->grabFramebuffer();
    const int bright = GreyPixels(image, true), dark = GreyPixels(image, false);
    EXPECT_GT(bright, 200) << "the sphere's cross section is drawn white";
    EXPECT_GT(dark, 200) << "the slice around it is drawn black";
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(centre.red() + centre.green() + centre.blue(), 3 * 220) << "the view centre lies inside the sphere";
    // A pick on the slice gives the pixel's column and row.
    float point[3] = {0, 0, 0};
    const float* box = stack->GetVolumeBox();
    point[0] = box[0] + 7 * 0.5f;
    point[1] = box[2] + 11 * 0.5f;
    int c = -1, r = -1;
    ASSERT_TRUE(stack->PixelAt(point, c, r));
    EXPECT_EQ(c, 7);
    EXPECT_EQ(r, 11);
}

TEST(CTImportInProgram, GotoImagePagesToTheTypedSliceAndVoxelInfoShowsThePickedGreyValue)
{
    UseFreshSettings("qt-ct-tools");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CQNLCTImageStack* stack = ImportSphere(run, "qt-ct-tools-model");
    ASSERT_NE(stack, nullptr);
    CQNLView* view = FittedView(run);
    ASSERT_NE(view, nullptr);
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    // Goto Image: the dialog shows slice 1 "out of 40"; the user types 35.
    std::string shown;
    WhenModalShown([&shown](QWidget* modal) {
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(modal->windowTitle().toStdString(), "Goto Slice");
        shown = dialog->GetDlgItemText(1137) + " " + dialog->GetDlgItemText(1381);
        auto* number = ControlOf<QLineEdit>(*dialog, 1137);
        ASSERT_NE(number, nullptr);
        number->selectAll();
        QTest::keyClicks(number, "35");
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(33207)) << "the frame offers the command";
    EXPECT_EQ(shown, "1 out of 40");
    EXPECT_EQ(stack->GetCurrentIndex(), 34);
    // Slice 34 lies 14.5 voxels above the centre: it misses the sphere and is drawn black.
    view->Redraw();
    QApplication::processEvents();
    const QImage above = pane->grabFramebuffer();
    EXPECT_EQ(GreyPixels(above, true), 0) << "the slice above the sphere has no bright pixel";

    // Voxel Info on slice 25 (5.5 voxels above the centre, inside the sphere's cap): a SHIFT
    // click at the view's centre reports the pixel under it, full white.
    ASSERT_EQ(stack->GotoSlice(26), 0);
    view->Redraw();
    QApplication::processEvents();
    ASSERT_TRUE(SendFrameCommand(33231));
    auto* tool = dynamic_cast<CEditPointInfoDlg*>(view->GetActiveElement());
    ASSERT_NE(tool, nullptr);
    const float* box = stack->GetVolumeBox();
    const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, stack->CurrentSliceZ()};
    ShiftClick(pane, PixelOf(*view, centre));
    EXPECT_EQ(tool->m_Text.rfind("Cloud name: sphere,  Point Idx: ", 0), 0u) << tool->m_Text;
    EXPECT_NE(tool->m_Text.find(",  Greyval: 1.000000, Abs: 255"), std::string::npos) << tool->m_Text;
    int c = -1, r = -1;
    ASSERT_TRUE(stack->PixelAt(tool->m_Marker, c, r));
    EXPECT_NEAR(c, 19.5, 1.0);
    EXPECT_NEAR(r, 19.5, 1.0);
    tool->OnCancel();
}

TEST(CTImportInProgram, NextImageAndThe3DMeshDialogMakeAGeneratedMeshThatUndoTakesBack)
{
    UseFreshSettings("qt-ct-commands");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLCTImageStack* stack = ImportSphere(run, "qt-ct-commands-model");
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(FittedView(run), nullptr);
    ASSERT_TRUE(SendFrameCommand(32982)) << "Next Image is offered on the stack";
    EXPECT_EQ(stack->GetCurrentIndex(), 1);

    // 3D Mesh: the user keeps the presets but for the level, typed as 50 %, and leaves "Keep
    // old data" ticked.
    std::string caption, buffer;
    WhenModalShown([&](QWidget* modal) {
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dialog, nullptr);
        caption = modal->windowTitle().toStdString();
        buffer = dialog->GetDlgItemText(1189);
        auto* level = ControlOf<QLineEdit>(*dialog, 1017);
        ASSERT_NE(level, nullptr);
        level->selectAll();
        QTest::keyClicks(level, "50");
        if (!dialog->IsDlgButtonChecked(1015))
            QTest::mouseClick(ControlOf<QWidget>(*dialog, 1015), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(33227));
    QApplication::processEvents();
    EXPECT_EQ(caption, "Build 3D Mesh");
    EXPECT_EQ(buffer, "3000000");
    CObjTriMesh* mesh = nullptr;
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "Generated")
            mesh = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(mesh, nullptr) << "the mesh is in group \"Generated\"";
    EXPECT_GT(mesh->GetNumTriangles(), 1000);
    EXPECT_EQ(mesh->GetName(), "sphere");
    EXPECT_NE(run.Doc().m_Objects.FindByName("sphere"), nullptr);

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    int generated = 0, stacks = 0;
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext()) {
        generated += o->GetGroupName() == "Generated";
        stacks += dynamic_cast<CQNLCTImageStack*>(o) != nullptr;
    }
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(stacks, 1);
}

TEST(CTImportInProgram, OptimizeContourMovesTheGeneratedMeshOntoTheVoxelModelsEdge)
{
    UseFreshSettings("qt-ct-contour");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    // The import writes the model into this (emptied) folder.
    const std::filesystem::path model = TestTempDir("qt-ct-contour-model") / "sphere.rek";
    CQNLCTImageStack* stack = ImportSphere(run, "qt-ct-contour-model");
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(FittedView(run), nullptr);

    // 3D Mesh at a level of 60 %: the mesh lies 0.4 voxel inside the ramp's middle; the stack
    // stays beside it.
    WhenModalShown([](QWidget* modal) {
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dialog, nullptr);
        auto* level = ControlOf<QLineEdit>(*dialog, 1017);
        ASSERT_NE(level, nullptr);
        level->selectAll();
        QTest::keyClicks(level, "60");
        if (!dialog->IsDlgButtonChecked(1015))
            QTest::mouseClick(ControlOf<QWidget>(*dialog, 1015), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(33227));
    QApplication::processEvents();
    CObjTriMesh* generated = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Generated")
            generated = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(generated, nullptr);
    // The sphere: radius 12 voxels of 0.5 mm about voxel 19.5; grey 0.5 on its surface.
    const float* box = stack->GetVolumeBox();
    const float centre[3] = {box[0] + 19.5f * 0.5f, box[2] + 19.5f * 0.5f, box[4] + 19.5f * 0.5f};
    const double before = MeanRadiusError(*generated, centre);

    // Optimize Contour: the user picks the model in the file dialog, then "Local Threshold"
    // in dialog 407 and OK.
    std::string fileTitle, caption;
    WhenModalShown([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << modal->windowTitle().toStdString();
        fileTitle = files->windowTitle().toStdString();
        WhenModalShown([&](QWidget* next) {
            CQNLDialog* dialog = QnlQtDialogOfWindow(next);
            ASSERT_NE(dialog, nullptr);
            caption = next->windowTitle().toStdString();
            QTest::mouseClick(ControlOf<QWidget>(*dialog, 1011), Qt::LeftButton);
            QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDOK), Qt::LeftButton);
        });
        ChooseFile(files, model.string());
    });
    ASSERT_TRUE(SendFrameCommand(33323)) << "Optimize Contour is offered on the mesh";
    QApplication::processEvents();
    EXPECT_EQ(fileTitle, "Read Voxelmodel");
    EXPECT_EQ(caption, "Optimize Contour");
    CObjTriMesh* optimized = nullptr;
    int meshes = 0;
    for (CQNLObject* o : DocumentObjects(run.Doc())) {
        meshes += dynamic_cast<CObjTriMesh*>(o) != nullptr;
        if (o->GetGroupName() == "Optimized")
            optimized = dynamic_cast<CObjTriMesh*>(o);
    }
    ASSERT_NE(optimized, nullptr) << "the result is in group \"Optimized\"";
    EXPECT_EQ(meshes, 1) << "\"Keep old data\" unchecked: the result replaced the generated mesh";
    EXPECT_EQ(optimized->GetName(), "sphere");
    const double after = MeanRadiusError(*optimized, centre);
    EXPECT_GT(before, 0.1) << "the 60 % mesh lies inside the surface";
    EXPECT_LT(after, before / 2) << "the vertices moved towards the surface: " << before << " -> " << after;

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    int optimizedLeft = 0, generatedBack = 0;
    for (CQNLObject* o : DocumentObjects(run.Doc())) {
        optimizedLeft += o->GetGroupName() == "Optimized";
        generatedBack += o->GetGroupName() == "Generated";
    }
    EXPECT_EQ(optimizedLeft, 0);
    EXPECT_EQ(generatedBack, 1) << "Undo brings the generated mesh back";
}
