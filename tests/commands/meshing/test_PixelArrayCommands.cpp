// "Preprocess" and "Mesh Pixelarray" through the dispatcher on a range image cast onto a real
// scan: the dialogs, the results and their groups, a cloud without raster and a cloud whose
// stored raster positions leave the raster, both reported.

#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "tests/commands/meshing/CloudCommandFixture.h"
#include "tests/support/RangeImage.h"
#include "tools/meshing/CPreProcessPixelArrayDlg.h"

namespace {

// Takes one range image through both commands in turn: Preprocess thins it, and its result is the
// input of Mesh Pixelarray. Each run also gets a cloud that must be refused, so a failure beside a
// success is covered. The raster is packed into integers, rows in the high 16 bits and columns in
// the low 16, both for the size in m_nScanId and for a point's position in state. The KOD setting
// decides how the keep box starts, so it is set before each run.
constexpr int kMeshPixelArray = 33105;
constexpr int kPreprocess = 33106;

class PixelArrayCommands : public CloudCommandFixture {};

} // namespace

TEST_F(PixelArrayCommands, RangeImageIsPreprocessedThenMeshed)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud image;
    CRangeView view;
    ASSERT_TRUE(UpperMolarImage(0.1f, image, view));
    const int hits = image.GetNumPoints();
    ASSERT_GT(hits, 5000);
    CObjPtCloud few;
    for (int i = 0; i < 12; ++i)
        few.AddPoint(image.m_Points[i]);
    CObjPtCloud* source = Add(image, "jaw");
    CObjPtCloud* bad = Add(few, "few");

    App().m_nKOD = 1;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        using D = CPreProcessPixelArrayDlg;
        EXPECT_EQ(d.GetWindowText(), "Preprocess Pixelarray");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SMOOTHING_MASK), "3");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SKIP_PIXELS), "2");
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_KEEP_OLD_DATA), 1) << "the box starts from KOD";
        d.UserClick(IDOK);
    });
    RunOn(kPreprocess, {source, bad});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error preprocessing few");
    const std::vector<CObjPtCloud*> thinned = CloudsIn("Preprocessed");
    ASSERT_EQ(thinned.size(), 1u);
    EXPECT_EQ(thinned[0]->GetName(), "jaw");
    // Keeping every second pixel in both directions leaves a quarter of the hits, with 10 percent
    // tolerance: 6000 hits would give 1500, plus or minus 150.
    EXPECT_NEAR(thinned[0]->GetNumPoints(), hits / 4.0, hits / 40.0);
    EXPECT_EQ(Objects().size(), 3u) << "the sources were kept";
    EXPECT_EQ(UndoText(), "Undo Preprocess\tCtrl+Z");

    // A cloud whose stored positions leave its raster is refused, never meshed.
    CObjPtCloud outside(few);
    // A raster of 2 rows by 2 columns has 4 cells, too few for the positions of 12 pixels.
    outside.m_nScanId = (2 << 16) | 2;
    CObjPtCloud* unsafe = Add(outside, "outside");
    // With KOD at 0 the keep box starts unchecked, so the meshed source is replaced and undo has a
    // cloud to bring back.
    App().m_nKOD = 0;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Mesh Pixelarray");
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 0);
        d.UserClick(IDOK);
    });
    RunOn(kMeshPixelArray, {thinned[0], unsafe});
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error meshing outside");
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), 12);
    // A filled raster gives about two triangles per point, so more triangles than points shows
    // that the surface is largely closed up.
    EXPECT_GT(meshed[0]->GetNumTriangles(), thinned[0]->GetNumPoints());
    EXPECT_NE(meshed[0]->GetEdges(), nullptr);
    EXPECT_EQ(UndoText(), "Undo Mesh\tCtrl+Z");
    EXPECT_TRUE(CloudsIn("Preprocessed").empty()) << "the thinned cloud was replaced";
    Doc().OnUndo();
    EXPECT_EQ(CloudsIn("Preprocessed").size(), 1u);
    EXPECT_TRUE(InGroup("Meshed").empty());
}

TEST_F(PixelArrayCommands, CancelChangesNothing)
{
    CObjPtCloud cloud;
    for (int i = 0; i < 20; ++i) {
        CQNLPt p;
        // Column and row come from i: for i = 7, x is 2, y is 1 and state is (1 << 16) | 2 =
        // 65538.
        p.x = float(i % 5), p.y = float(i / 5), p.state = ((i / 5) << 16) | (i % 5);
        cloud.AddPoint(p);
    }
    // Four rows of five columns match the 20 points, so the input is a complete raster and only
    // Cancel stops the commands.
    cloud.m_nScanId = (4 << 16) | 5;
    CObjPtCloud* source = Add(cloud, "grid");
    for (int command : {kPreprocess, kMeshPixelArray}) {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
        RunOn(command, {source});
        EXPECT_EQ(Objects().size(), 1u) << command;
        // The empty step name shows that no undo step was recorded.
        EXPECT_EQ(UndoText(), "Undo \tCtrl+Z") << command;
    }
}
