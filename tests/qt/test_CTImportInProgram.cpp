// A CT voxel model in the real program: File > Import takes the ".rek" of a synthetic sphere,
// the document holds it as a CT image stack placed by its header, and the view draws the
// current slice as a grey picture on its plane: bright inside the sphere, black around it.
#include <gtest/gtest.h>

#include <QFileDialog>

#include <filesystem>

#include "app/view/CQNLView.h"
#include "ct/CQNLCTImageStack.h"
#include "tests/qt/ProgramRun.h"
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

} // namespace

TEST(CTImportInProgram, AVoxelModelIsImportedAsAStackAndItsSliceIsDrawn)
{
    const std::filesystem::path folder = TestTempDir("qt-ct-import-model");
    const std::filesystem::path model = folder / "sphere.rek";
    ct_volume::WriteBytes(model, ct_volume::RekBytes(ct_volume::MakeSphere(40, 8, 12.0f), 500, 500));
    UseFreshSettings("qt-ct-import");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;

    WhenModalShown([&model](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << modal->windowTitle().toStdString();
        files->selectNameFilter("Voxelmodel (*.rek)");  // the user picks the voxel models' type
        ChooseFile(files, model.string());
    });
    ASSERT_TRUE(run.Choose("&Import"));
    QApplication::processEvents();
    auto* stack = dynamic_cast<CQNLCTImageStack*>(run.Doc().m_Objects.FindByName("sphere"));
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
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    view->m_OpenGLFunc.ResetView(&run.Doc(), nullptr);
    run.Doc().UpdateAllViews(0);
    view->Redraw();
    QApplication::processEvents();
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
